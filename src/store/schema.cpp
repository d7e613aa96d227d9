#include "store/schema.h"

#include "store/serverlocation.h"
#include "store/tablecopy.h"

#include "store/apperror.h"
#include "store/database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace qm {

using namespace Qt::StringLiterals;

namespace {

using T = ColumnType;

// System names are eight characters; the column holds nine so the default
// " NOSYSTEM", with its leading blank, is stored whole.
std::vector<ColumnDef> countColumns()
{
    std::vector<ColumnDef> c = {
        {u"Id"_s, T::Integer},           {u"System"_s, T::Text, 9},         {u"Description"_s, T::Text, 60},
        {u"LastUpd_Time"_s, T::Time},    {u"LastUpd_Date"_s, T::Date},      {u"Created_Time"_s, T::Time},
        {u"Created_Date"_s, T::Date},    {u"Created_By"_s, T::Text, 16},    {u"Type"_s, T::Text, 1},
        {u"Version"_s, T::Float},        {u"Copy_Count_Id"_s, T::Integer},
    };
    for (int i = 1; i <= 14; ++i)
        c.push_back({QStringLiteral("VAF_%1").arg(i), T::SmallInt});
    c.insert(c.end(), {
                          {u"Last_Files_Tag"_s, T::Float},
                          {u"Last_Trans_Tag"_s, T::Float},
                          {u"Status"_s, T::Text, 1},
                          {u"Notes"_s, T::Memo},
                          {u"Old_VAF"_s, T::Float},
                          {u"FP_Val"_s, T::Integer},
                          {u"Ext_Id"_s, T::Integer},
                      });
    return c;
}

std::vector<ColumnDef> transColumns()
{
    return {
        {u"Count_Id"_s, T::Integer},         {u"Tag"_s, T::Integer},
        {u"Description"_s, T::Text, 60},     {u"FP_Val"_s, T::Float},
        {u"Complexity"_s, T::Text, 1},       {u"Type"_s, T::Text, 2},
        {u"Change_Type"_s, T::Text, 1},      {u"Owner_Tag"_s, T::Integer},
        {u"Input_Det_Count"_s, T::Integer},  {u"Input_File_Count"_s, T::Integer},
        {u"Output_Det_Count"_s, T::Integer}, {u"Output_File_Count"_s, T::Integer},
        {u"Memo"_s, T::Memo},
    };
}

std::vector<ColumnDef> fileColumns()
{
    return {
        {u"Count_Id"_s, T::Integer}, {u"Tag"_s, T::Integer},       {u"Description"_s, T::Text, 60},
        {u"FP_Val"_s, T::Float},     {u"Complexity"_s, T::Text, 1}, {u"RET_Count"_s, T::Integer},
        {u"DET_Count"_s, T::Integer}, {u"Type"_s, T::Text, 2},     {u"Change_Type"_s, T::Text, 1},
        {u"Memo"_s, T::Memo},
    };
}

std::vector<ColumnDef> linkColumns()
{
    return {
        {u"Count_Id"_s, T::Integer},
        {u"File_Tag"_s, T::Integer},
        {u"Trans_Tag"_s, T::Integer},
        {u"Input_Output_Flag"_s, T::Text, 1},
        {u"Update_Flag"_s, T::Text, 1},
    };
}

std::vector<TableDef> buildTables()
{
    const QStringList itemKey = {u"Tag"_s, u"Count_Id"_s};
    return {
        {u"CCounts"_s, countColumns(), {u"Id"_s}, true},
        {u"CTrans"_s, transColumns(), itemKey, true},
        {u"CFiles"_s, fileColumns(), itemKey, true},
        {u"CFilesLink"_s, linkColumns(), {}, true},
        {u"Counts"_s, countColumns(), {}, false},
        {u"Trans"_s, transColumns(), {}, false},
        {u"Files"_s, fileColumns(), {}, false},
        {u"FilesLink"_s, linkColumns(), {}, false},
    };
}

// The saved tables are read, written and deleted a count at a time. With
// each count's rows indexed in tag order, the load needs no sort and a save's
// delete of the old rows walks the table and its key in the order they lie
// in, so a large count costs in proportion to its size. Nothing looks links
// up by file in the saved tables, so they carry one index only.
const std::vector<std::pair<QString, QString>> &indexes()
{
    static const std::vector<std::pair<QString, QString>> list = {
        {u"CCounts_Copy"_s, u"CREATE INDEX CCounts_Copy ON CCounts (Copy_Count_Id)"_s},
        {u"CCounts_System"_s, u"CREATE INDEX CCounts_System ON CCounts (System)"_s},
        {u"CTrans_Count"_s, u"CREATE INDEX CTrans_Count ON CTrans (Count_Id, Tag)"_s},
        {u"CFiles_Count"_s, u"CREATE INDEX CFiles_Count ON CFiles (Count_Id, Tag)"_s},
        {u"CFilesLink_Count"_s, u"CREATE INDEX CFilesLink_Count ON CFilesLink (Count_Id, Trans_Tag, File_Tag)"_s},
    };
    return list;
}

// The kind of value a declared type gives a column, by SQLite's own rules:
// the tables this program re-creates from query results declare "INT"
// where the schema wrote "INTEGER", and both hold the same values.
QString affinity(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

void tableProblems(Database &db, const TableDef &table, const QString &kind, QStringList &problems)
{
    if (kind.isEmpty()) {
        problems << QStringLiteral("table %1 is missing").arg(table.name);
        return;
    }
    if (kind != QLatin1String("table")) {
        problems << QStringLiteral("%1 is a %2, not a table").arg(table.name, kind);
        return;
    }
    // PRAGMA takes no bound values; the name is the schema's own. The main
    // schema is named: a connection's private working tables shadow it.
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA main.table_info(\"%1\")").arg(table.name));
    QHash<QString, QString> declared; // by lower-case name
    while (q.next())
        declared.insert(q.value(1).toString().toLower(), q.value(2).toString());
    for (const ColumnDef &column : table.columns) {
        const auto it = declared.constFind(column.name.toLower());
        const QString expected = SqlTypeName(column.type);
        if (it == declared.constEnd())
            problems << QStringLiteral("table %1 has no column %2").arg(table.name, column.name);
        else if (affinity(*it) != affinity(expected))
            problems << QStringLiteral("column %1 of table %2 is declared \"%3\" instead of %4")
                            .arg(column.name, table.name, *it, expected);
    }
}

} // namespace

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const auto &c : columns)
        names << c.name;
    return names;
}

const ColumnDef *TableDef::column(const QString &name) const
{
    for (const auto &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const std::vector<TableDef> &AllTables()
{
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

const TableDef &TableByName(const QString &name)
{
    for (const auto &t : AllTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw StoreError(QStringLiteral("Unknown table %1").arg(name));
}

QString SqlTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::SmallInt:
        return QStringLiteral("INTEGER");
    case ColumnType::Float:
        return QStringLiteral("REAL");
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Date:
    case ColumnType::Time:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

QString CreateTableSql(const TableDef &table)
{
    QStringList parts;
    for (const auto &c : table.columns) {
        QString def = QStringLiteral("\"%1\" %2").arg(c.name, SqlTypeName(c.type));
        // The permanent tables refuse over-long text, so a fault upstream
        // fails loudly instead of storing what the windows cannot show.
        if (table.permanent && c.type == ColumnType::Text)
            def += QStringLiteral(" CHECK (length(\"%1\") <= %2)").arg(c.name).arg(c.size);
        parts << def;
    }
    if (!table.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(u", "_s));
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table.name, parts.join(u", "_s));
}

QString CreateServerTableSql(const TableDef &table, bool temporary)
{
    QStringList parts;
    for (const auto &c : table.columns) {
        QString type;
        switch (c.type) {
        case ColumnType::Integer:
            type = QStringLiteral("integer");
            break;
        case ColumnType::SmallInt:
            type = QStringLiteral("smallint");
            break;
        case ColumnType::Float:
            type = QStringLiteral("double precision");
            break;
        case ColumnType::Text:
            type = table.permanent ? QStringLiteral("varchar(%1)").arg(c.size) : QStringLiteral("text");
            break;
        case ColumnType::Memo:
        case ColumnType::Date:
        case ColumnType::Time:
            type = QStringLiteral("text");
            break;
        }
        parts << c.name + QLatin1Char(' ') + type;
    }
    // SQLite numbers every row (rowid): links and working rows keep the
    // order they were made in by it, and the windows' cursors find a row by
    // it. A server keeps no row order and no row number, so every table
    // numbers its rows in a column of that name.
    parts << QStringLiteral("%1 bigint GENERATED BY DEFAULT AS IDENTITY").arg(kServerRowNumber);
    if (!table.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(u", "_s));
    // A save renumbers every working row before it appends them. With room
    // left in each page the server rewrites a row in place (no column it
    // changes is indexed); on full pages every row moves and every index
    // follows it, twenty times the cost.
    return QStringLiteral("CREATE %1TABLE %2 (%3)%4")
        .arg(temporary ? QStringLiteral("TEMPORARY ") : QString(), table.name, parts.join(u", "_s),
             temporary ? QStringLiteral(" WITH (fillfactor = 50)") : QString());
}

namespace {

const QString kVersionTable = QStringLiteral("qm_schema");

QStringList ServerTables(Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                         "WHERE table_schema = current_schema() ORDER BY table_name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

bool IsEmptyServerDatabase(Database &db)
{
    return ServerTables(db).isEmpty();
}

void CreateServerSchema(Database &db)
{
    Transaction tx(db);
    const QStringList present = ServerTables(db);
    if (!present.isEmpty()) {
        const bool ours = present.contains(kVersionTable);
        throw StoreError(ours ? QStringLiteral("%1 already holds a Quillmark repository; nothing was changed.")
                                    .arg(db.serverLocation())
                              : QStringLiteral("%1 already holds other tables (%2); nothing was changed. Quillmark "
                                               "keeps its repository in a database of its own: create an empty one "
                                               "(createdb) and give that.")
                                    .arg(db.serverLocation(), present.mid(0, 5).join(QStringLiteral(", "))));
    }
    for (const TableDef &table : AllTables())
        if (table.permanent)
            db.exec(CreateServerTableSql(table));
    for (const auto &[name, sql] : indexes())
        db.exec(sql);
    // Two analysts saving under one name at once: the second save fails
    // here even if both checked the name before either committed. Checked
    // at the commit: a save writes the new copy of a count before it
    // deletes the old one of the same name.
    db.exec(QStringLiteral("ALTER TABLE CCounts ADD CONSTRAINT CCounts_Name UNIQUE (Description) "
                           "DEFERRABLE INITIALLY DEFERRED"));
    // Every open catalogue learns of a commit that changed the counts: a
    // save, derive, import, delete or restore, from any program.
    db.exec(QStringLiteral("CREATE FUNCTION qm_counts_changed() RETURNS trigger LANGUAGE plpgsql AS "
                           "$body$ BEGIN PERFORM pg_notify('%1', ''); RETURN NULL; END $body$")
                .arg(kCountsChangedChannel));
    db.exec(QStringLiteral("CREATE TRIGGER qm_counts_changed AFTER INSERT OR UPDATE OR DELETE ON CCounts "
                           "FOR EACH STATEMENT EXECUTE FUNCTION qm_counts_changed()"));
    // Who has which count open for editing (see CountEditLock).
    db.exec(QStringLiteral("CREATE TABLE qm_editing (ext_id integer PRIMARY KEY, holder varchar(200) NOT NULL, "
                           "since timestamptz NOT NULL)"));
    db.exec(QStringLiteral("CREATE TABLE %1 (version integer NOT NULL)").arg(kVersionTable));
    db.exec(QStringLiteral("INSERT INTO %1 (version) VALUES (?)").arg(kVersionTable), {kServerSchemaVersion});
    tx.commit();
}

void RequireServerRepository(Database &db)
{
    const QStringList present = ServerTables(db);
    if (!present.contains(kVersionTable)) {
        throw StoreError(present.isEmpty()
                             ? QStringLiteral("%1 holds no Quillmark repository yet. Prepare it with "
                                              "\"quillmark-cli init --db %1\".")
                                   .arg(db.serverLocation())
                             : QStringLiteral("%1 holds tables of another program, not a Quillmark repository.")
                                   .arg(db.serverLocation()));
    }
    const int version = db.scalar(QStringLiteral("SELECT max(version) FROM %1").arg(kVersionTable)).toInt();
    if (version != kServerSchemaVersion)
        throw StoreError(QStringLiteral("%1 holds a Quillmark repository of schema version %2; this program "
                                        "works with version %3. Use the Quillmark that made it, or upgrade.")
                             .arg(db.serverLocation())
                             .arg(version)
                             .arg(kServerSchemaVersion));
}

void CreateSchema(Database &db)
{
    for (const auto &t : AllTables())
        db.exec(CreateTableSql(t));
    for (const auto &[name, sql] : indexes())
        db.exec(sql);
}

bool UpdateIndexes(Database &db)
{
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'CTrans'"))
            .toInt()
        == 0)
        return false;
    const auto definition = [&db](const QString &name) {
        return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {name})
            .toString();
    };
    bool current = definition(QStringLiteral("CFilesLink_File")).isEmpty();
    for (const auto &[name, sql] : indexes())
        current = current && definition(name) == sql;
    if (current)
        return false;
    Transaction tx(db);
    db.exec(QStringLiteral("DROP INDEX IF EXISTS CFilesLink_File"));
    for (const auto &[name, sql] : indexes()) {
        if (definition(name) == sql)
            continue;
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(name));
        db.exec(sql);
    }
    tx.commit();
    return true;
}

QStringList SchemaProblems(Database &db)
{
    if (db.isServer()) {
        // The working tables are each session's own; the saved ones must
        // hold every column the program reads.
        QStringList problems;
        for (const TableDef &table : AllTables()) {
            if (!table.permanent)
                continue;
            QStringList present;
            try {
                present = TableColumns(db, table.name);
            } catch (const StoreError &) {
                problems << QStringLiteral("Table %1 is missing").arg(table.name);
                continue;
            }
            for (const QString &column : table.columnNames())
                if (!present.contains(column, Qt::CaseInsensitive))
                    problems << QStringLiteral("Table %1 has no column %2").arg(table.name, column);
        }
        return problems;
    }
    QHash<QString, QString> kinds; // by lower-case name: SQLite's names ignore case
    QSqlQuery q = db.exec(QStringLiteral("SELECT name, type FROM main.sqlite_master WHERE type IN ('table', 'view')"));
    while (q.next())
        kinds.insert(q.value(0).toString().toLower(), q.value(1).toString());
    QStringList problems;
    for (const TableDef &table : AllTables())
        tableProblems(db, table, kinds.value(table.name.toLower()), problems);
    return problems;
}

QString DamagedDatabaseMessage(const QString &filePath, const QStringList &problems)
{
    QString text = QStringLiteral("The database %1 is damaged and was not opened:").arg(filePath);
    constexpr int kShown = 10;
    for (const QString &problem : problems.mid(0, kShown))
        text += QStringLiteral("\n  ") + problem;
    if (problems.size() > kShown)
        text += QStringLiteral("\n  ... and %1 more").arg(problems.size() - kShown);
    text += QStringLiteral("\nRun \"quillmark-cli check\" on it for a full report, and restore the database "
                           "from a backup.");
    return text;
}

void RequireSoundSchema(Database &db)
{
    const QStringList problems = SchemaProblems(db);
    if (!problems.isEmpty())
        throw StoreError(DamagedDatabaseMessage(QDir::toNativeSeparators(db.filePath()), problems));
}

void CreateEmptyDatabaseFile(const QString &filePath)
{
    if (QFileInfo::exists(filePath))
        throw FileError(QStringLiteral("%1 already exists").arg(filePath));
    Database db(QStringLiteral("qm_create_%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    db.openFile(filePath, true);
    CreateSchema(db);
    db.close();
}

} // namespace qm
