// Opening the editor: the four load steps, the cursors and the read-only
// state of the count.

#include "editor/mainform.h"

#include "analysis/countsummary.h"
#include "counting/codes.h"
#include "editor/countpage.h"
#include "editor/editorundo.h"
#include "editor/filespage.h"
#include "editor/transpage.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/countedits.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/workingcopy.h"
#include "views/cursorguard.h"
#include "views/dbtreeview.h"

#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QTabWidget>

#include <utility>

namespace qm {

namespace {

const QString kLoadingTransactions = QStringLiteral("Loading Transactions...");
const QString kLoadingFiles = QStringLiteral("Loading Files...");
const QString kLoadingSummary = QStringLiteral("Loading Summary...");

} // namespace

QStringList TMainForm::SavedSystems()
{
    return SystemsOfSavedCounts(m_db);
}

void TMainForm::Opening()
{
    // The hourglass stays until the last load step has run.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_openingBusy = true;
    setWindowTitle(QStringLiteral("Quillmark"));
    m_countPage->SetTotalsVisible(false);
    m_countPage->FillSystems(SavedSystems());

    m_summary->MarkVafStale();
    m_summary->Invalidate();
    // Loading from here on: turning to the count page must not compute a
    // summary (and read the factors) from the tables before they hold the
    // count.
    m_pendingStep = LoadStep::LoadTables;
    m_pages->setCurrentIndex(GeneralPage);
    m_countPage->ShowSummaryTab();
    m_transPage->ShowGeneralTab();
    m_filesPage->ShowGeneralTab();
    showMaximized();

    m_session->resetState();
    m_state.nextTransTag = 0;
    m_state.nextFileTag = 0;

    m_transPage->ShowPanelDocked();
    m_filesPage->ShowPanelDocked();
    // Another count's findings say nothing of this one.
    if (m_checkPanel)
        m_checkPanel->hide();
    // Every count starts unfiltered.
    ClearFilterForCount();

    m_transPage->SetDebugFieldsVisible(m_state.debug);
    m_commands->debugMenu()->menuAction()->setVisible(m_state.debug);

    ArmLoadStep(LoadStep::LoadTables, 0);
    m_session->setChanges(m_state.unsavedWhenOpened() ? 1 : 0);
}

void TMainForm::ArmLoadStep(LoadStep step, int delay)
{
    m_pendingStep = step;
    m_loadTimer.start(delay);
}

void TMainForm::RunLoadStep()
{
    switch (m_pendingStep) {
    case LoadStep::LoadTables:
        LoadTables();
        break;
    case LoadStep::BuildTransactions:
        BuildTransactions();
        break;
    case LoadStep::BuildFiles:
        BuildFiles();
        break;
    case LoadStep::BuildTotals:
        BuildTotals();
        break;
    case LoadStep::None:
        break;
    }
}

void TMainForm::LoadTables()
{
    // A new count exists only in the working tables; the copy skips it.
    try {
        m_wc.LoadWorkingCopy(m_state.currentCountId, [this](const QString &text) { SetStatusText(text); });
    } catch (const StoreError &e) {
        // Nothing was changed (the copy is one transaction): the editor
        // closes and the catalogue stays, with the user told why.
        m_pendingStep = LoadStep::None;
        EndOpeningBusy();
        message(MessageKind::Error,
                QStringLiteral("The count could not be opened.\n%1").arg(e.message()), MessageButtons::Ok);
        m_openFailed = true;
        close();
        return;
    }
    ArmLoadStep(LoadStep::BuildTransactions, m_loadPause);
    SetStatusText(kLoadingTransactions);
    m_session->openCursors(m_state.currentCountId);
    ApplyReadOnlyState();
    LayoutWindow();
}

void TMainForm::BuildTransactions()
{
    m_transPage->Reload(m_state.currentCountId, m_state.filterActive);
    ArmLoadStep(LoadStep::BuildFiles, 0);
    SetStatusText(kLoadingFiles);
}

void TMainForm::BuildFiles()
{
    m_filesPage->Reload(m_state.currentCountId, m_state.filterActive);
    m_transPage->SyncSelection();
    SetStatusText(kLoadingSummary);
    ArmLoadStep(LoadStep::BuildTotals, 0);
}

void TMainForm::BuildTotals()
{
    {
        WaitCursor busy;
        RefreshSummary();
        ApplyFilterColours();
        m_countPage->SetTotalsVisible(true);
        SetStatusText(QString());
    }
    m_pendingStep = LoadStep::None;
    showOpenAtItem();
    EndOpeningBusy();
    // What the load stored is where the history starts.
    m_undo->Start();
    emit LoadFinished();
}

// Opened at an item: its page comes up with it selected.
void TMainForm::showOpenAtItem()
{
    const AppState::OpenAt at = std::exchange(m_state.openAt, {});
    if (at.tag == 0)
        return;
    SelectItem(at.file, at.tag);
}

void TMainForm::EndOpeningBusy()
{
    if (m_openingBusy) {
        m_openingBusy = false;
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::ApplyFilterColours()
{
    m_countPage->ApplyFilterColour(m_state.filterActive);
}

void TMainForm::RebuildTrees()
{
    m_transPage->Reload(m_state.currentCountId, m_state.filterActive);
    m_filesPage->Reload(m_state.currentCountId, m_state.filterActive);
    m_transPage->SyncSelection();
    WaitCursor busy;
    RefreshSummary();
    ApplyFilterColours();
    RefreshTransTotalsIfShown();
}

void TMainForm::ApplyReadOnlyState()
{
    const bool readOnly =
        countTbl().text(QStringLiteral("Status")) == code::StatusReadOnly || !m_state.editedElsewhere.isEmpty();
    const QString type = countTbl().text(QStringLiteral("Type"));
    m_session->setReadOnly(readOnly);
    m_commands->action(TEditorCommands::ReadOnly)->setChecked(readOnly);
    m_countPage->SetReadOnly(readOnly);
    m_session->reopenItemCursors(readOnly);
    m_session->setPermissions(!readOnly);
    m_transPage->ApplyReadOnly(readOnly, type);
    m_filesPage->ApplyReadOnly(readOnly, type);
    RefreshTitle();
    for (TDBTreeView *tree : {m_transPage->tree(), m_filesPage->tree()})
        if (CountNode *first = tree->topLevelNode(0))
            tree->SelectNode(first);
    m_transPage->SyncSelection();
    m_filesPage->SyncSelection();
}

void TMainForm::RefreshTitle()
{
    if (!countTbl().isOpen() || countTbl().isEmpty()) {
        setWindowTitle(QStringLiteral("Quillmark"));
        return;
    }
    QString title = QStringLiteral("Quillmark - ") + ExtIdText(countTbl().intValue(QStringLiteral("Ext_Id")))
                    + QStringLiteral(":") + countTbl().text(QStringLiteral("Description"));
    if (!m_state.editedElsewhere.isEmpty())
        title += QStringLiteral("  (Read-Only: being edited by %1)").arg(m_state.editedElsewhere);
    else if (countTbl().text(QStringLiteral("Status")) == code::StatusReadOnly)
        title += QStringLiteral("  (Read-Only)");
    setWindowTitle(title);
}

} // namespace qm
