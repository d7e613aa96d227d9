/*
 * The main editing window: a tab widget of four pages (general count, files, transactions,
 * analyser) inside a scroll area, with a status bar and an editor command set. Helper objects for
 * editing, reporting, undo, export and chart commands all share one EditingSession and the Pages()
 * bundle, so the constructor builds things in order: the session before the pages that use its
 * tables, the pages before the commands that take their panels, and the summary inside BuildPages
 * before the report and undo helpers that need it. Command enabling flows from a page's
 * CommandsChanged to the session and back through commandUpdateNeeded to UpdateCommands.
 * LayoutWindow caps the docked panels' heights whenever the window resizes, activates, or has its
 * toolbars or docking change.
 */
#include "editor/mainform.h"

#include "analysis/analyserchart.h"
#include "analysis/countsummary.h"
#include "analysis/summarylistview.h"
#include "editor/chartcommands.h"
#include "editor/countpage.h"
#include "editor/editing.h"
#include "editor/editorreport.h"
#include "editor/editorundo.h"
#include "editor/filespage.h"
#include "editor/transpage.h"
#include "interchange/ui/exportform.h"
#include "pictures/editoricons.h"
#include "store/cursor.h"
#include "store/datamodule.h"
#include "views/dbtreeview.h"
#include "views/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>

namespace qm {

TMainForm::TMainForm(DataModule &dataModule, QWidget *parent)
    : QMainWindow(parent),
      m_dm(dataModule),
      m_state(dataModule.state()),
      m_db(dataModule.database()),
      m_wc(dataModule.workingCopy()),
      m_messages(dataModule.dialogs())
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Quillmark"));
    // Modal to the catalogue it is opened from, not to the whole program:
    // the help, opened from here or before, must stay usable beside it.
    setWindowModality(Qt::WindowModal);
    // Whatever an older start left, the summary shows a known mode.
    m_state.summaryMode = int(SummaryModeFrom(m_state.summaryMode));
    m_state.summaryLevel = SummaryLevelFrom(m_state.summaryLevel);

    // The session comes first, since BuildPages hands its count, files and transactions tables to
    // the pages.
    m_session = std::make_unique<EditingSession>(m_db, m_state);
    BuildPages();
    // The commands are built after BuildPages because they take the two pages' dock panels.
    m_commands = new TEditorCommands(this, m_transPage->panel(), m_filesPage->panel());
    m_commands->ShowSummaryMode(m_state.summaryMode);
    m_commands->ShowSummaryLevel(m_state.summaryLevel);
    // The debug menu stays hidden although its go-through command is implemented below.
    m_commands->debugMenu()->menuAction()->setVisible(false);
    BuildStatusBar();
    // The one place the commands' enabling is worked out, once for all the
    // changes of an event, and at once when a command has run.
    connect(m_session.get(), &EditingSession::commandUpdateNeeded, this, &TMainForm::UpdateCommands);
    // Once a command has run, any pending update is flushed at once instead of waiting.
    connect(m_commands, &TEditorCommands::ActionFinished, m_session.get(), &EditingSession::flushCommandUpdate);
    connect(m_commands, &TEditorCommands::CommandsUpdated, this, &TMainForm::CommandsUpdated);
    connect(m_session.get(), &EditingSession::statusTextRequested, this, &TMainForm::SetStatusText);
    ConnectCommands();
    ConnectPages();
    BuildSearch();
    m_editing = new TCountEditing(*m_session, Pages(), *m_commands, m_messages, m_wc, this);
    m_report = new TEditorReport(*m_session, Pages(), *m_commands, *m_summary, m_messages, this);
    // The report treats the window as loading while any load step is pending.
    m_report->setLoadingQuery([this] { return m_pendingStep != LoadStep::None; });
    m_undo = new TEditorUndo(*m_session, Pages(), *m_commands, *m_editing, *m_summary, m_messages, this);
    // After an undo step is shown, the transaction totals (if shown) and the title are brought up
    // to date.
    connect(m_undo, &TEditorUndo::StepShown, this, [this] {
        RefreshTransTotalsIfShown();
        RefreshTitle();
    });
    m_exportForm = new TExportForm(m_db, m_messages, this);

    // A single-shot timer: each RunLoadStep runs only when the timer is started again.
    m_loadTimer.setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this, &TMainForm::RunLoadStep);
    // Both item pages' panels are registered with the dialog service and follow the application
    // state.
    for (TDockPanel *panel : {m_transPage->panel(), m_filesPage->panel()}) {
        m_messages.addPanel(panel);
        panel->setFollowApplicationState(true);
    }
    // Asks for 1000 by 700, kept within the screen by ResizeWithinScreen.
    ResizeWithinScreen(*this, {1000, 700});
}

TMainForm::~TMainForm()
{
    // The timer stops first so no load step starts while the window is being torn down.
    m_loadTimer.stop();
    // The commands are going: closing the cursors must not update them.
    disconnect(m_session.get(), nullptr, this, nullptr);
    m_session->closeCursors();
}

// The bundle is made fresh on each call from the current members, so it is only complete after
// BuildPages.
EditorPages TMainForm::Pages()
{
    return {this, m_pages, m_countPage, m_filesPage, m_transPage};
}

void TMainForm::BuildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_countPage = new TCountPage(m_session->countTbl());
    m_filesPage = new TFilesPage(m_db, m_session->filesTbl(), m_state, *m_session, m_messages);
    m_transPage = new TTransPage(m_db, m_session->transTbl(), m_state, *m_session, m_messages);
    // The analyser page and its chart are one object; the chart takes its data from the general
    // page's summary list.
    m_analyserPage = m_analyserChart = new TAnalyserChart;
    m_analyserPage->setObjectName(QStringLiteral("AnalyserPage"));
    m_analyserChart->setSource(m_countPage->summaryList());
    m_pages->addTab(m_countPage, QStringLiteral("General"));
    m_pages->addTab(m_filesPage, QStringLiteral("Files"));
    m_pages->addTab(m_transPage, QStringLiteral("Transactions"));
    m_pages->addTab(m_analyserPage, QStringLiteral("Analyser"));
    // On a screen smaller than the pages need (a large scale factor) the
    // pages scroll rather than lose their lower part.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("PageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // A frame around the pages, not a stop of its own.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidget(m_pages);
    setCentralWidget(scroller);

    // The general page's summary list and the transaction totals share one set of images.
    const QList<QIcon> images = SummaryListImages();
    m_countPage->summaryList()->setImages(images);
    m_transPage->totalsList()->setImages(images);
    // The summary sees both trees and all displays, and is made here because the report, undo and
    // chart commands are given it afterwards.
    m_summary = new TCountSummary(m_db, m_state, m_messages, this);
    m_summary->setTrees(m_transPage->tree(), m_filesPage->tree());
    SummaryDisplays displays = m_countPage->Displays();
    displays.transTotalsList = m_transPage->totalsList();
    m_summary->setDisplays(displays);
}

void TMainForm::BuildStatusBar()
{
    // The first panel's width is a minimum; the other two are fixed.
    const int widths[] = {150, 150, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // The first panel grows with a long progress text rather than cut it.
        if (i == 0)
            panel->setMinimumWidth(widths[i]);
        else
            panel->setFixedWidth(widths[i]);
        statusBar()->addWidget(panel);
        m_statusPanels << panel;
    }
}

QLabel *TMainForm::statusPanel(int i) const
{
    // QList::value gives nullptr for an index outside the three panels.
    return m_statusPanels.value(i);
}

void TMainForm::ConnectCommands()
{
    using C = TEditorCommands;
    C &c = *m_commands;
    c.Implement(C::Save, [this] { Save(); });
    // Saving as base and as enhancement differ only in the letter handed to SaveAs.
    c.Implement(C::SaveAsBase, [this] { SaveAs(QStringLiteral("B")); });
    c.Implement(C::SaveAsEnhancement, [this] { SaveAs(QStringLiteral("E")); });
    c.Implement(C::Close, [this] { close(); });
    c.Implement(C::Exit, [this] { Exit(); });
    c.Implement(C::ReadOnly, [this] { ToggleReadOnly(); });
    c.Implement(C::HelpTopics, [this] { emit helpTopicsRequested(); });
    c.Implement(C::About, [this] {
        // The PanelsLowered object lives across the emit, so it covers whatever the about handler
        // does before returning.
        MessageBoxRoutine::PanelsLowered lowered(m_messages);
        emit aboutRequested();
    });
    c.Implement(C::DebugGoThrough, [this] { GoThroughTransactions(); });
    c.Implement(C::ExportData, [this] { ExportData(); });
    c.Implement(C::ExportWorkbook, [this] { ExportWorkbook(); });
    c.Implement(C::ToolPrevious, [this] { MovePrevious(); });
    c.Implement(C::ToolNext, [this] { MoveNext(); });
    // All six expand and collapse commands go through HierarchyCommand, each lambda holding its
    // own id by value.
    for (C::Id id : {C::ExpandAll, C::CollapseAll, C::ExpandAllOneLevel, C::CollapseAllOneLevel,
                     C::ExpandSelectedOneLevel, C::CollapseSelectedOneLevel})
        c.Implement(id, [this, id] { HierarchyCommand(id); });

    ConnectChartCommands();

    connect(&c, &C::SummaryModeChosen, this, [this](int mode) { SetSummaryMode(mode); });
    connect(&c, &C::SummaryModeCycled, this, &TMainForm::CycleSummaryMode);
    connect(&c, &C::SummaryLevelChosen, this, &TMainForm::SetSummaryLevel);
    connect(&c, &C::SummaryLevelCycled, this, &TMainForm::CycleSummaryLevel);
    connect(&c, &C::ToolbarsChanged, this, &TMainForm::LayoutWindow);
}

void TMainForm::ConnectPages()
{
    connect(m_pages, &QTabWidget::currentChanged, this, &TMainForm::PageChanged);
    connect(m_countPage, &TCountPage::OkClicked, this, &TMainForm::CountOk);
    connect(m_countPage, &TCountPage::CancelClicked, this, &TMainForm::CountCancel);
    connect(m_transPage, &TTransPage::CommandsChanged, m_session.get(), &EditingSession::requestCommandUpdate);
    connect(m_transPage, &TTransPage::SelectionSynced, this, &TMainForm::RefreshTransTotalsIfShown);
    connect(m_transPage->panelTabs(), &QTabWidget::currentChanged, this, &TMainForm::RefreshTransTotalsIfShown);
    connect(m_filesPage, &TFilesPage::CommandsChanged, m_session.get(), &EditingSession::requestCommandUpdate);
    for (TDockPanel *panel : {m_transPage->panel(), m_filesPage->panel()})
        connect(panel, &QDockWidget::topLevelChanged, this, &TMainForm::LayoutWindow);
}

bool TMainForm::IsReportBusy() const
{
    // False before the report exists.
    return m_report && m_report->IsBusy();
}

void TMainForm::CancelReport()
{
    if (m_report)
        m_report->Cancel();
}

void TMainForm::ConnectChartCommands()
{
    using C = TEditorCommands;
    m_chartCommands = new TChartCommands(*m_analyserChart, *m_summary, *m_pages, m_messages, m_db, this);
    TChartCommands *chart = m_chartCommands;
    chart->setCountName([this] {
        // The count's name is empty when the count table is closed or has no row.
        return countTbl().isOpen() && !countTbl().isEmpty() ? countTbl().text(QStringLiteral("Description")) : QString();
    });
    m_commands->Implement(C::ExportGraph, [chart] { chart->ExportGraph(); });
    m_commands->Implement(C::CopyGraphBitmap, [chart] { chart->CopyGraphBitmap(); });
    m_commands->Implement(C::CopyGraphMetafile, [chart] { chart->CopyGraphMetafile(); });
    connect(m_analyserChart, &TAnalyserChart::ExportGraphRequested, chart, &TChartCommands::ExportGraph);
    TFpChart *fpChart = m_analyserChart->chart();
    connect(fpChart, &TFpChart::CopyBitmapChosen, chart, &TChartCommands::CopyGraphBitmap);
    connect(fpChart, &TFpChart::CopyMetafileChosen, chart, &TChartCommands::CopyGraphMetafile);
    connect(fpChart, &TFpChart::PrintChosen, chart, &TChartCommands::PrintChart);
    // While the chart is shown it follows every refresh of the summary:
    // mode and level changes, the end of loading, a filter's rebuild.
    connect(m_summary, &TCountSummary::SummaryRefreshed, this, [this] {
        // activePage is the tab index, so this relies on AnalyserPage matching the Analyser tab's
        // fourth position from BuildPages; on any other page the chart is left as it was.
        if (activePage() == AnalyserPage)
            m_analyserChart->RebuildChart();
    });
}

int TMainForm::activePage() const
{
    return m_pages->currentIndex();
}

void TMainForm::SetStatusText(const QString &text)
{
    // Status and progress text always go to the first, growing panel.
    QLabel *panel = m_statusPanels.value(0);
    panel->setText(text);
    // Long steps run without returning to the event loop: paint now.
    if (panel->isVisible())
        panel->repaint();
    emit StatusTextShown(text);
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    LayoutWindow();
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Also relaid out when the window becomes active, since an activation change is passed on only
    // in that case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        LayoutWindow();
}

void TMainForm::LayoutWindow()
{
    // The general page lays itself out before the two dock panels are fitted.
    m_countPage->LayoutPage();
    // A docked panel is only as tall as its contents need.
    const auto fit = [](TDockPanel *panel, int contentHeight) {
        if (!panel->widget())
            return;
        // Floating, the panel sizes its own window.
        if (panel->isFloating()) {
            panel->setMaximumHeight(QWIDGETSIZE_MAX);
            return;
        }
        // The title bar is the panel's hint minus its widget's, kept at least 0: a panel hint of
        // 300 and widget hint of 280 give 20, so a content height of 200 caps the panel at 220.
        const int titleBar = std::max(0, panel->sizeHint().height() - panel->widget()->sizeHint().height());
        panel->setMaximumHeight(titleBar + contentHeight);
    };
    fit(m_transPage->panel(), m_transPage->DockedPanelHeight());
    fit(m_filesPage->panel(), m_filesPage->DockedPanelHeight());
}

} // namespace qm
