#include "store/apperror.h"
#include "store/database.h"
#include "store/appstate.h"
#include "store/schema.h"
#include "store/tablecopy.h"
#include "store/workingcopy.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void deliveredDatabaseHasTheTables_data();
    void deliveredDatabaseHasTheTables();
    void itemKeyIsTagAndCount();
    void countKeyIsId();
    void permanentTextIsBounded();
    void missingDatabaseFileIsNotCreated();
    void failedStatementCarriesDriverText();
    void transactionRollsBackUnlessCommitted();
    void connectionSettings_data();
    void connectionSettings();
    void earlierIndexesAreUpdated_data();
    void earlierIndexesAreUpdated();
    void damagedTablesAreNamed_data();
    void damagedTablesAreNamed();
};

namespace {

// Expected columns of both the saved (CCounts) and working (Counts) count tables, in declared
// order, since table_info reports them in that order.
const QStringList kCountColumns = {
    "Id", "System", "Description", "LastUpd_Time", "LastUpd_Date", "Created_Time", "Created_Date",
    "Created_By", "Type", "Version", "Copy_Count_Id", "VAF_1", "VAF_2", "VAF_3", "VAF_4", "VAF_5",
    "VAF_6", "VAF_7", "VAF_8", "VAF_9", "VAF_10", "VAF_11", "VAF_12", "VAF_13", "VAF_14",
    "Last_Files_Tag", "Last_Trans_Tag", "Status", "Notes", "Old_VAF", "FP_Val", "Ext_Id"};
const QStringList kTransColumns = {
    "Count_Id", "Tag", "Description", "FP_Val", "Complexity", "Type", "Change_Type", "Owner_Tag",
    "Input_Det_Count", "Input_File_Count", "Output_Det_Count", "Output_File_Count", "Memo"};
const QStringList kFileColumns = {"Count_Id", "Tag", "Description", "FP_Val", "Complexity",
                                  "RET_Count", "DET_Count", "Type", "Change_Type", "Memo"};
const QStringList kLinkColumns = {"Count_Id", "File_Tag", "Trans_Tag", "Input_Output_Flag", "Update_Flag"};

// table_info gives one row per column, in definition order; field 1 is the column name.
QStringList columnsOf(Database &db, const QString &table)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next())
        names << q.value(1).toString();
    return names;
}

// Re-creates a table from its definition with one piece of it replaced,
// keeping its rows, as a damaged or foreign file may hold it.
void RebuildTable(Database &db, const QString &table, const QString &from, const QString &to)
{
    // A failed QVERIFY only returns from this helper, and the failure is still recorded for the
    // calling test.
    QString sql = CreateTableSql(TableByName(table));
    QVERIFY(sql.contains(from));
    sql.replace(from, to);
    // Renaming frees the name, so the altered definition can be created under it before the rows
    // are copied across.
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO Old").arg(table));
    db.exec(sql);
    // Only the new table's columns are copied by name, so a dropped column's values are discarded
    // and a retyped column keeps its stored values.
    QStringList common;
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next())
        common << q.value(1).toString();
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM Old").arg(table, common.join(", ")));
    db.exec("DROP TABLE Old");
}

} // namespace

void TestSchema::deliveredDatabaseHasTheTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("CCounts") << "CCounts" << kCountColumns;
    QTest::newRow("Counts") << "Counts" << kCountColumns;
    QTest::newRow("CTrans") << "CTrans" << kTransColumns;
    QTest::newRow("Trans") << "Trans" << kTransColumns;
    QTest::newRow("CFiles") << "CFiles" << kFileColumns;
    QTest::newRow("Files") << "Files" << kFileColumns;
    QTest::newRow("CFilesLink") << "CFilesLink" << kLinkColumns;
    QTest::newRow("FilesLink") << "FilesLink" << kLinkColumns;
}

void TestSchema::deliveredDatabaseHasTheTables()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // The path comes from the QM_DELIVERED_DB macro, and a missing file is reported with that
    // path.
    const QString delivered = QStringLiteral(QM_DELIVERED_DB);
    QVERIFY2(QFileInfo::exists(delivered), qPrintable(delivered));
    Database db(QStringLiteral("schema_test"));
    db.openFile(delivered);
    QCOMPARE(columnsOf(db, table), columns);
    // The delivered database holds no rows, only empty tables.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt(), 0);
    // Eight tables: four saved ones and their four working counterparts, with nothing extra.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").toInt(), 8);
}

// Count_Id and Tag together are the key: the same tag in another count is accepted, while a repeat
// in the same count throws and leaves two rows.
void TestSchema::itemKeyIsTagAndCount()
{
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("key_test"));
    db.open(dir.path());
    for (const QString &table : {QStringLiteral("CTrans"), QStringLiteral("CFiles")}) {
        const QString sql = QStringLiteral("INSERT INTO %1 (Count_Id, Tag, Description) VALUES (?, ?, ?)").arg(table);
        db.exec(sql, {1, 5, "a"});
        db.exec(sql, {2, 5, "same tag, other count"});
        QVERIFY_THROWS_EXCEPTION(StoreError, db.exec(sql, {1, 5, "duplicate"}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 2);
    }
}

// Id is the key of CCounts, so a second row with Id 1 throws.
void TestSchema::countKeyIsId()
{
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("count_key_test"));
    db.open(dir.path());
    db.exec("INSERT INTO CCounts (Id, Description) VALUES (1, 'one')");
    QVERIFY_THROWS_EXCEPTION(StoreError, db.exec("INSERT INTO CCounts (Id, Description) VALUES (1, 'again')"));
    // The working table has no key: it holds whatever a query result gives it.
    db.exec("INSERT INTO Counts (Id) VALUES (1)");
    db.exec("INSERT INTO Counts (Id) VALUES (1)");
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Counts").toInt(), 2);
}

// System accepts nine characters and refuses ten. Description accepts sixty non-ASCII characters
// (120 bytes in UTF-8) and refuses sixty-one, so the limit counts characters, not bytes.
void TestSchema::permanentTextIsBounded()
{
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("text_test"));
    db.open(dir.path());
    db.exec("INSERT INTO CCounts (Id, System) VALUES (1, ?)", {QStringLiteral(" NOSYSTEM")});
    QVERIFY_THROWS_EXCEPTION(StoreError, db.exec("INSERT INTO CCounts (Id, System) VALUES (2, ?)", {QString(10, 'S')}));
    db.exec("INSERT INTO CTrans (Count_Id, Tag, Description) VALUES (1, 1, ?)", {QString(60, QChar(0xe9))});
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             db.exec("INSERT INTO CTrans (Count_Id, Tag, Description) VALUES (1, 2, ?)", {QString(61, 'x')}));
}

// Opening a folder with no database file throws, creates no file, and leaves the connection
// closed.
void TestSchema::missingDatabaseFileIsNotCreated()
{
    QTemporaryDir dir;
    Database db(QStringLiteral("missing_test"));
    QVERIFY_THROWS_EXCEPTION(StoreError, db.open(dir.path()));
    QVERIFY(!QFileInfo::exists(dir.filePath(kDatabaseFileName)));
    QVERIFY(!db.isOpen());
}

// The StoreError carries the driver's text, which names the unknown column, and names its
// component.
void TestSchema::failedStatementCarriesDriverText()
{
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("error_test"));
    db.open(dir.path());
    try {
        db.exec("SELECT Nope FROM CCounts");
        QFAIL("no error raised");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains("Nope"), qPrintable(e.message()));
        QCOMPARE(e.component(), QStringLiteral("TDatabase"));
    }
}

// Leaving the scope without commit rolls back, so even the first insert of the failed block is
// gone and the count stays 0.
void TestSchema::transactionRollsBackUnlessCommitted()
{
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("tx_test"));
    db.open(dir.path());
    try {
        Transaction tx(db);
        db.exec("INSERT INTO CCounts (Id) VALUES (1)");
        db.exec("INSERT INTO CCounts (Id) VALUES (1)"); // key violation
        tx.commit();
    } catch (const StoreError &) {
    }
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CCounts").toInt(), 0);
    {
        // A committed transaction keeps its row.
        Transaction tx(db);
        db.exec("INSERT INTO CCounts (Id) VALUES (2)");
        tx.commit();
    }
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CCounts").toInt(), 1);
}

void TestSchema::connectionSettings_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QVariant>("expected");
    // Crash safety: a rollback journal synced on every commit.
    QTest::newRow("journal") << "journal_mode" << QVariant(QStringLiteral("delete"));
    QTest::newRow("synchronous") << "synchronous" << QVariant(2); // FULL
    // Large counts need more than SQLite's default 2 MB of page cache.
    QTest::newRow("cache") << "cache_size" << QVariant(-Database::kCacheKiB);
}

void TestSchema::connectionSettings()
{
    QFETCH(QString, pragma);
    QFETCH(QVariant, expected);
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("pragma_test"));
    db.open(dir.path());
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA %1").arg(pragma)).toString(), expected.toString());
    // Reconnecting, as the catalogue does after a restore, keeps them.
    db.close();
    db.openFile(dir.filePath(kDatabaseFileName));
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA %1").arg(pragma)).toString(), expected.toString());
}

void TestSchema::earlierIndexesAreUpdated_data()
{
    // Each row pairs a per-count statement with the index it should use once indexes are updated.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("index");
    QTest::newRow("load transactions") << "SELECT * FROM CTrans WHERE Count_Id = 2 ORDER BY Tag" << "CTrans_Count";
    QTest::newRow("load files") << "SELECT * FROM CFiles WHERE Count_Id = 2 ORDER BY Tag" << "CFiles_Count";
    QTest::newRow("delete transactions") << "DELETE FROM CTrans WHERE Count_Id = 2" << "CTrans_Count";
    QTest::newRow("delete links") << "DELETE FROM CFilesLink WHERE Count_Id = 2" << "CFilesLink_Count";
}

// A database made with the earlier indexes gets the current ones, its rows
// untouched, and the count-at-a-time statements then need no sort.
void TestSchema::earlierIndexesAreUpdated()
{
    QFETCH(QString, statement);
    QFETCH(QString, index);
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("index_test"));
    db.open(dir.path());
    // A fresh database already has the current indexes, so nothing is updated.
    QVERIFY(!UpdateIndexes(db));
    // Replaces two indexes with older definitions and adds a third, as an older database would
    // have them.
    db.exec("DROP INDEX CTrans_Count");
    db.exec("CREATE INDEX CTrans_Count ON CTrans (Count_Id, Owner_Tag)");
    db.exec("DROP INDEX CFiles_Count");
    db.exec("CREATE INDEX CFiles_Count ON CFiles (Count_Id)");
    db.exec("CREATE INDEX CFilesLink_File ON CFilesLink (Count_Id, File_Tag)");
    // Fifty tags spread over counts 1 to 3 by tag % 3; count 2 gets tags 1, 4, …, 49, which is 17
    // rows.
    for (int tag = 1; tag <= 50; ++tag) {
        db.exec("INSERT INTO CTrans (Count_Id, Tag, Owner_Tag) VALUES (?, ?, ?)", {1 + tag % 3, tag, 50 - tag});
        db.exec("INSERT INTO CFiles (Count_Id, Tag) VALUES (?, ?)", {1 + tag % 3, tag});
        db.exec("INSERT INTO CFilesLink (Count_Id, File_Tag, Trans_Tag) VALUES (?, ?, ?)", {1 + tag % 3, tag, tag});
    }

    // The first call updates and reports it; the second finds nothing left to do.
    QVERIFY(UpdateIndexes(db));
    QVERIFY(!UpdateIndexes(db));
    // The extra index is removed, and no rows are lost in the update.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'CFilesLink_File'").toInt(), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CTrans WHERE Count_Id = 2").toInt(), 17);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CFilesLink").toInt(), 50);

    // Field 3 of EXPLAIN QUERY PLAN is the readable detail of each step.
    QSqlQuery plan = db.exec("EXPLAIN QUERY PLAN " + statement);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    const QString text = steps.join(" / ");
    QVERIFY2(text.contains("USING INDEX " + index) || text.contains("USING COVERING INDEX " + index), qPrintable(text));
    // A TEMP B-TREE step would mean a sort, which the updated index should make unnecessary.
    QVERIFY2(!text.contains("TEMP B-TREE"), qPrintable(text));
}

void TestSchema::damagedTablesAreNamed_data()
{
    // "load", "drop" and "retype" select prepared damage; any other text is run as
    // semicolon-separated SQL.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("problem"); // empty: the tables are sound
    QTest::newRow("as made") << "" << "";
    QTest::newRow("working copy loaded") << "load" << "";
    QTest::newRow("earlier indexes") << "CREATE INDEX CFilesLink_File ON CFilesLink (Count_Id, File_Tag)" << "";
    QTest::newRow("column dropped") << "drop" << "table CTrans has no column Owner_Tag";
    QTest::newRow("column retyped") << "retype" << "column DET_Count of table CFiles is declared \"TEXT\" instead of INTEGER";
    QTest::newRow("view") << "DROP TABLE CFilesLink; CREATE VIEW CFilesLink AS SELECT * FROM FilesLink"
                          << "CFilesLink is a view, not a table";
    QTest::newRow("table missing") << "DROP TABLE Counts" << "table Counts is missing";
}

// Damage is found from the table definitions and named, table and column;
// whatever the program itself makes passes. A connection's private working
// tables do not hide the shared ones' damage.
void TestSchema::damagedTablesAreNamed()
{
    QFETCH(QString, damage);
    QFETCH(QString, problem);
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("damage_test"));
    db.open(dir.path());
    // Rows in two tables, so a rebuild also has to carry data across.
    db.exec("INSERT INTO CCounts (Id, Description, Ext_Id) VALUES (1, 'One', 1)");
    db.exec("INSERT INTO CFiles (Count_Id, Tag, DET_Count) VALUES (1, 2, 7)");
    // Loading a working copy changes only what the program itself writes, so it must pass.
    if (damage == QLatin1String("load")) {
        AppState state;
        WorkingCopy(db, state).LoadWorkingCopy(1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Files").toInt(), 1);
    } else if (damage == QLatin1String("drop")) {
        RebuildTable(db, "CTrans", "\"Owner_Tag\" INTEGER, ", "");
    } else if (damage == QLatin1String("retype")) {
        RebuildTable(db, "CFiles", "\"DET_Count\" INTEGER", "\"DET_Count\" TEXT");
    } else {
        for (const QString &statement : damage.split(';', Qt::SkipEmptyParts))
            db.exec(statement);
    }
    MakeWorkingTablesPrivate(db);
    // SchemaProblems reports at most one problem in each of these rows.
    const QStringList found = SchemaProblems(db);
    QCOMPARE(found, problem.isEmpty() ? QStringList() : QStringList{problem});
    try {
        // Throws only when problems exist. The message must also carry the file path in native
        // separators and mention a check command and a backup.
        RequireSoundSchema(db);
        QVERIFY(problem.isEmpty());
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(problem) && !problem.isEmpty(), qPrintable(e.message()));
        QVERIFY(e.message().contains(QDir::toNativeSeparators(db.filePath())));
        QVERIFY(e.message().contains("quillmark-cli check"));
        QVERIFY(e.message().contains("backup"));
    }
}

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
