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
struct CountNode;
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
    CountNode *markedNode() const;
    bool HasMark() const { return !m_markedKey.isEmpty() && m_session.state().clipboardMode != ClipboardMode::None; }
    // Unmarks the node marked before; a node and a mode other than none
    // mark it (dimmed).
    void Mark(CountNode *node, ClipboardMode mode);
    void ClearMark() { Mark(nullptr, ClipboardMode::None); }

    // The two pastes, also run by a drop. The target's placement decides
    // the new owner: into a group, else beside the target.
    void CopySubtree(CountNode *source, CountNode *target);
    void MoveSubtree(CountNode *source, CountNode *target);

    TEditMenu &editMenu() { return *m_menu; }

private:
    struct CopyItem
    {
        CountNode *source = nullptr;
        int parent = -1; // index of the source's parent in the list
    };

    TDBTreeView &tree() const;
    bool TreeHasFocus() const;
    void DropOn(const QString &targetKey);
    static QList<CopyItem> Subtree(CountNode *root);
    // The paste rule on the nodes' keys; says why it is refused.
    bool MayPaste(const CountNode *source, const CountNode *target, bool copy);
    // Stores a pending edit first and finds both nodes again; false when
    // the edit could not be stored or a node went with it.
    bool StorePending(CountNode *&source, CountNode *&target);
    // Writes the rows and links in one transaction and builds their nodes
    // outside the tree, under root.
    // root is the copy's root once made; the caller's to put in or discard.
    QList<CountNode *> WriteCopies(const QList<CopyItem> &items, int owner, CountNode *&root);
    void FinishCopies(const QList<CopyItem> &items, const QList<CountNode *> &copies);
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
