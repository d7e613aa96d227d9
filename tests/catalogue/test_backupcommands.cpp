// The catalogue's backup and restore commands on a real database folder:
// every question and message, the database closed and reopened around the
// work, and the switch of location after a restore into a new folder.

#include "cataloguefixture.h"

#include "backup/backupfile.h"
#include "backup/databasebackup.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/editlock.h"
#include "store/settingsentry.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTimer>
#include <QLabel>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace qm;

namespace {

// The first box of every restore command, shown before the file dialog.
const QString kSelect = QStringLiteral("confirmation: Select the location of the backup file you wish to restore from");
// Shown after the user chooses to restore into the existing database.
const QString kOverwrite = QStringLiteral(
    "confirmation: This will overwrite your existing database\nSelect \"OK\" to Continue\nSelect \"Cancel\" to cancel restore");

QString question(const QString &title)
{
    // The backup title read from the archive goes between the fixed lines. Tests take it from
    // ReadArchiveInfo so the comparison does not depend on when the backup ran.
    return "confirmation: Backup File Details are\n" + title
           + "\nDo you want to restore into the existing database ?\n\nSelect \"Yes\" to restore into the existing "
             "database\nSelect \"No\" to restore to a new location\nSelect \"Cancel\" to cancel restore";
}

// Three counts; the tree shows count 2 under count 1 and count 3 at the top level.
void insertFamily(test::CatalogueFixture &f)
{
    test::InsertCount(f.db(), {1, "PAY", "Payroll base", "B", 0, 120});
    test::InsertCount(f.db(), {2, "PAY", "Payroll overtime", "E", 1, 15});
    test::InsertCount(f.db(), {3, "HR", "Staff records", "B", 0, 40});
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file compares as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Backs the fixture's database up into the given archive.
void backUp(test::CatalogueFixture &f, const QString &archive)
{
    // The save dialog takes the queued name. The command finishes inside trigger(), so its results
    // can be checked on the next line.
    f.dialogs.queueFile(archive);
    f.form->action("Backup Database...")->trigger();
}

} // namespace

class TestBackupCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleAndVolumeSize();
    void backupWritesTheFolderAndReopens();
    void restoreOverTheDatabase();
    void restoreIntoANewFolderSwitchesLocation();
    void folderWithADatabaseIsRefused();
    void textFileIsNoArchive();
    void emptyTitleIsNoArchive();
    void damagedArchiveLeavesTheDatabase_data();
    void damagedArchiveLeavesTheDatabase();
    void cancelledChangesNothing_data();
    void cancelledChangesNothing();
    void smallDiskGivesVolumes();
    void chosenVolumeSize_data();
    void chosenVolumeSize();
    void cancelInTheProgressDialogStops();
    void givenFileIsRestoredOrImported_data();
    void givenFileIsRestoredOrImported();
    void serverRepositoryFromTheCatalogue();
    void serverPasswordIsAskedAndNeverStored();
};

void TestBackupCommands::initTestCase()
{
    // A failure in initTestCase stops every test in the class.
    QVERIFY(test::HasRealFont());
}

void TestBackupCommands::titleAndVolumeSize()
{
    // The date and time fields carry no leading zeros: a time of 9 hours 5 minutes 30 seconds
    // shows as "Time9:5:30".
    QCOMPARE(BackupTitleFor("/home/ann/db", QDateTime(QDate(2004, 3, 8), QTime(9, 5, 30))),
             QString("DB Location /home/ann/db Backup on Quillmarkbackup (Date8.3.2004 Time9:5:30)"));
    QCOMPARE(BackupTitleFor("d", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0))),
             QString("DB Location d Backup on Quillmarkbackup (Date31.12.2026 Time23:59:0)"));
    // 32384 bytes of the disk stay free: a 1000000-byte disk gives volumes of 967616 bytes.
    QCOMPARE(BackupVolumeSize(1000000), qint64(1000000 - 32384));
    // However large the disk, a volume is capped at INT32_MAX bytes (2147483647).
    QCOMPARE(BackupVolumeSize(qint64(500) << 30), qint64(INT32_MAX));
    // A chosen size holds unless the disk is smaller, or of unknown size.
    QCOMPARE(BackupVolumeSize(qint64(500) << 30, qint64(4) << 30), qint64(4) << 30);
    // The chosen 10 MB exceeds the 967616 bytes this disk allows, so the disk limit wins.
    QCOMPARE(BackupVolumeSize(1000000, 10 << 20), qint64(1000000 - 32384));
    // A disk size of 0 counts as unknown, so the chosen size stands.
    QCOMPARE(BackupVolumeSize(0, 10 << 20), qint64(10 << 20));
    // The unit is read in either case and blanks are trimmed, and a bare number is taken as
    // megabytes. "4 GB" gives one byte less than 4 GiB. Sizes of 0, in kB, too large, or empty are
    // rejected and read here as -1.
    const QList<std::pair<QString, qint64>> choices = {
        {"Whole archive (one file)", 0}, {"10 MB (e-mail)", 10 << 20}, {" 250 ", 250 << 20}, {"2 gb", qint64(2) << 30},
        {"4 GB (removable media)", (qint64(4) << 30) - 1}, {"5 GB", -1}, {"0 MB", -1}, {"10 kB", -1},
        {"9999999 MB", -1}, {"", -1}};
    for (const auto &[text, bytes] : choices)
        QCOMPARE(BackupVolumeChoiceSize(text).value_or(-1), bytes);
    // Every choice the dialog offers must parse.
    for (const QString &offered : BackupVolumeChoices())
        QVERIFY(BackupVolumeChoiceSize(offered));
}

void TestBackupCommands::backupWritesTheFolderAndReopens()
{
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    f.select(2);
    const QStringList tree = f.treeLines();
    // An archive inside the database folder leaves itself out.
    const QString archive = f.dir.filePath("inside.bck");
    // A copy of the database placed inside the folder as the archive. The restore check below
    // shows the backup leaves it out.
    QVERIFY(QFile::copy(f.dir.filePath("CCounts.DB"), archive));

    backUp(f, archive);

    // A backup that succeeds shows no box besides the save dialog; its result appears in the
    // progress panel.
    QCOMPARE(f.dialogs.texts(), QStringList{"save: Save Backup File As"});
    QCOMPARE(f.form->progressPanel()->text(), "Backed up into " + QDir::toNativeSeparators(archive));
    // A disk that takes nothing: the failure names the archive and says how
    // big the database is.
    const int shownBefore = int(f.dialogs.texts().size());
    // /dev/full accepts the open but fails every write with a full-disk error.
    backUp(f, "/dev/full");
    const QStringList full = f.dialogs.texts().mid(shownBefore);
    // Two new texts: the save dialog and the failure message.
    QVERIFY2(full.size() == 2 && full.last().contains("could not be written: its disk is full, or too small")
                 && full.last().contains("MB before compression"),
             qPrintable(full.join('|')));
    // The first prompt belongs to the first backup's save dialog.
    const FileDialogRequest &request = f.dialogs.prompts().first().file;
    QCOMPARE(request.defaultSuffix, QString("bck"));
    QVERIFY(request.confirmOverwrite);
    QCOMPARE(request.filters.first(), QString("Backup files (*.bck *.BCK)"));
    // The backup closes the database around its work and must reopen the cursor and rebuild the
    // same tree.
    QVERIFY(f.data->catalogueCursor().isOpen());
    QCOMPARE(f.treeLines(), tree);
    QCOMPARE(f.data->state().currentCountId, 0);

    TBackupFile reader;
    const QString title = reader.ReadArchiveInfo(archive, nullptr);
    QVERIFY2(title.startsWith("DB Location " + f.dir.path() + " Backup on Quillmarkbackup (Date"), qPrintable(title));
    QStringList restored;
    // Clearing write skips every member, so only the member names are collected and nothing lands
    // in the temporary folder.
    reader.OnRestoreFile = [&](TBackupFile &, QString &target, const QDateTime &, bool &write) {
        restored << QFileInfo(target).fileName();
        write = false;
    };
    QVERIFY(reader.Restore(archive, QDir::tempPath()));
    QCOMPARE(restored, QStringList{"CCounts.DB"});
}

void TestBackupCommands::restoreOverTheDatabase()
{
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath("payroll.bck");
    backUp(f, archive);
    // Read before the changes, so the expected question carries the archive's own title.
    const QString title = TBackupFile().ReadArchiveInfo(archive, nullptr);
    // Changes after the backup: one count goes, a new file appears.
    f.select(3);
    // Confirms the deletion of count 3.
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    f.form->action("Delete Count")->trigger();
    QCOMPARE(f.treeLines(), (QStringList{"Payroll base {120 FPs}", "  Payroll overtime {15 FPs}"}));
    QVERIFY(writeText(f.dir.filePath("notes.txt"), "made later"));
    // Texts shown from here on belong to the restore.
    const int before = int(f.dialogs.prompts().size());

    f.dialogs.queueFile(archive);
    // Yes restores into the existing database, and Ok then confirms the overwrite.
    f.dialogs.queueAnswer(MessageAnswer::Yes);
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    f.form->action("Restore Database...")->trigger();

    QCOMPARE(f.dialogs.texts().mid(before), (QStringList{kSelect, "open: Select Backup File", question(title),
                                                         kOverwrite, "information: Restore Successful"}));
    QVERIFY(f.dialogs.allAnswersUsed());
    QCOMPARE(f.treeLines(),
             (QStringList{"Payroll base {120 FPs}", "  Payroll overtime {15 FPs}", "Staff records {40 FPs}"}));
    QCOMPARE(f.data->state().databaseDir, f.dir.path());
    // Files in the folder that the archive does not hold are left as they are.
    QCOMPARE(contents(f.dir.filePath("notes.txt")), QByteArray("made later"));
    // The lock is the running program's, beside the database it uses.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"CCounts.DB", "notes.txt", "quillmark.lock"}));
}

void TestBackupCommands::restoreIntoANewFolderSwitchesLocation()
{
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath("payroll.bck");
    backUp(f, archive);
    const QString target = elsewhere.filePath("restored/here");
    const int before = int(f.dialogs.prompts().size());

    f.dialogs.queueFile(archive);
    // No chooses a new location. The chooser then takes target, and Yes agrees to create the
    // folder that does not exist yet.
    f.dialogs.queueAnswer(MessageAnswer::No);
    f.dialogs.queueDirectory(target);
    f.dialogs.queueAnswer(MessageAnswer::Yes);
    f.form->action("Restore Database...")->trigger();

    const QStringList shown = f.dialogs.texts().mid(before);
    // select, open, question, chooser, create, success.
    QCOMPARE(shown.size(), 6);
    // The folder chooser opens at the home folder.
    QCOMPARE(shown.at(3), "directory: " + QDir::homePath());
    QCOMPARE(shown.at(4), "confirmation: The directory " + target + " does not exist.\nDo you want to create it?");
    QCOMPARE(shown.at(5), QString("information: Restore Successful"));
    QCOMPARE(f.dialogs.prompts().at(before + 3).mode, DirectoryMode::AllowNew);
    QCOMPARE(f.dialogs.prompts().at(before + 3).file.title, QString("Choose a Folder to Restore the Database Into"));
    // The switch reaches the state, the open database, the stored settings and the status panel.
    QCOMPARE(f.data->state().databaseDir, target);
    QCOMPARE(f.db().directory(), target);
    QCOMPARE(f.settings.readDirectory(), target);
    QCOMPARE(f.treeLines().size(), 3);
    QCOMPARE(f.form->databasePanel()->text(), "Database: " + QDir::toNativeSeparators(target));

    // "Database Location..." names the new folder.
    f.dialogs.queueAnswer(MessageAnswer::Cancel);
    f.form->action("Database Location...")->trigger();
    QVERIFY(f.dialogs.texts().last().contains("The Current Database Location is :\n" + target));
}

void TestBackupCommands::folderWithADatabaseIsRefused()
{
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    QTemporaryDir elsewhere;
    backUp(f, elsewhere.filePath("a.bck"));
    test::TestDatabaseDir other;
    // The other folder's database, which must stay untouched after the refusal.
    const QByteArray otherDb = contents(other.filePath("CCounts.DB"));

    f.dialogs.queueFile(elsewhere.filePath("a.bck"));
    f.dialogs.queueAnswer(MessageAnswer::No);
    f.dialogs.queueDirectory(other.path());
    f.form->action("Restore Database...")->trigger();

    // The refusal comes after the folder is chosen; the location and the open cursor stay as they
    // were.
    QCOMPARE(f.dialogs.texts().last(), QString("error: Invalid Directory - Already contains a Quillmark Database"));
    QCOMPARE(contents(other.filePath("CCounts.DB")), otherDb);
    QCOMPARE(f.data->state().databaseDir, f.dir.path());
    QVERIFY(f.data->catalogueCursor().isOpen());
}

void TestBackupCommands::textFileIsNoArchive()
{
    test::CatalogueFixture f;
    f.show();
    QTemporaryDir elsewhere;
    QVERIFY(writeText(elsewhere.filePath("readme.txt"), "These are some notes, not an archive.\n"));
    f.dialogs.queueFile(elsewhere.filePath("readme.txt"));
    f.form->action("Restore Database...")->trigger();
    QCOMPARE(f.dialogs.texts(),
             (QStringList{kSelect, "open: Select Backup File",
                          "error: An Error has occurred - Backup/Restore failed - Error:\nInvalid archive type",
                          "error: Invalid Backup File - Restore Cancelled"}));
}

void TestBackupCommands::emptyTitleIsNoArchive()
{
    test::CatalogueFixture f;
    f.show();
    QTemporaryDir elsewhere;
    TBackupFile component;
    // A component with no title set writes an archive with an empty title.
    QVERIFY(component.Backup({f.dir.path() + "/*.*"}, elsewhere.filePath("untitled.bck")));
    f.dialogs.queueFile(elsewhere.filePath("untitled.bck"));
    f.form->action("Restore Database...")->trigger();
    // The command refuses the empty title without any error from the component, unlike the text
    // file above.
    QCOMPARE(f.dialogs.texts(), (QStringList{kSelect, "open: Select Backup File",
                                             "error: Invalid Backup File - Restore Cancelled"}));
}

void TestBackupCommands::damagedArchiveLeavesTheDatabase_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("error");
    QTest::newRow("cut short") << "cut" << "Cannot read file";
    QTest::newRow("corrupt block") << "corrupt" << "Compression error";
    QTest::newRow("not a database") << "foreign" << "Overwriting file failed";
    QTest::newRow("database with a damaged page") << "pages" << "Overwriting file failed";
}

// Restored over the database in use, a damaged archive reports its error
// and the database stays byte for byte as it was, and opens again.
void TestBackupCommands::damagedArchiveLeavesTheDatabase()
{
    QFETCH(QString, damage);
    QFETCH(QString, error);
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath("a.bck");
    // These archives are made by a separate component from a folder holding only a CCounts.DB, so
    // they are well formed and only their content is wrong.
    if (damage == "foreign" || damage == "pages") {
        // An archive whose CCounts.DB is a text file, or a database whose
        // tables are all there but one of their pages is not.
        QDir().mkpath(elsewhere.filePath("src"));
        const QString copy = elsewhere.filePath("src/CCounts.DB");
        if (damage == "pages")
            QVERIFY(QFile::copy(f.dir.filePath("CCounts.DB"), copy) && test::DamageTablePage(copy, "CCounts"));
        else
            QVERIFY(writeText(copy, "just some text"));
        TBackupFile component;
        // A non-empty title makes the command accept the file as a backup.
        component.setBackupTitle("Foreign");
        QVERIFY(component.Backup({elsewhere.filePath("src") + "/*.*"}, archive));
    } else {
        backUp(f, archive);
        QByteArray bytes = contents(archive);
        if (damage == "cut") {
            // Keeping half the bytes ends the archive in the middle.
            bytes.truncate(bytes.size() / 2);
        } else {
            // The first block's zlib stream starts after its count: spoil its middle.
            const qsizetype at = bytes.indexOf(QByteArray("EC2\0", 4)) + 8;
            for (qsizetype i = at + 20; i < at + 40; ++i)
                bytes[i] = char(bytes.at(i) ^ 0x5A);
        }
        QVERIFY(writeText(archive, bytes));
    }
    const QByteArray db = contents(f.dir.filePath("CCounts.DB"));
    const QStringList tree = f.treeLines();
    const int before = int(f.dialogs.prompts().size());

    f.dialogs.queueFile(archive);
    f.dialogs.queueAnswer(MessageAnswer::Yes);
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    f.form->action("Restore Database...")->trigger();

    const QStringList shown = f.dialogs.texts().mid(before);
    // select, open, question, overwrite, error.
    QCOMPARE(shown.size(), 5);
    QVERIFY2(shown.last().startsWith("error: An Error has occurred - Backup/Restore failed - Error:\n" + error),
             qPrintable(shown.last()));
    // Cut short, the archive is named and said to be incomplete.
    if (damage == "cut")
        QVERIFY(shown.last().contains("The archive " + QDir::toNativeSeparators(archive) + " could not be read to its end"));
    QCOMPARE(contents(f.dir.filePath("CCounts.DB")), db);
    // No partial copy or temporary file is left beside the database.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"CCounts.DB", "quillmark.lock"}));
    QVERIFY(f.data->catalogueCursor().isOpen());
    QCOMPARE(f.treeLines(), tree);
}

void TestBackupCommands::cancelledChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("step"); // how far the user goes before cancelling, or 5: over a read-only database
    QTest::addColumn<QString>("last");
    QTest::newRow("save dialog") << "Backup Database..." << 0 << "warning: Backup Cancelled";
    QTest::newRow("open dialog") << "Restore Database..." << 0 << "warning: Restore Cancelled";
    QTest::newRow("where question") << "Restore Database..." << 1 << "warning: Restore Cancelled";
    QTest::newRow("overwrite question") << "Restore Database..." << 2 << "warning: Restore Cancelled";
    QTest::newRow("folder chooser") << "Restore Database..." << 3 << "warning: Restore Cancelled";
    QTest::newRow("folder not made") << "Restore Database..." << 4 << "warning: Restore Cancelled";
    QTest::newRow("read-only database") << "Restore Database..." << 5
                                        << "error: The database is read-only and cannot be replaced - Restore Cancelled";
}

void TestBackupCommands::cancelledChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(int, step);
    QFETCH(QString, last);
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath("a.bck");
    backUp(f, archive);
    const QByteArray db = contents(f.dir.filePath("CCounts.DB"));
    const QStringList tree = f.treeLines();

    // An empty file name stands for a cancelled file dialog.
    f.dialogs.queueFile(step == 0 ? QString() : archive);
    if (step == 1)
        f.dialogs.queueAnswer(MessageAnswer::Cancel);
    if (step == 2) {
        f.dialogs.queueAnswer(MessageAnswer::Yes);
        f.dialogs.queueAnswer(MessageAnswer::Cancel);
    }
    // At step 3 the folder chooser is cancelled with an empty answer. At step 4 a new folder is
    // chosen, and the No queued below refuses to create it.
    if (step == 3 || step == 4) {
        f.dialogs.queueAnswer(MessageAnswer::No);
        f.dialogs.queueDirectory(step == 3 ? QString() : elsewhere.filePath("new"));
    }
    if (step == 4)
        f.dialogs.queueAnswer(MessageAnswer::No);
    if (step == 5) {
        // Leaving only the owner's read permission makes the database read-only before the restore
        // is asked to replace it.
        QVERIFY(QFile::setPermissions(f.dir.filePath("CCounts.DB"), QFileDevice::ReadOwner));
        f.dialogs.queueAnswer(MessageAnswer::Yes);
    }
    f.form->action(command)->trigger();

    QCOMPARE(f.dialogs.texts().last(), last);
    QVERIFY(f.dialogs.allAnswersUsed());
    QCOMPARE(contents(f.dir.filePath("CCounts.DB")), db);
    QCOMPARE(f.treeLines(), tree);
    QCOMPARE(f.data->state().databaseDir, f.dir.path());
    // No step makes the folder that step 4 named.
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("new")));
}

namespace {

// Rows of text that does not compress, so the database spans many blocks.
void fillWithText(test::CatalogueFixture &f, int rows)
{
    // A fixed seed gives the same rows on every run.
    QRandomGenerator rng(17);
    for (int tag = 1; tag <= rows; ++tag) {
        test::TransRow t(1, tag, QString("Input %1").arg(tag), 4);
        // Random letters carry about 4.7 bits each, so each row still adds roughly 4.7 kB after
        // compression.
        for (int i = 0; i < 8000; ++i)
            t.memo += QChar('a' + int(rng.bounded(26)));
        test::InsertTrans(f.db(), t);
    }
}

} // namespace

// A disk smaller than the archive: volumes, each asked for, each within
// the disk's capacity less the room kept free.
void TestBackupCommands::smallDiskGivesVolumes()
{
    test::CatalogueFixture f;
    insertFamily(f);
    // Twice what two volumes hold, whatever the pages around it take.
    fillWithText(f, 24);
    f.show();
    // The disk holds 72384 bytes; after the 32384 kept free, each volume gets 40000.
    const qint64 capacity = 32384 + 40000;
    f.form->setDiskCapacity([capacity](const QString &) { return capacity; });
    QTemporaryDir elsewhere;
    // More Ok answers than there will be disk requests. This test does not require all of them to
    // be used.
    for (int i = 0; i < 20; ++i)
        f.dialogs.queueAnswer(MessageAnswer::Ok);
    backUp(f, elsewhere.filePath("db.bck"));

    // Sorted by name, the numbered volumes come before db.bck, because digits sort before letters.
    const QStringList volumes = QDir(elsewhere.path()).entryList(QDir::Files, QDir::Name);
    QVERIFY2(volumes.size() >= 3, qPrintable(volumes.join(' ')));
    QCOMPARE(volumes.last(), QString("db.bck"));
    QStringList expected;
    for (int v = 2; v <= volumes.size(); ++v) {
        // Every file but db.bck is numbered from db.002 upward, and each number has its own disk
        // request.
        QCOMPARE(volumes.at(v - 2), QString("db.%1").arg(v, 3, 10, QChar('0')));
        expected << QString("information: Please insert disk %1 and click OK to continue").arg(v);
        QVERIFY(QFileInfo(elsewhere.filePath(volumes.at(v - 2))).size() <= capacity - 32384);
    }
    // mid(1) skips the save dialog's text.
    QCOMPARE(f.dialogs.texts().mid(1), expected);

    // Cancelled at a disk request, the restore says so and changes nothing.
    const QByteArray db = contents(f.dir.filePath("CCounts.DB"));
    // A fresh script, so the texts checked below belong to the restore alone.
    f.dialogs = {};
    f.dialogs.queueFile(elsewhere.filePath("db.bck"));
    f.dialogs.queueAnswer(MessageAnswer::Yes);
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    // Yes and Ok take the restore up to the overwrite; Cancel answers the request for disk 2.
    f.dialogs.queueAnswer(MessageAnswer::Cancel);
    f.form->action("Restore Database...")->trigger();
    const QStringList shown = f.dialogs.texts();
    QVERIFY2(shown.contains("information: Please insert disk 2 and click OK to continue"), qPrintable(shown.join('|')));
    QCOMPARE(shown.last(), QString("warning: Restore Cancelled"));
    QCOMPARE(contents(f.dir.filePath("CCounts.DB")), db);
}

void TestBackupCommands::chosenVolumeSize_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<qint64>("largest"); // the most a volume may hold
    QTest::addColumn<bool>("volumes");   // more than one file
    // A bare "1" means 1 MiB, so no volume may exceed 1048576 bytes.
    QTest::newRow("typed size") << "1" << (qint64(1) << 40) << qint64(1 << 20) << true;
    // 300000 bytes of usable disk is less than the 10 MB chosen, so the disk decides the size.
    QTest::newRow("disk smaller than the choice") << "10 MB (e-mail)" << qint64(32384 + 300000) << qint64(300000)
                                                  << true;
    QTest::newRow("whole archive") << "Whole archive (one file)" << (qint64(1) << 40) << (qint64(1) << 40) << false;
}

// The volume size chosen in the backup's dialog: no volume larger, the
// volumes restore to the database as it was, and the next backup proposes
// the same size.
void TestBackupCommands::chosenVolumeSize()
{
    QFETCH(QString, choice);
    QFETCH(qint64, capacity);
    QFETCH(qint64, largest);
    QFETCH(bool, volumes);
    test::CatalogueFixture f;
    insertFamily(f);
    fillWithText(f, 300);
    f.show();
    f.form->setDiskCapacity([capacity](const QString &) { return capacity; });
    QTemporaryDir elsewhere;
    for (int i = 0; i < 20; ++i)
        f.dialogs.queueAnswer(MessageAnswer::Ok);
    // The answer for the choice box in the save dialog.
    f.dialogs.queueChoice(choice);
    // Closed so the file's bytes are final before they are read for the comparison; the backup
    // command reopens it.
    f.data->database().close();
    const QByteArray db = contents(f.dir.filePath("CCounts.DB"));
    backUp(f, elsewhere.filePath("db.bck"));

    const QFileInfoList files = QDir(elsewhere.path()).entryInfoList(QDir::Files, QDir::Name);
    QCOMPARE(files.size() > 1, volumes);
    for (const QFileInfo &file : files)
        QVERIFY2(file.size() <= largest, qPrintable(file.fileName()));
    QTemporaryDir restored;
    TBackupFile reader;
    // A trailing separator on the folder is accepted.
    QVERIFY(reader.Restore(elsewhere.filePath("db.bck"), restored.path() + '/'));
    QCOMPARE(contents(QDir(restored.path()).filePath("CCounts.DB")), db);

    // Remembered: proposed by the next backup's dialog.
    f.dialogs = {};
    // An empty name cancels the second backup after its dialog has been recorded.
    f.dialogs.queueFile(QString());
    f.form->action("Backup Database...")->trigger();
    QCOMPARE(f.dialogs.prompts().first().file.choiceItems, BackupVolumeChoices());
    QCOMPARE(f.dialogs.prompts().first().file.choiceCurrent, choice);
    QCOMPARE(f.dialogs.prompts().first().file.fileName,
             "Quillmark backup " + QDate::currentDate().toString(Qt::ISODate) + ".bck");
}

// The progress dialog shows the file and the percentage; its Cancel stops
// the backup, which then leaves no archive, and the database reopens.
void TestBackupCommands::cancelInTheProgressDialogStops()
{
    test::CatalogueFixture f;
    insertFamily(f);
    fillWithText(f, 24);
    f.show();
    QTemporaryDir elsewhere;
    QString label;
    int value = -1;
    bool visible = false;
    // Events run after each block: the second time round, the dialog
    // shows the first block's progress.
    QTimer poll;
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = f.form->findChild<QProgressDialog *>("BackupProgressDialog");
        // Skips the first round, so the dialog has already shown a block's progress.
        if (!dialog || ++rounds < 2)
            return;
        visible = dialog->isVisible() && dialog->isModal();
        label = dialog->labelText();
        value = dialog->value();
        dialog->cancel();
        poll.stop();
    });
    poll.start(0);
    backUp(f, elsewhere.filePath("a.bck"));

    QVERIFY(visible);
    QCOMPARE(label, f.dir.filePath("CCounts.DB"));
    // Cancelled after the first block, the percentage is strictly between 0 and 100.
    QVERIFY2(value > 0 && value < 100, qPrintable(QString::number(value)));
    QCOMPARE(f.dialogs.texts(), QStringList{"save: Save Backup File As"});
    // The cancelled backup removes the partly written archive.
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("a.bck")));
    // A cancel is not recorded as an error.
    QCOMPARE(f.form->backupFile().lastError(), 0);
    QVERIFY(f.data->catalogueCursor().isOpen());
    QCOMPARE(f.treeLines().size(), 3);
    // The progress dialog is destroyed, not just hidden.
    QVERIFY(!f.form->findChild<QProgressDialog *>("BackupProgressDialog"));
}

// A file handed to the program (command line, file manager) is told apart
// by its content, whatever its name: an archive goes to the restore with no
// file dialog, an exported count to the import, anything else is refused.
void TestBackupCommands::givenFileIsRestoredOrImported_data()
{
    // "archive" writes a real backup, another value is written as the file's text, and an empty
    // value leaves the file missing.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("archive") << "archive" << "team.dat";
    QTest::newRow("export, quoted") << "\"COUNT\",\"Payroll\",\"PAY\"\n" << "payroll.txt";
    // The byte order mark and the blank before COUNT are accepted.
    QTest::newRow("export, bare, after a byte order mark") << "\xEF\xBB\xBF COUNT#Payroll#PAY\n" << "p.csv";
    // A word that only starts with COUNT is not taken as an export.
    QTest::newRow("notes that mention a COUNTER") << "COUNTERS, not a count\n" << "notes.bck";
    QTest::newRow("missing") << "" << "gone.bck";
}

void TestBackupCommands::givenFileIsRestoredOrImported()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(name);
    if (kind == "archive")
        backUp(f, path);
    else if (!kind.isEmpty())
        QVERIFY(writeText(path, kind.toUtf8()));
    QStringList imported;
    // The import wizard is replaced so its calls can be recorded; it returns no result.
    f.form->setImportWizard([&](const QString &file) {
        imported << file;
        return std::optional<int>();
    });
    const int before = int(f.dialogs.prompts().size());
    if (kind == "archive")
        f.dialogs.queueAnswer(MessageAnswer::Cancel);
    f.form->OpenFile(path);
    const QStringList shown = f.dialogs.texts().mid(before);
    const QString native = QDir::toNativeSeparators(path);
    if (kind == "archive") {
        // An archive skips the select and open boxes and goes straight to the question.
        QCOMPARE(shown, (QStringList{question(TBackupFile().ReadArchiveInfo(path, nullptr)), "warning: Restore Cancelled"}));
        QVERIFY(imported.isEmpty());
    } else if (kind.contains("COUNT") && !kind.contains("COUNTERS")) {
        QCOMPARE(imported, QStringList{path});
        QVERIFY(shown.isEmpty());
    } else {
        QVERIFY(imported.isEmpty());
        QCOMPARE(shown.size(), 1);
        // The refusal names the file with native separators, in quotes.
        QVERIFY2(shown.at(0).startsWith("error: \"" + native + "\""), qPrintable(shown.at(0)));
    }
    QVERIFY(f.dialogs.allAnswersUsed());
}

QTEST_MAIN(TestBackupCommands)
// A team's repository on a server, used as a user would: the folder's
// counts copied there, the catalogue switched to it, a count that another
// analyst edits opened read-only and kept from deletion, and the
// repository backed up and restored over.
void TestBackupCommands::serverRepositoryFromTheCatalogue()
{
    test::CatalogueFixture f;
    insertFamily(f);
    f.show();
    const QStringList family = f.treeLines();
    // The connection string of an empty server database, or empty when none can be made.
    const QString server = test::FreshServerDatabase(QStringLiteral("qm_catalogue"));
    QVERIFY(!server.isEmpty());

    // A target holding counts takes more only when the user agrees; the
    // names it has already get a suffix, and the user is told which.
    QTemporaryDir copies;
    QLabel *progress = f.form->findChild<QLabel *>("ProgressPanel");
    // The first copy goes into an empty folder without a question. The second is declined with No,
    // and the third is accepted with Yes.
    for (const std::optional<MessageAnswer> answer : {std::optional<MessageAnswer>(), {MessageAnswer::No}, {MessageAnswer::Yes}}) {
        f.dialogs.queueText(copies.path());
        if (answer)
            f.dialogs.queueAnswer(*answer);
        f.form->action("Copy Database To...")->trigger();
    }
    const QStringList said = f.dialogs.texts();
    // The question appears for the second and third copies only.
    QVERIFY2(said.filter("already holds 3 count(s)").size() == 2, qPrintable(said.join('|')));
    QCOMPARE(progress->text(), "Copied 3 count(s) to " + copies.path());
    QVERIFY2(said.constLast().startsWith("information: Copied 3 count(s) to " + copies.path()
                                         + ". These took new names there:\n"),
             qPrintable(said.constLast()));
    // All three names already exist in the target, so each gets " (2)".
    QCOMPARE(said.constLast().count(" (2)"), 3);
    {
        // A connection of its own, closed when the scope ends.
        Database copied(QStringLiteral("copies"));
        copied.open(copies.path());
        // 6 is the three counts from the first copy plus the three renamed ones; the declined copy
        // added nothing.
        QCOMPARE(copied.scalar("SELECT COUNT(*) FROM CCounts").toInt(), 6);
    }
    f.dialogs.queueText(server);
    f.form->action("Copy Database To...")->trigger();
    QCOMPARE(progress->text(), "Copied 3 count(s) to " + server);
    f.dialogs.queueText(server);
    f.form->action("Server Repository...")->trigger();
    // unexpected() lists prompts the script had no answer for.
    QVERIFY2(f.dialogs.unexpected().isEmpty(), qPrintable(f.dialogs.unexpected() + f.dialogs.texts().join('|')));
    QVERIFY(f.db().isServer());
    QCOMPARE(f.treeLines(), family);
    QCOMPARE(f.form->findChild<QLabel *>("DatabasePanel")->text(), "Database: " + server);
    QCOMPARE(f.settings.readDirectory(), server);

    // What another analyst commits shows at once, the selection kept.
    Database other(QStringLiteral("other analyst"));
    other.openServer(server);
    f.select(2);
    test::InsertCount(other, {4, "OPS", "Operations", "B", 0, 10});
    // QTRY_COMPARE keeps processing events until the other connection's insert shows in the tree.
    QTRY_COMPARE(f.treeLines().size(), 4);
    QCOMPARE(f.selectedKey(), QString("2"));
    other.exec("DELETE FROM CCounts WHERE Id = 4");
    QTRY_COMPARE(f.treeLines(), family);

    // Another analyst has count 3 open.
    CountEditLock theirs(other);
    // An empty string from take means the lock was granted.
    QCOMPARE(theirs.take(3), QString());
    QString seen;
    // Records the state that the editor sees when the open command runs it.
    f.editor = [&] { seen = f.data->state().editedElsewhere; };
    const int before = int(f.dialogs.prompts().size());
    f.select(3);
    f.form->action("&Open...")->trigger();
    // Both locks are taken by one process, so the holder text starts with this program's own
    // holder name.
    QVERIFY2(seen.startsWith(CountEditLock::ThisHolder() + " since "), qPrintable(seen));
    QCOMPARE(f.dialogs.texts().mid(before),
             QStringList{"information: C00000003 is being edited by " + seen
                         + ".\nIt opens read-only; open it again once it has been closed there to change it."});
    // No answer is queued: the delete is refused before any confirmation.
    f.form->action("Delete Count")->trigger();
    QCOMPARE(f.dialogs.texts().constLast(), "error: The count is being edited by " + seen + " - Delete not allowed");
    QCOMPARE(f.treeLines(), family);
    // Their program gone, however it ended, it opens for editing here; so
    // it does once they close it.
    Database third(QStringLiteral("third analyst"));
    third.openServer(server);
    // A lock whose connection then closes without releasing it, as after a crash; count 2 must
    // open for editing regardless.
    CountEditLock crashed(third);
    QCOMPARE(crashed.take(2), QString());
    third.close();
    f.select(2);
    f.form->action("&Open...")->trigger();
    QCOMPARE(seen, QString());
    f.select(3);
    theirs.release();
    f.form->action("&Open...")->trigger();
    QCOMPARE(seen, QString());
    QCOMPARE(f.data->state().editedElsewhere, QString());

    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath("team.bck");
    backUp(f, archive);
    QVERIFY(QFileInfo(archive).size() > 0);
    // Confirms the deletion of count 3, still selected.
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    f.form->action("Delete Count")->trigger();
    QCOMPARE(f.treeLines().size(), 2);
    f.dialogs.queueFile(archive);
    f.dialogs.queueAnswer(MessageAnswer::Yes);
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    f.form->action("Restore Database...")->trigger();
    QCOMPARE(f.dialogs.texts().constLast(), QString("information: Restore Successful"));
    QVERIFY(f.dialogs.allAnswersUsed());
    QCOMPARE(f.treeLines(), family);
    QVERIFY(f.db().isServer());
    // The other analyst's connection sees the restored rows, so the restore wrote to the server
    // itself.
    QCOMPARE(other.scalar("SELECT COUNT(*) FROM CCounts").toInt(), 3);
    other.close();
    // The form and the data module close their connections before the server database is dropped.
    f.form.reset();
    f.data.reset();
    test::DropServerDatabase(QStringLiteral("qm_catalogue"));
}

// A server that wants a password: the user is asked until it is right or
// cancels, the location is remembered without it, and reconnecting uses
// the one typed without asking again.
void TestBackupCommands::serverPasswordIsAskedAndNeverStored()
{
    const QString admin = test::FreshServerDatabase(QStringLiteral("qm_password_db"));
    QVERIFY(!admin.isEmpty());
    {
        Database db(QStringLiteral("password admin"));
        db.openServer(admin);
        // The exception handler makes the role creation harmless when the role is left from an
        // earlier run.
        db.exec("DO $$ BEGIN CREATE ROLE qm_password LOGIN PASSWORD 'secret'; "
                "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
        db.exec("ALTER DATABASE qm_password_db OWNER TO qm_password");
        db.exec("ALTER SCHEMA public OWNER TO qm_password");
    }
    // The same connection string, logging in as the new role.
    const QString server = QString(admin).replace("user=postgres", "user=qm_password");
    test::CatalogueFixture f;
    f.show();
    f.dialogs.queueText(server);
    // The server name, then a wrong password and then the right one; the password prompt therefore
    // appears twice.
    f.dialogs.queueText("wrong");
    f.dialogs.queueText("secret");
    // Answers the question that offers to prepare the empty database.
    f.dialogs.queueAnswer(MessageAnswer::Yes); // prepare the empty database
    f.form->action("Server Repository...")->trigger();
    QVERIFY2(f.dialogs.allAnswersUsed() && f.dialogs.unexpected().isEmpty(), qPrintable(f.dialogs.texts().join('|')));
    QVERIFY(f.db().isServer());
    const QString host = QUrlQuery(QUrl(server)).queryItemValue("host");
    const QString asked = "text: Server Password / The server wants a password for qm_password on " + host + ": (hidden)";
    QCOMPARE(f.dialogs.texts().count(asked), 2);
    QCOMPARE(f.settings.readDirectory(), server);
    QFile ini(f.settings.iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    // The stored location keeps the role's name but not its password.
    QVERIFY(stored.contains("qm_password") && !stored.contains("secret"));
    // Reconnecting (as after a backup) asks nothing.
    const qsizetype before = f.dialogs.prompts().size();
    // Reconnecting reuses the password typed in this session without asking again.
    f.data->ConnectDatabase(server);
    QCOMPARE(f.dialogs.prompts().size(), before);
    // Cancelled at the prompt: the database in use stays.
    test::CatalogueFixture g;
    g.show();
    g.dialogs.queueText(server);
    // An empty answer cancels the password prompt.
    g.dialogs.queueText(QString());
    g.form->action("Server Repository...")->trigger();
    QVERIFY(!g.db().isServer());
    QVERIFY2(g.dialogs.texts().constLast().startsWith("error: The server " + host + " refused the log-in of qm_password"),
             qPrintable(g.dialogs.texts().constLast()));
    // A server that cannot be reached at the next start: said, and a folder
    // chosen instead.
    g.settings.writeDirectory("postgresql:///counts?host=/nonexistent&user=qm_password");
    g.dialogs.queueDirectory(g.dir.path());
    DataModule::Options options;
    // A connection name of its own, separate from the one used by g's data module, which is still
    // alive.
    options.connectionName = "restarted";
    DataModule restarted(g.dialogs, g.settings, options);
    QVERIFY(restarted.start());
    QVERIFY(!restarted.database().isServer());
    // The error comes second to last, followed by the folder chooser that takes its place.
    QVERIFY2(g.dialogs.texts().at(g.dialogs.texts().size() - 2).startsWith(
                 "error: The server /nonexistent could not be reached."),
             qPrintable(g.dialogs.texts().join('|')));
    QVERIFY(g.dialogs.texts().constLast().startsWith("directory: "));
    f.form.reset();
    f.data.reset();
    test::DropServerDatabase(QStringLiteral("qm_password_db"));
}

#include "test_backupcommands.moc"
