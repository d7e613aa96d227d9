#include "store/tablecopy.h"

#include "store/apperror.h"
#include "store/database.h"
#include "store/query.h"
#include "store/schema.h"

#include <QSqlRecord>

#include <algorithm>

namespace qm {

namespace {

// The query wrapped as a sub-select, keeping its parameters.
StoreQuery subSelect(const QString &head, const StoreQuery &query, const QString &tail = {})
{
    // Named, as a server wants every sub-select in a FROM to be.
    StoreQuery wrapped(head + QStringLiteral(" (") + query.effectiveSql() + QStringLiteral(") AS source"), tail);
    for (const QString &name : query.placeholders())
        wrapped.setParam(name, query.param(name));
    return wrapped;
}

// Checked before wrapping, so a missing value is reported against the
// caller's text rather than the generated statement.
void checkParams(const StoreQuery &query)
{
    for (const QString &name : query.placeholders())
        if (!query.param(name).isValid())
            throw StoreError(QStringLiteral("Parameter %1 has no value [%2]").arg(name, query.effectiveSql()));
}

} // namespace

QString QuoteName(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString QuoteName(const Database &db, const QString &name)
{
    return QuoteName(db.isServer() ? name.toLower() : name);
}

QStringList TableColumns(Database &db, const QString &table)
{
    QStringList names;
    if (db.isServer()) {
        // The row numbers a server's tables carry stand for SQLite's hidden
        // rowid, and are as hidden here.
        QSqlQuery q = db.exec(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                             "AND attnum > 0 AND NOT attisdropped AND attname <> 'rowid' "
                                             "ORDER BY attnum"),
                              {QuoteName(db, table)});
        // The server folded the names; a known table's keep their own case.
        const auto known = std::find_if(AllTables().begin(), AllTables().end(), [&table](const TableDef &t) {
            return t.name.compare(table, Qt::CaseInsensitive) == 0;
        });
        while (q.next()) {
            const QString name = q.value(0).toString();
            const ColumnDef *column = known != AllTables().end() ? known->column(name) : nullptr;
            names << (column ? column->name : name);
        }
        if (names.isEmpty())
            throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
        return names;
    }
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(table)));
    while (q.next())
        names << q.value(1).toString();
    if (names.isEmpty())
        throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    return names;
}

QStringList ResultColumns(Database &db, const StoreQuery &query)
{
    checkParams(query);
    QSqlQuery q = subSelect(QStringLiteral("SELECT * FROM"), query, QStringLiteral("LIMIT 0")).exec(db);
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

void EmptyTable(Database &db, const QString &table)
{
    db.exec(QStringLiteral("DELETE FROM %1").arg(QuoteName(db, table)));
}

bool IsPrivateTable(Database &db, const QString &table)
{
    if (db.isServer())
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass(?) "
                                        "AND relpersistence = 't'"),
                         {QuoteName(db, table)})
                   .toInt()
               > 0;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?"),
                     {table})
               .toInt()
           > 0;
}

void ReplaceTable(Database &db, const QString &table, const StoreQuery &query)
{
    checkParams(query);
    // A private table shadows the shared one of the same name: it must stay
    // private, or the re-created table would land on the shared one.
    const bool temp = IsPrivateTable(db, table);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteName(db, table)));
    // On a server a working table is made from its definition, so that it
    // numbers its rows as SQLite does, and filled in the query's order.
    const auto known = std::find_if(AllTables().begin(), AllTables().end(),
                                     [&table](const TableDef &t) { return t.name.compare(table, Qt::CaseInsensitive) == 0; });
    if (db.isServer() && known != AllTables().end() && !known->permanent) {
        db.exec(CreateServerTableSql(*known, true));
        QStringList columns;
        for (const QString &column : ResultColumns(db, query))
            columns << QuoteName(db, column);
        subSelect(QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM")
                      .arg(QuoteName(db, table), columns.join(QStringLiteral(", "))),
                  query)
            .exec(db);
        return;
    }
    // The new table takes its column names and types from the result.
    subSelect(QStringLiteral("CREATE %1TABLE %2 AS SELECT * FROM")
                  .arg(temp || db.isServer() ? QStringLiteral("TEMP ") : QString(), QuoteName(db, table)),
              query)
        .exec(db);
}

void MakeWorkingTablesPrivate(Database &db)
{
    for (const TableDef &table : AllTables()) {
        if (table.permanent || IsPrivateTable(db, table.name))
            continue;
        if (db.isServer()) {
            db.exec(CreateServerTableSql(table, true));
            continue;
        }
        QString sql = CreateTableSql(table);
        sql.replace(0, int(QStringLiteral("CREATE TABLE").size()), QStringLiteral("CREATE TEMP TABLE"));
        db.exec(sql);
    }
}

void AppendByPosition(Database &db, const QString &table, const StoreQuery &query)
{
    checkParams(query);
    subSelect(QStringLiteral("INSERT INTO %1 SELECT * FROM").arg(QuoteName(db, table)), query).exec(db);
}

void AppendByName(Database &db, const QString &table, const StoreQuery &query, const QList<ColumnMap> &mapping)
{
    checkParams(query);
    QList<ColumnMap> pairs = mapping;
    if (pairs.isEmpty()) {
        const QStringList result = ResultColumns(db, query);
        for (const QString &column : TableColumns(db, table)) {
            for (const QString &source : result) {
                if (source.compare(column, Qt::CaseInsensitive) == 0) {
                    pairs.append({source, column});
                    break;
                }
            }
        }
        if (pairs.isEmpty())
            throw StoreError(QStringLiteral("No column of the result matches table %1").arg(table));
    }
    QStringList targets;
    QStringList sources;
    for (const ColumnMap &pair : pairs) {
        targets << QuoteName(db, pair.target);
        sources << QuoteName(db, pair.source);
    }
    const QString head = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM")
                             .arg(QuoteName(db, table), targets.join(QStringLiteral(", ")),
                                  sources.join(QStringLiteral(", ")));
    subSelect(head, query).exec(db);
}

} // namespace qm
