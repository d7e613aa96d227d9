/*
 * Builds the analyser page as a row of three two-button radio groups, an export button and a
 * TFpChart, and draws rows from a TSummaryListView given through setSource. A click in the
 * chart-type or FP-type group calls RebuildChart. RebuildChart reads the source's entries and
 * mode, turns each row into a ChartPoint through ChartPoints and ChartLabel, and hands the points
 * to the chart. The units group only switches the legend style and does not rebuild. The source is
 * held in a QPointer, so once that list is destroyed the next rebuild clears the chart.
 */
#include "analysis/analyserchart.h"

#include "analysis/summarylistview.h"
#include "counting/codes.h"
#include "views/cursorguard.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace qm {

namespace {

// RebuildChart passes this length to ShortenText for Breakdown labels; the other modes use the
// texts whole.
constexpr int kBreakdownLabelLength = 20;
// Above this many entries RebuildChart holds a wait cursor while the points are set; at 50 or
// fewer it does not.
constexpr int kBusyRows = 50;

// A row of category "T" names its type as a transaction type; any other category, including an
// empty one, names it as a file type.
QString TypeText(const SummaryEntry &entry)
{
    return entry.category == QLatin1String("T") ? TransTypeText(entry.type) : FileTypeText(entry.type);
}

} // namespace

TAnalyserChart::TAnalyserChart(QWidget *parent) : QWidget(parent)
{
    // MakeChoice checks button 0 of each group, so the page starts as pie chart, unadjusted FPs
    // and function points, which is id 0 in each of the index accessors.
    m_chartType = MakeChoice(QStringLiteral("ChartTypeRadioGroup"), QStringLiteral("Chart Type"),
                             QStringLiteral("Pie Chart"), QStringLiteral("Bar Chart"), m_chartTypeButtons);
    m_fpType = MakeChoice(QStringLiteral("FPTypeRadioGroup"), QStringLiteral("FP Type"),
                          QStringLiteral("UnAdjusted FPs"), QStringLiteral("Adjusted FPs"), m_fpTypeButtons);
    m_units = MakeChoice(QStringLiteral("GraphRadioGroup"), QStringLiteral("Units"),
                         QStringLiteral("Function Points"), QStringLiteral("Percentage"), m_unitsButtons);
    m_exportButton = new QPushButton(QStringLiteral("Export Graph..."));
    m_exportButton->setObjectName(QStringLiteral("GraphExportButton"));
    m_chart = new TFpChart;
    m_chart->setMinimumSize(320, 240);

    auto *choices = new QVBoxLayout;
    choices->addWidget(m_chartType);
    choices->addWidget(m_fpType);
    choices->addWidget(m_units);
    choices->addWidget(m_exportButton);
    choices->addStretch(1);
    // The choices line up 20 pixels from the right edge; the chart takes
    // the rest, 60 pixels shorter than the page.
    auto *layout = new QHBoxLayout(this);
    // The right margin of 20 keeps the choices off the edge, and the bottom margin of 50 shortens
    // the chart.
    layout->setContentsMargins(5, 10, 20, 50);
    layout->setSpacing(5);
    layout->addWidget(m_chart, 1);
    layout->addLayout(choices);

    // idClicked passes the clicked id, which RebuildChart ignores; it reads every group's checked
    // id itself. Nothing here calls RebuildChart, so the chart stays empty until a caller does.
    connect(m_chartTypeButtons, &QButtonGroup::idClicked, this, &TAnalyserChart::RebuildChart);
    connect(m_fpTypeButtons, &QButtonGroup::idClicked, this, &TAnalyserChart::RebuildChart);
    // The units change the legend alone.
    connect(m_unitsButtons, &QButtonGroup::idClicked, this, [this](int id) {
        // Id 1 is the second button, "Percentage"; id 0 shows plain values.
        m_chart->SetLegendStyle(id == 1 ? TFpChart::LegendStyle::Percentage : TFpChart::LegendStyle::Values);
    });
    connect(m_exportButton, &QPushButton::clicked, this, &TAnalyserChart::ExportGraphRequested);
}

// The box owns the button group, and the buttons get ids 0 and 1 in the order of first and second.
// The new group is written through the reference, so the caller's member pointer is set.
QGroupBox *TAnalyserChart::MakeChoice(const QString &name, const QString &caption, const QString &first,
                                      const QString &second, QButtonGroup *&group)
{
    auto *box = new QGroupBox(caption);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int id = 0;
    for (const QString &text : {first, second}) {
        auto *button = new QRadioButton(text);
        layout->addWidget(button);
        group->addButton(button, id++);
    }
    // button(0) exists because the loop has just added two buttons.
    group->button(0)->setChecked(true);
    return box;
}

void TAnalyserChart::setSource(TSummaryListView *list)
{
    m_source = list;
}

int TAnalyserChart::chartTypeIndex() const
{
    return m_chartTypeButtons->checkedId();
}

int TAnalyserChart::fpTypeIndex() const
{
    return m_fpTypeButtons->checkedId();
}

int TAnalyserChart::unitsIndex() const
{
    return m_unitsButtons->checkedId();
}

QString TAnalyserChart::ChartTitle() const
{
    // Only id 1 counts as adjusted.
    QString title = fpTypeIndex() == 1 ? QStringLiteral("Adjusted function points")
                                       : QStringLiteral("Unadjusted function points");
    // With no source, or after the source is destroyed, the title has no " by ..." part.
    if (m_source)
        title += QStringLiteral(" by ") + SummaryModeCaption(m_source->mode());
    if (unitsIndex() == 1)
        title += QStringLiteral(", in percent");
    return title;
}

// In TypeChange mode a row reads as its type followed by its change type in brackets. A mode
// outside the four cases gives an empty label.
QString TAnalyserChart::ChartLabel(SummaryMode mode, const SummaryEntry &entry)
{
    switch (mode) {
    case SummaryMode::TypeChange:
        return TypeText(entry) + QStringLiteral(" (") + ChangeTypeText(entry.changeType) + QStringLiteral(")");
    case SummaryMode::Breakdown:
        return ShortenText(entry.description, kBreakdownLabelLength);
    case SummaryMode::Type:
        return TypeText(entry);
    case SummaryMode::ChangeType:
        return ChangeTypeText(entry.changeType);
    }
    return {};
}

// Keeps the order of entries, so the slices and bars follow the rows as the list orders them.
// Adjusted values are taken as they are, and unadjusted counts become doubles.
QList<ChartPoint> TAnalyserChart::ChartPoints(SummaryMode mode, const QList<SummaryEntry> &entries, bool adjusted)
{
    QList<ChartPoint> points;
    points.reserve(entries.size());
    for (const SummaryEntry &entry : entries)
        points.append({adjusted ? entry.adjusted : double(entry.unadjusted), ChartLabel(mode, entry)});
    return points;
}

void TAnalyserChart::RebuildChart()
{
    // The chart kind is set before the source is checked, so the chart follows the chart-type
    // choice even when it is cleared.
    m_chart->SetKind(chartTypeIndex() == 1 ? TFpChart::Kind::Bar : TFpChart::Kind::Pie);
    if (!m_source) {
        m_chart->Clear();
        return;
    }
    const bool adjusted = fpTypeIndex() == 1;
    const QList<SummaryEntry> entries = m_source->Entries();
    // Hundreds of slices take the chart a moment.
    std::optional<WaitCursor> busy;
    if (entries.size() > kBusyRows)
        busy.emplace();
    // Adjusted sums read as the list writes them, with one decimal.
    m_chart->SetPoints(ChartPoints(m_source->mode(), entries, adjusted), adjusted ? 1 : 0);
}

} // namespace qm
