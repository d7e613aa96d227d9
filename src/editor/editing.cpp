/*
 * Builds and wires the editing of a count's transactions and files. The transaction editing is
 * made first, and the files editing takes it as an argument. Each page's panel binding is built
 * over its editing object, and the editor's menu and toolbar command ids are given handlers that
 * call into them. "Link Files" first stores any pending transaction edit, then runs the link
 * dialog for the selected transaction. It takes the dialog's result only when the dialog was
 * accepted and reports it wrote one, then refreshes the tree node and the link cursor and records
 * a change on the session.
 */
#include "editor/editing.h"

#include "counting/codes.h"
#include "editor/editorcommands.h"
#include "editor/fileediting.h"
#include "editor/filespage.h"
#include "editor/filespanel.h"
#include "editor/linkfilesform.h"
#include "model/editingsession.h"
#include "editor/transclipboard.h"
#include "editor/transediting.h"
#include "editor/transpage.h"
#include "editor/transpanel.h"
#include "store/appstate.h"
#include "store/countedits.h"
#include "store/cursor.h"
#include "views/cursorguard.h"
#include "views/dbtreeview.h"
#include "views/messageboxroutine.h"

#include <QTabWidget>

namespace qm {

TCountEditing::TCountEditing(EditingSession &session, const EditorPages &pages, TEditorCommands &commands,
                             MessageBoxRoutine &messages, WorkingCopy &workingCopy, QObject *parent)
    : QObject(parent), m_session(session), m_pages(pages), m_commands(commands), m_messages(messages)
{
    Database &db = session.database();
    AppState &app = session.appState();
    TTransPage *transPage = pages.trans;
    TFilesPage *filesPage = pages.files;

    // The transaction editing must exist before the files editing, which is handed *m_trans.
    m_trans = new TTransEditing(db, session.transTbl(), *transPage->tree(), app, session, workingCopy, messages,
                                this);
    m_trans->setLinkCursor(&session.filesLinkTbl());
    m_files = new TFilesEditing(db, session.filesTbl(), *filesPage->tree(), app, session, workingCopy, messages,
                                *m_trans, this);
    m_transPanel = new TTransPanelBinding(*transPage, *m_trans, session.transTbl(), db, app, session);
    m_filesPanel = new TFilesPanelBinding(*filesPage, *m_files, session.filesTbl(), db, app, session);
    m_linkForm = new TFormAddIt(db, pages.window);
    m_linkForm->setMessages(&messages);

    // A panel reporting a change asks the session to work out again which commands are enabled.
    connect(m_transPanel, &TTransPanelBinding::CommandsChanged, &session, &EditingSession::requestCommandUpdate);
    connect(m_filesPanel, &TFilesPanelBinding::CommandsChanged, &session, &EditingSession::requestCommandUpdate);
    // The panel's button and a double click are the command as well.
    connect(m_transPanel, &TTransPanelBinding::LinkFilesRequested, this, [this] {
        m_commands.RunAction(TEditorCommands::MenuTransComplexity, [this] { LinkFiles(); });
    });
    // Leaving the transaction page for the files page refreshes the transactions shown as linked,
    // since links may have changed meanwhile.
    connect(pages.tabs, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_pages.tabs->widget(page) == m_pages.files)
            m_filesPanel->RefreshLinkedTransactions();
    });
    ImplementCommands();
    m_clipboard = new TTransClipboard(session, pages, commands, messages, workingCopy, *m_trans, this);
}

TCountEditing::~TCountEditing() = default;

// Each menu entry and its toolbar twin get the same handler; the lambdas capture raw pointers to
// the editing objects created in the constructor.
void TCountEditing::ImplementCommands()
{
    using C = TEditorCommands;
    TEditorCommands &c = m_commands;
    TTransEditing *trans = m_trans;
    TFilesEditing *files = m_files;
    for (C::Id id : {C::MenuInsertTrans, C::ToolInsertTrans})
        c.Implement(id, [trans] { trans->InsertTransaction(); });
    for (C::Id id : {C::MenuInsertChild, C::ToolInsertChild})
        c.Implement(id, [trans] { trans->InsertChildTransaction(); });
    for (C::Id id : {C::MenuDeleteTrans, C::ToolDeleteTrans})
        c.Implement(id, [trans] { trans->DeleteTransaction(); });
    for (C::Id id : {C::MenuTransComplexity, C::ToolTransComplexity})
        c.Implement(id, [this] { LinkFiles(); });
    for (C::Id id : {C::MenuInsertFile, C::ToolInsertFile})
        c.Implement(id, [files] { files->InsertFile(); });
    for (C::Id id : {C::MenuDeleteFile, C::ToolDeleteFile})
        c.Implement(id, [files] { files->DeleteFile(); });
    // Implementing enabled them all; the rules say which stay so.
    m_session.requestCommandUpdate();
}

// Only a refusal stops the move; every other result lets the selection change.
bool TCountEditing::CanLeaveRow(bool transactions, const CountNode *target)
{
    const LeaveResult result = transactions ? m_trans->LeaveRow(target) : m_files->LeaveRow(target);
    return result != LeaveResult::Refused;
}

// The selected node is read again after StoreRow rather than kept from the first check. A group
// node, or no node at all, ends the command.
void TCountEditing::LinkFiles()
{
    TableCursor &transTbl = m_session.transTbl();
    const EditorState &editor = m_session.state();
    if (!m_pages.trans->tree()->SelectedNode())
        return;
    // The dialog reads the row as stored; a new row whose type was just
    // chosen is a group in the tree until then.
    if (transTbl.isEditing() && !m_trans->StoreRow())
        return;
    const CountNode *node = m_pages.trans->tree()->SelectedNode();
    if (!node || node->info.type == code::TransGroup)
        return;
    int result = 0;
    {
        // The panels stay lowered through both preparing and running the dialog. The wait cursor
        // covers only the preparation, and if Prepare fails the command ends without showing the
        // dialog.
        MessageBoxRoutine::PanelsLowered lowered(m_messages);
        {
            WaitCursor busy;
            if (!m_linkForm->Prepare(m_session.appState().currentCountId, editor.currentTransTag, editor.readOnly))
                return;
        }
        result = m_linkForm->exec();
    }
    // An accepted dialog that wrote nothing leaves the editor untouched.
    if (result == QDialog::Accepted && m_linkForm->linkResultWritten())
        TakeLinkResult();
}

// The row is located by both Tag and Count_Id, and the tree node is refreshed only if it is found.
// The link cursor is refreshed either way. The dialog's written flag is cleared, so this result is
// not taken again, and the session records the change.
void TCountEditing::TakeLinkResult()
{
    TableCursor &transTbl = m_session.transTbl();
    const AppState &app = m_session.appState();
    const int tag = m_session.state().currentTransTag;
    // Positioning again reads the row the dialog wrote.
    transTbl.setFiltered(false);
    if (transTbl.locate({QStringLiteral("Tag"), QStringLiteral("Count_Id")}, {tag, app.currentCountId}))
        m_pages.trans->tree()->RefreshNodeFromUpdateSource();
    RefreshLinkCursor(&m_session.filesLinkTbl());
    m_linkForm->clearLinkResultWritten();
    m_session.addChanges();
}

} // namespace qm
