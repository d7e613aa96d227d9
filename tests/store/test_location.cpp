/*
 * Drives DatabaseLocator and DataModule through scripted dialogs to check how the database folder
 * is found, asked for, created, or filled on first run, and how it is remembered in an INI-backed
 * SettingsEntry. Each test gets fresh temporary folders from init, and cleanup drops them, so no
 * scenario sees another's files. Table rows name folders with $-placeholders that expand turns
 * into real paths, so expected prompts and results can be written before the paths exist. Tests
 * queue answers and folders in the order the code under test asks for them, then compare the
 * recorded prompt texts with the expected sequence.
 */
#include "store/apperror.h"
#include "store/cursor.h"
#include "store/datamodule.h"
#include "store/location.h"
#include "store/schema.h"
#include "store/settingsentry.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

// Folders a scenario refers to by name: $GOOD holds a database, $EMPTY is an
// existing folder without one, $NOPE does not exist.
class TestLocation : public QObject
{
    Q_OBJECT

private slots:
    // Builds a fresh layout per test: a temporary root, a separate folder holding a test database,
    // and an existing empty folder. For the missing folder, the delivered-database folder and the
    // settings file it only makes paths; tests that need the delivered folder create it
    // themselves.
    void init();
    void cleanup();
    void locate_data();
    void locate();
    void firstRunOffersFolderWithDatabaseThenMoves_data();
    void firstRunOffersFolderWithDatabaseThenMoves();
    void firstRunCreatesTypedFolderAfterAsking();
    void firstRunCancelMovesNothing();
    void firstRunFailedMoveRemembersChosenFolder();
    void dataModuleConnectsAndWritesBack();
    void dataModuleEndsWhenNothingChosen();
    void unsavedSettingIsReportedOnce();

private:
    QString expand(QString s) const;
    QStringList expand(const QStringList &list) const;

    // Owns the temporary root, so resetting it deletes every folder and file the test created
    // below it.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<test::TestDatabaseDir> m_good;
    // Paths under m_root. m_nope is never created, so it stays missing for any scenario that uses
    // it.
    QString m_empty, m_nope, m_delivered, m_ini;
};

void TestLocation::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_good = std::make_unique<test::TestDatabaseDir>();
    m_empty = m_root->filePath("empty");
    QDir().mkpath(m_empty);
    m_nope = m_root->filePath("nope");
    m_delivered = m_root->filePath("program/Databases");
    m_ini = m_root->filePath("config/quillmark.ini");
}

// Releases the database folder before the root, so both are removed before the next test's init.
void TestLocation::cleanup()
{
    m_good.reset();
    m_root.reset();
}

// Plain text replacement, so a placeholder followed by more path keeps its suffix: "$NOPE/db"
// becomes "<root>/nope/db". $ROOT is handled last, after the other placeholders have already
// become full paths.
QString TestLocation::expand(QString s) const
{
    s.replace("$GOOD", m_good->path());
    s.replace("$EMPTY", m_empty);
    s.replace("$NOPE", m_nope);
    s.replace("$ROOT", m_root->path());
    return s;
}

QStringList TestLocation::expand(const QStringList &list) const
{
    QStringList out;
    for (const QString &s : list)
        out << expand(s);
    return out;
}

// Each row gives the stored setting, the replies in the order they are asked, every prompt text
// expected in order, and the folder LocateDatabase should return (empty when the user gave up).
void TestLocation::locate_data()
{
    QTest::addColumn<QString>("stored"); // "<none>" leaves the entry missing
    QTest::addColumn<QStringList>("chosen"); // folders, and "yes" or "no" for questions, in turn
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QString>("result");

    QTest::newRow("remembered folder") << "$GOOD" << QStringList{} << QStringList{} << "$GOOD";
    QTest::newRow("blanks trimmed") << "   $GOOD  " << QStringList{} << QStringList{} << "$GOOD";
    QTest::newRow("trailing separator dropped") << "$GOOD/" << QStringList{} << QStringList{} << "$GOOD";
    // The question asked when the remembered folder has no database. %1 is filled with the
    // still-unexpanded placeholder, so expand turns it into the real path together with the rest
    // of the row.
    const QString offer = "confirmation: Create a new, empty Quillmark Database in %1?\nChoose No to select the folder "
                          "of an existing database instead: a database on a disk or network share that is not "
                          "connected now is not lost.";
    // Trace: the error names $EMPTY, "no" declines a new database, and the chooser opens at
    // $EMPTY. $NOPE is refused with its own error and the chooser reopens there. $GOOD is then
    // accepted.
    QTest::newRow("folder without database, another chosen")
        << "$EMPTY" << QStringList{"no", "$NOPE", "$GOOD"}
        << QStringList{"error: Database not Found in $EMPTY - Please select new Database Location",
                       offer.arg("$EMPTY"), "directory: $EMPTY",
                       "error: Invalid Directory - Quillmark Database not found in $NOPE", "directory: $NOPE"}
        << "$GOOD";
    // Answering "yes" makes a new database in the remembered folder itself, and no chooser is
    // shown.
    QTest::newRow("folder without database, new one made")
        << "$EMPTY" << QStringList{"yes"}
        << QStringList{"error: Database not Found in $EMPTY - Please select new Database Location",
                       offer.arg("$EMPTY")}
        << "$EMPTY";
    // When the remembered folder is gone, the chooser opens at $ROOT, the missing folder's parent.
    // An empty choice ends with the closing error and an empty result.
    QTest::newRow("folder gone, cancelled")
        << "$NOPE" << QStringList{"no", ""}
        << QStringList{"error: Database Directory $NOPENot Found - Please select new Database Location",
                       offer.arg("$NOPE"), "directory: $ROOT", "error: No Database Selected - Closing Quillmark"}
        << "";
    // "yes" creates the missing nested folder $NOPE/db together with a new database, again without
    // a chooser.
    QTest::newRow("folder gone, made again with a new database")
        << "$NOPE/db" << QStringList{"yes"}
        << QStringList{"error: Database Directory $NOPE/dbNot Found - Please select new Database Location",
                       offer.arg("$NOPE/db")}
        << "$NOPE/db";
    // With no settings entry and no delivered database, the chooser opens at the start directory
    // the test sets, "/".
    QTest::newRow("no entry, nothing delivered, cancelled")
        << "<none>" << QStringList{""}
        << QStringList{"error: No Database Found - Please select Database Location", "directory: /",
                       "error: No Database Selected - Closing Quillmark"}
        << "";
    QTest::newRow("no entry, nothing delivered, picked")
        << "<none>" << QStringList{"$GOOD"}
        << QStringList{"error: No Database Found - Please select Database Location", "directory: /"} << "$GOOD";
}

// Replies "yes" and "no" become message answers. Anything else, including "" for a cancelled
// chooser, becomes a chosen folder. Besides the result, the test checks the exact prompt sequence,
// that a located folder opens with a sound schema, and that every queued reply was used.
void TestLocation::locate()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, prompts);
    QFETCH(QString, result);

    SettingsEntry settings(m_ini);
    if (stored != "<none>")
        settings.writeDirectory(expand(stored));
    test::ScriptedDialogs dialogs;
    for (const QString &c : chosen) {
        if (c == "yes" || c == "no")
            dialogs.queueAnswer(c == "yes" ? MessageAnswer::Yes : MessageAnswer::No);
        else
            dialogs.queueDirectory(expand(c));
    }
    DatabaseLocator locator(dialogs, settings, m_delivered);
    // A fixed start keeps the first chooser prompt independent of the user's home folder.
    locator.setStartDirectory("/");

    QCOMPARE(locator.LocateDatabase(), expand(result));
    QCOMPARE(dialogs.texts(), expand(prompts));
    // An empty result means the user cancelled, so there is no database to open.
    if (!result.isEmpty()) {
        Database db(QStringLiteral("located"));
        db.open(expand(result));
        QCOMPARE(SchemaProblems(db), QStringList());
    }
    QVERIFY(dialogs.allAnswersUsed());
    // Every chooser in these scenarios asks for an existing folder only, unlike the first-run
    // chooser, which allows a new one.
    for (const auto &p : dialogs.prompts())
        if (p.kind == "directory") {
            QCOMPARE(p.mode, DirectoryMode::ExistingOnly);
            QCOMPARE(p.file.title, QString("Locate the Quillmark Database Folder"));
        }
}

void TestLocation::firstRunOffersFolderWithDatabaseThenMoves_data()
{
    QTest::addColumn<bool>("useIt");
    QTest::newRow("declined, another folder chosen") << false;
    QTest::newRow("the database there used") << true;
}

// A user on a new machine points at the database they have, or declines
// and chooses an empty folder for the delivered one.
void TestLocation::firstRunOffersFolderWithDatabaseThenMoves()
{
    QFETCH(bool, useIt);
    // A delivered database is placed where the locator was told to find it, so first run has
    // something to move.
    QDir().mkpath(m_delivered);
    CreateEmptyDatabaseFile(QDir(m_delivered).filePath(kDatabaseFileName));
    SettingsEntry settings(m_ini);
    test::ScriptedDialogs dialogs;
    // Replies in the order asked: the folder holding a database, the answer to "use that
    // database?", and the folder chosen when that was declined.
    dialogs.queueDirectory(m_good->path());
    dialogs.queueAnswer(useIt ? MessageAnswer::Yes : MessageAnswer::No);
    dialogs.queueDirectory(m_empty);
    // No start given: the chooser opens at the home folder, not at "/".
    DatabaseLocator locator(dialogs, settings, m_delivered);

    const QStringList asked = {"information: First Time User - Please Select Location for Quillmark Database",
                               "directory: " + QDir::homePath(),
                               "confirmation: The folder $GOOD already contains a Quillmark Database.\n"
                               "Use that database?"};
    if (useIt) {
        QCOMPARE(locator.LocateDatabase(), m_good->path());
        QCOMPARE(dialogs.texts(), expand(asked));
        // Using the database found there leaves the delivered one where it was.
        QVERIFY(DatabaseLocator::HoldsDatabase(m_delivered)); // nothing moved
        QCOMPARE(settings.readDirectory(), m_good->path());
        return;
    }
    // Declining reopens the chooser at $GOOD, and the empty folder then receives the delivered
    // database, leaving the delivered folder empty.
    QCOMPARE(locator.LocateDatabase(), m_empty);
    QCOMPARE(dialogs.texts(), expand(asked + QStringList{"directory: $GOOD"}));
    // Prompt 0 is the first-run notice, so prompt 1 is the first-run chooser.
    QCOMPARE(dialogs.prompts().at(1).mode, DirectoryMode::AllowNew);
    QCOMPARE(dialogs.prompts().at(1).file.title, QString("Choose a Folder for the Quillmark Database"));
    QVERIFY(DatabaseLocator::HoldsDatabase(m_empty));
    QVERIFY(QDir(m_delivered).isEmpty());
    QCOMPARE(settings.readDirectory(), m_empty);
}

// The typed folder does not exist. It is declined once, chosen again and confirmed, so five
// prompts appear: notice, chooser, confirmation, chooser, confirmation.
void TestLocation::firstRunCreatesTypedFolderAfterAsking()
{
    QDir().mkpath(m_delivered);
    CreateEmptyDatabaseFile(QDir(m_delivered).filePath(kDatabaseFileName));
    SettingsEntry settings(m_ini);
    test::ScriptedDialogs dialogs;
    const QString typed = m_root->filePath("new/counts");
    dialogs.queueDirectory(typed);
    dialogs.queueAnswer(MessageAnswer::No); // not this one
    dialogs.queueDirectory(typed);
    dialogs.queueAnswer(MessageAnswer::Yes);
    DatabaseLocator locator(dialogs, settings, m_delivered);

    QCOMPARE(locator.LocateDatabase(), typed);
    QVERIFY2(dialogs.prompts().size() == 5, qPrintable(dialogs.texts().join(" | ")));
    QCOMPARE(dialogs.prompts().at(2).kind, QStringLiteral("confirmation"));
    QVERIFY(dialogs.prompts().at(2).text.contains(typed));
    QCOMPARE(dialogs.prompts().at(3).text, typed); // the chooser reopens where it was left
    QVERIFY(DatabaseLocator::HoldsDatabase(typed));
    QVERIFY(dialogs.allAnswersUsed());
}

// Cancelling the first-run chooser moves nothing and leaves the settings entry missing.
void TestLocation::firstRunCancelMovesNothing()
{
    QDir().mkpath(m_delivered);
    CreateEmptyDatabaseFile(QDir(m_delivered).filePath(kDatabaseFileName));
    SettingsEntry settings(m_ini);
    test::ScriptedDialogs dialogs;
    dialogs.queueDirectory("");
    DatabaseLocator locator(dialogs, settings, m_delivered);

    QCOMPARE(locator.LocateDatabase(), QString());
    QCOMPARE(dialogs.texts().last(), QStringLiteral("error: No Database Selected - Closing Quillmark"));
    QVERIFY(DatabaseLocator::HoldsDatabase(m_delivered));
    QCOMPARE(settings.readDirectory(), SettingsEntry::kMissing);
}

// Moving fails with FileError when the delivered folder has no database file, yet the chosen
// folder is still recorded both in the locator and in the settings.
void TestLocation::firstRunFailedMoveRemembersChosenFolder()
{
    QDir().mkpath(m_delivered); // delivered folder present but its database missing
    SettingsEntry settings(m_ini);
    test::ScriptedDialogs dialogs;
    dialogs.queueDirectory(m_empty);
    DatabaseLocator locator(dialogs, settings, m_delivered);

    QVERIFY_THROWS_EXCEPTION(FileError, locator.LocateDatabase());
    QCOMPARE(locator.chosenDirectory(), m_empty);
    QCOMPARE(settings.readDirectory(), m_empty);
}

// The entry is written with surrounding blanks to check that the module trims it before
// connecting.
void TestLocation::dataModuleConnectsAndWritesBack()
{
    SettingsEntry settings(m_ini);
    settings.writeDirectory("  " + m_good->path() + "  ");
    test::ScriptedDialogs dialogs;
    {
        // The inner block ends the module's life before the final check, so its write-back on
        // destruction can be observed.
        DataModule dm(dialogs, settings, {m_delivered, "/", {}, {}});
        QVERIFY(dm.start());
        QVERIFY(dm.database().isOpen());
        // The connection name and the "path=" parameter are what the module is expected to use for
        // its connection.
        QCOMPARE(dm.database().connectionName(), QStringLiteral("APPFPDB"));
        QCOMPARE(dm.database().parameter(), "path=" + m_good->path());
        QCOMPARE(dm.state().databaseDir, m_good->path());
        QVERIFY(dm.catalogueCursor().isOpen());
        QVERIFY(dm.catalogueCursor().hasField("TypeValue"));
        QCOMPARE(dm.state().currentCountId, 0);
        QVERIFY(!dm.state().debug);
        // The trimmed folder is written back as soon as it is connected.
        QCOMPARE(QSettings(m_ini, QSettings::IniFormat).value("Files/DBDirectory").toString(), m_good->path());
        // Overwriting the entry while the module is alive lets the destructor's write-back show
        // after the block.
        settings.writeDirectory("overwritten meanwhile");
    }
    // ... and again when the data module goes away.
    QCOMPARE(settings.readDirectory(), m_good->path());
    // The remembered folder holds a database, so nothing is asked.
    QVERIFY(dialogs.prompts().isEmpty());
}

// A settings file that cannot be written (here its folder is a file) is
// reported once, naming the file; the program goes on with the database.
void TestLocation::unsavedSettingIsReportedOnce()
{
    QDir().mkpath(m_delivered);
    CreateEmptyDatabaseFile(QDir(m_delivered).filePath(kDatabaseFileName));
    // A plain file named blocker makes the settings path below it unwritable, because its parent
    // is not a folder.
    QFile blocker(m_root->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsEntry settings(m_root->filePath("blocker/quillmark.ini"));
    test::ScriptedDialogs dialogs;
    // No entry can be read, so first run asks; the chosen empty folder receives the delivered
    // database.
    dialogs.queueDirectory(m_empty);
    DataModule dm(dialogs, settings, {m_delivered, "/", {}, {}});
    QVERIFY(dm.start());
    QCOMPARE(dm.state().databaseDir, m_empty);
    // Only warnings are counted, so exactly one warning must appear however many times the setting
    // is written.
    const QStringList warnings = dialogs.texts().filter("warning: ");
    QCOMPARE(warnings, QStringList{"warning: Quillmark could not save its settings in " + settings.iniPath()
                                   + ": the folder cannot be written to, or its disk is full. Your counts are "
                                     "safe, but at the next start the database folder will have to be chosen "
                                     "again. Make the folder writable to keep the setting."});
}

// Cancelling the only chooser makes start fail with no open database, and no folder is written
// back when the module goes away.
void TestLocation::dataModuleEndsWhenNothingChosen()
{
    SettingsEntry settings(m_ini);
    test::ScriptedDialogs dialogs;
    dialogs.queueDirectory("");
    {
        DataModule dm(dialogs, settings, {m_delivered, "/", {}, {}});
        QVERIFY(!dm.start());
        QVERIFY(!dm.database().isOpen());
    }
    QCOMPARE(settings.readDirectory(), SettingsEntry::kMissing);
}

QTEST_GUILESS_MAIN(TestLocation)
#include "test_location.moc"
