/*
 * Owns four table cursors, one each on the count, transaction, file and link working tables, and
 * the EditorState the pages share. It reports every change to either through signals. Each setter
 * writes through Store, which compares before assigning, so stateChanged fires only when some
 * value really changed. The state, pending-edit, reopen, read-only and counter signals all feed
 * requestCommandUpdate, which folds them into one queued commandUpdateNeeded. The change counter
 * lives in AppState, and the session reads it and changes it only through setChanges and
 * addChanges.
 */
#include "model/editingsession.h"

#include "counting/codes.h"
#include "store/appstate.h"
#include "store/cursor.h"

namespace qm {

EditingSession::EditingSession(Database &db, AppState &app, QObject *parent)
    : QObject(parent), m_db(db), m_app(app)
{
    // Builds a named cursor on a table with a sort order; the count and link cursors pass an empty
    // order.
    const auto make = [&db](const QString &name, const QString &table, const QString &order) {
        auto cursor = std::make_unique<TableCursor>(db);
        cursor->setObjectName(name);
        cursor->setTable(table, order);
        return cursor;
    };
    m_countTbl = make(QStringLiteral("CountTbl"), QStringLiteral("Counts"), {});
    // The calculated fields are added here, before openCursors opens any cursor.
    AddCountCalcFields(*m_countTbl, CountTypeFlavour::Editor);
    m_transTbl = make(QStringLiteral("TransTbl"), QStringLiteral("Trans"), QStringLiteral("Tag"));
    AddComplexityCalcField(*m_transTbl);
    m_filesTbl = make(QStringLiteral("FilesTbl"), QStringLiteral("Files"), QStringLiteral("Tag"));
    AddComplexityCalcField(*m_filesTbl);
    m_filesLinkTbl = make(QStringLiteral("FilesLinkTbl"), QStringLiteral("FilesLink"), {});

    // Every stored change of the count row is a change of the count.
    connect(m_countTbl.get(), &TableCursor::afterPost, this, [this] { addChanges(); });
    // "&Save" follows a pending edit as it starts and ends.
    for (TableCursor *cursor : {m_countTbl.get(), m_transTbl.get(), m_filesTbl.get()})
        connect(cursor, &TableCursor::stateChanged, this, &EditingSession::pendingEditChanged);

    // These three signals take no arguments, so they share one pointer type in the list; the two
    // that carry a value are connected one by one below.
    for (auto signal : {&EditingSession::stateChanged, &EditingSession::pendingEditChanged,
                        &EditingSession::cursorsReopened})
        connect(this, signal, this, &EditingSession::requestCommandUpdate);
    connect(this, &EditingSession::readOnlyChanged, this, &EditingSession::requestCommandUpdate);
    connect(this, &EditingSession::changesChanged, this, &EditingSession::requestCommandUpdate);
}

EditingSession::~EditingSession()
{
    // Closing while the session goes is no change anyone must follow.
    blockSignals(true);
    closeCursors();
}

void EditingSession::openCursors(int countId)
{
    // The count cursor is opened and placed on the count's row before its Status is read.
    m_countTbl->open(TableCursor::Exclusive);
    m_countTbl->locate(QStringLiteral("Id"), countId);
    m_filesLinkTbl->open(TableCursor::Exclusive);
    // A Status equal to the read-only code opens the transaction and file cursors read-only.
    reopenItemCursors(m_countTbl->text(QStringLiteral("Status")) == code::StatusReadOnly);
    // Also emitted when reopenItemCursors has just emitted it, so listeners can get it twice.
    emit cursorsReopened();
}

void EditingSession::reopenItemCursors(bool readOnly)
{
    // Exclusive alone when writable; both flags combined need the explicit OpenFlags.
    const TableCursor::OpenFlags flags =
        readOnly ? TableCursor::OpenFlags(TableCursor::Exclusive | TableCursor::ReadOnly) : TableCursor::Exclusive;
    bool reopened = false;
    for (TableCursor *cursor : {m_transTbl.get(), m_filesTbl.get()}) {
        // A cursor already open with the right read-only flag is kept, so a second call with the
        // same flag does nothing; a closed cursor is always opened.
        if (cursor->isOpen() && cursor->isReadOnly() == readOnly)
            continue;
        cursor->close();
        cursor->open(flags);
        reopened = true;
    }
    if (reopened)
        emit cursorsReopened();
}

void EditingSession::closeCursors()
{
    for (TableCursor *cursor : {m_countTbl.get(), m_transTbl.get(), m_filesTbl.get(), m_filesLinkTbl.get()})
        cursor->close();
}

bool EditingSession::hasPendingEdit() const
{
    // The link cursor is not checked.
    for (const TableCursor *cursor : {m_countTbl.get(), m_transTbl.get(), m_filesTbl.get()})
        if (cursor->isOpen() && cursor->isEditing())
            return true;
    return false;
}

namespace {

// True when the field took a new value.
template<typename T>
bool Store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void EditingSession::changed(bool any)
{
    if (any)
        emit stateChanged();
}

void EditingSession::resetState()
{
    // Read before the reset because the default is false; readOnlyChanged(false) follows only when
    // the flag really went from true to false.
    const bool wasReadOnly = m_state.readOnly;
    m_state = EditorState{};
    // stateChanged is emitted even when the state already held the defaults.
    emit stateChanged();
    if (wasReadOnly)
        emit readOnlyChanged(false);
}

void EditingSession::setReadOnly(bool readOnly)
{
    if (!Store(m_state.readOnly, readOnly))
        return;
    emit stateChanged();
    emit readOnlyChanged(readOnly);
}

void EditingSession::setPermissions(bool allowed)
{
    // One signal for the five.
    bool any = false;
    for (bool *field : {&m_state.canInsertTrans, &m_state.canInsertChild, &m_state.canDeleteTrans,
                        &m_state.canInsertFile, &m_state.canDeleteFile})
        any = Store(*field, allowed) || any;
    changed(any);
}

void EditingSession::setTransPermissions(bool allowed)
{
    bool any = false;
    for (bool *field : {&m_state.canInsertTrans, &m_state.canInsertChild, &m_state.canDeleteTrans})
        any = Store(*field, allowed) || any;
    changed(any);
}

void EditingSession::setFilePermissions(bool allowed)
{
    // Both results go into locals first, so neither Store is skipped by the short-circuit of ||.
    const bool insert = Store(m_state.canInsertFile, allowed);
    const bool remove = Store(m_state.canDeleteFile, allowed);
    changed(insert || remove);
}

void EditingSession::setCanInsertChild(bool allowed) { changed(Store(m_state.canInsertChild, allowed)); }
void EditingSession::setCanLinkFiles(bool allowed) { changed(Store(m_state.canLinkFiles, allowed)); }

void EditingSession::setTransNeighbours(bool hasPrevious, bool hasNext)
{
    const bool previous = Store(m_state.hasPrevTrans, hasPrevious);
    const bool next = Store(m_state.hasNextTrans, hasNext);
    changed(previous || next);
}

void EditingSession::setFileNeighbours(bool hasPrevious, bool hasNext)
{
    const bool previous = Store(m_state.hasPrevFile, hasPrevious);
    const bool next = Store(m_state.hasNextFile, hasNext);
    changed(previous || next);
}

void EditingSession::setClipboardMode(ClipboardMode mode) { changed(Store(m_state.clipboardMode, mode)); }
// field picks which mode to write, for example &EditorState::fileEditMode.
void EditingSession::setEditMode(EditMode EditorState::*field, EditMode mode) { changed(Store(m_state.*field, mode)); }
void EditingSession::setCurrentTransTag(int tag) { changed(Store(m_state.currentTransTag, tag)); }
void EditingSession::setNewTransOwner(int owner) { changed(Store(m_state.newTransOwner, owner)); }
void EditingSession::setNextTransType(const QString &type) { changed(Store(m_state.nextTransType, type)); }
void EditingSession::setNextFileType(const QString &type) { changed(Store(m_state.nextFileType, type)); }

int EditingSession::changes() const
{
    return m_app.changeCount;
}

void EditingSession::setChanges(int count)
{
    // An unchanged count emits nothing.
    if (m_app.changeCount == count)
        return;
    m_app.changeCount = count;
    emit changesChanged(count);
}

void EditingSession::addChanges(int count)
{
    // The default adds 1.
    setChanges(m_app.changeCount + count);
}

void EditingSession::requestCommandUpdate()
{
    // A request while one is pending only folds into it.
    if (m_updatePending)
        return;
    m_updatePending = true;
    // Queued, so the emit happens on a later pass of the event loop, after the changes of the
    // current event.
    QMetaObject::invokeMethod(this, &EditingSession::flushCommandUpdate, Qt::QueuedConnection);
}

void EditingSession::flushCommandUpdate()
{
    // After a direct flush the queued call finds nothing pending and emits nothing, so one burst
    // gives only one signal.
    if (!m_updatePending)
        return;
    m_updatePending = false;
    emit commandUpdateNeeded();
}

} // namespace qm
