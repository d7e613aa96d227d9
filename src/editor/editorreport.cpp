/*
 * Produces the editor's count report for one of three targets: the printer, a PDF file or the
 * preview window. Each command first checks CanStart, then refreshes the summary and gathers the
 * report data. StartRun builds a TPrintCountForm with the run's page layout, opens the device for
 * the target and starts m_run, which hands back pages one at a time through SinkPage. StartRun
 * sets reportBusy and disables the report commands, and Finished, connected to the run's Finished
 * signal, closes the device or file and undoes both. m_target, m_device, m_pdfFile and m_pdfWriter
 * hold the current run's state.
 */
#include "editor/editorreport.h"

#include "analysis/countsummary.h"
#include "editor/editorcommands.h"
#include "editor/reportpreview.h"
#include "editor/reportsource.h"
#include "model/editingsession.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "views/cursorguard.h"
#include "views/messageboxroutine.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace qm {

namespace {

// Converts millimetres of the page layout into preview pixels at the report resolution; at 254
// dpi, for example, this is 10 pixels per millimetre.
constexpr double kPixelsPerMillimetre = report::kReportDpi / 25.4;

const QString kPdfFilter = QStringLiteral("PDF files (*.pdf)");

} // namespace

TEditorReport::TEditorReport(EditingSession &session, const EditorPages &pages, TEditorCommands &commands,
                             TCountSummary &summary, MessageBoxRoutine &messages, QObject *parent)
    : QObject(parent), m_session(session), m_pages(pages), m_commands(commands), m_summary(summary),
      m_db(session.database()), m_messages(messages), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    using C = TEditorCommands;
    // The lambdas call the methods at click time, so CanStart and IsBusy are checked on each use.
    commands.Implement(C::Print, [this] { Print(); });
    commands.Implement(C::PrintPreview, [this] { Preview(); });
    commands.Implement(C::PageSetup, [this] { PageSetup(); });

    // Beyond the printer: the same pages as a PDF, placed after the preview.
    m_exportPdf = new QAction(QStringLiteral("Export Report as &PDF..."), pages.window);
    m_exportPdf->setObjectName(QStringLiteral("ExportReportPdfAction"));
    connect(m_exportPdf, &QAction::triggered, this, &TEditorReport::ExportPdf);
    if (QMenu *file = commands.menu(QStringLiteral("&File"))) {
        const QList<QAction *> actions = file->actions();
        const qsizetype at = actions.indexOf(commands.action(C::PrintPreview));
        // The PDF action goes right after Print Preview; with actions [Print, Print Preview, Page
        // Setup], at is 1 and it lands before Page Setup, while a preview action that is missing
        // or last gives nullptr, which appends it.
        file->insertAction(at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr, m_exportPdf);
    }

    connect(&m_run, &report::TReportRun::PageReady, this, [this](int number) {
        // m_target is read as each page arrives, so the text names the target of the run started
        // last.
        const QString doing = m_target == Target::Printer ? QStringLiteral("Printing")
                              : m_target == Target::Pdf   ? QStringLiteral("Writing")
                                                          : QStringLiteral("Preparing");
        m_session.showStatus(QStringLiteral("%1 report page %2...").arg(doing).arg(number));
    });
    connect(&m_run, &report::TReportRun::Finished, this, &TEditorReport::Finished);
}

TEditorReport::~TEditorReport()
{
    // Nothing half-written is left behind when the program ends mid-run;
    // the editor is going, so nothing is shown.
    m_run.disconnect(this);
    // Disconnecting first keeps any Finished signal raised by the cancel from reaching Finished,
    // which would show messages and touch the session.
    m_run.Cancel();
    m_device.End();
    // The writer goes before the file is cancelled, since it paints into the file's device.
    m_pdfWriter.reset();
    if (m_pdfFile)
        m_pdfFile->cancel();
}

bool TEditorReport::CanStart() const
{
    // Not while another report is produced, nor over half-built trees.
    return !IsBusy() && !(m_loading && m_loading());
}

void TEditorReport::Print()
{
    if (!CanStart())
        return;
    std::optional<report::CountReportData> data = PrepareData();
    // The data is prepared before the print dialog, so a summary that cannot be reported stops the
    // print before any printer is asked for.
    if (!data || !m_messages.printDialog(*m_printer))
        return;
    StartRun(Target::Printer, std::move(*data));
}

void TEditorReport::Preview()
{
    if (!CanStart())
        return;
    std::optional<report::CountReportData> data = PrepareData();
    if (!data)
        return;
    // The preview is built once and held by a QPointer, so if it is ever deleted the next preview
    // builds a new one.
    if (!m_preview) {
        m_preview = new TReportPreview(m_pages.window);
        connect(m_preview, &TReportPreview::PrintRequested, this, &TEditorReport::PrintPreviewPages);
        connect(m_preview, &TReportPreview::Closed, this, &TEditorReport::PreviewClosed);
    }
    // Panels are released once per open preview; PreviewClosed restores them and clears the flag,
    // keeping each release paired with a restore.
    if (!m_panelsReleased) {
        m_messages.ReleasePanels();
        m_panelsReleased = true;
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
    // The preview is shown before the run starts, because OpenDevice calls Begin on it.
    StartRun(Target::Preview, std::move(*data));
}

void TEditorReport::PageSetup()
{
    // Refused during a run: a printer run paints on this same QPrinter.
    if (!IsBusy())
        m_messages.pageSetupDialog(*m_printer);
}

QString TEditorReport::PdfFileName()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Report as PDF");
    request.purpose = QStringLiteral("report");
    request.directory = m_pdfDirectory;
    // The name comes from the count's Description while the count table is open, with "Count
    // report" passed as the fallback.
    request.fileName = SafeFileName(m_session.countTbl().isOpen() ? m_session.countTbl().text(QStringLiteral("Description"))
                                                                 : QString(),
                                    QStringLiteral("Count report"))
                       + QStringLiteral(".pdf");
    request.filters = {kPdfFilter};
    request.defaultSuffix = QStringLiteral("pdf");
    QString path = m_messages.saveFile(request);
    if (path.isEmpty())
        return {};
    // Only a name with no suffix gets .pdf added; report.txt is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // The chosen folder is offered again on the next export.
    m_pdfDirectory = QFileInfo(path).absolutePath();
    return path;
}

void TEditorReport::ExportPdf()
{
    if (!CanStart())
        return;
    // The file name is asked first, so a cancelled save dialog does no summary work; the
    // OutputFile exists only once both steps succeed.
    const QString path = PdfFileName();
    if (path.isEmpty())
        return;
    std::optional<report::CountReportData> data = PrepareData();
    if (!data)
        return;
    m_pdfFile = std::make_unique<OutputFile>(path, m_db.directory());
    StartRun(Target::Pdf, std::move(*data));
}

QPageLayout TEditorReport::RunLayout() const
{
    // The paper is the default printer's on every run; the orientation is
    // what the page set-up chose.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // A missing default printer, or one without a valid page size, falls back to A4.
    QPageSize paper = printer.isNull() ? QPageSize() : printer.defaultPageSize();
    if (!paper.isValid())
        paper = QPageSize(QPageSize::A4);
    return report::ReportPageLayout(paper, m_printer->pageLayout().orientation());
}

std::optional<report::CountReportData> TEditorReport::PrepareData()
{
    m_summary.RefreshSummary();
    bool abandoned = false;
    report::CountReportData data = ReportDataFromEditor(m_session, m_pages, &abandoned);
    // The summary of this mode has no rows to print.
    if (abandoned) {
        m_messages.error(kSummaryOverflowMessage);
        return std::nullopt;
    }
    return data;
}

void TEditorReport::StartRun(Target target, report::CountReportData data)
{
    const QPageLayout layout = RunLayout();
    // The form takes the data and stays after the run for lastReport and PrintPreviewPages, until
    // the next run replaces it.
    m_form = std::make_unique<report::TPrintCountForm>(std::move(data), layout);
    m_target = target;
    // When the device cannot be opened, nothing was started: the new form and any PDF file are
    // dropped, and the commands stay enabled.
    if (!OpenDevice(target, layout, m_form->ReportTitle())) {
        m_pdfFile.reset();
        m_form.reset();
        return;
    }
    m_session.appState().reportBusy = true;
    SetCommandsEnabled(false);
    // SinkPage receives each page and returns false only when a preview run's window no longer
    // exists.
    m_run.Start(m_form->engine(), [this](const report::ReportPage &page) { return SinkPage(page); });
}

bool TEditorReport::OpenDevice(Target target, const QPageLayout &layout, const QString &title)
{
    switch (target) {
    case Target::Preview: {
        const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
        const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        // The page size and the top-left margin go to the preview in pixels: A4 at 210 by 297 mm
        // with a 10 mm left margin gives 2100 by 2970 pixels at 10 pixels per millimetre, with
        // content starting at x 100.
        m_preview->Begin(title, paper.size() * kPixelsPerMillimetre,
                         QPointF(margins.left(), margins.top()) * kPixelsPerMillimetre);
        return true;
    }
    case Target::Printer: {
        m_printer->setDocName(title);
        m_printer->setFullPage(false);
        m_printer->setPageLayout(layout);
        // Only a page-range choice limits the pages; otherwise 0 and 0 are passed.
        const bool range = m_printer->printRange() == QPrinter::PageRange;
        if (m_device.Begin(m_printer.get(), range ? m_printer->fromPage() : 0, range ? m_printer->toPage() : 0))
            return true;
        m_messages.error(QStringLiteral("The report could not be printed: the printer \"%1\" is not available.")
                             .arg(m_printer->printerName()));
        return false;
    }
    case Target::Pdf: {
        // A file of the database folder is refused here, before anything is written.
        if (!m_pdfFile->open()) {
            m_messages.error(QStringLiteral("The report could not be saved as \"%1\":\n%2")
                                 .arg(QDir::toNativeSeparators(m_pdfFile->fileName()), m_pdfFile->errorString()));
            return false;
        }
        // The writer paints into the OutputFile's device rather than straight to the chosen path;
        // FinishPdf commits or cancels the file.
        m_pdfWriter = std::make_unique<QPdfWriter>(m_pdfFile->device());
        m_pdfWriter->setPageLayout(layout);
        m_pdfWriter->setTitle(title);
        m_pdfWriter->setCreator(QStringLiteral("Quillmark"));
        if (m_device.Begin(m_pdfWriter.get()))
            return true;
        // The writer is dropped before the file is cancelled, the same order as in the destructor.
        m_pdfWriter.reset();
        m_pdfFile->cancel();
        m_messages.error(QStringLiteral("The report could not be saved as \"%1\".")
                             .arg(QDir::toNativeSeparators(m_pdfFile->fileName())));
        return false;
    }
    }
    // Reached only with a value outside the three targets.
    return false;
}

bool TEditorReport::SinkPage(const report::ReportPage &page)
{
    if (m_target == Target::Preview) {
        if (!m_preview)
            return false;
        m_preview->AddPage(page);
        return true;
    }
    // Printer and PDF runs both paint through m_device, which OpenDevice began on the QPrinter or
    // on the PDF writer.
    m_device.Paint(page);
    return true;
}

void TEditorReport::Finished(bool completed)
{
    // status stays empty except after a saved PDF, so showStatus also clears the per-page progress
    // text.
    QString status;
    switch (m_target) {
    case Target::Printer:
        // A stopped run still sends the pages it painted.
        if (!m_device.End())
            m_messages.error(QStringLiteral("The report could not be printed on \"%1\".").arg(m_printer->printerName()));
        break;
    case Target::Pdf: {
        // The short name is read while m_pdfFile still exists; it is reset below.
        const QString name = m_pdfFile ? QFileInfo(m_pdfFile->fileName()).fileName() : QString();
        if (FinishPdf(completed))
            status = QStringLiteral("Report saved as %1").arg(name);
        m_pdfFile.reset();
        break;
    }
    case Target::Preview:
        if (m_preview)
            m_preview->SetFinished(completed);
        break;
    }
    // reportBusy and the commands are restored for every target, whether the run completed or not.
    m_session.appState().reportBusy = false;
    SetCommandsEnabled(true);
    m_session.showStatus(status);
    emit RunFinished(completed);
}

bool TEditorReport::FinishPdf(bool completed)
{
    // The painter is ended before the writer is destroyed, so the file is complete before commit;
    // a painter that fails to end counts as a failed run.
    const bool painted = m_device.End();
    m_pdfWriter.reset();
    if (!m_pdfFile)
        return false;
    // A stopped or failed run leaves any earlier file of that name as it was.
    if (!completed || !painted) {
        m_pdfFile->cancel();
        return false;
    }
    if (!m_pdfFile->commit()) {
        m_messages.error(QStringLiteral("The report could not be saved as \"%1\":\n%2")
                             .arg(QDir::toNativeSeparators(m_pdfFile->fileName()), m_pdfFile->errorString()));
        return false;
    }
    return true;
}

void TEditorReport::PrintPreviewPages()
{
    // Prints the finished preview pages directly, with no new run, so the printout matches the
    // preview; this needs a complete preview and the form behind it.
    if (!m_preview || !m_preview->isComplete() || !m_form)
        return;
    const bool chosen = m_messages.printDialog(*m_printer);
    // The dialog gave the panels their place on top back; the preview is
    // still up.
    if (m_panelsReleased)
        m_messages.ReleasePanels();
    if (!chosen)
        return;
    WaitCursor busy;
    m_printer->setDocName(m_preview->windowTitle());
    m_printer->setFullPage(false);
    // The layout is read again from the default printer and page setup at print time.
    m_printer->setPageLayout(RunLayout());
    const bool range = m_printer->printRange() == QPrinter::PageRange;
    // A local painter leaves m_device to any run; this printing is done at once, under the wait
    // cursor.
    report::TDevicePainter device;
    if (!device.Begin(m_printer.get(), range ? m_printer->fromPage() : 0, range ? m_printer->toPage() : 0)) {
        m_messages.error(QStringLiteral("The report could not be printed: the printer \"%1\" is not available.")
                             .arg(m_printer->printerName()));
        return;
    }
    for (const report::ReportPage &page : m_preview->pages())
        device.Paint(page);
    device.End();
}

void TEditorReport::Cancel()
{
    if (m_run.IsBusy())
        m_run.Cancel();
}

void TEditorReport::PreviewClosed()
{
    // Closing the preview stops only a preview run; a printer or PDF run carries on.
    if (m_run.IsBusy() && m_target == Target::Preview)
        m_run.Cancel();
    if (m_panelsReleased) {
        m_panelsReleased = false;
        m_messages.RestorePanels();
    }
}

void TEditorReport::ClosePreview()
{
    if (m_preview && m_preview->isVisible())
        m_preview->close();
}

void TEditorReport::SetCommandsEnabled(bool on)
{
    using C = TEditorCommands;
    // Only the report commands and the PDF action follow the run; other commands are not touched.
    for (C::Id id : {C::Print, C::PrintPreview, C::PageSetup})
        m_commands.SetEnabled(id, on);
    m_exportPdf->setEnabled(on);
}

} // namespace qm
