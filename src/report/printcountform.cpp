/*
 * Lays out a printed count report through TBandEngine, with TPrintCountForm as the driver the
 * engine calls back. BeforePrint resets the run and builds the bands that never change. Each
 * NeedData then takes the next report state, may force a page break, enables only that state's
 * bands and fills them through PrepareRecord, which also picks the following state. The states run
 * count details, characteristics, summary captions and rows, totals, optional early sizing, file
 * details, transaction details, then End. New pages come before the summary, the file details and
 * the transaction details.
 */
#include "report/printcountform.h"

#include "counting/codes.h"

#include <algorithm>
#include <array>

namespace qm::report {

namespace {

// Used by PrintableSize to turn the layout's millimetres into report pixels.
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMargin = 10; // mm, all round
// Where the texts of the single-line bands stand below their band's top.
constexpr double kDetailTextTop = 3;
constexpr double kDetailIconTop = 2;
constexpr double kSummaryTextTop = 4;
constexpr double kTotalsTextTop = 6;
// The gap a left-aligned cell keeps before the next cell's text.
constexpr double kCellGap = 8;
// The width given to a right-aligned cell that ends at its position.
constexpr double kRightCellWidth = 100;
// The rules under the header and above the footer keep this far from the
// band's edges; the Id column starts and the FP column ends with them.
constexpr double kRuleInset = 10;
// The Id column starts where the header and footer rules start, 10 in from the band's left edge.
constexpr double kIdX = kRuleInset;
// Where the figures of a totals line end (the last one: at the rule's end).
constexpr double kTotalsFigureEnd = 290;
// Totals lines end their second figure here and their third at the rule's end, w - kRuleInset.
constexpr double kTotalsFactorEnd = 540;
// The room the second caption of a totals line gets from its start at 325, so it ends by 475.
constexpr double kTotalsFactorCaptionRoom = 150;

// One cell's place on a summary line: x is where a left-aligned cell starts or where a
// right-aligned cell ends.
struct CellPlace
{
    double x;
    bool right;
};

// Cells 2 to 5 of a summary line by summary mode. The last column of the
// first mode ends where the rules above and below it end, 10 short of the
// band's edge, rather than a few pixels past them.
const std::array<std::array<CellPlace, 4>, 4> kSummaryCells = {{
    {{{250, false}, {425, true}, {575, true}, {708, true}}},
    {{{120, false}, {400, true}, {525, true}, {650, true}}},
    {{{275, true}, {425, true}, {550, true}, {650, true}}},
    {{{150, true}, {300, true}, {400, true}, {500, true}}},
}};

// The two captions of one characteristics line; in PrepareCharacteristics the left one goes with
// value i and the right one with value i + 7.
struct CharacteristicsLine
{
    const char *left;
    const char *right;
};

// Seven lines of two captions each label fourteen characteristic values.
const std::array<CharacteristicsLine, 7> kCharacteristicsLines = {{
    {"Data Communications:", "Online Update:"},
    {"Distributed Data Processing", "Complex Processing:"},
    {"Performance:", "Reusability:"},
    {"Heavily used configuration:", "Installation ease:"},
    {"Transaction rate:", "Operational ease:"},
    {"Online data entry", "Multiple sites:"},
    {"End-user Efficiency", "Facilitate change:"},
}};

// Short type names for the detail line's Type column; any type other than input, output or inquiry
// prints as a group.
QString TransTypeShort(const QString &type)
{
    if (type == code::TransInput)
        return QStringLiteral("EI");
    if (type == code::TransOutput)
        return QStringLiteral("EO");
    if (type == code::TransInquiry)
        return QStringLiteral("EQ");
    return QStringLiteral("GRP");
}

// An unknown complexity code prints as an empty cell.
QString ComplexityShort(const QString &complexity)
{
    if (complexity == code::ComplexityNotAssigned)
        return QStringLiteral("Not Assign.");
    if (complexity == code::ComplexityLow)
        return QStringLiteral("Low");
    if (complexity == code::ComplexityAverage)
        return QStringLiteral("Average");
    if (complexity == code::ComplexityHigh)
        return QStringLiteral("High");
    return {};
}

// An unknown change code prints as "None", the same as an unchanged item.
QString ChangeShort(const QString &change)
{
    if (change == code::ChangeAdded)
        return QStringLiteral("Add");
    if (change == code::ChangeModified)
        return QStringLiteral("Modify");
    if (change == code::ChangeDeleted)
        return QStringLiteral("Delete");
    return QStringLiteral("None");
}

// Turns each icon into an image once per run, so detail lines reuse the images instead of
// rendering an icon per line; the order is kept, as Picture picks images by index.
QList<QImage> Rendered(const QList<QIcon> &icons)
{
    // Drawn large, so that paper and PDF show them sharp at 16 pixels.
    QList<QImage> images;
    for (const QIcon &icon : icons)
        images << icon.pixmap(QSize(64, 64)).toImage();
    return images;
}

} // namespace

// Chooses by range: below 50 (count details 10, characteristics 20) is General; below FileDetails
// (summary 300 up to early sizing 870) is Summary; FileDetails itself is File Details; anything
// higher, TransDetails and End alike, is Transaction Details.
QString SectionName(int reportState)
{
    if (reportState < 50)
        return QStringLiteral("General");
    if (reportState < state::FileDetails)
        return QStringLiteral("Summary");
    if (reportState == state::FileDetails)
        return QStringLiteral("File Details");
    return QStringLiteral("Transaction Details");
}

// The margins are given in millimetres, so on A4 portrait the area inside them is 190 × 277 mm.
QPageLayout ReportPageLayout(const QPageSize &paper, QPageLayout::Orientation orientation)
{
    return QPageLayout(paper, orientation, QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
}

QSizeF PrintableSize(const QPageLayout &layout)
{
    // paintRect is the page less its margins.
    const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    // Scales millimetres to report pixels at kReportDpi: a 190 mm wide area becomes 190 ×
    // kReportDpi / 25.4 pixels.
    return mm.size() * (kReportDpi / kMillimetresPerInch);
}

// All bands of the report with their names and heights, owned by the form through m_bands, so the
// pointers handed to the engine keep pointing at the same bands for the form's lifetime.
struct TPrintCountForm::Bands
{
    Band header{QStringLiteral("PageHeader"), 75};
    Band headings{QStringLiteral("ColumnHeadings"), 50};
    Band detail{QStringLiteral("DetailLine"), 20};
    Band spacer{QStringLiteral("Spacer"), 50};
    Band summary{QStringLiteral("SummaryLine"), 22};
    Band totals{QStringLiteral("TotalsLine"), 26};
    Band countHeading{QStringLiteral("CountDetailsHeading"), 30};
    Band description{QStringLiteral("Description"), 30};
    Band system{QStringLiteral("System"), 30};
    Band comments{QStringLiteral("Comments"), 126};
    Band characteristicsHeading{QStringLiteral("CharacteristicsHeading"), 40};
    std::array<Band, 7> characteristics{{
        {QStringLiteral("Characteristics1"), 30},
        {QStringLiteral("Characteristics2"), 30},
        {QStringLiteral("Characteristics3"), 30},
        {QStringLiteral("Characteristics4"), 30},
        {QStringLiteral("Characteristics5"), 30},
        {QStringLiteral("Characteristics6"), 30},
        {QStringLiteral("Characteristics7"), 30},
    }};
    Band vaf{QStringLiteral("VafLine"), 30};
    Band footer{QStringLiteral("PageFooter"), 50};

    // The detail chain in print order. Header, headings and footer stay out of it, so EnableFor
    // never disables them. The spacer comes before the summary and totals bands, so a pending
    // spacer prints above the line enabled with it.
    QList<Band *> Chain()
    {
        QList<Band *> chain = {&detail, &spacer, &summary, &totals, &countHeading, &description,
                               &system, &comments, &characteristicsHeading};
        for (Band &line : characteristics)
            chain << &line;
        chain << &vaf;
        return chain;
    }
};

// m_engine is declared after m_data and m_bands, so both exist when the engine is built with this
// form as its driver and when the bands are registered below.
TPrintCountForm::TPrintCountForm(CountReportData data, const QPageLayout &layout)
    : m_data(std::move(data)), m_bands(std::make_unique<Bands>()), m_engine(*this)
{
    m_engine.setPageHeader(&m_bands->header, {&m_bands->headings});
    m_engine.setPageFooter(&m_bands->footer);
    m_engine.setDetailChain(m_bands->Chain());
    // The printable size is fixed here from the layout, so a form lays out for one paper and
    // orientation.
    const QSizeF printable = PrintableSize(layout);
    m_engine.setPrintableSize(printable.width(), printable.height());
}

TPrintCountForm::~TPrintCountForm() = default;

QString TPrintCountForm::ReportTitle() const
{
    return m_data.productName + QStringLiteral(":") + m_data.caption;
}

// Runs the engine to completion without a print loop: Start, then one NextPage per page until it
// reports none, collecting the pages in order.
QList<ReportPage> TPrintCountForm::LayoutAll()
{
    QList<ReportPage> pages;
    m_engine.Start();
    ReportPage page;
    while (m_engine.NextPage(page))
        pages << page;
    return pages;
}

// Resets every run variable, so laying out again starts from count details on fresh state; the
// icons are rendered here because Picture reads the rendered lists for each detail line.
void TPrintCountForm::BeforePrint()
{
    m_reportNode = 0;
    m_summaryRow = 0;
    m_nextReportState = state::CountDetails;
    m_reportState = 0;
    m_newPagePending = false;
    m_spacerPending = false;
    m_descriptionBase = 105;
    m_iconBase = 85;
    m_indentStep = 15;
    m_stateLog.clear();
    m_transImages = Rendered(m_data.transPictures);
    m_fileImages = Rendered(m_data.filePictures);
    // Reads m_engine.bandWidth(), which depends on the printable size set in the constructor.
    LayoutColumns();
}

// The headings of count details and characteristics get an underlined caption at 32, 8. The header
// only gets its rule here, at y 64 from 10 to w - 10, because BeforePageHeader rewrites the header
// texts on each page.
void TPrintCountForm::LayoutColumns()
{
    // The bands that do not change from record to record.
    const double w = m_engine.bandWidth();
    Bands &b = *m_bands;
    for (Band *band : {&b.countHeading, &b.characteristicsHeading}) {
        band->Clear();
        BandItem &caption =
            band->AddText(32, 8, band == &b.countHeading ? QStringLiteral("Summary:")
                                                          : QStringLiteral("General System  Characteristics"));
        caption.underline = true;
    }
    b.spacer.Clear();
    b.header.Clear();
    b.header.AddLine(10, 64, w - 2 * 10);
    b.footer.Clear();
    // BeforePageFooter clears the footer and draws this rule again for every page.
    b.footer.AddLine(10, 2, w - 2 * 10);
}

// Rebuilds the header texts and column headings for each page. The section name, and whether the
// column captions show, come from m_nextReportState, not from m_reportState.
void TPrintCountForm::BeforePageHeader(int)
{
    const double w = m_engine.bandWidth();
    const QString mark = m_data.filterActive ? QStringLiteral("Filter On") : QString();
    Band &header = m_bands->header;
    // Removes only the text items, keeping the rule that LayoutColumns added.
    header.items.erase(std::remove_if(header.items.begin(), header.items.end(),
                                      [](const BandItem &item) { return item.kind == BandItem::Kind::Text; }),
                       header.items.end());
    // The title is elided to w - 20, the length of the rules.
    header.AddText(10, 8, TBandEngine::Elide(QStringLiteral("Count:") + m_data.caption, w - 20));
    header.AddText(10, 32, SectionName(m_nextReportState));
    // The filter mark is a 112-wide right-aligned cell from w - 160, so it ends at w - 48.
    header.AddText(w - 160, 32, mark, 112, TextAlign::Right).bold = true;

    Band &headings = m_bands->headings;
    headings.Clear();
    // Only file and transaction detail pages show captions; other pages keep the headings band
    // with empty underlined texts, so its height of 50 is still used.
    const bool details = m_nextReportState >= state::FileDetails;
    const QStringList captions = {QStringLiteral("Id"),         QStringLiteral("Description"),
                                  QStringLiteral("Type"),       QStringLiteral("Complexity"),
                                  QStringLiteral("Change"),     QStringLiteral("FP")};
    // PrepareDetailLine puts the same columns at these positions. The FP caption is right-aligned
    // to end at w - kRuleInset, where the rules and the detail values end.
    const double xs[] = {kIdX, m_descriptionBase, w - 220, w - 180, w - 90};
    for (int i = 0; i < 5; ++i)
        headings.AddText(xs[i], 8, details ? captions[i] : QString()).underline = true;
    headings.AddText(w - kRuleInset - kRightCellWidth, 8, details ? captions[5] : QString(), kRightCellWidth,
                     TextAlign::Right)
        .underline = true;
}

// Rebuilt from scratch per page, rule included, with the page number the engine passes in.
void TPrintCountForm::BeforePageFooter(int pageNumber)
{
    const double w = m_engine.bandWidth();
    Band &footer = m_bands->footer;
    footer.Clear();
    footer.AddLine(10, 2, w - 2 * 10);
    footer.AddText(10, 16, QStringLiteral("Page No:"));
    footer.AddText(80, 16, QString::number(pageNumber));
    // Ends where the header's mark ends, so the two line up on the page.
    footer.AddText(w - 160, 16, m_data.filterActive ? QStringLiteral("Filter On") : QString(), 112, TextAlign::Right)
        .bold = true;
}

// Disables every chain band first, so a record prints only its own state's bands; End and unknown
// states leave all of them disabled.
void TPrintCountForm::EnableFor(int reportState)
{
    Bands &b = *m_bands;
    for (Band *band : b.Chain())
        band->enabled = false;
    switch (reportState) {
    case state::CountDetails:
        for (Band *band : {&b.countHeading, &b.description, &b.system, &b.comments})
            band->enabled = true;
        break;
    case state::Characteristics:
        b.characteristicsHeading.enabled = true;
        for (Band &line : b.characteristics)
            line.enabled = true;
        b.vaf.enabled = true;
        break;
    case state::SummaryCaptions:
    case state::SummaryRows:
        b.summary.enabled = true;
        break;
    case state::TotalsHeading:
    case state::TotalsAddedChanged:
    case state::TotalsDeleted:
    case state::TotalsOverall:
    case state::EarlySizingHeading:
    case state::EarlySizingIndicative:
    case state::EarlySizingEstimated:
        b.totals.enabled = true;
        break;
    case state::FileDetails:
    case state::TransDetails:
        b.detail.enabled = true;
        break;
    default:
        break;
    }
    // A pending spacer shows with exactly one record and is then cleared, so the gap appears once,
    // before the first totals line or the early sizing heading.
    if (m_spacerPending) {
        b.spacer.enabled = true;
        m_spacerPending = false;
    }
}

// Takes the state that PrepareRecord chose last time and logs it. A page break the previous record
// asked for is applied before the bands are enabled, so the new section starts on the new page.
// Returns false at End, with all chain bands disabled.
bool TPrintCountForm::NeedData()
{
    m_reportState = m_nextReportState;
    m_stateLog << m_reportState;
    if (m_newPagePending) {
        m_newPagePending = false;
        m_engine.NewPage();
    }
    EnableFor(m_reportState);
    if (m_reportState == state::End)
        return false;
    PrepareRecord();
    return true;
}

// Fills the enabled bands for the current state and sets m_nextReportState; summary, totals and
// detail records choose their next state themselves, and any other state leads to End.
void TPrintCountForm::PrepareRecord()
{
    switch (m_reportState) {
    case state::CountDetails:
        PrepareCountDetails();
        m_nextReportState = state::Characteristics;
        break;
    case state::Characteristics:
        PrepareCharacteristics();
        m_nextReportState = state::SummaryCaptions;
        // The summary starts on a new page; the next NeedData applies the break.
        m_newPagePending = true;
        break;
    case state::SummaryCaptions:
    case state::SummaryRows:
        PrepareSummaryRecord();
        break;
    case state::TotalsHeading:
    case state::TotalsAddedChanged:
    case state::TotalsDeleted:
    case state::TotalsOverall:
    case state::EarlySizingHeading:
    case state::EarlySizingIndicative:
    case state::EarlySizingEstimated:
        PrepareTotalsRecord();
        break;
    case state::FileDetails:
    case state::TransDetails:
        PrepareDetailRecord();
        break;
    default:
        m_nextReportState = state::End;
        break;
    }
}

// A captions record always comes first and resets the row index; rows then print one per record
// while any remain. With three rows the states run captions, rows 0, 1 and 2, then TotalsHeading
// with a spacer. With no rows, the captions go straight to the totals.
void TPrintCountForm::PrepareSummaryRecord()
{
    const bool captions = m_reportState == state::SummaryCaptions;
    if (captions) {
        PrepareSummaryLine(m_data.summaryCaptions, true);
        m_summaryRow = 0;
    } else {
        // value() yields an empty list for an index past the end, which PrepareSummaryLine pads to
        // five empty cells.
        PrepareSummaryLine(m_data.summaryRows.value(m_summaryRow), false);
        ++m_summaryRow;
    }
    if (m_summaryRow < m_data.summaryRows.size()) {
        m_nextReportState = state::SummaryRows;
    } else {
        m_nextReportState = state::TotalsHeading;
        m_spacerPending = true;
    }
}

// Each totals state prints one line and names the next. Heading lines fill only the first cell,
// underlined; figure lines give caption, figure, factor caption, factor and result.
void TPrintCountForm::PrepareTotalsRecord()
{
    const ReportTotals &t = m_data.totals;
    switch (m_reportState) {
    case state::TotalsHeading:
        PrepareTotalsLine({QStringLiteral("Totals:"), {}, {}, {}, {}}, true);
        m_nextReportState = state::TotalsAddedChanged;
        break;
    case state::TotalsAddedChanged:
        PrepareTotalsLine({QStringLiteral("Total Added and Changed (After):"), t.unadjustedAddedChanged,
                           QStringLiteral("x VAF (After):"), t.vafAfter, t.adjustedAddedChanged},
                          false);
        m_nextReportState = state::TotalsDeleted;
        break;
    case state::TotalsDeleted:
        PrepareTotalsLine({QStringLiteral("Total Deleted:"), t.unadjustedDeleted, QStringLiteral("x VAF (Before):"),
                           t.vafBefore, t.adjustedDeleted},
                          false);
        m_nextReportState = state::TotalsOverall;
        break;
    case state::TotalsOverall:
        PrepareTotalsLine({QStringLiteral("Total Unadjusted FPs:"), t.unadjustedTotal,
                           QStringLiteral("Total Adjusted FPs"), QStringLiteral(" "), t.adjustedTotal},
                          false);
        // The early sizing block comes only when the data has estimates; otherwise the details
        // follow directly.
        if (m_data.earlySizing) {
            m_nextReportState = state::EarlySizingHeading;
            m_spacerPending = true;
        } else {
            endTotals();
        }
        break;
    // The early estimates: one block below the totals.
    case state::EarlySizingHeading:
        PrepareTotalsLine({QStringLiteral("Early Sizing:"), {}, {}, {}, {}}, true);
        m_nextReportState = state::EarlySizingIndicative;
        break;
    case state::EarlySizingIndicative:
        PrepareTotalsLine({QStringLiteral("Indicative Size:"), m_data.earlySizing->indicative,
                           QStringLiteral("Detailed / Indicative:"), m_data.earlySizing->indicativeRatio, {}},
                          false);
        m_nextReportState = state::EarlySizingEstimated;
        break;
    // Only EarlySizingEstimated reaches here, and only after TotalsOverall found earlySizing set.
    default:
        PrepareTotalsLine({QStringLiteral("Estimated Size:"), m_data.earlySizing->estimated,
                           QStringLiteral("Detailed / Estimated:"), m_data.earlySizing->estimatedRatio, {}},
                          false);
        endTotals();
        break;
    }
}

// Moves on to the file details on a new page, starting from the first node.
void TPrintCountForm::endTotals()
{
    m_nextReportState = state::FileDetails;
    m_newPagePending = true;
    m_reportNode = 0;
}

// Prints one node per record from the file or transaction list. After the last file, the
// transaction details follow on a new page from node 0; after the last transaction, the report
// ends.
void TPrintCountForm::PrepareDetailRecord()
{
    const bool files = m_reportState == state::FileDetails;
    const QList<ReportNode> &nodes = files ? m_data.files : m_data.transactions;
    // An empty tree still prints its one blank line.
    PrepareDetailLine(m_reportNode < nodes.size() ? &nodes[m_reportNode] : nullptr, files);
    ++m_reportNode;
    // With no nodes the index is 1 after the blank line, which is not below 0, so the section ends
    // after that one record.
    if (m_reportNode < nodes.size())
        return;
    if (files) {
        m_nextReportState = state::TransDetails;
        m_newPagePending = true;
        m_reportNode = 0;
    } else {
        m_nextReportState = state::End;
    }
}

// Fills the description, system and comment bands. Values start at 150 and are elided or wrapped
// to w - 160, ending 10 short of the band's right edge.
void TPrintCountForm::PrepareCountDetails()
{
    const double w = m_engine.bandWidth();
    Bands &b = *m_bands;
    const auto labelled = [w](Band &band, const QString &caption, const QString &value) {
        band.Clear();
        band.AddText(32, 8, caption);
        band.AddText(150, 8, TBandEngine::Elide(value, w - 150 - 10));
    };
    labelled(b.description, QStringLiteral("Description:"), m_data.description);
    labelled(b.system, QStringLiteral("System:"), m_data.system);
    b.comments.Clear();
    b.comments.AddText(32, 8, QStringLiteral("Comments:"));
    // Comment lines are joined by line breaks and wrapped inside the 126-high band.
    BandItem &notes = b.comments.AddText(150, 5, m_data.comments.join(QLatin1Char('\n')), w - 150 - 10);
    notes.wrap = true;
}

// Line i shows value i on the left and value i + 7 on the right, so the seven lines cover values 0
// to 13. Each figure is a right-aligned cell ending at 251, or at 527 or 528.
void TPrintCountForm::PrepareCharacteristics()
{
    Bands &b = *m_bands;
    const Characteristics &values = m_data.characteristics;
    for (int i = 0; i < int(kCharacteristicsLines.size()); ++i) {
        Band &line = b.characteristics[i];
        line.Clear();
        line.AddText(32, 8, QString::fromLatin1(kCharacteristicsLines[i].left));
        line.AddText(251 - kRightCellWidth, 8, QString::number(values[i]), kRightCellWidth, TextAlign::Right);
        line.AddText(304, 8, QString::fromLatin1(kCharacteristicsLines[i].right));
        const double rightEnd = i < 2 ? 527 : 528;
        line.AddText(rightEnd - kRightCellWidth, 8, QString::number(values[i + 7]), kRightCellWidth,
                     TextAlign::Right);
    }
    b.vaf.Clear();
    b.vaf.AddText(32, 8, QStringLiteral("VAF:"));
    // The factor comes from storedCharacteristics, not from the characteristics shown above, and
    // prints with two decimals, e.g. 1.07.
    const double vaf = ValueAdjustmentFactor(m_data.storedCharacteristics);
    b.vaf.AddText(233 - kRightCellWidth, 8, QString::number(vaf, 'f', 2), kRightCellWidth, TextAlign::Right);
}

// Places the five cells of a summary line by the column table of the summary mode; underlined is
// set for the captions line.
void TPrintCountForm::PrepareSummaryLine(const QStringList &row, bool underlined)
{
    Band &band = m_bands->summary;
    band.Clear();
    // An out-of-range mode is clamped: mode 7 uses the fourth table, a negative one the first.
    const auto &places = kSummaryCells[std::clamp(m_data.summaryMode, 0, 3)];
    // As many cells as the list has columns, at most five.
    QStringList cells = row.mid(0, 5);
    while (cells.size() < 5)
        cells << QString();
    // Where each column starts: a right-aligned one as far left as its text
    // or its caption reaches, so a left-aligned cell is cut before both.
    QList<double> starts = {10};
    // In mode 0, cell 2 ends at 425. If its text or its caption is 60 wide, it starts at 365, so
    // the left-aligned cell 1 at 250 is elided to 365 - 8 - 250 = 107.
    for (int i = 0; i < 4; ++i) {
        const double widest = std::max(TBandEngine::TextWidth(cells[i + 1]),
                                       TBandEngine::TextWidth(m_data.summaryCaptions.value(i + 1)));
        starts << (places[i].right ? places[i].x - widest : places[i].x);
    }
    // Cell 0 always starts at 10; cells 1 to 4 take their table place, and a right-aligned cell is
    // a 100-wide box ending at x.
    for (int i = 0; i < 5; ++i) {
        const bool right = i > 0 && places[i - 1].right;
        const double x = i == 0 ? 10 : places[i - 1].x;
        QString text = cells[i];
        // Only left-aligned cells before the last are elided; right-aligned cells keep their full
        // text.
        if (!right && i < 4)
            text = TBandEngine::Elide(text, starts[i + 1] - kCellGap - x);
        BandItem &item = right ? band.AddText(x - kRightCellWidth, kSummaryTextTop, text, kRightCellWidth,
                                              TextAlign::Right)
                               : band.AddText(x, kSummaryTextTop, text);
        item.underline = underlined;
    }
}

// Lays out one totals line: captions are elided to their room, figures right-aligned to fixed
// ends.
void TPrintCountForm::PrepareTotalsLine(const QStringList &cells, bool underlined)
{
    Band &band = m_bands->totals;
    band.Clear();
    // Captions start at their place, figures end at theirs.
    const double w = m_engine.bandWidth();
    const auto caption = [&](double x, double room, const QString &text) {
        band.AddText(x, kTotalsTextTop, TBandEngine::Elide(text, room)).underline = underlined;
    };
    const auto figure = [&](double end, const QString &text) {
        band.AddText(end - kRightCellWidth, kTotalsTextTop, text, kRightCellWidth, TextAlign::Right).underline =
            underlined;
    };
    // The first caption gets 240 - 8 - 10 = 222 of room from x 10; the first figure ends at 290.
    caption(10, 240 - kCellGap - 10, cells.value(0));
    figure(kTotalsFigureEnd, cells.value(1));
    caption(325, kTotalsFactorCaptionRoom, cells.value(2));
    figure(kTotalsFactorEnd, cells.value(3));
    // The last figure ends at w - kRuleInset, under the FP column and at the end of the rules.
    figure(w - kRuleInset, cells.value(4));
}

// Picks a detail line's icon. Transaction indices go input 0, output 1, inquiry 2, group 3, and
// the unchanged variants add 4. File indices go internal 0, external 1, and the unchanged variants
// add 2.
QImage TPrintCountForm::Picture(const ReportNode &node, bool files) const
{
    int index = 0;
    bool group = false;
    if (files) {
        index = node.type == code::FileInternal ? 0 : 1;
    } else if (node.type == code::TransInput) {
        index = 0;
    } else if (node.type == code::TransOutput) {
        index = 1;
    } else if (node.type == code::TransInquiry) {
        index = 2;
    } else {
        index = 3;
        group = true;
    }
    // An item counts as unchanged only in an enhancement count: a group when its value is 0, any
    // other item when its change type is none.
    const bool unchanged = m_data.countType == code::CountEnhancement
                           && (group ? node.value == 0 : node.changeType == code::ChangeNone);
    const QList<QImage> &images = files ? m_fileImages : m_transImages;
    // An unchanged external file takes image 1 + 2 = 3; an index past the list yields a null
    // image.
    return images.value(unchanged ? index + (files ? 2 : 4) : index);
}

// Fills the detail band for one node, or leaves it empty for null.
void TPrintCountForm::PrepareDetailLine(const ReportNode *node, bool files)
{
    const double w = m_engine.bandWidth();
    Band &band = m_bands->detail;
    band.Clear();
    // Reset before the null return, so a blank line never holds the next line on its page.
    band.keepWithNext = false;
    if (!node)
        return;
    const double typeX = w - 220;
    // Each tree level indents icon and description by 15: at depth 2 the icon stands at 115 and
    // the description at 135, elided to end 10 before the Type column.
    const double descriptionX = m_descriptionBase + m_indentStep * node->depth;
    // Any transaction type other than input, output or inquiry is a group, as in TransTypeShort.
    const bool group = !files && node->type != code::TransInput && node->type != code::TransOutput
                       && node->type != code::TransInquiry;
    // A group heading does not end a page without its first item.
    band.keepWithNext = group;
    band.AddText(kIdX, kDetailTextTop, files ? FileTagText(node->tag) : TransTagText(node->tag));
    band.AddPicture(m_iconBase + m_indentStep * node->depth, kDetailIconTop, Picture(*node, files));
    band.AddText(descriptionX, kDetailTextTop, TBandEngine::Elide(node->description, typeX - 10 - descriptionX));
    band.AddText(typeX, kDetailTextTop,
                 files ? (node->type == code::FileInternal ? QStringLiteral("ILF") : QStringLiteral("EIF"))
                       : TransTypeShort(node->type));
    // Groups leave complexity and change empty but still show their value.
    band.AddText(w - 180, kDetailTextTop, group ? QString() : ComplexityShort(node->complexity));
    band.AddText(w - 90, kDetailTextTop, group ? QString() : ChangeShort(node->changeType));
    band.AddText(w - kRuleInset - kRightCellWidth, kDetailTextTop, QString::number(node->value), kRightCellWidth,
                 TextAlign::Right);
}

} // namespace qm::report
