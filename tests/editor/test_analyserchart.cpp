// The "Analyser" page over the payroll count worked out on paper: the
// slices and bars in every summary mode against the figures by hand, the
// choices, and the export, clipboard and print commands.
//
// With QM_CHART_SHOTS set to a folder, the page is also saved there as
// pictures, and every export format beside them, for a person to look at.

#include "editingdriver.h"
#include "editorfixture.h"
#include "modalwatch.h"
#include "payrollcount.h"

#include "analysis/analyserchart.h"
#include "analysis/fpchart.h"
#include "analysis/summarylistview.h"
#include "editor/chartcommands.h"
#include "editor/countpage.h"
#include "editor/mainform.h"
#include "store/appstate.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::test;
using C = TEditorCommands;

namespace {

// One summary row as worked out by hand; it is matched to the chart and to the list by its label.
struct HandRow
{
    QString label;
    // How many counted items the row gathers.
    int count;
    int unadjusted;
    double adjusted; // unadjusted x 1.07, every item being added
};

// The summary of the payroll count in each mode, worked out from its plan.
QList<HandRow> HandRows(int mode, int level)
{
    // Going by the data rows, mode 0 groups by type and change type, 1 is the breakdown down to
    // level, 2 groups by type alone and 3 by change type alone. Example: the four inputs give 4 +
    // 4 + 3 + 6 = 17 points, and 17 x 1.07 = 18.19.
    switch (mode) {
    case 0:
        return {{"External Input (Add)", 4, 17, 18.19},   {"External Inquiry (Add)", 2, 7, 7.49},
                {"External Output (Add)", 3, 17, 18.19},  {"Internal Logical (Add)", 2, 17, 18.19},
                {"External Interface (Add)", 2, 12, 12.84}};
    case 1:
        // At level 1 the groups' children and the files each get a row, but "Reports" stays one
        // row of two items: 5 + 3 = 8 points, and 8 x 1.07 = 8.56.
        if (level == 1)
            return {{"Add employee", 1, 4, 4.28},     {"Change employee", 1, 4, 4.28},
                    {"Employee enquiry", 1, 4, 4.28}, {"Delete employee", 1, 3, 3.21},
                    {"Enter timesheet", 1, 6, 6.42},  {"Payslip", 1, 7, 7.49},
                    {"Bank transfer file", 1, 5, 5.35}, {"Reports", 2, 8, 8.56},
                    {"Employee master", 1, 10, 10.7}, {"Pay rates", 1, 7, 7.49},
                    {"Tax tables", 1, 5, 5.35},       {"Bank interface", 1, 7, 7.49}};
        // One level further down "Reports" gives way to its two children.
        return {{"Add employee", 1, 4, 4.28},       {"Change employee", 1, 4, 4.28},
                {"Employee enquiry", 1, 4, 4.28},   {"Delete employee", 1, 3, 3.21},
                {"Enter timesheet", 1, 6, 6.42},    {"Payslip", 1, 7, 7.49},
                {"Bank transfer file", 1, 5, 5.35}, {"Payroll register", 1, 5, 5.35},
                {"Year-to-date enquiry", 1, 3, 3.21}, {"Employee master", 1, 10, 10.7},
                {"Pay rates", 1, 7, 7.49},          {"Tax tables", 1, 5, 5.35},
                {"Bank interface", 1, 7, 7.49}};
    case 2:
        return {{"External Input", 4, 17, 18.19},   {"External Inquiry", 2, 7, 7.49},
                {"External Output", 3, 17, 18.19},  {"Internal Logical", 2, 17, 18.19},
                {"External Interface", 2, 12, 12.84}};
    // Mode 3 has a single row: nine transactions and four files make 13 items and 70 points, and
    // 70 x 1.07 = 74.9.
    default:
        return {{"Add", 13, 70, 74.9}};
    }
}

void Choose(QGroupBox *group, int index)
{
    // The index counts radio buttons in findChildren order. A failed QVERIFY only returns from
    // Choose.
    const QList<QRadioButton *> buttons = group->findChildren<QRadioButton *>();
    QVERIFY(index < buttons.size());
    QTest::mouseClick(buttons[index], Qt::LeftButton);
}

QString ShotsDir()
{
    // Empty when the variable is unset, which makes the screenshots test skip.
    return qEnvironmentVariable("QM_CHART_SHOTS");
}

// Runs a reader of a picture format; empty when the tool is missing.
QString Tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace

// One fixture and one recorded count serve every test, and each test reopens the saved count.
// Choices left by one test are seen by the next, which is why tests put them back at the end.
class TestAnalyserChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void slicesFollowSummaryInEveryMode_data();
    void slicesFollowSummaryInEveryMode();
    void choicesLastAcrossCounts();
    void listSortedOnGeneralPageOrdersSlices();
    void shownWhileLoadingFillsOnceLoaded();
    void exportGraphWritesChosenFormat_data();
    void exportGraphWritesChosenFormat();
    void cancelledExportWritesNothing();
    void failedExportIsReported();
    void exportFromAnotherPageUsesChartSize();
    void copyGraphToClipboard();
    void printChartOnOnePage();
    void screenshots();

private:
    // Opens the payroll count in the editor on the Analyser page.
    void OnAnalyser(const std::function<void(TAnalyserChart &page)> &drive);

    std::unique_ptr<EditorFixture> m_fx;
    int m_countId = 0;
    // Holds the exported and printed files; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_out;
};

void TestAnalyserChart::initTestCase()
{
    QVERIFY(HasRealFont());
    // UK English makes numbers such as "24.3" use a decimal point, so legend texts compare as
    // written.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_fx = std::make_unique<EditorFixture>();
    m_fx->CreateNew("B");
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        RecordPayrollCount(d);
        d.editor.close();
    });
    // Read after Run returns: the count recorded and saved in the editor is the one each test
    // reopens.
    m_countId = m_fx->state().currentCountId;
    QVERIFY(m_countId > 0);
    QVERIFY(m_out.isValid());
}

void TestAnalyserChart::OnAnalyser(const std::function<void(TAnalyserChart &page)> &drive)
{
    m_fx->OpenSaved(m_countId);
    // Whatever a failed test before left, the summary starts as at start-up.
    m_fx->state().summaryMode = 0;
    m_fx->state().summaryLevel = 1;
    m_fx->Run([&] {
        TMainForm &editor = m_fx->editor();
        // The Analyser page is made current before drive, so the page handed over is the one on
        // screen.
        editor.pageControl()->setCurrentIndex(TMainForm::AnalyserPage);
        drive(*editor.analyserChart());
        editor.close();
    });
    // Whatever the scripted dialogs report as unexpected fails the test and is shown in the
    // message.
    QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
}

void TestAnalyserChart::slicesFollowSummaryInEveryMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("level");
    QTest::newRow("type / change type") << 0 << 1;
    QTest::newRow("breakdown, level 1") << 1 << 1;
    QTest::newRow("breakdown, level 2") << 1 << 2;
    QTest::newRow("type") << 2 << 1;
    QTest::newRow("change type") << 3 << 1;
}

// Changing mode and level while the page is shown redraws the chart; each
// slice and bar carries its row's figure, in the order the list shows.
void TestAnalyserChart::slicesFollowSummaryInEveryMode()
{
    QFETCH(int, mode);
    QFETCH(int, level);
    const QList<HandRow> hand = HandRows(mode, level);
    // For each row the chart is built four times: pie and bar, each with unadjusted and then
    // adjusted points.
    OnAnalyser([&](TAnalyserChart &page) {
        TMainForm &editor = m_fx->editor();
        editor.SetSummaryLevel(level);
        editor.SetSummaryMode(mode);
        TSummaryListView *list = editor.countPage()->summaryList();
        // After the two calls the list must hold exactly as many rows as the hand figures.
        QCOMPARE(list->topLevelItemCount(), hand.size());
        for (int kind = 0; kind < 2; ++kind) {
            Choose(page.chartTypeGroup(), kind);
            for (int adjusted = 0; adjusted < 2; ++adjusted) {
                Choose(page.fpTypeGroup(), adjusted);
                TFpChart *chart = page.chart();
                // The chart's kind follows the chosen button's index: 0 is pie and 1 is bar.
                QCOMPARE(int(chart->kind()), kind);
                const QStringList labels = chart->SeriesLabels();
                const QList<double> values = chart->SeriesValues();
                QCOMPARE(labels.size(), hand.size());
                QCOMPARE(values.size(), hand.size());
                const QList<SummaryEntry> shown = list->Entries();
                for (int i = 0; i < labels.size(); ++i) {
                    // Labels are looked up by name, so the hand list may be in any order. The list
                    // row at the same index must still hold the same figures, which ties slice
                    // order to list order.
                    const auto it = std::find_if(hand.cbegin(), hand.cend(),
                                                 [&](const HandRow &row) { return row.label == labels[i]; });
                    QVERIFY2(it != hand.cend(), qPrintable(labels[i]));
                    const double expected = adjusted ? it->adjusted : double(it->unadjusted);
                    QVERIFY2(qAbs(values[i] - expected) < 1e-9, qPrintable(labels[i]));
                    // The list's row at the same place says the same.
                    QCOMPARE(shown[i].itemCount, it->count);
                    QCOMPARE(int(shown[i].unadjusted), it->unadjusted);
                    QVERIFY(qAbs(shown[i].adjusted - it->adjusted) < 1e-9);
                }
            }
        }
        // Back to mode 0, level 1, pie and unadjusted, since these choices outlast this count.
        editor.SetSummaryMode(0);
        editor.SetSummaryLevel(1);
        Choose(page.chartTypeGroup(), 0);
        Choose(page.fpTypeGroup(), 0);
    });
}

// The first run picks bar, adjusted points and the second units choice. The second run opens the
// count again and must find all three kept.
void TestAnalyserChart::choicesLastAcrossCounts()
{
    OnAnalyser([&](TAnalyserChart &page) {
        Choose(page.chartTypeGroup(), 1);
        Choose(page.fpTypeGroup(), 1);
        Choose(page.unitsGroup(), 1);
    });
    OnAnalyser([&](TAnalyserChart &page) {
        QCOMPARE(page.chartTypeIndex(), 1);
        QCOMPARE(page.fpTypeIndex(), 1);
        QCOMPARE(page.unitsIndex(), 1);
        // Rebuilt on entry with those choices: bars of adjusted points,
        // legend in percent of 74.9.
        QCOMPARE(page.chart()->kind(), TFpChart::Kind::Bar);
        QCOMPARE(page.chart()->SeriesValues().size(), 5);
        // 18.19 of 74.9 is 24.29 %, shown with one decimal as 24.3 %.
        QVERIFY(page.chart()->LegendTexts().contains("24.3 % External Input (Add)"));
        Choose(page.chartTypeGroup(), 0);
        Choose(page.fpTypeGroup(), 0);
        Choose(page.unitsGroup(), 0);
    });
}

// The user sorts the summary by "UnAdjusted FP" and then looks at the chart.
void TestAnalyserChart::listSortedOnGeneralPageOrdersSlices()
{
    m_fx->OpenSaved(m_countId);
    m_fx->state().summaryMode = 2;
    m_fx->Run([&] {
        TMainForm &editor = m_fx->editor();
        editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        TSummaryListView *list = editor.countPage()->summaryList();
        const int column = list->ColumnCaptions().indexOf("UnAdjusted FP");
        QVERIFY(column > 0);
        // This sorts on a column after the first. The chart then takes the list's order, 17, 17,
        // 17, 12, 7, with External Inquiry's 7 last.
        list->HeaderClicked(column);
        editor.pageControl()->setCurrentIndex(TMainForm::AnalyserPage);
        const QList<double> values = editor.analyserChart()->chart()->SeriesValues();
        QCOMPARE(values, (QList<double>{17, 17, 17, 12, 7}));
        QCOMPARE(editor.analyserChart()->chart()->SeriesLabels().last(), QString("External Inquiry"));
        editor.close();
    });
    // summaryMode is put back for later tests, because the fixture's state is shared.
    m_fx->state().summaryMode = 0;
}

// The user opens the Analyser page before the count has finished loading:
// the chart fills when the summary is made.
void TestAnalyserChart::shownWhileLoadingFillsOnceLoaded()
{
    m_fx->OpenSaved(m_countId);
    m_fx->state().summaryMode = 0;
    bool wasLoading = false;
    // With waitForLoad false, drive starts before loading ends. wasLoading, checked after Run,
    // shows that the page really was opened mid-load.
    m_fx->Run(
        [&] {
            TMainForm &editor = m_fx->editor();
            wasLoading = editor.pendingLoadStep() != TMainForm::LoadStep::None;
            editor.pageControl()->setCurrentIndex(TMainForm::AnalyserPage);
            QVERIFY(WaitUntil([&] { return editor.pendingLoadStep() == TMainForm::LoadStep::None; }));
            // Five slices, one for each row of mode 0.
            QCOMPARE(editor.analyserChart()->chart()->SeriesValues().size(), 5);
            editor.close();
        },
        false);
    QVERIFY(wasLoading);
}

void TestAnalyserChart::exportGraphWritesChosenFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("bitmap") << "chart.bmp" << QByteArray("BM");
    QTest::newRow("upper-case WMF is a bitmap") << "chart.WMF" << QByteArray("BM");
    QTest::newRow("windows metafile") << "chart.wmf" << QByteArray("\xd7\xcd\xc6\x9a", 4);
    QTest::newRow("emf inside the name") << "chart.emf.bmp" << QByteArray("\x01\x00\x00\x00", 4);
    QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG");
    QTest::newRow("svg") << "chart.svg" << QByteArray("<?xml");
}

void TestAnalyserChart::exportGraphWritesChosenFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QString path = m_out.filePath(name);
    // Removing any earlier file keeps a leftover from passing the byte check.
    QFile::remove(path);
    m_fx->dialogs.queueFile(path);
    // Prompts pile up over the shared fixture, so this index marks the one this export adds.
    const int before = int(m_fx->dialogs.prompts().size());
    OnAnalyser([&](TAnalyserChart &page) { QTest::mouseClick(page.exportButton(), Qt::LeftButton); });
    QVERIFY(m_fx->dialogs.allAnswersUsed());
    const ScriptedDialogs::Prompt &asked = m_fx->dialogs.prompts().at(before);
    QCOMPARE(asked.kind, QString("save"));
    QCOMPARE(asked.file.filters.size(), 5);
    QCOMPARE(asked.file.filters.first(), QString("Bitmaps (*.bmp)"));
    QCOMPARE(asked.file.defaultSuffix, QString("bmp"));
    QVERIFY(asked.file.confirmOverwrite);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
}

void TestAnalyserChart::cancelledExportWritesNothing()
{
    // An empty answer cancels the save prompt, and the folder's file list must not change.
    m_fx->dialogs.queueFile(QString());
    const QStringList before = QDir(m_out.path()).entryList(QDir::Files);
    OnAnalyser([&](TAnalyserChart &) { m_fx->editor().commands().action(C::ExportGraph)->trigger(); });
    QVERIFY(m_fx->dialogs.allAnswersUsed());
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), before);
}

void TestAnalyserChart::failedExportIsReported()
{
    // The folder does not exist, so writing fails and an error prompt must follow.
    const QString path = m_out.filePath("no such folder/chart.bmp");
    m_fx->dialogs.queueFile(path);
    OnAnalyser([&](TAnalyserChart &) { m_fx->editor().commands().action(C::ExportGraph)->trigger(); });
    const ScriptedDialogs::Prompt &last = m_fx->dialogs.prompts().last();
    QCOMPARE(last.kind, QString("error"));
    QVERIFY2(last.text.startsWith("The picture could not be saved to \"") && last.text.contains("chart.bmp"),
             qPrintable(last.text));
    QVERIFY(!QFile::exists(path));
}

// "Export Graph..." from the menu while the General page is shown: the
// picture is the chart as the Analyser page would show it, not a stub.
void TestAnalyserChart::exportFromAnotherPageUsesChartSize()
{
    const QString path = m_out.filePath("general.png");
    m_fx->dialogs.queueFile(path);
    QSize onPage;
    m_fx->OpenSaved(m_countId);
    m_fx->Run([&] {
        TMainForm &editor = m_fx->editor();
        editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        editor.commands().action(C::ExportGraph)->trigger();
        // The size is read on the Analyser page after the export, so it can be compared with the
        // written picture.
        editor.pageControl()->setCurrentIndex(TMainForm::AnalyserPage);
        onPage = editor.analyserChart()->chart()->size();
        editor.close();
    });
    QImage image(path);
    QVERIFY(!image.isNull());
    // The chart under its heading, and the dialog proposes a name saying so.
    QCOMPARE(image.size(), WithHeading({onPage, {}}, {}, {}).size);
    QVERIFY(image.width() > 300 && image.height() > 200);
    // The proposed name is the chart's title with "/" turned into "_" and the default bmp suffix.
    // The picture itself was written to the queued .png path.
    QCOMPARE(m_fx->dialogs.prompts().last().file.fileName,
             QString("Payroll - Unadjusted function points by Type _ Change Type.bmp"));
}

void TestAnalyserChart::copyGraphToClipboard()
{
    OnAnalyser([&](TAnalyserChart &page) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        m_fx->editor().commands().action(C::CopyGraphBitmap)->trigger();
        QImage image = clipboard->image();
        // The copied bitmap has the chart's size with its heading added, as an export does.
        QCOMPARE(image.size(), WithHeading({page.chart()->size(), {}}, {}, {}).size);
        // On white, and the slices are coloured.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
        clipboard->clear();
        // Action 1 is the metafile copy, by the caption order checked below. It must put both the
        // metafile bytes and an image on the clipboard.
        page.chart()->contextMenu()->actions().at(1)->trigger();
        const QMimeData *data = clipboard->mimeData();
        QVERIFY(data);
        QVERIFY(data->hasFormat("image/x-wmf"));
        QVERIFY(data->data("image/x-wmf").startsWith(QByteArray("\xd7\xcd\xc6\x9a", 4)));
        QVERIFY(data->hasImage());
        QStringList captions;
        for (const QAction *action : page.chart()->contextMenu()->actions())
            captions << action->text();
        // This order fixes the indexes 1 and 2 used here and in the print test.
        QCOMPARE(captions, QStringList({"Copy To ClipBoard (BitMap)", "Copy To ClipBoard (MetaFile)", "Print Chart..."}));
    });
}

void TestAnalyserChart::printChartOnOnePage()
{
    const QString pdf = m_out.filePath("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // PdfFormat with a file name writes the print job into a PDF, which pdfinfo can then read.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The printer is a local, so the hook is cleared right after use; a later print would
    // otherwise reach a destroyed object.
    m_fx->editor().chartCommands().setPrinter([&] { return &printer; });
    OnAnalyser([&](TAnalyserChart &page) { page.chart()->contextMenu()->actions().at(2)->trigger(); });
    m_fx->editor().chartCommands().setPrinter({});
    const QString title = "Payroll - Unadjusted function points by Type / Change Type";
    // docName keeps the title's "/", unlike the file name proposed for an export.
    QCOMPARE(printer.docName(), title);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    const QString pdfinfo = Tool("pdfinfo");
    if (pdfinfo.isEmpty())
        QSKIP("pdfinfo (package poppler-utils) is not installed: the page count is not checked");
    QProcess info;
    info.start(pdfinfo, {pdf});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // "Pages: 1" in pdfinfo's output shows the chart fitted onto a single page.
    QVERIFY2(out.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(title))), qPrintable(out));
    // The texts keep their size on the page: the legend's words are as
    // small as the heading's, not taken again at the printer's resolution.
    QProcess words;
    words.start(Tool("pdftotext"), {"-bbox", pdf, "-"});
    QVERIFY(words.waitForFinished());
    const QString boxes = QString::fromUtf8(words.readAllStandardOutput());
    // Each match gives yMin, yMax and the word. The height is yMax - yMin, and a word met twice
    // keeps the height of its last match.
    const QRegularExpression word("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">(\\w+)<");
    QMap<QString, double> heights;
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes))
        heights[m.captured(3)] = m.captured(2).toDouble() - m.captured(1).toDouble();
    QVERIFY2(heights.contains("Payroll") && heights.contains("Interface"), qPrintable(boxes));
    QVERIFY2(heights["Interface"] < heights["Payroll"] * 1.5, qPrintable(boxes));

    // With no printer set up, the print dialog offers a PDF file instead.
    const QString chosen = m_out.filePath("chosen.pdf");
    // This printer has no name and no output file, so printing must go through the print dialog.
    QPrinter none;
    none.setOutputFileName({});
    none.setPrinterName({});
    m_fx->editor().chartCommands().setPrinter([&] { return &none; });
    // The callback sets the printer as the user's choices in the dialog would: PDF output to
    // chosen.pdf.
    m_fx->dialogs.queuePrintAnswer(true, [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(chosen);
    });
    OnAnalyser([&](TAnalyserChart &page) { page.chart()->contextMenu()->actions().at(2)->trigger(); });
    m_fx->editor().chartCommands().setPrinter({});
    // allAnswersUsed shows that the print dialog really was asked.
    QVERIFY(m_fx->dialogs.allAnswersUsed());
    QFile printed(chosen);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");
}

// Pictures of the page in each combination, for a person to look at.
void TestAnalyserChart::screenshots()
{
    // 2 modes x 2 kinds x 2 point types x 2 units make 16 pictures, such as
    // chart-mode0-pie-unadjusted-points.png.
    const QString dir = ShotsDir();
    if (dir.isEmpty())
        QSKIP("QM_CHART_SHOTS is not set: no pictures are saved");
    QDir().mkpath(dir);
    OnAnalyser([&](TAnalyserChart &page) {
        TMainForm &editor = m_fx->editor();
        for (int mode : {0, 1}) {
            editor.SetSummaryMode(mode);
            for (int kind = 0; kind < 2; ++kind)
                for (int adjusted = 0; adjusted < 2; ++adjusted)
                    for (int units = 0; units < 2; ++units) {
                        Choose(page.chartTypeGroup(), kind);
                        Choose(page.fpTypeGroup(), adjusted);
                        Choose(page.unitsGroup(), units);
                        const QString name = QString("%1/chart-mode%2-%3-%4-%5.png")
                                                 .arg(dir)
                                                 .arg(mode)
                                                 .arg(kind ? "bar" : "pie")
                                                 .arg(adjusted ? "adjusted" : "unadjusted")
                                                 .arg(units ? "percentage" : "points");
                        QVERIFY(editor.grab().save(name));
                    }
        }
        // Choices go back to pie, unadjusted and points before the exports, so the chart-export
        // files show the default chart.
        Choose(page.chartTypeGroup(), 0);
        Choose(page.fpTypeGroup(), 0);
        Choose(page.unitsGroup(), 0);
        editor.SetSummaryMode(0);
        // Each trigger takes the next queued file name, so one answer is queued per export: five
        // pie files, then four bar files.
        for (const char *suffix : {"bmp", "png", "svg", "emf", "wmf"}) {
            m_fx->dialogs.queueFile(QString("%1/chart-export.%2").arg(dir, suffix));
            editor.commands().action(C::ExportGraph)->trigger();
        }
        Choose(page.chartTypeGroup(), 1);
        for (const char *suffix : {"png", "svg", "emf", "wmf"}) {
            m_fx->dialogs.queueFile(QString("%1/chart-export-bar.%2").arg(dir, suffix));
            editor.commands().action(C::ExportGraph)->trigger();
        }
        Choose(page.chartTypeGroup(), 0);
    });
}

QTEST_MAIN(TestAnalyserChart)
#include "test_analyserchart.moc"
