// The analyser chart on its own: labels per summary mode, the legend's two
// styles, the order of the slices, and the picture files, each read back by
// a program that knows the format.

#include "testdatabase.h"

#include "analysis/analyserchart.h"
#include "analysis/chartpictures.h"
#include "analysis/fpchart.h"
#include "analysis/summarylistview.h"

#include <QGraphicsView>
#include <QGroupBox>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <QtTest>

#include <numeric>

using namespace qm;

namespace {

// One summary row counting a single item. Category, type and change are the short codes the chart
// turns into captions: the labels rows show "T", "I", "A" read as "External Input (Add)".
SummaryEntry Entry(const QString &category, const QString &type, const QString &change, int unadjusted,
                   double adjusted, const QString &description = {})
{
    SummaryEntry e;
    e.category = category;
    e.type = type;
    e.changeType = change;
    e.description = description;
    e.itemCount = 1;
    e.unadjusted = unadjusted;
    e.adjusted = adjusted;
    return e;
}

// Five rows of the type / change type summary, in the order the walk meets them.
QList<SummaryEntry> TypeChangeRows()
{
    // Unadjusted values total 70; adjusted values total 18.19 + 7.49 + 12.0 + 32.1 + 4.28 = 74.06,
    // the base the percentage test divides by.
    return {Entry("T", "I", "A", 17, 18.19), Entry("T", "Q", "A", 7, 7.49), Entry("T", "O", "D", 12, 12.0),
            Entry("F", "I", "A", 30, 32.1), Entry("F", "E", "M", 4, 4.28)};
}

// A real mouse click, so the page reacts as to a user; index counts radio buttons in the order
// findChildren returns them.
void Choose(QGroupBox *group, int index)
{
    QTest::mouseClick(group->findChildren<QRadioButton *>().at(index), Qt::LeftButton);
}

struct Run
{
    // Stays -1 when the tool timed out or crashed, which the exit-code check then reports.
    int exitCode = -1;
    QString output;
};

// Output and error streams are merged so a failure message shows in output. After 30 seconds
// without finishing the default Run comes back, with exit code -1 and no output.
Run RunTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// The chart with these points as a picture, at a size where the legend
// takes the right two fifths at most; null when the window never showed.
QImage ChartImage(TFpChart::Kind kind, const QList<ChartPoint> &points)
{
    // Shown and exposed before the points are set; an unexposed window gives a null image the
    // caller's size check then rejects.
    TFpChart chart;
    chart.resize(900, 400);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart))
        return {};
    chart.SetKind(kind);
    chart.SetPoints(points, 0);
    // RGB32 gives every pixel the same layout, so the callers' comparisons can mask off the alpha
    // byte.
    return DrawingImage(chart.Drawing()).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Each test starts from a fresh summary list and analyser page built by init(); written pictures
// go into m_dir, which is removed with the object.
class TestFpChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void labels_data();
    void labels();
    void emptySummaryGivesEmptyChart();
    void percentageChangesLegendNotSlices();
    void listSortOrdersSlices();
    void eachBarItsOwnColour();
    void drawingShowsTheShares_data();
    void drawingShowsTheShares();
    void wholePieIsOneDisc();
    void screenFollowsPaletteButPicturesArePaper();
    void zeroTotalReadsAsNoShare();
    void overlappingMarksAreLeftOut();
    void crowdedLegendScrolls();
    void rightClickOpensChartMenu();
    void formatFollowsName_data();
    void formatFollowsName();
    void writtenFilesReadBack_data();
    void writtenFilesReadBack();
    void svgHasOneShapePerSlice();
    void failedWriteKeepsOldFile();

private:
    // Declared before m_page, so on destruction the page goes first and never outlives the list it
    // reads.
    std::unique_ptr<TSummaryListView> m_list;
    std::unique_ptr<TAnalyserChart> m_page;
    QTemporaryDir m_dir;
};

// Pixel and text tests need a real font; every written file goes into the temporary folder.
void TestFpChart::initTestCase()
{
    QVERIFY(test::HasRealFont());
    QVERIFY(m_dir.isValid());
}

void TestFpChart::init()
{
    // The old page is dropped before its list is replaced, so it never refers to a deleted list.
    m_page.reset();
    // listSortOrdersSlices depends on the header-click order this list is built with.
    m_list = std::make_unique<TSummaryListView>(TSummaryListView::Captions::Long,
                                                TSummaryListView::ClickRule::Alternate);
    m_page = std::make_unique<TAnalyserChart>();
    m_page->setSource(m_list.get());
    m_page->resize(900, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

// Mode selects the summary: the rows show 0 as type with change, 1 as description, 2 as type alone
// and 3 as change type alone. A description keeps 20 characters: "Order entry and v" is 17 plus
// "..." makes 20, while "Year-to-date enquiry" has exactly 20 and stays whole.
void TestFpChart::labels_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<SummaryEntry>("entry");
    QTest::addColumn<QString>("label");
    QTest::newRow("input added") << 0 << Entry("T", "I", "A", 4, 4.3) << "External Input (Add)";
    QTest::newRow("file type reads as a file") << 0 << Entry("F", "I", "D", 7, 7.0) << "Internal Logical (Del)";
    QTest::newRow("interface modified") << 0 << Entry("F", "E", "M", 5, 5.35) << "External Interface (Mod)";
    QTest::newRow("long description shortened")
        << 1 << Entry("T", "Q", "", 3, 3.2, "Order entry and validation screen") << "Order entry and v...";
    QTest::newRow("twenty characters kept") << 1 << Entry("T", "Q", "", 3, 3.2, "Year-to-date enquiry")
                                            << "Year-to-date enquiry";
    QTest::newRow("type alone") << 2 << Entry("T", "O", "", 5, 5.35) << "External Output";
    QTest::newRow("change type alone") << 3 << Entry("", "", "D", 3, 3.0) << "Del";
}

// The single slice's value is the unadjusted count, the chart's default unit.
void TestFpChart::labels()
{
    QFETCH(int, mode);
    QFETCH(SummaryEntry, entry);
    QFETCH(QString, label);
    m_list->Fill(SummaryMode(mode), {entry});
    m_page->RebuildChart();
    QCOMPARE(m_page->chart()->SeriesLabels(), QStringList{label});
    QCOMPARE(m_page->chart()->SeriesValues(), QList<double>{double(entry.unadjusted)});
}

// A full chart is built first so the empty fill is a change, once for each chart type; even empty,
// the drawing must still give a picture.
void TestFpChart::emptySummaryGivesEmptyChart()
{
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    m_page->RebuildChart();
    QCOMPARE(m_page->chart()->SeriesValues().size(), 5);
    for (int kind : {0, 1}) {
        Choose(m_page->chartTypeGroup(), kind);
        m_list->Fill(SummaryMode::TypeChange, {});
        m_page->RebuildChart();
        QVERIFY(m_page->chart()->SeriesValues().isEmpty());
        QVERIFY(m_page->chart()->LegendTexts().isEmpty());
        QVERIFY(m_page->chart()->VisibleMarks().isEmpty());
        QVERIFY(!DrawingImage(m_page->chart()->Drawing()).isNull());
    }
}

// Index 1 of the FP type group switches to adjusted values, so the legend shows 18.2 for 18.19.
void TestFpChart::percentageChangesLegendNotSlices()
{
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    Choose(m_page->fpTypeGroup(), 1);
    TFpChart *chart = m_page->chart();
    const QList<double> values = chart->SeriesValues();
    const QList<QColor> colours = chart->SeriesColours();
    const QStringList points = chart->LegendTexts();
    // The list shows its rows sorted by type: files first.
    QCOMPARE(points, QStringList({"4.3 External Interface (Mod)", "32.1 Internal Logical (Add)",
                                  "18.2 External Input (Add)", "7.5 External Inquiry (Add)",
                                  "12.0 External Output (Del)"}));
    // Percent of 74.06: 4.28 gives 5.8 and 32.1 gives 43.3. Only the legend's wording changes:
    // values and colours stay, and switching back restores the first texts.
    Choose(m_page->unitsGroup(), 1);
    // Shares of 74.06.
    QCOMPARE(chart->LegendTexts(), QStringList({"5.8 % External Interface (Mod)", "43.3 % Internal Logical (Add)",
                                                "24.6 % External Input (Add)", "10.1 % External Inquiry (Add)",
                                                "16.2 % External Output (Del)"}));
    QCOMPARE(chart->SeriesValues(), values);
    QCOMPARE(chart->SeriesColours(), colours);
    Choose(m_page->unitsGroup(), 0);
    QCOMPARE(chart->LegendTexts(), points);
}

void TestFpChart::listSortOrdersSlices()
{
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    // The first click on a header sorts descending, the next ascending.
    const int column = m_list->ColumnCaptions().indexOf("UnAdjusted FP");
    QVERIFY(column > 0);
    m_list->HeaderClicked(column);
    m_page->RebuildChart();
    // The unadjusted values 17, 7, 12, 30 and 4, sorted.
    QCOMPARE(m_page->chart()->SeriesValues(), (QList<double>{30, 17, 12, 7, 4}));
    m_list->HeaderClicked(column);
    m_page->RebuildChart();
    QCOMPARE(m_page->chart()->SeriesValues(), (QList<double>{4, 7, 12, 17, 30}));
    // Ascending, the smallest row, 4, comes first, and its label comes with it.
    QCOMPARE(m_page->chart()->SeriesLabels().first(), QString("External Interface (Mod)"));
}

// Bars get one colour each, five distinct values for five rows.
void TestFpChart::eachBarItsOwnColour()
{
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    Choose(m_page->chartTypeGroup(), 1);
    const QList<QColor> colours = m_page->chart()->SeriesColours();
    QCOMPARE(colours.size(), 5);
    QCOMPARE(QSet<QRgb>({colours[0].rgb(), colours[1].rgb(), colours[2].rgb(), colours[3].rgb(), colours[4].rgb()})
                 .size(),
             5);
    // Every bar's value stands above it at this size, and its category,
    // upright, below the axis.
    QCOMPARE(m_page->chart()->VisibleMarks(), QStringList({"4", "30", "17", "7", "12"}));
    // At this width every bar's category stands under it, the same text as its series label.
    QCOMPARE(m_page->chart()->CategoryTexts(), m_page->chart()->SeriesLabels());

    // Short categories stand whole under wide bars; bars thinner than a
    // line leave their categories to the legend.
    QList<SummaryEntry> rows;
    for (const char *change : {"A", "D", "M"})
        rows << Entry("", "", change, 4, 4.0);
    m_list->Fill(SummaryMode::ChangeType, rows);
    m_page->RebuildChart();
    QCOMPARE(m_page->chart()->CategoryTexts(), QStringList({"Add", "Del", "Mod"}));
    rows.clear();
    // Two hundred bars across the chart leave each thinner than a line of text.
    for (int i = 0; i < 200; ++i)
        rows << Entry("T", "I", "", 1, 1, QString("Bar %1").arg(i));
    m_list->Fill(SummaryMode::Breakdown, rows);
    m_page->RebuildChart();
    QVERIFY(m_page->chart()->CategoryTexts().isEmpty());
}

void TestFpChart::drawingShowsTheShares_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("pie") << int(TFpChart::Kind::Pie);
    QTest::newRow("bar") << int(TFpChart::Kind::Bar);
}

// The picture itself, pixel by pixel: three to one is three times the
// colour of the first point, which comes first (clockwise from twelve
// o'clock, or leftmost); a zero point draws nothing.
void TestFpChart::drawingShowsTheShares()
{
    // Points 3, 0 and 1 take palette colours 0, 1 and 2 by position, so colour 1 belongs to the
    // zero point.
    QFETCH(int, kind);
    const QImage image = ChartImage(TFpChart::Kind(kind), {{3, "First"}, {0, "Nothing"}, {1, "Second"}});
    QCOMPARE(image.size(), QSize(900, 400));
    const QRgb colours[] = {TFpChart::PaletteColour(0).rgb() & 0xffffff, TFpChart::PaletteColour(1).rgb() & 0xffffff,
                            TFpChart::PaletteColour(2).rgb() & 0xffffff};
    // Each colour also fills a small box in the legend on the right.
    const int legendSide = image.width() * 3 / 5;
    qint64 count[3] = {0, 0, 0};
    qint64 sumX[3] = {0, 0, 0};
    QRect shape;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 3; ++c)
                if ((image.pixel(x, y) & 0xffffff) == colours[c]) {
                    ++count[c];
                    sumX[c] += x;
                    if (x < legendSide)
                        shape |= QRect(x, y, 1, 1);
                }
    // The zero point may still have its legend box, hence a small allowance.
    QVERIFY2(count[1] < 300, qPrintable(QString::number(count[1])));
    QVERIFY2(count[2] > 500, qPrintable(QString::number(count[2])));
    const double ratio = double(count[0]) / double(count[2]);
    // Three to one, within a tolerance of 0.2 for edges and smoothing.
    QVERIFY2(ratio > 2.8 && ratio < 3.2, qPrintable(QString::number(ratio)));
    if (kind == int(TFpChart::Kind::Pie)) {
        // The first point fills three quarters clockwise from twelve: a quarter height from the
        // centre, upper right and lower right are its colour, upper left belongs to the second
        // point.
        const QPoint centre(shape.left() + shape.height() / 2, shape.center().y());
        const int r = shape.height() / 4;
        QCOMPARE(image.pixel(centre + QPoint(r, -r)) & 0xffffff, colours[0]);
        QCOMPARE(image.pixel(centre + QPoint(r, r)) & 0xffffff, colours[0]);
        QCOMPARE(image.pixel(centre + QPoint(-r, -r)) & 0xffffff, colours[2]);
    } else {
        // Mean x of the first colour lies left of the third's: the first bar is leftmost.
        QVERIFY(sumX[0] / count[0] < sumX[2] / count[2]);
    }
}

// Under a dark palette the chart on screen is dark with light text; what
// leaves the program (pictures, prints) stays dark on white paper.
void TestFpChart::screenFollowsPaletteButPicturesArePaper()
{
    // Base and Text are set dark and light; the screen must follow them while the picture stays
    // black on white.
    TFpChart chart;
    QPalette dark = chart.palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    chart.setPalette(dark);
    chart.resize(900, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.SetPoints({{3, "First"}, {1, "Second"}}, 0);
    // Pixels of this grey or near it (text is smoothed at its edges).
    const auto countOf = [](const QImage &image, QRgb grey) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += std::abs(qRed(p) - qRed(grey)) < 24 && std::abs(qGreen(p) - qGreen(grey)) < 24
                     && std::abs(qBlue(p) - qBlue(grey)) < 24;
            }
        return n;
    };
    const QImage screen = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The corner shows Base, and more than half the surface is that background.
    QCOMPARE(screen.pixel(2, 2) & 0xffffff, 0x202020u);
    QVERIFY(countOf(screen, 0x202020) > screen.width() * screen.height() / 2);
    QVERIFY(countOf(screen, 0xf0f0f0) > 20);
    // The same chart's drawing, not a grab of the screen.
    const QImage picture = DrawingImage(chart.Drawing()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.pixel(2, 2) & 0xffffff, 0xffffffu);
    QVERIFY(countOf(picture, 0xffffff) > picture.width() * picture.height() / 2);
    QVERIFY(countOf(picture, 0x000000) > 20);
    // The screen keeps its palette after a picture was taken.
    QCOMPARE(chart.grab().toImage().pixel(2, 2) & 0xffffff, 0x202020u);
}

// A single point is the whole pie: no slice edge runs up from the centre.
void TestFpChart::wholePieIsOneDisc()
{
    // One point of 5 is the whole pie.
    const QImage image = ChartImage(TFpChart::Kind::Pie, {{5, "All"}});
    QCOMPARE(image.size(), QSize(900, 400));
    const QRgb fill = TFpChart::PaletteColour(0).rgb() & 0xffffff;
    QRect shape;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() * 3 / 5; ++x)
            if ((image.pixel(x, y) & 0xffffff) == fill)
                shape |= QRect(x, y, 1, 1);
    QVERIFY(shape.height() > 100);
    // The disc may reach into the legend's side: its height gives the centre.
    const QPoint centre(shape.left() + shape.height() / 2, shape.center().y());
    // Seven pixels across the line above the centre, a quarter height up, all carry the fill: a
    // slice edge drawn from the centre would break them.
    for (int dx = -3; dx <= 3; ++dx)
        QCOMPARE(image.pixel(centre + QPoint(dx, -shape.height() / 4)) & 0xffffff, fill);
}

// Every share reads 0.0 % when the total is zero, and both chart types still draw.
void TestFpChart::zeroTotalReadsAsNoShare()
{
    m_list->Fill(SummaryMode::ChangeType, {Entry("", "", "A", 0, 0.0), Entry("", "", "D", 0, 0.0)});
    Choose(m_page->unitsGroup(), 1);
    for (int kind : {0, 1}) {
        Choose(m_page->chartTypeGroup(), kind);
        QCOMPARE(m_page->chart()->LegendTexts(), QStringList({"0.0 % Add", "0.0 % Del"}));
        QVERIFY(!DrawingImage(m_page->chart()->Drawing()).isNull());
    }
}

// A hundred thin slices cannot all carry a mark; the ones drawn never
// overlap and the larger slices keep theirs.
void TestFpChart::overlappingMarksAreLeftOut()
{
    // One slice of 500 among 99 slices of 1: the largest holds 500 of 599.
    QList<SummaryEntry> rows;
    rows << Entry("T", "I", "", 500, 500, "Largest slice");
    for (int i = 0; i < 99; ++i)
        rows << Entry("T", "I", "", 1, 1, QString("Thin slice %1").arg(i));
    m_list->Fill(SummaryMode::Breakdown, rows);
    m_page->RebuildChart();
    const QStringList marks = m_page->chart()->VisibleMarks();
    QVERIFY(marks.contains("Largest slice"));
    // Fewer than 40 marks for 100 slices, yet the legend keeps all 100 entries.
    QVERIFY(marks.size() < 40);
    QCOMPARE(m_page->chart()->LegendTexts().size(), 100);
}

// More entries than lines: the legend shows a run of them and says how many
// are out of sight, the wheel scrolls the run, and a picture shows what is
// in sight. A short legend shows every entry.
void TestFpChart::crowdedLegendScrolls()
{
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    m_page->RebuildChart();
    TFpChart *chart = m_page->chart();
    // Five entries fit, so the shown run is the whole legend.
    QCOMPARE(chart->ShownLegendTexts(), chart->LegendTexts());

    QList<SummaryEntry> rows;
    for (int i = 0; i < 200; ++i)
        rows << Entry("T", "I", "", 1 + i % 7, 1 + i % 7, QString("Row %1").arg(i, 3, 10, QChar('0')));
    m_list->Fill(SummaryMode::Breakdown, rows);
    m_page->RebuildChart();
    const QStringList all = chart->LegendTexts();
    QCOMPARE(all.size(), 200);
    QCOMPARE(all.at(3), QString("4 Row 003"));
    const QStringList shown = chart->ShownLegendTexts();
    QVERIFY2(shown.size() > 10 && shown.size() < 100, qPrintable(QString::number(shown.size())));
    // Before scrolling, the run starts at the first entry.
    QCOMPARE(shown, all.mid(0, shown.size()));

    QGraphicsView *view = chart->findChild<QGraphicsView *>();
    QVERIFY(view);
    QWidget *surface = view->viewport();
    const QPoint at(surface->width() - 40, surface->height() / 2);
    // A wheel step down over the right-hand side, where the legend is; the compare below shows it
    // moves the run by three entries and keeps its length.
    QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
    const QStringList scrolled = chart->ShownLegendTexts();
    QCOMPARE(scrolled.size(), shown.size());
    QCOMPARE(scrolled, all.mid(3, scrolled.size()));

    const QString path = m_dir.filePath("crowded.svg");
    QString error;
    // The picture shows the scrolled legend: three hidden above, 200 - 3 - shown hidden below, Row
    // 003 in sight and Row 000 absent.
    QVERIFY2(WriteChartPicture(chart->Drawing(), path, QString(), &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    QVERIFY(svg.contains("(3 more)"));
    QVERIFY(svg.contains(QString("(%1 more)").arg(200 - 3 - scrolled.size())));
    QVERIFY(svg.contains(">4 Row 003<"));
    QVERIFY(!svg.contains(">1 Row 000<"));
}

void TestFpChart::rightClickOpensChartMenu()
{
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    m_page->RebuildChart();
    QGraphicsView *view = m_page->chart()->findChild<QGraphicsView *>();
    QVERIFY(view);
    QWidget *surface = view->viewport();
    // A context-menu event at the chart's centre, as a right click sends.
    const QPoint at = surface->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
    QApplication::sendEvent(surface, &event);
    QMenu *menu = m_page->chart()->contextMenu();
    // Waits up to two seconds for the menu to show.
    QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    QStringList captions;
    for (const QAction *action : menu->actions())
        captions << action->text();
    QCOMPARE(captions, QStringList({"Copy To ClipBoard (BitMap)", "Copy To ClipBoard (MetaFile)", "Print Chart..."}));
    // Hidden so it does not stay open into later tests.
    menu->hide();
}

// The rows pin the rules: upper-case extensions fall back to bitmap; a metafile extension anywhere
// in the file name counts, but never one in a folder name; in "a.emf.wmf" the WMF extension wins,
// and a final ".png" wins over an earlier ".wmf".
void TestFpChart::formatFollowsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("bmp") << "chart.bmp" << int(PictureFormat::Bitmap);
    QTest::newRow("upper-case WMF") << "chart.WMF" << int(PictureFormat::Bitmap);
    QTest::newRow("wmf") << "chart.wmf" << int(PictureFormat::WindowsMetafile);
    QTest::newRow("emf inside") << "chart.emf.bmp" << int(PictureFormat::EnhancedMetafile);
    QTest::newRow("wmf before emf") << "a.emf.wmf" << int(PictureFormat::WindowsMetafile);
    QTest::newRow("no extension") << "chart" << int(PictureFormat::Bitmap);
    QTest::newRow("png") << "chart.png" << int(PictureFormat::Png);
    QTest::newRow("png after wmf") << "chart.wmf.png" << int(PictureFormat::Png);
    QTest::newRow("svg") << "/tmp/x.emf/chart.svg" << int(PictureFormat::Svg);
    QTest::newRow("upper-case PNG") << "chart.PNG" << int(PictureFormat::Bitmap);
    QTest::newRow("folder named like a metafile") << "/home/u/old.wmf/chart.bmp" << int(PictureFormat::Bitmap);
    QTest::newRow("metafile in such a folder") << "/home/u/old.wmf/chart.emf" << int(PictureFormat::EnhancedMetafile);
}

void TestFpChart::formatFollowsName()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(int(PictureFormatForName(name)), format);
}

// "file" names raster formats and their size; the two converters turn each metafile into SVG for
// ReadConvertedSvg.
void TestFpChart::writtenFilesReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("bars");
    QTest::newRow("bitmap") << "chart.bmp" << "file" << false;
    QTest::newRow("png") << "chart.png" << "file" << false;
    QTest::newRow("enhanced metafile") << "chart.emf" << "emf2svg-conv" << false;
    QTest::newRow("enhanced metafile, bars") << "bars.emf" << "emf2svg-conv" << true;
    QTest::newRow("windows metafile") << "chart.wmf" << "wmf2svg" << false;
    QTest::newRow("windows metafile, bars") << "bars.wmf" << "wmf2svg" << true;
}

// What a reader of a metafile drew from it, as SVG: filled shapes by their
// fill, every text run in order, and embedded images.
struct ReadBack
{
    // Shape count per fill colour, lower-cased, leaving out none and white; texts joins every
    // character run with its spaces removed.
    QMap<QString, int> fills;
    QString texts;
    int images = 0;
    QString error;
};

ReadBack ReadConvertedSvg(const QString &path)
{
    ReadBack back;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, 0, file.errorString()};
    QXmlStreamReader xml(&file);
    // One of the readers leaves the link namespace undeclared.
    xml.setNamespaceProcessing(false);
    // A fill given in the style attribute overrides the fill attribute.
    const QRegularExpression styleFill("(?:^|;)\\s*fill:\\s*([^;]+)");
    while (!xml.atEnd()) {
        // One reader writes a text element per character: runs are
        // compared without their blanks.
        if (xml.readNext() == QXmlStreamReader::Characters)
            back.texts += xml.text().toString().remove(' ').trimmed();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("image"))
            ++back.images;
        if (xml.name() != QLatin1String("path") && xml.name() != QLatin1String("polygon"))
            continue;
        QString fill = a.value("fill").toString();
        if (const auto m = styleFill.match(a.value("style")); m.hasMatch())
            fill = m.captured(1).trimmed();
        // White is left out so a background does not count as a shape.
        if (!fill.isEmpty() && fill != "none" && fill.compare("#ffffff", Qt::CaseInsensitive) != 0 && fill != "white")
            ++back.fills[fill.toLower()];
    }
    if (xml.hasError())
        back.error = xml.errorString();
    return back;
}

// Each file is handed to a reader that shares no code with the writer.
void TestFpChart::writtenFilesReadBack()
{
    // The chart gets a heading, "Payroll" and the page title, before it is written, so the
    // heading's texts must come back too.
    QFETCH(QString, name);
    QFETCH(QString, tool);
    QFETCH(bool, bars);
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    Choose(m_page->chartTypeGroup(), bars ? 1 : 0);
    m_page->RebuildChart();
    TFpChart *chart = m_page->chart();
    const ChartDrawing drawing = WithHeading(chart->Drawing(), "Payroll", m_page->ChartTitle());
    const QSize size = drawing.size;
    const QString path = m_dir.filePath(name);
    QString error;
    QVERIFY2(WriteChartPicture(drawing, path, QString(), &error), qPrintable(error));

    const QString program = QStandardPaths::findExecutable(tool);
    // A missing reader skips the row instead of failing it; the file was written and checked for
    // success above.
    if (program.isEmpty())
        QSKIP(qPrintable(QString("%1 is not installed (scripts/install-deps.sh installs it): %2 is not read back")
                             .arg(tool, name)));
    const QString svg = path + ".svg";
    Run run;
    if (tool == "file")
        run = RunTool(program, {"-b", path});
    else if (tool == "emf2svg-conv")
        run = RunTool(program, {"-i", path, "-o", svg});
    else
        run = RunTool(program, {"--inline", "--maxwidth=20000", "--maxheight=20000", "-o", svg, path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // "file" gives the picture's size as "width x height", which must match the drawing's.
    const QString dims = QString("%1 x %2").arg(size.width()).arg(size.height());
    if (tool == "file") {
        QVERIFY2(run.output.startsWith(name.endsWith(".bmp") ? "PC bitmap" : "PNG image data")
                     && run.output.contains(dims),
                 qPrintable(run.output));
        return;
    }
    // The reader drew shapes and texts, not a picture of them: each slice or
    // bar and its legend box a filled shape in its own colour, and every
    // text of the chart and its heading.
    const ReadBack back = ReadConvertedSvg(svg);
    QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
    QCOMPARE(back.images, 0);
    const QList<QColor> colours = chart->SeriesColours();
    // Each series colour fills exactly two shapes: its slice or bar and its legend box.
    if (tool == "emf2svg-conv") {
        for (const QColor &colour : colours)
            QCOMPARE(back.fills.value(colour.name()), 2);
    } else {
        // This reader names the nearest colour instead of giving it.
        QCOMPARE(back.fills.size(), colours.size());
        // Distinct fills match the series count, and shapes total two per series.
        QCOMPARE(std::accumulate(back.fills.cbegin(), back.fills.cend(), 0), 2 * int(colours.size()));
    }
    QStringList texts = chart->LegendTexts() + chart->VisibleMarks() + chart->CategoryTexts();
    texts << "Payroll" << m_page->ChartTitle();
    // Only bars carry category texts.
    QCOMPARE(chart->CategoryTexts().isEmpty(), !bars);
    for (const QString &text : texts)
        QVERIFY2(back.texts.contains(QString(text).remove(' ')), qPrintable(text + " is missing from " + back.texts));
}

// Vector output: one filled outline per slice, in the slice's colour.
void TestFpChart::svgHasOneShapePerSlice()
{
    // Fills come from enclosing g elements, kept as a stack; each path counts under the innermost
    // one, and each series colour must own exactly one path.
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    m_page->RebuildChart();
    const QString path = m_dir.filePath("chart.svg");
    QString error;
    QVERIFY2(WriteChartPicture(m_page->chart()->Drawing(), path, QString(), &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList fills;
    QMap<QString, int> pathsByFill;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("g"))
                fills.push_back(xml.attributes().value("fill").toString());
            else if (xml.name() == QLatin1String("path") && !fills.isEmpty())
                ++pathsByFill[fills.last()];
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g")) {
            fills.pop_back();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    for (const QColor &colour : m_page->chart()->SeriesColours())
        QCOMPARE(pathsByFill.value(colour.name()), 1);
}

void TestFpChart::failedWriteKeepsOldFile()
{
    m_list->Fill(SummaryMode::TypeChange, TypeChangeRows());
    m_page->RebuildChart();
    QString error;
    // A missing folder fails, with an error naming the path.
    QVERIFY(!WriteChartPicture(m_page->chart()->Drawing(), m_dir.filePath("missing/chart.bmp"), QString(), &error));
    QVERIFY2(error.contains("missing/chart.bmp") || error.contains("missing"), qPrintable(error));

    // A metafile too large to make leaves the file that was there.
    const QString kept = m_dir.filePath("kept.wmf");
    QFile old(kept);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old picture");
    old.close();
    // A drawing 40000 wide that paints nothing; writing it as a metafile must fail and leave the
    // old bytes in place.
    const ChartDrawing huge{QSize(40000, 10), [](QPainter &, const QRectF &) {}};
    error.clear();
    QVERIFY(!WriteChartPicture(huge, kept, QString(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old picture"));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot.
QTEST_MAIN(TestFpChart)
#include "test_fpchart.moc"
