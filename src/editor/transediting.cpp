/*
 * Carries out transaction editing on the shared table cursor and tree: starting a new row with its
 * defaults and an uncommitted tree node, checking and normalising a row before it is stored,
 * updating the tree and session after a store, changing a row's type, deleting a node together
 * with its links, and unlinking a file with a recount. The inherited store path calls BeforePost
 * and then AfterPost, and the session's transaction edit mode (Inserting, Editing, Copying or
 * Browsing) decides what each of them does. The constructor hooks the tree's before-delete
 * callback, and BeforeDelete reports back to DeleteTransaction through m_deleteAllowed.
 */
#include "editor/transediting.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "model/editingsession.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/dialogservice.h"
#include "store/database.h"
#include "store/workingcopy.h"
#include "views/cursorguard.h"
#include "views/dbtreeview.h"

#include <QScopeGuard>

namespace qm {

namespace {

// Field names of the transaction table, as used on the cursor.
const QString kTag = QStringLiteral("Tag");
const QString kCountId = QStringLiteral("Count_Id");
const QString kType = QStringLiteral("Type");
const QString kChangeType = QStringLiteral("Change_Type");
const QString kInputDets = QStringLiteral("Input_Det_Count");
const QString kInputFiles = QStringLiteral("Input_File_Count");
const QString kOutputDets = QStringLiteral("Output_Det_Count");
const QString kOutputFiles = QStringLiteral("Output_File_Count");

} // namespace

TTransEditing::TTransEditing(Database &db, TableCursor &transTbl, TDBTreeView &tree, AppState &app,
                             EditingSession &session, WorkingCopy &workingCopy, DialogService &messages, QObject *parent)
    : TItemEditing(db, transTbl, tree, app, session, &EditorState::transEditMode, workingCopy, messages, parent)
{
    // The tree asks before it deletes a node. BeforeDelete sets allow only when the refusal rule
    // passes and the row is found; on any refusal it leaves allow as the tree gave it.
    m_tree.setOnBefDelete([this](TDBTreeView *, const QString &key, bool &allow) { BeforeDelete(key, allow); });
}

// Any index other than 0, 1 or 2, negative ones included, gives a group; for example, 5 maps to
// TransGroup.
QString TTransEditing::TypeOfIndex(int index)
{
    switch (index) {
    case 0:
        return code::TransInput;
    case 1:
        return code::TransOutput;
    case 2:
        return code::TransInquiry;
    default:
        return code::TransGroup;
    }
}

// Unknown or empty types give 3, so TypeOfIndex(IndexOfType(t)) turns any unknown type text into a
// group. BeforePost relies on this round trip.
int TTransEditing::IndexOfType(const QString &type)
{
    const QString t = type.trimmed();
    if (t == code::TransInput)
        return 0;
    if (t == code::TransOutput)
        return 1;
    if (t == code::TransInquiry)
        return 2;
    return 3;
}

// --- New rows ---

void TTransEditing::InsertTransaction()
{
    Insert(false);
}

void TTransEditing::InsertChildTransaction()
{
    Insert(true);
}

// Without a selection the new row is top level, with owner 0. A sibling takes the selected node's
// parent key as its owner. A child takes the selected node's own key, but only under a group; for
// example, a child of group 12 gets owner 12.
void TTransEditing::Insert(bool child)
{
    emit PanelRequested();
    // From the menu while a row is being edited: that row is stored first.
    if (m_session.isReadOnly() || (m_cursor.isEditing() && !StoreRow()))
        return;
    int owner = 0;
    if (const CountNode *selected = m_tree.SelectedNode()) {
        if (!child)
            owner = selected->info.parentKey.toInt();
        else if (selected->info.type == code::TransGroup)
            owner = selected->info.key.toInt();
        else
            return; // only a group holds other transactions
    }
    StartNewRow(owner);
}

void TTransEditing::StartNewRow(int owner)
{
    // The tag first: when the numbers have run out nothing has started.
    try {
        // The tag is fetched before anything else changes, so a StoreError leaves the cursor, the
        // session and the tree as they were.
        m_newTag = m_wc.NextTransTag();
    } catch (const StoreError &e) {
        m_messages.error(e.message());
        return;
    }
    m_session.setNewTransOwner(owner);
    m_session.setTransEditMode(EditMode::Inserting);
    m_cursor.insert();
    emit NameFocusRequested(true);

    // A new top-level transaction is always a group.
    const QString type = owner != 0 ? m_session.state().nextTransType : code::TransGroup;
    m_cursor.setValue(kType, type);
    m_cursor.setValue(kChangeType, code::ChangeAdded);
    // The counts start at zero and the complexity is unassigned; BeforePost's Recompute fills in
    // the real complexity and FP_Val when the row is stored.
    for (const QString &count : {kInputDets, kInputFiles, kOutputDets, kOutputFiles})
        m_cursor.setValue(count, 0);
    m_cursor.setValue(QStringLiteral("Complexity"), code::ComplexityNotAssigned);
    m_cursor.setValue(QStringLiteral("FP_Val"), 0.0);
    m_cursor.setValue(QStringLiteral("Owner_Tag"), owner);
    m_cursor.setValue(kTag, m_newTag);
    m_cursor.setValue(kCountId, m_app.currentCountId);
    m_session.setCurrentTransTag(m_newTag);
    emit RowStarted();

    // The node enters the tree before its row is stored. If the tree refuses it, the cursor's
    // insert is cancelled so no half-made row is left open.
    CountNode *node = m_tree.AddUncommittedNode(QString::number(m_newTag), QString::number(owner), type);
    if (!node) {
        m_cursor.cancel();
        return;
    }
    m_tree.SetNodeImage(node, IndexOfType(type));
    // These neighbour flags come from the new node's place in the tree.
    m_session.setTransNeighbours(m_tree.nodeAbove(node) != nullptr, m_tree.nodeBelow(node) != nullptr);
    emit CommandsChanged();
}

// --- Storing ---

bool TTransEditing::BeforePost(TableCursor &cursor)
{
    if (!NameGiven(cursor, text::TransNameRequired))
        return false;
    // The round trip through the index normalises the type text, and any unknown type becomes a
    // group.
    const QString newType = TypeOfIndex(IndexOfType(cursor.text(kType)));
    // A type change is checked only on a stored row being edited. The check compares the type from
    // before this edit with the new one, and an empty refusal means the change is allowed.
    if (m_session.state().transEditMode == EditMode::Editing) {
        const int tag = int(cursor.intValue(kTag));
        const QString refusal =
            TransTypeChangeRefusal(m_db, m_app.currentCountId, tag, StoredTypeOfNode(tag), newType);
        if (!refusal.isEmpty()) {
            m_messages.error(refusal);
            return false;
        }
    }
    // A paste brings every field of its rows with it.
    if (m_session.state().transEditMode != EditMode::Copying) {
        // Normalise runs first so that the sides cleared for the new type are already zero when
        // Recompute derives the complexity from them.
        Normalise(newType);
        Recompute();
    }
    return true;
}

// The tree node's type is preferred because it has not been refreshed yet. Only when the node is
// missing is the stored type read from the database.
QString TTransEditing::StoredTypeOfNode(int tag) const
{
    // The node still carries the type from before this edit.
    if (const CountNode *node = m_tree.FindNodeById(QString::number(tag)))
        return node->info.type;
    return StoredTransType(m_db, m_app.currentCountId, tag);
}

void TTransEditing::Normalise(const QString &type)
{
    m_cursor.setValue(kType, type);
    m_cursor.setValue(QStringLiteral("Complexity"), code::ComplexityNotAssigned);
    // Each type keeps only the sides it has.
    const TransSides sides = SidesOfTransType(type);
    // For example, a type without an output side keeps its input counts and has both output counts
    // set to zero.
    if (!sides.output) {
        m_cursor.setValue(kOutputDets, 0);
        m_cursor.setValue(kOutputFiles, 0);
    }
    if (!sides.input) {
        m_cursor.setValue(kInputDets, 0);
        m_cursor.setValue(kInputFiles, 0);
    }
}

void TTransEditing::Recompute()
{
    if (!m_cursor.isEditing())
        return;
    // Each side's file and DET counts give a cell, and the two cells together with the type give
    // the complexity. The complexity is stored as its code, and its weight is stored in FP_Val as
    // a double.
    const int inputCell = InputCell(int(m_cursor.intValue(kInputFiles)), int(m_cursor.intValue(kInputDets)));
    const int outputCell = OutputCell(int(m_cursor.intValue(kOutputFiles)), int(m_cursor.intValue(kOutputDets)));
    const QString type = m_cursor.text(kType).trimmed();
    const int complexity = TransComplexity(inputCell, outputCell, type);
    m_cursor.setValue(QStringLiteral("Complexity"), ComplexityCode(complexity));
    m_cursor.setValue(QStringLiteral("FP_Val"), double(TransWeight(complexity, type)));
}

// Every store counts as one change. While copying, the rows of a paste are stored one after
// another, so the tree and the next-type default are left alone.
void TTransEditing::AfterPost()
{
    m_session.addChanges();
    const EditMode mode = m_session.state().transEditMode;
    if (mode == EditMode::Copying) {
        emit CommandsChanged();
        return;
    }
    // The default for the next new row goes back to input; after an insert it becomes the inserted
    // type, so consecutive new rows repeat it.
    m_session.setNextTransType(code::TransInput);
    if (mode == EditMode::Inserting) {
        // If the cursor cannot find the new tag, the insert is treated as failed: the mode returns
        // to Browsing and an error is shown.
        if (!LocateTag(m_newTag)) {
            m_session.setTransEditMode(EditMode::Browsing);
            m_messages.error(text::TransAddFailed);
            emit CommandsChanged();
            return;
        }
        m_session.setNextTransType(m_cursor.text(kType).trimmed());
        m_tree.RefreshNodeFromUpdateSource();
    } else if (mode == EditMode::Editing) {
        const int tag = int(m_cursor.intValue(kTag));
        const CountNode *node = m_tree.FindNodeById(QString::number(tag));
        // The node still holds the type from before the edit, so the links that no longer fit are
        // dropped before RefreshNodeFromUpdateSource replaces that type.
        if (node)
            DeleteLinksNotFitting(tag, node->info.type, m_cursor.text(kType).trimmed());
        m_tree.RefreshNodeFromUpdateSource();
    }
    m_session.setTransEditMode(EditMode::Browsing);
    emit SyncRequested();
}

void TTransEditing::DeleteLinksNotFitting(int tag, const QString &oldType, const QString &newType)
{
    // The link cursor is read again only when at least one link was dropped.
    if (DropLinksNotFitting(m_db, m_app.currentCountId, tag, oldType, newType) > 0)
        RefreshLinkCursor(m_links);
}

void TTransEditing::AllowCommands(bool allowed)
{
    m_session.setTransPermissions(allowed);
}

// --- Type change ---

void TTransEditing::TypeChosen(int index)
{
    // Nothing happens when the cursor is closed, when there is no current row and nothing is being
    // edited, or when the type chosen is the current one. A read-only session or cursor blocks
    // only the starting of a new edit. Recompute runs last so that the complexity follows the new
    // type.
    const QString type = TypeOfIndex(index);
    // Choosing the type the row has already is no change, also while the
    // row is being edited: an unchanged transaction stays unchanged.
    if (!m_cursor.isOpen() || (m_cursor.position() < 0 && !m_cursor.isEditing())
        || m_cursor.text(kType).trimmed() == type)
        return;
    if (!m_cursor.isEditing()) {
        if (m_session.isReadOnly() || m_cursor.isReadOnly())
            return;
        m_cursor.edit();
    }
    SetEditedType(index, type);
    emit TypeChanged();
    Recompute();
}

// --- Deleting ---

void TTransEditing::DeleteTransaction()
{
    CountNode *node = NodeToDelete();
    if (!node)
        return;
    emit NodeDeleting(node);
    // The flag is reset before each delete, and only BeforeDelete sets it to true, so it reflects
    // this delete alone.
    m_deleteAllowed = false;
    m_tree.DeleteSelectedNode();
    if (!m_deleteAllowed)
        return;
    // Once the last top-level node is gone, filtering the cursor leaves the panel with no row to
    // show.
    if (m_tree.topLevelNodeCount() == 0)
        m_cursor.setFiltered(true); // the panel shows no row
    m_session.addChanges();
    emit CommandsChanged();
}

void TTransEditing::BeforeDelete(const QString &key, bool &allow)
{
    const int tag = key.toInt();
    const CountNode *node = m_tree.FindNodeById(key);
    // When the node is missing, the rule is given zero children.
    const QString refusal = TransDeleteRefusal(m_db, m_app.currentCountId, tag, node ? int(node->children.size()) : 0);
    if (!refusal.isEmpty()) {
        m_messages.error(refusal);
        return;
    }
    // The cursor is moved to the row the tree is about to delete before that row's links are
    // deleted and the delete is allowed.
    if (!LocateTag(tag)) {
        m_messages.error(text::RowNotFound);
        return;
    }
    if (DeleteTransLinks(m_db, m_app.currentCountId, tag) > 0)
        RefreshLinkCursor(m_links);
    allow = true;
    m_deleteAllowed = true;
}

// --- Files going away ---

bool TTransEditing::UnlinkFile(int fileTag)
{
    // WaitCursor shows the busy cursor for the whole unlink and recount.
    WaitCursor busy;
    // The counts of the row being edited are about to change under it.
    if (m_cursor.isEditing() && !StoreRow())
        return false;
    const std::optional<QList<int>> recounted = UnlinkFileAndRecount(m_db, m_app.currentCountId, fileTag);
    // With no list of recounted tags there is nothing to show; the tree and the change counter
    // stay as they were, and the call still returns true.
    if (!recounted)
        return true;
    // Only once the figures are in the database do the tree and the change
    // counter show them: a failed commit leaves both as they were.
    ShowRecounted(*recounted);
    RefreshLinkCursor(m_links);
    emit SyncRequested();
    return true;
}

void TTransEditing::ShowRecounted(const QList<int> &tags)
{
    const QString selected = m_tree.ActiveId();
    // Tree updates and cursor controls are frozen while the cursor moves over each row. The guard
    // restores them even if a refresh throws, and it returns updates to their earlier state rather
    // than simply switching them on.
    const bool updates = m_tree.updatesEnabled();
    m_tree.setUpdatesEnabled(false);
    m_cursor.disableControls();
    const auto restore = qScopeGuard([&] {
        m_cursor.enableControls();
        m_tree.setUpdatesEnabled(updates);
    });
    // Each recounted tag counts as one change and resets the next-type default, as AfterPost does
    // for an edit.
    for (const int tag : tags) {
        // What follows any stored edit that kept its type.
        m_session.addChanges();
        m_session.setNextTransType(code::TransInput);
        if (LocateTag(tag))
            m_tree.RefreshNodeFromUpdateSource();
    }
    // LocateTag moves the cursor, so the selection is found again by its key; if that node is
    // gone, nothing is selected anew.
    if (CountNode *node = m_tree.FindNodeById(selected))
        m_tree.SelectNode(node);
}

} // namespace qm
