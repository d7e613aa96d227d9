// Collecting the records of the working tables and writing them out.

#include "countfixture.h"
#include "testdatabase.h"

#include "interchange/exporter.h"
#include "interchange/splitter.h"
#include "store/apperror.h"
#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace qm;
using namespace qm::test;

namespace {

// Count id of every row that FillCount inserts.
constexpr int kCount = 5;

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A marker in place of an empty array, so that an unopenable file never compares equal to
    // empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes beyond a small size fail as on a full disk; the limit is lifted
// again when the scope ends.
class FileSizeLimit
{
public:
    // Saves the current limit and SIGXFSZ handler, then ignores the signal, so that going past the
    // limit makes the write fail with an error instead of ending the process; only the soft limit
    // is lowered.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the old limit first, then the old signal handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    // False when setrlimit refused the new limit; the test checks it before relying on the limit.
    bool m_ok = false;
};

} // namespace

class TestExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groups_data();
    void groups();
    void countWithoutTransactions();
    void missingCountRow();
    void brokenRowsRefused_data();
    void brokenRowsRefused();
    void fileEndsEveryLine();
    void clipboardJoin();
    void failedWriteKeepsFile();
    void unwritablePath();

private:
    void FillCount();
    QStringList Collect(ExportGroup group);

    std::unique_ptr<TestDatabaseDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestExporter::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestExporter::init()
{
    // Each test gets its own directory and a database connection named "exporter".
    m_dir = std::make_unique<TestDatabaseDir>();
    m_db = std::make_unique<Database>(QStringLiteral("exporter"));
    m_db->open(m_dir->path());
}

void TestExporter::cleanup()
{
    // The database is closed before its directory is removed.
    m_db.reset();
    m_dir.reset();
}

void TestExporter::FillCount()
{
    CountRow count(kCount, "PAY", "Payroll", "E");
    count.extId = 3;
    InsertCount(*m_db, count, "Counts");
    // The update touches every Counts row, and only the one just inserted exists; the CRLF in
    // Notes is expected to come out as two spaces in the count line.
    m_db->exec("UPDATE Counts SET Old_VAF = 0.98, Notes = ?, VAF_2 = 5", {QStringLiteral("two\r\nlines")});
    // Added out of tag order: files and transactions go out by tag.
    FileRow bank(kCount, 9, "Bank", 7, "E", "M");
    bank.complexity = "2";
    bank.rets = 1;
    bank.dets = 60;
    InsertFile(*m_db, bank, "Files");
    FileRow staff(kCount, 4, "Staff", 10);
    staff.complexity = "2";
    staff.rets = 3;
    staff.dets = 25;
    // The tab is expected to come out as a single space in the files line.
    staff.memo = "Main\tfile";
    InsertFile(*m_db, staff, "Files");
    TransRow pay(kCount, 8, "Payslip", 7, "O", "A", 2);
    pay.complexity = "3";
    pay.outputDets = 22;
    pay.outputFiles = 2;
    InsertTrans(*m_db, pay, "Trans");
    // The group, tag 2, is inserted after the payslip, tag 8, so the expected order shows that
    // sorting happens by tag.
    InsertTrans(*m_db, TransRow(kCount, 2, "Payroll run", 0, "G"), "Trans");
    // Links keep the order in which they were added.
    InsertLink(*m_db, LinkRow(kCount, 9, 8, "O"), "FilesLink");
    InsertLink(*m_db, LinkRow(kCount, 4, 8, "O"), "FilesLink");
}

QStringList TestExporter::Collect(ExportGroup group)
{
    ExportOptions o;
    o.group = group;
    // This total appears in the count line as its "17" field.
    o.countTotal = 17;
    return CollectExportLines(*m_db, o);
}

void TestExporter::groups_data()
{
    const QString count =
        R"("COUNT","Payroll","PAY","Enhancement",3,5,3,3,3,3,3,3,3,3,3,3,3,3,0.98,"U","two  lines",17,3,)";
    // Staff (tag 4) comes before Bank (tag 9) although it was inserted second.
    const QStringList files = {R"("FILES","Staff","Internal Logical","Add",25,3,4,"Main file","Average",10)",
                               R"("FILES","Bank","External Interface","Mod",60,1,9,"","Average",7)"};
    const QStringList trans = {R"("TRANS","Payroll run","Group","Add",0,0,2,0,"","Not Assigned",0,0,0)",
                               R"("TRANS","Payslip","External Output","Add",0,22,8,2,"","High",0,2,7)"};
    // Links stay in insertion order: file 9 before file 4.
    const QStringList links = {R"("LINKS",9,8,"O",)", R"("LINKS",4,8,"O",)"};
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("lines");
    // All writes the groups in the order count, files, transactions, links.
    QTest::newRow("all") << int(ExportGroup::All) << (QStringList{count} + files + trans + links);
    QTest::newRow("count") << int(ExportGroup::Count) << QStringList{count};
    QTest::newRow("files") << int(ExportGroup::Files) << files;
    QTest::newRow("transactions") << int(ExportGroup::Transactions) << trans;
    QTest::newRow("links") << int(ExportGroup::Links) << links;
}

void TestExporter::groups()
{
    QFETCH(int, group);
    QFETCH(QStringList, lines);
    FillCount();
    QCOMPARE(Collect(ExportGroup(group)), lines);
}

void TestExporter::countWithoutTransactions()
{
    FillCount();
    // With no transactions and no links, All writes only the count line and the two file lines.
    m_db->exec("DELETE FROM Trans");
    m_db->exec("DELETE FROM FilesLink");
    const QStringList lines = Collect(ExportGroup::All);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(R"("COUNT",)"));
    QVERIFY(lines[1].startsWith(R"("FILES","Staff",)"));
    QVERIFY(lines[2].startsWith(R"("FILES","Bank",)"));
    QVERIFY(Collect(ExportGroup::Transactions).isEmpty());
}

void TestExporter::missingCountRow()
{
    // Nothing open: the count line cannot be made, and saying so beats a
    // file without it.
    QVERIFY_THROWS_EXCEPTION(StoreError, Collect(ExportGroup::All));
    // The links group does not need the count row, so an empty database simply gives no lines.
    QVERIFY(Collect(ExportGroup::Links).isEmpty());
}

void TestExporter::brokenRowsRefused_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("sql");
    // An empty problem means the export is expected to succeed.
    QTest::addColumn<QString>("problem"); // empty: exported
    const int all = int(ExportGroup::All);
    QTest::newRow("RETs over 999") << all << "UPDATE Files SET RET_Count = 1000 WHERE Tag = 4"
                                   << R"(File 4 "Staff": RET Count must not be greater than 999)";
    QTest::newRow("DETs over 9999") << all << "UPDATE Trans SET Output_Det_Count = 10000 WHERE Tag = 8"
                                    << R"(Transaction 8 "Payslip": DET Count must be between 0 and 9999)";
    QTest::newRow("negative DETs") << all << "UPDATE Files SET DET_Count = -1 WHERE Tag = 9"
                                   << R"(File 9 "Bank": DET Count must be between 0 and 9999)";
    QTest::newRow("beyond 32 bits") << all << "UPDATE Files SET RET_Count = 5000000000 WHERE Tag = 9"
                                    << R"(File 9 "Bank": 5000000000 is not a valid RET Count)";
    QTest::newRow("blank name") << all << "UPDATE Files SET Description = ' ' WHERE Tag = 9"
                                << R"(File 9 " ": Files Description must be supplied)";
    QTest::newRow("characteristic of 6") << all << "UPDATE Counts SET VAF_3 = 6"
                                         << R"(Count "Payroll": System Characteristic Value must be between 0 and 5)";
    QTest::newRow("link to a missing file") << all << "UPDATE FilesLink SET File_Tag = 77 WHERE File_Tag = 9"
                                            << "Link of file 77 to transaction 8: File Id not found";
    QTest::newRow("owner gone") << all << "UPDATE Trans SET Owner_Tag = 55 WHERE Tag = 8"
                                << R"(Transaction 8 "Payslip": Parent Id Not found)";
    QTest::newRow("duplicate tag") << all << "UPDATE Files SET Tag = 4 WHERE Tag = 9"
                                   << R"(File 4 "Staff": Duplicate Files Id)";
    QTest::newRow("line break in a name") << all << "UPDATE Trans SET Description = 'Pay' || char(10) || 'slip'"
                                          << "slip\": a text of it holds a line break";
    QTest::newRow("memo beyond a line") << all
                                        << "UPDATE Files SET Memo = replace(hex(zeroblob(550000)), '0', 'x') WHERE Tag = 4"
                                        << R"(File 4 "Staff": its line would be longer than the 1 MiB an import reads)";
    // Only the rows written count, checked against the rest of the count.
    QTest::newRow("links alone") << int(ExportGroup::Links) << "UPDATE FilesLink SET File_Tag = 77 WHERE File_Tag = 9"
                                 << "Link of file 77 to transaction 8: File Id not found";
    // The broken link is not part of the files group, so exporting files alone succeeds.
    QTest::newRow("broken link not written") << int(ExportGroup::Files)
                                             << "UPDATE FilesLink SET File_Tag = 77 WHERE File_Tag = 9" << QString();
}

void TestExporter::brokenRowsRefused()
{
    QFETCH(int, group);
    QFETCH(QString, sql);
    QFETCH(QString, problem);
    FillCount();
    m_db->exec(sql);
    try {
        const QStringList lines = Collect(ExportGroup(group));
        QVERIFY2(problem.isEmpty(), "exported");
        // The only succeeding row exports the files group, which has exactly two lines.
        QCOMPARE(lines.size(), 2);
    } catch (const ExportRefused &e) {
        // The message must start with the shared prefix and name the row's problem; an empty
        // problem reaching here fails, because no refusal was expected.
        QVERIFY2(e.message().startsWith(kExportRefusedMessage) && e.message().contains(problem) && !problem.isEmpty(),
                 qPrintable(e.message()));
    }
}

void TestExporter::fileEndsEveryLine()
{
    const QString path = QDir(m_dir->path()).filePath("out.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Five hundred bytes of old content, so the test shows the new file replaces it entirely
        // and does not overwrite in place.
        old.write(QByteArray(500, 'x'));
    }
    WriteInterchangeFile(path, {QStringLiteral("\"a\",1,"), QStringLiteral("\"Gehälter\""), QString()}, QString());
    // Every line ends in CRLF, including the empty last one, and the text is written as UTF-8.
    QCOMPARE(ReadAll(path), QByteArray("\"a\",1,\r\n\"Geh\xC3\xA4lter\"\r\n\r\n"));
    WriteInterchangeFile(path, {}, QString());
    // An empty list leaves an empty file, not the old content.
    QCOMPARE(ReadAll(path), QByteArray());
}

void TestExporter::clipboardJoin()
{
    // Lines are joined with CRLF and nothing follows the last one; an empty list gives an empty
    // string.
    QCOMPARE(ClipboardText({"a", "b", "c"}), QStringLiteral("a\r\nb\r\nc"));
    QCOMPARE(ClipboardText({"only"}), QStringLiteral("only"));
    QCOMPARE(ClipboardText({}), QString());
}

void TestExporter::failedWriteKeepsFile()
{
    const QString path = QDir(m_dir->path()).filePath("kept.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("what was there\r\n");
    }
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::Files);
    // 2000 lines of 100 characters, well past the 4096-byte limit.
    const QStringList lines(2000, QString(100, u'x'));
    {
        // The limit is scoped so that it is lifted again before the file is read back.
        FileSizeLimit full(4096);
        QVERIFY(full.ok());
        QVERIFY_THROWS_EXCEPTION(FileError, WriteInterchangeFile(path, lines, QString()));
    }
    // The failed write leaves the old content untouched.
    QCOMPARE(ReadAll(path), QByteArray("what was there\r\n"));
    // No half-written temporary file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), entries);
}

void TestExporter::unwritablePath()
{
    // A folder that is a file: nothing can be created there.
    const QString blocker = QDir(m_dir->path()).filePath("plain");
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    try {
        WriteInterchangeFile(blocker + "/out.txt", {"x"}, QString());
        QFAIL("no error raised");
    } catch (const FileError &e) {
        // The message names the full target path in the platform's native separators.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(blocker + "/out.txt")), qPrintable(e.message()));
    }
    // The blocking file is still empty afterwards.
    QCOMPARE(ReadAll(blocker), QByteArray());
}

QTEST_GUILESS_MAIN(TestExporter)
#include "test_exporter.moc"
