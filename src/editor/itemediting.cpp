/*
 * Implements the row editing shared by the transaction and file editors. The constructor hooks the
 * cursor: BeforePost becomes its pre-post check, and afterPost, afterCancel and stateChanged run
 * AfterPost, AfterCancel and StateChanged. The session's edit mode under m_mode moves from
 * Browsing to Editing when the cursor enters Edit, and back to Browsing on any cancel, while the
 * tree drops an uncommitted node or rereads the edited one. StoreRow, CancelRow and LeaveRow are
 * how the panel and the tree reach the cursor.
 */
#include "editor/itemediting.h"

#include "counting/codes.h"
#include "model/editingsession.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/dialogservice.h"
#include "views/dbtreeview.h"

namespace qm {

TItemEditing::TItemEditing(Database &db, TableCursor &cursor, TDBTreeView &tree, AppState &app, EditingSession &session,
                           EditMode EditorState::*mode, WorkingCopy &workingCopy, DialogService &messages, QObject *parent)
    : QObject(parent),
      m_db(db),
      m_cursor(cursor),
      m_tree(tree),
      m_app(app),
      m_session(session),
      m_mode(mode),
      m_wc(workingCopy),
      m_messages(messages)
{
    // The check is a virtual call, so each subclass decides whether a row may be stored.
    m_cursor.setBeforePost([this](TableCursor &c) { return BeforePost(c); });
    connect(&m_cursor, &TableCursor::afterPost, this, [this] { AfterPost(); });
    connect(&m_cursor, &TableCursor::afterCancel, this, &TItemEditing::AfterCancel);
    connect(&m_cursor, &TableCursor::stateChanged, this, &TItemEditing::StateChanged);
}

bool TItemEditing::LocateTag(int tag)
{
    // The cursor is unfiltered first, since SyncSelection filters it when no row matches.
    m_cursor.setFiltered(false);
    return m_cursor.locate({QStringLiteral("Tag"), QStringLiteral("Count_Id")}, {tag, m_app.currentCountId});
}

bool TItemEditing::StoreRow()
{
    // Nothing to store counts as stored.
    if (!m_cursor.isEditing())
        return true;
    try {
        // A false post is passed on with the edit kept, unlike a StoreError, which cancels it.
        if (!m_cursor.post())
            return false;
    } catch (const StoreError &e) {
        // The store refused the row itself: say why and drop the edit.
        m_messages.error(e.message());
        m_cursor.cancel();
        return false;
    }
    emit CommandsChanged();
    return true;
}

void TItemEditing::CancelRow()
{
    m_cursor.cancel();
    emit CommandsChanged();
}

LeaveResult TItemEditing::LeaveRow(const CountNode *target)
{
    const CursorState state = m_cursor.state();
    // An edit is always pending; an insert is pending unless the selection is moving to the
    // uncommitted node itself. A null target treats an insert as pending.
    const bool pending = state == CursorState::Edit
                         || (state == CursorState::Insert && (!target || target != m_tree.UncommittedNode()));
    if (!pending)
        return LeaveResult::NothingPending;
    return StoreRow() ? LeaveResult::Stored : LeaveResult::Refused;
}

bool TItemEditing::NameGiven(TableCursor &cursor, const QString &missing)
{
    // A name of only blanks counts as missing.
    if (!cursor.text(QStringLiteral("Description")).trimmed().isEmpty())
        return true;
    // The panel is shown before the message and the focus, so the name edit can be reached.
    emit PanelRequested();
    m_messages.error(missing);
    emit NameFocusRequested(false);
    return false;
}

void TItemEditing::SetEditedType(int image, const QString &type)
{
    if (CountNode *node = m_tree.SelectedNode()) {
        m_tree.SetNodeImage(node, image);
        m_tree.RepaintNode(node);
    }
    const QString changeType = QStringLiteral("Change_Type");
    // An unchanged row becomes modified before the new type is written.
    if (m_cursor.text(changeType) == code::ChangeNone)
        m_cursor.setValue(changeType, code::ChangeModified);
    m_cursor.setValue(QStringLiteral("Type"), type);
}

CountNode *TItemEditing::NodeToDelete()
{
    if (m_session.isReadOnly())
        return nullptr;
    // A new row is abandoned; nothing is left to delete.
    if (m_cursor.state() == CursorState::Insert) {
        CancelRow();
        return nullptr;
    }
    m_cursor.cancel();
    return m_tree.SelectedNode();
}

void TItemEditing::AfterCancel()
{
    // The mode is read before it is reset to Browsing below.
    if (m_session.state().*m_mode == EditMode::Inserting)
        m_tree.DiscardUncommittedNode();
    else if (m_session.state().*m_mode == EditMode::Editing)
        m_tree.RefreshNodeFromUpdateSource();
    m_session.setEditMode(m_mode, EditMode::Browsing);
    emit SyncRequested();
}

void TItemEditing::StateChanged(CursorState state)
{
    const bool editing = state == CursorState::Edit || state == CursorState::Insert;
    // Only Edit from Browsing moves the mode; Insert leaves it as it is.
    if (state == CursorState::Edit && m_session.state().*m_mode == EditMode::Browsing)
        m_session.setEditMode(m_mode, EditMode::Editing);
    // Inserting and deleting are allowed only with no row in edit and a writable count.
    AllowCommands(!editing && !m_session.isReadOnly());
    emit CommandsChanged();
}

} // namespace qm
