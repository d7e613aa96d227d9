#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>

namespace qm {

// Owns one named connection: to the SQLite file of a database folder, or to
// a PostgreSQL server. Every statement is prepared with bound values and
// checked; a failure throws StoreError with the driver's text.
class Database
{
public:
    enum class Dialect { Sqlite, Postgres };

    static inline const QString kConnectionName = QStringLiteral("APPFPDB");
    // Page cache of each connection, in KiB.
    static constexpr int kCacheKiB = 64 * 1024;

    explicit Database(const QString &connectionName = kConnectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Connects to the database file of a database folder. The folder must
    // already hold one: a missing file is an error, never silently created.
    void open(const QString &directory);
    // Opens a database file directly (create allows a new file).
    void openFile(const QString &filePath, bool create = false);
    // Connects to a server location (a postgresql:// URI). Failures say
    // what failed (the address, the host, the log-in, the database) and
    // never show a password.
    // password, when given, stands for one the URI does not hold (one the
    // user typed, kept only in memory).
    void openServer(const QString &uri, const QString &password = {});
    // The last openServer failed because the server wants a password it was
    // not given, or refused the one given.
    bool logInRefused() const { return m_logInRefused; }
    void close();

    Dialect dialect() const { return m_dialect; }
    bool isServer() const { return m_dialect == Dialect::Postgres; }
    // The server location without its password; empty for a folder.
    QString serverLocation() const { return m_server; }

    bool isOpen() const;
    QString directory() const { return m_directory; }
    QString filePath() const { return m_filePath; }
    // "path=" and the folder, the connection's one parameter.
    QString parameter() const;
    QString connectionName() const { return m_name; }
    QSqlDatabase handle() const;

    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    QSqlQuery prepare(const QString &sql);
    static void execPrepared(QSqlQuery &query);
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // False once the file at the path is no longer the one this connection
    // opened (a restore renamed another over it): writing then would go into
    // a file nobody will read again.
    bool stillAtItsPath() const;

    // Cursors and queries register here so they can all be closed at once
    // (before reconnecting, compacting or after a fatal error).
    int addCloseHook(std::function<void()> hook);
    void removeCloseHook(int id);
    void closeAllCursors();

    // Tables held by open cursors: an exclusive open is refused while any
    // other cursor uses the table, and any open while one holds it
    // exclusively. Throws StoreError when refused.
    void acquireTable(const QString &table, bool exclusive);
    void releaseTable(const QString &table, bool exclusive);
    int tableUsers(const QString &table) const;

private:
    struct TableUse
    {
        int users = 0;
        bool exclusive = false;
    };

    QString m_name;
    Dialect m_dialect = Dialect::Sqlite;
    QString m_server;
    bool m_logInRefused = false;
    QString m_directory;
    QString m_filePath;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    std::map<int, std::function<void()>> m_closeHooks;
    int m_nextHook = 1;
    std::map<QString, TableUse> m_tableUse; // keyed by lower-case name
};

inline const QString kDatabaseReplaced = QStringLiteral(
    "The database file was replaced (by a restore) after it was opened. Nothing was written: close and "
    "open the database again.");

// Takes the write lock at once (BEGIN IMMEDIATE) and refuses, with
// kDatabaseReplaced, a connection whose file was replaced. Rolls back
// unless committed, so an interrupted write leaves the database as it was
// before the first statement.
class Transaction
{
public:
    // The key of the server's advisory lock that serialises writers.
    static constexpr qint64 kServerWriteLock = 0x51554d4b; // "QUMK"

    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

// A read of several statements that sees the database as it stood at its
// first: another program's save cannot come between them. SQLite holds its
// shared lock to the end (a writer's commit waits for it); a server reads
// from one snapshot. Nothing is written; ends when it goes out of scope.
class ReadTransaction
{
public:
    explicit ReadTransaction(Database &db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database &m_db;
};

} // namespace qm
