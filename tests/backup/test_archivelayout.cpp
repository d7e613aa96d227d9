// What the component writes: the exact bytes of a small archive, how files
// are cut into blocks, volumes, and the round trip through every level.

#include "archivebytes.h"

#include "backup/archiveformat.h"
#include "backup/backupfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace qm;
using namespace qm::test;

namespace {

// A fixed modification time given to test files, so stored stamps and restored times can be
// compared exactly.
const QDateTime kStamp(QDate(2004, 3, 8), QTime(9, 5, 30));
// The packed 32-bit form of kStamp as written into the archive, and datesAndVolumeNames checks
// that the two agree.
constexpr qint32 kStampPacked = 0x306848AF;

// The output is fixed for a given seed, so block counts are reproducible. Only whole 32-bit words
// are filled, so when size is not a multiple of 4 the last one to three bytes stay zero.
QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray out(size, '\0');
    QRandomGenerator rng(seed);
    rng.fillRange(reinterpret_cast<quint32 *>(out.data()), size / 4);
    return out;
}

// The file is opened read-write because setFileTime works only on an open file.
void stamp(const QString &path, const QDateTime &when = kStamp)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// The blocks of the first member's first segment: positive counts are
// inflated, negative ones taken as they stand.
struct Block
{
    // Positive means zlib-compressed data of that many bytes, and negative means raw data of the
    // absolute size.
    qint32 count;
    // The block's bytes after inflation, or as stored for a negative count.
    QByteArray data;
};

// Walks from an EC2\0 segment marker at offset at through little-endian 32-bit counts, each
// followed by that many bytes, until a zero count. It returns an empty list if the marker is
// missing or any block fails to inflate.
QList<Block> firstSegmentBlocks(const QByteArray &archive, qsizetype at)
{
    QList<Block> blocks;
    if (archive.mid(at, 4) != QByteArray("EC2\0", 4))
        return blocks;
    at += 4;
    for (;;) {
        const qint32 n = qFromLittleEndian<qint32>(archive.constData() + at);
        at += 4;
        if (n == 0)
            return blocks;
        const qsizetype size = n < 0 ? -n : n;
        QByteArray data = archive.mid(at, size);
        if (n > 0) {
            // Inflated output is capped at archive::kBlockSize, so a block that inflates to more
            // makes uncompress report an error and empties the list.
            QByteArray out(archive::kBlockSize, '\0');
            uLongf outSize = out.size();
            if (uncompress(reinterpret_cast<Bytef *>(out.data()), &outSize,
                           reinterpret_cast<const Bytef *>(data.constData()), uLong(size))
                != Z_OK)
                return {};
            // uncompress sets outSize to the number of bytes it actually wrote, which trims the
            // buffer.
            data = out.left(qsizetype(outSize));
        }
        blocks << Block{n, data};
        at += size;
    }
}

} // namespace

class TestArchiveLayout : public QObject
{
    Q_OBJECT

private slots:
    void smallArchiveByteForByte();
    void filesAreCutIntoBlocks_data();
    void filesAreCutIntoBlocks();
    void everyLevelRestoresTheSameBytes_data();
    void everyLevelRestoresTheSameBytes();
    void volumesStayWithinTheSizeAndReassemble();
    void cancellingAtADiskRequestLeavesNoEndMarker();
    void tooSmallAVolumeIsRefused();
    void fileIdListComesFirst();
    void collectsTheFilesASpecificationNames();
    void streamsOnTheCallersDevice();
    void cancellingFromProgressStopsWithoutError();
    void backupErrorsAreReportedOnce_data();
    void backupErrorsAreReportedOnce();
    void datesAndVolumeNames();
};

// Level 0 makes the zlib stream predictable: a stored deflate block
// between the header 78 01 and the Adler-32 of the data.
void TestArchiveLayout::smallArchiveByteForByte()
{
    QTemporaryDir dir;
    const QString hello = dir.filePath("hello.txt");
    const QString empty = dir.filePath("zempty");
    QVERIFY(writeFile(hello, "hello"));
    QVERIFY(writeFile(empty, ""));
    stamp(hello);
    stamp(empty);

    TBackupFile backup;
    backup.setBackupTitle("T");
    backup.setCompressionLevel(CompressionLevel::clNone);
    const QString archive = dir.filePath("out.bck");
    // The pattern *.* collects both files here, including zempty, which has no dot.
    QVERIFY(backup.Backup({dir.path() + "/*.*"}, archive));
    QCOMPARE(backup.fileCount(), 2);

    const QByteArray helloStream = QByteArray::fromHex("7801" "010500faff") + "hello" + QByteArray::fromHex("062c0215");
    // The 5 in the header equals the members' content bytes, and 2 is the same count that
    // fileCount reports. Each member is its name text, packed stamp, segment marker, blocks and a
    // zero count. The empty file has a marker and a zero count but no block, and a final zero ends
    // the archive.
    const QByteArray expected = header("T", 5, 2)
                                + text(hello.toUtf8()) + le32(kStampPacked) + QByteArray("EC2\0", 4)
                                + compressedBlock(helloStream) + le32(0)
                                + text(empty.toUtf8()) + le32(kStampPacked) + QByteArray("EC2\0", 4) + le32(0)
                                + le32(0);
    // Hex strings with spaces make a failure show where the bytes part.
    QCOMPARE(readFile(archive).toHex(' '), expected.toHex(' '));
}

void TestArchiveLayout::filesAreCutIntoBlocks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("counts"); // sign of each block's count times its data size

    QByteArray text40000;
    while (text40000.size() < 40000)
        text40000 += "Maintain customer order invoice 0123456789 ";
    text40000.truncate(40000);
    // 40000 repetitive bytes give 16384 + 16384 + 7232 = 40000, each block compressed and
    // therefore with a positive count.
    QTest::newRow("40000 compressible bytes") << text40000 << QList<int>{16384, 16384, 7232};
    // Random bytes do not shrink, so the block is stored raw with count -16384.
    QTest::newRow("16384 random bytes") << randomBytes(16384, 7) << QList<int>{-16384};
    QTest::newRow("one byte") << QByteArray("x") << QList<int>{1};
    // An empty file writes no block, only the terminating zero.
    QTest::newRow("empty") << QByteArray() << QList<int>{};
}

void TestArchiveLayout::filesAreCutIntoBlocks()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, counts);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.db");
    QVERIFY(writeFile(path, content));
    TBackupFile backup;
    const QString archive = dir.filePath("a.bck");
    QVERIFY(backup.Backup({path}, archive));

    const QByteArray bytes = readFile(archive);
    // For this untitled archive the header counts 4 + 0 + 4 + 4 bytes. The first member's 4-byte
    // name length, the name and its 4-byte stamp then come before the segment marker.
    const qsizetype firstMember = 4 + 0 + 4 + 4;
    const qsizetype segment = firstMember + 4 + path.toUtf8().size() + 4;
    const QList<Block> blocks = firstSegmentBlocks(bytes, segment);
    QCOMPARE(blocks.size(), counts.size());
    QByteArray joined;
    for (int i = 0; i < blocks.size(); ++i) {
        // Compressed sizes vary, so only the sign and the inflated size are compared for
        // compressed blocks, while a stored block's count must match exactly.
        QCOMPARE(blocks[i].count > 0, counts[i] > 0);
        QCOMPARE(int(blocks[i].data.size()), qAbs(counts[i]));
        if (counts[i] < 0)
            QCOMPARE(blocks[i].count, counts[i]);
        joined += blocks[i].data;
    }
    QCOMPARE(joined, content);
    // One zero ends the member and a second zero ends the archive.
    QVERIFY(bytes.endsWith(le32(0) + le32(0)));
}

void TestArchiveLayout::everyLevelRestoresTheSameBytes_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("fastest") << int(CompressionLevel::clFastest);
    QTest::newRow("none") << int(CompressionLevel::clNone);
    QTest::newRow("default") << int(CompressionLevel::clDefault);
    QTest::newRow("max") << int(CompressionLevel::clMax);
}

void TestArchiveLayout::everyLevelRestoresTheSameBytes()
{
    QFETCH(int, level);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("src"));
    // 20000 random bytes, 50000 identical bytes and 333 random bytes, giving blocks of both kinds
    // and a short tail.
    const QByteArray mixed = randomBytes(20000, 3) + QByteArray(50000, 'z') + randomBytes(333, 4);
    QVERIFY(writeFile(dir.filePath("src/CCounts.DB"), mixed));
    stamp(dir.filePath("src/CCounts.DB"));
    TBackupFile backup;
    backup.setCompressionLevel(CompressionLevel(level));
    QVERIFY(backup.Backup({dir.filePath("src") + "/*.*"}, dir.filePath("a.bck")));
    TBackupFile restore;
    QVERIFY(restore.Restore(dir.filePath("a.bck"), dir.filePath("dst")));
    QCOMPARE(restore.fileCount(), 1);
    QCOMPARE(readFile(dir.filePath("dst/CCounts.DB")), mixed);
    // The restored file gets its stored modification time back.
    QCOMPARE(QFileInfo(dir.filePath("dst/CCounts.DB")).lastModified(), kStamp);
}

void TestArchiveLayout::volumesStayWithinTheSizeAndReassemble()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("db/CCounts.DB");
    QDir().mkpath(dir.filePath("db"));
    const QByteArray content = randomBytes(150000, 11);
    QVERIFY(writeFile(path, content));
    // 150000 random bytes make ten stored blocks, nine of 16384 and a last one of 2544. At two per
    // volume that is five volumes, so disks 2 to 5 are requested.
    const qint64 maxSize = 40000;
    TBackupFile backup;
    backup.setMaxSize(maxSize);
    QList<quint16> disks;
    // The handler leaves goOn untouched, so the backup carries on past each request.
    backup.OnNeedDisk = [&](TBackupFile &, quint16 disk, bool &) { disks << disk; };
    const QString archive = dir.filePath("out/db.bck");
    QDir().mkpath(dir.filePath("out"));
    QVERIFY(backup.Backup({dir.filePath("db") + "/*.*"}, archive));

    // Two blocks fit below 40000 - 16484 in each volume.
    QCOMPARE(disks, (QList<quint16>{2, 3, 4, 5}));
    const QStringList volumes = QDir(dir.filePath("out")).entryList(QDir::Files, QDir::Name);
    // The first volume keeps the given name, while later ones swap the extension for the
    // three-digit number.
    QCOMPARE(volumes, (QStringList{"db.002", "db.003", "db.004", "db.005", "db.bck"}));
    for (const QString &v : volumes)
        QVERIFY2(QFileInfo(dir.filePath("out/" + v)).size() <= maxSize, qPrintable(v));
    const QByteArray first = readFile(archive);
    // The first volume ends with a zero count followed by a change marker naming the next volume.
    QVERIFY(first.endsWith(le32(0) + text("NEXT:DISK002")));
    // Each later volume continues the segment with a fresh marker.
    QVERIFY(readFile(dir.filePath("out/db.002")).startsWith(QByteArray("EC2\0", 4)));
    QVERIFY(readFile(dir.filePath("out/db.005")).endsWith(le32(0) + le32(0)));

    TBackupFile restore;
    QList<quint16> asked;
    restore.OnNeedDisk = [&](TBackupFile &, quint16 disk, bool &) { asked << disk; };
    QVERIFY(restore.Restore(archive, dir.filePath("back")));
    // Restoring asks for the same volumes in the same order.
    QCOMPARE(asked, disks);
    QCOMPARE(readFile(dir.filePath("back/CCounts.DB")), content);
}

void TestArchiveLayout::cancellingAtADiskRequestLeavesNoEndMarker()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("big"), randomBytes(100000, 5)));
    TBackupFile backup;
    backup.setMaxSize(40000);
    // Refusing the first disk request counts as a cancel: Backup returns false, but lastError
    // stays 0 and OnError is never called.
    backup.OnNeedDisk = [](TBackupFile &, quint16, bool &goOn) { goOn = false; };
    int errors = 0;
    backup.OnError = [&](TBackupFile &, int, const QString &) { ++errors; };
    QVERIFY(!backup.Backup({dir.filePath("big")}, dir.filePath("a.bck")));
    QCOMPARE(backup.lastError(), 0);
    QCOMPARE(errors, 0);
    // The first volume stays as written up to the change marker, and no second volume is created.
    QVERIFY(readFile(dir.filePath("a.bck")).endsWith(le32(0) + text("NEXT:DISK002")));
    QVERIFY(!QFileInfo::exists(dir.filePath("a.002")));

    // Its restore stops where the missing part begins, and writes nothing.
    TBackupFile restore;
    restore.OnNeedDisk = [](TBackupFile &, quint16, bool &goOn) { goOn = false; };
    QVERIFY(!restore.Restore(dir.filePath("a.bck"), dir.filePath("back")));
    QVERIFY(!QFileInfo::exists(dir.filePath("back/big")));
    // Hidden files are listed too, so no partial or temporary file may remain either.
    QCOMPARE(QDir(dir.filePath("back")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestArchiveLayout::tooSmallAVolumeIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("f"), "data"));
    TBackupFile backup;
    // A maximum volume size of 16000 is refused, and code 4 arrives through OnError.
    backup.setMaxSize(16000);
    int code = 0;
    backup.OnError = [&](TBackupFile &, int c, const QString &) { code = c; };
    QVERIFY(!backup.Backup({dir.filePath("f")}, dir.filePath("a.bck")));
    QCOMPARE(code, 4);
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    // The file-ID list's temporary file goes with the failed backup.
    QCOMPARE(QDir::temp().entryList({"FID*"}, QDir::Files).size(), 0);
}

void TestArchiveLayout::fileIdListComesFirst()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("one.db"), "12345"));
    QVERIFY(writeFile(dir.filePath("two.db"), "ab"));
    stamp(dir.filePath("one.db"));
    stamp(dir.filePath("two.db"));
    TBackupFile backup;
    backup.setSaveFileID(true);
    backup.setBackupTitle("With list");
    QVERIFY(backup.Backup({dir.filePath("*.db")}, dir.filePath("a.bck")));
    QCOMPARE(backup.fileCount(), 2);

    const QByteArray bytes = readFile(dir.filePath("a.bck"));
    // Each list line is the path, a tab, the packed stamp in decimal, then = and the file size.
    const QByteArray listText = dir.filePath("one.db").toUtf8() + "\t" + QByteArray::number(kStampPacked) + "=5\n"
                                + dir.filePath("two.db").toUtf8() + "\t" + QByteArray::number(kStampPacked) + "=2\n";
    // The header's size field counts the 5 + 2 content bytes plus the list, which is stored as a
    // first member named FILE:LIST. The member count stays at 2.
    QVERIFY(bytes.startsWith(header("With list", 7 + qint32(listText.size()), 2) + text("FILE:LIST")));

    QStringList ids;
    TBackupFile reader;
    // ReadArchiveInfo returns the title and fills ids with the list's lines.
    QCOMPARE(reader.ReadArchiveInfo(dir.filePath("a.bck"), &ids), QString("With list"));
    QCOMPARE(reader.lastError(), 0);
    QCOMPARE(ids, QString::fromUtf8(listText).split('\n', Qt::SkipEmptyParts));
    // The list itself is never restored, and no FID file is left behind.
    TBackupFile restore;
    QVERIFY(restore.Restore(dir.filePath("a.bck"), dir.filePath("back")));
    QCOMPARE(QDir(dir.filePath("back")).entryList(QDir::Files), (QStringList{"one.db", "two.db"}));
    QCOMPARE(QDir::temp().entryList({"FID*"}, QDir::Files).size(), 0);
}

void TestArchiveLayout::collectsTheFilesASpecificationNames()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("sub/deeper"));
    for (const char *name : {"CCounts.DB", "noextension", ".hidden", "sub/inner.txt", "sub/deeper/deep.txt"})
        QVERIFY(writeFile(dir.filePath(name), name));
    const QString archive = dir.filePath("inside.bck");
    // An older archive sits among the files to show that the archive being written is never
    // collected.
    QVERIFY(writeFile(archive, "an older archive"));
    // The stored names, read back from the archive's file-ID list.
    const auto names = [&](const QStringList &specs) {
        TBackupFile backup;
        backup.setSaveFileID(true);
        if (!backup.Backup(specs, archive))
            return QStringList{"failed"};
        QStringList ids;
        TBackupFile().ReadArchiveInfo(archive, &ids);
        for (QString &id : ids)
            id = id.section('\t', 0, 0).mid(dir.path().size());
        return ids;
    };
    // The archive itself is left out; "*.*" takes files without a dot too.
    QCOMPARE(names({dir.path() + "/*.*"}),
             (QStringList{"/.hidden", "/CCounts.DB", "/noextension"}));
    // The /s switch descends into subfolders, and only files matching *.txt are taken.
    QCOMPARE(names({dir.path() + "/*.txt /s"}), (QStringList{"/sub/inner.txt", "/sub/deeper/deep.txt"}));
    // The uppercase /S recurses as well, and * takes every file except the archive.
    QCOMPARE(names({dir.path() + "/* /S"}),
             (QStringList{"/.hidden", "/CCounts.DB", "/noextension", "/sub/inner.txt", "/sub/deeper/deep.txt"}));
    // A file named by two specifications is stored only once.
    QCOMPARE(names({dir.path() + "/sub/*.txt", dir.path() + "/sub/inner.txt"}), (QStringList{"/sub/inner.txt"}));
}

void TestArchiveLayout::streamsOnTheCallersDevice()
{
    QTemporaryDir dir;
    // 70000 random bytes are five blocks, four of 16384 and one of 4464.
    const QByteArray content = randomBytes(70000, 9);
    QVERIFY(writeFile(dir.filePath("CCounts.DB"), content));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    TBackupFile backup;
    // With a stream set, Backup writes to that device and is given kStreamName as its target, and
    // no file of that name is created.
    backup.setStream(&stream);
    backup.setBackupTitle("Streamed");
    // Volumes on a stream follow each other in the same device.
    backup.setMaxSize(30000);
    int disks = 0;
    backup.OnNeedDisk = [&](TBackupFile &, quint16, bool &) { ++disks; };
    QVERIFY(backup.Backup({dir.filePath("CCounts.DB")}, TBackupFile::kStreamName));
    // One block of five per volume.
    QCOMPARE(disks, 4);
    QVERIFY(!QFileInfo::exists(TBackupFile::kStreamName));

    // Each read starts by rewinding, because the reader takes the device from its current
    // position.
    stream.seek(0);
    TBackupFile reader;
    reader.setStream(&stream);
    QCOMPARE(reader.ReadArchiveInfo(TBackupFile::kStreamName, nullptr), QString("Streamed"));
    stream.seek(0);
    // An empty handler leaves goOn untouched, so reading moves on through the same device at each
    // volume change.
    reader.OnNeedDisk = [](TBackupFile &, quint16, bool &) {};
    QVERIFY(reader.Restore(TBackupFile::kStreamName, dir.filePath("back")));
    QCOMPARE(readFile(dir.filePath("back/CCounts.DB")), content);
}

void TestArchiveLayout::cancellingFromProgressStopsWithoutError()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("big"), randomBytes(100000, 1)));
    QVERIFY(writeFile(dir.filePath("old.bck"), "the previous archive"));
    TBackupFile backup;
    QList<int> percents;
    backup.OnProgress = [&](TBackupFile &, const QString &, int percent, bool &goOn) {
        percents << percent;
        // Answering false once 30 percent is reached cancels the backup, yet the first report is 0
        // and the last is still 100.
        goOn = percent < 30;
    };
    QVERIFY(!backup.Backup({dir.filePath("big")}, dir.filePath("old.bck")));
    QCOMPARE(backup.lastError(), 0);
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), 100);
    // Fewer than nine reports show that the work stopped early.
    QVERIFY(percents.size() < 9);
    // A backup that did not finish leaves the file that was there.
    QCOMPARE(readFile(dir.filePath("old.bck")), QByteArray("the previous archive"));
}

void TestArchiveLayout::backupErrorsAreReportedOnce_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("archive folder missing") << "archive" << 4 << "Cannot write to archive";
    QTest::newRow("archive is a folder") << "folder" << 4 << "Cannot write to archive";
    // The caller's check refuses a volume: an earlier archive of the name stays.
    QTest::newRow("first volume refused") << "refuse a.bck" << 4 << "Cannot write to archive:\nno a.bck";
    QTest::newRow("second volume refused") << "refuse a.002" << 4 << "Cannot write to archive:\nno a.002";
}

void TestArchiveLayout::backupErrorsAreReportedOnce()
{
    QFETCH(QString, failure);
    QFETCH(int, code);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("f"), "data"));
    // folder.bck is a directory, which makes the archive path unusable in the "folder" row.
    QVERIFY(QDir(dir.path()).mkpath("folder.bck"));
    TBackupFile backup;
    backup.setSaveFileID(true);
    QList<QPair<int, QString>> errors;
    backup.OnError = [&](TBackupFile &, int c, const QString &t) { errors.append({c, t}); };
    QString archive = failure == "archive" ? dir.filePath("missing/a.bck") : dir.filePath("folder.bck");
    const bool refuse = failure.startsWith("refuse ");
    if (refuse) {
        // The refuse rows need a file big enough to spread over 40000-byte volumes, so a second
        // volume is requested.
        QVERIFY(writeFile(dir.filePath("f"), randomBytes(100000, 3)));
        archive = dir.filePath("a.bck");
        QVERIFY(writeFile(archive, "earlier archive"));
        backup.setMaxSize(40000);
        // The check receives each volume's path and refuses it by returning a non-empty reason,
        // which follows the error text after a newline.
        backup.setTargetCheck([name = failure.mid(7)](const QString &file) {
            return QFileInfo(file).fileName() == name ? "no " + name : QString();
        });
    }
    QVERIFY(!backup.Backup({dir.filePath("f")}, archive));
    // Exactly one OnError call is made, and its code matches lastError.
    QCOMPARE(errors, (QList<QPair<int, QString>>{{code, text}}));
    QCOMPARE(backup.lastError(), code);
    // busy() is false again once the failed backup returns.
    QVERIFY(!backup.busy());
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    if (refuse) {
        QCOMPARE(readFile(archive), QByteArray("earlier archive"));
        QVERIFY(!QFileInfo::exists(dir.filePath("a.002")));
    }
    // The file-ID list's temporary file goes with the failed backup.
    QCOMPARE(QDir::temp().entryList({"FID*"}, QDir::Files).size(), 0);
}

void TestArchiveLayout::datesAndVolumeNames()
{
    QCOMPARE(archive::PackDosDateTime(kStamp), kStampPacked);
    QCOMPARE(archive::UnpackDosDateTime(kStampPacked), kStamp);
    // A zero packed value unpacks to an invalid QDateTime, not to some fixed time.
    QCOMPARE(archive::PackDosDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), qint32(0x00210000));
    QVERIFY(!archive::UnpackDosDateTime(0).isValid());
    QCOMPARE(archive::VolumeDigits(2), QByteArray("002"));
    // VolumeDigits keeps only the last three digits, so 1000 gives 000.
    QCOMPARE(archive::VolumeDigits(1000), QByteArray("000"));
    QCOMPARE(archive::VolumeFileName("/a/db.bck", "002"), QString("/a/db.002"));
    // A name without an extension gets one appended, and the dot in the folder name is left alone.
    QCOMPARE(archive::VolumeFileName("/a.b/db", "003"), QString("/a.b/db.003"));
    QCOMPARE(archive::VolumeChangeNumber("NEXT:DISK012"), 12);
    // Any non-digit after the prefix makes VolumeChangeNumber return -1.
    QCOMPARE(archive::VolumeChangeNumber("NEXT:DISK12x"), -1);
}

QTEST_GUILESS_MAIN(TestArchiveLayout)
#include "test_archivelayout.moc"
