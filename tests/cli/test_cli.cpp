// The command-line tool through its real executable, beside the editor on
// the same database: the figures it prints are the editor's, and it never
// touches the editor's working tables.

#include "editingdriver.h"
#include "editorfixture.h"
#include "modalwatch.h"
#include "payrollcount.h"
#include "countfixture.h"
#include "testdatabase.h"

#include "analysis/countfigures.h"
#include "analysis/countworkbook.h"
#include "analysis/countsummary.h"
#include "analysis/summarylistview.h"
#include "catalogue/firstform.h"
#include "counting/codes.h"
#include "editor/countpage.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "interchange/exporter.h"
#include "interchange/importcheck.h"
#include "interchange/values.h"
#include "model/counttree.h"
#include "store/appstate.h"
#include "store/database.h"
#include "store/editlock.h"
#include "store/folderlock.h"
#include "store/programlock.h"
#include "store/schema.h"
#include "store/settingsentry.h"
#include "store/tablecopy.h"
#include "store/workingcopy.h"
#include "views/dbtreeview.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

struct Result
{
    int code = -1;
    QByteArray out;
    QString err;
};

QString CliPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quillmark-cli");
}

// The tool sorts names in its locale's order, as the program does: it runs
// in the locale this test sets for the editor.
QProcessEnvironment CliEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_GB.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_GB.UTF-8"));
    return env;
}

// stdoutTo: a file for the tool's stdout, or "closed" to start it without one.
Result Cli(const QStringList &args, const QProcessEnvironment &env = CliEnvironment(), const QString &stdoutTo = {},
           int timeoutMs = 120000, const QByteArray &input = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (stdoutTo == QLatin1String("closed"))
        p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    else if (!stdoutTo.isEmpty())
        p.setStandardOutputFile(stdoutTo);
    p.start(CliPath(), args);
    p.write(input);
    p.closeWriteChannel();
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Set in a program started by programsAndWritersAtOnceOnTheServer.
QString ProgramRole()
{
    return qEnvironmentVariable("QM_PROGRAM_ROLE");
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A count with every awkward shape the trees meet: nested groups, items
// and groups owned by missing or non-group rows, equal and case-varied
// names, halves, unchanged and deleted items, both factors different.
void InsertRandomCount(Database &db, int id, quint32 seed)
{
    QRandomGenerator rng(seed);
    InsertCount(db, CountRow(id, QStringLiteral("RAND"), QStringLiteral("Random %1").arg(seed), QStringLiteral("E")));
    QStringList vaf;
    for (int i = 1; i <= CharacteristicCount; ++i)
        vaf << QStringLiteral("VAF_%1 = %2").arg(i).arg(rng.bounded(6));
    db.exec(QStringLiteral("UPDATE CCounts SET Old_VAF = 0.95, %1 WHERE Id = ?").arg(vaf.join(QStringLiteral(", "))),
            {id});
    const QStringList names = {QStringLiteral("Pay"), QStringLiteral("pay"), QStringLiteral("Äpfel"),
                               QStringLiteral("Zebra"), QStringLiteral("alpha"), QStringLiteral("Alpha 2"),
                               QStringLiteral("10 items"), QStringLiteral("9 items")};
    const QStringList changes = {code::ChangeAdded, code::ChangeModified, code::ChangeDeleted, code::ChangeNone};
    const QStringList types = {code::TransInput, code::TransOutput, code::TransInquiry};
    QList<int> groups;
    int tag = 1;
    for (int g = 0; g < 25; ++g, ++tag) {
        const int owner = groups.isEmpty() || rng.bounded(4) == 0 ? 0 : groups[rng.bounded(int(groups.size()))];
        InsertTrans(db, TransRow(id, tag, names[rng.bounded(int(names.size()))], 0.0, code::TransGroup,
                                 changes[rng.bounded(4)], g == 24 ? 9999 : owner));
        groups << tag;
    }
    for (int t = 0; t < 180; ++t, ++tag) {
        int owner = groups[rng.bounded(int(groups.size()))];
        if (t % 37 == 0)
            owner = 0;
        else if (t % 41 == 0)
            owner = 8888; // gone
        else if (t % 43 == 0)
            owner = tag - 1; // an item
        TransRow row(id, tag, names[rng.bounded(int(names.size()))], rng.bounded(15) / 2.0,
                     types[rng.bounded(3)], changes[rng.bounded(4)], owner);
        InsertTrans(db, row);
    }
    for (int f = 0; f < 40; ++f, ++tag)
        InsertFile(db, FileRow(id, tag, names[rng.bounded(int(names.size()))], rng.bounded(21) / 2.0,
                               rng.bounded(2) ? code::FileInternal : code::FileExternal, changes[rng.bounded(4)]));
}

QList<QStringList> ShownRows(const TSummaryListView *list)
{
    QList<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->RowTexts(i);
    return rows;
}

QList<QStringList> JsonRows(const QJsonObject &summary)
{
    QList<QStringList> rows;
    for (const QJsonValue &row : summary.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}


// The workbook as a real reader, openpyxl, sees it: each sheet's frozen
// panes, filter and rows; each row's outline level and cells, a formula
// with the result stored for it.
const char *const kWorkbookDump = R"(
import json, sys, openpyxl
path = sys.argv[1]
book = openpyxl.load_workbook(path)
results = openpyxl.load_workbook(path, data_only=True)
out = {}
for ws in book.worksheets:
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            formula = c.value if c.data_type == 'f' else None
            value = results[ws.title][c.coordinate].value if formula else c.value
            cells.append({'value': value, 'formula': formula, 'type': c.data_type, 'format': c.number_format})
        rows.append({'level': ws.row_dimensions[row[0].row].outline_level or 0, 'cells': cells})
    out[ws.title] = {'freeze': ws.freeze_panes, 'filter': ws.auto_filter.ref, 'rows': rows}
json.dump(out, sys.stdout)
)";

// A python3 that has openpyxl, or empty.
QString WorkbookReader()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        QProcess p;
        if (python.isEmpty())
            continue;
        p.start(python, {"-c", "import openpyxl"});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

QJsonObject ReadWorkbook(const QString &python, const QString &path)
{
    QProcess p;
    p.start(python, {"-c", kWorkbookDump, path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qWarning() << "openpyxl:" << p.readAllStandardError();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonArray SheetRows(const QJsonObject &book, const char *sheet)
{
    return book.value(sheet).toObject().value("rows").toArray();
}

QJsonObject CellOf(const QJsonArray &rows, int row, int col)
{
    return rows.at(row).toObject().value("cells").toArray().at(col).toObject();
}

// A cell as the program writes it in text: whole numbers plain, others
// with one decimal, as the summary lists do.
QString CellText(const QJsonArray &rows, int row, int col)
{
    const QJsonValue v = CellOf(rows, row, col).value("value");
    if (!v.isDouble())
        return v.toString();
    const double d = v.toDouble();
    return d == std::trunc(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 1);
}

// The figures of the Count sheet by the caption in its first column.
QHash<QString, QJsonObject> CountSheetCells(const QJsonArray &rows)
{
    QHash<QString, QJsonObject> cells;
    for (int r = 0; r < rows.size(); ++r)
        cells.insert(CellText(rows, r, 0), CellOf(rows, r, 1));
    return cells;
}

// What a spreadsheet's SUMIFS gives over the item rows: points of the rows
// of one change type, groups left out.
qint64 SumIfs(const QJsonArray &rows, int typeCol, int changeCol, int pointsCol, const QString &group, const QString &change)
{
    qint64 sum = 0;
    for (int r = 1; r < rows.size(); ++r)
        if (CellText(rows, r, typeCol) != group && CellText(rows, r, changeCol) == change)
            sum += qint64(CellOf(rows, r, pointsCol).value("value").toDouble());
    return sum;
}

// A count of names a spreadsheet would take for formulas, and notes past
// a cell's limit with a character astride it.
void InsertAwkwardCount(Database &db, int id)
{
    InsertCount(db, CountRow(id, QStringLiteral("ODD"), QStringLiteral("=1+2 awkward")));
    const QString notes = QString(32766, QLatin1Char('n')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(7000, QLatin1Char('m'));
    db.exec(QStringLiteral("UPDATE CCounts SET Notes = ? WHERE Id = ?"), {notes, id});
    InsertTrans(db, TransRow(id, 1, QStringLiteral("=SUM(A1)"), 0.0, code::TransGroup));
    TransRow input(id, 2, QStringLiteral("@cmd|' /C calc'!A0"), 4.0, code::TransInput, code::ChangeAdded, 1);
    input.complexity = code::ComplexityAverage;
    input.inputDets = 5;
    input.inputFiles = 1;
    InsertTrans(db, input);
    InsertTrans(db, TransRow(id, 3, QStringLiteral("+41"), 5.0, code::TransOutput, code::ChangeAdded, 1));
    InsertTrans(db, TransRow(id, 4, QStringLiteral("-1"), 3.0, code::TransInquiry));
    InsertFile(db, FileRow(id, 5, QStringLiteral("=HYPERLINK(\"http://example.org\")"), 7.0));
    InsertLink(db, LinkRow(id, 5, 2));
}
} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showEqualsTheEditor_data();
    void showEqualsTheEditor();
    void headlessTreesEqualTheEditorsTrees_data();
    void headlessTreesEqualTheEditorsTrees();
    void exportEqualsTheEditorsFile_data();
    void exportEqualsTheEditorsFile();
    void importAndExportLeaveTheEditorsTablesAlone();
    void importWithErrorsPrintsTheLogAndWritesNothing();
    void exportOfBrokenRowsIsRefused();
    void importSavesANewCount();
    void listShowsEveryCount();
    void backupThenRestoreIntoGivesTheSameDatabase();
    void restoreOverTheDatabaseIsRefusedWhileTheProgramRuns();
    void refusedRestoreChangesNothing_data();
    void refusedRestoreChangesNothing();
    void leftoversOfADeadRestoreGoAtTheNextOpen();
    void checkFindsPlantedFaults_data();
    void checkFindsPlantedFaults();
    void deepAndLoopingOwnersAreWalked_data();
    void deepAndLoopingOwnersAreWalked();
    void usageAndFailures_data();
    void usageAndFailures();
    void diffSaysWhatChanged();
    void auditAndEarlySizingOfThePayroll();
    void reportWritesAPdf_data();
    void reportWritesAPdf();
    void outputTargetsOfTheDatabaseAreRefused_data();
    void outputTargetsOfTheDatabaseAreRefused();
    void everyExportDelimiterImportsBack_data();
    void everyExportDelimiterImportsBack();
    void serverRepositoryIsPreparedAndListed();
    void copyThroughTheServerKeepsEveryCount();
    void programInstance();
    void programsAndWritersAtOnceOnTheServer();
    void devicesStayDevicesAndFailedWritesFail_data();
    void devicesStayDevicesAndFailedWritesFail();
    void workbookHoldsTheProgramsFigures_data();
    void workbookHoldsTheProgramsFigures();
    void editorExportsTheSameWorkbook();

private:
    QString folder() const { return m_fx->db().directory(); }
    QStringList withDb(const QStringList &args) const { return QStringList{QStringLiteral("--db"), folder()} + args; }
    // Opens a saved count in the editor and runs drive inside it.
    void InEditor(int id, const std::function<void()> &drive);

    std::unique_ptr<EditorFixture> m_fx;
    QTemporaryDir m_out;
    int m_payrollId = 0;
    qint64 m_payrollExt = 0;
    int m_randomId = 0;
};

void TestCli::initTestCase()
{
    if (!ProgramRole().isEmpty())
        return;
    QVERIFY(QFileInfo(CliPath()).isExecutable());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_fx = std::make_unique<EditorFixture>();
    m_fx->CreateNew("B");
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        payroll::Record(d);
        d.editor.close();
    });
    QVERIFY(!QTest::currentTestFailed());
    m_payrollId = m_fx->state().currentCountId;
    m_payrollExt = m_fx->Scalar("SELECT Ext_Id FROM CCounts WHERE Id = ?", {m_payrollId}).toLongLong();
    m_randomId = m_payrollId + 100;
    InsertRandomCount(m_fx->db(), m_randomId, 7);
}

void TestCli::init()
{
    if (m_fx)
        m_fx->dialogs = {};
}

void TestCli::InEditor(int id, const std::function<void()> &drive)
{
    m_fx->OpenSaved(id);
    m_fx->Run([&] {
        drive();
        m_fx->editor().close();
    });
}

void TestCli::showEqualsTheEditor_data()
{
    QTest::addColumn<bool>("random");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("level");
    for (bool random : {false, true})
        for (const auto &[mode, level] : {std::pair{0, 1}, {1, 1}, {1, 3}, {2, 1}, {3, 1}})
            QTest::addRow("%s mode %d level %d", random ? "random" : "payroll", mode, level) << random << mode << level;
}

void TestCli::showEqualsTheEditor()
{
    QFETCH(bool, random);
    QFETCH(int, mode);
    QFETCH(int, level);
    const int id = random ? m_randomId : m_payrollId;
    QList<QStringList> shown;
    QStringList totals;
    InEditor(id, [&] {
        TMainForm &editor = m_fx->editor();
        m_fx->state().summaryLevel = level;
        editor.SetSummaryMode(mode);
        editor.RefreshSummary();
        shown = ShownRows(editor.countPage()->summaryList());
        const SummaryDisplays d = editor.countPage()->Displays();
        totals = {d.totalUnadjusted->text(),    d.totalAddedChanged->text(), d.adjustedAddChanged->text(),
                  d.totalDeleted->text(),       d.adjustedDeleted->text(),   d.totalAdjusted->text(),
                  d.vafAfter.first()->text(),   editor.countPage()->oldVafEdit()->text()};
    });
    QVERIFY(!shown.isEmpty());

    const Result r = Cli(withDb({"show", QString::number(id), "--mode", QString::number(mode), "--level",
                                 QString::number(level), "--json"}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QJsonObject t = o.value("totals").toObject();
    const QStringList cliTotals = {QString::number(t.value("unadjusted").toInteger()),
                                   QString::number(t.value("addedChanged").toInteger()),
                                   QString::number(t.value("adjustedAddedChanged").toInteger()),
                                   QString::number(t.value("deleted").toInteger()),
                                   QString::number(t.value("adjustedDeleted").toInteger()),
                                   QString::number(t.value("totalAdjusted").toInteger()),
                                   o.value("vafAfter").toString(),
                                   o.value("vafBefore").toString()};
    QCOMPARE(cliTotals, totals);
    QCOMPARE(JsonRows(o.value("summary").toObject()), shown);
    if (!random)
        QCOMPARE(t.value("totalAdjusted").toInt(), kPayrollTotalAdjusted);
    else
        QCOMPARE(o.value("vafBefore").toString(), QStringLiteral("0.95"));
}

void TestCli::headlessTreesEqualTheEditorsTrees_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 99u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestCli::headlessTreesEqualTheEditorsTrees()
{
    QFETCH(quint32, seed);
    const int id = m_randomId + int(seed) + 1;
    InsertRandomCount(m_fx->db(), id, seed);
    QList<WalkNode> editorTrans, editorFiles, headlessTrans, headlessFiles;
    InEditor(id, [&] {
        TMainForm &editor = m_fx->editor();
        editorTrans = SummaryWalkOf(editor.transPage()->tree()->countTree());
        editorFiles = SummaryWalkOf(editor.filesPage()->tree()->countTree());
        // The working tables hold the count the editor just loaded.
        headlessTrans = SummaryWalkOf(TransactionTree(m_fx->db(), id));
        headlessFiles = SummaryWalkOf(FileTree(m_fx->db(), id));
    });
    QCOMPARE(editorTrans.size(), 205);
    QCOMPARE(headlessTrans, editorTrans);
    QCOMPARE(headlessFiles, editorFiles);
}

void TestCli::exportEqualsTheEditorsFile_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("defaults") << QStringList{} << int(ExportGroup::All) << "," << "\"";
    QTest::newRow("tab, none") << QStringList{"--field-delimiter", "tab", "--text-delimiter", "none"}
                               << int(ExportGroup::All) << "\t" << " ";
    QTest::newRow("links, #, '") << QStringList{"--records", "links", "--field-delimiter", "#", "--text-delimiter", "'"}
                                 << int(ExportGroup::Links) << "#" << "'";
}

void TestCli::exportEqualsTheEditorsFile()
{
    QFETCH(QStringList, options);
    QFETCH(int, group);
    QFETCH(QString, field);
    QFETCH(QString, text);
    const QString editorFile = m_out.filePath(QStringLiteral("editor.txt"));
    InEditor(m_payrollId, [&] {
        ExportOptions o;
        o.group = ExportGroup(group);
        o.fieldDelimiter = field.at(0);
        o.textDelimiter = text.at(0);
        o.countTotal = m_fx->editor().countPage()->Displays().totalAdjusted->text().toLongLong();
        WriteInterchangeFile(editorFile, CollectExportLines(m_fx->db(), o), QString());
    });
    QFile expected(editorFile);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray bytes = expected.readAll();
    QVERIFY(bytes.contains("\r\n"));

    const Result toStdout = Cli(withDb(QStringList{"export", ExtIdText(m_payrollExt)} + options));
    QCOMPARE(toStdout.code, 0);
    QCOMPARE(toStdout.out, bytes);
    const QString cliFile = m_out.filePath(QStringLiteral("cli.txt"));
    const Result toFile = Cli(withDb(QStringList{"export", "Payroll", "-o", cliFile} + options));
    QCOMPARE(toFile.code, 0);
    QFile written(cliFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
}

void TestCli::importAndExportLeaveTheEditorsTablesAlone()
{
    const QString text = m_out.filePath(QStringLiteral("payroll-copy.txt"));
    QVERIFY(Cli(withDb({"export", "Payroll", "-o", text})).code == 0);
    QFile f(text);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes.replace("\"Payroll\"", "\"Payroll beside the editor\"");
    f.resize(0);
    f.write(bytes);
    f.close();

    m_fx->OpenSaved(m_randomId);
    m_fx->Run([&] {
        const QStringList before = test::WorkingRows(m_fx->db(), test::WorkingColumns::Every);
        QVERIFY(before.size() > 200);
        const Result exported = Cli(withDb({"export", "Payroll"}));
        QCOMPARE(exported.code, 0);
        const Result imported = Cli(withDb({"import", text}));
        QCOMPARE(imported.code, 0);
        QCOMPARE(test::WorkingRows(m_fx->db(), test::WorkingColumns::Every), before);
        m_fx->editor().close();
    });
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts WHERE Description = ?", {"Payroll beside the editor"}).toInt(), 1);
}

void TestCli::importWithErrorsPrintsTheLogAndWritesNothing()
{
    const QString path = m_out.filePath(QStringLiteral("broken.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\"COUNT\",\"Broken\",\"SYS\",\"Base\",3,3,3,3,3,3,3,3,3,3,3,3,3,3,1,\"U\",\"\",0,1,\r\n"
            "\"FILES\",\"A file\",\"Internal Logical\",\"Add\",25,1000,1,\"\",\"Average\",10\r\n"
            "\"TRANS\",\"An input\",\"Input\",\"Add\",3,0,2,0,\"\",\"Low\",3\r\n"
            "bogus line\r\n");
    f.close();
    TImportCheck check;
    check.RunFirstPass(ImportTextLines(DecodeInterchangeText(QByteArray(
        "\"COUNT\",\"Broken\",\"SYS\",\"Base\",3,3,3,3,3,3,3,3,3,3,3,3,3,3,1,\"U\",\"\",0,1,\n"
        "\"FILES\",\"A file\",\"Internal Logical\",\"Add\",25,1000,1,\"\",\"Average\",10\n"
        "\"TRANS\",\"An input\",\"Input\",\"Add\",3,0,2,0,\"\",\"Low\",3\n"
        "bogus line\n"))));
    QCOMPARE(check.runStatus(), Severity::Error);

    QFile db(QDir(folder()).filePath(kDatabaseFileName));
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray before = db.readAll();
    db.close();
    for (const QStringList &extra : {QStringList{}, QStringList{"--dry-run"}}) {
        const Result r = Cli(withDb(QStringList{"import", path} + extra));
        QCOMPARE(r.code, 2);
        QCOMPARE(QString::fromUtf8(r.out), check.messages().join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QVERIFY(r.err.contains(QStringLiteral("nothing was imported")));
    }
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), before);
}

void TestCli::exportOfBrokenRowsIsRefused()
{
    // The random count has owners that are gone or are no group.
    const QString file = m_out.filePath(QStringLiteral("random.txt"));
    for (const QStringList &target : {QStringList{"-o", file}, QStringList{}}) {
        const Result r = Cli(withDb(QStringList{"export", "Random 7"} + target));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(kExportRefusedMessage) && r.err.contains(QStringLiteral("Transaction 25 \""))
                     && r.err.contains(QStringLiteral(": Parent Id Not found\n"))
                     && r.err.contains(QStringLiteral("Nothing was exported.")),
                 qPrintable(r.err));
        QCOMPARE(r.out, QByteArray());
    }
    QVERIFY(!QFile::exists(file));
}

void TestCli::importSavesANewCount()
{
    const QString text = m_out.filePath(QStringLiteral("payroll-again.txt"));
    QCOMPARE(Cli(withDb({"export", "Payroll", "-o", text})).code, 0);
    // The same name is refused, as the editor refuses it on saving.
    const int counts = m_fx->Scalar("SELECT COUNT(*) FROM CCounts").toInt();
    const Result refused = Cli(withDb({"import", text}));
    QCOMPARE(refused.code, 2);
    QVERIFY(refused.err.contains(qm::text::DuplicateCountName.trimmed().section(QLatin1Char('\n'), 0, 0)));
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts").toInt(), counts);
    const Result dry = Cli(withDb({"import", text, "--dry-run"}));
    QCOMPARE(dry.code, 0);
    QCOMPARE(dry.out, QByteArray("No problems found.\n"));
    // The same text from standard input, --db after the command.
    const Result piped = Cli({"import", "-", "--dry-run", "--db", folder()}, CliEnvironment(), {}, 120000, ReadBytes(text));
    QCOMPARE(piped.code, 0);
    QCOMPARE(piped.out, dry.out);
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts").toInt(), counts);

    QFile f(text);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll().replace("\"Payroll\"", "\"Payroll imported\"");
    f.resize(0);
    f.write(bytes);
    f.close();
    const Result r = Cli(withDb({"import", text}));
    QCOMPARE(r.code, 0);
    const QString number = QString::fromUtf8(r.out).trimmed().split(QLatin1Char('\n')).last();
    QCOMPARE(m_fx->Scalar("SELECT Description FROM CCounts WHERE Ext_Id = ?", {number.mid(1).toInt()}).toString(),
             QStringLiteral("Payroll imported"));
    // Saved with its total, as the editor saves it.
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Ext_Id = ?", {number.mid(1).toInt()}).toInt(),
             kPayrollTotalAdjusted);
    const Result check = Cli(withDb({"check"}));
    QVERIFY2(!check.out.contains(number.toUtf8()), check.out.constData());
}

void TestCli::listShowsEveryCount()
{
    const Result r = Cli(withDb({"list", "--json"}));
    QCOMPARE(r.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(rows.size(), m_fx->Scalar("SELECT COUNT(*) FROM CCounts").toInt());
    bool found = false;
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        if (o.value("number").toString() == ExtIdText(m_payrollExt)) {
            found = true;
            QCOMPARE(o.value("description").toString(), QStringLiteral("Payroll"));
            QCOMPARE(o.value("adjustedFP").toInt(), kPayrollTotalAdjusted);
            QCOMPARE(o.value("type").toString(), QStringLiteral("Base"));
            QVERIFY(o.value("derivedFrom").isNull());
        }
    }
    QVERIFY(found);
    const Result text = Cli(withDb({"list"}));
    QCOMPARE(text.code, 0);
    QVERIFY(text.out.contains(ExtIdText(m_payrollExt).toUtf8() + "  "));
}

void TestCli::backupThenRestoreIntoGivesTheSameDatabase()
{
    const QString archive = m_out.filePath(QStringLiteral("nightly.bck"));
    const Result backup = Cli(withDb({"backup", archive}));
    QCOMPARE(backup.code, 0);
    const QString into = m_out.filePath(QStringLiteral("restored/here"));
    const Result restore = Cli({"restore", archive, "--into", into});
    QCOMPARE(restore.code, 0);
    QFile a(QDir(folder()).filePath(kDatabaseFileName));
    QFile b(QDir(into).filePath(kDatabaseFileName));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    // A folder that holds a database already is refused.
    const Result again = Cli({"restore", archive, "--into", into});
    QCOMPARE(again.code, 2);
    QVERIFY(again.err.contains(QStringLiteral("Invalid Directory - Already contains a Quillmark Database")));
    // A volume too small for one block is refused before anything is written.
    const Result tiny = Cli(withDb({"backup", m_out.filePath(QStringLiteral("tiny.bck")), "--max-size", "4096"}));
    QCOMPARE(tiny.code, 1);
    QVERIFY(tiny.err.contains(QStringLiteral("--max-size")));
    QVERIFY(!QFileInfo::exists(m_out.filePath(QStringLiteral("tiny.bck"))));
    // Not an archive.
    const Result invalid = Cli({"restore", QDir(folder()).filePath(kDatabaseFileName), "--into",
                                m_out.filePath(QStringLiteral("never"))});
    QCOMPARE(invalid.code, 2);
    QVERIFY(invalid.err.contains(QStringLiteral("Invalid Backup File - Restore Cancelled")));
}

void TestCli::restoreOverTheDatabaseIsRefusedWhileTheProgramRuns()
{
    const QString archive = m_out.filePath(QStringLiteral("over.bck"));
    QCOMPARE(Cli(withDb({"backup", archive})).code, 0);
    QTemporaryDir home;
    const QString data = QDir(home.path()).filePath("Counts");
    const QString database = QDir(data).filePath(kDatabaseFileName);
    QVERIFY(QDir().mkpath(data) && QDir(home.path()).mkpath("config") && QDir(home.path()).mkpath("runtime"));
    QVERIFY(QFile::copy(QDir(folder()).filePath(kDatabaseFileName), database));
    QProcessEnvironment env = CliEnvironment();
    env.insert(QString::fromLatin1(kProgramKeyVariable), QStringLiteral("QuillmarkCliTest"));

    // A program of this session: its guard says so.
    qputenv(kProgramKeyVariable, "QuillmarkCliTest");
    QLockFile running(ProgramLockNamesFor().lockPath);
    qunsetenv(kProgramKeyVariable);
    QVERIFY(running.tryLock(0));
    const Result refused = Cli({"--db", data, "restore", archive}, env);
    QCOMPARE(refused.code, 2);
    QVERIFY(refused.err.contains(QStringLiteral("Quillmark is running")));
    running.unlock();

    // The real program in another session (its own runtime folder and key,
    // as from cron or ssh): only the lock beside the database tells.
    SettingsEntry(QDir(home.path()).filePath("config/quillmark.ini")).writeDirectory(data);
    QProcessEnvironment programEnv = QProcessEnvironment::systemEnvironment();
    programEnv.insert("QT_QPA_PLATFORM", "offscreen");
    programEnv.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
    programEnv.insert("XDG_RUNTIME_DIR", QDir(home.path()).filePath("runtime"));
    programEnv.insert(QString::fromLatin1(kProgramKeyVariable), QStringLiteral("QuillmarkOtherSession"));
    QProcess program;
    program.setProcessEnvironment(programEnv);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quillmark"), {});
    QVERIFY(program.waitForStarted());
    const auto inUse = [&data] {
        DatabaseFolderLock probe;
        return probe.take(data, DatabaseFolderLock::Mode::Exclusive) == DatabaseFolderLock::Result::Busy;
    };
    QTRY_VERIFY_WITH_TIMEOUT(inUse(), 20000);
    const Result elsewhere = Cli({"--db", data, "restore", archive}, env);
    QCOMPARE(elsewhere.code, 2);
    QVERIFY2(elsewhere.err.contains(QStringLiteral("Quillmark is using the database")), qPrintable(elsewhere.err));

    // Killed, the program leaves no lock behind: the restore goes over the
    // database, and a count deleted since the backup is back.
    program.kill();
    QVERIFY(program.waitForFinished());
    {
        Database other(QStringLiteral("restore-test"));
        other.open(data);
        other.exec("DELETE FROM CCounts WHERE Id = ?", {m_payrollId});
    }
    const Result restored = Cli({"--db", data, "restore", archive}, env);
    QCOMPARE(restored.code, 0);
    Database after(QStringLiteral("restore-check"));
    after.open(data);
    QCOMPARE(after.scalar("SELECT Description FROM CCounts WHERE Id = ?", {m_payrollId}).toString(),
             QStringLiteral("Payroll"));
}

void TestCli::refusedRestoreChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only database") << "read-only" << 2 << "is read-only, so the restore cannot replace it";
    QTest::newRow("second volume missing") << "volume" << 3 << "Volume 2 of the archive";
    QTest::newRow("damaged pages") << "pages" << 2 << "The database in the archive is damaged";
}

// Restored over a copy of the database; the copy stays byte for byte, and
// nothing else appears beside it.
void TestCli::refusedRestoreChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir, source;
    const QString db = dir.filePath(kDatabaseFileName);
    QVERIFY(QFile::copy(QDir(folder()).filePath(kDatabaseFileName), db));
    QVERIFY(QFile::copy(db, source.filePath(kDatabaseFileName)));
    if (fault == "pages")
        QVERIFY(DamageTablePage(source.filePath(kDatabaseFileName), "CTrans"));
    const QString archive = m_out.filePath(fault + ".bck");
    QStringList backup{"--db", source.path(), "backup", archive};
    if (fault == "volume")
        backup << "--max-size" << "16489";
    QCOMPARE(Cli(backup).code, 0);
    if (fault == "volume")
        QVERIFY(QFile::remove(m_out.filePath(fault + ".002")));
    if (fault == "read-only")
        QVERIFY(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = ReadBytes(db);

    const Result r = Cli({"--db", dir.path(), "restore", archive}, CliEnvironment(), {}, 30000);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(ReadBytes(db), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{kDatabaseFileName});
}

// A killed restore's files go when the folder is next opened, unless the
// process that wrote them still runs.
void TestCli::leftoversOfADeadRestoreGoAtTheNextOpen()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QDir(folder()).filePath(kDatabaseFileName), dir.filePath(kDatabaseFileName)));
    QProcess gone;
    gone.start("true");
    QVERIFY(gone.waitForStarted());
    const qint64 dead = gone.processId();
    QVERIFY(gone.waitForFinished());
    const QString live = kDatabaseFileName + ".restore-" + QString::number(QCoreApplication::applicationPid()) + "-a1B2c3";
    const QString gonePrefix = kDatabaseFileName + ".restore-" + QString::number(dead);
    // New content never put in place, and old content that was replaced.
    for (const QString &name : {gonePrefix + "-a1B2c3", gonePrefix + "-d4E5f6.old", live})
        QVERIFY(QFile::copy(dir.filePath(kDatabaseFileName), dir.filePath(name)));
    QCOMPARE(Cli({"--db", dir.path(), "list"}).code, 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{kDatabaseFileName, live}));
}

void TestCli::checkFindsPlantedFaults_data()
{
    QTest::addColumn<QString>("sql"); // statements split at ';', %1 the count's Id
    QTest::addColumn<QString>("problem");
    // The count the finding names: the payroll count, the copy the
    // statements add (C00004242), the payroll count by Id, or none.
    QTest::addColumn<QString>("count");
    const QString firstTrans = "(SELECT MIN(Tag) FROM CTrans WHERE Count_Id = %1)";
    const QString firstFile = "(SELECT MIN(Tag) FROM CFiles WHERE Count_Id = %1)";
    const QString addCopy = "CREATE TEMP TABLE Copy AS SELECT * FROM CCounts; "
                            "UPDATE Copy SET Id = Id + 1000, Ext_Id = 4242, Copy_Count_Id = 0; ";
    QTest::newRow("link to a missing file")
        << "UPDATE CFilesLink SET File_Tag = 77777 WHERE rowid = (SELECT MIN(rowid) FROM CFilesLink WHERE Count_Id = %1)"
        << "F00077777: the file does not exist" << "payroll";
    QTest::newRow("wrong FTR count")
        << "UPDATE CTrans SET Input_File_Count = Input_File_Count + 1 WHERE Count_Id = %1 AND Type = 'I' "
           "AND Tag = (SELECT MIN(Tag) FROM CTrans WHERE Count_Id = %1 AND Type = 'I')"
        << "input and" << "payroll";
    QTest::newRow("wrong stored value") << "UPDATE CFiles SET FP_Val = 99 WHERE Count_Id = %1 AND Tag = " + firstFile
                                        << "is stored with 99 function points" << "payroll";
    QTest::newRow("wrong catalogue total") << "UPDATE CCounts SET FP_Val = 12 WHERE Id = %1"
                                           << "the catalogue shows 12 adjusted function points; the items give 74"
                                           << "payroll";
    QTest::newRow("owner is the item itself")
        << "UPDATE CTrans SET Owner_Tag = Tag WHERE Count_Id = %1 AND Tag = "
           "(SELECT MIN(Tag) FROM CTrans WHERE Count_Id = %1 AND Type = 'G')"
        << "belongs to itself" << "payroll";
    // The first and the last group own each other.
    const QString groups = "FROM CTrans WHERE Count_Id = %1 AND Type = 'G'";
    QTest::newRow("owner cycle") << "UPDATE CTrans SET Owner_Tag = (SELECT MIN(Tag) + MAX(Tag) " + groups + ") - Tag "
                                        "WHERE Count_Id = %1 AND Tag IN ((SELECT MIN(Tag) " + groups
                                        + "), (SELECT MAX(Tag) " + groups + "))"
                                 << "owner cycle: T" << "payroll";
    QTest::newRow("derived from itself") << "UPDATE CCounts SET Copy_Count_Id = Id WHERE Id = %1"
                                         << "is derived from itself" << "payroll";
    QTest::newRow("derivation cycle")
        << addCopy + "UPDATE Copy SET Description = 'Copy', Copy_Count_Id = %1; INSERT INTO CCounts SELECT * FROM Copy; "
                     "UPDATE CCounts SET Copy_Count_Id = %1 + 1000 WHERE Id = %1"
        << " -> C00004242 -> " << "payroll";
    QTest::newRow("two counts, one name") << addCopy + "INSERT INTO CCounts SELECT * FROM Copy"
                                          << "has the same name as C" << "copy";
    QTest::newRow("memo not UTF-8") << "UPDATE CFiles SET Memo = CAST(X'41FF42' AS TEXT) WHERE Count_Id = %1 AND Tag = "
                                           + firstFile
                                    << "Memo is not valid UTF-8 text" << "payroll";
    QTest::newRow("notes overlong UTF-8") << "UPDATE CCounts SET Notes = CAST(X'C0AF' AS TEXT) WHERE Id = %1"
                                          << "Notes is not valid UTF-8 text" << "payroll";
    QTest::newRow("count type") << "UPDATE CCounts SET Type = 'X' WHERE Id = %1" << "count type \"X\" is none of B, E"
                                << "payroll";
    QTest::newRow("status") << "UPDATE CCounts SET Status = 'Z' WHERE Id = %1" << "status \"Z\" is none of U, R"
                            << "payroll";
    QTest::newRow("transaction type") << "UPDATE CTrans SET Type = 'Z' WHERE Count_Id = %1 AND Tag = " + firstTrans
                                      << "type \"Z\" is none of G, I, O, Q" << "payroll";
    QTest::newRow("file type") << "UPDATE CFiles SET Type = 'Q' WHERE Count_Id = %1 AND Tag = " + firstFile
                               << "type \"Q\" is none of I, E" << "payroll";
    QTest::newRow("change type") << "UPDATE CFiles SET Change_Type = 'K' WHERE Count_Id = %1 AND Tag = " + firstFile
                                 << "change type \"K\" is none of A, M, D, N" << "payroll";
    QTest::newRow("no count number") << "UPDATE CCounts SET Ext_Id = NULL WHERE Id = %1"
                                     << "has no count number (Ext_Id)" << "id";
    QTest::newRow("characteristic") << "UPDATE CCounts SET VAF_3 = 9 WHERE Id = %1"
                                    << "characteristic VAF_3 is 9, outside 0 to 5" << "payroll";
    QTest::newRow("negative DETs") << "UPDATE CFiles SET DET_Count = -4 WHERE Count_Id = %1 AND Tag = " + firstFile
                                   << "DET_Count is -4, outside 0 to 9999" << "payroll";
    QTest::newRow("text for a number") << "UPDATE CFiles SET RET_Count = 'many' WHERE Count_Id = %1 AND Tag = " + firstFile
                                       << "RET_Count is not a number" << "payroll";
    QTest::newRow("column dropped")
        << "CREATE TABLE T2 AS SELECT Count_Id, Tag, Description, FP_Val, Complexity, Type, Change_Type, "
           "Input_Det_Count, Input_File_Count, Output_Det_Count, Output_File_Count, Memo FROM CTrans; "
           "DROP TABLE CTrans; ALTER TABLE T2 RENAME TO CTrans"
        << "table CTrans has no column Owner_Tag" << "";
    QTest::newRow("column retyped")
        << "CREATE TABLE F2 AS SELECT Count_Id, Tag, Description, FP_Val, Complexity, RET_Count, "
           "CAST(DET_Count AS TEXT) AS DET_Count, Type, Change_Type, Memo FROM CFiles; "
           "DROP TABLE CFiles; ALTER TABLE F2 RENAME TO CFiles"
        << "column DET_Count of table CFiles is declared \"TEXT\" instead of INTEGER" << "";
    QTest::newRow("table is a view")
        << "CREATE TABLE K AS SELECT * FROM CCounts; DROP TABLE CCounts; CREATE VIEW CCounts AS SELECT * FROM K"
        << "CCounts is a view, not a table" << "";
}

void TestCli::checkFindsPlantedFaults()
{
    QFETCH(QString, sql);
    QFETCH(QString, problem);
    QFETCH(QString, count);
    // A copy of the database holding the payroll count alone.
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QDir(folder()).filePath(kDatabaseFileName), dir.filePath(kDatabaseFileName)));
    {
        Database copy(QStringLiteral("check-copy"));
        copy.open(dir.path());
        for (const char *table : {"CTrans", "CFiles", "CFilesLink"})
            copy.exec(QStringLiteral("DELETE FROM %1 WHERE Count_Id <> ?").arg(table), {m_payrollId});
        copy.exec("DELETE FROM CCounts WHERE Id <> ?", {m_payrollId});
    }
    const Result clean = Cli({"--db", dir.path(), "check"});
    QCOMPARE(clean.code, 0);
    QVERIFY2(clean.out.contains("1 counts checked, 0 problems found."), clean.out.constData());
    {
        Database copy(QStringLiteral("check-plant"));
        copy.open(dir.path());
        for (const QString &statement : sql.arg(m_payrollId).split(';', Qt::SkipEmptyParts))
            copy.exec(statement);
    }
    const Result r = Cli({"--db", dir.path(), "check", "--json"});
    QCOMPARE(r.code, 2);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o.value("integrity").toString(), QStringLiteral("ok"));
    QStringList problems;
    for (const QJsonValue &p : o.value("problems").toArray())
        problems << p.toObject().value("count").toString() + QLatin1Char(' ') + p.toObject().value("problem").toString();
    const QString named = count == "payroll" ? ExtIdText(m_payrollExt)
                          : count == "copy"  ? QStringLiteral("C00004242")
                          : count == "id"    ? QStringLiteral("Id %1").arg(m_payrollId)
                                             : QString();
    const auto found = std::find_if(problems.cbegin(), problems.cend(),
                                    [&](const QString &p) { return p.contains(problem); });
    QVERIFY2(found != problems.cend() && found->startsWith(named + QLatin1Char(' ')), qPrintable(problems.join('\n')));
    if (!count.isEmpty())
        return;
    // Damaged tables: every other command refuses the database, saying
    // what is wrong and what to do.
    for (const QStringList &command : {QStringList{"show", "Payroll"}, QStringList{"export", "Payroll"}, {"list"}}) {
        const Result refused = Cli(QStringList{"--db", dir.path()} + command);
        QCOMPARE(refused.code, 3);
        QVERIFY2(refused.err.contains(problem) && refused.err.contains("quillmark-cli check")
                     && refused.err.contains("backup"),
                 qPrintable(refused.err));
        QVERIFY(refused.out.isEmpty());
    }
}

void TestCli::deepAndLoopingOwnersAreWalked_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("groups");
    QTest::newRow("50,000 deep, owners first") << "down" << 50000;
    QTest::newRow("50,000 deep, owners last") << "up" << 50000;
    QTest::newRow("owner cycle") << "cycle" << 3;
    QTest::newRow("group owns itself") << "self" << 1;
}

// A hierarchy of groups as deep as damaged data may make it, or going round:
// every command walks it to the end, once, with the item's points.
void TestCli::deepAndLoopingOwnersAreWalked()
{
    QFETCH(QString, shape);
    QFETCH(int, groups);
    TestDatabaseDir dir;
    {
        Database db(QStringLiteral("deep"));
        db.open(dir.path());
        Transaction tx(db);
        InsertCount(db, CountRow(1, QStringLiteral("DEEP"), QStringLiteral("Deep")));
        for (int tag = 1; tag <= groups; ++tag) {
            const int owner = shape == "down" ? tag - 1
                              : shape == "up" ? (tag == groups ? 0 : tag + 1)
                              : shape == "cycle" ? tag % groups + 1
                                                 : tag;
            InsertTrans(db, TransRow(1, tag, QStringLiteral("Group %1").arg(tag), 0.0, code::TransGroup,
                                     code::ChangeAdded, owner));
        }
        InsertTrans(db, TransRow(1, groups + 1, QStringLiteral("Item"), 4.0, code::TransInput, code::ChangeAdded,
                                 shape == "down" ? groups : 1));
        tx.commit();
    }
    const QStringList db{"--db", dir.path()};
    const Result shown = Cli(db + QStringList{"show", "Deep", "--json", "--mode", "1"});
    QCOMPARE(shown.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(shown.out).object();
    QCOMPARE(o.value("totals").toObject().value("unadjusted").toInt(), 4);
    const QList<QStringList> rows = JsonRows(o.value("summary").toObject());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().mid(2, 2), (QStringList{"1", "4"}));

    // The walk for the total ends; the import nests only so deep and never
    // in a circle, so the rows are refused by name and nothing is written.
    const Result exported = Cli(db + QStringList{"export", "Deep", "--records", "transactions"});
    QCOMPARE(exported.code, 2);
    QVERIFY2(exported.err.contains("\": Cannot find top parent for this record"), qPrintable(exported.err));
    QVERIFY(exported.out.isEmpty());

    const QString pdf = m_out.filePath(QStringLiteral("deep-%1.pdf").arg(shape));
    const Result report = Cli(db + QStringList{"report", "Deep", "-o", pdf});
    QCOMPARE(report.code, 0);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
}

void TestCli::usageAndFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << 1 << "Usage: quillmark-cli";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 1 << "Unknown command \"frobnicate\"";
    QTest::newRow("unknown option") << QStringList{"list", "--colour"} << 1 << "Unknown option --colour";
    QTest::newRow("mode out of range") << QStringList{"show", "Payroll", "--mode", "4"} << 1
                                       << "--mode takes a whole number from 0 to 3, not \"4\"";
    QTest::newRow("level not a number") << QStringList{"show", "Payroll", "--level", "two"} << 1 << "--level";
    QTest::newRow("bad delimiter") << QStringList{"export", "Payroll", "--field-delimiter", ";"} << 1
                                   << "--field-delimiter takes , tab # or @";
    QTest::newRow("unknown count") << QStringList{"show", "Payrol"} << 2 << "Did you mean:";
    QTest::newRow("report without file") << QStringList{"report", "Payroll"} << 1 << "needs -o FILE.pdf";
    QTest::newRow("workbook without file") << QStringList{"export", "Payroll", "--format", "xlsx"} << 1
                                           << "--format xlsx needs -o FILE";
    QTest::newRow("workbook with delimiters") << QStringList{"export", "Payroll", "--format", "xlsx", "-o", "x.xlsx",
                                                             "--records", "files"}
                                              << 1 << "--records belongs to the text export";
    QTest::newRow("unknown format") << QStringList{"export", "Payroll", "--format", "ods"} << 1
                                    << "--format takes text or xlsx, not \"ods\"";
    QTest::newRow("diff of one count") << QStringList{"diff", "Payroll"} << 1 << "diff";
    // 2 would say the counts differ.
    QTest::newRow("diff of an unknown count") << QStringList{"diff", "Payroll", "Payrol"} << 1 << "Did you mean:";
    QTest::newRow("audit of an unknown count") << QStringList{"audit", "Payrol"} << 1 << "Did you mean:";
    QTest::newRow("missing import file") << QStringList{"import", "/nonexistent/x.txt"} << 3 << "Cannot read";
    QTest::newRow("endless import") << QStringList{"import", "/dev/zero"} << 2
                                    << "Cannot import /dev/zero: line 1 is longer than 1 MiB";
    const QString longLine = m_out.filePath(QStringLiteral("long-line.txt"));
    QFile f(longLine);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\"COUNT\",\"Long\"\r\n\"FILES\",\"" + QByteArray((1 << 20) + 1, 'x') + "\"\r\n");
    f.close();
    QTest::newRow("over-long line") << QStringList{"import", longLine} << 2 << "line 2 is longer than 1 MiB";
}

void TestCli::usageAndFailures()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Result r = Cli(withDb(args));
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));

    for (const QStringList &words : {QStringList{"--db", m_out.filePath(QStringLiteral("nowhere")), "list"},
                                     QStringList{"list", "--db=" + m_out.filePath(QStringLiteral("nowhere"))}}) {
        const Result noDb = Cli(words);
        QCOMPARE(noDb.code, 3);
        QVERIFY(noDb.err.contains(QStringLiteral("does not exist")));
    }
}

void TestCli::everyExportDelimiterImportsBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (const char *field : {",", "tab", "#", "@"})
        for (const char *text : {"\"", "'", "none"})
            QTest::addRow("%s %s", field, text) << field << text;
}

// Whatever delimiters the export was given, the import reads the text back
// (finding them from its first record) into the count the canonical text
// gives: the same figures, summary, characteristics and notes.
void TestCli::everyExportDelimiterImportsBack()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    const QByteArray payroll =
        m_fx->Scalar("SELECT Description FROM CCounts WHERE Id = ?", {m_payrollId}).toString().toUtf8();
    const auto importedAs = [&](const QStringList &delimiters, const QByteArray &name) {
        QStringList exportOptions = delimiters;
        exportOptions.removeAll("--detect");
        QByteArray exported = Cli(withDb(QStringList{"export", ExtIdText(m_payrollExt), "-o", "-"} + exportOptions)).out;
        const qsizetype at = exported.indexOf(payroll);
        if (at < 0 || at > 12)
            return QJsonObject();
        exported.replace(at, payroll.size(), name);
        // The export's options, and "--detect": the import is told none.
        const bool detect = delimiters.contains("--detect");
        const QStringList told = detect || delimiters.isEmpty() ? QStringList() : delimiters;
        const Result r = Cli(withDb(QStringList{"import", "-"} + told), CliEnvironment(), {}, 120000, exported);
        if (r.code != 0)
            return QJsonObject{{"failed", r.err + QString::fromUtf8(r.out)}};
        QJsonObject shown = QJsonDocument::fromJson(Cli(withDb({"show", QString::fromUtf8(r.out).trimmed(), "--json"})).out).object();
        for (const char *key : {"number", "description", "created", "updated"})
            shown.remove(key);
        return shown;
    };
    // A name of letters only: a delimiter in it would split its field.
    QByteArray tag = QTest::currentDataTag();
    tag.replace(",", "comma").replace("#", "hash").replace("@", "at").replace("\"", "double").replace("'", "single");
    const QJsonObject reference = importedAs({}, "Reference " + tag);
    QVERIFY(!reference.isEmpty() && !reference.contains("failed"));
    const QJsonObject read = importedAs({"--field-delimiter", field, "--text-delimiter", text}, "Delimited " + tag);
    QVERIFY2(!read.contains("failed"), qPrintable(read.value("failed").toString()));
    QCOMPARE(read, reference);
    // Given no delimiters, the import finds them in the first record.
    const QJsonObject detected = importedAs({"--field-delimiter", field, "--text-delimiter", text, "--detect"},
                                            "Detected " + tag);
    QVERIFY2(!detected.contains("failed"), qPrintable(detected.value("failed").toString()));
    QCOMPARE(detected, reference);
}

// A server location is prepared once, refused a second time and when it
// holds another program's tables, and then lists its counts; connection
// failures say what failed and never show a password.
void TestCli::serverRepositoryIsPreparedAndListed()
{
    const QString server = FreshServerDatabase(QStringLiteral("qm_cli_init"));
    QVERIFY(!server.isEmpty());
    Result r = Cli({"list", "--db", server});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("holds no Quillmark repository yet") && r.err.contains("quillmark-cli init"),
             qPrintable(r.err));
    r = Cli({"init", "--db", server});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains("is now a Quillmark repository (schema version 1)"));
    r = Cli({"--db", server, "init"});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("already holds a Quillmark repository; nothing was changed"), qPrintable(r.err));

    // One count per name, by the server's own constraint.
    Database db(QStringLiteral("pg_check"));
    db.openServer(server);
    RequireServerRepository(db);
    db.exec(QStringLiteral("INSERT INTO CCounts (Id, Ext_Id, System, Type, Status, Description, FP_Val) "
                           "VALUES (1, 1, 'PAY', 'B', 'U', 'Payroll', 37)"));
    QVERIFY_THROWS_EXCEPTION(StoreError, db.exec(QStringLiteral("INSERT INTO CCounts (Id, Description) "
                                                                "VALUES (2, 'Payroll')")));
    db.close();
    r = Cli({"list", "--db", server});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("C00000001") && r.out.contains("Payroll"), r.out.constData());

    const QString other = FreshServerDatabase(QStringLiteral("qm_cli_other"));
    db.openServer(other);
    db.exec(QStringLiteral("CREATE TABLE invoices (id integer)"));
    db.close();
    r = Cli({"init", "--db", other});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("already holds other tables (invoices)"), qPrintable(r.err));
    db.openServer(other);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                      "WHERE table_schema = current_schema()")).toInt(), 1);
    db.close();

    r = Cli({"list", "--db", QString(server).replace(QStringLiteral("qm_cli_init"), QStringLiteral("qm_nowhere"))});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("has no database \"qm_nowhere\""), qPrintable(r.err));
    r = Cli({"list", "--db", "postgresql://analyst:sekrit@127.0.0.1:1/counts"});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("could not be reached") && !r.err.contains("sekrit"), qPrintable(r.err));
    r = Cli({"list", "--db", "postgresql://host:99999/counts"});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("is not a server location"), qPrintable(r.err));
    r = Cli({"init", "--db", m_out.path()});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("init prepares a server database"));
}

// Every count goes to a server and back into a new folder unchanged: the
// same list, and each count's export byte for byte (the links in their
// order). A second copy is refused whole; a merge numbers the copies after
// the target's own and renames the clashing names.
void TestCli::copyThroughTheServerKeepsEveryCount()
{
    const QString server = FreshServerDatabase(QStringLiteral("qm_cli_copy"));
    QVERIFY(!server.isEmpty());
    QCOMPARE(Cli({"init", "--db", server}).code, 0);
    const QString back = m_out.filePath(QStringLiteral("copied-back"));
    const QByteArray listed = Cli(withDb({"list", "--json"})).out;
    const qsizetype n = QJsonDocument::fromJson(listed).array().size();
    QVERIFY(n >= 2);
    Result r = Cli({"copy", "--from", folder(), "--to", server});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Copied %1 count(s)").arg(n).toUtf8()), r.out.constData());
    QCOMPARE(Cli({"copy", "--from", server, "--to", back}).code, 0);
    QCOMPARE(Cli({"list", "--json", "--db", back}).out, listed);
    QCOMPARE(Cli({"list", "--json", "--db", server}).out, listed);
    // The check finds on the server what it finds in the folder.
    const Result checked = Cli(withDb({"check", "--json"}));
    QCOMPARE(Cli({"check", "--json", "--db", server}).out, checked.out);
    // Read on the server itself and in the folder it was copied back to.
    for (const QJsonValue &count : QJsonDocument::fromJson(listed).array()) {
        const QString number = count.toObject().value("number").toString();
        const QByteArray shown = Cli(withDb({"show", number, "--json"})).out;
        QCOMPARE(Cli({"show", number, "--json", "--db", back}).out, shown);
        QCOMPARE(Cli({"show", number, "--json", "--db", server}).out, shown);
    }
    const QByteArray original = Cli(withDb({"export", ExtIdText(m_payrollExt), "-o", "-"})).out;
    QVERIFY(original.contains("LINKS"));
    QCOMPARE(Cli({"export", ExtIdText(m_payrollExt), "-o", "-", "--db", back}).out, original);
    QCOMPARE(Cli({"export", ExtIdText(m_payrollExt), "-o", "-", "--db", server}).out, original);
    // An import saves the same count on the server as in a folder.
    QByteArray text = original;
    text.replace("\"COUNT\",\"", "\"COUNT\",\"Imported ");
    r = Cli({"import", "-", "--db", server}, CliEnvironment(), {}, 120000, text);
    QCOMPARE(r.code, 0);
    QCOMPARE(Cli({"import", "-", "--db", back}, CliEnvironment(), {}, 120000, text).out, r.out);
    const QString imported = QString::fromUtf8(r.out).trimmed();
    QCOMPARE(Cli({"export", imported, "-o", "-", "--db", server}).out, Cli({"export", imported, "-o", "-", "--db", back}).out);
    const qsizetype withImport = n + 1;

    // A count saved again on the server (a new copy under the same name
    // before the old one goes) and saved as an enhancement.
    {
        Database db(QStringLiteral("pg_save"));
        db.openServer(server);
        MakeWorkingTablesPrivate(db);
        AppState state;
        WorkingCopy wc(db, state);
        const int id = db.scalar(QStringLiteral("SELECT Id FROM CCounts WHERE Ext_Id = ?"), {m_payrollExt}).toInt();
        state.currentCountId = id;
        wc.LoadWorkingCopy(id);
        const SaveOutcome saved = wc.SaveWorkingCopy();
        QVERIFY2(saved.saved(), qPrintable(saved.failure));
        const SaveOutcome derived = wc.SaveWorkingCopyAs(QStringLiteral("E"), QStringLiteral("Derived on the server"));
        QVERIFY2(derived.saved(), qPrintable(derived.failure));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts WHERE Description = "
                                          "(SELECT Description FROM CCounts WHERE Id = ?)"), {saved.newId}).toInt(), 1);
    }
    QCOMPARE(Cli({"export", ExtIdText(m_payrollExt), "-o", "-", "--db", server}).out, original);
    const qsizetype withDerived = withImport + 1;

    // The server archived as a folder's database: restored into a folder it
    // lists as the server does; restored over the server after a change,
    // the server lists as it did at the backup.
    const QString archive = m_out.filePath(QStringLiteral("server.bck"));
    QCOMPARE(Cli({"backup", archive, "--db", server}).code, 0);
    const QByteArray atBackup = Cli({"list", "--json", "--db", server}).out;
    const QString unpacked = m_out.filePath(QStringLiteral("from-server"));
    QCOMPARE(Cli({"restore", archive, "--into", unpacked}).code, 0);
    QCOMPARE(Cli({"list", "--json", "--db", unpacked}).out, atBackup);
    QCOMPARE(Cli({"import", "-", "--db", server}, CliEnvironment(), {}, 120000, original).code, 2);
    text.replace("\"COUNT\",\"Imported ", "\"COUNT\",\"Later ");
    QCOMPARE(Cli({"import", "-", "--db", server}, CliEnvironment(), {}, 120000, text).code, 0);
    r = Cli({"restore", archive, "--db", server});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains(QStringLiteral("Restore Successful: %1 count(s) into").arg(withDerived)), qPrintable(r.err));
    QCOMPARE(Cli({"list", "--json", "--db", server}).out, atBackup);

    r = Cli({"copy", "--from", folder(), "--to", server});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains(QStringLiteral("already holds %1 count(s); nothing was copied").arg(withDerived)), qPrintable(r.err));
    r = Cli({"copy", "--from", folder(), "--to", server, "--merge"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("Renamed: Random 7 -> Random 7 (2)"), r.out.constData());
    QCOMPARE(r.out.count("Renamed: "), n);
    const QJsonArray merged = QJsonDocument::fromJson(Cli({"list", "--json", "--db", server}).out).array();
    QCOMPARE(merged.size(), n + withDerived);
    QStringList numbers;
    for (const QJsonValue &count : merged)
        numbers << count.toObject().value("number").toString();
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), n + withDerived);
    r = Cli({"copy", "--from", folder(), "--to", folder()});
    QCOMPARE(r.code, 1);
}

namespace {

// A program on the server repository in a process of its own: this test
// started again with QM_PROGRAM_ROLE, its catalogue and editor offscreen,
// answering the lines the test writes to it with lines of its own.
void Say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString Hear()
{
    char line[256];
    return std::fgets(line, sizeof line, stdin) ? QString::fromUtf8(line).trimmed() : QString();
}

class ProgramProcess
{
public:
    ProgramProcess(const QString &role, const QString &server, const QString &log) : m_log(log)
    {
        QProcessEnvironment env = CliEnvironment();
        env.insert(QStringLiteral("QM_PROGRAM_ROLE"), role);
        env.insert(QStringLiteral("QM_PROGRAM_DB"), server);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {"programInstance", "-o", log + ",txt"});
    }
    ~ProgramProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }

    // Writes a line, when given, and waits for the program's answer; on
    // failure the answer carries the program's own test log.
    QString Ask(const QString &line = {})
    {
        if (!line.isEmpty())
            m_process.write(line.toUtf8() + '\n');
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(120000))
                return QStringLiteral("no answer: ") + QString::fromUtf8(ReadBytes(m_log));
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    bool Finished()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(120000) && m_process.exitCode() == 0;
    }
    QString Log() const { return QString::fromUtf8(ReadBytes(m_log)); }

private:
    QString m_log;
    QProcess m_process;
};

} // namespace

// Both programs of programsAndWritersAtOnceOnTheServer: the "author" records
// a count, saves it, derives an enhancement from it and closes when told;
// the "reader" opens or deletes counts by number, as told, and says what
// came of it.
void TestCli::programInstance()
{
    const QString role = ProgramRole();
    if (role.isEmpty())
        QSKIP("A program of programsAndWritersAtOnceOnTheServer, started by that test");
    EditorFixture fx(qEnvironmentVariable("QM_PROGRAM_DB"));
    QTemporaryDir config;
    SettingsEntry settings(config.filePath(QStringLiteral("quillmark.ini")));
    TFirstForm catalogue(fx.dataModule(), settings);
    std::function<void()> drive;
    catalogue.setEditorRunner([&] { fx.Run(drive); });
    catalogue.show();
    const auto extOfOpenCount = [&] {
        return fx.Scalar("SELECT Ext_Id FROM CCounts WHERE Id = ?", {fx.state().currentCountId}).toString();
    };
    if (role == QLatin1String("author")) {
        fx.editor().setAskNewCountName([] { return std::optional<QString>(QStringLiteral("Payroll enhanced")); });
        drive = [&] {
            EditingDriver d(fx);
            payroll::Record(d);
            Say(QStringLiteral("saved ") + extOfOpenCount());
            QCOMPARE(Hear(), QStringLiteral("go"));
            fx.dialogs.queueAnswer(MessageAnswer::Yes);
            d.Command(TEditorCommands::SaveAsEnhancement);
            Say(QStringLiteral("derived ") + extOfOpenCount());
            QCOMPARE(Hear(), QStringLiteral("go"));
            d.editor.close();
        };
        catalogue.NewCount(QStringLiteral("B"));
        Say(QStringLiteral("closed"));
        return;
    }
    for (QString line = Hear(); !line.isEmpty(); line = Hear()) {
        const int ext = line.section(QLatin1Char(' '), 1).toInt();
        // The catalogue learns of the others' counts by itself.
        int id = 0;
        CountNode *node = nullptr;
        QVERIFY2(WaitUntil([&] {
                     id = fx.Scalar("SELECT Id FROM CCounts WHERE Ext_Id = ?", {ext}).toInt();
                     node = id ? catalogue.countTree()->FindNodeById(QString::number(id)) : nullptr;
                     return node != nullptr;
                 }, 30000),
                 qPrintable(line));
        catalogue.countTree()->SelectNode(node);
        fx.dialogs = {};
        if (line.startsWith(QLatin1String("open "))) {
            QString title;
            drive = [&] {
                title = fx.editor().windowTitle();
                fx.editor().close();
            };
            catalogue.OpenCount();
            Say(title.contains(QLatin1String("(Read-Only: being edited by ")) ? QStringLiteral("read-only")
                                                                             : QStringLiteral("editable"));
        } else {
            fx.dialogs.queueAnswer(MessageAnswer::Ok);
            catalogue.DeleteSelectedCount();
            const bool gone = fx.Scalar("SELECT COUNT(*) FROM CCounts WHERE Id = ?", {id}).toInt() == 0;
            Say(gone ? QStringLiteral("deleted") : QStringLiteral("kept: ") + fx.dialogs.texts().join(u' '));
        }
    }
}

// Eight imports at once into one server repository, three of them under one
// name, while two programs work there: every import of its own name is
// saved whole under a number of its own, and of the three only one is
// saved, the others refused by name. The count one program edits is
// read-only in the other, under the number a first save or a save as gave
// it, and cannot be deleted there until the editor closes.
void TestCli::programsAndWritersAtOnceOnTheServer()
{
    const QString server = FreshServerDatabase(QStringLiteral("qm_cli_race"));
    QVERIFY(!server.isEmpty());
    QCOMPARE(Cli({"init", "--db", server}).code, 0);
    const QByteArray original = Cli(withDb({"export", ExtIdText(m_payrollExt), "-o", "-"})).out;
    QVERIFY(original.contains("LINKS"));
    std::vector<std::unique_ptr<QProcess>> writers;
    const QStringList names = {"Own 1", "Own 2", "Own 3", "Own 4", "Own 5", "Shared", "Shared", "Shared"};
    const QByteArray payroll = m_fx->Scalar("SELECT Description FROM CCounts WHERE Id = ?", {m_payrollId}).toString().toUtf8();
    for (const QString &name : names) {
        QByteArray text = original;
        text.replace("\"COUNT\",\"" + payroll + "\"", "\"COUNT\",\"" + name.toUtf8() + "\"");
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(CliEnvironment());
        p->start(CliPath(), {"import", "-", "--db", server});
        p->write(text);
        p->closeWriteChannel();
        writers.push_back(std::move(p));
    }
    ProgramProcess author("author", server, m_out.filePath("author.log"));
    ProgramProcess reader("reader", server, m_out.filePath("reader.log"));
    const QString saved = author.Ask();
    QVERIFY2(saved.startsWith("saved "), qPrintable(saved));
    const QString base = saved.section(' ', 1);
    QCOMPARE(reader.Ask("open " + base), QString("read-only"));
    const QString derived = author.Ask("go");
    QVERIFY2(derived.startsWith("derived "), qPrintable(derived));
    const QString enhancement = derived.section(' ', 1);
    QVERIFY(enhancement != base);
    // The save as took the lock to the new count and let the old one go.
    QCOMPARE(reader.Ask("open " + base), QString("editable"));
    QCOMPARE(reader.Ask("open " + enhancement), QString("read-only"));
    const QString refused = reader.Ask("delete " + enhancement);
    QVERIFY2(refused.contains("is being edited by " + CountEditLock::ThisHolder()), qPrintable(refused));
    QCOMPARE(author.Ask("go"), QString("closed"));
    QVERIFY2(author.Finished(), qPrintable(author.Log()));
    QCOMPARE(reader.Ask("open " + enhancement), QString("editable"));
    QCOMPARE(reader.Ask("delete " + enhancement), QString("deleted"));
    QVERIFY2(reader.Finished(), qPrintable(reader.Log()));
    int sharedSaved = 0;
    for (size_t i = 0; i < writers.size(); ++i) {
        // One may have ended while the programs ran.
        QVERIFY(writers[i]->state() == QProcess::NotRunning || writers[i]->waitForFinished(120000));
        const int code = writers[i]->exitCode();
        const QString err = QString::fromUtf8(writers[i]->readAllStandardError());
        if (names[int(i)] == QLatin1String("Shared")) {
            QVERIFY2(code == 0 || (code == 2 && err.contains("already exists")), qPrintable(err));
            sharedSaved += code == 0;
        } else {
            QVERIFY2(code == 0, qPrintable(err));
        }
    }
    QCOMPARE(sharedSaved, 1);
    const QJsonArray counts = QJsonDocument::fromJson(Cli({"list", "--json", "--db", server}).out).array();
    QCOMPARE(counts.size(), 7);
    QSet<QString> numbers;
    for (const QJsonValue &count : counts)
        numbers.insert(count.toObject().value("number").toString());
    QCOMPARE(numbers.size(), 7);
    QVERIFY(numbers.contains(ExtIdText(base.toLongLong())));
    const Result checked = Cli({"check", "--db", server});
    QVERIFY2(checked.code == 0, checked.out.constData());
    for (const QString &number : numbers) {
        const QByteArray exported = Cli({"export", number, "-o", "-", "--db", server}).out;
        QCOMPARE(exported.count("\"LINKS\""), original.count("\"LINKS\""));
        QCOMPARE(exported.count("\"TRANS\""), original.count("\"TRANS\""));
    }
}

// The exit status says whether the counts differ; the text, the JSON and
// the PDF say how.
void TestCli::diffSaysWhatChanged()
{
    const QString payroll = ExtIdText(m_payrollExt);
    const Result same = Cli(withDb({"diff", payroll, "Payroll"}));
    QCOMPARE(same.code, 0);
    QVERIFY2(same.out.contains("No item differs."), same.out.constData());

    const QString random = ExtIdText(m_fx->Scalar("SELECT Ext_Id FROM CCounts WHERE Id = ?", {m_randomId}).toLongLong());
    const Result text = Cli(withDb({"diff", payroll, random}));
    QCOMPARE(text.code, 2);
    QVERIFY2(text.out.contains("Items matched by kind, type, group and name"), text.out.constData());
    const Result json = Cli(withDb({"diff", payroll, random, "--json"}));
    QCOMPARE(json.code, 2);
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(o.value("matching").toString(), QString("name"));
    QCOMPARE(o.value("equal").toBool(), false);
    QCOMPARE(o.value("before").toObject().value("number").toString(), payroll);
    const QJsonArray items = o.value("items").toArray();
    int removed = 0;
    int differing = 0;
    for (const QJsonValue &item : items) {
        const QJsonObject i = item.toObject();
        // Every payroll item is on the before side, paired or removed.
        QCOMPARE(i.value("before").isNull(), i.value("status").toString() == QLatin1String("added"));
        removed += i.value("status").toString() == QLatin1String("removed");
        differing += i.value("status").toString() != QLatin1String("unchanged");
    }
    QVERIFY(removed > 0);
    QVERIFY(o.value("differences").toInt() >= differing);

    const QString pdf = m_out.filePath(QStringLiteral("diff.pdf"));
    QCOMPARE(Cli(withDb({"diff", payroll, random, "-o", pdf})).code, 2);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back");
    QProcess read;
    read.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(read.waitForFinished(30000));
    const QString body = QString::fromUtf8(read.readAllStandardOutput());
    QVERIFY2(body.contains("Count Comparison") && body.contains("Before: " + payroll + " Payroll")
                 && body.contains(QString("Differences (%1 of %2 items)").arg(differing).arg(items.size())),
             qPrintable(body.left(400).replace('\n', '|')));
}

// The payroll, recorded by hand with every link, breaks no rule; its early
// estimates worked on paper: ILF 2, EIF 2, EI 4, EO 3, EQ 2 give 35x2 +
// 15x2 = 100 and 7x2 + 5x2 + 4x4 + 5x3 + 4x2 = 63 against 70 detailed.
void TestCli::auditAndEarlySizingOfThePayroll()
{
    const Result audit = Cli(withDb({"audit", "Payroll"}));
    QCOMPARE(audit.code, 0);
    QVERIFY2(audit.out.endsWith("Nothing found.\n"), audit.out.constData());
    const Result random = Cli(withDb({"audit", ExtIdText(m_fx->Scalar("SELECT Ext_Id FROM CCounts WHERE Id = ?", {m_randomId}).toLongLong()), "--json"}));
    QCOMPARE(random.code, 2);
    QVERIFY(!QJsonDocument::fromJson(random.out).object().value("findings").toArray().isEmpty());

    const QJsonObject early =
        QJsonDocument::fromJson(Cli(withDb({"show", "Payroll", "--json"})).out).object().value("earlySizing").toObject();
    QCOMPARE(early.value("indicative").toObject().value("total").toInt(), 100);
    QCOMPARE(early.value("estimated").toObject().value("total").toInt(), 63);
    QCOMPARE(early.value("detailed").toObject().value("total").toInt(), 70);
    QCOMPARE(early.value("detailedToEstimated").toDouble(), 70.0 / 63.0);
    const Result text = Cli(withDb({"show", "Payroll"}));
    QVERIFY2(text.out.contains("Detailed / indicative                 0.70"), text.out.constData());
}

void TestCli::reportWritesAPdf_data()
{
    QTest::addColumn<bool>("toStdout");
    QTest::newRow("file") << false;
    QTest::newRow("stdout") << true;
}

void TestCli::reportWritesAPdf()
{
    QFETCH(bool, toStdout);
    const QString pdf = m_out.filePath(QStringLiteral("payroll.pdf"));
    QFile::remove(pdf);
    const QStringList args = withDb({"report", "Payroll", "-o", toStdout ? "-" : pdf, "--mode", "1", "--level", "2"});
    const Result r = Cli(args, CliEnvironment(), toStdout ? pdf : QString());
    QCOMPARE(r.code, 0);
    QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(body.contains(QStringLiteral("Quillmark - ") + ExtIdText(m_payrollExt) + QStringLiteral(":Payroll")));
    QVERIFY(body.contains(QStringLiteral("Employee master")));
    QVERIFY(body.contains(QString::number(kPayrollTotalAdjusted)));
    // The early estimates worked on paper (see auditAndEarlySizingOfThePayroll).
    QVERIFY(QRegularExpression("Indicative Size: +100 +Detailed / Indicative: +0.70").match(body).hasMatch());
    QVERIFY(QRegularExpression("Estimated Size: +63 +Detailed / Estimated: +1.11").match(body).hasMatch());
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestCli::outputTargetsOfTheDatabaseAreRefused_data()
{
    QTest::addColumn<QStringList>("command"); // the target follows
    QTest::addColumn<QString>("target");      // $DB: the database folder; $OUT: a folder beside it
    QTest::addColumn<QString>("link");        // "symbolic" or "hard" to $DB/CCounts.DB, made at target
    const QList<QPair<const char *, QStringList>> commands = {{"export", {"export", "Payroll", "-o"}},
                                                              {"report", {"report", "Payroll", "-o"}},
                                                              {"workbook", {"export", "Payroll", "--format", "xlsx", "-o"}},
                                                              {"backup", {"backup"}}};
    for (const auto &[name, command] : commands) {
        const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s, %s", name, what) << command; };
        row("database") << "$DB/CCounts.DB" << "";
        row("relative path with ..") << "$REL/../$NAME/CCounts.DB" << "";
        row("symbolic link") << "$OUT/link-" + QString::fromLatin1(name) << "symbolic";
        row("hard link") << "$OUT/hard-" + QString::fromLatin1(name) << "hard";
        row("journal") << "$DB/CCounts.DB-journal" << "";
        row("error log") << "$DB/errorlog.txt" << "";
    }
    // A journal yet to come: by its name in another case, or by a link.
    QTest::newRow("export, wal in other case") << commands[0].second << "$DB/ccounts.db-WAL" << "";
    QTest::newRow("export, link to a journal to be") << commands[0].second << "$OUT/journal-link" << "journal";
    // A second volume that is a link to the database is refused too, and
    // the first is not kept.
    QTest::newRow("backup, second volume a link") << QStringList{"backup", "--max-size", "16489"} << "$OUT/split.bck"
                                                  << "volume";
}

void TestCli::outputTargetsOfTheDatabaseAreRefused()
{
    QFETCH(QStringList, command);
    QFETCH(QString, target);
    QFETCH(QString, link);
    const QString database = QDir(folder()).filePath(kDatabaseFileName);
    target.replace("$DB", folder())
        .replace("$OUT", m_out.path())
        .replace("$REL", QDir::current().relativeFilePath(folder()))
        .replace("$NAME", QFileInfo(folder()).fileName());
    if (link == "symbolic")
        QVERIFY(QFile::link(database, target));
    else if (link == "hard")
        QCOMPARE(::link(QFile::encodeName(database).constData(), QFile::encodeName(target).constData()), 0);
    else if (link == "journal")
        QVERIFY(QFile::link(database + "-journal", target));
    else if (link == "volume")
        QVERIFY(QFile::link(database, m_out.filePath("split.002")));
    const QByteArray before = FileBytes(database);
    QVERIFY(!before.isEmpty());
    const QStringList files = QDir(folder()).entryList(QDir::Files);

    const Result r = Cli(withDb(command + QStringList{target}));
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral(" of the database in ")) || r.err.contains("into the database folder itself"),
             qPrintable(r.err));
    QCOMPARE(FileBytes(database), before);
    QCOMPARE(QDir(folder()).entryList(QDir::Files), files);
    if (link == "volume") {
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFile::remove(m_out.filePath("split.002")));
    } else if (!link.isEmpty()) {
        QVERIFY(QFile::remove(target));
    }
}

void TestCli::devicesStayDevicesAndFailedWritesFail_data()
{
    // Copies of /dev/null ($NULL) and /dev/full ($FULL), so that a fault
    // replaces a copy, never the machine's device; $FIFO is a named pipe.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("stdoutTo"); // "", "$FULL" or "closed"
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("export to a device") << QStringList{"export", "Payroll", "-o", "$NULL"} << "" << 0 << "";
    QTest::newRow("report to a device") << QStringList{"report", "Payroll", "-o", "$NULL"} << "" << 0 << "";
    QTest::newRow("backup to a device") << QStringList{"backup", "$NULL"} << "" << 0 << "";
    QTest::newRow("export to a pipe") << QStringList{"export", "Payroll", "-o", "$FIFO"} << "" << 0 << "";
    QTest::newRow("export to a full device") << QStringList{"export", "Payroll", "-o", "$FULL"} << "" << 3 << "full-device";
    QTest::newRow("report to a full device") << QStringList{"report", "Payroll", "-o", "$FULL"} << "" << 3 << "full-device";
    QTest::newRow("backup to a full device") << QStringList{"backup", "$FULL"} << "" << 3 << "full-device";
    QTest::newRow("workbook to a full device") << QStringList{"export", "Payroll", "--format", "xlsx", "-o", "$FULL"} << ""
                                               << 3 << "full-device";
    QTest::newRow("export, stdout full") << QStringList{"export", "Payroll"} << "$FULL" << 3
                                         << "Cannot write to standard output";
    QTest::newRow("list, stdout full") << QStringList{"list"} << "$FULL" << 3 << "Cannot write to standard output";
    QTest::newRow("show, stdout closed") << QStringList{"show", "Payroll"} << "closed" << 3
                                         << "Cannot write to standard output";
    QTest::newRow("help, stdout closed") << QStringList{"--help"} << "closed" << 3 << "Cannot write to standard output";
}

void TestCli::devicesStayDevicesAndFailedWritesFail()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stdoutTo);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString null = m_out.filePath(QStringLiteral("null-device"));
    const QString full = m_out.filePath(QStringLiteral("full-device"));
    const QString fifo = m_out.filePath(QStringLiteral("pipe"));
    for (const QString &path : {null, full, fifo})
        QFile::remove(path);
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0
        || ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP("mknod is not allowed here (it needs root)");
    int reader = -1;
    if (args.contains("$FIFO")) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        // Open for reading first, so the tool's open does not wait; the
        // export is smaller than the pipe's buffer.
        reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    }
    args.replaceInStrings("$NULL", null).replaceInStrings("$FULL", full).replaceInStrings("$FIFO", fifo);

    const Result r = Cli(withDb(args), CliEnvironment(), stdoutTo == "$FULL" ? full : stdoutTo);
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    struct stat st {};
    for (const QString &device : {null, full}) {
        QCOMPARE(::stat(QFile::encodeName(device).constData(), &st), 0);
        QVERIFY2(S_ISCHR(st.st_mode), qPrintable(device));
    }
    if (reader >= 0) {
        char head[9] = {};
        const ssize_t n = ::read(reader, head, 8);
        ::close(reader);
        QCOMPARE(QByteArray(head, int(qMax<ssize_t>(n, 0))), QByteArray("\"COUNT\","));
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
}

void TestCli::workbookHoldsTheProgramsFigures_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("payroll") << "payroll";
    // An enhancement with every change type, both factors, deep and damaged owners.
    QTest::newRow("random enhancement") << "random";
    QTest::newRow("names a sheet would misread") << "awkward";
}

namespace {

// Count: the properties and characteristics as show gives them; the
// totals formulas whose stored results are the program's figures, and which
// give them again when a spreadsheet works them out over the item rows.
void CheckCountSheet(const QJsonObject &book, const QJsonObject &shown, qsizetype notesKept)
{
    const QJsonArray countRows = SheetRows(book, "Count");
    const QHash<QString, QJsonObject> c = CountSheetCells(countRows);
    const auto text = [&c](const char *caption) { return c.value(caption).value("value").toString(); };
    QCOMPARE(text("Number"), shown.value("number").toString());
    QCOMPARE(text("Name"), shown.value("description").toString());
    QCOMPARE(text("System"), shown.value("system").toString());
    QCOMPARE(text("Type"), shown.value("type").toString());
    QCOMPARE(text("Created"), shown.value("created").toString());
    QCOMPARE(text("Derived From"), shown.value("derivedFrom").toString());
    const QString notes = shown.value("notes").toString();
    QCOMPARE(text("Notes"), notes.left(notesKept));
    for (const QJsonValue &ch : shown.value("characteristics").toArray())
        QCOMPARE(c.value(ch["name"].toString()).value("value").toInt(), ch["value"].toInt());
    QCOMPARE(QString::number(c.value("VAF(After):").value("value").toDouble(), 'f', 2), shown.value("vafAfter").toString());
    QCOMPARE(QString::number(c.value("VAF(Before):").value("value").toDouble(), 'f', 2), shown.value("vafBefore").toString());
    QVERIFY(c.value("VAF(After):").value("formula").toString().startsWith("=SUM($B$"));

    const QJsonObject t = shown.value("totals").toObject();
    const QList<QPair<const char *, const char *>> totals = {
        {"Total Added + Changed (After):", "addedChanged"}, {"Total Deleted:", "deleted"},
        {"Total Unadjusted FPs:", "unadjusted"},            {"Total Added + Changed (After) x VAF(After)", "adjustedAddedChanged"},
        {"Total Deleted x VAF(Before)", "adjustedDeleted"}, {"Total Adjusted FPs:", "totalAdjusted"}};
    for (const auto &[caption, key] : totals) {
        QVERIFY2(c.value(caption).value("type").toString() == "f", caption);
        QCOMPARE(c.value(caption).value("value").toInteger(), t.value(key).toInteger());
    }
    const QJsonArray trans = SheetRows(book, "Transactions");
    const QJsonArray files = SheetRows(book, "Files");
    const auto changeSum = [&](const QString &change) {
        return SumIfs(trans, 3, 4, 10, "Group", change) + SumIfs(files, 2, 3, 7, "G", change);
    };
    const qint64 addedChanged = changeSum("Add") + changeSum("Mod");
    const qint64 deleted = changeSum("Del");
    QCOMPARE(addedChanged, t.value("addedChanged").toInteger());
    QCOMPARE(deleted, t.value("deleted").toInteger());
    double degrees = 0;
    for (const QJsonValue &ch : shown.value("characteristics").toArray())
        degrees += c.value(ch["name"].toString()).value("value").toDouble();
    const double vaf = degrees / 100 + 0.65;
    const double oldVaf = c.value("VAF(Before):").value("value").toDouble();
    QCOMPARE(qint64(std::trunc(double(addedChanged) * vaf + double(deleted) * oldVaf)), t.value("totalAdjusted").toInteger());
    const QString acFormula = c.value("Total Added + Changed (After):").value("formula").toString();
    QVERIFY2(acFormula.startsWith(QStringLiteral("=SUMIFS(Transactions!$K$2:$K$%1,Transactions!$D$2:$D$%1,\"<>Group\"")
                                      .arg(qMax(trans.size(), 2))),
             qPrintable(acFormula));
    QVERIFY2(acFormula.contains(QStringLiteral("SUMIFS(Files!$H$2:$H$%1,").arg(qMax(files.size(), 2))), qPrintable(acFormula));
    QCOMPARE(c.value("Total Adjusted FPs:").value("formula").toString(), QStringLiteral("=TRUNC($B$32*$B$28+$B$33*$B$29)"));

}

// Every item row against the program's own list of the count's items
// (diff of the count with itself), and each transaction's links.
void CheckItemSheets(const QJsonObject &book, const QJsonObject &diff, int links)
{
    const QJsonArray trans = SheetRows(book, "Transactions");
    const QJsonArray files = SheetRows(book, "Files");
    int ti = 1, fi = 1;
    QHash<QString, QStringList> inFiles, outFiles;
    const QJsonArray items = diff.value("items").toArray();
    QList<int> depths; // by the item each one sits in
    for (const QJsonValue &v : items) {
        const QJsonObject item = v.toObject();
        const int parent = item.value("parent").toInt();
        depths << (parent >= 0 ? depths.value(parent) + 1 : 0);
        const QJsonObject side = item.value("after").toObject();
        const bool isFile = item.value("kind").toString() == "file";
        const bool isGroup = item.value("kind").toString() == "group";
        const QJsonArray &rows = isFile ? files : trans;
        const int row = isFile ? fi++ : ti++;
        // Tags are numbers the sheet shows as the program does.
        const QString tag = QString::number(side["tag"].toInteger());
        QCOMPARE(CellText(rows, row, 0), tag);
        QCOMPARE(CellOf(rows, row, 0).value("format").toString(),
                 isFile ? QStringLiteral("\\F00000000") : QStringLiteral("\\T00000000"));
        QCOMPARE(CellText(rows, row, 1), side["name"].toString());
        if (isFile) {
            const QStringList expected = {side["type"].toString(), side["changeType"].toString(),
                                          QString::number(side["rets"].toInt()), QString::number(side["dets"].toInt()),
                                          side["complexity"].toString()};
            QCOMPARE(QStringList({CellText(rows, row, 2), CellText(rows, row, 3), CellText(rows, row, 4),
                                  CellText(rows, row, 5), CellText(rows, row, 6)}),
                     expected);
            continue;
        }
        const int depth = depths.last();
        QCOMPARE(CellText(rows, row, 2), QString::number(depth));
        QCOMPARE(rows.at(row).toObject().value("level").toInt(), qMin(depth, 7));
        QCOMPARE(CellText(rows, row, 3), side["type"].toString());
        if (isGroup)
            continue;
        const QStringList expected = {side["changeType"].toString(), QString::number(side["inputDets"].toInt()),
                                      QString::number(side["inputFtrs"].toInt()), QString::number(side["outputDets"].toInt()),
                                      QString::number(side["outputFtrs"].toInt()), side["complexity"].toString()};
        QCOMPARE(QStringList({CellText(rows, row, 4), CellText(rows, row, 5), CellText(rows, row, 6),
                              CellText(rows, row, 7), CellText(rows, row, 8), CellText(rows, row, 9)}),
                 expected);
        for (const QJsonValue &f : side["inputFiles"].toArray())
            inFiles[tag] << f.toString();
        for (const QJsonValue &f : side["outputFiles"].toArray())
            outFiles[tag] << f.toString();
    }
    QCOMPARE(ti, int(trans.size()));
    QCOMPARE(fi, int(files.size()));

    // Links: each transaction's files on each side.
    const QJsonArray linkRows = SheetRows(book, "Links");
    QHash<QString, QStringList> linkedIn, linkedOut;
    for (int row = 1; row < linkRows.size(); ++row)
        (CellText(linkRows, row, 4) == "Input" ? linkedIn : linkedOut)[CellText(linkRows, row, 0)]
            << CellText(linkRows, row, 3);
    for (auto *lists : {&inFiles, &outFiles, &linkedIn, &linkedOut})
        for (QStringList &names : *lists)
            names.sort();
    QCOMPARE(linkedIn, inFiles);
    QCOMPARE(linkedOut, outFiles);
    if (links >= 0)
        QCOMPARE(int(linkRows.size()) - 1, links);

}

// The lists' headers frozen and filtered; only the totals are formulas.
void CheckSheetShapes(const QJsonObject &book)
{
    const QList<std::tuple<const char *, char, qsizetype>> lists = {
        {"Transactions", 'K', SheetRows(book, "Transactions").size()},
        {"Files", 'H', SheetRows(book, "Files").size()},
        {"Links", 'E', SheetRows(book, "Links").size()}};
    for (const auto &[sheet, last, rows] : lists) {
        QCOMPARE(book.value(sheet).toObject().value("freeze").toString(), QStringLiteral("A2"));
        QCOMPARE(book.value(sheet).toObject().value("filter").toString(),
                 QStringLiteral("A1:%1%2").arg(QChar::fromLatin1(last)).arg(qMax<qsizetype>(rows, 2)));
    }
    int formulas = 0;
    for (const QString &sheet : book.keys())
        for (const QJsonValue &row : book.value(sheet).toObject().value("rows").toArray())
            for (const QJsonValue &cell : row["cells"].toArray())
                formulas += cell["type"].toString() == "f";
    QCOMPARE(formulas, 7);
}

// Summary: one block a mode, the breakdown at each level, as show lists them.
void CheckSummarySheet(const QJsonObject &book, const QList<QJsonObject> &summaries)
{
    const QJsonArray summary = SheetRows(book, "Summary");
    int row = 0;
    for (const QJsonObject &s : summaries) {
        QCOMPARE(CellText(summary, row++, 0), s.value("caption").toString());
        QList<QStringList> sheetRows;
        for (; row < summary.size() && !CellText(summary, row, 0).isEmpty(); ++row) {
            QStringList cells;
            for (int col = 0; col < summary.at(row)["cells"].toArray().size(); ++col)
                if (!CellText(summary, row, col).isEmpty())
                    cells << CellText(summary, row, col);
            // Adjusted points: one decimal, as the list shows them.
            const QJsonValue adjusted = CellOf(summary, row, int(cells.size()) - 1).value("value");
            if (adjusted.isDouble())
                cells.last() = QString::number(adjusted.toDouble(), 'f', 1);
            sheetRows << cells;
        }
        ++row;
        QStringList columns;
        for (const QJsonValue &col : s.value("columns").toArray())
            columns << col.toString();
        QCOMPARE(sheetRows.value(0), columns);
        QCOMPARE(sheetRows.mid(1), JsonRows(s));
    }
}


} // namespace

void TestCli::workbookHoldsTheProgramsFigures()
{
    QFETCH(QString, count);
    const QString python = WorkbookReader();
    if (python.isEmpty())
        QSKIP("python3 with openpyxl is not installed");
    const int id = count == "payroll" ? m_payrollId : count == "random" ? m_randomId : m_payrollId + 200;
    if (count == "awkward" && m_fx->Scalar("SELECT COUNT(*) FROM CCounts WHERE Id = ?", {id}).toInt() == 0)
        InsertAwkwardCount(m_fx->db(), id);
    const QString path = m_out.filePath(count + ".xlsx");
    const Result r = Cli(withDb({"export", QString::number(id), "--format", "xlsx", "-o", path}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QJsonObject book = ReadWorkbook(python, path);
    QCOMPARE(book.keys(), QStringList({"Count", "Files", "Links", "Summary", "Transactions"}));
    const QJsonObject shown = QJsonDocument::fromJson(Cli(withDb({"show", QString::number(id), "--json"})).out).object();
    const QJsonObject diff =
        QJsonDocument::fromJson(Cli(withDb({"diff", QString::number(id), QString::number(id), "--all", "--json"})).out).object();

    QList<QJsonObject> summaries;
    for (const auto &[mode, level] : {std::pair{0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}})
        summaries << QJsonDocument::fromJson(Cli(withDb({"show", QString::number(id), "--json", "--mode",
                                                         QString::number(mode), "--level", QString::number(level)}))
                                                 .out)
                         .object()
                         .value("summary")
                         .toObject();
    CheckCountSheet(book, shown, count == "awkward" ? 32766 : kWorkbookCellMax);
    CheckItemSheets(book, diff, count == "payroll" ? kPayrollLinks : -1);
    CheckSheetShapes(book);
    CheckSummarySheet(book, summaries);
}

void TestCli::editorExportsTheSameWorkbook()
{
    const QString python = WorkbookReader();
    if (python.isEmpty())
        QSKIP("python3 with openpyxl is not installed");
    const QString cliPath = m_out.filePath("cli-payroll.xlsx");
    QCOMPARE(Cli(withDb({"export", "Payroll", "--format", "xlsx", "-o", cliPath})).code, 0);
    const QString dir = m_out.filePath("editor-workbooks");
    QVERIFY(QDir().mkpath(dir));
    m_fx->dialogs.queueFile(dir + "/payroll"); // the suffix is added
    m_fx->dialogs.queueFile(QString());        // the second time: cancelled
    InEditor(m_payrollId, [&] {
        QAction *exportWorkbook = m_fx->editor().commands().action(TEditorCommands::ExportWorkbook);
        QVERIFY(exportWorkbook && exportWorkbook->isEnabled());
        QCOMPARE(exportWorkbook->text(), QStringLiteral("Export &Workbook..."));
        exportWorkbook->trigger();
        exportWorkbook->trigger();
    });
    const QList<ScriptedDialogs::Prompt> prompts = m_fx->dialogs.prompts();
    QCOMPARE(prompts.size(), 2);
    QCOMPARE(prompts[0].file.title, QStringLiteral("Export Workbook"));
    QCOMPARE(prompts[0].file.fileName, QStringLiteral("Payroll.xlsx"));
    QCOMPARE(prompts[1].file.directory, dir);
    const QJsonObject fromEditor = ReadWorkbook(python, dir + "/payroll.xlsx");
    const QJsonObject fromCli = ReadWorkbook(python, cliPath);
    for (const QString &sheet : fromCli.keys())
        QCOMPARE(QJsonDocument(fromEditor.value(sheet).toObject()).toJson(), QJsonDocument(fromCli.value(sheet).toObject()).toJson());
    QCOMPARE(fromEditor.keys(), fromCli.keys());
}

QTEST_MAIN(TestCli)
#include "test_cli.moc"
