/*
 * Drives the file-editing panel of the editor through an EditingDriver against a small saved
 * payroll count. It checks both what the screen shows and what lands in the Files, Trans and
 * FilesLink tables. Each test gets a fresh EditorFixture from init, seeds it with addPayroll, and
 * then runs its steps inside the fixture's Run callback. The stored helper reads single columns
 * back by tag, so the assertions compare against the database rather than the widgets. cleanup
 * fails the test when the fixture's dialog record reports anything unexpected, so every expected
 * prompt must have its answer queued before Run.
 */
#include "countfixture.h"
#include "editingdriver.h"
#include "editorfixture.h"

#include "editor/editing.h"
#include "model/editingsession.h"
#include "editor/fileediting.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/apperror.h"
#include "store/database.h"
#include "editor/transediting.h"
#include "views/dblistview.h"
#include "views/dbtreeview.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>

using namespace qm;
using namespace qm::test;
using C = TEditorCommands;

namespace {

// Count id used for every row addPayroll inserts and for OpenSaved; all tags the tests read (10,
// 13, 20, 21, 22) belong to this count.
constexpr int kCount = 3;

} // namespace

class TestFileEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void complexityOfNewFile_data();
    void complexityOfNewFile();
    void upDownLimits();
    void unchangedBecomesModified_data();
    void unchangedBecomesModified();
    void deleteFile_data();
    void deleteFile();
    void failedUnlinkLeavesScreen();
    void markLinkedFileDeleted_data();
    void markLinkedFileDeleted();
    void linkedTransactionsList();
    void enterStoresTheRow_data();
    void enterStoresTheRow();

private:
    // Both arguments go unchanged into the count and every item row, so one call gives a count
    // whose items all share one change type.
    void addPayroll(const QString &type = "B", const QString &change = "A");
    // Reads one column of the row with the given Tag; the result is a QVariant, so callers convert
    // with toInt or toString.
    QVariant stored(const QString &table, int tag, const QString &column);

    // Rebuilt in init and dropped in cleanup, so no database or dialog state carries from one test
    // or data row to the next.
    std::unique_ptr<EditorFixture> m_fx;
};

void TestFileEditing::initTestCase()
{
    // A failed QVERIFY in initTestCase stops the whole suite before any test runs.
    QVERIFY(HasRealFont());
    // Fixes the default locale so that any number the widgets format comes out in one known form.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestFileEditing::init()
{
    m_fx = std::make_unique<EditorFixture>();
}

void TestFileEditing::cleanup()
{
    // The failure message is the unexpected text itself. The fixture is reset only after the
    // check, so the record is still there to read.
    QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    m_fx.reset();
}

// Employees (internal, 2 RETs, 20 DETs: 10) is on both sides of Payment
// enquiry, Tax rates (external, 1 RET, 5 DETs: 5) on its output side;
// Archive has no links. The enquiry: input 1 file, 3 DETs (low), output
// 2 files, 20 DETs (high): 6.
void TestFileEditing::addPayroll(const QString &type, const QString &change)
{
    Database &db = m_fx->db();
    InsertCount(db, CountRow(kCount, "PAY", "Payroll", type));
    InsertTrans(db, {kCount, 10, "Payments", 0, "G", change});
    TransRow enquiry(kCount, 13, "Payment enquiry", 6, "Q", change, 10);
    enquiry.complexity = "3";
    enquiry.inputFiles = 1;
    enquiry.inputDets = 3;
    enquiry.outputFiles = 2;
    enquiry.outputDets = 20;
    InsertTrans(db, enquiry);
    FileRow employees(kCount, 20, "Employees", 10, "I", change);
    employees.rets = 2;
    employees.dets = 20;
    employees.complexity = "2";
    InsertFile(db, employees);
    FileRow rates(kCount, 21, "Tax rates", 5, "E", change);
    rates.rets = 1;
    rates.dets = 5;
    rates.complexity = "1";
    InsertFile(db, rates);
    InsertFile(db, {kCount, 22, "Archive", 0, "I", change});
    InsertLink(db, {kCount, 20, 13, "I"});
    InsertLink(db, {kCount, 20, 13, "O"});
    InsertLink(db, {kCount, 21, 13, "O"});
    m_fx->OpenSaved(kCount);
}

QVariant TestFileEditing::stored(const QString &table, int tag, const QString &column)
{
    // Column and table are spliced into the SQL text and only the tag is bound, so callers must
    // pass literal names.
    return m_fx->Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Tag = ?").arg(column, table), {tag});
}

// typeIndex 0 is internal and 1 external (see the nextFileType check), and cell -1 means no matrix
// cell is checked. Three RETs with 0 DETs give no cell and 0 FPs. Zero RETs with 10 DETs land in
// the same cell 0 as 1 RET with 1 DET. Internal 2/20 is cell 4 at 10 FPs, and the same counts as
// external give 7. Internal 6/20 moves to cell 5 at 15 FPs.
void TestFileEditing::complexityOfNewFile_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("rets");
    QTest::addColumn<QString>("dets");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("complexity");
    QTest::addColumn<int>("fps");

    QTest::newRow("no DETs yet") << 0 << "3" << "0" << -1 << "0" << 0;
    QTest::newRow("1 RET, 1 DET: first cell") << 0 << "1" << "1" << 0 << "1" << 7;
    QTest::newRow("0 RETs rate as 1") << 0 << "0" << "10" << 0 << "1" << 7;
    QTest::newRow("2 RETs, 20 DETs") << 0 << "2" << "20" << 4 << "2" << 10;
    QTest::newRow("6 RETs, 20 DETs") << 0 << "6" << "20" << 5 << "3" << 15;
    QTest::newRow("external, 2 RETs, 20 DETs") << 1 << "2" << "20" << 4 << "2" << 7;
}

void TestFileEditing::complexityOfNewFile()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, rets);
    QFETCH(QString, dets);
    QFETCH(int, cell);
    QFETCH(QString, complexity);
    QFETCH(int, fps);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        TFilesPage *page = d.editor.filesPage();
        d.ShowFiles();
        d.Command(C::ToolInsertFile);
        // A freshly inserted row starts at complexity "0" and 0 FPs before anything is typed.
        QCOMPARE(d.editor.filesTbl().text("Complexity"), QString("0"));
        QCOMPARE(d.editor.filesTbl().floatValue("FP_Val"), 0.0);
        d.FileName("Payslips");
        d.FileType(typeIndex);
        d.FileCounts(rets, dets);
        // The matrix cell follows the typed counts at once, before OK is pressed.
        QCOMPARE(page->matrixGroup()->checkedId(), cell);
        QCOMPARE(page->findChild<QLabel *>("FileFPText")->text(), QString::number(fps));
        d.FileOk();
        // The tag is assigned when the row is stored, so it is read from the tree node's key
        // rather than fixed in advance.
        const int tag = d.File("Payslips")->info.key.toInt();
        QCOMPARE(stored("Files", tag, "Complexity").toString(), complexity);
        QCOMPARE(stored("Files", tag, "FP_Val").toInt(), fps);
        QCOMPARE(stored("Files", tag, "Change_Type").toString(), QString("A"));
        // The tree label carries the stored FP value in braces, e.g. "Payslips {10 FPs}" for
        // internal 2/20.
        QCOMPARE(d.filesTree()->DisplayText(d.File("Payslips")), QString("Payslips {%1 FPs}").arg(fps));
        // The editor remembers the type last chosen as the default for the next new file: index 0
        // gives "I", index 1 gives "E".
        QCOMPARE(d.editor.editorState().nextFileType, typeIndex == 0 ? QString("I") : QString("E"));
    });
}

void TestFileEditing::upDownLimits()
{
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        TFilesPage *page = d.editor.filesPage();
        // Tax rates is tag 21, so the stored checks below read that row.
        d.SelectFile("Tax rates");
        d.FileCounts("1", "98");
        auto *detUp = page->findChild<QToolButton *>("DetUpDownUp");
        auto *retDown = page->findChild<QToolButton *>("RetUpDownDown");
        // Three clicks each way start one click short of the top (98 to 99) and one click above
        // the bottom (1 to 0), so the extra clicks show that both ends hold.
        for (int i = 0; i < 3; ++i) {
            d.Click(detUp);
            d.Click(retDown);
        }
        QCOMPARE(page->detEdit()->text(), QString("99"));
        QCOMPARE(page->retEdit()->text(), QString("0"));
        d.FileOk();
        QCOMPARE(stored("Files", 21, "DET_Count").toInt(), 99);
        QCOMPARE(stored("Files", 21, "RET_Count").toInt(), 0);
        QCOMPARE(stored("Files", 21, "FP_Val").toInt(), 7); // external, 1 RET, 51+ DETs: average
    });
}

void TestFileEditing::unchangedBecomesModified_data()
{
    // When true, the counts are typed as 1/4, which differ from the row's stored counts.
    QTest::addColumn<bool>("countsChanged");
    QTest::addColumn<int>("typeIndex"); // clicked after the name; -1: none
    // Change_Type expected after OK. All rows are seeded as "N", so a rename alone keeps "N",
    // while new counts or a real type change give "M".
    QTest::addColumn<QString>("changeType");
    QTest::newRow("DETs changed") << true << -1 << "M";
    QTest::newRow("name changed") << false << -1 << "N";
    // The row is in its edit already: the click must not count as a change.
    QTest::newRow("name changed, its own type clicked") << false << 0 << "N";
    QTest::newRow("name and type changed") << false << 1 << "M";
}

void TestFileEditing::unchangedBecomesModified()
{
    QFETCH(bool, countsChanged);
    QFETCH(int, typeIndex);
    QFETCH(QString, changeType);
    // Every item is seeded with change "N", including Archive, which is internal (type "I") with
    // no links.
    addPayroll("E", "N");
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectFile("Archive");
        QCOMPARE(d.filesTree()->NodeImage(d.File("Archive")), 2); // greyed: unchanged in an enhancement
        d.FileName("Old archive");
        if (countsChanged)
            d.FileCounts("1", "4");
        if (typeIndex >= 0)
            d.FileType(typeIndex);
        // With no type click, the group shows the row's own type, internal at index 0; std::max
        // maps -1 to that 0.
        QCOMPARE(d.editor.filesPage()->typeGroup()->checkedId(), std::max(typeIndex, 0));
        d.FileOk();
        QCOMPARE(stored("Files", 22, "Change_Type").toString(), changeType);
        QCOMPARE(stored("Files", 22, "Type").toString(), QString(typeIndex == 1 ? "E" : "I"));
        // The expected image is 1 for external plus 2 for change "N". Name only gives 0 + 2 = 2,
        // as before the edit; name and type give 1 + 0 = 1.
        QCOMPARE(d.filesTree()->NodeImage(d.File("Old archive")), (typeIndex == 1 ? 1 : 0) + (changeType == "N" ? 2 : 0));
    });
}

void TestFileEditing::deleteFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer"); // -1: nothing is asked
    // Employees has links, so the warning is asked and its answer decides; Archive has none, so
    // nothing is asked and it always goes.
    QTest::newRow("linked file, OK") << "Employees" << int(MessageAnswer::Ok);
    QTest::newRow("linked file, Cancel") << "Employees" << int(MessageAnswer::Cancel);
    QTest::newRow("file without links") << "Archive" << -1;
}

void TestFileEditing::deleteFile()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    // linked is true for the two Employees rows. deleted is false only for Cancel, so Archive (-1)
    // counts as deleted.
    const bool linked = answer >= 0;
    const bool deleted = answer != int(MessageAnswer::Cancel);
    addPayroll();
    if (linked)
        m_fx->dialogs.queueAnswer(MessageAnswer(answer));
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectFile(name);
        d.Command(C::ToolDeleteFile);
        QCOMPARE(m_fx->dialogs.texts(), linked ? QStringList{"warning: " + text::DeleteLinkedFile} : QStringList{});
        QCOMPARE(d.File(name) == nullptr, deleted);
        // The change counter moves only when a deletion happened; after Cancel it stays at 0.
        QCOMPARE(m_fx->state().changeCount > 0, deleted);
        // Employees goes from both sides; the DETs stay: input 0 files 3
        // DETs (low), output 1 file 20 DETs (average): the enquiry is 4.
        const bool recounted = linked && deleted;
        // Tag 13 is Payment enquiry, whose file and DET counts are recomputed when a linked file
        // goes.
        const QList<int> counts = {stored("Trans", 13, "Input_File_Count").toInt(),
                                   stored("Trans", 13, "Input_Det_Count").toInt(),
                                   stored("Trans", 13, "Output_File_Count").toInt(),
                                   stored("Trans", 13, "Output_Det_Count").toInt()};
        const QList<int> expected = recounted ? QList<int>{0, 3, 1, 20} : QList<int>{1, 3, 2, 20};
        QCOMPARE(counts, expected);
        // Payments (tag 10) holds only the enquiry, so its value follows the enquiry: 6 before and
        // 4 after the recount.
        QCOMPARE(d.Trans("Payments")->info.value, qint64(recounted ? 4 : 6));
        // File 20 starts with two links to the enquiry, one "I" and one "O"; a deletion removes
        // both.
        QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM FilesLink WHERE File_Tag = 20").toInt(), recounted ? 0 : 2);
    });
}

// Another reader of the database keeps the commit of the unlink from
// taking: the screen must go on showing what the database holds.
void TestFileEditing::failedUnlinkLeavesScreen()
{
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectFile("Employees");
        const QString reader = QStringLiteral("reader");
        // Servers and single-file databases are blocked in different ways, so each branch sets up
        // its own competing connection.
        if (m_fx->db().isServer()) {
            // On a server readers hold up nobody: another writer does.
            Database other(reader);
            other.openServer(m_fx->db().serverLocation());
            // The second connection holds the advisory lock keyed by
            // Transaction::kServerWriteLock. lock_timeout 1 (milliseconds) makes the unlink's wait
            // fail at once with StoreError.
            other.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(Transaction::kServerWriteLock));
            m_fx->db().exec(QStringLiteral("SET lock_timeout = 1"));
            QVERIFY_THROWS_EXCEPTION(StoreError, d.editing.transactions().UnlinkFile(20));
            // Put back so the fixture's later statements wait normally.
            m_fx->db().exec(QStringLiteral("RESET lock_timeout"));
        } else {
            // A second SQLite connection on the same database file, registered under the name
            // reader.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
            other.setDatabaseName(m_fx->db().filePath());
            QVERIFY(other.open());
            QSqlQuery read(other);
            QVERIFY(read.exec(QStringLiteral("BEGIN")));
            // SQLite's BEGIN is deferred and takes no lock by itself; the SELECT starts the read
            // transaction that holds the commit of the unlink off.
            QVERIFY(read.exec(QStringLiteral("SELECT COUNT(*) FROM Trans")) && read.next());
            // Give up on the lock at once rather than after the usual wait.
            m_fx->db().exec(QStringLiteral("PRAGMA busy_timeout = 0"));
            QVERIFY_THROWS_EXCEPTION(StoreError, d.editing.transactions().UnlinkFile(20));
            // Ending the read transaction releases the lock before the checks read the database.
            QVERIFY(read.exec(QStringLiteral("ROLLBACK")));
        }
        // The name is checked first because only the SQLite branch is sure to have registered a
        // connection under it.
        if (QSqlDatabase::contains(reader))
            QSqlDatabase::removeDatabase(reader);
        // After the failed unlink, the links, the enquiry's stored 6 FPs, both tree values and the
        // change counter all stay at their values from before.
        QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM FilesLink WHERE File_Tag = 20").toInt(), 2);
        QCOMPARE(stored("Trans", 13, "FP_Val").toInt(), 6);
        QCOMPARE(d.Trans("Payment enquiry")->info.value, qint64(6));
        QCOMPARE(d.Trans("Payments")->info.value, qint64(6));
        QCOMPARE(m_fx->state().changeCount, 0);
    });
}

void TestFileEditing::markLinkedFileDeleted_data()
{
    QTest::addColumn<bool>("newFile");
    QTest::addColumn<int>("answer");
    QTest::newRow("new file") << true << -1;
    QTest::newRow("linked file, OK") << false << int(MessageAnswer::Ok);
    QTest::newRow("linked file, Cancel") << false << int(MessageAnswer::Cancel);
}

void TestFileEditing::markLinkedFileDeleted()
{
    QFETCH(bool, newFile);
    QFETCH(int, answer);
    // All rows are seeded with type "E" and change "A"; Employees (tag 20) keeps its two links to
    // the enquiry.
    addPayroll("E");
    // The new-file row queues nothing: a row with no links raises no warning, as the check after
    // Run confirms.
    if (answer >= 0)
        m_fx->dialogs.queueAnswer(MessageAnswer(answer));
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        TFilesPage *page = d.editor.filesPage();
        if (newFile) {
            d.ShowFiles();
            d.Command(C::ToolInsertFile);
            d.FileName("Temporary");
        } else {
            d.SelectFile("Employees");
        }
        d.Click(page->changeGroup()->button(2)); // "Del."
        d.FileOk();
        // True unless the warning was cancelled; the new-file row (answer -1) is stored too.
        const bool stored = answer != int(MessageAnswer::Cancel);
        // After Cancel the row stays in its edit, so the user can still change the choice.
        QCOMPARE(d.editor.filesTbl().isEditing(), !stored);
        if (newFile)
            return;
        QCOMPARE(m_fx->dialogs.texts(), QStringList{"warning: " + text::MarkLinkedFileDeleted});
        // OK removes both of file 20's link rows; Cancel leaves the two in place.
        QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM FilesLink WHERE File_Tag = 20").toInt(), stored ? 0 : 2);
        if (!stored)
            return;
        QCOMPARE(this->stored("Files", 20, "Change_Type").toString(), QString("D"));
        // With Employees gone from both sides of the enquiry, it drops from 6 to 4 FPs, as in
        // deleteFile.
        QCOMPARE(this->stored("Trans", 13, "FP_Val").toInt(), 4);
        // Stored again: the links are gone already, nothing is asked.
        d.FileName("Employees (old)");
        d.FileOk();
        // Still the one prompt from the first store: with the links already removed, storing the
        // row again asks nothing.
        QCOMPARE(m_fx->dialogs.prompts().size(), 1);
    });
    // Checked after Run returns, since the new-file case returned early from inside the lambda.
    if (newFile)
        QVERIFY(m_fx->dialogs.prompts().isEmpty());
}

void TestFileEditing::linkedTransactionsList()
{
    // All items are seeded with change "N"; file 20 has the enquiry on its input and output sides.
    addPayroll("E", "N");
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        TFilesPage *page = d.editor.filesPage();
        d.SelectFile("Employees");
        page->panelTabs()->setCurrentWidget(page->transactionsTab());
        TDBListView *list = page->linkedTransactions();
        // One row per link: the enquiry uses the file on both sides.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("Payment enquiry"));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("None"));
        QCOMPARE(TDBListView::ItemOf(list->topLevelItem(0))->imageIndex(), 6);
        d.SelectFile("Archive");
        // Archive has no links, so selecting it empties the list that Employees filled.
        QCOMPARE(list->topLevelItemCount(), 0);
    });
}

void TestFileEditing::enterStoresTheRow_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("name") << "name";
    QTest::newRow("RETs") << "rets";
    QTest::newRow("DETs") << "dets";
}

// Enter in a box of the panel stores the row as "OK" does.
void TestFileEditing::enterStoresTheRow()
{
    QFETCH(QString, box);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        TFilesPage *page = d.editor.filesPage();
        d.ShowFiles();
        d.Command(C::ToolInsertFile);
        d.FileName("Payslips");
        // Valid name and counts, so OK is enabled: the row has a pending edit for Return to store.
        d.FileCounts("2", "25");
        QVERIFY(page->okButton()->isEnabled());
        QLineEdit *edit = box == "name" ? page->nameEdit() : box == "rets" ? page->retEdit() : page->detEdit();
        // The name box sits on the general tab, which is brought to the front before the key goes
        // to it.
        if (box == "name")
            page->ShowGeneralTab();
        QTest::keyClick(edit, Qt::Key_Return);
        // OK goes grey and the row leaves its edit, as after clicking OK; the stored counts below
        // show the row reached the Files table.
        QVERIFY(!page->okButton()->isEnabled());
        QVERIFY(!d.editor.filesTbl().isEditing());
        const int tag = d.File("Payslips")->info.key.toInt();
        QCOMPARE(stored("Files", tag, "RET_Count").toInt(), 2);
        QCOMPARE(stored("Files", tag, "DET_Count").toInt(), 25);
    });
}

QTEST_MAIN(TestFileEditing)
#include "test_fileediting.moc"
