#pragma once

#include "model/editorstate.h"

#include <QObject>

#include <memory>

namespace qm {

class Database;
class TableCursor;
struct AppState;

// The open count's editing session, without widgets: the four cursors on
// the working tables, the editor state the pages share, the read-only flag
// and the change counter. Every change goes through a setter that emits, so
// whoever shows the state (the commands' enabling above all) follows the
// signals instead of being told by hand.
//
// The counter itself stays in AppState, where the working copy's save and
// the catalogue reset it; the session only changes it through its setters.
class EditingSession : public QObject
{
    Q_OBJECT

public:
    EditingSession(Database &db, AppState &app, QObject *parent = nullptr);
    ~EditingSession() override;

    TableCursor &countTbl() { return *m_countTbl; }
    TableCursor &transTbl() { return *m_transTbl; }
    TableCursor &filesTbl() { return *m_filesTbl; }
    TableCursor &filesLinkTbl() { return *m_filesLinkTbl; }
    AppState &appState() { return m_app; }
    Database &database() { return m_db; }

    // Opens the cursors on the count in the working tables; the transaction
    // and file cursors are read-only when the count is.
    void openCursors(int countId);
    // Opens the transaction and file cursors again when their read-only
    // flag differs from the count's.
    void reopenItemCursors(bool readOnly);
    void closeCursors();
    // True while a row of the count, transaction or file cursor is edited.
    bool hasPendingEdit() const;

    const EditorState &state() const { return m_state; }
    bool isReadOnly() const { return m_state.readOnly; }
    void resetState();
    void setReadOnly(bool readOnly);
    // The five insert and delete permissions at once.
    void setPermissions(bool allowed);
    void setTransPermissions(bool allowed);
    void setFilePermissions(bool allowed);
    void setCanInsertChild(bool allowed);
    void setCanLinkFiles(bool allowed);
    void setTransNeighbours(bool hasPrevious, bool hasNext);
    void setFileNeighbours(bool hasPrevious, bool hasNext);
    void setClipboardMode(ClipboardMode mode);
    void setTransEditMode(EditMode mode) { setEditMode(&EditorState::transEditMode, mode); }
    void setFileEditMode(EditMode mode) { setEditMode(&EditorState::fileEditMode, mode); }
    // field is transEditMode or fileEditMode.
    void setEditMode(EditMode EditorState::*field, EditMode mode);
    void setCurrentTransTag(int tag);
    void setNewTransOwner(int owner);
    void setNextTransType(const QString &type);
    void setNextFileType(const QString &type);

    // Changes stored since the count was opened or last saved.
    int changes() const;
    void setChanges(int count);
    void addChanges(int count = 1);

    // A progress or status text for the window to show.
    void showStatus(const QString &text) { emit statusTextRequested(text); }

    // Asks for the commands' enabling to be worked out again. Requests made
    // while one is pending fold into it: commandUpdateNeeded is emitted once,
    // from the event loop, or at once by flushCommandUpdate.
    void requestCommandUpdate();
    void flushCommandUpdate();
    bool isCommandUpdatePending() const { return m_updatePending; }

signals:
    // Any field of the editor state changed.
    void stateChanged();
    void readOnlyChanged(bool readOnly);
    void changesChanged(int changes);
    // A cursor started or ended an edit of its row.
    void pendingEditChanged();
    void cursorsReopened();
    // Several changes of one event give one of these.
    void commandUpdateNeeded();
    void statusTextRequested(const QString &text);

private:
    // Signals stateChanged when any is true.
    void changed(bool any);

    Database &m_db;
    AppState &m_app;
    EditorState m_state;
    bool m_updatePending = false;

    std::unique_ptr<TableCursor> m_countTbl;
    std::unique_ptr<TableCursor> m_transTbl;
    std::unique_ptr<TableCursor> m_filesTbl;
    std::unique_ptr<TableCursor> m_filesLinkTbl;
};

} // namespace qm
