#include "editor/chartcommands.h"

#include "analysis/analyserchart.h"
#include "analysis/chartpictures.h"
#include "analysis/countsummary.h"
#include "store/dialogservice.h"
#include "store/database.h"
#include "views/cursorguard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QTabWidget>

namespace qm {

namespace {

const QString kWmfMime = QStringLiteral("image/x-wmf");
// The chart stops this many printer units short of the right and bottom.
constexpr int kPrintMargin = 10;

} // namespace

TChartCommands::TChartCommands(TAnalyserChart &page, TCountSummary &summary, QTabWidget &pages,
                               DialogService &messages, Database &db, QObject *parent)
    : QObject(parent), m_page(page), m_summary(summary), m_pages(pages), m_messages(messages), m_db(db)
{
}

TChartCommands::~TChartCommands() = default;

void TChartCommands::Prepare()
{
    // A refresh while the chart is shown has redrawn it already.
    const bool stale = m_summary.IsStale();
    const bool redrawn = stale && m_pages.currentWidget() == &m_page;
    if (stale) {
        WaitCursor busy;
        m_summary.RefreshSummary();
    }
    if (!redrawn)
        m_page.RebuildChart();
}

ChartDrawing TChartCommands::Drawing()
{
    // From another page the chart is drawn at the size it has when shown.
    if (!m_page.isVisible()) {
        if (QWidget *shown = m_pages.currentWidget())
            m_page.resize(shown->size());
        if (m_page.layout())
            m_page.layout()->activate();
    }
    return WithHeading(m_page.chart()->Drawing(), CountName(), m_page.ChartTitle());
}

QString TChartCommands::CountName() const
{
    return m_countName ? m_countName() : QString();
}

void TChartCommands::Failed(const QString &text)
{
    m_messages.message(MessageKind::Error, text, MessageButtons::Ok);
}

void TChartCommands::ExportGraph()
{
    Prepare();
    // "Payroll - Unadjusted function points by Type.bmp"
    FileDialogRequest request = ChartPictureDialogRequest();
    request.fileName = SafeFileName(CountName(), QStringLiteral("Count")) + QStringLiteral(" - ")
                       + SafeFileName(m_page.ChartTitle(), QStringLiteral("Chart")) + QStringLiteral(".bmp");
    const QString fileName = m_messages.saveFile(request);
    if (fileName.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        WaitCursor busy;
        written = WriteChartPicture(Drawing(), fileName, m_db.directory(), &error);
    }
    if (!written)
        Failed(error);
}

void TChartCommands::CopyGraphBitmap()
{
    Prepare();
    QGuiApplication::clipboard()->setImage(DrawingImage(Drawing()));
}

void TChartCommands::CopyGraphMetafile()
{
    Prepare();
    const ChartDrawing drawing = Drawing();
    QString error;
    const QByteArray metafile = WindowsMetafileBytes(drawing, &error);
    if (metafile.isEmpty()) {
        Failed(error);
        return;
    }
    auto *data = new QMimeData;
    data->setData(kWmfMime, metafile);
    // Most programs here paste pictures only as images.
    data->setImageData(DrawingImage(drawing));
    QGuiApplication::clipboard()->setMimeData(data);
}

QPrinter &TChartCommands::CurrentPrinter()
{
    if (m_printerHook)
        if (QPrinter *printer = m_printerHook())
            return *printer;
    if (!m_ownPrinter)
        m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_ownPrinter;
}

void TChartCommands::PrintChart()
{
    // The chart as it is drawn now: no refresh, no rebuild.
    const ChartDrawing drawing = Drawing();
    QPrinter &printer = CurrentPrinter();
    // The chart goes to the current printer. With none set up it could only
    // fail: the print dialog then offers what there is, a PDF file included.
    if (printer.outputFileName().isEmpty() && printer.printerName().isEmpty() && !m_messages.printDialog(printer))
        return;
    printer.setDocName(drawing.title);
    QPainter painter;
    {
        WaitCursor busy;
        if (painter.begin(&printer)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            const QRectF target(0, 0, printer.width() - kPrintMargin, printer.height() - kPrintMargin);
            drawing.paint(painter, target);
            if (painter.end())
                return;
        }
    }
    Failed(printer.outputFileName().isEmpty() && printer.printerName().isEmpty()
               ? QStringLiteral("The chart could not be printed: no printer is available.")
               : QStringLiteral("The chart could not be printed on \"%1\".")
                     .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
}

} // namespace qm
