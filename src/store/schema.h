#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

class Database;

// The database lives in one SQLite file; its name is also what marks a
// folder as a database folder.
inline const QString kDatabaseFileName = QStringLiteral("CCounts.DB");

enum class ColumnType { Integer, SmallInt, Float, Text, Memo, Date, Time };

struct ColumnDef
{
    QString name;
    ColumnType type;
    int size = 0; // maximum characters of a Text column
};

struct TableDef
{
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    bool permanent = false;

    QStringList columnNames() const;
    const ColumnDef *column(const QString &name) const;
};

// The eight tables in a fixed order: the four permanent ones, then the four
// working copies with the same columns.
const std::vector<TableDef> &AllTables();
const TableDef &TableByName(const QString &name);

QString SqlTypeName(ColumnType type);
QString CreateTableSql(const TableDef &table);
// The same table on a PostgreSQL server: names left unquoted (the server
// folds them, as it folds the program's statements), text columns of the
// saved tables sized by the server's own type.
QString CreateServerTableSql(const TableDef &table, bool temporary = false);
// The column in which a server's links and working rows are numbered in the
// order they were made, as SQLite's rowid numbers them.
inline const QString kServerRowNumber = QStringLiteral("rowid");

// Prepares an empty server database as a repository: the saved tables, their
// indexes, one count per name, and the schema version. Refuses, changing
// nothing, a database that already holds tables of any kind.
void CreateServerSchema(Database &db);
// What a server repository's listeners hear when a commit changed the
// saved counts.
inline const QString kCountsChangedChannel = QStringLiteral("quillmark_counts");
// The server database holds no tables at all (one to prepare).
bool IsEmptyServerDatabase(Database &db);
// Throws StoreError, saying what to do, unless the server database is a
// repository of this program's schema version.
void RequireServerRepository(Database &db);

// Creates every table and index in an empty database.
void CreateSchema(Database &db);
// Brings the indexes of a database made by an earlier version up to date,
// in one transaction. False when they already were.
bool UpdateIndexes(Database &db);

// What is wrong with the tables of an open database, one sentence each
// (naming the table and column): a table missing or replaced by a view, a
// column missing or declared with a type of another kind. Empty for every
// database this program makes, older ones included. Cheap: it reads the
// table definitions only, never the rows.
QStringList SchemaProblems(Database &db);
// Throws StoreError with a message for the user when SchemaProblems finds
// anything, so that nothing is read from tables that cannot be trusted.
void RequireSoundSchema(Database &db);
QString DamagedDatabaseMessage(const QString &filePath, const QStringList &problems);

// Writes a new, empty database file (refuses to overwrite one).
void CreateEmptyDatabaseFile(const QString &filePath);

} // namespace qm
