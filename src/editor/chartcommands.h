#pragma once

// The editor's commands on the analyser chart: export to a picture file,
// copy to the clipboard, print.

#include <QObject>

#include <functional>
#include <memory>

class QPrinter;
class QTabWidget;

namespace qm {

class Database;
class DialogService;
class TAnalyserChart;
class TCountSummary;
struct ChartDrawing;

class TChartCommands : public QObject
{
    Q_OBJECT

public:
    // The chart's page sits on pages; the summary it draws is brought up to
    // date first.
    TChartCommands(TAnalyserChart &page, TCountSummary &summary, QTabWidget &pages, DialogService &messages,
                   Database &db, QObject *parent);
    ~TChartCommands() override;

    // The printer the chart goes to; without one set, a printer of its own
    // on the system's default.
    void setPrinter(std::function<QPrinter *()> printer) { m_printerHook = std::move(printer); }
    // The open count's name, which heads the chart's pictures and prints.
    void setCountName(std::function<QString()> name) { m_countName = std::move(name); }

    void ExportGraph();
    void CopyGraphBitmap();
    void CopyGraphMetafile();
    void PrintChart();

private:
    // The summary brought up to date and the chart drawn from it.
    void Prepare();
    // The chart at its size on the page, laid out even while hidden, under
    // the count's name and what it shows.
    ChartDrawing Drawing();
    QString CountName() const;
    QPrinter &CurrentPrinter();
    void Failed(const QString &text);

    TAnalyserChart &m_page;
    TCountSummary &m_summary;
    QTabWidget &m_pages;
    DialogService &m_messages;
    Database &m_db;
    std::function<QPrinter *()> m_printerHook;
    std::function<QString()> m_countName;
    std::unique_ptr<QPrinter> m_ownPrinter;
};

} // namespace qm
