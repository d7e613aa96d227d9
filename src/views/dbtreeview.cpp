/*
 * The view's side of a count tree shown through its private model: the model asks nodeData for
 * each role, and each change to the tree goes through a method here that wraps it in the model's
 * begin/end calls or reports it with dataChanged. Marks kept by node pointer (bold, placeholder,
 * typed text, the cut set) are cleared when their node is destroyed or the tree is reset, so none
 * is left pointing at a freed node. A change of current row runs through currentChanged to
 * markBold and then runChangeHandling, which is skipped while m_changeLock is above zero. Messages
 * go to the given dialog service or to one shared widget-based fallback.
 */
#include "views/dbtreeview.h"

#include "model/treebuilder.h"
#include "views/dbtreeview_p.h"
#include "views/updatesource.h"
#include "views/widgetdialogservice.h"

#include <QFont>
#include <QPalette>

namespace qm {

// --- Set-up ---

TDBTreeView::TDBTreeView(QWidget *parent) : QTreeView(parent), m_config(m_tree.config())
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // The model is built on this view and reads the tree through it, so it exists before setModel
    // hands it to the item view.
    m_model = new Model(*this);
    setModel(m_model);
}

TDBTreeView::~TDBTreeView()
{
    // The model reads the tree while the view takes its leave of it; the
    // selection it drops is no change the owner, itself going, should hear.
    ChangeLock lock(*this);
    blockSignals(true);
    setModel(nullptr);
}

void TDBTreeView::setUDataSource(UpdateSource *source)
{
    // An UpdateSource given directly stays the caller's; any adapter the view owned from an
    // earlier cursor is freed first.
    m_ownedUSource.reset();
    m_uSource = source;
}

void TDBTreeView::setUDataSource(TableCursor *cursor)
{
    // A cursor is wrapped in an adapter the view owns; a null cursor leaves both the adapter and
    // m_uSource null.
    m_ownedUSource.reset(cursor ? new CursorUpdateSource(*cursor) : nullptr);
    m_uSource = m_ownedUSource.get();
}

void TDBTreeView::setSortType(TSortType type)
{
    m_sortType = type;
    // Only Text and Both re-sort at once; None and Data just record the type.
    if (type == TSortType::Text || type == TSortType::Both)
        SortAll();
}

void TDBTreeView::setImages(const QList<QIcon> &images)
{
    m_images = images;
    // Dimmed pictures were made from the old images by index, so they are dropped and rebuilt on
    // demand in nodeIcon.
    m_cutImages.clear();
    viewport()->update();
}

QColor TDBTreeView::FontColour() const
{
    // An invalid (unset) colour falls back to the palette's text colour.
    return m_fontColour.isValid() ? m_fontColour : palette().color(QPalette::Text);
}

void TDBTreeView::ApplyFontColour()
{
    QPalette p = palette();
    p.setColor(QPalette::Text, FontColour());
    setPalette(p);
}

QString TDBTreeView::ActiveId() const
{
    const CountNode *node = SelectedNode();
    return node ? node->info.key : QString();
}

CountNode *TDBTreeView::SelectedNode() const
{
    return NodeOf(currentIndex());
}

CountNode *TDBTreeView::NodeOf(const QModelIndex &index) const
{
    // An index of another model is refused, so Model::nodeOf only ever sees this model's indexes.
    return index.isValid() && index.model() == m_model ? Model::nodeOf(index) : nullptr;
}

QModelIndex TDBTreeView::IndexOf(const CountNode *node) const
{
    // Only nodes reachable from the top level have a model index; any other node gets an invalid
    // one.
    return isShown(node) ? m_model->indexOf(node) : QModelIndex();
}

bool TDBTreeView::isShown(const CountNode *node) const
{
    if (!node)
        return false;
    // Climbs to the root; a detached node anywhere on the way means the node is not shown.
    const CountNode *top = node;
    for (; top->parent; top = top->parent)
        if (!top->attached)
            return false;
    const std::vector<CountNode *> &list = m_tree.topLevel();
    // The root must also sit at its own row in the top-level list: a root with row 3 counts only
    // if topLevel()[3] is that very node, so a detached root keeping an old row is rejected.
    return top->attached && size_t(top->row) < list.size() && list[size_t(top->row)] == top;
}

// --- What the model shows ---

QVariant TDBTreeView::nodeData(const CountNode &node, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return DisplayText(&node);
    case Qt::DecorationRole:
        return nodeIcon(node);
    case Qt::FontRole:
        // Only the current node, kept in m_bold, gets a bold copy of the view's font.
        if (&node == m_bold) {
            QFont f = font();
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        // Nodes marked cut take the disabled text brush, so they look dimmed.
        if (m_cut.contains(&node))
            return palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QString TDBTreeView::DisplayText(const CountNode *node) const
{
    if (!node)
        return {};
    // Text being typed wins over the record's text until updateNodeText drops it.
    if (node == m_typed)
        return m_typedText;
    return node->info.uncommitted ? QStringLiteral("__") : NodeText(node->info);
}

QString TDBTreeView::NodeText(const TNodeInfo &info) const
{
    return qm::NodeText(info, m_config.valShow, m_config.units);
}

void TDBTreeView::SetTypedText(CountNode *node, const QString &text)
{
    if (!node)
        return;
    m_typed = node;
    m_typedText = text;
    nodeChanged(node);
}

int TDBTreeView::NodeImage(const CountNode *node) const
{
    if (!node)
        return -1;
    // Chosen when shown: a group's picture follows its value as it ripples.
    return node->image >= 0 ? node->image : (m_onGetImage ? m_onGetImage(node->info) : -1);
}

QIcon TDBTreeView::nodeIcon(const CountNode &node) const
{
    // An image index outside the list, including -1, shows no picture.
    const int image = NodeImage(&node);
    if (image < 0 || image >= m_images.size())
        return {};
    if (!m_cut.contains(&node))
        return m_images.at(image);
    // Dimmed pictures are cached per image index, at the icon size or 16x16 when none is set, so
    // each is made once per set of images.
    auto it = m_cutImages.constFind(image);
    if (it == m_cutImages.constEnd()) {
        const QSize size = iconSize().isValid() ? iconSize() : QSize(16, 16);
        it = m_cutImages.insert(image,
                                QIcon(m_images.at(image).pixmap(size, devicePixelRatio(), QIcon::Disabled)));
    }
    return *it;
}

// --- Tree changes, told to the model ---

qint64 TDBTreeView::keyValue(const QString &key)
{
    return TreeKeyValue(key);
}

bool TDBTreeView::isTopLevelKey(const QString &key)
{
    return IsTopLevelKey(key);
}

void TDBTreeView::indexNode(CountNode *node)
{
    m_tree.Index(node);
}

void TDBTreeView::unindexNode(CountNode *node)
{
    m_tree.Unindex(node);
}

CountNode *TDBTreeView::createNode(const TNodeInfo &info)
{
    return m_tree.Create(info);
}

void TDBTreeView::insertNode(CountNode *parent, int pos, CountNode *node)
{
    // A position out of range appends: with 4 children, pos -1 or 9 becomes 4.
    const int count = int(m_tree.ListOf(parent).size());
    if (pos < 0 || pos > count)
        pos = count;
    // The parent's index is taken before the insert; a null parent gives the invalid index, which
    // is the model's top level.
    m_model->beginInsertRows(IndexOf(parent), pos, pos);
    m_tree.Insert(parent, pos, node);
    m_model->endInsertRows();
}

void TDBTreeView::removeNode(CountNode *node)
{
    // A node not shown has no rows to remove; detached subtrees go through DiscardDetached
    // instead.
    if (!isShown(node))
        return;
    m_model->beginRemoveRows(IndexOf(node->parent), node->row, node->row);
    // For each node it destroys, every mark pointing at it is cleared, so nothing keeps a freed
    // node.
    m_tree.DestroySubtree(node, [this](CountNode *gone) {
        if (m_bold == gone)
            m_bold = nullptr;
        if (m_placeholder == gone)
            m_placeholder = nullptr;
        if (m_typed == gone)
            m_typed = nullptr;
        m_cut.remove(gone);
    });
    m_model->endRemoveRows();
}

void TDBTreeView::rearrange(const std::function<void()> &change)
{
    emit m_model->layoutAboutToBeChanged();
    // What the view keeps of the model (open nodes, the current one, the
    // drop target) is kept by node, wherever the node goes.
    const QModelIndexList before = m_model->persistentIndexList();
    // Nodes are read from the indexes before the change, since the rows those indexes hold no
    // longer name the same nodes afterwards.
    std::vector<CountNode *> nodes;
    nodes.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        nodes.push_back(NodeOf(index));
    change();
    // Only the indexes that moved are told; most keep their row.
    QModelIndexList from, to;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QModelIndex now = IndexOf(nodes[size_t(i)]);
        // A node now unshown maps to an invalid index, which drops its persistent indexes.
        if (now != before[i]) {
            from.append(before[i]);
            to.append(now);
        }
    }
    m_model->changePersistentIndexList(from, to);
    emit m_model->layoutChanged();
}

bool TDBTreeView::sortedList(const CountNode *parent, std::vector<CountNode *> &list) const
{
    list = m_tree.ListOf(parent);
    // Siblings are ordered by the text as shown, so typed text and the "__" placeholder take part.
    return SortSiblings(list, [this](const CountNode *node) { return DisplayText(node); });
}

void TDBTreeView::nodeChanged(const CountNode *node)
{
    const QModelIndex index = IndexOf(node);
    // Changes to a node not shown are not reported.
    if (index.isValid())
        emit m_model->dataChanged(index, index);
}

void TDBTreeView::forgetMarks()
{
    m_bold = nullptr;
    m_placeholder = nullptr;
    m_typed = nullptr;
    m_cut.clear();
}

CountNode *TDBTreeView::FindNodeById(const QString &key)
{
    CountNode *found = m_tree.FindNode(key);
    if (!found)
        return nullptr;
    // A node a caller has taken out of the view (and not put back) must not
    // be handed out as if it were shown.
    if (!isShown(found)) {
        showInformation(QStringLiteral("Error in TTree Lookup Id:") + key);
        return nullptr;
    }
    return found;
}

void TDBTreeView::updateNodeText(CountNode *node)
{
    // The record now holds the name, so the typed text is dropped.
    if (m_typed == node) {
        m_typed = nullptr;
        m_typedText.clear();
    }
    // The text follows the record; the view only needs telling.
    nodeChanged(node);
}

void TDBTreeView::chooseImage(CountNode *node)
{
    SetNodeImage(node, -1);
}

void TDBTreeView::SetNodeImage(CountNode *node, int imageIndex)
{
    if (!node || node->image == imageIndex)
        return;
    node->image = imageIndex;
    nodeChanged(node);
}

void TDBTreeView::ChooseImages()
{
    // Stored pictures go back to -1 with no dataChanged per node; one repaint suffices, since
    // NodeImage chooses the picture when drawn.
    for (CountNode *top : m_tree.topLevel())
        WalkSubtree(top, 0, [](CountNode *node, int) {
            node->image = -1;
            return true;
        });
    viewport()->update();
}

void TDBTreeView::SetNodeCut(CountNode *node, bool cut)
{
    // No change, no repaint: marking a node cut twice does nothing.
    if (!node || m_cut.contains(node) == cut)
        return;
    if (cut)
        m_cut.insert(node);
    else
        m_cut.remove(node);
    nodeChanged(node);
}

void TDBTreeView::AddToNodeValue(qint64 delta, CountNode *node)
{
    // With ripple on, delta goes to the node and each ancestor: 5 added to a leaf two levels down
    // changes three values; with ripple off only the node changes. Text is refreshed only when
    // values are shown.
    for (CountNode *n = node; n; n = m_config.ripple ? n->parent : nullptr) {
        n->info.value += delta;
        if (m_config.valShow)
            updateNodeText(n);
    }
}

void TDBTreeView::ClearTree()
{
    ChangeLock lock(*this);
    m_model->beginResetModel();
    // Marks are forgotten before the tree frees the nodes they point at.
    forgetMarks();
    m_tree.Clear();
    m_model->endResetModel();
}

// --- Messages ---

namespace {

DialogService &fallbackDialogs()
{
    // Built on first use and shared by every view that has no service of its own.
    static WidgetDialogService service;
    return service;
}

} // namespace

void TDBTreeView::showError(const QString &text)
{
    (m_dialogs ? *m_dialogs : fallbackDialogs()).error(text);
}

void TDBTreeView::showInformation(const QString &text)
{
    (m_dialogs ? *m_dialogs : fallbackDialogs()).information(text);
}

// --- Selection ---

void TDBTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // An invalid current index gives a null node, which clears the bold mark.
    onCurrentNodeChanged(NodeOf(current));
}

void TDBTreeView::onCurrentNodeChanged(CountNode *current)
{
    markBold(current);
    // The bold mark always follows the current row; only the handling waits on the lock.
    if (m_changeLock == 0)
        runChangeHandling();
}

void TDBTreeView::markBold(CountNode *current)
{
    if (m_bold == current)
        return;
    // Both the old and the new node are redrawn; a null one is skipped inside nodeChanged.
    CountNode *previous = std::exchange(m_bold, current);
    nodeChanged(previous);
    nodeChanged(current);
}

void TDBTreeView::runChangeHandling()
{
    // Moving away from a row being inserted abandons it; the selection the
    // user made stays where it is.
    if (m_placeholder && SelectedNode() != m_placeholder)
        DiscardUncommittedNode();
    // Runs after any placeholder has been dropped, so handlers see the tree without it.
    emit OnAfterChange(this);
}

void TDBTreeView::setCurrentNode(CountNode *node)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid()) {
        setCurrentIndex(index);
        return;
    }
    // A node not shown clears both the current row and the selection.
    setCurrentIndex(QModelIndex());
    clearSelection();
}

void TDBTreeView::selectQuietly(CountNode *node)
{
    // The lock stops currentChanged from running the change handling.
    ChangeLock lock(*this);
    setCurrentNode(node);
}

void TDBTreeView::SelectNode(CountNode *node)
{
    // A node inside a collapsed group is revealed, as the user would see it.
    for (CountNode *p = node ? node->parent : nullptr; p; p = p->parent)
        if (!isNodeExpanded(p))
            setNodeExpanded(p, true);
    // Selecting the node already selected runs no handling.
    if (SelectedNode() == node)
        return;
    if (node) {
        // The change of current row runs the handling itself through currentChanged.
        setCurrentNode(node);
        return;
    }
    // Cleared quietly and then handled once by hand, so the handling does not run twice.
    selectQuietly(nullptr);
    runChangeHandling();
}

} // namespace qm
