/*
 * Tests the catalogue form's Database Location and Compact Database commands, and the recovery
 * offer made at start-up. Each test builds a CatalogueFixture, fills it with counts, shows the
 * form and queues the dialog answers before it triggers a command by its caption. It then checks
 * the dialog texts the fixture recorded, in order, together with the database directory, the file
 * size, the tree lines and the selection.
 */
#include "cataloguefixture.h"

#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/workingcopy.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace qm;

namespace {

// The %1 takes the current database directory, so the expected question is built from the
// fixture's own folder.
const QString kLocationQuestion = QStringLiteral("warning: The Current Database Location is :\n%1\nSelect a different database ?");
const QString kCompactQuestion = QStringLiteral(
    "warning: This will optimize the database by releasing free space. It may take some time. Proceed ?");

// Three counts: 1 is an HR base and 2 an enhancement derived from it, shown under it in the tree;
// 3 is a PAY base and a root. The last value is the total shown as "{n FPs}".
void insertFamily(test::CatalogueFixture &f)
{
    test::InsertCount(f.db(), {1, "HR", "Alpha base", "B", 0, 100});
    test::InsertCount(f.db(), {2, "HR", "Bravo enhancement", "E", 1, 10});
    test::InsertCount(f.db(), {3, "PAY", "Charlie payroll", "B", 0, 30});
}

// Size in bytes of the counts file in the fixture folder, taken before and after a command to show
// whether compaction touched the file.
qint64 fileSize(test::CatalogueFixture &f)
{
    return QFileInfo(f.dir.filePath("CCounts.DB")).size();
}

} // namespace

class TestDatabaseCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cancelledChangesNothing_data();
    void cancelledChangesNothing();
    void locationSwitchesDatabase();
    void compactEmptyDatabase();
    void compactAfterDeletesShrinksTheFile();
    void recoveryIsOffered_data();
    void recoveryIsOffered();
};

void TestDatabaseCommands::initTestCase()
{
    QVERIFY(test::HasRealFont());
}

// Each row stops at a different point: the opening question is cancelled, the folder dialog
// returns no folder, a damaged folder is chosen, or the compaction question is cancelled.
void TestDatabaseCommands::cancelledChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("damaged"); // a folder whose database lacks a table is chosen
    QTest::newRow("location question") << "Database Location..." << false << false;
    QTest::newRow("location folder choice") << "Database Location..." << true << false;
    QTest::newRow("location damaged database") << "Database Location..." << true << true;
    QTest::newRow("compaction question") << "Compact Database" << false << false;
}

void TestDatabaseCommands::cancelledChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(bool, confirm);
    QFETCH(bool, damaged);
    // Only the damaged row uses this folder: a database is created there and then loses CTrans, so
    // opening it must fail with the damaged-database error.
    test::TestDatabaseDir other;
    if (damaged) {
        Database second("location_damaged");
        second.open(other.path());
        second.exec("DROP TABLE CTrans");
    }
    test::CatalogueFixture f;
    insertFamily(f);
    TFirstForm &form = f.show();
    f.select(2);
    const QStringList tree = f.treeLines();
    const qint64 size = fileSize(f);
    test::PaintedTexts progress(form.progressPanel());
    // Answers are used in order: first the question, then, when it is confirmed, the folder
    // dialog.
    f.dialogs.queueAnswer(confirm ? MessageAnswer::Ok : MessageAnswer::Cancel);
    if (confirm)
        f.dialogs.queueDirectory(damaged ? other.path() : QString());

    form.action(command)->trigger();

    // The expected prompts grow with the row: the question, then a folder dialog that opens at the
    // home directory, then the damaged-database error naming the file and the missing table.
    QStringList prompts{command == "Compact Database" ? kCompactQuestion : kLocationQuestion.arg(f.dir.path())};
    if (confirm)
        prompts << "directory: " + QDir::homePath();
    if (damaged)
        prompts << "error: " + DamagedDatabaseMessage(QDir(other.path()).filePath(kDatabaseFileName),
                                                      {"table CTrans is missing"});
    QCOMPARE(f.dialogs.texts(), prompts);
    QVERIFY(f.dialogs.allAnswersUsed());
    // Nothing painted on the progress panel shows that no work began; the checks that follow show
    // the database, file, cursor, tree and selection are as they were.
    QVERIFY(progress.texts.isEmpty());
    QCOMPARE(f.db().directory(), f.dir.path());
    QCOMPARE(fileSize(f), size);
    QVERIFY(f.data->catalogueCursor().isOpen());
    QCOMPARE(f.treeLines(), tree);
    QCOMPARE(f.selectedKey(), QString("2"));
}

void TestDatabaseCommands::locationSwitchesDatabase()
{
    test::CatalogueFixture f;
    insertFamily(f);
    test::TestDatabaseDir other;
    // An empty temporary folder is chosen first, to be refused with an error before the valid
    // folder is accepted.
    QTemporaryDir noDatabase;
    {
        Database second("location_other");
        second.open(other.path());
        test::InsertCount(second, {1, "LEDGER", "Ledger base", "B", 0, 500});
        test::InsertCount(second, {4, "LEDGER", "Ledger currencies", "E", 1, 50});
    }
    TFirstForm &form = f.show();
    // A current count id is set so the test can show that switching databases clears it to 0.
    f.data->state().currentCountId = 2;
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    f.dialogs.queueDirectory(noDatabase.path());
    f.dialogs.queueDirectory(other.path());

    form.action("Database Location...")->trigger();

    // After the refusal the folder dialog opens again at the folder just refused, not at the home
    // directory.
    QCOMPARE(f.dialogs.texts(),
             QStringList({kLocationQuestion.arg(f.dir.path()), "directory: " + QDir::homePath(),
                          "error: Invalid Directory - Quillmark Database not found in " + noDatabase.path(),
                          "directory: " + noDatabase.path()}));
    QCOMPARE(f.db().directory(), other.path());
    QCOMPARE(f.data->state().databaseDir, other.path());
    QCOMPARE(f.settings.readDirectory(), other.path());
    QCOMPARE(f.data->state().currentCountId, 0);
    // The tree, the selection and the cursor now come from the second database; its first root, id
    // 1, is selected.
    QCOMPARE(f.treeLines(), QStringList({"Ledger base {500 FPs}", "  Ledger currencies {50 FPs}"}));
    QCOMPARE(f.selectedKey(), QString("1"));
    QCOMPARE(f.data->catalogueCursor().text("Description"), QString("Ledger base"));
    // The filter holds an empty entry and then the single system LEDGER, which sits at index 1.
    QCOMPARE(form.systemFilter()->count(), 2);
    QCOMPARE(form.systemFilter()->itemText(1), QString("LEDGER"));

    // The folder left is offered under Open Recent, and opens again from there.
    emit form.recentMenu()->aboutToShow();
    // Exactly one recent entry, the folder just left, shown with native separators.
    const QList<QAction *> recent = form.recentMenu()->actions();
    QCOMPARE(recent.size(), 1);
    QCOMPARE(recent[0]->text(), QDir::toNativeSeparators(f.dir.path()));
    recent[0]->trigger();
    QCOMPARE(f.db().directory(), f.dir.path());
    QCOMPARE(f.settings.readDirectory(), f.dir.path());
    QCOMPARE(f.treeLines().size(), 3);
    // Reopening from Open Recent saves the directory, and the recent list then holds both folders,
    // the reopened one first.
    QCOMPARE(f.settings.readRecentDirectories(), (QStringList{f.dir.path(), other.path()}));
}

// Compaction of an empty database still runs every step: four packing messages and then an empty
// text that clears the panel.
void TestDatabaseCommands::compactEmptyDatabase()
{
    test::CatalogueFixture f;
    TFirstForm &form = f.show();
    test::PaintedTexts progress(form.progressPanel());
    f.dialogs.queueAnswer(MessageAnswer::Ok);

    form.action("Compact Database")->trigger();

    QCOMPARE(f.dialogs.texts(), QStringList{kCompactQuestion});
    QCOMPARE(progress.texts,
             QStringList({"Packing Counts...", "Packing Trans...", "Packing Files...", "Packing Links...", ""}));
    for (const char *table : {"CCounts", "CTrans", "CFiles", "CFilesLink"})
        QCOMPARE(f.rows(table), 0);
    QVERIFY(f.data->catalogueCursor().isOpen());
    QCOMPARE(form.countTree()->topLevelNodeCount(), 0);
    QVERIFY(!f.enabled("Delete Count"));
}

// Counts 2 and 3 get 120 tags each, so 240 rows each in CTrans, CFiles and CFilesLink, with a
// 1500-character memo per row. They are inserted in a single transaction.
void TestDatabaseCommands::compactAfterDeletesShrinksTheFile()
{
    test::CatalogueFixture f;
    insertFamily(f);
    // Enough rows under the counts that go for their pages to matter.
    const QString memo(1500, QLatin1Char('m'));
    {
        Transaction tx(f.db());
        for (int count : {2, 3})
            for (int tag = 1; tag <= 120; ++tag) {
                test::TransRow t(count, tag, QString("Input %1").arg(tag), 4);
                t.memo = memo;
                test::InsertTrans(f.db(), t);
                test::FileRow file(count, tag, QString("File %1").arg(tag), 7);
                file.memo = memo;
                test::InsertFile(f.db(), file);
                test::InsertLink(f.db(), {count, tag, tag});
            }
        tx.commit();
    }
    TFirstForm &form = f.show();
    // Both counts are deleted through the command, each deletion confirmed; this removes their
    // rows and leaves free pages in the file.
    for (int id : {3, 2}) {
        f.select(id);
        f.dialogs.queueAnswer(MessageAnswer::Ok);
        form.action("Delete Count")->trigger();
    }
    const QStringList tree = f.treeLines();
    QCOMPARE(tree, QStringList{"Alpha base {100 FPs}"});
    const qint64 before = fileSize(f);

    f.dialogs.queueAnswer(MessageAnswer::Ok);
    form.action("Compact Database")->trigger();

    // Compaction must bring the file under a quarter of its size after the deletes; the failure
    // message gives both sizes.
    QVERIFY2(fileSize(f) < before / 4, qPrintable(QString("%1 -> %2").arg(before).arg(fileSize(f))));
    QCOMPARE(f.treeLines(), tree);
    QCOMPARE(f.selectedKey(), QString("1"));
    QCOMPARE(f.data->catalogueCursor().text("Description"), QString("Alpha base"));
    // The child tables still hold no rows for the deleted counts after compaction.
    QCOMPARE(f.rows("CTrans") + f.rows("CFiles") + f.rows("CFilesLink"), 0);
}

void TestDatabaseCommands::recoveryIsOffered_data()
{
    // "" leaves nothing, "unchanged" loads count 3 untouched, "edited" loads it and changes its
    // notes, and "new" creates count 12 in the working tables.
    QTest::addColumn<QString>("left"); // what an earlier run left in the working tables
    QTest::addColumn<int>("answer");   // -1: no question
    QTest::newRow("nothing") << "" << -1;
    QTest::newRow("an unchanged copy") << "unchanged" << -1;
    QTest::newRow("edits, recovered") << "edited" << int(MessageAnswer::Yes);
    QTest::newRow("edits, discarded") << "edited" << int(MessageAnswer::No);
    QTest::newRow("a new count, recovered") << "new" << int(MessageAnswer::Yes);
}

// Recover opens the editor on the rows left behind, as a changed count whose
// load keeps them; Discard and rows with nothing unsaved empty the tables.
void TestDatabaseCommands::recoveryIsOffered()
{
    QFETCH(QString, left);
    QFETCH(int, answer);
    test::CatalogueFixture f;
    insertFamily(f);
    AppState &state = f.data->state();
    WorkingCopy &wc = f.data->workingCopy();
    if (left == "new") {
        wc.CreateWorkingCount(12, "B");
    } else if (!left.isEmpty()) {
        wc.LoadWorkingCopy(3);
        if (left == "edited")
            f.db().exec("UPDATE Counts SET Notes = 'Unsaved notes'");
    }
    // The application state is reset as at a fresh start, while the rows in the working tables
    // stay behind.
    state = AppState();
    TFirstForm &form = f.show();
    if (answer >= 0)
        f.dialogs.queueAnswer(MessageAnswer(answer));
    AppState seen;
    QString notes;
    // The editor callback records the state as it is when the editor opens, reloads the working
    // copy and then reads the notes, so the check below shows the unsaved notes survive the load.
    f.editor = [&] {
        seen = state;
        wc.LoadWorkingCopy(state.currentCountId); // as the editor's load does
        notes = f.db().scalar("SELECT Notes FROM Counts").toString();
    };

    form.OfferRecovery();

    // The count is named by a C and eight digits; the new count 12 carries the description
    // 'Untitled count'.
    const QString question = left == "new" ? "Recover unsaved changes to C00000012 'Untitled count'?"
                                           : "Recover unsaved changes to C00000003 'Charlie payroll'?";
    QCOMPARE(f.dialogs.texts(), answer < 0 ? QStringList() : QStringList{"confirmation: " + question});
    const bool opened = answer == int(MessageAnswer::Yes);
    QCOMPARE(f.editorRuns, opened ? 1 : 0);
    // Whenever the editor is not opened, whether there was no question or the answer was No, all
    // four working tables end empty.
    if (!opened) {
        QCOMPARE(f.rows("Counts") + f.rows("Trans") + f.rows("Files") + f.rows("FilesLink"), 0);
        return;
    }
    // A recovered count opens with one change pending; only an edited existing count is flagged as
    // recovered, and only the new count as new.
    QCOMPARE(seen.currentCountId, left == "new" ? 12 : 3);
    QCOMPARE(seen.newCount, left == "new");
    QCOMPARE(seen.recovered, left == "edited");
    QCOMPARE(seen.changeCount, 1);
    if (left == "edited")
        QCOMPARE(notes, QString("Unsaved notes"));
}

QTEST_MAIN(TestDatabaseCommands)
#include "test_databasecommands.moc"
