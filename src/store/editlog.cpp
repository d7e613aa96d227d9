#include "store/editlog.h"

#include "store/apperror.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/tablecopy.h"

#include <QSqlQuery>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace qm {

namespace {

constexpr int kTables = 4;
// Enough value columns for the widest recorded table (the count row).
constexpr int kValueColumns = 18;
const QString kLog = QStringLiteral("qm_edit_log");

QString TriggerName(EditLog::Table table, EditLog::Op op)
{
    return QStringLiteral("qm_edit_log_%1_%2").arg(int(table)).arg(int(op));
}

QString ValueColumnList(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("c%1").arg(i);
    return names.join(QStringLiteral(", "));
}

// "new."/"old." followed by each recorded column.
QString RowValues(EditLog::Table table, const QString &row)
{
    QStringList values;
    for (const QString &column : EditLog::Columns(table))
        values << row + QLatin1Char('"') + column + QLatin1Char('"');
    return values.join(QStringLiteral(", "));
}

const char *const kEvents[] = {"", "INSERT", "DELETE", "UPDATE"};

// Only a change of a recorded column is an edit: a save renumbering the
// rows, or the program storing the count's total, is not.
QString ChangedCondition(EditLog::Table table, const std::function<QString(const QString &)> &quote)
{
    QStringList differs;
    for (const QString &column : EditLog::Columns(table))
        differs << QStringLiteral("old.%1 IS DISTINCT FROM new.%1").arg(quote(column));
    return differs.join(QStringLiteral(" OR "));
}

// schema is where the working table lives: "main", or "temp" when this
// connection keeps its own.
QString TriggerSql(EditLog::Table table, EditLog::Op op, const QString &schema)
{
    const QStringList &columns = EditLog::Columns(table);
    const QString row = op == EditLog::Op::Added ? QStringLiteral("new.") : QStringLiteral("old.");
    QString when;
    QString moved = QStringLiteral("0");
    if (op == EditLog::Op::Changed) {
        when = QStringLiteral(" WHEN ")
               + ChangedCondition(table, [](const QString &c) { return QLatin1Char('"') + c + QLatin1Char('"'); })
                     .replace(QLatin1String("IS DISTINCT FROM"), QLatin1String("IS NOT"));
        if (table == EditLog::Table::Trans)
            moved = QStringLiteral("old.Owner_Tag IS NOT new.Owner_Tag");
    }
    return QStringLiteral("CREATE TEMP TRIGGER %1 AFTER %2 ON %12.\"%3\"%4 BEGIN "
                          "INSERT INTO %5 (tbl, op, rid, moved, %6) VALUES (%7, %8, %9.rowid, %10, %11); END")
        .arg(TriggerName(table, op), QLatin1String(kEvents[int(op)]), EditLog::TableName(table), when, kLog,
             ValueColumnList(int(columns.size())), QString::number(int(table)), QString::number(int(op)),
             row.chopped(1), moved, RowValues(table, row), schema);
}

// A server runs a trigger as a function; both live in this session's own
// schema and go with it. The log keeps every value as text (one column
// holds numbers of one table and texts of another), read back by type.
QStringList ServerTriggerSql(Database &db, EditLog::Table table, EditLog::Op op)
{
    const QStringList &columns = EditLog::Columns(table);
    const QString row = op == EditLog::Op::Added ? QStringLiteral("new.") : QStringLiteral("old.");
    const auto quote = [&db](const QString &c) { return QuoteName(db, c); };
    QStringList values;
    for (const QString &column : columns)
        values << row + quote(column) + QStringLiteral("::text");
    QString moved = QStringLiteral("0");
    if (op == EditLog::Op::Changed && table == EditLog::Table::Trans)
        moved = QStringLiteral("(old.owner_tag IS DISTINCT FROM new.owner_tag)::int");
    const QString name = TriggerName(table, op);
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.%1() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                       "INSERT INTO pg_temp.%2 (tbl, op, rid, moved, %3) VALUES (%4, %5, %6rowid, %7, %8); "
                       "RETURN NULL; END $body$")
            .arg(name, kLog, ValueColumnList(int(columns.size())), QString::number(int(table)),
                 QString::number(int(op)), row, moved, values.join(QStringLiteral(", "))),
        QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER %2 ON pg_temp.%3 FOR EACH ROW%4 EXECUTE FUNCTION pg_temp.%1()")
            .arg(name, QLatin1String(kEvents[int(op)]), QuoteName(db, EditLog::TableName(table)),
                 op == EditLog::Op::Changed ? QStringLiteral(" WHEN (") + ChangedCondition(table, quote)
                                                  + QLatin1Char(')')
                                            : QString()),
    };
}

// A value as the log gave it back, of the column's own kind.
QVariant Typed(const QVariant &value, EditLog::Table table, int column)
{
    if (value.isNull())
        return value;
    const ColumnDef *def = TableByName(EditLog::TableName(table)).column(EditLog::Columns(table).at(column));
    switch (def ? def->type : ColumnType::Text) {
    case ColumnType::Integer:
    case ColumnType::SmallInt:
        return value.toLongLong();
    case ColumnType::Float:
        return value.toDouble();
    default:
        return value.toString();
    }
}

} // namespace

EditLog::EditLog(Database &db) : m_db(db) {}

EditLog::~EditLog()
{
    // The connection may already be gone as the program closes.
    try {
        if (m_recording && m_db.isOpen())
            stop();
    } catch (const StoreError &) {
    }
}

QString EditLog::TableName(Table table)
{
    static const QString names[kTables] = {QStringLiteral("Trans"), QStringLiteral("Files"),
                                           QStringLiteral("FilesLink"), QStringLiteral("Counts")};
    return names[int(table)];
}

const QStringList &EditLog::Columns(Table table)
{
    static const QStringList columns[kTables] = {
        {u"Tag"_s, u"Description"_s, u"FP_Val"_s, u"Complexity"_s, u"Type"_s, u"Change_Type"_s, u"Owner_Tag"_s, u"Input_Det_Count"_s,
         u"Input_File_Count"_s, u"Output_Det_Count"_s, u"Output_File_Count"_s, u"Memo"_s},
        {u"Tag"_s, u"Description"_s, u"FP_Val"_s, u"Complexity"_s, u"RET_Count"_s, u"DET_Count"_s, u"Type"_s, u"Change_Type"_s, u"Memo"_s},
        {u"File_Tag"_s, u"Trans_Tag"_s, u"Input_Output_Flag"_s, u"Update_Flag"_s},
        // What the user edits on the count page; the program's own columns
        // (totals, tag counters, dates, status) are not edits.
        {u"System"_s, u"Description"_s, u"Notes"_s, u"Old_VAF"_s, u"VAF_1"_s, u"VAF_2"_s, u"VAF_3"_s, u"VAF_4"_s, u"VAF_5"_s, u"VAF_6"_s, u"VAF_7"_s,
         u"VAF_8"_s, u"VAF_9"_s, u"VAF_10"_s, u"VAF_11"_s, u"VAF_12"_s, u"VAF_13"_s, u"VAF_14"_s},
    };
    return columns[int(table)];
}

QVariant EditLog::Value(const Change &change, const QString &column)
{
    const qsizetype i = Columns(change.table).indexOf(column);
    return i < 0 || i >= change.values.size() ? QVariant() : change.values[i];
}

QString EditLog::LogTable() const
{
    return (m_db.isServer() ? QStringLiteral("pg_temp.") : QStringLiteral("temp.")) + kLog;
}

void EditLog::start()
{
    stop();
    m_made = true;
    if (m_db.isServer()) {
        m_db.exec(QStringLiteral("CREATE TEMP TABLE %1 (seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                                 "tbl integer, op integer, rid bigint, moved integer, %2 text)")
                      .arg(kLog, ValueColumnList(kValueColumns).replace(QLatin1String(","), QLatin1String(" text,"))));
        m_schema = QStringLiteral("pg_temp");
    } else {
        m_db.exec(QStringLiteral("CREATE TEMP TABLE %1 (seq INTEGER PRIMARY KEY, tbl INTEGER, op INTEGER, "
                                 "rid INTEGER, moved INTEGER, %2)")
                      .arg(kLog, ValueColumnList(kValueColumns)));
        // The working tables are this connection's own when another program
        // shares the folder: the triggers must watch those.
        m_schema = IsPrivateTable(m_db, TableName(Table::Trans)) ? QStringLiteral("temp") : QStringLiteral("main");
    }
    for (int t = 0; t < kTables; ++t) {
        const auto table = Table(t);
        for (const Op op : {Op::Added, Op::Removed, Op::Changed}) {
            // The count row is created by the load and never removed while
            // the count is open.
            if (table != Table::Counts || op == Op::Changed) {
                if (m_db.isServer())
                    for (const QString &sql : ServerTriggerSql(m_db, table, op))
                        m_db.exec(sql);
                else
                    m_db.exec(TriggerSql(table, op, m_schema));
            }
        }
    }
    m_recording = true;
}

void EditLog::dropTriggers()
{
    for (int t = 0; t < kTables; ++t) {
        for (const Op op : {Op::Added, Op::Removed, Op::Changed}) {
            if (!m_db.isServer()) {
                m_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + TriggerName(Table(t), op));
                continue;
            }
            // Dropping the function drops its trigger with it.
            m_db.exec(QStringLiteral("DROP FUNCTION IF EXISTS pg_temp.%1() CASCADE").arg(TriggerName(Table(t), op)));
        }
    }
}

void EditLog::stop()
{
    m_recording = false;
    // Nothing to drop when nothing was made: a database that takes no
    // changes at all (read-only) refuses even the drop.
    if (!m_made)
        return;
    m_made = false;
    dropTriggers();
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + LogTable());
}

bool EditLog::hasChanges()
{
    return m_recording && m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + LogTable() + QLatin1Char(')'))
                              .toBool();
}

EditLog::Changes EditLog::take()
{
    Changes changes = peek();
    if (!changes.empty())
        m_db.exec(QStringLiteral("DELETE FROM ") + LogTable());
    return changes;
}

EditLog::Changes EditLog::peek()
{
    Changes changes;
    if (!m_recording)
        return changes;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT tbl, op, rid, moved, %1 FROM %2 ORDER BY seq")
                                .arg(ValueColumnList(kValueColumns), LogTable()));
    while (q.next()) {
        Change c;
        const int table = q.value(0).toInt();
        const int op = q.value(1).toInt();
        // Only this connection's triggers write the log.
        if (table < 0 || table >= kTables || op < int(Op::Added) || op > int(Op::Changed))
            throw StoreError(QStringLiteral("The edit history holds a change it does not know."));
        c.table = Table(table);
        c.op = Op(op);
        c.rowId = q.value(2).toLongLong();
        c.moved = q.value(3).toBool();
        const qsizetype n = Columns(c.table).size();
        c.values.reserve(n);
        for (int i = 0; i < n; ++i)
            c.values << (m_db.isServer() ? Typed(q.value(4 + i), c.table, i) : q.value(4 + i));
        changes.push_back(std::move(c));
    }
    return changes;
}

EditLog::Changes EditLog::revert(const Changes &changes, int countId)
{
    if (changes.empty() || !m_recording)
        return {};
    Transaction tx(m_db);
    // One prepared statement per table and kind: a group of thousands of
    // rows is put back by binding values, not by parsing SQL each time.
    std::map<std::pair<int, int>, QSqlQuery> statements;
    auto statement = [&](Table table, Op op) -> QSqlQuery & {
        const auto key = std::make_pair(int(table), int(op));
        auto it = statements.find(key);
        if (it != statements.end())
            return it->second;
        const QString name = m_schema + QLatin1Char('.') + QuoteName(m_db, TableName(table));
        QStringList columns;
        for (const QString &column : Columns(table))
            columns << QuoteName(m_db, column);
        QString sql;
        if (op == Op::Added) {
            sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(name);
        } else if (op == Op::Removed) {
            QStringList marks(columns.size() + 2, QStringLiteral("?"));
            sql = QStringLiteral("INSERT INTO %1 (rowid, Count_Id, %2) VALUES (%3)")
                      .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        } else {
            sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(name, columns.join(QStringLiteral(" = ?, ")));
        }
        return statements.emplace(key, m_db.prepare(sql)).first->second;
    };
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        QSqlQuery &q = statement(it->table, it->op);
        if (it->op == Op::Removed) {
            q.addBindValue(it->rowId);
            q.addBindValue(countId);
        }
        if (it->op != Op::Added)
            for (const QVariant &v : it->values)
                q.addBindValue(v);
        if (it->op != Op::Removed)
            q.addBindValue(it->rowId);
        Database::execPrepared(q);
    }
    statements.clear();
    Changes again = take();
    tx.commit();
    return again;
}

} // namespace qm
