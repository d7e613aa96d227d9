/*
 * Cut, copy and paste of transactions within the transactions tree, and moves by drag and drop,
 * with plain text cut, copy and paste in the focused text control as a fallback. Cut and copy only
 * mark a node by its key and draw it as cut. Paste then copies or moves the marked subtree into or
 * beside the selected node. Both paths check the paste, store any pending row edit, and write to
 * the database while HeldUpdates holds painting back. They then patch the tree in place, or
 * rebuild it from the tables when the write failed. The mark goes on Escape, when its node is
 * deleted, when the tree is reloaded and after each paste.
 */
#include "editor/transclipboard.h"

#include "counting/codes.h"
#include "editor/editmenu.h"
#include "editor/editorcommands.h"
#include "editor/transediting.h"
#include "editor/transpage.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/countedits.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/dialogservice.h"
#include "store/workingcopy.h"
#include "views/cursorguard.h"
#include "views/dbtreeview.h"
#include "views/updatesource.h"

#include <QShortcut>

#include <utility>

namespace qm {

namespace {

// Holds back the painting of the tree and the panel, and the panel's
// following of the cursor, while many rows change.
class HeldUpdates
{
public:
    // The earlier updatesEnabled states are kept and put back in the destructor, so a hold taken
    // while painting was already off leaves it off.
    HeldUpdates(QWidget *tree, QWidget *panel, TableCursor &cursor)
        : m_tree(tree), m_panel(panel), m_cursor(cursor), m_treeWas(tree->updatesEnabled()),
          m_panelWas(panel->updatesEnabled())
    {
        m_tree->setUpdatesEnabled(false);
        m_panel->setUpdatesEnabled(false);
        m_cursor.disableControls();
    }
    // Undoes the constructor's steps in reverse order.
    ~HeldUpdates()
    {
        m_cursor.enableControls();
        m_panel->setUpdatesEnabled(m_panelWas);
        m_tree->setUpdatesEnabled(m_treeWas);
    }
    HeldUpdates(const HeldUpdates &) = delete;
    HeldUpdates &operator=(const HeldUpdates &) = delete;

private:
    QWidget *m_tree;
    QWidget *m_panel;
    TableCursor &m_cursor;
    bool m_treeWas;
    bool m_panelWas;
};

} // namespace

// The menu id and the toolbar id of each command share one handler.
TTransClipboard::TTransClipboard(EditingSession &session, const EditorPages &pages, TEditorCommands &commands,
                                 DialogService &messages, WorkingCopy &workingCopy, TTransEditing &trans,
                                 QObject *parent)
    : QObject(parent), m_session(session), m_pages(pages), m_commands(commands), m_messages(messages),
      m_db(session.database()), m_wc(workingCopy), m_trans(trans)
{
    using C = TEditorCommands;
    TEditorCommands &c = commands;
    for (C::Id id : {C::MenuCut, C::ToolCut})
        c.Implement(id, [this] { Cut(); });
    for (C::Id id : {C::MenuCopy, C::ToolCopy})
        c.Implement(id, [this] { Copy(); });
    for (C::Id id : {C::MenuPaste, C::ToolPaste})
        c.Implement(id, [this] { Paste(); });

    // Escape in the tree lets a pending cut or copy go, as a file manager's
    // does; a user action of its own, so the commands follow.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &tree(), nullptr, nullptr, Qt::WidgetShortcut);
    // Escape does something only while a node is marked.
    connect(escape, &QShortcut::activated, this, [this] {
        if (HasMark())
            m_commands.RunAction(-1, [this] { ClearMark(); });
    });
    // A drop is a user action of its own, as a command is.
    tree().setOnDropNode([this](const QString &key) { m_commands.RunAction(-1, [&] { DropOn(key); }); });
    // A deleted marked node would leave a key that a later paste could not find.
    connect(&m_trans, &TTransEditing::NodeDeleting, this, [this](CountNode *deleted) {
        if (deleted && deleted->info.key == m_markedKey)
            ClearMark();
    });
    // A tree built anew shows no mark.
    connect(pages.trans, &TTransPage::TreeReloaded, this, [this] {
        m_markedKey.clear();
        m_session.setClipboardMode(ClipboardMode::None);
    });
    m_menu = new TEditMenu(pages, commands, session, *this, this);
    m_session.requestCommandUpdate();
}

TDBTreeView &TTransClipboard::tree() const
{
    return *m_pages.trans->tree();
}

bool TTransClipboard::TreeHasFocus() const
{
    return tree().hasFocus();
}

// --- Marking ---

CountNode *TTransClipboard::markedNode() const
{
    // The mark is kept as a key rather than a pointer, so it survives the tree rebuilding its
    // nodes. This returns null when no key is set or no node has that key, as when a filter hides
    // it.
    return m_markedKey.isEmpty() ? nullptr : tree().FindNodeById(m_markedKey);
}

// The previous node is undrawn first, so at most one node looks cut. A null node or
// ClipboardMode::None clears the mark.
void TTransClipboard::Mark(CountNode *node, ClipboardMode mode)
{
    if (CountNode *previous = markedNode())
        tree().SetNodeCut(previous, false);
    const bool marking = node && mode != ClipboardMode::None;
    m_markedKey = marking ? node->info.key : QString();
    m_session.setClipboardMode(marking ? mode : ClipboardMode::None);
    if (marking)
        tree().SetNodeCut(node, true);
}

// --- Commands ---

void TTransClipboard::Cut()
{
    // With the tree focused and a node selected, the node is marked. Otherwise the focused text
    // control's selection is cut. With neither, nothing happens.
    if (TreeHasFocus()) {
        if (CountNode *node = tree().SelectedNode()) {
            Mark(node, ClipboardMode::Cut);
            return;
        }
    }
    QWidget *control = m_menu->FocusedTextControl();
    if (control && textclip::HasSelectedText(control))
        textclip::Cut(control);
}

void TTransClipboard::Copy()
{
    if (TreeHasFocus()) {
        if (CountNode *node = tree().SelectedNode()) {
            Mark(node, ClipboardMode::Copy);
            return;
        }
    }
    QWidget *control = m_menu->FocusedTextControl();
    if (control && textclip::HasSelectedText(control))
        textclip::Copy(control);
}

// A read-only count refuses every paste, text included. The session's clipboard mode picks copy or
// move, and the mark is cleared after either, even when the paste was refused.
void TTransClipboard::Paste()
{
    if (m_session.isReadOnly())
        return;
    if (TreeHasFocus() && HasMark()) {
        CountNode *marked = markedNode();
        if (!marked) {
            m_messages.error(text::MarkedTransGone);
            return;
        }
        CountNode *target = tree().SelectedNode();
        if (!target)
            return;
        if (m_session.state().clipboardMode == ClipboardMode::Copy)
            CopySubtree(marked, target);
        else
            MoveSubtree(marked, target);
        ClearMark();
        return;
    }
    if (QWidget *control = m_menu->FocusedTextControl())
        textclip::Paste(control);
}

// A drop always moves and never copies: the selected node goes to the node under the drop key.
void TTransClipboard::DropOn(const QString &targetKey)
{
    if (m_session.isReadOnly())
        return;
    CountNode *source = tree().SelectedNode();
    CountNode *target = tree().FindNodeById(targetKey);
    if (source && target)
        MoveSubtree(source, target);
}

// --- Shared steps ---

bool TTransClipboard::MayPaste(const CountNode *source, const CountNode *target, bool copy)
{
    if (!source || !target)
        return false;
    // The keys of the target's ancestors, nearest first, let CheckPaste refuse a paste into the
    // source's own group.
    QStringList owners;
    for (const CountNode *p = target->parent; p; p = p->parent)
        owners << p->info.key;
    switch (CheckPaste(source->info.key, target->info.key, owners)) {
    case PasteCheck::Allowed:
        return true;
    // Nothing is refused silently; only a paste into the own group shows a message and drops the
    // mark.
    case PasteCheck::Nothing:
        return false;
    case PasteCheck::IntoOwnGroup:
        break;
    }
    m_messages.error(copy ? text::CopyIntoOwnGroup : text::MoveIntoOwnGroup);
    ClearMark();
    return false;
}

// Example: for A with children B and C, and D under B, the list comes out A, B, D, C with parent
// indexes -1, 0, 1, 0. Each parent index points to an earlier entry, which WriteCopies relies on.
QList<TTransClipboard::CopyItem> TTransClipboard::Subtree(CountNode *root)
{
    // Depth first, each node before its children, the children in the
    // tree's order.
    QList<CopyItem> items;
    QList<CopyItem> pending{{root, -1}};
    while (!pending.isEmpty()) {
        const CopyItem item = pending.takeLast();
        const int index = int(items.size());
        items.append(item);
        for (auto it = item.source->children.rbegin(); it != item.source->children.rend(); ++it)
            pending.append({*it, index});
    }
    return items;
}

// The pointers are passed by reference because storing may rebuild the nodes: both are looked up
// again by key. The result is false when the store is refused or either node has gone.
bool TTransClipboard::StorePending(CountNode *&source, CountNode *&target)
{
    const QString sourceKey = source->info.key;
    const QString targetKey = target->info.key;
    if (!m_trans.StoreRow())
        return false;
    // Storing refreshes nodes; a new row that could not be stored is gone.
    source = tree().FindNodeById(sourceKey);
    target = tree().FindNodeById(targetKey);
    return source && target;
}

void TTransClipboard::RebuildAfterFailure(const QString &selectKey)
{
    // The tree may show part of what the rolled-back write did: it is built
    // again from the tables.
    m_session.transTbl().refresh();
    RefreshLinkCursor(&m_session.filesLinkTbl());
    m_pages.trans->Reload(m_session.appState().currentCountId, m_session.appState().filterActive);
    if (CountNode *node = tree().FindNodeById(selectKey))
        tree().SelectNode(node);
}

// --- Copying ---

void TTransClipboard::CopySubtree(CountNode *source, CountNode *target)
{
    // The paste is checked before anything is stored, and any pending edit is stored before the
    // subtree is read.
    if (!MayPaste(source, target, true))
        return;
    if (!StorePending(source, target))
        return;
    const QList<CopyItem> items = Subtree(source);
    const int owner = PasteOwner(target->info);
    const QString targetKey = target->info.key;
    QList<CountNode *> copies;
    QString failure;
    {
        HeldUpdates held(&tree(), m_pages.trans->panel(), m_session.transTbl());
        m_session.setTransEditMode(EditMode::Copying);
        WaitCursor busy;
        CountNode *root = nullptr;
        try {
            // The copy is built detached and put in the tree in one step after all its rows are
            // written. On a StoreError the detached nodes are discarded.
            copies = WriteCopies(items, owner, root);
            // Shown only once it is stored.
            tree().AddSubtree(std::exchange(root, nullptr));
        } catch (const StoreError &e) {
            tree().DiscardDetached(root);
            failure = e.message();
        }
        if (failure.isEmpty())
            FinishCopies(items, copies);
        m_session.setTransEditMode(EditMode::Browsing);
        m_session.showStatus(QString());
    }
    // The failure is reported after HeldUpdates has restored painting and the cursor controls.
    if (!failure.isEmpty()) {
        RebuildAfterFailure(targetKey);
        m_messages.error(text::CopyFailed + failure);
        m_session.requestCommandUpdate();
        return;
    }
    // One change for every row stored and one for the paste.
    m_session.addChanges(int(items.size()) + 1);
    tree().SelectNode(copies.first());
}

// CopyTransSubtree calls show once for each written row, with the row's index in items and its new
// values. Since parents come first, copies[parent] already exists. A node that cannot be made
// throws a StoreError, which CopySubtree catches.
QList<CountNode *> TTransClipboard::WriteCopies(const QList<CopyItem> &items, int owner, CountNode *&root)
{
    QList<SubtreeCopyItem> sources;
    for (const CopyItem &item : items)
        sources.append({item.source->info.key.toInt(), item.parent});
    const int total = int(items.size());
    QList<CountNode *> copies;
    const auto show = [&](int i, const CopiedTrans &copied) {
        m_session.showStatus(QStringLiteral("Copying %1 of %2").arg(i + 1).arg(total));
        RowUpdateSource row;
        row.set(QStringLiteral("Tag"), copied.tag);
        row.set(QStringLiteral("Owner_Tag"), copied.owner);
        row.set(QStringLiteral("Description"), copied.name);
        row.set(QStringLiteral("FP_Val"), copied.fpVal);
        row.set(QStringLiteral("Complexity"), copied.complexity);
        row.set(QStringLiteral("Type"), copied.type);
        row.set(QStringLiteral("Change_Type"), copied.changeType);
        CountNode *copy = tree().NewDetachedNode(row);
        if (!copy)
            throw StoreError(text::TransAddFailed);
        const int parent = items[i].parent;
        if (parent < 0) {
            root = copy;
        } else {
            // The values add up within the copy; the copy's total goes up
            // the tree once, when it is put in.
            tree().AddDetachedChild(copies[parent], copy);
            // Each child's value is added to its copy parent while the copy is still detached.
            tree().AddToNodeValue(copy->info.value, copies[parent]);
        }
        copies.append(copy);
    };
    CopyTransSubtree(m_wc, m_db, m_session.appState().currentCountId, sources, owner, show);
    return copies;
}

void TTransClipboard::FinishCopies(const QList<CopyItem> &items, const QList<CountNode *> &copies)
{
    m_session.transTbl().refresh();
    RefreshLinkCursor(&m_session.filesLinkTbl());
    // The copy went in by its name: its new level is put in the tree's
    // order as a whole, once.
    tree().SortChildren(copies.first()->parent);
    // copies[i] is the copy of items[i], so an expanded source gets an expanded copy.
    for (int i = 0; i < copies.size(); ++i)
        if (tree().isNodeExpanded(items[i].source))
            tree().setNodeExpanded(copies[i], true);
    // Groups drawn greyed while they held nothing get their picture again.
    for (CountNode *copy : copies)
        if (!copy->children.empty())
            m_pages.trans->RefreshImagesUp(copy);
    m_pages.trans->RefreshImagesUp(copies.first()->parent);
}

// --- Moving ---

void TTransClipboard::MoveSubtree(CountNode *source, CountNode *target)
{
    if (!MayPaste(source, target, false))
        return;
    if (!StorePending(source, target))
        return;
    // A group target takes the source as a child; any other target takes it as a sibling under the
    // target's parent.
    const bool into = target->info.type == code::TransGroup;
    const int owner = PasteOwner(target->info);
    const QString sourceKey = source->info.key;
    bool written = false;
    {
        HeldUpdates held(&tree(), m_pages.trans->panel(), m_session.transTbl());
        written = MoveTrans(m_db, m_session.appState().currentCountId, sourceKey.toInt(), owner);
        if (written) {
            CountNode *oldParent = source->parent;
            CountNode *newParent = into ? target : target->parent;
            // Values move only between different parents. Example: a source worth 5 moved from P
            // to Q adds 5 to Q and takes 5 from P.
            if (oldParent != newParent) {
                tree().AddToNodeValue(source->info.value, newParent);
                tree().AddToNodeValue(-source->info.value, oldParent);
            }
            tree().MoveNode(source, target, into);
            tree().ReparentNode(source, QString::number(owner));
            m_session.transTbl().refresh();
            m_pages.trans->RefreshImagesUp(oldParent);
            m_pages.trans->RefreshImagesUp(newParent);
        }
    }
    // On a failed write the tree is rebuilt and the moved node's key is selected again.
    if (!written) {
        RebuildAfterFailure(sourceKey);
        m_messages.error(text::MoveOwnerFailed);
        m_session.requestCommandUpdate();
        return;
    }
    ClearMark();
    // A move counts as a single change, however many rows lie under the moved node.
    m_session.addChanges();
    tree().SelectNode(source);
    m_pages.trans->SyncSelection();
}

} // namespace qm
