/*
 * Exercises WorkingCopy, which copies one saved count (a CCounts row with its CTrans, CFiles and
 * CFilesLink rows) into the working tables Counts, Trans, Files and FilesLink, hands out count ids
 * and tags, and saves working rows back under a new id. Each test starts from a fresh database,
 * SQLite or a server one when QM_TEST_ON_SERVER is set, with a fixed clock so stored times compare
 * exactly. Questions are answered by a ScriptedUi that logs each call. Helpers insert saved rows
 * with fixed filler values, and rows and dump render tables as sorted text, so a test can prove a
 * failed or abandoned save changed nothing. The edit log's undo, count-total storage and detection
 * of unsaved work are also covered.
 */
#include "counting/rules.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/countcheck.h"
#include "store/database.h"
#include "store/editlog.h"
#include "store/tablecopy.h"
#include "store/recovery.h"
#include "store/schema.h"
#include "store/workingcopy.h"
#include "store/workingcopyui.h"
#include "countfixture.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>
#include <optional>

#include <cstdio>

using namespace qm;

namespace {

// The clock set in init always returns this instant, so every time and date written by a save can
// be compared as fixed text.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));

// Records every question in order; answers come from queues.
class ScriptedUi : public WorkingCopyUi
{
public:
    // Answers message questions from its queue and records their texts for comparison.
    test::ScriptedDialogs dialogs;
    // One entry per question, in order ("message" or "askName"), plus "status:" steps added by
    // save.
    QStringList log;
    // Queued replies to the name question; nullopt stands for a cancelled prompt.
    QList<std::optional<QString>> names;

    MessageAnswer message(MessageKind kind, const QString &text, MessageButtons buttons) override
    {
        log << "message";
        return dialogs.message(kind, text, buttons);
    }
    std::optional<QString> askNewCountName() override
    {
        log << "askName";
        // An empty queue answers like a cancelled name prompt.
        return names.isEmpty() ? std::nullopt : names.takeFirst();
    }
};

// Saved tables first, then working ones; dump renders all of them.
const QStringList kAllTables = {"CCounts", "CTrans", "CFiles", "CFilesLink", "Counts", "Trans", "Files", "FilesLink"};

} // namespace

class TestWorkingCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nextCountId_data();
    void nextCountId();
    void tagNumbering_data();
    void tagNumbering();
    void tagsContinueAboveASavedCount();
    void createWorkingCountWritesNewRow();
    void loadCopiesOneCountInFourSteps();
    void saveRenumbersAndRepointsDerived();
    void saveNewCountNeverReplaces();
    void duplicateNameIsRefused_data();
    void duplicateNameIsRefused();
    void saveAsEnhancementFromBase();
    void saveAsBaseFromEnhancement();
    void saveAsExactCopy_data();
    void saveAsExactCopy();
    void savedRowCarriesItsTotal_data();
    void savedRowCarriesItsTotal();
    void abandonedSaveChangesNothing_data();
    void abandonedSaveChangesNothing();
    void failedSaveLeavesDatabaseAsBefore_data();
    void failedSaveLeavesDatabaseAsBefore();
    void failedReplaceLeavesDatabaseAsBefore();
    void deleteCountMakesDerivedRoots();
    void storeCountTotal_data();
    void storeCountTotal();
    void editLogPutsBackWhatChanged_data();
    void editLogPutsBackWhatChanged();
    void unsavedWorkIsFound_data();
    void unsavedWorkIsFound();

private:
    void addCount(int id, const QString &name, const QString &type = "B", int copyOf = 0, double oldVaf = 1.0);
    void addTrans(int count, int tag, const QString &change = "A", const QString &type = "I");
    void addFile(int count, int tag, const QString &change = "A");
    void addLink(int count, int file, int trans, const QString &flag = "I");
    void addItems(int count, int firstTag);
    void open(int id);
    std::optional<SaveOutcome> save(const QString &operation);
    bool saves(const QString &operation);
    QStringList rows(const QString &table, const QString &where = {});
    // The first column of every row, joined by commas.
    QString joined(const QString &sql);
    // Another connection takes the write lock, and this one waits for it
    // only a moment.
    void holdWriteLock(Database &other, std::optional<Transaction> &held);
    QMap<QString, QStringList> dump();
    int rowsOf(int count);

    // Reset in cleanup in reverse order of dependence: the working copy uses the database and
    // state, and the database file lives in the folder.
    std::unique_ptr<test::TestDatabaseDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<WorkingCopy> m_wc;
};

void TestWorkingCopy::init()
{
    m_dir = std::make_unique<test::TestDatabaseDir>();
    m_db = std::make_unique<Database>(QStringLiteral("workingcopy_test"));
    // The same tests run again on a server repository when ctest asks.
    if (qEnvironmentVariableIsSet("QM_TEST_ON_SERVER")) {
        m_db->openServer(test::FreshServerDatabase(QStringLiteral("qm_workingcopy")));
        // A server database gets its schema here, and its working tables are made private to this
        // connection.
        CreateServerSchema(*m_db);
        MakeWorkingTablesPrivate(*m_db);
    } else {
        m_db->open(m_dir->path());
    }
    m_state = std::make_unique<AppState>();
    m_ui = std::make_unique<ScriptedUi>();
    m_wc = std::make_unique<WorkingCopy>(*m_db, *m_state);
    // Every timestamp a save writes comes from this fixed clock.
    m_wc->setClock([] { return kNow; });
}

void TestWorkingCopy::cleanup()
{
    // Any dialog the script did not expect fails the test before teardown.
    if (m_ui)
        QVERIFY2(m_ui->dialogs.unexpected().isEmpty(), qPrintable(m_ui->dialogs.unexpected()));
    m_wc.reset();
    m_ui.reset();
    m_db.reset();
    m_dir.reset();
}

void TestWorkingCopy::addCount(int id, const QString &name, const QString &type, int copyOf, double oldVaf)
{
    // Fills every CCounts column by position: eleven leading values, fourteen characteristics of
    // 3, then the two last tags, status, notes, Old_VAF, FP_Val 50 and Ext_Id equal to the id, 32
    // values in all.
    QVariantList v = {id, "SYS", name, "10:00:00", "2020-01-02", "09:00:00", "2020-01-01", " ", type, 1.0, copyOf};
    for (int i = 0; i < 14; ++i)
        v << 3;
    v << 0.0 << 0.0 << "U" << "notes" << oldVaf << 50 << id;
    // One "?" per value, so the insert follows the value list's length.
    m_db->exec(QStringLiteral("INSERT INTO CCounts VALUES (%1)").arg(QStringList(v.size(), "?").join(",")), v);
}

void TestWorkingCopy::addTrans(int count, int tag, const QString &change, const QString &type)
{
    // Each transaction has FP_Val 4.0, complexity '2', owner tag 0, and a description of "T"
    // followed by its tag.
    m_db->exec("INSERT INTO CTrans VALUES (?, ?, ?, 4.0, '2', ?, ?, 0, 5, 1, 0, 0, 'memo')",
               {count, tag, QStringLiteral("T%1").arg(tag), type, change});
}

void TestWorkingCopy::addFile(int count, int tag, const QString &change)
{
    // Each file has FP_Val 7.0, one RET, ten DETs, and type 'I'.
    m_db->exec("INSERT INTO CFiles VALUES (?, ?, ?, 7.0, '1', 1, 10, 'I', ?, 'memo')",
               {count, tag, QStringLiteral("F%1").arg(tag), change});
}

void TestWorkingCopy::addLink(int count, int file, int trans, const QString &flag)
{
    // Arguments are count, file tag and transaction tag, in the table's column order; the update
    // flag is a blank.
    m_db->exec("INSERT INTO CFilesLink VALUES (?, ?, ?, ?, ' ')", {count, file, trans, flag});
}

// Two transactions, two files, three links.
void TestWorkingCopy::addItems(int count, int firstTag)
{
    // Tags firstTag and firstTag + 1, so a count filled this way has 1 + 2 + 2 + 3 = 8 rows
    // counted by rowsOf.
    addTrans(count, firstTag);
    addTrans(count, firstTag + 1, "A", "Q");
    addFile(count, firstTag);
    addFile(count, firstTag + 1);
    addLink(count, firstTag, firstTag);
    addLink(count, firstTag, firstTag + 1, "I");
    addLink(count, firstTag + 1, firstTag + 1, "O");
}

// Sets the state as the editor would for an opened saved count with no changes, then loads it.
void TestWorkingCopy::open(int id)
{
    m_state->currentCountId = id;
    m_state->newCount = false;
    m_state->changeCount = 0;
    m_wc->LoadWorkingCopy(id);
}

// "save", or a save as the given type after its questions, as the editor
// runs them; nothing when a question was declined. Steps go to the log.
std::optional<SaveOutcome> TestWorkingCopy::save(const QString &operation)
{
    const auto status = [this](const QString &text) { m_ui->log << "status:" + text; };
    if (operation == "save")
        return m_wc->SaveWorkingCopy(status);
    // AskSaveAs asks for the name and the confirmation, and returns nothing if either is declined.
    const std::optional<QString> name = m_wc->AskSaveAs(operation, *m_ui);
    if (!name)
        return std::nullopt;
    return m_wc->SaveWorkingCopyAs(operation, *name, status);
}

bool TestWorkingCopy::saves(const QString &operation)
{
    const std::optional<SaveOutcome> outcome = save(operation);
    return outcome && outcome->saved();
}

QStringList TestWorkingCopy::rows(const QString &table, const QString &where)
{
    QStringList out;
    // The table's own columns under their own names, as either database
    // keeps them (a server adds a row number and folds names).
    const QStringList columns = TableByName(table).columnNames();
    QStringList selected;
    for (const QString &column : columns)
        selected << QuoteName(*m_db, column);
    QSqlQuery q = m_db->exec(QStringLiteral("SELECT %1 FROM %2 %3").arg(selected.join(", "), table, where));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i)
            cells << columns[i] + "=" + (q.value(i).isNull() ? QString("NULL") : q.value(i).toString());
        out << cells.join('|');
    }
    // Sorting makes comparisons independent of the order the database returns rows in.
    out.sort();
    return out;
}

QString TestWorkingCopy::joined(const QString &sql)
{
    QStringList values;
    QSqlQuery q = m_db->exec(sql);
    while (q.next())
        values << q.value(0).toString();
    return values.join(',');
}

void TestWorkingCopy::holdWriteLock(Database &other, std::optional<Transaction> &held)
{
    if (m_db->isServer()) {
        // A short wait makes this connection give up quickly on the held lock instead of stalling
        // the test.
        m_db->exec("SET lock_timeout = 50");
        other.openServer(m_db->serverLocation());
    } else {
        m_db->exec("PRAGMA busy_timeout = 50");
        other.open(m_dir->path());
    }
    // The transaction lives in the caller's optional, so the lock is held until the caller resets
    // it.
    held.emplace(other);
}

QMap<QString, QStringList> TestWorkingCopy::dump()
{
    QMap<QString, QStringList> all;
    for (const QString &t : kAllTables)
        all.insert(t, rows(t));
    return all;
}

// The catalogue row plus all item and link rows under the count id.
int TestWorkingCopy::rowsOf(int count)
{
    int n = m_db->scalar("SELECT COUNT(*) FROM CCounts WHERE Id = ?", {count}).toInt();
    for (const char *t : {"CTrans", "CFiles", "CFilesLink"})
        n += m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Count_Id = ?").arg(t), {count}).toInt();
    return n;
}

void TestWorkingCopy::nextCountId_data()
{
    QTest::addColumn<QList<int>>("ids");
    // Counts given here get item rows but no catalogue row.
    QTest::addColumn<QList<int>>("itemsOf"); // counts whose rows are there without their catalogue row
    QTest::addColumn<int>("expected");       // 0: refused
    QTest::newRow("empty catalogue") << QList<int>{} << QList<int>{} << 1;
    // 12 is the largest id, so the next is 13.
    QTest::newRow("largest plus one") << QList<int>{3, 12, 7} << QList<int>{} << 13;
    // Item rows of count 9 exist without its catalogue row, so the next id is 10, not 8.
    QTest::newRow("above rows left without their count") << QList<int>{3, 7} << QList<int>{9} << 10;
    // The largest id is the largest int, so no next id exists and a StoreError is expected.
    QTest::newRow("numbers run out") << QList<int>{5, 2147483647} << QList<int>{} << 0;
    QTest::newRow("rows run out") << QList<int>{5} << QList<int>{2147483647} << 0;
}

void TestWorkingCopy::nextCountId()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, itemsOf);
    QFETCH(int, expected);
    for (int id : ids)
        addCount(id, QStringLiteral("Count %1").arg(id));
    for (int id : itemsOf)
        addItems(id, 1);
    if (expected == 0) {
        QVERIFY_THROWS_EXCEPTION(StoreError, m_wc->NextCountId());
        return;
    }
    QCOMPARE(m_wc->NextCountId(), expected);
    QCOMPARE(m_wc->NextCountId(), expected); // computed afresh, not consumed
}

void TestWorkingCopy::tagNumbering_data()
{
    QTest::addColumn<QList<int>>("savedTags");
    QTest::addColumn<QList<int>>("workingTags");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("empty database") << QList<int>{} << QList<int>{} << QList<int>{1, 2, 3};
    // Tags are numbered above the largest saved tag in any count: 40 gives 41, 42, 43.
    QTest::newRow("above largest saved tag") << QList<int>{40, 7} << QList<int>{} << QList<int>{41, 42, 43};
    QTest::newRow("opened count below the largest") << QList<int>{40} << QList<int>{3, 5} << QList<int>{41, 42, 43};
    // Working rows not yet saved count too: their 43 gives 44.
    QTest::newRow("imported count not yet saved") << QList<int>{40} << QList<int>{41, 42, 43}
                                                  << QList<int>{44, 45, 46};
    // 0: refused, the numbers having run out.
    QTest::newRow("numbers run out") << QList<int>{2147483646} << QList<int>{} << QList<int>{2147483647, 0};
    QTest::newRow("none left") << QList<int>{} << QList<int>{2147483647} << QList<int>{0};
}

void TestWorkingCopy::tagNumbering()
{
    QFETCH(QList<int>, savedTags);
    QFETCH(QList<int>, workingTags);
    QFETCH(QList<int>, expected);
    for (int tag : savedTags) {
        // tag % 2 + 1 spreads the tags over counts 1 and 2, so the maximum must be taken across
        // counts.
        addTrans(tag % 2 + 1, tag);
        addFile(tag % 2 + 1, tag);
    }
    for (int tag : workingTags) {
        // Working rows under count 9, which has no saved rows.
        m_db->exec("INSERT INTO Trans (Count_Id, Tag) VALUES (9, ?)", {tag});
        m_db->exec("INSERT INTO Files (Count_Id, Tag) VALUES (9, ?)", {tag});
    }
    QList<int> trans, files;
    for (int i = 0; i < expected.size(); ++i) {
        // Maps the exhaustion error to 0 and any other StoreError to -1, so a wrong error shows in
        // the comparison instead of aborting.
        const auto next = [](auto take) {
            try {
                return take();
            } catch (const StoreError &e) {
                return e.message() == text::TagsExhausted ? 0 : -1;
            }
        };
        trans << next([this] { return m_wc->NextTransTag(); });
        files << next([this] { return m_wc->NextFileTag(); });
    }
    QCOMPARE(trans, expected);
    QCOMPARE(files, expected);
    // The state's counter equals the last tag handed out.
    if (expected.last() != 0)
        QCOMPARE(m_state->nextTransTag, expected.last());
}

void TestWorkingCopy::tagsContinueAboveASavedCount()
{
    addCount(1, "Small");
    addItems(1, 1);
    addCount(2, "Big");
    addItems(2, 39); // tags 39 and 40
    // Saving count 2 moves its tags 39 and 40 under a new id; count 1, reopened with reset
    // counters, still gets 41 because the saved tables keep those tags.
    open(2);
    QVERIFY(saves("save"));
    // The editor opens another count with fresh counters.
    m_state->nextTransTag = m_state->nextFileTag = 0;
    open(1);
    QCOMPARE(m_wc->NextTransTag(), 41);
    QCOMPARE(m_wc->NextFileTag(), 41);
}

void TestWorkingCopy::createWorkingCountWritesNewRow()
{
    addCount(3, "Saved");
    addItems(3, 1);
    open(3);
    for (const QString &type : {QString("B"), QString("E")}) {
        // Each call leaves exactly one working count row and no items, so the second call replaces
        // the first rather than adding to it.
        m_wc->CreateWorkingCount(4, type);
        // Defaults: System " NOSYSTEM", times from the fixed clock, characteristics 3, Old_VAF 1,
        // FP_Val 0, and Ext_Id equal to the new id.
        QStringList expected = {"Id=4", "System= NOSYSTEM", "Description=Untitled count", "LastUpd_Time=07:08:09",
                                "LastUpd_Date=2024-05-06", "Created_Time=07:08:09", "Created_Date=2024-05-06",
                                "Created_By= ", "Type=" + type, "Version=1", "Copy_Count_Id=0"};
        for (int i = 1; i <= 14; ++i)
            expected << QStringLiteral("VAF_%1=3").arg(i);
        expected << "Last_Files_Tag=0" << "Last_Trans_Tag=0" << "Status=U" << "Notes= " << "Old_VAF=1" << "FP_Val=0"
                 << "Ext_Id=4";
        QCOMPARE(rows("Counts"), QStringList{expected.join('|')});
        for (const char *t : {"Trans", "Files", "FilesLink"})
            QCOMPARE(rows(t), QStringList{});
    }
    QCOMPARE(rowsOf(3), 8); // the saved count is untouched
}

void TestWorkingCopy::loadCopiesOneCountInFourSteps()
{
    addCount(7, "Seven");
    addItems(7, 1);
    addCount(8, "Eight", "E");
    addItems(8, 1); // same tags in another count
    addTrans(8, 3);
    QStringList statuses;
    // Status steps run links, files, transactions, then the count.
    m_wc->LoadWorkingCopy(7, [&](const QString &text) { statuses << text; });
    QCOMPARE(statuses, (QStringList{"Creating Temp Tables (Links)...", "Creating Temp Tables (Files)...",
                                    "Creating Temp Tables (Trans)...", "Creating Temp Tables (Count)..."}));
    const QList<std::pair<QString, QString>> pairs = {
        {"Counts", "CCounts"}, {"Trans", "CTrans"}, {"Files", "CFiles"}, {"FilesLink", "CFilesLink"}};
    // Counts 7 and 8 share tags, yet each load holds only its own rows; count 8 has three
    // transactions.
    for (int id : {7, 8}) {
        m_wc->LoadWorkingCopy(id);
        for (const auto &[working, saved] : pairs)
            QCOMPARE(rows(working), rows(saved, QStringLiteral("WHERE %1 = %2").arg(saved == "CCounts" ? "Id" : "Count_Id").arg(id)));
    }
    QCOMPARE(rows("Trans").size(), 3);
    // An unsaved new count in the working tables is never loaded over.
    m_state->newCount = true;
    statuses.clear();
    m_wc->LoadWorkingCopy(7, [&](const QString &text) { statuses << text; });
    QCOMPARE(statuses, QStringList{});
    QCOMPARE(rows("Trans").size(), 3);
    m_state->newCount = false;
    // A count without links still leaves a FilesLink table with its columns.
    addCount(9, "Nine");
    m_wc->LoadWorkingCopy(9);
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM FilesLink").toInt(), 0);
    QCOMPARE(TableColumns(*m_db, "FilesLink"),
             (QStringList{"Count_Id", "File_Tag", "Trans_Tag", "Input_Output_Flag", "Update_Flag"}));
    // Links stored out of tag order, with another count's links among them
    // and on either side: exactly the count's own come back, in stored order.
    addCount(10, "Ten");
    addCount(11, "Eleven");
    addLink(11, 1, 1);
    addLink(10, 2, 5, "O");
    addLink(11, 2, 2);
    addLink(10, 1, 9);
    addLink(10, 3, 1, "O");
    addLink(11, 3, 3);
    // The unary + keeps SQLite from using an index for Count_Id, so ORDER BY rowid gives the
    // stored order.
    const QStringList own = rows("CFilesLink", "WHERE +Count_Id = 10 ORDER BY rowid");
    QCOMPARE(own.size(), 3);
    m_wc->LoadWorkingCopy(10);
    QCOMPARE(rows("FilesLink"), own);
}

void TestWorkingCopy::saveRenumbersAndRepointsDerived()
{
    // Counts 8 and 12 are copies of count 7, and count 9 is a copy of count 3, so the test can
    // tell which links a save repoints.
    addCount(3, "Three");
    addCount(7, "Seven");
    addItems(7, 1);
    addCount(8, "Eight", "E", 7);
    addCount(12, "Twelve", "E", 7);
    addCount(9, "Nine", "E", 3);
    open(7);
    // Two working edits: a renamed transaction and an extra link.
    m_db->exec("UPDATE Trans SET Description = 'Renamed' WHERE Tag = 1");
    // A link made last that sorts first: links are saved in the order of
    // the count index, so deletes and loads walk the table in step with it.
    m_db->exec("INSERT INTO FilesLink VALUES (7, 2, 1, 'O', ' ')");
    // Shows that a successful save resets the change counter.
    m_state->changeCount = 4;
    const QStringList savedItems = rows("CTrans", "WHERE Count_Id = 7");

    QVERIFY(saves("save"));
    // The save stores the count under the next id, 13, and removes count 7: 1 + 2 + 2 + 4 = 9
    // rows, including the added link.
    QCOMPARE(rowsOf(7), 0);
    QCOMPARE(rowsOf(13), 9);
    // Whatever order they were made in, links come back ordered by transaction tag, then file tag.
    QCOMPARE(joined("SELECT Trans_Tag || '-' || File_Tag FROM CFilesLink WHERE Count_Id = 13 ORDER BY rowid"),
             QString("1-1,1-2,2-1,2-2"));
    // Ext_Id keeps the old number, the creation date stays, and the update date and time come from
    // the clock.
    QCOMPARE(m_db->scalar("SELECT Ext_Id FROM CCounts WHERE Id = 13").toInt(), 7);
    QCOMPARE(m_db->scalar("SELECT Created_Date || ' ' || LastUpd_Date || ' ' || LastUpd_Time FROM CCounts "
                          "WHERE Id = 13").toString(),
             QString("2020-01-01 2024-05-06 07:08:09"));
    // Counts 8 and 12, copies of 7, now point at 13; count 9, a copy of 3, is untouched.
    QCOMPARE(rows("CCounts", "WHERE Copy_Count_Id = 13").size(), 2);
    QCOMPARE(m_db->scalar("SELECT Copy_Count_Id FROM CCounts WHERE Id = 9").toInt(), 3);
    QCOMPARE(m_db->scalar("SELECT Description FROM CTrans WHERE Count_Id = 13 AND Tag = 1").toString(),
             QString("Renamed"));
    // The unchanged transaction is identical to its saved form except for the count id.
    QCOMPARE(rows("CTrans", "WHERE Count_Id = 13 AND Tag = 2").first(),
             QString(savedItems.last()).replace("Count_Id=7", "Count_Id=13"));
    // The working rows now carry the new id.
    QCOMPARE(rows("Trans", "WHERE Count_Id <> 13"), QStringList{});
    QCOMPARE(m_state->currentCountId, 13);
    QCOMPARE(m_state->changeCount, 0);
    QVERIFY(!m_state->newCount);
    // "Replacing..." comes last, so the old count is removed only after the new rows are written.
    QCOMPARE(m_ui->log, (QStringList{"status:Saving Count...", "status:Saving Links...", "status:Saving Files...",
                                     "status:Saving Trans...", "status:Replacing..."}));
}

void TestWorkingCopy::saveNewCountNeverReplaces()
{
    addCount(4, "Four");
    addItems(4, 1);
    // Rows an interrupted save left under the number a new count would get:
    // the save goes above them and never deletes what is not its own.
    addTrans(5, 9);
    addLink(5, 9, 9);
    const QStringList four = rows("CTrans", "WHERE Count_Id = 4");
    const QStringList leftovers = rows("CTrans", "WHERE Count_Id = 5") + rows("CFilesLink", "WHERE Count_Id = 5");
    const int id = 5; // free when the count was made; the save takes 6
    m_wc->CreateWorkingCount(id, "B");
    m_state->currentCountId = id;
    m_state->newCount = true;
    m_state->changeCount = 1;
    m_db->exec("UPDATE Counts SET Description = 'Fresh'");
    m_db->exec("INSERT INTO Trans (Count_Id, Tag, Description) VALUES (?, 10, 'New one')", {id});

    const std::optional<SaveOutcome> outcome = save("save");
    QVERIFY2(outcome->saved(), qPrintable(outcome->failure));
    // The leftover rows under 5 make NextCountId return 6, so the save uses 6 even though the
    // count was made as 5.
    QCOMPARE(outcome->newId, 6);
    QCOMPARE(m_state->currentCountId, 6);
    // Its external number is the number it was stored under.
    QCOMPARE(m_db->scalar("SELECT Ext_Id FROM CCounts WHERE Id = 6").toInt(), 6);
    // A new count has no saved original, so nothing is replaced.
    QVERIFY(!m_ui->log.contains("status:Replacing..."));
    QCOMPARE(rows("CTrans", "WHERE Count_Id = 6").size(), 1);
    // Rows under 5 belong to no count being saved, so they stay as they were.
    QCOMPARE(rows("CTrans", "WHERE Count_Id = 5") + rows("CFilesLink", "WHERE Count_Id = 5"), leftovers);
    QCOMPARE(rows("CTrans", "WHERE Count_Id = 4"), four);
    QCOMPARE(rowsOf(4), 8);
    QVERIFY(!m_state->newCount);
}

void TestWorkingCopy::duplicateNameIsRefused_data()
{
    QTest::addColumn<bool>("newCount");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::newRow("another count's name") << false << "Other" << false;
    // The count's own name is no clash.
    QTest::newRow("own unchanged name") << false << "Mine" << true;
    // The comparison is case sensitive: "other" is accepted beside "Other".
    QTest::newRow("name differs in case only") << false << "other" << true;
    // A new count is a different count, so even its opened count's name is taken.
    QTest::newRow("new count with a saved name") << true << "Mine" << false;
}

void TestWorkingCopy::duplicateNameIsRefused()
{
    QFETCH(bool, newCount);
    QFETCH(QString, name);
    QFETCH(bool, saved);
    addCount(2, "Other");
    addCount(5, "Mine");
    addItems(5, 1);
    open(5);
    if (newCount) {
        m_wc->CreateWorkingCount(6, "E");
        m_state->currentCountId = 6;
        m_state->newCount = true;
    }
    m_db->exec("UPDATE Counts SET Description = ?", {name});
    m_state->changeCount = 3;
    const auto before = dump();
    const std::optional<SaveOutcome> outcome = save("save");
    QCOMPARE(outcome->saved(), saved);
    if (saved)
        return;
    // Refused before any status step, with the database and the state unchanged.
    QCOMPARE(outcome->result, SaveOutcome::Result::NameTaken);
    QCOMPARE(outcome->failure, "A count with this name already exists\nPlease enter a different name and try again ");
    QCOMPARE(m_ui->log, QStringList{});
    QCOMPARE(dump(), before);
    QCOMPARE(m_state->changeCount, 3);
    QCOMPARE(m_state->currentCountId, newCount ? 6 : 5);
}

void TestWorkingCopy::saveAsEnhancementFromBase()
{
    addCount(4, "Base", "B", 0, 1.0);
    addItems(4, 1);
    addCount(2, "Elsewhere");
    open(4);
    // Fourteen characteristics of 3 sum to 42, giving 0.65 + 0.42 = 1.07, which becomes the copy's
    // Old_VAF.
    Characteristics threes;
    threes.fill(3);
    m_state->currentVaf = ValueAdjustmentFactor(threes);
    const QStringList base = rows("CCounts", "WHERE Id = 4") + rows("CTrans", "WHERE Count_Id = 4")
                             + rows("CFiles", "WHERE Count_Id = 4") + rows("CFilesLink", "WHERE Count_Id = 4");
    // One name and one confirmation are queued, the two questions save-as asks.
    m_ui->names << QString("Project");
    m_ui->dialogs.queueAnswer(MessageAnswer::Yes);

    QVERIFY(saves("E"));
    QCOMPARE(m_ui->dialogs.texts(),
             QStringList{"confirmation: This will create a new Enhancement Count based on this Baseline Count.\n"
                         "All transactions and files will be copied as \"None\". Continue ?"});
    // The new id is 5 (largest 4 + 1). It is a copy of 4, Ext_Id is its own id, and its creation
    // time comes from the clock.
    QCOMPARE(m_db->scalar("SELECT Type || '|' || Copy_Count_Id || '|' || Ext_Id || '|' || Description || '|' || "
                          "Created_Date || ' ' || Created_Time || '|' || LastUpd_Date FROM CCounts WHERE Id = 5")
                 .toString(),
             QString("E|4|5|Project|2024-05-06 07:08:09|2024-05-06"));
    QCOMPARE(m_db->scalar("SELECT Old_VAF FROM CCounts WHERE Id = 5").toDouble(), 1.07);
    // Every item's change type becomes "N" in the enhancement.
    QCOMPARE(joined("SELECT Change_Type FROM CTrans WHERE Count_Id = 5 UNION SELECT Change_Type FROM CFiles "
                    "WHERE Count_Id = 5"),
             QString("N"));
    QCOMPARE(rowsOf(5), 8);
    // The source count is left exactly as it was.
    QCOMPARE(rows("CCounts", "WHERE Id = 4") + rows("CTrans", "WHERE Count_Id = 4")
                 + rows("CFiles", "WHERE Count_Id = 4") + rows("CFilesLink", "WHERE Count_Id = 4"),
             base);
    QCOMPARE(m_state->currentCountId, 5);
    // A save-as never replaces, so the log has no "Replacing..." step.
    QCOMPARE(m_ui->log, (QStringList{"askName", "message", "status:Saving Count...", "status:Saving Links...",
                                     "status:Saving Files...", "status:Saving Trans..."}));
}

void TestWorkingCopy::saveAsBaseFromEnhancement()
{
    addCount(6, "Project", "E", 0, 1.0);
    addFile(6, 1, "A");
    addFile(6, 2, "D");
    addFile(6, 3, "D");
    addFile(6, 4, "M");
    addTrans(6, 1, "N");
    addTrans(6, 2, "D");
    addTrans(6, 3, "M", "O");
    addLink(6, 1, 1);
    addLink(6, 2, 1);
    addLink(6, 4, 2);
    addLink(6, 3, 3, "O");
    addLink(6, 4, 3, "O");
    open(6);
    m_state->currentVaf = 0.48 + 0.65; // characteristics summing to 48
    m_ui->names << QString("Next release");
    m_ui->dialogs.queueAnswer(MessageAnswer::Yes);

    QVERIFY(saves("B"));
    QCOMPARE(m_ui->dialogs.texts(),
             QStringList{"confirmation: This will create a new Baseline Count based on this Enhancement Count.\n"
                         "Transactions and Files marked as Deleted will not be copied\n"
                         "All other Transactions and Files will be copied"});
    // 0.48 + 0.65 is stored to two decimals as 1.13.
    QCOMPARE(m_db->scalar("SELECT Type || '|' || Copy_Count_Id || '|' || Old_VAF FROM CCounts WHERE Id = 7")
                 .toString(),
             QString("B|6|1.13"));
    // Deleted files 2 and 3 are dropped; added and modified ones keep their tags and become "A".
    // Transaction 2 is dropped the same way.
    QCOMPARE(joined("SELECT Tag || Change_Type FROM CFiles WHERE Count_Id = 7 ORDER BY Tag"),
             QString("1A,4A"));
    QCOMPARE(joined("SELECT Tag || Change_Type FROM CTrans WHERE Count_Id = 7 ORDER BY Tag"),
             QString("1A,3A"));
    // Links to dropped items go too: of five, only transaction 1 to file 1 and transaction 3 to
    // file 4 remain.
    QCOMPARE(joined("SELECT Trans_Tag || '-' || File_Tag FROM CFilesLink WHERE Count_Id = 7 ORDER BY Trans_Tag, File_Tag"),
             QString("1-1,3-4"));
    // The source keeps all 1 + 4 + 3 + 5 = 13 rows.
    QCOMPARE(rowsOf(6), 13);
}

void TestWorkingCopy::saveAsExactCopy_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("newCount");
    QTest::addColumn<double>("oldVaf");
    QTest::addColumn<QString>("expected"); // Type|Copy_Count_Id|Old_VAF|change types
    // Saving as the count's own type makes an exact copy. Old_VAF keeps the source's factor to two
    // decimals (1.0749 gives 1.07, 0.996 gives 1), and change types are kept as they are.
    QTest::newRow("base") << "B" << false << 1.0749 << "B|3|1.07|A,D";
    QTest::newRow("enhancement") << "E" << false << 0.996 << "E|3|1|A,D";
    // A count never saved has no saved original, so the copy points at none (Copy_Count_Id 0).
    QTest::newRow("never saved count") << "E" << true << 1.1 << "E|0|1.1|A,D";
}

void TestWorkingCopy::saveAsExactCopy()
{
    QFETCH(QString, type);
    QFETCH(bool, newCount);
    QFETCH(double, oldVaf);
    QFETCH(QString, expected);
    addCount(3, "Source", type, 0, oldVaf);
    addTrans(3, 1, "A");
    addTrans(3, 2, "D");
    open(3);
    m_state->newCount = newCount;
    // The current factor 1.35 differs from every source factor, so it must not reach Old_VAF.
    m_state->currentVaf = 1.35;
    m_ui->names << QString("Copy");
    m_ui->dialogs.queueAnswer(MessageAnswer::Yes);
    QVERIFY(saves(type));
    QCOMPARE(m_ui->dialogs.texts(),
             QStringList{"confirmation: This will create an exact copy based on this Count.\n"
                         "All Transactions and Files will be copied"});
    // The source is 3, so the copy takes id 4.
    QSqlQuery copy = m_db->exec("SELECT Type, Copy_Count_Id, Old_VAF FROM CCounts WHERE Id = 4");
    QVERIFY(copy.next());
    QCOMPARE(QStringList({copy.value(0).toString(), copy.value(1).toString(), QString::number(copy.value(2).toDouble()),
                          joined("SELECT Change_Type FROM CTrans WHERE Count_Id = 4 ORDER BY Tag")})
                 .join('|'),
             expected);
}

void TestWorkingCopy::savedRowCarriesItsTotal_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("operation"); // "save" or the type saved as
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("edit"); // on the working rows before the save
    // Characteristics of 42 give 1.07; the count was made at 0.95. After the
    // edit: added and modified 6 + 4 + 7, deleted 4 + 7; the group's 4 never
    // counts. The catalogue row said 50 before.
    QTest::newRow("save: 17 x 1.07 + 11 x 0.95") << "E" << "save" << 28 << "";
    QTest::newRow("exact copy keeps the old factor") << "E" << "E" << 28 << "";
    // Deleted items are dropped, so only 6 + 4 + 7 at 1.07 remain: 18.
    QTest::newRow("base from enhancement: deleted items dropped") << "E" << "B" << 18 << "";
    // Every item becomes "N" in an enhancement, so nothing counts.
    QTest::newRow("enhancement from base: nothing changed yet") << "B" << "E" << 0 << "";
    // Each item is rounded before it is added: 7 + 5 + 7 = 19 gives 30, and
    // 6 + 4 + 7 gives 28 (the unrounded sums, 18 and 17.8, give 29).
    QTest::newRow("halves round up") << "E" << "save" << 30
                                     << "UPDATE Trans SET FP_Val = 6.5 WHERE Tag = 1; "
                                        "UPDATE Trans SET FP_Val = 4.5, Change_Type = 'A' WHERE Tag = 3";
    QTest::newRow("less than a half rounds down") << "E" << "save" << 28
                                                  << "UPDATE Trans SET FP_Val = 6.4 WHERE Tag = 1; "
                                                     "UPDATE Trans SET FP_Val = 4.4, Change_Type = 'A' WHERE Tag = 3";
    QTest::newRow("a group's code with a blank") << "E" << "save" << 28
                                                 << "UPDATE Trans SET Type = 'G ', FP_Val = 40 WHERE Tag = 4";
    // A lower-case "g" is no group, so transaction 4 adds its 4: 6 + 4 + 4 + 7 = 21, plus 11,
    // gives 32.
    QTest::newRow("a lower-case g is no group: 21") << "E" << "save" << 32 << "UPDATE Trans SET Type = 'g' WHERE Tag = 4";
    // Transaction 3 without a value adds nothing: 6 + 7 = 13, plus 11, gives 24.
    QTest::newRow("no value counts nothing: 13") << "E" << "save" << 24 << "UPDATE Trans SET FP_Val = NULL WHERE Tag = 3";
    // 2000000 × 1.07 = 2140000, plus 6 and 4, plus the deleted 11, gives 2140021.
    QTest::newRow("a file of two million") << "E" << "save" << 2140021
                                           << "UPDATE Files SET FP_Val = 2000000 WHERE Tag = 1";
}

void TestWorkingCopy::savedRowCarriesItsTotal()
{
    QFETCH(QString, type);
    QFETCH(QString, operation);
    QFETCH(int, total);
    QFETCH(QString, edit);
    // The source was made at a factor of 0.95, the one deleted items are counted at.
    addCount(3, "Source", type, 0, 0.95);
    addTrans(3, 1, "A");
    addTrans(3, 2, "D");
    addTrans(3, 3, "M", "O");
    addTrans(3, 4, "A", "G");
    addFile(3, 1, "A");
    addFile(3, 2, "D");
    open(3);
    // Transaction 1's value is raised from 4 to 6 in the working rows.
    m_db->exec("UPDATE Trans SET FP_Val = 6.0 WHERE Tag = 1");
    for (const QString &sql : edit.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        m_db->exec(sql);
    m_state->changeCount = 1;
    m_state->currentVaf = 1.07;
    if (operation != "save") {
        m_ui->names << QString("Copy");
        m_ui->dialogs.queueAnswer(MessageAnswer::Yes);
    }
    QVERIFY(saves(operation));
    // Written by the save itself, so no later step can leave it behind.
    QCOMPARE(m_db->scalar("SELECT FP_Val FROM CCounts WHERE Id = 4").toInt(), total);
    QStringList totalProblems;
    // CheckDatabase finds no catalogue problem for the new count, so the stored total agrees with
    // its rows.
    for (const CheckProblem &p : CheckDatabase(*m_db).problems)
        if (p.countId == 4 && p.text.contains("catalogue"))
            totalProblems << p.text;
    QCOMPARE(totalProblems, QStringList());
}

void TestWorkingCopy::abandonedSaveChangesNothing_data()
{
    using R = SaveOutcome::Result;
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<MessageAnswer>>("answers");
    QTest::addColumn<bool>("nameGiven");
    QTest::addColumn<QString>("meanwhile"); // what another writer did
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<SaveOutcome::Result>("result");
    QTest::addColumn<QString>("failure"); // empty: declined before writing
    // Declined questions give no outcome; the log shows how far the questions got.
    QTest::newRow("save as: name cancelled") << "E" << QList<MessageAnswer>{} << false << "" << QStringList{"askName"}
                                             << R::Failed << "";
    QTest::newRow("save as: not confirmed") << "E" << QList<MessageAnswer>{MessageAnswer::No} << true << ""
                                            << QStringList{"askName", "message"} << R::Failed << "";
    QTest::newRow("save: another writer holds the database")
        << "save" << QList<MessageAnswer>{} << false << "holds" << QStringList{} << R::DatabaseBusy
        << text::DatabaseBusy;
    // A server's database is never a file replaced under the program.
    if (!qEnvironmentVariableIsSet("QM_TEST_ON_SERVER"))
        QTest::newRow("save: the database was restored meanwhile")
            << "save" << QList<MessageAnswer>{} << false << "replaced" << QStringList{} << R::Failed << kDatabaseReplaced;
    // The working count row is gone, so there is nothing to save.
    QTest::newRow("save: the count was saved elsewhere")
        << "save" << QList<MessageAnswer>{} << false << "took" << QStringList{} << R::NothingToSave
        << text::NothingToSave;
    // The catalogue row moved from 3 to 9, so the opened count no longer exists under its number.
    QTest::newRow("save: another program saved the count")
        << "save" << QList<MessageAnswer>{} << false << "saved elsewhere" << QStringList{} << R::NothingToSave
        << text::SavedElsewhere;
    // A count at the largest int leaves no id for the save.
    QTest::newRow("save: count numbers run out")
        << "save" << QList<MessageAnswer>{} << false << "exhausted" << QStringList{} << R::Failed
        << text::CountNumbersExhausted;
    const QStringList asked = {"askName", "message"};
    QTest::newRow("save as: another writer stored the name")
        << "E" << QList<MessageAnswer>{MessageAnswer::Yes} << true << "named" << asked << R::NameTaken
        << text::DuplicateCountName;
    QTest::newRow("save as: another writer holds the database")
        << "B" << QList<MessageAnswer>{MessageAnswer::Yes} << true << "holds" << asked << R::DatabaseBusy
        << text::DatabaseBusy;
}

void TestWorkingCopy::abandonedSaveChangesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QList<MessageAnswer>, answers);
    QFETCH(bool, nameGiven);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, log);
    QFETCH(SaveOutcome::Result, result);
    QFETCH(QString, failure);
    addCount(3, "Source");
    addItems(3, 1);
    open(3);
    m_state->changeCount = 2;
    for (MessageAnswer a : answers)
        m_ui->dialogs.queueAnswer(a);
    if (nameGiven)
        m_ui->names << QString("Derived");
    if (meanwhile == "named")
        addCount(8, "Derived");
    if (meanwhile == "exhausted")
        addCount(2147483647, "Last");
    if (meanwhile == "took")
        m_db->exec("DELETE FROM Counts");
    if (meanwhile == "saved elsewhere")
        m_db->exec("UPDATE CCounts SET Id = 9 WHERE Id = 3");
    if (meanwhile == "replaced") {
        const QString restored = m_db->filePath() + ".restored";
        QVERIFY(QFile::copy(m_db->filePath(), restored));
        // Renaming a copy over the open file replaces it with identical content, so only the file
        // itself has changed.
        QVERIFY(::rename(QFile::encodeName(restored).constData(), QFile::encodeName(m_db->filePath()).constData()) == 0);
    }
    // Another connection holds the write lock past this one's patience.
    Database other(QStringLiteral("other_writer"));
    std::optional<Transaction> held;
    if (meanwhile == "holds")
        holdWriteLock(other, held);
    const auto before = dump();
    const std::optional<SaveOutcome> outcome = save(operation);
    // The other writer is released before the tables are dumped and compared.
    held.reset();
    QCOMPARE(m_ui->log, log);
    QCOMPARE(dump(), before);
    QCOMPARE(m_state->changeCount, 2);
    QCOMPARE(m_state->currentCountId, 3);
    // Only a declined question yields no outcome; every other abandonment reports its reason.
    QCOMPARE(outcome.has_value(), !failure.isEmpty());
    if (outcome) {
        QCOMPARE(outcome->result, result);
        QCOMPARE(outcome->failure, failure);
    }
}

void TestWorkingCopy::failedSaveLeavesDatabaseAsBefore_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failingTable");
    // Each operation fails once at each table the save writes.
    for (const QString op : {"save", "E"}) {
        for (const QString table : {"CCounts", "CFilesLink", "CFiles", "CTrans"})
            QTest::addRow("%s, %s", qPrintable(op), qPrintable(table)) << op << table;
    }
}

void TestWorkingCopy::failedSaveLeavesDatabaseAsBefore()
{
    QFETCH(QString, operation);
    QFETCH(QString, failingTable);
    addCount(3, "Source");
    addItems(3, 1);
    addCount(4, "Derived", "E", 3);
    open(3);
    m_state->changeCount = 2;
    // A trigger makes inserts into the chosen table fail with "disk full", so the save fails at
    // that step.
    test::CreateFailingTrigger(*m_db, failingTable, "INSERT", {}, "disk full");
    m_ui->names << QString("Derived copy");
    m_ui->dialogs.queueAnswer(MessageAnswer::Yes);
    const auto before = dump();
    const std::optional<SaveOutcome> outcome = save(operation);
    // Every row written before the failure is rolled back, and the state keeps the opened count
    // and its changes.
    QCOMPARE(dump(), before);
    QCOMPARE(m_state->changeCount, 2);
    QCOMPARE(m_state->currentCountId, 3);
    QCOMPARE(outcome->result, SaveOutcome::Result::Failed);
    QVERIFY2(outcome->failure.contains("disk full"), qPrintable(outcome->failure));
}

void TestWorkingCopy::failedReplaceLeavesDatabaseAsBefore()
{
    addCount(3, "Source");
    addItems(3, 1);
    open(3);
    // The failure comes at removing the old count's transactions, after its replacement was
    // written; the whole save is undone and the error escapes as StoreError.
    test::CreateFailingTrigger(*m_db, "CTrans", "DELETE", "OLD.Count_Id = 3", "locked");
    const auto before = dump();
    QVERIFY_THROWS_EXCEPTION(StoreError, m_wc->SaveWorkingCopy());
    QCOMPARE(dump(), before);
}

void TestWorkingCopy::deleteCountMakesDerivedRoots()
{
    addCount(2, "Root");
    addItems(2, 1);
    addCount(3, "Child", "E", 2);
    addItems(3, 1);
    addCount(4, "Other child", "E", 2);
    addCount(5, "Grandchild", "E", 3);
    const QStringList three = rows("CTrans", "WHERE Count_Id = 3") + rows("CFilesLink", "WHERE Count_Id = 3");
    // Count 2's rows all go. Its direct copies 3 and 4 become counts without an original, while
    // grandchild 5 still points at 3, whose items are untouched.
    m_wc->DeleteCount(2);
    QCOMPARE(rowsOf(2), 0);
    QCOMPARE(joined("SELECT Id || ':' || Copy_Count_Id FROM CCounts ORDER BY Id"),
             QString("3:0,4:0,5:3"));
    QCOMPARE(rows("CTrans", "WHERE Count_Id = 3") + rows("CFilesLink", "WHERE Count_Id = 3"), three);
}

void TestWorkingCopy::storeCountTotal_data()
{
    QTest::addColumn<bool>("discarded");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("totals"); // FP_Val of counts 4 and 5
    // Count 4's rows: (4 + 4 + 7 + 7) x 1.07 = 23.54.
    QTest::newRow("saved count") << false << 4 << "23,50";
    // Discarded changes leave the catalogue total at its former 50.
    QTest::newRow("changes discarded") << true << 4 << "50,50";
    // Count 6 has no catalogue row, so nothing is stored.
    QTest::newRow("never saved") << false << 6 << "50,50";
    // current -4: count 4, with another process holding the database; a
    // server's writers lock out other writers' saves, not one row's figure.
    QTest::newRow("database busy") << false << -4
                                   << (qEnvironmentVariableIsSet("QM_TEST_ON_SERVER") ? "23,50" : "50,50");
    // current 0: count 4, its working row gone
    QTest::newRow("no working count") << false << 0 << "50,50";
}

void TestWorkingCopy::storeCountTotal()
{
    QFETCH(bool, discarded);
    QFETCH(int, current);
    QFETCH(QString, totals);
    addCount(4, "Four");
    addItems(4, 1);
    addCount(5, "Five");
    open(4);
    // A negative value means count 4 with the lock held; 0 means count 4 with its working row
    // deleted.
    m_state->currentCountId = current == 0 ? 4 : std::abs(current);
    if (current == 0)
        m_db->exec("DELETE FROM Counts");
    Database other(QStringLiteral("other_writer"));
    std::optional<Transaction> lock;
    if (current < 0)
        holdWriteLock(other, lock);
    // Given the saved count, the working rows' total goes to its catalogue row unless the changes
    // were discarded.
    m_wc->StoreCountTotal(discarded);
    lock.reset();
    QCOMPARE(joined("SELECT FP_Val FROM CCounts ORDER BY Id"),
             totals);
}

void TestWorkingCopy::editLogPutsBackWhatChanged_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("rows added") << QStringList{"INSERT INTO Trans (Count_Id, Tag, Description, Type, Owner_Tag) "
                                               "VALUES (1, 50, 'New', 'I', 10)",
                                               "INSERT INTO FilesLink VALUES (1, 10, 50, 'I', ' ')"}
                                << true;
    QTest::newRow("rows removed, a link first")
        << QStringList{"DELETE FROM FilesLink WHERE Trans_Tag = 11", "DELETE FROM Trans WHERE Tag = 11",
                       "DELETE FROM Files"}
        << true;
    QTest::newRow("rows changed twice") << QStringList{"UPDATE Trans SET Owner_Tag = 0, Description = 'Moved'",
                                                       "UPDATE Trans SET Description = 'Again', Memo = NULL",
                                                       "UPDATE Files SET DET_Count = 9, FP_Val = 10.5"}
                                        << true;
    QTest::newRow("count page fields") << QStringList{"UPDATE Counts SET Description = 'Renamed', VAF_3 = 5, "
                                                      "Notes = 'n', Old_VAF = 0.9, System = 'NEW'"}
                                       << true;
    // Renumbering rows during a save is no user edit, so nothing is recorded.
    QTest::newRow("a save renumbering the rows")
        << QStringList{"UPDATE Trans SET Count_Id = 7", "UPDATE Files SET Count_Id = 7",
                       "UPDATE FilesLink SET Count_Id = 7"}
        << false;
    // Columns the program maintains itself are not recorded either.
    QTest::newRow("the program's own count columns")
        << QStringList{"UPDATE Counts SET FP_Val = 99, Last_Trans_Tag = 80, Status = 'R', LastUpd_Date = '2026-12-13'"}
        << false;
}

// What the log records is put back exactly, and what putting back records
// makes the change again; what no user edits is not recorded at all.
void TestWorkingCopy::editLogPutsBackWhatChanged()
{
    QFETCH(QStringList, edits);
    QFETCH(bool, recorded);
    addCount(1, "Count");
    addItems(1, 10);
    open(1);
    EditLog log(*m_db);
    // Recording starts after the count is open, so loading is not recorded.
    log.start();
    const QStringList before = test::WorkingRows(*m_db);
    for (const QString &sql : edits)
        m_db->exec(sql);
    const QStringList after = test::WorkingRows(*m_db);
    // take hands over the changes and empties the log.
    const EditLog::Changes changes = log.take();
    QCOMPARE(!changes.empty(), recorded);
    QVERIFY(!log.hasChanges());
    if (!recorded)
        return;
    // revert puts back the old rows under count 1 and returns the changes that redo the edit.
    const EditLog::Changes again = log.revert(changes, 1);
    QCOMPARE(test::WorkingRows(*m_db), before);
    QVERIFY(!log.hasChanges());
    // Applying the returned changes restores the edited state.
    log.revert(again, 1);
    QCOMPARE(test::WorkingRows(*m_db), after);
    // Rows put back belong to the open count.
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM Trans WHERE Count_Id <> 1").toInt(), 0);
    // After stop, deleting rows records nothing.
    log.stop();
    m_db->exec("DELETE FROM Trans");
    QVERIFY(!log.hasChanges());
}

QTEST_GUILESS_MAIN(TestWorkingCopy)
#include "test_workingcopy.moc"

void TestWorkingCopy::unsavedWorkIsFound_data()
{
    QTest::addColumn<QString>("edit"); // made to the working rows after opening count 3
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("neverSaved");
    // Clearing the working tables leaves nothing to recover.
    QTest::newRow("nothing open") << "close" << false << false;
    QTest::newRow("opened, unchanged") << "" << false << false;
    // The catalogue's total is not compared with the working rows.
    QTest::newRow("only the catalogue's total differs") << "UPDATE CCounts SET FP_Val = 99" << false << false;
    QTest::newRow("transaction renamed") << "UPDATE Trans SET Description = 'Renamed' WHERE Tag = 2" << true << false;
    QTest::newRow("link removed") << "DELETE FROM FilesLink WHERE Input_Output_Flag = 'O'" << true << false;
    QTest::newRow("file added") << "INSERT INTO Files SELECT Count_Id, 9, 'F9', FP_Val, Complexity, RET_Count, "
                                   "DET_Count, Type, Change_Type, Memo FROM Files WHERE Tag = 1"
                                << true << false;
    QTest::newRow("characteristic changed") << "UPDATE Counts SET VAF_3 = 5" << true << false;
    QTest::newRow("renamed") << "UPDATE Counts SET Description = 'Payroll 2026'" << true << false;
    // The working rows remain while their saved count is gone, so they count as never saved.
    QTest::newRow("saved count deleted meanwhile") << "DELETE FROM CCounts WHERE Id = 3" << true << true;
    // A new count has no saved row at all.
    QTest::newRow("new count, never saved") << "new" << true << true;
}

// Rows an earlier run left in the working tables are offered back only when
// they hold something the saved count does not.
void TestWorkingCopy::unsavedWorkIsFound()
{
    QFETCH(QString, edit);
    QFETCH(bool, found);
    QFETCH(bool, neverSaved);
    addCount(3, "Payroll");
    addItems(3, 1);
    open(3);
    if (edit == "close")
        ClearWorkingTables(*m_db);
    else if (edit == "new")
        m_wc->CreateWorkingCount(12, "B");
    else if (!edit.isEmpty())
        m_db->exec(edit);
    // Looks only at the working tables and the saved rows of the same count.
    const std::optional<UnsavedWork> work = FindUnsavedWork(*m_db);
    QCOMPARE(work.has_value(), found);
    if (!work)
        return;
    QCOMPARE(work->neverSaved, neverSaved);
    // The question names the count as "C" and the id in eight zero-padded digits, followed by its
    // description.
    QCOMPARE(RecoverQuestion(*work), edit == "new" ? QString("Recover unsaved changes to C00000012 'Untitled count'?")
                                                   : QString("Recover unsaved changes to C00000003 'Payroll'?"));
    // Declining recovery clears the working rows, after which nothing is found.
    ClearWorkingTables(*m_db);
    QVERIFY(!FindUnsavedWork(*m_db));
    QCOMPARE(rows("Trans") + rows("Files") + rows("FilesLink"), QStringList());
}
