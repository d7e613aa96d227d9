/*
 * Edits the open count's file rows through the files table cursor and their tree: starting a new
 * file, checking and storing it, recomputing its weight and complexity as its type or RET and DET
 * counts change, and deleting it. It builds on TItemEditing, which is given the cursor, the tree
 * and the session's fileEditMode. BeforePost can refuse a store, and AfterPost brings the tree up
 * to date and sets the mode back to Browsing. Transaction links to a file are removed through
 * TTransEditing before the file is deleted or stored as deleted.
 */
#include "editor/fileediting.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "model/editingsession.h"
#include "editor/transediting.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/countedits.h"
#include "store/dialogservice.h"
#include "store/workingcopy.h"
#include "views/dbtreeview.h"
#include "views/inputguards.h"

namespace qm {

namespace {

// Column names of the files table, read and written through the cursor.
const QString kTag = QStringLiteral("Tag");
const QString kCountId = QStringLiteral("Count_Id");
const QString kType = QStringLiteral("Type");
const QString kChangeType = QStringLiteral("Change_Type");
const QString kRets = QStringLiteral("RET_Count");
const QString kDets = QStringLiteral("DET_Count");

} // namespace

TFilesEditing::TFilesEditing(Database &db, TableCursor &filesTbl, TDBTreeView &tree, AppState &app,
                             EditingSession &session, WorkingCopy &workingCopy, DialogService &messages,
                             TTransEditing &transactions, QObject *parent)
    : TItemEditing(db, filesTbl, tree, app, session, &EditorState::fileEditMode, workingCopy, messages, parent),
      m_transactions(transactions)
{
}

int TFilesEditing::CurrentCell() const
{
    // -1 means there is no row to read: the cursor is closed, or it has no current row and is not
    // editing.
    if (!m_cursor.isOpen() || (m_cursor.position() < 0 && !m_cursor.isEditing()))
        return -1;
    return FileCell(int(m_cursor.intValue(kRets)), int(m_cursor.intValue(kDets)));
}

// --- New rows ---

void TFilesEditing::InsertFile()
{
    if (m_session.isReadOnly())
        return;
    emit PanelRequested();
    // A row already being edited is stored first; if that store is refused, no new row starts.
    if (m_cursor.isEditing() && !StoreRow())
        return;
    // The tag first: when the numbers have run out nothing has started.
    try {
        m_newTag = m_wc.NextFileTag();
    } catch (const StoreError &e) {
        m_messages.error(e.message());
        return;
    }
    m_session.setFileEditMode(EditMode::Inserting);
    m_cursor.insert();
    emit NameFocusRequested(true);
    // The type comes from nextFileType, which AfterPost sets to the last inserted file's type, so
    // files added one after another keep that type.
    const QString type = m_session.state().nextFileType;
    m_cursor.setValue(kType, type);
    m_cursor.setValue(kChangeType, code::ChangeAdded);
    m_cursor.setValue(kRets, 0);
    m_cursor.setValue(kDets, 0);
    m_cursor.setValue(kTag, m_newTag);
    m_cursor.setValue(kCountId, m_app.currentCountId);
    // Weight and complexity are set for the starting counts of zero RETs and zero DETs.
    Recompute();
    emit RowStarted();

    CountNode *node = m_tree.AddUncommittedNode(QString::number(m_newTag), QString(), type);
    if (!node) {
        m_cursor.cancel();
        return;
    }
    // Tells the session whether the new node has a node above it and a node below it.
    m_session.setFileNeighbours(m_tree.nodeAbove(node) != nullptr, m_tree.nodeBelow(node) != nullptr);
    emit CommandsChanged();
}

// --- Storing ---

bool TFilesEditing::BeforePost(TableCursor &cursor)
{
    if (!NameGiven(cursor, text::FileNameRequired))
        return false;
    // Asked at every store of a row marked deleted, so a file whose links
    // are already gone passes without a question.
    if (m_session.state().fileEditMode == EditMode::Editing && cursor.text(kChangeType) == code::ChangeDeleted) {
        const int tag = int(cursor.intValue(kTag));
        if (FileHasLinks(m_db, m_app.currentCountId, tag)) {
            if (m_messages.message(MessageKind::Warning, text::MarkLinkedFileDeleted, MessageButtons::OkCancel)
                != MessageAnswer::Ok)
                return false;
            // If the links cannot be removed, the store is refused.
            if (!m_transactions.UnlinkFile(tag))
                return false;
        }
    }
    return true;
}

void TFilesEditing::AfterPost()
{
    m_session.addChanges();
    // The next new file defaults to internal unless the stored row was an insert found again by
    // its tag, whose type then carries over.
    m_session.setNextFileType(code::FileInternal);
    const EditMode mode = m_session.state().fileEditMode;
    if (mode == EditMode::Inserting) {
        if (LocateTag(m_newTag)) {
            m_session.setNextFileType(m_cursor.text(kType).trimmed());
            m_tree.RefreshNodeFromUpdateSource();
        }
    } else if (mode == EditMode::Editing) {
        m_tree.RefreshNodeFromUpdateSource();
    }
    m_session.setFileEditMode(EditMode::Browsing);
    // A stored name may have moved the node among its neighbours.
    emit SyncRequested();
}

void TFilesEditing::AllowCommands(bool allowed)
{
    m_session.setFilePermissions(allowed);
}

// --- Complexity ---

void TFilesEditing::Recompute()
{
    if (!m_cursor.isEditing())
        return;
    const int complexity = CellComplexity(CurrentCell());
    // FP_Val comes from the complexity and the trimmed type; a row marked unchanged becomes
    // modified, while an added or deleted mark is kept.
    m_cursor.setValue(QStringLiteral("FP_Val"), double(FileWeight(complexity, m_cursor.text(kType).trimmed())));
    m_cursor.setValue(QStringLiteral("Complexity"), ComplexityCode(complexity));
    if (m_cursor.text(kChangeType) == code::ChangeNone)
        m_cursor.setValue(kChangeType, code::ChangeModified);
}

void TFilesEditing::TypeChosen(int index)
{
    // Index 0 means internal; any other index means external.
    const QString type = index == 0 ? code::FileInternal : code::FileExternal;
    // Choosing the type the row has already is no change, also while the
    // row is being edited: an unchanged file stays unchanged.
    if (!m_cursor.isOpen() || (m_cursor.position() < 0 && !m_cursor.isEditing())
        || m_cursor.text(kType).trimmed() == type || !EnsureEditing())
        return;
    SetEditedType(index, type);
    Recompute();
}

bool TFilesEditing::EnsureEditing()
{
    if (m_cursor.isEditing())
        return true;
    if (m_session.isReadOnly() || !m_cursor.isOpen() || m_cursor.isReadOnly() || m_cursor.position() < 0)
        return false;
    m_cursor.edit();
    return true;
}

void TFilesEditing::StepRets(int delta)
{
    StepCount(kRets, delta);
}

void TFilesEditing::StepDets(int delta)
{
    StepCount(kDets, delta);
}

void TFilesEditing::StepCount(const QString &field, int delta)
{
    if (!m_cursor.isOpen() || (m_cursor.position() < 0 && !m_cursor.isEditing()))
        return;
    const qint64 now = m_cursor.intValue(field);
    // Counts stay within 0 to MaxCount: a step down at 0 or up at MaxCount returns before
    // EnsureEditing, so an unchanged row is not put into editing.
    if ((delta < 0 && now <= 0) || (delta > 0 && now >= MaxCount))
        return;
    if (!EnsureEditing())
        return;
    m_cursor.setValue(field, now + delta);
    Recompute();
}

void TFilesEditing::RetsTyped(const QString &text)
{
    TypedCount(kRets, text);
}

void TFilesEditing::DetsTyped(const QString &text)
{
    TypedCount(kDets, text);
}

void TFilesEditing::TypedCount(const QString &field, const QString &text)
{
    int value = 0;
    // Text that CountOfText rejects, or a value equal to the stored one, starts no edit; typing 3
    // over a stored 3 leaves the file unchanged.
    if (!CountOfText(text, MaxCount, &value) || !m_cursor.isOpen() || m_cursor.intValue(field) == value)
        return;
    if (!EnsureEditing())
        return;
    m_cursor.setValue(field, value);
    Recompute();
}

void TFilesEditing::CountRefused(bool rets)
{
    m_messages.error(rets ? text::RetsRefused : text::DetsRefused);
}

// --- Deleting ---

void TFilesEditing::DeleteFile()
{
    const CountNode *node = NodeToDelete();
    if (!node)
        return;
    const int tag = node->info.key.toInt();
    // The warning is shown only when links exist, but UnlinkFile is called in either case and can
    // still refuse.
    if (FileHasLinks(m_db, m_app.currentCountId, tag)
        && m_messages.message(MessageKind::Warning, text::DeleteLinkedFile, MessageButtons::OkCancel)
               != MessageAnswer::Ok)
        return;
    if (!m_transactions.UnlinkFile(tag))
        return;
    // Nothing is deleted unless the cursor can be placed on the file's tag.
    if (!LocateTag(tag))
        return;
    m_tree.DeleteSelectedNode();
    if (m_tree.topLevelNodeCount() == 0)
        m_cursor.setFiltered(true); // the panel shows no row
    m_session.addChanges();
    emit CommandsChanged();
}

} // namespace qm
