// The count report laid out without any window: the sequence of records and
// page breaks, where every band and text stands, and what is printed for the
// awkward counts (empty trees, empty summary, enhancement groups, filter).

#include "report/printcountform.h"
#include "report/reportrun.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::report;

namespace {

// Width of every band, which these tests treat as pixels at 96 dpi. Most x positions below are
// derived from it: the rules end at kW - 10 = 708, the type column starts at kW - 220 = 498, and
// descriptions must end by kW - 230 = 488.
constexpr double kW = 718;

// Builds a Characteristics value with every entry set to the same number. With 3 everywhere, the
// seven characteristics lines show two values each, 14 in all, summing to 42.
Characteristics AllOf(int value)
{
    Characteristics c;
    c.fill(value);
    return c;
}

// Baseline count that lays out as exactly four pages: General, Summary, File Details and
// Transaction Details. It has two top-level files and a transaction group (depth 0) holding two
// depth-1 inputs. Many tests copy it and change one field.
CountReportData SmallCount()
{
    CountReportData d;
    d.caption = QStringLiteral("Quillmark - C00000003:Payroll");
    d.countType = QStringLiteral("B");
    d.description = QStringLiteral("Payroll");
    d.system = QStringLiteral("PAY");
    d.comments = {QStringLiteral("First line"), QStringLiteral("Second line")};
    d.characteristics = AllOf(3);
    d.storedCharacteristics = AllOf(3);
    d.summaryMode = 0;
    d.summaryCaptions = {"Type", "Change Type", "Count", "UnAdjusted FP", "Adjusted FP"};
    d.summaryRows = {{"Transactions - External Input", "Add", "2", "8", "8.6"},
                     {"Files - Internal Logical File", "Add", "1", "10", "10.7"}};
    // Eight total strings; the totals lines later show 18, 19, 0, 1.07 and 1.00 from these.
    d.totals = {"18", "19", "0", "0", "18", "19", "1.07", "1.00"};
    d.files = {{1, 0, "Employee master", "I", "2", "A", 10}, {2, 0, "Tax tables", "E", "1", "A", 5}};
    d.transactions = {{1, 0, "Employees", "G", "0", "A", 8},
                      {2, 1, "Add employee", "I", "2", "A", 4},
                      {3, 1, "Change employee", "I", "2", "A", 4}};
    return d;
}

// Returns the first text item whose text matches exactly, or null when the band itself is null.
// This lets callers chain it onto First() on a band that may be absent.
const BandItem *TextItem(const PlacedBand *band, const QString &text)
{
    if (!band)
        return nullptr;
    for (const BandItem &item : band->items)
        if (item.kind == BandItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

// First band of the given name on the page, or null when the page has none.
const PlacedBand *First(const ReportPage &page, const QString &name)
{
    const QList<const PlacedBand *> found = page.Find(name);
    return found.isEmpty() ? nullptr : found.first();
}

// Band names in placement order, used to check the exact sequence of bands on a page.
QStringList BandNames(const ReportPage &page)
{
    QStringList names;
    for (const PlacedBand &band : page.bands)
        names << band.name;
    return names;
}

// Section title of a page, read from the page header's text item at x 10, y 32. This is the text
// the tests compare with "General", "Summary" and so on. Returns an empty string when no item sits
// there.
QString Section(const ReportPage &page)
{
    const PlacedBand *header = First(page, "PageHeader");
    for (const BandItem &item : header->items)
        if (item.kind == BandItem::Kind::Text && item.y == 32 && item.x == 10)
            return item.text;
    return {};
}

// The texts of a band in the order they were added.
QStringList Texts(const PlacedBand *band)
{
    QStringList texts;
    for (const BandItem &item : band->items)
        if (item.kind == BandItem::Kind::Text)
            texts << item.text;
    return texts;
}

// A 16 by 16 icon of one colour. The enhancement test later reads back pixel (8, 8) to tell which
// picture a detail line received.
QIcon Solid(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

class TestCountReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arialIsLiberationSans();
    void pageOfA4();
    void statesAndPageBreaks();
    void generalBands();
    void detailLines_data();
    void detailLines();
    void summaryLines_data();
    void summaryLines();
    void longTextsStayInTheirColumns_data();
    void longTextsStayInTheirColumns();
    void emptySummaryGoesStraightToTotals();
    void emptyTrees_data();
    void emptyTrees();
    void enhancementPictures();
    void filterMarkOnEveryPage();
    void heldValuesAndStoredVaf_data();
    void heldValuesAndStoredVaf();
    void fullPageRepeatsHeader_data();
    void fullPageRepeatsHeader();
    void breakInsideCharacteristicsNamesSummary();
    void commentsLongerThanAPage();
    void megabyteMemos_data();
    void megabyteMemos();
    void paintsOnImageAndPdf();
    void runsFromTheEventLoop();
    void cancelStopsTheRun();
};

void TestCountReport::initTestCase()
{
    // Stops the whole run early when the base font resolves to no family, since every position
    // below depends on text widths.
    QVERIFY2(QFontInfo(TBandEngine::BaseFont()).family() != QString(), "no font installed");
}

void TestCountReport::arialIsLiberationSans()
{
    // Metric-compatible with Arial, so the layout wraps as designed.
    QCOMPARE(QFontInfo(TBandEngine::BaseFont()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(TBandEngine::BaseFont()).pixelSize(), 13);
}

void TestCountReport::pageOfA4()
{
    const QSizeF printable = PrintableSize(ReportPageLayout());
    TPrintCountForm form(SmallCount());
    QCOMPARE(form.engine().bandWidth(), kW);
    // 277 mm at 96 dpi is 277 / 25.4 * 96, about 1046.93 pixels. The painting test sizes its image
    // to 1047 to match.
    QVERIFY(qAbs(printable.height() - 277 / 25.4 * 96) < 0.01);
    // The window title is prefixed with "Quillmark:" in front of the caption.
    QCOMPARE(form.ReportTitle(), QStringLiteral("Quillmark:Quillmark - C00000003:Payroll"));
}

void TestCountReport::statesAndPageBreaks()
{
    TPrintCountForm form(SmallCount());
    const QList<ReportPage> pages = form.LayoutAll();
    // Expected order of states logged while laying out SmallCount, ending in 9999. A repeated
    // value means that state was logged more than once.
    const QList<int> states = {10, 20, 300, 400, 400, 500, 600, 700, 800, 1000, 1000, 1500, 1500, 1500, 9999};
    QCOMPARE(form.StateLog(), states);
    QCOMPARE(pages.size(), 4);
    const QStringList sections = {"General", "Summary", "File Details", "Transaction Details"};
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pages[i].number, i + 1);
        QCOMPARE(Section(pages[i]), sections[i]);
        // Column headings only over the detail sections.
        const QStringList headings = Texts(First(pages[i], "ColumnHeadings"));
        // On the General and Summary pages the ColumnHeadings band still exists but holds six
        // empty texts, so the join gives five separators. The detail pages carry the six real
        // headings.
        QCOMPARE(headings.join("|"), i < 2 ? QString("|||||") : QString("Id|Description|Type|Complexity|Change|FP"));
        // Each footer prints its own page number, 1 to 4.
        QVERIFY(TextItem(First(pages[i], "PageFooter"), QString::number(i + 1)));
    }
    // The General page holds its fixed bands in this exact order, with seven characteristics lines
    // before the VAF line.
    QCOMPARE(BandNames(pages[0]),
             QStringList({"PageHeader", "ColumnHeadings", "CountDetailsHeading", "Description", "System", "Comments",
                          "CharacteristicsHeading", "Characteristics1", "Characteristics2", "Characteristics3",
                          "Characteristics4", "Characteristics5", "Characteristics6", "Characteristics7", "VafLine",
                          "PageFooter"}));
    // The Summary page has the captions line plus the two data rows, giving three SummaryLines. A
    // spacer follows, then four totals lines.
    QCOMPARE(BandNames(pages[1]), QStringList({"PageHeader", "ColumnHeadings", "SummaryLine", "SummaryLine",
                                               "SummaryLine", "Spacer", "TotalsLine", "TotalsLine", "TotalsLine",
                                               "TotalsLine", "PageFooter"}));
    // One detail line per node: two files, and the group plus its two children for transactions.
    QCOMPARE(pages[2].Find("DetailLine").size(), 2);
    QCOMPARE(pages[3].Find("DetailLine").size(), 3);
}

void TestCountReport::generalBands()
{
    TPrintCountForm form(SmallCount());
    const ReportPage page = form.LayoutAll().first();
    const PlacedBand *header = First(page, "PageHeader");
    // The header fills 0 to 75, and the column headings band starts right at its bottom.
    QCOMPARE(header->top, 0.0);
    QCOMPARE(header->height, 75.0);
    const BandItem *title = TextItem(header, "Count:Quillmark - C00000003:Payroll");
    QVERIFY(title);
    QCOMPARE(QPointF(title->left, title->y), QPointF(10, 8));
    const BandItem &rule = *std::find_if(header->items.begin(), header->items.end(),
                                         [](const BandItem &i) { return i.kind == BandItem::Kind::Line; });
    // The header rule runs from x 10 to kW - 10 at y 64, so its width is 698.
    QCOMPARE(QRectF(rule.x, rule.y, rule.width, 0), QRectF(10, 64, kW - 20, 0));
    QCOMPARE(First(page, "ColumnHeadings")->top, 75.0);

    // Bands follow one another from below the headings.
    const QList<std::pair<QString, double>> tops = {
        {"CountDetailsHeading", 125}, {"Description", 155},  {"System", 185},
        {"Comments", 215},            {"CharacteristicsHeading", 341}, {"Characteristics1", 381},
        {"Characteristics7", 561},    {"VafLine", 591}};
    for (const auto &[name, top] : tops)
        QCOMPARE(First(page, name)->top, top);

    QCOMPARE(TextItem(First(page, "CountDetailsHeading"), "Summary:")->underline, true);
    QCOMPARE(TextItem(First(page, "Description"), "Payroll")->left, 150.0);
    QCOMPARE(TextItem(First(page, "System"), "PAY")->y, 8.0);
    const BandItem *comment = TextItem(First(page, "Comments"), "Second line");
    // The second comment line sits one line height below the first, which starts at y 5. Both
    // lines start at x 150.
    QCOMPARE(QPointF(comment->left, comment->y), QPointF(150, 5 + TBandEngine::LineHeight()));
    QVERIFY(TextItem(First(page, "CharacteristicsHeading"), "General System  Characteristics")->underline);

    // Values end where their column ends; line 1 and 2 a pixel earlier.
    for (int line = 1; line <= 7; ++line) {
        const PlacedBand *band = First(page, QString("Characteristics%1").arg(line));
        const QList<BandItem> &items = band->items;
        QCOMPARE(items[0].left, 32.0);
        QCOMPARE(items[1].x + items[1].width, 251.0);
        QCOMPARE(items[2].left, 304.0);
        QCOMPARE(items[3].x + items[3].width, line <= 2 ? 527.0 : 528.0);
        QCOMPARE(items[1].text, QString("3"));
    }
    QCOMPARE(Texts(First(page, "Characteristics4"))[0], QString("Heavily used configuration:"));
    const BandItem *vaf = TextItem(First(page, "VafLine"), "1.07");
    QVERIFY(vaf);
    // The VAF figure is right-aligned to end at x 233, so its left edge is 233 minus the width of
    // "1.07".
    QVERIFY(qAbs(vaf->left + TBandEngine::TextWidth("1.07") - 233) < 0.01);

    const PlacedBand *footer = First(page, "PageFooter");
    // The footer's bottom edge coincides with the page height, so the footer is anchored to the
    // page bottom rather than following the last band.
    QCOMPARE(footer->top + footer->height, form.engine().pageHeight());
    QCOMPARE(TextItem(footer, "Page No:")->left, 10.0);
    QCOMPARE(TextItem(footer, "1")->left, 80.0);
    QCOMPARE(TextItem(footer, "1")->y, 16.0);
}

void TestCountReport::detailLines_data()
{
    QTest::addColumn<bool>("files");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("complexity");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("texts");

    // Rows give the node type, complexity and change codes and the six expected texts. The Id is F
    // or T followed by the zero-padded id 7. An unknown complexity such as "x" prints nothing, an
    // unknown change such as "?" prints "None", and a group prints neither.
    QTest::newRow("internal file") << true << 0 << "I" << "2" << "A"
                                   << QStringList{"F00000007", "Item", "ILF", "Average", "Add", "9"};
    QTest::newRow("external file") << true << 0 << "E" << "0" << "N"
                                   << QStringList{"F00000007", "Item", "EIF", "Not Assign.", "None", "9"};
    QTest::newRow("input, depth 1") << false << 1 << "I" << "1" << "M"
                                    << QStringList{"T00000007", "Item", "EI", "Low", "Modify", "9"};
    QTest::newRow("output, depth 2") << false << 2 << "O" << "3" << "D"
                                     << QStringList{"T00000007", "Item", "EO", "High", "Delete", "9"};
    QTest::newRow("inquiry, depth 3") << false << 3 << "Q" << "x" << "?"
                                      << QStringList{"T00000007", "Item", "EQ", "", "None", "9"};
    QTest::newRow("group") << false << 1 << "G" << "2" << "A"
                           << QStringList{"T00000007", "Item", "GRP", "", "", "9"};
}

void TestCountReport::detailLines()
{
    QFETCH(bool, files);
    QFETCH(int, depth);
    QFETCH(QString, type);
    QFETCH(QString, complexity);
    QFETCH(QString, change);
    QFETCH(QStringList, texts);

    // Replaces either the file tree or the transaction tree with the single node, so it lands on
    // page index 2 or 3.
    CountReportData d = SmallCount();
    const ReportNode node{7, depth, "Item", type, complexity, change, 9};
    (files ? d.files : d.transactions) = {node};
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    const PlacedBand *line = First(pages[files ? 2 : 3], "DetailLine");
    QCOMPARE(Texts(line), texts);
    // Texts start at their column, the figure ends at the rules' end; the Id
    // and the figure line up with their headings.
    const QList<double> lefts = {10, 105.0 + 15 * depth, kW - 220, kW - 180, kW - 90};
    QList<double> seen;
    for (const BandItem &item : line->items)
        if (item.kind == BandItem::Kind::Text)
            seen << item.left;
    QCOMPARE(seen.mid(0, 5), lefts);
    QCOMPARE(seen[5] + TBandEngine::TextWidth("9"), kW - 10);
    const QList<BandItem> headings = First(pages[files ? 2 : 3], "ColumnHeadings")->items;
    QCOMPARE(headings[0].left, seen[0]);
    QCOMPARE(headings[5].text, QString("FP"));
    QCOMPARE(headings[5].left + TBandEngine::TextWidth("FP"), kW - 10);
    // The tree picture sits 20 pixels left of the description at every depth. At depth 3 that is x
    // 130, against a description at 150.
    const auto picture = std::find_if(line->items.begin(), line->items.end(),
                                      [](const BandItem &i) { return i.kind == BandItem::Kind::Picture; });
    QCOMPARE(picture->x, 85.0 + 15 * depth);
    if (depth == 3) {
        QCOMPARE(picture->x, 130.0);
        QCOMPARE(lefts[1], 150.0);
    }
}

void TestCountReport::summaryLines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("row");
    // Per cell: where it starts (left-aligned) or ends (right-aligned);
    // a negative number marks an end.
    QTest::addColumn<QList<double>>("anchors");

    QTest::newRow("type / change type") << 0 << QStringList{"Files - External Interface File", "Add", "1", "5", "5.3"}
                                        << QList<double>{10, 250, -425, -575, -708};
    QTest::newRow("breakdown") << 1 << QStringList{"Trans.", "Payroll run", "4", "21", "22.4"}
                               << QList<double>{10, 120, -400, -525, -650};
    QTest::newRow("type") << 2 << QStringList{"Transactions - External Input", "4", "17", "18.1"}
                          << QList<double>{10, -275, -425, -550, -650};
    QTest::newRow("change type") << 3 << QStringList{"Add", "16", "70", "74.9"}
                                 << QList<double>{10, -150, -300, -400, -500};
}

void TestCountReport::summaryLines()
{
    QFETCH(int, mode);
    QFETCH(QStringList, row);
    QFETCH(QList<double>, anchors);

    CountReportData d = SmallCount();
    d.summaryMode = mode;
    // Captions are set to as many as the row has cells, so modes 2 and 3 have four captions and
    // four data cells.
    d.summaryCaptions = QStringList(row.size(), "Caption");
    d.summaryRows = {row};
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    const QList<const PlacedBand *> lines = pages[1].Find("SummaryLine");
    // The first SummaryLine holds the captions and the second holds the single data row.
    QCOMPARE(lines.size(), 2);
    const QList<BandItem> &items = lines[1]->items;
    // Every mode produces five items per line; with four columns the last one is empty text.
    QCOMPARE(items.size(), 5);
    QStringList expected = row;
    // A list of four columns leaves the fifth cell empty.
    while (expected.size() < 5)
        expected << QString();
    QCOMPARE(Texts(lines[1]), expected);
    for (int i = 0; i < 5; ++i) {
        if (anchors[i] >= 0)
            QCOMPARE(items[i].left, anchors[i]);
        else if (!items[i].text.isEmpty())
            QVERIFY2(qAbs(items[i].left + TBandEngine::TextWidth(items[i].text) + anchors[i]) < 0.01,
                     qPrintable(items[i].text));
        // Only the captions line is underlined; the data line is not.
        QVERIFY(!items[i].underline);
        QVERIFY(lines[0]->items[i].underline);
    }
}

void TestCountReport::longTextsStayInTheirColumns_data()
{
    // Where the page holding the text is, which band, and where its column
    // ends: before the type column, or before the next column's caption
    // ("Count" is wider than the figure under it).
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("band");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("end");
    QTest::newRow("file") << 2 << "DetailLine" << 0 << kW - 230;
    QTest::newRow("transaction at depth 3") << 3 << "DetailLine" << 0 << kW - 230;
    QTest::newRow("breakdown description") << 1 << "SummaryLine" << 1 << 400 - TBandEngine::TextWidth("Count") - 8;
    QTest::newRow("type") << 1 << "SummaryLine" << 0 << 250.0 - 8;
}

void TestCountReport::longTextsStayInTheirColumns()
{
    QFETCH(int, page);
    QFETCH(QString, band);
    QFETCH(int, mode);
    QFETCH(double, end);
    // 170 characters, far wider than any column, so each placement must cut it.
    const QString text = QString("Long description ").repeated(10);
    CountReportData d = SmallCount();
    d.summaryMode = mode;
    d.summaryCaptions = {"Type", "Description", "Count", "UnAdjusted FP", "Adjusted FP"};
    d.summaryRows = {mode == 1 ? QStringList{"Trans. - EI", text, "1", "3", "3.2"}
                               : QStringList{text, "Add", "1", "3", "3.2"}};
    d.files[0].description = text;
    // The third transaction becomes a depth-3 node, so its description starts further right but
    // must still stop at 488.
    d.transactions[2] = {3, 3, text, "I", "2", "A", 4};
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    const BandItem *cut = nullptr;
    // Keeps the last matching item found on the page.
    for (const PlacedBand *placed : pages[page].Find(band))
        for (const BandItem &item : placed->items)
            if (item.text.startsWith("Long"))
                cut = &item;
    QVERIFY(cut);
    // A cut text ends with the single-character ellipsis U+2026. What precedes it is an unchanged
    // prefix of the original.
    QVERIFY2(cut->text.endsWith(QChar(0x2026)), qPrintable(cut->text));
    QVERIFY(text.startsWith(cut->text.chopped(1)));
    QVERIFY(cut->left + TBandEngine::TextWidth(cut->text) <= end);
}

void TestCountReport::emptySummaryGoesStraightToTotals()
{
    CountReportData d = SmallCount();
    d.summaryRows.clear();
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    // With no summary rows, the logged states go from 300 straight to 500 and 600; both 400
    // entries that SmallCount logs disappear.
    QCOMPARE(form.StateLog().mid(2, 3), QList<int>({300, 500, 600}));
    // Only the captions SummaryLine remains, followed directly by the spacer and totals.
    QCOMPARE(BandNames(pages[1]).mid(2, 3), QStringList({"SummaryLine", "Spacer", "TotalsLine"}));
    const QList<const PlacedBand *> totals = pages[1].Find("TotalsLine");
    // The first totals line holds only the underlined "Totals:" heading and four empty cells.
    QCOMPARE(Texts(totals[0]), QStringList({"Totals:", "", "", "", ""}));
    QVERIFY(totals[0]->items[0].underline);
    QCOMPARE(Texts(totals[1]),
             QStringList({"Total Added and Changed (After):", "18", "x VAF (After):", "1.07", "19"}));
    QCOMPARE(Texts(totals[2]), QStringList({"Total Deleted:", "0", "x VAF (Before):", "1.00", "0"}));
    // The last line prints a single space in place of a VAF figure, keeping five cells.
    QCOMPARE(Texts(totals[3]), QStringList({"Total Unadjusted FPs:", "18", "Total Adjusted FPs", " ", "19"}));
    // Captions start at 10 and 325; the figures end at 290, 540 and the rule.
    for (const PlacedBand *line : totals.mid(1)) {
        const QList<BandItem> &items = line->items;
        QCOMPARE(items[0].left, 10.0);
        QCOMPARE(items[2].left, 325.0);
        const std::pair<int, double> figures[] = {{1, 290}, {3, 540}, {4, kW - 10}};
        for (const auto &[index, end] : figures) {
            const BandItem &figure = items[index];
            QCOMPARE(figure.left + TBandEngine::TextWidth(figure.text), end);
        }
    }
}

void TestCountReport::emptyTrees_data()
{
    QTest::addColumn<bool>("noFiles");
    QTest::newRow("no files") << true;
    QTest::newRow("no transactions") << false;
}

void TestCountReport::emptyTrees()
{
    QFETCH(bool, noFiles);
    CountReportData d = SmallCount();
    (noFiles ? d.files : d.transactions).clear();
    // The emptied section still gets its own page with a heading, so the count stays at four
    // pages.
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    QCOMPARE(pages.size(), 4);
    const ReportPage &empty = pages[noFiles ? 2 : 3];
    QCOMPARE(Section(empty), noFiles ? QString("File Details") : QString("Transaction Details"));
    const QList<const PlacedBand *> lines = empty.Find("DetailLine");
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0]->items.isEmpty());
    QCOMPARE(lines[0]->height, 20.0);
    QCOMPARE(Section(pages[3]), QString("Transaction Details"));
    // The state whose count is checked is logged once when its tree is empty, whereas SmallCount
    // logs 1000 twice and 1500 three times.
    QCOMPARE(form.StateLog().count(noFiles ? 1000 : 1500), 1);
}

void TestCountReport::enhancementPictures()
{
    CountReportData d = SmallCount();
    d.countType = "E";
    // Eight transaction pictures and four file pictures, each a distinct solid colour, so the
    // index each line uses can be read back from its colour.
    for (const QColor c : {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::darkRed, Qt::darkGreen, Qt::darkBlue,
                            Qt::darkYellow})
        d.transPictures << Solid(c);
    for (const QColor c : {Qt::cyan, Qt::magenta, Qt::darkCyan, Qt::darkMagenta})
        d.filePictures << Solid(c);
    // A group whose children are all unchanged holds 0.
    d.transactions = {{1, 0, "Old group", "G", "0", "A", 0},
                      {2, 1, "Kept input", "I", "2", "N", 0},
                      {3, 0, "Live group", "G", "0", "A", 4},
                      {4, 1, "Changed input", "I", "2", "M", 4}};
    d.files = {{1, 0, "Kept file", "I", "1", "N", 0}, {2, 0, "New file", "E", "1", "A", 5}};
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    const auto colourOf = [](const PlacedBand *line) {
        for (const BandItem &item : line->items)
            if (item.kind == BandItem::Kind::Picture)
                return QColor(item.picture.pixel(8, 8));
        return QColor();
    };
    // Expected picture indexes for an enhancement count: the unchanged group gets index 7 (dark
    // yellow), the unchanged input 4, the live group 3 and the modified input 0. Both unchanged
    // lines print 0 as their figure.
    const QList<const PlacedBand *> trans = pages[3].Find("DetailLine");
    QCOMPARE(colourOf(trans[0]), QColor(Qt::darkYellow));
    QCOMPARE(Texts(trans[0]).last(), QString("0"));
    QCOMPARE(colourOf(trans[1]), QColor(Qt::darkRed));
    QCOMPARE(Texts(trans[1]).last(), QString("0"));
    QCOMPARE(colourOf(trans[2]), QColor(Qt::yellow));
    QCOMPARE(colourOf(trans[3]), QColor(Qt::red));
    // Files: the unchanged one uses index 2 (dark cyan) and the added one index 1 (magenta).
    const QList<const PlacedBand *> files = pages[2].Find("DetailLine");
    QCOMPARE(colourOf(files[0]), QColor(Qt::darkCyan));
    QCOMPARE(colourOf(files[1]), QColor(Qt::magenta));

    // A base count never uses the unchanged pictures.
    d.countType = "B";
    TPrintCountForm base(d);
    // With countType "B" the same unchanged group takes index 3 (yellow), like a live group.
    QCOMPARE(colourOf(base.LayoutAll()[3].Find("DetailLine")[0]), QColor(Qt::yellow));
}

void TestCountReport::filterMarkOnEveryPage()
{
    CountReportData d = SmallCount();
    d.filterActive = true;
    // 62 files: 43 fit on the first File Details page and 19 spill onto a second, giving five
    // pages in total.
    for (int i = 0; i < 60; ++i)
        d.files << ReportNode{100 + i, 0, "More", "I", "1", "A", 7};
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    QCOMPARE(pages.size(), 5);
    for (const ReportPage &page : pages) {
        const BandItem *top = TextItem(First(page, "PageHeader"), "Filter On");
        const BandItem *bottom = TextItem(First(page, "PageFooter"), "Filter On");
        QVERIFY(top && bottom);
        QVERIFY(top->bold && bottom->bold);
        // Both marks are right-aligned to end at kW - 160 + 112 = 670, at y 32 in the header and y
        // 16 in the footer, and are bold.
        QCOMPARE(QPointF(top->x + top->width, top->y), QPointF(kW - 160 + 112, 32));
        QCOMPARE(QPointF(bottom->x + bottom->width, bottom->y), QPointF(kW - 160 + 112, 16));
    }
    d.filterActive = false;
    TPrintCountForm plain(d);
    QVERIFY(!TextItem(First(plain.LayoutAll()[0], "PageHeader"), "Filter On"));
}

void TestCountReport::heldValuesAndStoredVaf_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<Characteristics>("stored");
    QTest::addColumn<QString>("vaf");
    // VAF is 0.65 + 0.01 times the sum of the 14 stored values. All 3 gives 42, so 1.07. Raising
    // three entries to 4 gives 45, so 1.10. All 0 gives 0.65.
    QTest::newRow("all 3 stored") << 5 << AllOf(3) << "1.07";
    Characteristics fortyFive = AllOf(3);
    fortyFive[0] = 4;
    fortyFive[1] = 4;
    fortyFive[2] = 4;
    QTest::newRow("summing to 45") << 0 << fortyFive << "1.10";
    QTest::newRow("all 0") << 4 << AllOf(0) << "0.65";
}

void TestCountReport::heldValuesAndStoredVaf()
{
    QFETCH(int, held);
    QFETCH(Characteristics, stored);
    QFETCH(QString, vaf);
    CountReportData d = SmallCount();
    d.characteristics = AllOf(held);
    d.storedCharacteristics = stored;
    d.description = "Renamed, not yet stored";
    d.totals.vafAfter = "1.1";
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    for (int line = 1; line <= 7; ++line) {
        const QStringList texts = Texts(First(pages[0], QString("Characteristics%1").arg(line)));
        // The characteristics lines show the held values in both value columns, whatever is
        // stored; only the VAF line uses the stored values.
        QCOMPARE(texts[1], QString::number(held));
        QCOMPARE(texts[3], QString::number(held));
    }
    QCOMPARE(Texts(First(pages[0], "VafLine")), QStringList({"VAF:", vaf}));
    // The description shows the current text even though it is not stored.
    QCOMPARE(Texts(First(pages[0], "Description"))[1], d.description);
    // The totals copy the text the count page shows.
    QCOMPARE(Texts(pages[1].Find("TotalsLine")[1])[3], QString("1.1"));
}

void TestCountReport::fullPageRepeatsHeader_data()
{
    // A group heading at the given line (none: -1), and how many lines the
    // first page of transactions holds.
    QTest::addColumn<int>("groupAt");
    QTest::addColumn<int>("firstPageLines");
    QTest::newRow("items only") << -1 << 43;
    // A group placed at index 42 would be the 43rd and last line on the page. It moves to the next
    // page, so the first page holds 42. At index 41 its first item still fits, so the page stays
    // at 43.
    QTest::newRow("group on the last line") << 42 << 42;
    QTest::newRow("group on the line before") << 41 << 43;
}

void TestCountReport::fullPageRepeatsHeader()
{
    QFETCH(int, groupAt);
    QFETCH(int, firstPageLines);
    CountReportData d = SmallCount();
    d.transactions.clear();
    // Nodes after the group are indented to depth 1 when a group exists, and all nodes are depth 0
    // otherwise.
    for (int i = 0; i < 100; ++i)
        d.transactions << ReportNode{i + 1, i > groupAt && groupAt >= 0 ? 1 : 0, QString("Trans %1").arg(i + 1),
                                     i == groupAt ? "G" : "I", "1", "A", 3};
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    // 871 pixels between headings and footer hold 43 lines of 20; a group
    // heading that would end the page starts the next one with its item.
    QCOMPARE(pages.size(), 6);
    QCOMPARE(pages[3].Find("DetailLine").size(), firstPageLines);
    if (groupAt >= 0) {
        const ReportPage &groupPage = pages[groupAt < firstPageLines ? 3 : 4];
        const QList<const PlacedBand *> lines = groupPage.Find("DetailLine");
        const auto heading = std::find_if(lines.begin(), lines.end(), [&](const PlacedBand *line) {
            return Texts(line).value(2) == "GRP";
        });
        // The group heading is never the last line on its page; its first child follows it on the
        // same page.
        QVERIFY(heading != lines.end() && heading + 1 != lines.end());
    }
    int lines = 0;
    // Every continuation page repeats the section title and the real column headings, and its
    // lines start again at 125.
    for (int p = 3; p < pages.size(); ++p) {
        QCOMPARE(Section(pages[p]), QString("Transaction Details"));
        QCOMPARE(Texts(First(pages[p], "ColumnHeadings")).first(), QString("Id"));
        const QList<const PlacedBand *> details = pages[p].Find("DetailLine");
        QVERIFY(details.last()->top + 20 <= First(pages[p], "PageFooter")->top);
        QCOMPARE(details.first()->top, 125.0);
        lines += details.size();
    }
    QCOMPARE(lines, 100);
    QCOMPARE(Texts(pages[5].Find("DetailLine").last()).first(), QString("T00000100"));
}

void TestCountReport::breakInsideCharacteristicsNamesSummary()
{
    // Comments long enough to push the characteristics lines over the page.
    CountReportData d = SmallCount();
    // 42 comment lines make the Comments band tall enough to push the VAF line past the first
    // page.
    d.comments.clear();
    for (int i = 0; i < 42; ++i)
        d.comments << QString("Note %1").arg(i + 1);
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    // The characteristics lines begin on page 1, and the VAF line carries over to page 2 under the
    // next section's title.
    QVERIFY(pages[0].Find("VafLine").isEmpty());
    QVERIFY(!pages[0].Find("Characteristics1").isEmpty());
    QCOMPARE(Section(pages[1]), QString("Summary"));
    QVERIFY(!pages[1].Find("VafLine").isEmpty());
    // The summary still starts a page of its own.
    QCOMPARE(Section(pages[2]), QString("Summary"));
    QCOMPARE(BandNames(pages[2])[2], QString("SummaryLine"));
}

void TestCountReport::commentsLongerThanAPage()
{
    CountReportData d = SmallCount();
    d.comments.clear();
    // 150 comment lines, more than one page can hold, so the Comments band is split across pages.
    for (int i = 0; i < 150; ++i)
        d.comments << QString("Remark %1").arg(i + 1);
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    QStringList printed;
    for (const ReportPage &page : pages)
        for (const PlacedBand *band : page.Find("Comments")) {
            // No piece of the split band may reach into the footer; 0.01 allows for rounding.
            QVERIFY(band->top + band->height <= First(page, "PageFooter")->top + 0.01);
            for (const BandItem &item : band->items)
                if (item.text.startsWith("Remark"))
                    printed << item.text;
        }
    // Every remark appears exactly once and in order across all the pieces.
    QCOMPARE(printed, d.comments);
    QVERIFY(pages.size() >= 6);
}

void TestCountReport::megabyteMemos_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("blank"); // between the words the lines end at
    QString words;
    // Zero-padded words of nine characters each, "w" plus seven digits plus a space, appended
    // until the text reaches 1 << 20 characters. The trailing space is then dropped. Every word
    // begins with "w0".
    for (int i = 0; words.size() < (1 << 20); ++i)
        words += QString("w%1 ").arg(i, 7, 10, QChar('0'));
    words.chop(1);
    QTest::newRow("words") << words << " ";
    // A single word of exactly 1 << 20 characters with no place to break: "w0" followed by x.
    QTest::newRow("one word") << "w0" + QString((1 << 20) - 2, 'x') << "";
}

void TestCountReport::megabyteMemos()
{
    // The comments print every letter, wrapped; the descriptions as much as
    // fits their column with an ellipsis, and not a letter less.
    QFETCH(QString, memo);
    QFETCH(QString, blank);
    CountReportData d = SmallCount();
    d.description = memo;
    d.comments = {memo};
    d.files[1].description = memo;
    d.transactions[2].description = memo;
    TPrintCountForm form(d);
    const QList<ReportPage> pages = form.LayoutAll();
    QStringList comments;
    QList<std::pair<double, QString>> cut; // room and text of each cut description
    for (const ReportPage &page : pages)
        for (const PlacedBand &band : page.bands)
            for (const BandItem &item : band.items) {
                // Collects items starting with "w0" and the continuation lines of the comments,
                // which sit at x 150. Continuation lines in the one-word case start with "x".
                if (!item.text.startsWith("w0") && !(band.name == "Comments" && item.x == 150))
                    continue;
                if (band.name == "Comments")
                    comments << item.text;
                else
                    cut << std::pair{band.name == "Description" ? kW - 160 : kW - 230 - item.left, item.text};
            }
    // Joining the comment lines with the blank the memo breaks at must rebuild the whole memo.
    QCOMPARE(comments.join(blank), memo);
    if (blank.isEmpty()) {
        // Broken anywhere: each line as long as fits.
        for (int i = 0; i + 1 < comments.size(); ++i)
            cut << std::pair{kW - 160, comments[i]};
    }
    QVERIFY(cut.size() >= 3);
    qsizetype at = 0;
    const QString ellipsis(QChar(0x2026));
    for (const auto &[room, text] : cut) {
        // Each text starting with "w0" begins a fresh run at 0. The following comment lines
        // continue from where the last one ended.
        at = text.startsWith("w0") ? 0 : at;
        // A description ends with an ellipsis; a line of the comments is
        // broken without one.
        const bool elided = text.endsWith(ellipsis);
        const QString shown = elided ? text.chopped(1) : text;
        // Only descriptions are elided, and they always start at the beginning of the memo.
        QCOMPARE(elided, at == 0 && !comments.contains(text));
        QCOMPARE(memo.mid(at, shown.size()), shown);
        QVERIFY(TBandEngine::TextWidth(text) <= room);
        // Maximality check: one more character, plus the ellipsis when elided, would no longer
        // fit.
        QVERIFY(TBandEngine::TextWidth(memo.mid(at, shown.size() + 1) + (elided ? ellipsis : QString())) > room);
        at += shown.size();
    }
}

void TestCountReport::paintsOnImageAndPdf()
{
    TPrintCountForm form(SmallCount());
    const QList<ReportPage> pages = form.LayoutAll();
    // 718 by 1047 covers one printable page of roughly 1046.93 pixels.
    QImage image(int(kW), 1047, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintPage(painter, pages[0]);
    }
    // The header rule spans from 10 to w - 10 at y 64, and nothing is drawn
    // right of it.
    QVERIFY(qGray(image.pixel(12, 64)) < 128);
    QVERIFY(qGray(image.pixel(int(kW) - 12, 64)) < 128);
    QCOMPARE(qGray(image.pixel(int(kW) - 4, 64)), 255);

    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("report.pdf"));
    pdf.setPageLayout(ReportPageLayout());
    TDevicePainter device;
    // With the extra arguments 2 and 3, only two of the four laid-out pages are counted as
    // painted.
    QVERIFY(device.Begin(&pdf, 2, 3));
    for (const ReportPage &page : pages)
        device.Paint(page);
    QVERIFY(device.End());
    QCOMPARE(device.pagesPainted(), 2);
    QVERIFY(QFileInfo(dir.filePath("report.pdf")).size() > 1000);

    // An awkward count as a whole PDF, to be looked at when asked for.
    CountReportData d = SmallCount();
    d.filterActive = true;
    d.countType = "E";
    d.summaryMode = 1;
    d.summaryCaptions = {"Type", "Description", "Count", "UnAdjusted FP", "Adjusted FP"};
    d.summaryRows = {{"Trans. - EQ", QString(60, QLatin1Char('W')), "12345", "99999", "106998.9"}};
    d.comments = {QString("A long remark that goes on and on, ").repeated(12), "", "Last line"};
    for (int depth = 0; depth < 4; ++depth)
        d.transactions << ReportNode{20 + depth, depth, QString("Deep %1 ").arg(depth).repeated(12), "Q", "3", "N", 0};
    // The awkward PDF is written into QM_SHOTS_DIR when that variable is set, and into the
    // temporary directory otherwise.
    const QString target = qEnvironmentVariableIsEmpty("QM_SHOTS_DIR")
                               ? dir.filePath("awkward.pdf")
                               : QDir(qEnvironmentVariable("QM_SHOTS_DIR")).filePath("report-awkward.pdf");
    TPrintCountForm awkward(d);
    const QList<ReportPage> awkwardPages = awkward.LayoutAll();
    QPdfWriter whole(target);
    whole.setPageLayout(ReportPageLayout());
    TDevicePainter all;
    QVERIFY(all.Begin(&whole));
    for (const ReportPage &page : awkwardPages)
        all.Paint(page);
    QVERIFY(all.End());
    QCOMPARE(all.pagesPainted(), int(awkwardPages.size()));
    // A description too long for its column is cut before the type.
    const PlacedBand *deep = awkwardPages.last().Find("DetailLine").last();
    // The depth-3 "Deep" description ends by 488 and is shorter than its source text, so it was
    // cut before the type column.
    QVERIFY(deep->items[2].left + TBandEngine::TextWidth(deep->items[2].text) <= kW - 230);
    QVERIFY(deep->items[2].text.size() < d.transactions.last().description.size());
}

void TestCountReport::runsFromTheEventLoop()
{
    CountReportData d = SmallCount();
    for (int i = 0; i < 200; ++i)
        d.files << ReportNode{10 + i, 0, "More", "I", "1", "A", 7};
    TPrintCountForm form(d);
    TReportRun run;
    // A slice of 0 ms lets the run hand control back to the event loop after each step.
    run.setSliceMilliseconds(0);
    QSignalSpy ready(&run, &TReportRun::PageReady);
    QSignalSpy finished(&run, &TReportRun::Finished);
    QList<int> sunk;
    run.Start(form.engine(), [&](const ReportPage &page) {
        sunk << page.number;
        return true;
    });
    // Nothing is laid out before the loop turns.
    QVERIFY(run.IsBusy());
    QVERIFY(sunk.isEmpty());
    QVERIFY(finished.wait(5000));
    // Finished carries true when the run completes without being cancelled.
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!run.IsBusy());
    // Two pages of the general and summary sections, five of files, one of
    // transactions.
    QCOMPARE(sunk.size(), 8);
    QCOMPARE(ready.size(), 8);
    QCOMPARE(sunk.last(), 8);
}

void TestCountReport::cancelStopsTheRun()
{
    CountReportData d = SmallCount();
    for (int i = 0; i < 200; ++i)
        d.files << ReportNode{10 + i, 0, "More", "I", "1", "A", 7};
    TPrintCountForm form(d);
    TReportRun run;
    run.setSliceMilliseconds(0);
    QSignalSpy finished(&run, &TReportRun::Finished);
    int sunk = 0;
    // Cancels from inside the PageReady handler for page 2. The run must stop there and report
    // Finished(false).
    connect(&run, &TReportRun::PageReady, &run, [&](int number) {
        if (number == 2)
            run.Cancel();
    });
    // The sink counts each page it receives and always returns true, so only Cancel ends the run
    // early.
    run.Start(form.engine(), [&](const ReportPage &) { return ++sunk > 0; });
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(sunk, 2);
    QVERIFY(!run.IsBusy());
    // Waiting 50 ms more confirms that no page arrives after the run has finished.
    QTest::qWait(50);
    QCOMPARE(sunk, 2);
}

QTEST_MAIN(TestCountReport)
#include "test_countreport.moc"
