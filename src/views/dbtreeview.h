#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTreeView>

#include "model/counttree.h"

#include <functional>
#include <memory>

class QTimer;

namespace qm {

class Database;
class DialogService;
class StoreQuery;
class TableCursor;
class TDBTreeView;
class UpdateSource;

enum class TSortType { None, Data, Text, Both };

// Veto before a node's record is deleted; allow starts false.
using TDelRecordEvent = std::function<void(TDBTreeView *sender, const QString &key, bool &allow)>;
// Chooses a node's image (an index into the view's images) from its record.
using TGetImageEvent = std::function<int(const TNodeInfo &info)>;
// A node of the view was dragged onto the node with this key.
using TDropNodeEvent = std::function<void(const QString &targetKey)>;

// Shows a count tree (model/counttree.h) built from a parent source and an
// item source, labelled with names and values, optionally rippling each
// value into its ancestors, and afterwards keeps the tree in step with
// single-record changes of the table the user edits. It knows the records
// only by the field names it is given. The tree is the view's only copy of
// the nodes: the view's model reads it, so a row shown costs no item of its
// own, and every change goes through the view, which tells the model.
class TDBTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TDBTreeView(QWidget *parent = nullptr);
    ~TDBTreeView() override;

    // --- Configuration ---
    void setDatabase(Database *db) { m_db = db; }
    Database *database() const { return m_db; }
    void setIDataSource(const StoreQuery *query) { m_iSource = query; }
    const StoreQuery *IDataSource() const { return m_iSource; }
    void setPDataSource(const StoreQuery *query) { m_pSource = query; }
    const StoreQuery *PDataSource() const { return m_pSource; }
    void setUDataSource(UpdateSource *source);
    void setUDataSource(TableCursor *cursor); // wrapped in a cursor adapter
    UpdateSource *UDataSource() const { return m_uSource; }

    void setFieldId(const QString &f) { m_config.fieldId = f; }
    QString FieldId() const { return m_config.fieldId; }
    void setFieldParentId(const QString &f) { m_config.fieldParentId = f; }
    QString FieldParentId() const { return m_config.fieldParentId; }
    void setFieldName(const QString &f) { m_config.fieldName = f; }
    QString FieldName() const { return m_config.fieldName; }
    void setFieldVal(const QString &f) { m_config.fieldVal = f; }
    QString FieldVal() const { return m_config.fieldVal; }
    void setFieldType(const QString &f) { m_config.fieldType = f; }
    QString FieldType() const { return m_config.fieldType; }
    void setFieldType2(const QString &f) { m_config.fieldType2 = f; }
    QString FieldType2() const { return m_config.fieldType2; }
    void setFieldType3(const QString &f) { m_config.fieldType3 = f; }
    QString FieldType3() const { return m_config.fieldType3; }
    void setFieldNullVal(const QString &v) { m_config.nullVal = v; }
    QString FieldNullVal() const { return m_config.nullVal; }
    void setFieldValShow(bool on) { m_config.valShow = on; }
    bool FieldValShow() const { return m_config.valShow; }
    void setFieldValUnits(const QString &units) { m_config.units = units; }
    QString FieldValUnits() const { return m_config.units; }
    void setFieldValRipple(bool on) { m_config.ripple = on; }
    bool FieldValRipple() const { return m_config.ripple; }
    void setFilterOn(bool on) { m_config.filterOn = on; }
    bool FilterOn() const { return m_config.filterOn; }
    // Text or both re-sorts the whole tree at once; so does data, but only
    // with a compare handler, which this view does not offer.
    void setSortType(TSortType type);
    TSortType SortType() const { return m_sortType; }
    void setNotifyOn(bool on) { m_notifyOn = on; }
    bool NotifyOn() const { return m_notifyOn; }
    void setNotifyCount(int count) { m_notifyCount = count; }
    int NotifyCount() const { return m_notifyCount; }
    // Type code of nodes whose value is the sum of their descendants: a
    // refresh of such a node keeps its value while its type stays.
    void setGroupType(const QString &code) { m_groupType = code; }
    QString GroupType() const { return m_groupType; }

    void setOnBefDelete(TDelRecordEvent handler) { m_onBefDelete = std::move(handler); }
    // Messages go through this service; without one, real message boxes.
    void setDialogs(DialogService *dialogs) { m_dialogs = dialogs; }
    void setImages(const QList<QIcon> &images);
    void setOnGetImage(TGetImageEvent handler) { m_onGetImage = std::move(handler); }
    // Lets the view take drops of its own nodes. What a drop does is the
    // handler's business: the view itself never moves or removes a node.
    void setOnDropNode(TDropNodeEvent handler);
    void setFontColour(const QColor &colour) { m_fontColour = colour; }
    QColor FontColour() const;

    // Key of the selected node; empty when nothing is selected.
    QString ActiveId() const;
    // The current node, which is the selected one.
    CountNode *SelectedNode() const;
    CountNode *NodeOf(const QModelIndex &index) const;
    // Null for a node not shown (one not yet put in, or null).
    QModelIndex IndexOf(const CountNode *node) const;
    // Visits root and its subtree in pre-order, children in their order,
    // with each node's depth counted from depth at root. Where visit returns
    // false the node's subtree is left out. Iterative: a hierarchy from
    // damaged data may be deeper than the call stack.
    static void WalkSubtree(CountNode *root, int depth, const std::function<bool(CountNode *, int)> &visit);
    // The node now shown in bold, and the placeholder of a row being inserted.
    CountNode *BoldNode() const { return m_bold; }
    CountNode *UncommittedNode() const { return m_placeholder; }
    int IndexedKeyCount() const { return int(m_tree.indexedCount()); }
    // What the view shows, in the order it shows it.
    const CountTree &countTree() const { return m_tree; }

    // --- Nodes as the user sees them ---
    int topLevelNodeCount() const { return int(m_tree.topLevel().size()); }
    CountNode *topLevelNode(int i) const;
    // The rows shown just above and below, as the arrow keys go.
    CountNode *nodeAbove(const CountNode *node) const;
    CountNode *nodeBelow(const CountNode *node) const;
    CountNode *nodeAt(const QPoint &viewportPos) const;
    QRect nodeRect(const CountNode *node) const;
    void scrollToNode(const CountNode *node, ScrollHint hint = EnsureVisible);
    bool isNodeExpanded(const CountNode *node) const;
    void setNodeExpanded(const CountNode *node, bool expanded);
    // The node's text as shown: from its record, "__" for a row being
    // inserted, or the text typed for it (SetTypedText).
    QString DisplayText(const CountNode *node) const;
    // A name being typed is shown as typed until the view next updates the
    // node from its record.
    void SetTypedText(CountNode *node, const QString &text);
    int NodeImage(const CountNode *node) const;
    bool IsNodeCut(const CountNode *node) const { return m_cut.contains(node); }

    // --- Building ---
    void LoadTree();
    void ClearTree();
    CountNode *FindNodeById(const QString &key);

    // --- Single-record operations ---
    CountNode *AddUncommittedNode(const QString &key, const QString &parentKey, const QString &type);
    void DiscardUncommittedNode();
    CountNode *AddNodeFromUpdateSource();
    // The same for a row given directly.
    CountNode *AddNodeFromRow(const UpdateSource &row);
    // Many rows that go into the tree together (a copied subtree) are built
    // outside it and put in at once: a node for a row, not yet shown,
    // children appended to such nodes, and the subtree placed under its
    // root's parent as AddNodeFromUpdateSource places one node, each level
    // in the tree's order, its value rippled up once. Values within the
    // subtree are the caller's (AddToNodeValue works on nodes not yet
    // shown). A subtree never put in is discarded with DiscardDetached.
    CountNode *NewDetachedNode(const UpdateSource &row);
    void AddDetachedChild(CountNode *parent, CountNode *child);
    void AddSubtree(CountNode *root);
    void DiscardDetached(CountNode *root);
    void RefreshNodeFromUpdateSource();
    void DeleteSelectedNode();
    void ReparentNode(CountNode *node, const QString &newParentKey);
    // Moves a node with its subtree, keeping what was expanded: into target
    // as its first child, or else right after target among its siblings.
    // The caller then records the move with ReparentNode.
    void MoveNode(CountNode *node, CountNode *target, bool intoTarget);
    void AddToNodeValue(qint64 delta, CountNode *node);

    // --- Order, navigation, appearance ---
    void SortAll();
    // Sorts one level only: the children of parent, or the top level.
    void SortChildren(CountNode *parent);
    void ExpandOneLevel(CountNode *node);
    void CollapseOneLevel(CountNode *node);
    // Every node fully, keeping the topmost visible node in place.
    void ExpandAll();
    // Every node fully, then the selection-change handling.
    void CollapseAll();
    CountNode *FindText(const QString &text, bool backwards, bool matchCase);
    void RepaintNode(CountNode *node);
    void ApplyFontColour();
    // Sets the picture unless the node has it already; -1 goes back to the
    // view's choice from the record (the image handler's).
    void SetNodeImage(CountNode *node, int imageIndex);
    // Every node's picture back to the view's choice from its record.
    void ChooseImages();
    void SetNodeCut(CountNode *node, bool cut);
    // While a node is dragged: near the top edge the view scrolls up by a
    // node, near the bottom edge the node after the one under the pointer
    // comes into view.
    void DragScroll(const QPoint &viewportPos);
    QString NodeText(const TNodeInfo &info) const;
    // Selects a node (or nothing) and runs the selection-change handling.
    void SelectNode(CountNode *node);

signals:
    void OnNotify(qm::TDBTreeView *sender);
    void OnAfterChange(qm::TDBTreeView *sender);

protected:
    // Dragging (dbtreeview_drag.cpp). A node is dragged within the view
    // only, so the gesture is followed here rather than handed to the
    // platform's drag and drop.
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    using SourceRow = TreeSourceRow;
    class Model;
    class UpdateLock;
    class ChangeLock;

    // Loading (dbtreeview_load.cpp).
    TNodeInfo itemInfo(const SourceRow &row) const;
    qint64 itemValue(const SourceRow &row) const;
    void advanceNotify();

    // The model's view of the nodes, and changes told to it (dbtreeview.cpp).
    QVariant nodeData(const CountNode &node, int role) const;
    QIcon nodeIcon(const CountNode &node) const;
    // In the tree shown: in a list all the way up to the top level.
    bool isShown(const CountNode *node) const;
    CountNode *createNode(const TNodeInfo &info);
    void insertNode(CountNode *parent, int pos, CountNode *node);
    // Takes a shown node and its subtree out of the tree and frees them.
    void removeNode(CountNode *node);
    // A change of order or of place that keeps every node: what was open,
    // selected or current stays with its node.
    void rearrange(const std::function<void()> &change);
    // parent's children (the top level for null) in the tree's order, into
    // list; false when they are in that order already.
    bool sortedList(const CountNode *parent, std::vector<CountNode *> &list) const;
    void nodeChanged(const CountNode *node);
    void indexNode(CountNode *node);
    void unindexNode(CountNode *node);
    void forgetMarks();
    void updateNodeText(CountNode *node);
    void chooseImage(CountNode *node);
    void showError(const QString &text);
    void showInformation(const QString &text);
    static qint64 keyValue(const QString &key);
    static bool isTopLevelKey(const QString &key);

    // Selection.
    void onCurrentNodeChanged(CountNode *current);
    void markBold(CountNode *current);
    void runChangeHandling();
    void selectQuietly(CountNode *node);
    void setCurrentNode(CountNode *node);

    // Single-record helpers (dbtreeview_records.cpp).
    SourceRow updateRow() const;
    SourceRow rowOf(const UpdateSource &source) const;
    void placeNewNode(CountNode *node);
    void sortChildrenOf(CountNode *parent);

    // Navigation helpers (dbtreeview_nav.cpp).
    std::vector<CountNode *> visibleSubtree(CountNode *node) const;
    CountNode *topVisibleNode() const;
    void keepTopVisible(CountNode *top);
    CountNode *shownFor(CountNode *node) const;
    // Every node in pre-order, shown open or not, as a search goes.
    CountNode *nextInTreeOrder(CountNode *node) const;
    CountNode *previousInTreeOrder(CountNode *node) const;
    void collapseFully(CountNode *node);
    void openBranches(const std::vector<CountNode *> &branches);
    void moveSelectionOutOfCollapsed();

    // Drag helpers (dbtreeview_drag.cpp).
    void dragOver(const QPoint &viewportPos);
    void setDropTarget(CountNode *node);
    void endDrag();

    Database *m_db = nullptr;
    const StoreQuery *m_iSource = nullptr;
    const StoreQuery *m_pSource = nullptr;
    UpdateSource *m_uSource = nullptr;
    std::unique_ptr<UpdateSource> m_ownedUSource;
    DialogService *m_dialogs = nullptr;

    // What the view shows, and how: the tree's own configuration.
    CountTree m_tree;
    TreeConfig &m_config;
    Model *m_model = nullptr;
    QString m_groupType = QStringLiteral("G");
    TSortType m_sortType = TSortType::None;
    bool m_notifyOn = false;
    int m_notifyCount = 0;
    int m_notifyCounter = 0;

    TDelRecordEvent m_onBefDelete;
    TGetImageEvent m_onGetImage;
    TDropNodeEvent m_onDropNode;
    QPersistentModelIndex m_dropTarget;
    QTimer *m_dragScrollTimer = nullptr;
    QPoint m_dragPos;
    bool m_dragging = false;
    QList<QIcon> m_images;
    // The pictures of nodes marked for a cut or a copy, drawn dimmed.
    mutable QHash<int, QIcon> m_cutImages;
    QColor m_fontColour;

    CountNode *m_bold = nullptr;
    CountNode *m_placeholder = nullptr;
    CountNode *m_typed = nullptr;
    QString m_typedText;
    QSet<const CountNode *> m_cut;

    int m_changeLock = 0;
    int m_updateLock = 0;
    bool m_updatesWereEnabled = true;
};

} // namespace qm
