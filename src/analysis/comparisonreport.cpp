/*
 * Lays a count comparison out as report pages through the band engine. The constructor hands the
 * engine four bands (a page header, a page footer, and a detail chain of a heading band and a line
 * band), sets the printable size, and then builds the whole report at once as a flat list of
 * prepared lines. When the engine runs, BeforePrint rewinds the cursor over those lines, each
 * NeedData call loads the next one into whichever detail band it belongs to, and the header and
 * footer callbacks redraw their bands for each page. LayoutAll starts the engine and collects
 * pages until NextPage reports no more.
 */
#include "analysis/comparisonreport.h"

#include <algorithm>

namespace qm {

using report::Band;
using report::BandItem;
using report::TBandEngine;
using report::TextAlign;

// One prepared report line: heading picks the detail band that prints it, and items are its
// already placed texts.
struct TComparisonReport::Line
{
    bool heading = false;
    QList<BandItem> items;
};

// Each band gets a name and a fixed height. The heading band is taller than a plain line because
// heading text sits at y 10 instead of 2, which leaves space above it.
struct TComparisonReport::Bands
{
    Band header{QStringLiteral("PageHeader"), 78};
    Band heading{QStringLiteral("Heading"), 34};
    Band line{QStringLiteral("Line"), 20};
    Band footer{QStringLiteral("PageFooter"), 40};
};

namespace {

// Places text at y 2 in its band. Only left-aligned text with a positive width is cut to fit.
// Right-aligned numbers and texts with width 0 stay whole, so a width of 0 means no limit.
BandItem Text(double x, const QString &text, double width = 0, TextAlign align = TextAlign::Left, bool bold = false)
{
    BandItem item;
    item.x = x;
    item.y = 2;
    item.text = width > 0 && align == TextAlign::Left ? TBandEngine::CutToWidth(text, width, bold) : text;
    item.width = width;
    item.align = align;
    item.bold = bold;
    return item;
}

// A right-aligned figure whose right edge is x + width; e.g. Number(110, 70, …) ends at 180. It is
// never cut.
BandItem Number(double x, double width, const QString &text, bool bold = false)
{
    return Text(x, text, width, TextAlign::Right, bold);
}

} // namespace

// m_bands is declared before m_engine, so the bands are built before the engine holds pointers to
// them and are destroyed after it. build runs last because it measures texts against the engine's
// band width.
TComparisonReport::TComparisonReport(const CountComparison &comparison, bool allItems, const QPageLayout &layout)
    : m_before(ComparedCountText(comparison.before)), m_after(ComparedCountText(comparison.after)),
      m_bands(std::make_unique<Bands>()), m_engine(*this)
{
    m_engine.setPageHeader(&m_bands->header, {});
    m_engine.setPageFooter(&m_bands->footer);
    m_engine.setDetailChain({&m_bands->heading, &m_bands->line});
    const QSizeF printable = report::PrintableSize(layout);
    m_engine.setPrintableSize(printable.width(), printable.height());
    build(comparison, allItems);
}

// Defined here, where Bands is a complete type, as std::unique_ptr needs to destroy it.
TComparisonReport::~TComparisonReport() = default;

// The two-argument arg fills both places in one pass, so a '%' in the first count's text is not
// itself replaced.
QString TComparisonReport::ReportTitle() const
{
    return QStringLiteral("Quillmark:Comparison of %1 and %2").arg(m_before, m_after);
}

// Each call starts the engine again and copies every page it produces into the list.
QList<report::ReportPage> TComparisonReport::LayoutAll()
{
    QList<report::ReportPage> pages;
    m_engine.Start();
    report::ReportPage page;
    while (m_engine.NextPage(page))
        pages << page;
    return pages;
}

// Builds, in order: the matching text and notes, the function-type table, the totals table, then
// the items. All x positions are fixed columns measured from the band's left edge.
void TComparisonReport::build(const CountComparison &c, bool allItems)
{
    const double w = m_engine.bandWidth();
    const auto heading = [this](const QString &text) {
        Line line;
        line.heading = true;
        BandItem item = Text(10, text, 0, TextAlign::Left, true);
        item.y = 10;
        item.underline = true;
        line.items << item;
        m_lines.push_back(line);
    };
    const auto row = [this](QList<BandItem> items) { m_lines.push_back({false, std::move(items)}); };

    // Cut to w - 20 so the text keeps a 10-unit margin on both sides.
    row({Text(10, c.matchingText, w - 20)});
    for (const QString &a : c.ambiguities)
        row({Text(10, QStringLiteral("Note: %1.").arg(a), w - 20)});

    heading(QStringLiteral("Function Points by Function Type"));
    // Seven columns: the type name, then right-aligned figures in spans such as 110–180 and
    // 190–270. The bold form is used for the header row and the overall total row.
    const auto typeRow = [&](const CompareTypeTotals &t, bool bold) {
        row({Text(10, t.functionType, 0, TextAlign::Left, bold), Number(110, 70, QString::number(t.added), bold),
             Number(190, 80, QString::number(t.removed), bold), Number(280, 80, QString::number(t.changed), bold),
             Number(370, 100, QString::number(t.before), bold), Number(480, 100, QString::number(t.after), bold),
             Number(590, 110, SignedDifference(t.before, t.after), bold)});
    };
    row({Text(10, QStringLiteral("Function"), 0, TextAlign::Left, true), Number(110, 70, QStringLiteral("Added"), true),
         Number(190, 80, QStringLiteral("Removed"), true), Number(280, 80, QStringLiteral("Changed"), true),
         Number(370, 100, QStringLiteral("FP Before"), true), Number(480, 100, QStringLiteral("FP After"), true),
         Number(590, 110, QStringLiteral("Difference"), true)});
    for (const CompareTypeTotals &t : c.types)
        typeRow(t, false);
    typeRow(c.typesTotal(), true);

    heading(QStringLiteral("Totals"));
    // Uses only the last three columns of the type table, so Before, After and Difference line up
    // under FP Before, FP After and Difference.
    const auto totalRow = [&](const QString &caption, const QString &before, const QString &after, const QString &d,
                              bool bold = false) {
        row({Text(10, caption, 0, TextAlign::Left, bold), Number(370, 100, before, bold), Number(480, 100, after, bold),
             Number(590, 110, d, bold)});
    };
    totalRow(QString(), QStringLiteral("Before"), QStringLiteral("After"), QStringLiteral("Difference"), true);
    const CountTotalFigures &b = c.before.totals;
    const CountTotalFigures &a = c.after.totals;
    totalRow(QStringLiteral("Total Unadjusted FPs"), QString::number(b.unadjusted), QString::number(a.unadjusted),
             SignedDifference(b.unadjusted, a.unadjusted));
    // The VAF is shown to two decimals and gets no difference cell.
    totalRow(QStringLiteral("VAF"), QString::number(c.before.vaf, 'f', 2), QString::number(c.after.vaf, 'f', 2), {});
    totalRow(QStringLiteral("Total Adjusted FPs"), QString::number(b.totalAdjusted), QString::number(a.totalAdjusted),
             SignedDifference(b.totalAdjusted, a.totalAdjusted));
    const QStringList captions = CharacteristicCaptions();
    // changedCharacteristics holds 1-based numbers, so i - 1 picks the caption and both values;
    // e.g. 3 reads index 2.
    for (int i : c.changedCharacteristics)
        totalRow(captions.value(i - 1), QString::number(c.before.characteristics[size_t(i - 1)]),
                 QString::number(c.after.characteristics[size_t(i - 1)]), {});

    const int differing = c.differingItems();
    heading(allItems ? QStringLiteral("Items (%1 of %2 differ)").arg(differing).arg(c.items.size())
                     : QStringLiteral("Differences (%1 of %2 items)").arg(differing).arg(c.items.size()));
    // The placeholder appears only in differences-only mode. With all items shown, the unchanged
    // items fill the section instead.
    if (differing == 0 && !allItems)
        row({Text(10, QStringLiteral("No item differs."))});
    // The status is bold unless the item is unchanged. The type column falls back to the kind's
    // text when there is no function type. The path takes the rest of the width starting at x 185.
    for (const ComparedItem &item : c.items) {
        if (item.status == CompareStatus::Unchanged && !allItems)
            continue;
        const QString type = item.functionType();
        row({Text(10, CompareStatusText(item.status), 90, TextAlign::Left, item.status != CompareStatus::Unchanged),
             Text(100, type.isEmpty() ? CompareKindText(item.kind) : type, 80),
             Text(185, ComparedItemPath(item), w - 195)});
        // Each changed field gets its own indented line, with an empty value shown as "-".
        for (const CompareField &f : item.changes) {
            const QString before = f.before.isEmpty() ? QStringLiteral("-") : f.before;
            const QString after = f.after.isEmpty() ? QStringLiteral("-") : f.after;
            row({Text(200, f.field, 160), Text(365, before + QStringLiteral("  ->  ") + after, w - 375)});
        }
    }
}

// Rewinds to the first line so a second layout repeats the same content.
void TComparisonReport::BeforePrint()
{
    m_next = 0;
}

// Returns false once every line has been handed out, which ends the detail section. Only the band
// for this line is enabled, so the detail chain prints just that band, carrying a copy of the
// line's items.
bool TComparisonReport::NeedData()
{
    if (m_next >= m_lines.size())
        return false;
    const Line &line = m_lines[m_next++];
    m_bands->heading.enabled = line.heading;
    m_bands->line.enabled = !line.heading;
    Band &band = line.heading ? m_bands->heading : m_bands->line;
    band.items = line.items;
    return true;
}

// Rebuilt for each page. Clear comes first so items do not pile up across pages. The rule at y 74
// falls inside the 78-high band.
void TComparisonReport::BeforePageHeader(int)
{
    const double w = m_engine.bandWidth();
    Band &header = m_bands->header;
    header.Clear();
    header.AddText(10, 6, QStringLiteral("Count Comparison")).bold = true;
    header.AddText(10, 30, TBandEngine::CutToWidth(QStringLiteral("Before: ") + m_before, w - 20));
    header.AddText(10, 50, TBandEngine::CutToWidth(QStringLiteral("After:  ") + m_after, w - 20));
    header.AddLine(10, 74, w - 20);
}

// Cleared and redrawn for each page with the number the engine passes in.
void TComparisonReport::BeforePageFooter(int pageNumber)
{
    const double w = m_engine.bandWidth();
    Band &footer = m_bands->footer;
    footer.Clear();
    footer.AddLine(10, 2, w - 20);
    footer.AddText(10, 14, QStringLiteral("Page No:"));
    footer.AddText(80, 14, QString::number(pageNumber));
}

} // namespace qm
