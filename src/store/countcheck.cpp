/*
 * Checks a count database for inconsistencies and collects each problem with the Id of the count
 * it concerns, or 0 when it concerns no count. Checker::run first checks the file's integrity and
 * the schema, and stops if either fails, since the later queries could not read the rows as the
 * program does. readCounts then loads every CCounts row into m_counts and m_order, which the
 * derivation and totals checks read. transactions and files add each item's points to its count's
 * sums, and totals compares those with the stored total, so that order matters.
 */
#include "store/countcheck.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "store/database.h"
#include "store/schema.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// One CCounts row as the checks need it: parent is Copy_Count_Id (0 for a base count), storedTotal
// is FP_Val, and sums are filled by transactions() and files() for totals().
struct CountRow
{
    qint64 extId = 0;
    int parent = 0;
    Characteristics vaf{};
    double oldVaf = 0.0;
    qint64 storedTotal = 0;
    ChangeSums sums;
};

// The cycles of a map from each key to the next (an owner, a count derived
// from), each once, starting at its lowest key and following the map. Every
// key is visited once, however long the chains.
template <typename Key>
QList<QList<Key>> Cycles(const QHash<Key, Key> &next, const QList<Key> &keys)
{
    // OnPath marks keys of the current walk and Done marks keys of earlier walks, so no key is
    // walked twice.
    enum State : char { Unseen, OnPath, Done };
    QHash<Key, State> state;
    QList<QList<Key>> cycles;
    for (const Key &start : keys) {
        QList<Key> path;
        Key key = start;
        // Follows the map until a key has no successor or was reached before.
        while (next.contains(key) && state.value(key, Unseen) == Unseen) {
            state.insert(key, OnPath);
            path.append(key);
            key = next.value(key);
        }
        // Stopping on a key of this walk means the walk closed a loop. The cycle is the path from
        // that key on, rotated to start at its lowest key: with 3→5, 5→4 and 4→5, the walk from 3
        // gives the path 3, 5, 4, stops on 5, and yields 4, 5.
        if (state.value(key, Unseen) == OnPath) {
            QList<Key> cycle = path.mid(path.indexOf(key));
            const auto lowest = std::min_element(cycle.begin(), cycle.end());
            std::rotate(cycle.begin(), lowest, cycle.end());
            cycles.append(cycle);
        }
        // Marking the whole path Done stops later walks that reach it, such as the one from 4 in
        // that example, from reporting the same cycle again.
        for (const Key &k : std::as_const(path))
            state.insert(k, Done);
    }
    return cycles;
}

// The bounds the program keeps where values enter: a tag is a positive
// int; the counts of DETs and RETs are those the import accepts, the
// editor's being narrower.
constexpr qint64 kMaxTag = 2147483647;
constexpr qint64 kMaxDets = 9999;
constexpr qint64 kMaxRets = 999;
// The four change codes a transaction or file may have.
const QStringList kChangeTypes = {code::ChangeAdded, code::ChangeModified, code::ChangeDeleted, code::ChangeNone};

// A Stateless decoder judges the bytes on their own; any invalid or incomplete sequence sets
// hasError.
bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

class Checker
{
public:
    explicit Checker(Database &db) : m_db(db) {}

    // readCounts must precede derivations and totals, and transactions and files must precede
    // totals.
    CheckResult run()
    {
        integrity();
        if (!m_result.integrityOk)
            return m_result; // the tables cannot be trusted to answer
        for (const QString &problem : SchemaProblems(m_db))
            add(0, QStringLiteral("Tables: ") + problem);
        if (!m_result.problems.isEmpty())
            return m_result; // the rows cannot be read as the program reads them
        readCounts();
        derivations();
        orphanRows();
        duplicateTags();
        owners();
        ownerCycles();
        storedValues();
        links();
        transactions();
        files();
        totals();
        return m_result;
    }

private:
    // Problems are kept in the order they are found.
    void add(int countId, const QString &text) { m_result.problems.append({countId, text}); }

    void integrity()
    {
        // A server keeps its own pages whole, and says so when it cannot.
        if (m_db.isServer()) {
            m_result.integrityOk = true;
            return;
        }
        QSqlQuery q = m_db.exec(QStringLiteral("PRAGMA integrity_check"));
        QStringList lines;
        while (q.next())
            lines << q.value(0).toString();
        m_result.integrityOk = lines == QStringList{QStringLiteral("ok")};
        if (!m_result.integrityOk)
            for (const QString &line : lines)
                add(0, QStringLiteral("Integrity check: ") + line);
    }

    // Reads every count in Id order, checking its characteristics, factor, number, codes and name,
    // and keeps each row for the later checks.
    void readCounts()
    {
        QStringList columns;
        for (int i = 1; i <= CharacteristicCount; ++i)
            columns << QStringLiteral("VAF_%1").arg(i);
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT Id, Old_VAF, FP_Val, Copy_Count_Id, Ext_Id, Type, Status, "
                                               "Description, %1 FROM CCounts ORDER BY Id")
                                    .arg(columns.join(QStringLiteral(", "))));
        // Id through Description take the first eight result columns, so VAF_1 is column 8.
        constexpr int kFirstVaf = 8;
        QHash<QString, int> byName;
        QHash<qint64, int> byNumber;
        while (q.next()) {
            CountRow row;
            const int id = q.value(0).toInt();
            row.oldVaf = q.value(1).toDouble();
            row.storedTotal = q.value(2).toLongLong();
            row.parent = q.value(3).toInt();
            row.extId = q.value(4).toLongLong();
            for (int i = 0; i < CharacteristicCount; ++i) {
                row.vaf[size_t(i)] = q.value(kFirstVaf + i).toInt();
                // Each characteristic rates 0 to 5.
                if (row.vaf[size_t(i)] < 0 || row.vaf[size_t(i)] > 5)
                    add(id, QStringLiteral("characteristic VAF_%1 is %2, outside 0 to 5")
                                .arg(i + 1)
                                .arg(q.value(kFirstVaf + i).toString()));
            }
            // The factor of fourteen characteristics of 0 to 5, at most a
            // rounding away from its ends.
            if (!(row.oldVaf > 0.65 - 1e-9 && row.oldVaf < 1.35 + 1e-9))
                add(id, QStringLiteral("Old_VAF is %1, outside 0.65 to 1.35").arg(q.value(1).toString()));
            // A number must be positive and unique; the first count holding a number keeps it, and
            // later ones are reported with its Id.
            if (row.extId <= 0)
                add(id, QStringLiteral("has no count number (Ext_Id)"));
            else if (const auto it = byNumber.constFind(row.extId); it != byNumber.constEnd())
                add(id, QStringLiteral("has the same count number as the count of Id %1").arg(*it));
            else
                byNumber.insert(row.extId, id);
            checkCode(id, QStringLiteral("count type"), q.value(5).toString(), {code::CountBase, code::CountEnhancement});
            checkCode(id, QStringLiteral("status"), q.value(6).toString(),
                      {code::StatusUpdatable, code::StatusReadOnly});
            // Names are compared exactly as stored, so a repeated empty name is reported too.
            const QString name = q.value(7).toString();
            if (const auto it = byName.constFind(name); it != byName.constEnd())
                add(id, QStringLiteral("has the same name as %1: \"%2\"").arg(countText(*it), name));
            else
                byName.insert(name, id);
            m_counts.insert(id, row);
            m_order.append(id);
        }
        // Counts every row read, including rows with problems.
        m_result.countsChecked = int(m_order.size());
    }

    // Names a count by its number when it has a positive one, otherwise by its Id, as for an
    // unknown Id.
    QString countText(int id) const
    {
        const auto it = m_counts.constFind(id);
        return it != m_counts.constEnd() && it->extId > 0 ? ExtIdText(it->extId)
                                                          : QStringLiteral("the count of Id %1").arg(id);
    }

    // The value is trimmed before comparing, so a code padded with spaces passes; the message
    // shows it untrimmed.
    void checkCode(int id, const QString &what, const QString &value, const QStringList &allowed)
    {
        if (!allowed.contains(value.trimmed()))
            add(id, QStringLiteral("%1 \"%2\" is none of %3").arg(what, value, allowed.join(QStringLiteral(", "))));
    }

    // Each count's chain of counts it derives from ends at a base count;
    // a cycle is reported once, on its count with the lowest Id.
    void derivations()
    {
        QHash<qint64, qint64> parents;
        QList<qint64> ids;
        for (int id : std::as_const(m_order)) {
            ids.append(id);
            const int parent = m_counts[id].parent;
            // A parent of 0 marks a base count, which ends its chain.
            if (parent == 0)
                continue;
            // A self-derivation and a missing parent are reported here and kept out of the map, so
            // Cycles sees only links between distinct, existing counts.
            if (parent == id)
                add(id, QStringLiteral("is derived from itself"));
            else if (!m_counts.contains(parent))
                add(id, QStringLiteral("derived from count %1, which does not exist").arg(ExtIdText(parent)));
            else
                parents.insert(id, parent);
        }
        for (const QList<qint64> &cycle : Cycles(parents, ids)) {
            QStringList names;
            for (qint64 id : cycle)
                names << countText(int(id));
            // Repeats the first name to close the loop, as in "A -> B -> A", reported on the
            // cycle's first count, its lowest Id after rotation.
            names << names.first();
            add(int(cycle.first()), QStringLiteral("derivation cycle: %1").arg(names.join(QStringLiteral(" -> "))));
        }
    }

    // Reports, against no count, how many rows each table holds for a Count_Id that has no CCounts
    // row.
    void orphanRows()
    {
        for (const QString &table : {QStringLiteral("CTrans"), QStringLiteral("CFiles"), QStringLiteral("CFilesLink")}) {
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT Count_Id, COUNT(*) FROM %1 WHERE Count_Id NOT IN "
                                                   "(SELECT Id FROM CCounts) GROUP BY Count_Id")
                                        .arg(table));
            while (q.next())
                add(0, QStringLiteral("%1 rows of %2 belong to count %3, which does not exist")
                           .arg(q.value(1).toLongLong())
                           .arg(table, ExtIdText(q.value(0).toLongLong())));
        }
    }

    // Reports each tag used more than once within one count.
    void duplicateTags()
    {
        for (const auto &[table, what] : {std::pair{QStringLiteral("CTrans"), QStringLiteral("transaction")},
                                          std::pair{QStringLiteral("CFiles"), QStringLiteral("file")}}) {
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT Count_Id, Tag, COUNT(*) FROM %1 GROUP BY Count_Id, Tag "
                                                   "HAVING COUNT(*) > 1")
                                        .arg(table));
            while (q.next())
                add(q.value(0).toInt(), QStringLiteral("%1 tag %2 is used %3 times")
                                            .arg(what)
                                            .arg(q.value(1).toLongLong())
                                            .arg(q.value(2).toLongLong()));
        }
    }

    // The join finds each transaction's owner within its count; an Owner_Tag of NULL or 0 means no
    // owner. A row is reported when its owner is itself, missing or not a group, tested in that
    // order because a self-owner also finds itself in the join.
    void owners()
    {
        QSqlQuery q = m_db.exec(QStringLiteral(
            "SELECT t.Count_Id, t.Tag, t.Owner_Tag, o.Type FROM CTrans t LEFT JOIN CTrans o "
            "ON o.Count_Id = t.Count_Id AND o.Tag = t.Owner_Tag "
            "WHERE COALESCE(t.Owner_Tag, 0) <> 0 AND (o.Tag IS NULL OR o.Type <> 'G' OR t.Owner_Tag = t.Tag) "
            "ORDER BY t.Count_Id, t.Tag"));
        while (q.next()) {
            const QString item = TransTagText(q.value(1).toLongLong());
            const QString owner = TransTagText(q.value(2).toLongLong());
            if (q.value(1).toLongLong() == q.value(2).toLongLong())
                add(q.value(0).toInt(), QStringLiteral("transaction %1 belongs to itself").arg(item));
            else if (q.value(3).isNull())
                add(q.value(0).toInt(),
                    QStringLiteral("transaction %1 belongs to %2, which does not exist").arg(item, owner));
            else
                add(q.value(0).toInt(),
                    QStringLiteral("transaction %1 belongs to %2, which is not a group").arg(item, owner));
        }
    }

    // Owner chains that come back to where they started, each once.
    void ownerCycles()
    {
        // Self-owners are left out here, as owners() reports them.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT Count_Id, Tag, Owner_Tag FROM CTrans "
                                               "WHERE COALESCE(Owner_Tag, 0) <> 0 AND Owner_Tag <> Tag "
                                               "ORDER BY Count_Id, Tag"));
        // more says whether q stands on an unread row; the inner loop takes one count's rows and
        // leaves q on the next count's first row.
        bool more = q.next();
        while (more) {
            const int id = q.value(0).toInt();
            QHash<qint64, qint64> owners;
            QList<qint64> tags;
            for (; more && q.value(0).toInt() == id; more = q.next()) {
                const qint64 tag = q.value(1).toLongLong();
                // With a repeated tag only its first row counts, so the map keeps one owner per
                // tag.
                if (!owners.contains(tag)) {
                    owners.insert(tag, q.value(2).toLongLong());
                    tags.append(tag);
                }
            }
            // An owner tag that is no transaction ends its chain, since the map has no entry for
            // it; only loops among existing rows are cycles.
            for (const QList<qint64> &cycle : Cycles(owners, tags)) {
                QStringList names;
                for (qint64 tag : cycle)
                    names << TransTagText(tag);
                names << names.first();
                add(id, QStringLiteral("owner cycle: %1").arg(names.join(QStringLiteral(" -> "))));
            }
        }
    }

    // Checks each link of an existing count, as orphanRows reports the rest: both ends must exist
    // and the direction must fit the transaction's type.
    void links()
    {
        QSqlQuery q = m_db.exec(QStringLiteral(
            "SELECT l.Count_Id, l.Trans_Tag, l.File_Tag, l.Input_Output_Flag, f.Tag IS NULL, t.Tag IS NULL, t.Type "
            "FROM CFilesLink l "
            "LEFT JOIN CFiles f ON f.Count_Id = l.Count_Id AND f.Tag = l.File_Tag "
            "LEFT JOIN CTrans t ON t.Count_Id = l.Count_Id AND t.Tag = l.Trans_Tag "
            "WHERE l.Count_Id IN (SELECT Id FROM CCounts) ORDER BY l.Count_Id, l.rowid"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            const QString link = QStringLiteral("link of %1 to %2")
                                     .arg(TransTagText(q.value(1).toLongLong()), FileTagText(q.value(2).toLongLong()));
            const QString flag = q.value(3).toString();
            const QString type = q.value(6).toString().trimmed();
            if (q.value(4).toBool())
                add(id, link + QStringLiteral(": the file does not exist"));
            // Direction and type are checked only when the transaction exists; a missing file does
            // not stop those checks.
            if (q.value(5).toBool())
                add(id, link + QStringLiteral(": the transaction does not exist"));
            else if (flag != code::LinkInput && flag != code::LinkOutput)
                add(id, link + QStringLiteral(": unknown direction \"%1\"").arg(flag));
            else if (type == code::TransGroup || (type == code::TransInput && flag == code::LinkOutput)
                     || (type == code::TransOutput && flag == code::LinkInput))
                add(id, link + QStringLiteral(": a %1 side does not fit a transaction of type \"%2\"")
                                   .arg(flag == code::LinkInput ? QStringLiteral("input") : QStringLiteral("output"),
                                        type));
        }
    }

    // For each transaction: checks its codes and ranges, compares its stored input and output FTR
    // counts with its links, recomputes its complexity and weight from its DET and FTR counts, and
    // adds its stored points to its count's sums.
    void transactions()
    {
        QSqlQuery q = m_db.exec(QStringLiteral(
            "SELECT t.Count_Id, t.Tag, t.Type, t.Change_Type, t.Complexity, t.FP_Val, t.Input_Det_Count, "
            "t.Input_File_Count, t.Output_Det_Count, t.Output_File_Count, "
            "(SELECT COUNT(*) FROM CFilesLink l WHERE l.Count_Id = t.Count_Id AND l.Trans_Tag = t.Tag "
            "AND l.Input_Output_Flag = 'I'), "
            "(SELECT COUNT(*) FROM CFilesLink l WHERE l.Count_Id = t.Count_Id AND l.Trans_Tag = t.Tag "
            "AND l.Input_Output_Flag = 'O') "
            "FROM CTrans t ORDER BY t.Count_Id, t.Tag"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            const QString tag = TransTagText(q.value(1).toLongLong());
            const QString type = q.value(2).toString().trimmed();
            transactionValues(id, tag, q);
            const int inFiles = q.value(7).toInt();
            const int outFiles = q.value(9).toInt();
            if (inFiles != q.value(10).toInt() || outFiles != q.value(11).toInt())
                add(id, QStringLiteral("transaction %1 counts %2 input and %3 output FTRs but has %4 and %5 links")
                            .arg(tag)
                            .arg(inFiles)
                            .arg(outFiles)
                            .arg(q.value(10).toInt())
                            .arg(q.value(11).toInt()));
            const int complexity = TransComplexity(InputCell(inFiles, q.value(6).toInt()),
                                                   OutputCell(outFiles, q.value(8).toInt()), type);
            checkFigures(id, QStringLiteral("transaction ") + tag, complexity, TransWeight(complexity, type),
                         q.value(4).toString(), q.value(5).toDouble());
            // Rows of counts that do not exist are still checked but add to no sums.
            if (auto it = m_counts.find(id); it != m_counts.end())
                it->sums.add(q.value(3).toString(), type == code::TransGroup, q.value(5).toDouble());
        }
    }

    // Does for files what transactions() does, with complexity from the RET and DET counts and a
    // type of internal or external.
    void files()
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT Count_Id, Tag, Type, Change_Type, Complexity, FP_Val, "
                                               "RET_Count, DET_Count FROM CFiles ORDER BY Count_Id, Tag"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            const QString item = QStringLiteral("file ") + FileTagText(q.value(1).toLongLong());
            checkCode(id, item + QStringLiteral(" type"), q.value(2).toString(), {code::FileInternal, code::FileExternal});
            checkCode(id, item + QStringLiteral(" change type"), q.value(3).toString(), kChangeTypes);
            checkRange(id, item, QStringLiteral("Tag"), q.value(1), 1, kMaxTag);
            checkRange(id, item, QStringLiteral("RET_Count"), q.value(6), 0, kMaxRets);
            checkRange(id, item, QStringLiteral("DET_Count"), q.value(7), 0, kMaxDets);
            const int complexity = CellComplexity(FileCell(q.value(6).toInt(), q.value(7).toInt()));
            checkFigures(id, QStringLiteral("file ") + FileTagText(q.value(1).toLongLong()), complexity,
                         FileWeight(complexity, q.value(2).toString().trimmed()), q.value(4).toString(),
                         q.value(5).toDouble());
            if (auto it = m_counts.find(id); it != m_counts.end())
                it->sums.add(q.value(3).toString(), false, q.value(5).toDouble());
        }
    }

    // Reads columns 1 to 3 and 6 to 9 of the transactions query.
    void transactionValues(int id, const QString &tag, const QSqlQuery &q)
    {
        const QString item = QStringLiteral("transaction ") + tag;
        checkCode(id, item + QStringLiteral(" type"), q.value(2).toString(),
                  {code::TransGroup, code::TransInput, code::TransOutput, code::TransInquiry});
        checkCode(id, item + QStringLiteral(" change type"), q.value(3).toString(), kChangeTypes);
        checkRange(id, item, QStringLiteral("Tag"), q.value(1), 1, kMaxTag);
        checkRange(id, item, QStringLiteral("Input_Det_Count"), q.value(6), 0, kMaxDets);
        checkRange(id, item, QStringLiteral("Input_File_Count"), q.value(7), 0, kMaxTag);
        checkRange(id, item, QStringLiteral("Output_Det_Count"), q.value(8), 0, kMaxDets);
        checkRange(id, item, QStringLiteral("Output_File_Count"), q.value(9), 0, kMaxTag);
    }

    // Reports a value outside lowest to highest, showing the stored text; a value that is not a
    // number converts to 0, so it fails only where 0 is out of range, as for a Tag.
    void checkRange(int id, const QString &item, const QString &column, const QVariant &value, qint64 lowest,
                    qint64 highest)
    {
        const qint64 v = value.toLongLong();
        if (v < lowest || v > highest)
            add(id, QStringLiteral("%1: %2 is %3, outside %4 to %5")
                        .arg(item, column, value.toString())
                        .arg(lowest)
                        .arg(highest));
    }

    // Every value of the saved tables is of its column's kind and every text
    // valid UTF-8: SQLite hands back whatever bytes were stored, which the
    // program would show, export and save again mangled.
    void storedValues()
    {
        // A server's columns hold only values of their type, in UTF-8.
        if (m_db.isServer())
            return;
        // Each permanent table is read in rowid order: its key columns first, then each column's
        // stored type and its bytes.
        for (const TableDef &table : AllTables()) {
            if (!table.permanent)
                continue;
            const QStringList keys = rowKeys(table.name);
            QStringList columns = keys;
            for (const ColumnDef &c : table.columns)
                columns << QStringLiteral("typeof(\"%1\"), CAST(\"%1\" AS BLOB)").arg(c.name);
            QSqlQuery q = m_db.exec(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), table.name));
            while (q.next()) {
                for (size_t c = 0; c < table.columns.size(); ++c) {
                    // Column c's type stands after the keys at keys.size() + 2c, with its bytes
                    // right after: in CFilesLink, with three keys, column 1's type is at 5 and its
                    // bytes at 6.
                    const int at = int(keys.size() + 2 * c);
                    const QString type = q.value(at).toString();
                    // Integer, real and null values pass. A text or blob is wrong in a column
                    // whose declared type is not TEXT, and in a TEXT column only when its bytes
                    // are not UTF-8.
                    const bool stored = type == QLatin1String("text") || type == QLatin1String("blob");
                    const bool numeric = SqlTypeName(table.columns[c].type) != QLatin1String("TEXT");
                    if (stored && (numeric || !IsValidUtf8(q.value(at + 1).toByteArray())))
                        add(q.value(0).toInt(), QStringLiteral("%1%2 %3")
                                                    .arg(rowText(table.name, q), table.columns[c].name,
                                                         numeric ? QStringLiteral("is not a number")
                                                                 : QStringLiteral("is not valid UTF-8 text")));
                }
            }
        }
    }

    // The columns naming a row of a saved table, its count's Id first.
    static QStringList rowKeys(const QString &table)
    {
        // The first key is always the count's Id, which storedValues passes to add from column 0.
        if (table == QLatin1String("CCounts"))
            return {QStringLiteral("Id")};
        if (table == QLatin1String("CFilesLink"))
            return {QStringLiteral("Count_Id"), QStringLiteral("Trans_Tag"), QStringLiteral("File_Tag")};
        return {QStringLiteral("Count_Id"), QStringLiteral("Tag")};
    }

    // Prefixes a problem with the row it is in; CCounts rows get no prefix, as the count Id
    // already names them.
    static QString rowText(const QString &table, const QSqlQuery &q)
    {
        if (table == QLatin1String("CTrans"))
            return QStringLiteral("transaction %1: ").arg(TransTagText(q.value(1).toLongLong()));
        if (table == QLatin1String("CFiles"))
            return QStringLiteral("file %1: ").arg(FileTagText(q.value(1).toLongLong()));
        if (table == QLatin1String("CFilesLink"))
            return QStringLiteral("link of %1 to %2: ")
                .arg(TransTagText(q.value(1).toLongLong()), FileTagText(q.value(2).toLongLong()));
        return {};
    }

    // The stored complexity must equal the code of the recomputed one, and the stored value must
    // be finite and exactly the weight.
    void checkFigures(int id, const QString &item, int complexity, int weight, const QString &storedComplexity,
                      double storedValue)
    {
        if (storedComplexity != ComplexityCode(complexity))
            add(id, QStringLiteral("%1 is stored with complexity \"%2\"; its counts give \"%3\"")
                        .arg(item, storedComplexity, ComplexityCode(complexity)));
        // NaN and infinities fail isfinite and are reported like any other mismatch.
        if (!std::isfinite(storedValue) || storedValue != double(weight))
            add(id, QStringLiteral("%1 is stored with %2 function points; its complexity gives %3")
                        .arg(item, QString::number(storedValue))
                        .arg(weight));
    }

    // Recomputes each count's adjusted total from the sums of its items, the factor of its current
    // characteristics and its Old_VAF, and reports any difference from FP_Val.
    void totals()
    {
        for (int id : m_order) {
            const CountRow &row = m_counts[id];
            const qint64 total = CountTotals(row.sums, ValueAdjustmentFactor(row.vaf), row.oldVaf).totalAdjusted;
            if (total != row.storedTotal)
                add(id, QStringLiteral("the catalogue shows %1 adjusted function points; the items give %2")
                            .arg(row.storedTotal)
                            .arg(total));
        }
    }

    Database &m_db;
    CheckResult m_result;
    // Count rows by Id; m_order keeps the Ids in the order they were read, which is Id order.
    QHash<int, CountRow> m_counts;
    QList<int> m_order;
};

} // namespace

// A new Checker for each call, so no results carry over from one check to the next.
CheckResult CheckDatabase(Database &db)
{
    return Checker(db).run();
}

} // namespace qm
