// Saving and deriving counts: the editor brings its panels and edits in
// before the working copy writes, and its cursors, trees and status bar up
// to date after, according to what the save did.

#include "editor/mainform.h"

#include "analysis/countsummary.h"
#include "editor/countpage.h"
#include "editor/editorundo.h"
#include "editor/filespage.h"
#include "editor/transpage.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/workingcopy.h"
#include "views/cursorguard.h"

#include <QTabWidget>

namespace qm {

namespace {

const QString kSaveWhileReport = QStringLiteral(
    "Cannot Save while preparing a report\n\nDo you want to stop the report ?\n\n"
    "Press \"Yes\" to stop the report and save\n\nPress \"No\" to let the report complete");

} // namespace

MessageAnswer TMainForm::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    return m_messages.message(kind, text, buttons);
}

std::optional<QString> TMainForm::askNewCountName()
{
    if (!m_askName)
        return std::nullopt;
    MessageBoxRoutine::PanelsLowered lowered(m_messages);
    return m_askName();
}

void TMainForm::StopReport()
{
    CancelReport();
    if (m_cancelReport)
        m_cancelReport();
    m_state.reportBusy = false;
}

bool TMainForm::AskStopReport(const QString &question)
{
    if (message(MessageKind::Confirmation, question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return false;
    StopReport();
    return true;
}

bool TMainForm::ReadyToSave()
{
    // The save closes every cursor the report reads.
    if (m_state.reportBusy && !AskStopReport(kSaveWhileReport))
        return false;
    if (!PostPendingEdits())
        return false;
    m_transPage->ShowPanelDocked();
    m_filesPage->ShowPanelDocked();
    return true;
}

bool TMainForm::SaveCount()
{
    if (!ReadyToSave())
        return false;
    SaveOutcome outcome;
    {
        WaitCursor busy;
        outcome = m_wc.SaveWorkingCopy([this](const QString &text) { SetStatusText(text); });
        if (outcome.saved())
            AfterSave(false);
    }
    if (outcome.result == SaveOutcome::Result::NameTaken) {
        // The user sees which name was refused.
        m_pages->setCurrentIndex(GeneralPage);
        m_countPage->FocusName();
        message(MessageKind::Error, outcome.failure, MessageButtons::Ok);
    } else if (!outcome.saved()) {
        SetStatusText(QString());
        message(MessageKind::Error, outcome.failure, MessageButtons::Ok);
    }
    return outcome.saved();
}

void TMainForm::SaveCountAs(const QString &type)
{
    if (!ReadyToSave())
        return;
    const std::optional<QString> name = m_wc.AskSaveAs(type, *this);
    if (!name)
        return;
    SaveOutcome outcome;
    {
        WaitCursor busy;
        outcome = m_wc.SaveWorkingCopyAs(type, *name, [this](const QString &text) { SetStatusText(text); });
        if (outcome.saved())
            AfterSave(true);
    }
    if (!outcome.saved()) {
        SetStatusText(QString());
        message(MessageKind::Error, outcome.failure, MessageButtons::Ok);
    }
}

void TMainForm::RefreshCursors()
{
    for (TableCursor *cursor : {&countTbl(), &transTbl(), &filesTbl(), &filesLinkTbl()})
        if (cursor->isOpen())
            cursor->refresh();
}

void TMainForm::AfterSave(bool derived)
{
    // What is saved is the history's clean state; a count saved as a new
    // one starts a history of its own.
    m_undo->Saved(derived);
    // The count row has its new number, and a new count its external one.
    RefreshCursors();
    if (derived) {
        ApplyReadOnlyState();
        RefreshTitle();
        // The derived rows may differ from what the trees show (deleted
        // items dropped, change types reset): rebuild them as a load does.
        ArmLoadStep(LoadStep::BuildTransactions, m_loadPause);
    }
    RefreshTitle();
    SetStatusText(QString());
    RefreshSummary();
    // The saved tables were rewritten under every cursor of the connection:
    // reopen the editor's cursors, the catalogue's cursor and the factor
    // query, re-query the tree sources for the new number, refresh the
    // selections and mark the factors stale.
    m_db.closeAllCursors();
    m_session->openCursors(m_state.currentCountId);
    m_dm.openCatalogueCursor();
    for (StoreQuery *source :
         {&m_transPage->parentSource(), &m_transPage->itemSource(), &m_filesPage->itemSource()})
        source->setParam(QStringLiteral("Count_Id"), m_state.currentCountId);
    // The filter's file condition names the count by its id.
    RenewFilterTexts();
    m_transPage->SyncSelection();
    m_filesPage->SyncSelection();
    m_summary->MarkVafStale();
    RefreshSummary();
}

} // namespace qm
