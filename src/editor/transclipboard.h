#pragma once

#include "editor/editorpages.h"
#include "model/editingsession.h"
#include "model/editrules.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace qm {

class Database;
class DialogService;
class TDBTreeView;
class TEditMenu;
class TEditorCommands;
class TTransEditing;
class TTreeNode;
class WorkingCopy;

namespace text {
inline const QString MarkedTransGone =
    QStringLiteral("The transaction you are attempting to Move or Copy cannot be found");
inline const QString MoveOwnerFailed = QStringLiteral("Error Moving Transaction(2) - Close the Current Count");
inline const QString CopyFailed =
    QStringLiteral("The transactions could not be copied, and nothing of the copy was kept:\n");
} // namespace text

// Cut, copy and paste in the editor. With the transaction tree focused they
// mark a transaction with its subtree and copy or move it to the selected
// node; anywhere else they serve the focused text control through the
// system clipboard. Dragging a node onto another moves it the same way.
// Each copy and each move is one database transaction: when it fails
// nothing of it stays, and the tree is built again from the tables.
class TTransClipboard : public QObject
{
    Q_OBJECT

public:
    TTransClipboard(EditingSession &session, const EditorPages &pages, TEditorCommands &commands,
                    DialogService &messages, WorkingCopy &workingCopy, TTransEditing &trans, QObject *parent);

    // The commands of the Edit menu and the toolbar.
    void Cut();
    void Copy();
    void Paste();

    // The node marked by Cut or Copy; null when nothing is marked or the
    // node has gone from the tree.
    TTreeNode *markedNode() const;
    bool HasMark() const { return !m_markedKey.isEmpty() && m_session.state().clipboardMode != ClipboardMode::None; }
    // Unmarks the node marked before; a node and a mode other than none
    // mark it (dimmed).
    void Mark(TTreeNode *node, ClipboardMode mode);
    void ClearMark() { Mark(nullptr, ClipboardMode::None); }

    // The two pastes, also run by a drop. The target's placement decides
    // the new owner: into a group, else beside the target.
    void CopySubtree(TTreeNode *source, TTreeNode *target);
    void MoveSubtree(TTreeNode *source, TTreeNode *target);

    TEditMenu &editMenu() { return *m_menu; }

private:
    struct CopyItem
    {
        TTreeNode *source = nullptr;
        int parent = -1; // index of the source's parent in the list
    };

    TDBTreeView &tree() const;
    bool TreeHasFocus() const;
    void DropOn(const QString &targetKey);
    static QList<CopyItem> Subtree(TTreeNode *root);
    // The paste rule on the nodes' keys; says why it is refused.
    bool MayPaste(const TTreeNode *source, const TTreeNode *target, bool copy);
    // Stores a pending edit first and finds both nodes again; false when
    // the edit could not be stored or a node went with it.
    bool StorePending(TTreeNode *&source, TTreeNode *&target);
    // Writes the rows and links in one transaction and builds their nodes
    // outside the tree, under root.
    QList<TTreeNode *> WriteCopies(const QList<CopyItem> &items, int owner, std::unique_ptr<TTreeNode> &root);
    void FinishCopies(const QList<CopyItem> &items, const QList<TTreeNode *> &copies);
    void RebuildAfterFailure(const QString &selectKey);

    EditingSession &m_session;
    EditorPages m_pages;
    TEditorCommands &m_commands;
    DialogService &m_messages;
    Database &m_db;
    WorkingCopy &m_wc;
    TTransEditing &m_trans;
    TEditMenu *m_menu = nullptr;
    QString m_markedKey;
};

} // namespace qm
