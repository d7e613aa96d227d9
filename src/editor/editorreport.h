#pragma once

#include "editor/editorpages.h"
#include "editor/reportpreview.h" // complete type for QPointer
#include "report/printcountform.h"
#include "report/reportrun.h"
#include "store/outputfile.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPdfWriter;
class QPrinter;

namespace qm {

class Database;
class EditingSession;
class MessageBoxRoutine;
class TCountSummary;
class TEditorCommands;

// The editor's printed report: "&Print", "Print Pre&view", "Page Set&up"
// and the export as PDF. Every run lays the pages out from the event loop,
// so the editor answers while a long report is produced.
class TEditorReport : public QObject
{
    Q_OBJECT

public:
    TEditorReport(EditingSession &session, const EditorPages &pages, TEditorCommands &commands,
                  TCountSummary &summary, MessageBoxRoutine &messages, QObject *parent);
    // True while the window is still loading the count: no report then.
    void setLoadingQuery(std::function<bool()> loading) { m_loading = std::move(loading); }
    ~TEditorReport() override;

    void Print();
    void Preview();
    void PageSetup();
    void ExportPdf();

    bool IsBusy() const { return m_run.IsBusy(); }
    void Cancel();
    // The editor closes: so does the preview.
    void ClosePreview();

    // What "Page Set&up" and the print dialogs chose, kept between prints.
    QPrinter &printer() { return *m_printer; }
    TReportPreview *preview() const { return m_preview; }
    QAction *exportPdfAction() const { return m_exportPdf; }
    report::TReportRun &run() { return m_run; }
    // The last run's report, while it is kept.
    const report::TPrintCountForm *lastReport() const { return m_form.get(); }

signals:
    void RunFinished(bool completed);

private:
    enum class Target { Printer, Pdf, Preview };

    bool CanStart() const;
    QPageLayout RunLayout() const;
    // The report's data; nothing when the summary has none to give (the
    // user was told).
    std::optional<report::CountReportData> PrepareData();
    void StartRun(Target target, report::CountReportData data);
    bool OpenDevice(Target target, const QPageLayout &layout, const QString &title);
    bool SinkPage(const report::ReportPage &page);
    void Finished(bool completed);
    // True when the file was written.
    bool FinishPdf(bool completed);
    void PrintPreviewPages();
    void SetCommandsEnabled(bool on);
    void PreviewClosed();
    QString PdfFileName();

    EditingSession &m_session;
    EditorPages m_pages;
    TEditorCommands &m_commands;
    TCountSummary &m_summary;
    Database &m_db;
    std::function<bool()> m_loading;
    MessageBoxRoutine &m_messages;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<report::TPrintCountForm> m_form;
    report::TReportRun m_run;
    report::TDevicePainter m_device;
    Target m_target = Target::Preview;
    std::unique_ptr<OutputFile> m_pdfFile;
    std::unique_ptr<QPdfWriter> m_pdfWriter;
    QString m_pdfDirectory;
    QPointer<TReportPreview> m_preview;
    bool m_panelsReleased = false;
    QAction *m_exportPdf = nullptr;
};

} // namespace qm
