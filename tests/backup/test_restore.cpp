// Reading archives back: where members go, which are written, and that a
// damaged or hostile archive never writes outside its folder nor spoils a
// file that was there.

#include "archivebytes.h"
#include "scripteddialogs.h"

#include "backup/backupfile.h"
#include "store/apperror.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <zlib.h>

using namespace qm;
using namespace qm::test;

namespace {

// A zero word made by le32. Archives built here end with it. Cases that contain blocks add two,
// and the "cut before the end marker" row shows that a single one after a block still leaves the
// archive unfinished.
const QByteArray kEnd = le32(0);

// Compresses the whole buffer in one compress2 call at level 9. The result is a zlib stream, whose
// last bytes are its Adler-32 check sum; the "wrong check sum" row relies on that.
QByteArray deflated(const QByteArray &data)
{
    // compressBound is the largest size compress2 can produce for this input, so one output buffer
    // of that size is always big enough.
    QByteArray out(int(compressBound(uLong(data.size()))), '\0');
    // On the way in this is the buffer's capacity; compress2 overwrites it with the number of
    // bytes it actually wrote.
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    // Trims the spare capacity so only the compressed stream is returned.
    return out.left(qsizetype(size));
}

// Every file below a folder, as paths relative to it.
QStringList filesBelow(const QString &root)
{
    QStringList out;
    // Hidden and System are included so that leftover dot-files or temporaries are counted too.
    // Folders themselves are not listed, so an empty folder adds nothing to the list.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // Sorted so that the comparisons with literal lists do not depend on the order the iterator
    // returns.
    out.sort();
    return out;
}

// Runs sql on the database file through a connection of its own, then
// calls during() while that connection is still open.
void withConnection(const QString &file, const QStringList &sql, const std::function<void()> &during = {})
{
    {
        // The connection name "raw" is fixed, so each call must remove it (below) before the next
        // call can add it again. The inner braces destroy db and q first, because removing a
        // connection that is still referenced would leave it in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &statement : sql)
            QVERIFY2(q.exec(statement), qPrintable(statement));
        // during() runs while the statements' effects, including an open transaction, are still
        // held by this connection.
        if (during)
            during();
    }
    QSqlDatabase::removeDatabase("raw");
}

// The two things a restore test checks: what Restore returned, and the code last passed to
// OnError, which stays 0 when nothing was reported.
struct Outcome
{
    bool result = false;
    int error = 0;
};

Outcome restore(TBackupFile &component, const QString &archive, const QString &folder)
{
    int reported = 0;
    // Replaces any OnError handler set earlier. If several errors are reported, only the last code
    // is kept.
    component.OnError = [&](TBackupFile &, int code, const QString &) { reported = code; };
    Outcome o;
    o.result = component.Restore(archive, folder);
    o.error = reported;
    return o;
}

} // namespace

// Each slot with a _data companion runs once per row added there, reading that row's columns with
// QFETCH.
class TestRestore : public QObject
{
    Q_OBJECT

private slots:
    void membersGoBelowTheFolder_data();
    void membersGoBelowTheFolder();
    void hostileNamesWriteNothingOutside_data();
    void hostileNamesWriteNothingOutside();
    void damageLeavesTheExistingFileAlone_data();
    void damageLeavesTheExistingFileAlone();
    void restoreModeChoosesTheMembers_data();
    void restoreModeChoosesTheMembers();
    void restoreEventCanRedirectOrSkip();
    void olderArchivesWithLzrwBlocks();
    void replacementIsCheckedBeforeItReplaces();
    void journalMembersAreNeverWritten_data();
    void journalMembersAreNeverWritten();
    void hotJournalInTheFolderMeetsOnlyTheOldDatabase();
    void unreadableHeaderGoesToTheCaller();
    void missingArchiveIsQuietlyFalse();
    void archiveInfoOfDamagedFiles_data();
    void archiveInfoOfDamagedFiles();
    void defaultBoxesGoThroughTheDialogService();
};

// stored is the member name exactly as the archive holds it, and fullPath switches
// setRestoreFullPath. For example, "c:\\data\\ccounts.db" with the full path restored lands at
// "data/ccounts.db": the drive is dropped and backslashes count as separators.
void TestRestore::membersGoBelowTheFolder_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("fullPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file part") << QByteArray("c:\\data\\ccounts.db") << false << "ccounts.db";
    QTest::newRow("full path without drive") << QByteArray("c:\\data\\ccounts.db") << true << "data/ccounts.db";
    QTest::newRow("unix path, file part") << QByteArray("/home/ann/db/CCounts.DB") << false << "CCounts.DB";
    QTest::newRow("unix path, full") << QByteArray("/home/ann/db/CCounts.DB") << true << "home/ann/db/CCounts.DB";
    // Asked for the file part only, a climbing name keeps just its last part, "x", so it stays
    // inside the folder.
    QTest::newRow("climbing name, file part") << QByteArray("..\\..\\x") << false << "x";
    QTest::newRow("absolute elsewhere, file part") << QByteArray("/tmp/x") << false << "x";
    QTest::newRow("absolute elsewhere, full") << QByteArray("/tmp/x") << true << "tmp/x";
    // "." parts vanish from a full path, so "/a/./b/x" becomes "a/b/x".
    QTest::newRow("dot parts dropped") << QByteArray("/a/./b/x") << true << "a/b/x";
}

void TestRestore::membersGoBelowTheFolder()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, fullPath);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.bck");
    QVERIFY(writeFile(archive, header("t", 4, 1) + member(stored, "data") + kEnd));
    TBackupFile component;
    component.setRestoreFullPath(fullPath);
    // The "into" folder does not exist yet; the expected file below shows that Restore creates it.
    const Outcome o = restore(component, archive, dir.filePath("into"));
    QVERIFY(o.result);
    // Exactly one file must appear, which also rules out stray temporary copies.
    QCOMPARE(filesBelow(dir.filePath("into")), QStringList{expected});
    QCOMPARE(readFile(dir.filePath("into/" + expected)), QByteArray("data"));
}

void TestRestore::hostileNamesWriteNothingOutside_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("fullPath");
    // When true, Restore gets an empty folder and relative names resolve against the current
    // directory, which the test sets beforehand.
    QTest::addColumn<bool>("noFolder");
    QTest::newRow("climbing, full path") << QByteArray("..\\..\\x") << true << false;
    QTest::newRow("climbing with slashes") << QByteArray("a/../../x") << true << false;
    QTest::newRow("drive and climb") << QByteArray("c:\\data\\..") << false << false;
    QTest::newRow("drive and climb, full") << QByteArray("c:\\data\\..") << true << false;
    QTest::newRow("file part dot") << QByteArray("/tmp/.") << false << false;
    QTest::newRow("empty file part") << QByteArray("/tmp/") << false << false;
    QTest::newRow("only separators") << QByteArray("\\\\") << true << false;
    // The length argument keeps the zero byte; the one-argument constructor would stop at it.
    QTest::newRow("embedded zero") << QByteArray("x\0y", 3) << false << false;
    QTest::newRow("relative, no folder") << QByteArray("x") << false << true;
    QTest::newRow("climbing, no folder") << QByteArray("/a/../x") << false << true;
}

// The folder sits in a fresh sandbox; afterwards the sandbox holds nothing
// but the archive and the (empty) folder.
void TestRestore::hostileNamesWriteNothingOutside()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, fullPath);
    QFETCH(bool, noFolder);
    QTemporaryDir sandbox;
    QDir(sandbox.path()).mkpath("a/b/into");
    const QString archive = sandbox.filePath("a.bck");
    // The absolute name of a harmless second member inside the folder. It proves the restore goes
    // on after refusing the first member.
    const QByteArray inside = sandbox.filePath("a/b/into/ok.txt").toUtf8();
    QVERIFY(writeFile(archive, header("t", 4, 2) + member(stored, "evil") + member(inside, "fine") + kEnd));
    TBackupFile component;
    component.setRestoreFullPath(fullPath);
    const QString folder = noFolder ? QString() : sandbox.filePath("a/b/into");
    // With no folder given, anything written under a relative name goes to the current directory.
    // Pointing it inside the sandbox puts such a write where filesBelow would find it.
    QDir::setCurrent(sandbox.filePath("a/b/into"));
    const Outcome o = restore(component, archive, folder);
    // Exactly one member is refused: the hostile one, never the harmless one.
    QCOMPARE(component.refusedCount(), 1);
    // The current directory moves out of the sandbox before the QTemporaryDir removes it at the
    // end of the scope.
    QDir::setCurrent(QDir::tempPath());
    // A refused member is not a failure: Restore still returns true and reports no error.
    QVERIFY(o.result);
    QCOMPARE(o.error, 0);
    // With the full path and a folder, the harmless member's whole absolute name is rebuilt below
    // the folder. A name "/tmp/s/a/b/into/ok.txt" lands at "a/b/into/tmp/s/a/b/into/ok.txt"
    // relative to the sandbox. Otherwise only its file part is used, giving "a/b/into/ok.txt".
    const QString okFile = fullPath && !noFolder ? "a/b/into" + QString::fromUtf8(inside) : "a/b/into/ok.txt";
    QCOMPARE(filesBelow(sandbox.path()), (QStringList{"a.bck", okFile}));
}

void TestRestore::damageLeavesTheExistingFileAlone_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("error");
    // good holds one complete member, then the name and leading word of a second member,
    // CCounts.DB, whose data follows in each row. That complete first member must not survive the
    // failure either.
    const QByteArray good = header("t", 40000, 2) + member("/x/other.txt", "new other")
                            + text("/x/CCounts.DB") + le32(0x306848AF);
    // An "EC2" block whose count is -16384, followed by that many raw bytes. The rows below that
    // call a negative count a stored count use this form.
    const QByteArray firstBlock = QByteArray("EC2\0", 4) + le32(-16384) + QByteArray(16384, 'N');
    // 9000 bytes cover the 8-byte marker and count plus 8992 of the 16384 data bytes, so the
    // archive ends inside the block.
    QTest::newRow("cut inside a block") << good + firstBlock.left(9000) << 1;
    QTest::newRow("cut after a block") << good + firstBlock << 1;
    QTest::newRow("cut before the end marker") << good + firstBlock + le32(0) << 3;
    QTest::newRow("corrupt zlib block") << good + firstBlock + compressedBlock("x\x9c garbage") + kEnd + kEnd << 6;
    QByteArray stream = deflated(QByteArray(16384, 'a'));
    stream[stream.size() - 1] = char(stream.at(stream.size() - 1) ^ 1);
    QTest::newRow("wrong check sum") << good + firstBlock + compressedBlock(stream) + kEnd + kEnd << 6;
    // 16385 bytes is one more than the 16384 a block carries here, so inflating this stream
    // overruns the block.
    QTest::newRow("more than a block inflated") << good + QByteArray("EC2\0", 4) + compressedBlock(deflated(QByteArray(16385, 'b'))) << 6;
    // The count itself already exceeds 16384, before any data is read.
    QTest::newRow("block count too large") << good + QByteArray("EC2\0", 4) + le32(16385) << 6;
    // INT_MIN has no positive counterpart in a 32-bit int, so the size cannot be taken by negating
    // it.
    QTest::newRow("stored count too large") << good + QByteArray("EC2\0", 4) + le32(INT_MIN) << 6;
    QTest::newRow("unknown marker") << good + QByteArray("ECX\0", 4) + kEnd + kEnd << 1;
    // The name length claims far more bytes than the three that follow.
    QTest::newRow("name longer than the archive") << header("t", 1, 1) + le32(0x7fffffff) + "abc" << 3;
    // After the end marker the archive names a next volume. OnNeedDisk below declines it, so the
    // restore fails while the expected error stays 0, meaning no OnError call.
    QTest::newRow("volume change at the end") << good + firstBlock + kEnd + text("NEXT:DISK002") << 0;
}

void TestRestore::damageLeavesTheExistingFileAlone()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString db = dir.filePath("db/CCounts.DB");
    QDir().mkpath(dir.filePath("db"));
    QVERIFY(writeFile(db, "the database as it was"));
    QVERIFY(writeFile(dir.filePath("a.bck"), archive));
    TBackupFile component;
    // Declines every request for another volume, so the volume-change row ends the restore.
    component.OnNeedDisk = [](TBackupFile &, quint16, bool &goOn) { goOn = false; };
    const Outcome o = restore(component, dir.filePath("a.bck"), dir.filePath("db"));
    // Every row must make Restore fail, report exactly the listed code, and leave the old database
    // byte for byte.
    QVERIFY(!o.result);
    QCOMPARE(o.error, error);
    QCOMPARE(readFile(db), QByteArray("the database as it was"));
    // Nothing of the restore is left: no half-written copy, and not the
    // member that was complete before the damage.
    QCOMPARE(filesBelow(dir.filePath("db")), QStringList{"CCounts.DB"});
}

void TestRestore::restoreModeChoosesTheMembers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("existing"); // 0 none, 1 older than the archived date, 2 newer
    QTest::addColumn<bool>("written");
    // The row labels, in the same order as the rows of table.
    const char *names[] = {"all", "no overwrite", "newer", "existing", "existing newer"};
    // One row per restore mode and one column per target state: missing, older, newer. For
    // example, row 2 ("newer") writes over a missing or older target but not a newer one, and row
    // 3 ("existing") writes only where a target already exists.
    const bool table[5][3] = {
        {true, true, true}, {true, false, false}, {true, true, false}, {false, true, true}, {false, true, false}};
    const char *states[] = {"missing", "older", "newer"};
    for (int m = 0; m < 5; ++m)
        for (int e = 0; e < 3; ++e)
            QTest::addRow("%s, target %s", names[m], states[e]) << m << e << table[m][e];
}

void TestRestore::restoreModeChoosesTheMembers()
{
    QFETCH(int, mode);
    QFETCH(int, existing);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString target = dir.filePath("f.txt");
    // The target is given a modification time either before or after the member's archived time.
    if (existing) {
        QVERIFY(writeFile(target, "before"));
        QFile f(target);
        // setFileTime works only on an open file, so the file is opened before its time is set.
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QDateTime when(QDate(existing == 1 ? 2003 : 2005, 1, 1), QTime(12, 0));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // Restored by its file part, "c:\\f.txt" lands on the target f.txt in dir.
    QVERIFY(writeFile(dir.filePath("a.bck"), header("t", 5, 1) + member("c:\\f.txt", "after") + kEnd));
    TBackupFile component;
    component.setRestoreMode(RestoreMode(mode));
    // Skipping a member by mode never makes Restore fail, in any row.
    QVERIFY(restore(component, dir.filePath("a.bck"), dir.path()).result);
    // fileCount counts only the members actually written, so it is 0 in every row where the mode
    // skips the file.
    QCOMPARE(component.fileCount(), written ? 1 : 0);
    // When nothing was written and no target existed, the expected value is an empty array.
    QCOMPARE(readFile(target), written ? QByteArray("after") : existing ? QByteArray("before") : QByteArray());
}

void TestRestore::restoreEventCanRedirectOrSkip()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.bck"),
                      header("t", 6, 2) + member("/p/one", "first") + member("/p/two", "second") + kEnd));
    TBackupFile component;
    QList<QDateTime> dates;
    // OnRestoreFile receives the target path by reference: assigning it redirects the member, and
    // clearing write skips it. archived is the member's stored time.
    component.OnRestoreFile = [&](TBackupFile &, QString &target, const QDateTime &archived, bool &write) {
        dates << archived;
        if (target.endsWith("one"))
            target = QFileInfo(target).absolutePath() + "/renamed";
        else
            write = false;
    };
    QVERIFY(restore(component, dir.filePath("a.bck"), dir.filePath("out")).result);
    QCOMPARE(filesBelow(dir.filePath("out")), QStringList{"renamed"});
    QCOMPARE(readFile(dir.filePath("out/renamed")), QByteArray("first"));
    // value(0) yields a default QDateTime if the handler never ran, so this check also fails when
    // no member reached the event.
    QCOMPARE(dates.value(0), QDateTime(QDate(2004, 3, 8), QTime(9, 5, 30)));
}

// An ECS segment: a total, then length-framed LZRW1-KH blocks.
void TestRestore::olderArchivesWithLzrwBlocks()
{
    const QByteArray stored = QByteArray(1, char(0x80)) + "plain ";
    // No byte sequence here is explained in the test. The three records together must restore to
    // "plain AAAA" followed by 16 'X' bytes.
    const QByteArray compressed = QByteArray::fromHex("00" "4000" "41" "0010");
    const QByteArray run = QByteArray::fromHex("00" "8000" "0000" "0058");
    // The total is the record bytes plus 12, which matches a 4-byte length in front of each of the
    // three records. Here that is 7 + 6 + 7 + 12 = 32.
    QByteArray segment = QByteArray("ECS\0", 4)
                         + le32(qint32(stored.size() + compressed.size() + run.size() + 12))
                         + text(stored) + text(compressed) + text(run);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("old.bck"),
                      header("old", 26, 1) + text("c:\\data\\ccounts.db") + le32(0x306848AF) + segment + kEnd));
    TBackupFile component;
    QVERIFY(restore(component, dir.filePath("old.bck"), dir.path()).result);
    QCOMPARE(readFile(dir.filePath("ccounts.db")), QByteArray("plain AAAA") + QByteArray(16, 'X'));

    // A total that the records overrun, and a record longer than a block.
    for (const QByteArray &bad : {QByteArray("ECS\0", 4) + le32(5) + text(stored),
                                  QByteArray("ECS\0", 4) + le32(40000) + le32(32769)}) {
        QVERIFY(writeFile(dir.filePath("bad.bck"), header("old", 1, 1) + text("x") + le32(0) + bad + kEnd));
        // A fresh component for each bad archive, so nothing left by the previous restore carries
        // over.
        TBackupFile again;
        const Outcome o = restore(again, dir.filePath("bad.bck"), dir.filePath("bad"));
        QVERIFY(!o.result);
        // Both are refused with the same code as the damaged zlib blocks in
        // damageLeavesTheExistingFileAlone.
        QCOMPARE(o.error, 6);
    }
}

void TestRestore::replacementIsCheckedBeforeItReplaces()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("CCounts.DB"), "good database"));
    QVERIFY(writeFile(dir.filePath("a.bck"), header("t", 3, 1) + member("/x/CCounts.DB", "bad") + kEnd));
    TBackupFile component;
    QByteArray seen;
    // The check gets the path of the extracted temporary copy and the target it would replace.
    // Returning false rejects the member.
    component.setMemberCheck([&](const QString &temp, const QString &target) {
        // Reading the temporary copy proves the check runs on the fully extracted bytes before the
        // target is touched.
        seen = readFile(temp);
        return !target.endsWith("CCounts.DB");
    });
    const Outcome o = restore(component, dir.filePath("a.bck"), dir.path());
    QVERIFY(!o.result);
    QCOMPARE(o.error, 2);
    QCOMPARE(seen, QByteArray("bad"));
    QCOMPARE(readFile(dir.filePath("CCounts.DB")), QByteArray("good database"));
    // No temporary copy is left beside the kept database.
    QCOMPARE(filesBelow(dir.path()), (QStringList{"CCounts.DB", "a.bck"}));
}

void TestRestore::journalMembersAreNeverWritten_data()
{
    QTest::addColumn<QByteArray>("stored");
    // Every rollback journal, write-ahead log and shared-memory name is skipped whatever its case,
    // while the ordinary member after it is still restored.
    QTest::newRow("rollback journal") << QByteArray("c:\\db\\CCounts.DB-journal");
    QTest::newRow("write-ahead log") << QByteArray("/db/CCounts.DB-wal");
    QTest::newRow("shared memory") << QByteArray("/db/CCounts.DB-shm");
    QTest::newRow("upper case") << QByteArray("/db/CCOUNTS.DB-JOURNAL");
}

void TestRestore::journalMembersAreNeverWritten()
{
    QFETCH(QByteArray, stored);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.bck"),
                      header("t", 8, 2) + member(stored, "hot pages") + member("/db/notes.txt", "kept") + kEnd));
    TBackupFile component;
    QVERIFY(restore(component, dir.filePath("a.bck"), dir.filePath("into")).result);
    QCOMPARE(filesBelow(dir.filePath("into")), QStringList{"notes.txt"});
}

// A crash in the middle of a write leaves a hot journal beside the old
// database; whatever opens the restored database must not play it back.
void TestRestore::hotJournalInTheFolderMeetsOnlyTheOldDatabase()
{
    QTemporaryDir dir;
    const QString old = dir.filePath("old.db");
    // 400 rows of 900 random bytes make about 360000 bytes, far more than the 5-page cache set
    // below can hold.
    withConnection(old, {"CREATE TABLE t(x)", "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < 400) INSERT INTO t SELECT randomblob(900) FROM n"});
    // A small cache spills the open transaction's pages into the file: the
    // pair copied meanwhile is a database with a hot journal.
    QDir().mkpath(dir.filePath("db"));
    const QString db = dir.filePath("db/CCounts.DB");
    // With only 5 pages of cache, rewriting every row inside the open transaction forces changed
    // pages into the database file while their originals sit in the rollback journal. Both files
    // are copied before that transaction ends.
    withConnection(old, {"PRAGMA cache_size = 5", "BEGIN", "UPDATE t SET x = zeroblob(900)"}, [&] {
        QVERIFY(QFile::copy(old, db));
        // The hot journal now sits beside the database that the restore will replace.
        QVERIFY(QFile::copy(old + "-journal", db + "-journal"));
    });
    const QString fresh = dir.filePath("fresh.db");
    withConnection(fresh, {"CREATE TABLE t(x)", "INSERT INTO t VALUES ('restored')"});
    // The bytes of a valid database with a single row, used as the archived member.
    const QByteArray restored = readFile(fresh);
    QVERIFY(writeFile(dir.filePath("a.bck"), header("t", 8, 1) + member("/x/CCounts.DB", restored) + kEnd));

    TBackupFile component;
    QVERIFY(restore(component, dir.filePath("a.bck"), dir.filePath("db")).result);
    // Opening the restored file through SQLite would play back any hot journal beside it. The byte
    // comparison after this shows that nothing was played back.
    withConnection(db, {"SELECT x FROM t"});
    QCOMPARE(readFile(db), restored);
    // The journal is gone from the folder, not just left unused.
    QCOMPARE(filesBelow(dir.filePath("db")), QStringList{"CCounts.DB"});
}

void TestRestore::unreadableHeaderGoesToTheCaller()
{
    QTemporaryDir dir;
    // A length of 1000 followed by only five bytes cannot be read as a header.
    QVERIFY(writeFile(dir.filePath("a.bck"), le32(1000) + "short"));
    TBackupFile component;
    bool thrown = false;
    // An unreadable header is thrown as AppError instead of being reported through OnError with a
    // false result.
    try {
        component.Restore(dir.filePath("a.bck"), dir.path());
    } catch (const AppError &e) {
        thrown = e.message() == "Cannot read archive";
    }
    QVERIFY(thrown);
    // busy() is cleared even when Restore leaves by an exception.
    QVERIFY(!component.busy());
}

void TestRestore::missingArchiveIsQuietlyFalse()
{
    TBackupFile component;
    int errors = 0;
    component.OnError = [&](TBackupFile &, int, const QString &) { ++errors; };
    // A missing archive gives false without any OnError call; ReadArchiveInfo, below, does report
    // one.
    QVERIFY(!component.Restore("/no/such/archive.bck", QDir::tempPath()));
    QCOMPARE(errors, 0);
}

void TestRestore::archiveInfoOfDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("error");
    QTest::newRow("text file") << QByteArray("Hello, this is only a text file.\n") << QString() << 5;
    // Without the closing marker after the header, the title is still returned together with an
    // error.
    QTest::newRow("header only") << header("Only", 0, 0) << QString("Only") << 5;
    QTest::newRow("empty archive") << header("Empty", 0, 0) + kEnd << QString("Empty") << 0;
    QTest::newRow("bad first marker") << header("M", 0, 1) + text("x") + le32(0) + "ECX" + '\0' << QString("M") << 5;
    QTest::newRow("title too long") << le32(100) + "abc" << QString() << 5;
    // An empty title with no error: the return value alone cannot tell this apart from a failure.
    // emptyTitleIsNoArchive in the catalogue tests relies on that.
    QTest::newRow("empty title") << header("", 0, 1) + member("x", "y") + kEnd << QString() << 0;
}

void TestRestore::archiveInfoOfDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(int, error);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.bck"), bytes));
    TBackupFile component;
    QList<int> codes;
    component.OnError = [&](TBackupFile &, int code, const QString &) { codes << code; };
    // Starts non-empty so every row shows the list is cleared, whether reading succeeds or fails.
    QStringList ids{"stale"};
    QCOMPARE(component.ReadArchiveInfo(dir.filePath("a.bck"), &ids), title);
    QCOMPARE(codes, error ? QList<int>{error} : QList<int>{});
    QVERIFY(ids.isEmpty());
}

void TestRestore::defaultBoxesGoThroughTheDialogService()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("text.bck"), "not an archive at all"));
    ScriptedDialogs dialogs;
    // Without an OnError handler the component shows its own message boxes, here through the
    // scripted dialogs.
    TBackupFile component(&dialogs);
    QCOMPARE(component.ReadArchiveInfo(dir.filePath("text.bck"), nullptr), QString());
    QCOMPARE(component.ReadArchiveInfo(dir.filePath("missing.bck"), nullptr), QString());

    QVERIFY(writeFile(dir.filePath("big"), QByteArray(60000, 'q')));
    dialogs.queueAnswer(MessageAnswer::Cancel);
    // 60000 uncompressed bytes with a 20000-byte limit need a second volume. The queued Cancel
    // answers the request for disk 2, so Backup returns false.
    component.setMaxSize(20000);
    component.setCompressionLevel(CompressionLevel::clNone);
    QVERIFY(!component.Backup({dir.filePath("big")}, dir.filePath("v.bck")));
    // In order: the text file, the missing file, then the disk request. A missing archive is
    // reported here although Restore on one stays silent.
    QCOMPARE(dialogs.texts(), (QStringList{"error: Invalid archive type", "error: Cannot read archive",
                                           "information: Please insert disk 2 and click OK to continue."}));
    QCOMPARE(dialogs.prompts().last().buttons, MessageButtons::OkCancel);
    QVERIFY(dialogs.allAnswersUsed());
}

QTEST_GUILESS_MAIN(TestRestore)
#include "test_restore.moc"
