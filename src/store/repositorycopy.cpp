/*
 * Copies saved counts and their transactions, files and links from one database to another, and
 * opens the two ends of such a copy. CopyRepository reads the source inside a ReadSnapshot and
 * writes the target inside one Transaction. It first inserts the counts through a BatchInsert and
 * builds a map from old to new count numbers. It then copies CTrans, CFiles and CFilesLink rows
 * with Count_Id rewritten through that map. OpenRepository prepares a folder or server before the
 * copy, and the staging functions pair a server with a folder database.
 */
#include "store/repositorycopy.h"

#include "store/apperror.h"
#include "store/database.h"
#include "store/schema.h"

#include "store/serverlocation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace qm {

namespace {

// The source is read as one snapshot, so a writer there meanwhile cannot
// leave links without their count in the copy; it is only read, so the
// snapshot is let go without a commit.
class ReadSnapshot
{
public:
    // The server branch fixes one read-only view for every later select; the SQLite branch starts
    // a plain transaction.
    explicit ReadSnapshot(Database &db) : m_db(db)
    {
        m_db.exec(m_db.isServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                  : QStringLiteral("BEGIN"));
    }
    ~ReadSnapshot()
    {
        // The destructor must not throw, so a failed rollback is swallowed.
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
            // Nothing was written; the connection ends the snapshot anyway.
        }
    }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    // Held by reference: the snapshot must not outlive the database it reads.
    Database &m_db;
};

// The width of CCounts' Description column.
constexpr int kNameSize = 60;

// The name with the first free suffix " (2)", " (3)", ... cut to fit.
QString FreeName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(name))
        return name;
    // If "Plan" and "Plan (2)" are taken, this gives "Plan (3)". A 60-character name with " (2)"
    // keeps 56 characters plus the suffix.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        const QString candidate = name.left(kNameSize - int(suffix.size())) + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

// Rows go in many to a statement: to a server each statement is a round
// trip, which one row at a time would spend most of the copy on.
class BatchInsert
{
public:
    // CCounts has 32 columns, so a full statement binds 6400 values.
    static constexpr int kRows = 200;

    BatchInsert(Database &db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_columns(columns)
    {
    }

    void add(QVariantList row)
    {
        m_values.append(std::move(row));
        if (++m_rows == kRows)
            flush();
    }

    void flush()
    {
        if (m_rows == 0)
            return;
        // The full-size statement is prepared once and reused, while a short batch is prepared
        // anew. With 450 rows, two full flushes share m_fullQuery, and the last 50 rows prepare
        // m_partQuery.
        if (!m_full || m_rows != kRows) {
            QSqlQuery &target = m_rows == kRows ? m_fullQuery : m_partQuery;
            target = m_db.prepare(sql(m_rows));
            m_full = m_full || m_rows == kRows;
        }
        // Values were appended row by row, column by column, which matches the order of the
        // placeholders.
        QSqlQuery &query = m_rows == kRows ? m_fullQuery : m_partQuery;
        for (const QVariant &value : std::as_const(m_values))
            query.addBindValue(value);
        Database::execPrepared(query);
        m_values.clear();
        m_rows = 0;
    }

private:
    QString sql(int rows) const
    {
        // With columns a, b and two rows, this builds "INSERT INTO t (a, b) VALUES (?, ?), (?,
        // ?)".
        QStringList marks(m_columns.size(), QStringLiteral("?"));
        const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_table, m_columns.join(QStringLiteral(", ")), QStringList(rows, row).join(QStringLiteral(", ")));
    }

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
    int m_rows = 0;
    // Tells whether m_fullQuery has been prepared yet.
    bool m_full = false;
    QSqlQuery m_fullQuery;
    QSqlQuery m_partQuery;
};

} // namespace

RepositoryCopyResult CopyRepository(Database &from, Database &to, CopyMode mode,
                                    const std::function<void(int, int)> &progress)
{
    RepositoryCopyResult result;
    const bool merge = mode == CopyMode::Merge;
    // The snapshot is made before the transaction, so it is destroyed after it and its rollback
    // comes after the commit or abort.
    ReadSnapshot snapshot(from);
    Transaction tx(to);
    // These deletes belong to the same transaction as the inserts, so they take effect only with
    // the commit below.
    if (mode == CopyMode::Replace)
        for (const QString &table : {QStringLiteral("CFilesLink"), QStringLiteral("CFiles"), QStringLiteral("CTrans"),
                                     QStringLiteral("CCounts")})
            to.exec(QStringLiteral("DELETE FROM %1").arg(table));

    // Chosen inside the target's write transaction: another writer there
    // cannot take the same numbers or names before the commit.
    const int present = to.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts")).toInt();
    // After Replace has emptied the target, present is 0, so only IntoEmpty is refused here.
    if (present > 0 && !merge)
        throw StoreError(QStringLiteral("The target already holds %1 count(s); nothing was copied. Copy into an "
                                        "empty database, or merge the counts in.")
                             .arg(present));
    // In a merge the copies are numbered after the target's highest values: with a highest Id of
    // 40, the copies take 41, 42, and so on. Ext_Id is numbered the same way from its own maximum.
    const int idBase = merge ? to.scalar(QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM CCounts")).toInt() : 0;
    const qint64 extBase =
        merge ? to.scalar(QStringLiteral("SELECT COALESCE(MAX(Ext_Id), 0) FROM CCounts")).toLongLong() : 0;
    QSet<QString> names;
    for (QSqlQuery q = to.exec(QStringLiteral("SELECT Description FROM CCounts")); q.next();)
        names.insert(q.value(0).toString());

    // Used only as the total passed to progress.
    const int total = from.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts")).toInt();
    QHash<int, int> newIds; // source Id -> target Id
    {
        const QStringList columns = TableByName(QStringLiteral("CCounts")).columnNames();
        const int id = int(columns.indexOf(QStringLiteral("Id")));
        const int ext = int(columns.indexOf(QStringLiteral("Ext_Id")));
        const int name = int(columns.indexOf(QStringLiteral("Description")));
        const int parent = int(columns.indexOf(QStringLiteral("Copy_Count_Id")));
        BatchInsert insert(to, QStringLiteral("CCounts"), columns);
        QList<QVariantList> rows;
        // Ordered by Id, so merged numbers follow the source's order.
        QSqlQuery source = from.exec(QStringLiteral("SELECT %1 FROM CCounts ORDER BY Id").arg(columns.join(u", ")));
        while (source.next()) {
            QVariantList row;
            for (int c = 0; c < columns.size(); ++c)
                row << source.value(c);
            const int oldId = row[id].toInt();
            // Other modes keep the source number. In a merge, the third row read with idBase 40
            // gets 40 + 2 + 1 = 43.
            const int newId = merge ? idBase + int(rows.size()) + 1 : oldId;
            // A repeated source Id would map two counts to one, so the copy stops before anything
            // is committed.
            if (newIds.contains(oldId))
                throw StoreError(QStringLiteral("The source holds two counts numbered %1; nothing was copied. Run "
                                                "\"quillmark-cli check\" on it.")
                                     .arg(oldId));
            newIds.insert(oldId, newId);
            row[id] = newId;
            if (merge)
                row[ext] = extBase + rows.size() + 1;
            const QString wanted = row[name].toString();
            // names also holds the names given to earlier copies, so two source counts cannot end
            // up with the same name.
            const QString given = FreeName(wanted, names);
            if (given != wanted)
                result.renamed << QStringLiteral("%1 -> %2").arg(wanted, given);
            names.insert(given);
            row[name] = given;
            rows << row;
        }
        // Parents are known only once every count has its new number.
        for (QVariantList &row : rows) {
            // Only a merge renumbers parents; a parent that is not among the copied counts becomes
            // null. Without a merge, ids are kept, so parents stay valid as they are.
            if (merge && !row[parent].isNull())
                row[parent] = newIds.contains(row[parent].toInt()) ? QVariant(newIds.value(row[parent].toInt()))
                                                                   : QVariant();
            insert.add(row);
            ++result.counts;
            if (progress)
                progress(result.counts, total);
        }
        // Writes the last partial batch.
        insert.flush();
    }

    // The items and links of each count follow it under its new number; the
    // links in the order they were made.
    const QString linkOrder = QStringLiteral("rowid");
    for (const auto &[table, order] :
         {std::pair{QStringLiteral("CTrans"), QStringLiteral("Count_Id, Tag")},
          std::pair{QStringLiteral("CFiles"), QStringLiteral("Count_Id, Tag")},
          std::pair{QStringLiteral("CFilesLink"), linkOrder}}) {
        const QStringList columns = TableByName(table).columnNames();
        const int count = int(columns.indexOf(QStringLiteral("Count_Id")));
        BatchInsert insert(to, table, columns);
        QSqlQuery source =
            from.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(u", "), table, order));
        while (source.next()) {
            // A row's owner is looked up by the position of Count_Id among the schema's columns.
            const int owner = source.value(count).toInt();
            // Rows of no count are left behind, as a save would leave them.
            if (!newIds.contains(owner))
                continue;
            QVariantList row;
            row.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c)
                row << (c == count ? QVariant(newIds.value(owner)) : source.value(c));
            insert.add(std::move(row));
        }
        insert.flush();
    }
    // Until this commit, a failure leaves the target without any of the copied or deleted rows.
    tx.commit();
    return result;
}

void OpenRepository(Database &db, const QString &location, bool target)
{
    if (IsServerLocation(location)) {
        db.openServer(location);
        // Only a target gets the tables, and only when the server database is empty. Either way
        // the repository and its version are then checked.
        if (target && IsEmptyServerDatabase(db))
            CreateServerSchema(db);
        RequireServerRepository(db);
        return;
    }
    const QString file = QDir(location).filePath(kDatabaseFileName);
    // A source folder without a database file is not created; it is left to fail when opened.
    if (target && !QFileInfo::exists(file)) {
        if (!QDir().mkpath(location))
            throw FileError(QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(location)));
        CreateEmptyDatabaseFile(file);
    }
    db.open(location);
    // Makes SQLite wait up to 30 seconds for another connection's lock instead of failing at once.
    db.exec(QStringLiteral("PRAGMA busy_timeout = 30000"));
    RequireSoundSchema(db);
}

RepositoryCopyResult StageServerRepository(Database &server, const QString &stageFolder)
{
    // The connection name includes the server object's address, so it differs from the name used
    // by any other server object's staging.
    Database local(QStringLiteral("QM_STAGE_%1").arg(quintptr(&server)));
    OpenRepository(local, stageFolder, true);
    // The stage database was just created empty, so IntoEmpty applies, and no progress is
    // reported.
    return CopyRepository(server, local, CopyMode::IntoEmpty);
}

RepositoryCopyResult UnstageIntoServer(const QString &stageFolder, Database &server, CopyMode mode)
{
    Database restored(QStringLiteral("QM_UNSTAGE_%1").arg(quintptr(&server)));
    // Passing false means the folder must already hold the restored database.
    OpenRepository(restored, stageFolder, false);
    return CopyRepository(restored, server, mode);
}

} // namespace qm
