#include "store/database.h"

#include "store/apperror.h"
#include "store/schema.h"
#include "store/serverlocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sys/stat.h>

namespace qm {

namespace {

bool FileIdentity(const QString &path, quint64 &device, quint64 &inode)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    return true;
}

// What a failure of SQLite means for the user and what to do about it, by
// its primary result code; empty for failures with nothing to add.
QString explanation(const QSqlError &e, const QString &filePath)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return {};
    const QString file = filePath.isEmpty() ? QStringLiteral("The database file")
                                            : QStringLiteral("The database file %1").arg(QDir::toNativeSeparators(filePath));
    switch (code) {
    case 8: // SQLITE_READONLY
        return file + QStringLiteral(" cannot be written to: the file or its folder is read-only, or its disk is "
                                     "mounted read-only. Nothing was changed. Ask for write access to the folder, "
                                     "or choose another database location.");
    case 13: // SQLITE_FULL
        return QStringLiteral("The disk that holds %1 is full. Nothing was changed. Free some space and try again.")
            .arg(filePath.isEmpty() ? QStringLiteral("the database") : QDir::toNativeSeparators(filePath));
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return file + QStringLiteral(" is damaged. Restore the database from a backup (Database, Restore "
                                     "Database...); \"quillmark-cli check\" lists what is wrong.");
    case 10: // SQLITE_IOERR
        return file + QStringLiteral(" could not be read or written: the disk or network share failed. Check it "
                                     "and try again.");
    case 14: // SQLITE_CANTOPEN
        return file + QStringLiteral(" cannot be opened: check that its folder exists and may be read.");
    default:
        return {};
    }
}

// The same for a server, by the SQLSTATE it reports; where names it.
QString serverExplanation(const QSqlError &e, const QString &where)
{
    const QString state = e.nativeErrorCode();
    const QString server = where.isEmpty() ? QStringLiteral("The server") : QStringLiteral("The server ") + where;
    if (state == QLatin1String("25006"))
        return server + QStringLiteral(" takes no changes at present (the database is read-only, or a standby "
                                       "copy). Nothing was changed.");
    if (state == QLatin1String("42501"))
        return server + QStringLiteral(" refused the change: your user has no right to it. Nothing was changed. "
                                       "Ask its administrator for the rights the README lists.");
    if (state == QLatin1String("55P03"))
        return QStringLiteral("Another analyst's save on the server did not finish in time. Nothing was "
                              "changed. Try again in a moment.");
    if (state == QLatin1String("53100"))
        return server + QStringLiteral(" has no disk space left. Nothing was changed. Tell its administrator.");
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return QStringLiteral("The connection to the server was lost. Nothing was changed by the step that "
                              "failed. Open the database again (Database, Open Recent) once the server is back.");
    return {};
}

// filePath, or for a server its location, is named in the explanation.
QString errorText(const QSqlError &e, const QString &filePath = {}, bool server = false)
{
    const QString driver = e.driverText();
    const QString db = e.databaseText();
    QString text;
    if (driver.isEmpty())
        text = db;
    else if (db.isEmpty() || db == driver)
        text = driver;
    else
        text = driver + QStringLiteral(": ") + db;
    const QString meaning = server ? serverExplanation(e, filePath) : explanation(e, filePath);
    return meaning.isEmpty() ? text : meaning + QStringLiteral("\n(") + text + QLatin1Char(')');
}

} // namespace

Database::Database(const QString &connectionName) : m_name(connectionName) {}

Database::~Database()
{
    close();
}

void Database::open(const QString &directory)
{
    const QString path = QDir(directory).filePath(kDatabaseFileName);
    if (!QFileInfo(path).isFile())
        throw StoreError(QStringLiteral("Database file %1 not found").arg(QDir::toNativeSeparators(path)));
    openFile(path, false);
    m_directory = directory;
}

void Database::openFile(const QString &filePath, bool create)
{
    close();
    if (!create && !QFileInfo(filePath).isFile())
        throw StoreError(QStringLiteral("Database file %1 not found").arg(filePath));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString text = errorText(db.lastError(), filePath);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw StoreError(text);
        }
    }
    m_filePath = filePath;
    m_directory = QFileInfo(filePath).absolutePath();
    if (!FileIdentity(filePath, m_device, m_inode))
        m_device = m_inode = 0;
    // A rollback journal leaves no extra file beside the database once closed;
    // with every commit synced through the journal and the database file, a
    // crash or power cut leaves either the old or the new state, never half.
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // SQLite's default cache of 2 MB holds a fraction of a large count's
    // indexes: saving one then spends its time re-reading index pages. The
    // cache grows only as pages are used, so a small database costs nothing.
    exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKiB));
}

namespace {

// What a failed connection to a server means, from libpq's own words.
bool IsLogInRefusal(const QString &driverText)
{
    const QString text = driverText.toLower();
    return text.contains(QLatin1String("authentication failed")) || text.contains(QLatin1String("no password supplied"));
}

QString ServerConnectFailure(const QString &location, const ServerAddress &address, const QString &driverText)
{
    const QString text = driverText.toLower();
    const QString where = address.host.isEmpty() ? QStringLiteral("the local server") : address.host;
    QString meaning;
    if (IsLogInRefusal(driverText) || text.contains(QLatin1String("role \"")))
        meaning = QStringLiteral("The server %1 refused the log-in%2. Check the user name, and the password in "
                                 "~/.pgpass, the service file or PGPASSWORD (Quillmark never stores one).")
                      .arg(where, address.user.isEmpty() ? QString() : QStringLiteral(" of ") + address.user);
    else if (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist")))
        meaning = QStringLiteral("The server %1 has no database \"%2\". Create it (createdb), then prepare it "
                                 "with \"quillmark-cli init --db %3\".")
                      .arg(where, address.database, location);
    else if (text.contains(QLatin1String("could not translate host name"))
             || text.contains(QLatin1String("connection refused")) || text.contains(QLatin1String("no such file"))
             || text.contains(QLatin1String("timeout")) || text.contains(QLatin1String("no route"))
             || text.contains(QLatin1String("could not connect")) || text.contains(QLatin1String("is the server running")))
        meaning = QStringLiteral("The server %1 could not be reached. Check the address, that the server runs, "
                                 "and the network.")
                      .arg(where);
    else if (text.contains(QLatin1String("ssl")) || text.contains(QLatin1String("certificate")))
        meaning = QStringLiteral("The secure connection to the server %1 failed. Check sslmode and the "
                                 "certificates.")
                      .arg(where);
    else
        meaning = QStringLiteral("The server %1 could not be connected to.").arg(where);
    return meaning + QStringLiteral("\n(") + driverText.trimmed() + QLatin1Char(')');
}

} // namespace

void Database::openServer(const QString &uri, const QString &password)
{
    close();
    m_logInRefused = false;
    ServerAddress address = ParseServerLocation(uri);
    if (!password.isEmpty())
        address.password = password;
    const QString shown = LocationWithoutPassword(uri);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw StoreError(QStringLiteral("This installation cannot reach PostgreSQL servers: the Qt driver for "
                                        "PostgreSQL (libqt6sql6-psql) is missing."));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(address.host);
        if (address.port > 0)
            db.setPort(address.port);
        db.setDatabaseName(address.database);
        db.setUserName(address.user);
        db.setPassword(address.password);
        QStringList options;
        if (!address.options.isEmpty())
            options << address.options;
        options << QStringLiteral("application_name=quillmark");
        db.setConnectOptions(options.join(QLatin1Char(';')));
        if (!db.open()) {
            const QString driverText = db.lastError().databaseText().isEmpty() ? db.lastError().text()
                                                                                : db.lastError().databaseText();
            m_logInRefused = IsLogInRefusal(driverText);
            const QString text = ServerConnectFailure(shown, address, driverText);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw StoreError(text);
        }
    }
    m_dialect = Dialect::Postgres;
    m_server = shown;
    m_directory.clear();
    m_filePath.clear();
    m_device = m_inode = 0;
    // Dates and texts as the program writes and compares them.
    exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    // The server's notices (a drop of what is not there) are no news.
    exec(QStringLiteral("SET client_min_messages = warning"));
    // A writer waits for another as long as the command line waits on a
    // folder's database, then says so instead of hanging.
    exec(QStringLiteral("SET lock_timeout = '30s'"));
}

void Database::close()
{
    closeAllCursors();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_filePath.clear();
    m_server.clear();
    m_dialect = Dialect::Sqlite;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QString Database::parameter() const
{
    return QStringLiteral("path=") + m_directory;
}

bool Database::stillAtItsPath() const
{
    quint64 device = 0;
    quint64 inode = 0;
    if (m_inode == 0 || m_filePath.isEmpty())
        return true; // nothing known to compare (a file made by this open)
    return FileIdentity(m_filePath, device, inode) && device == m_device && inode == m_inode;
}

QSqlDatabase Database::handle() const
{
    if (!isOpen())
        throw StoreError(QStringLiteral("The database is not connected"));
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Database::prepare(const QString &sql)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError(errorText(q.lastError(), isServer() ? m_server : m_filePath, isServer()) + QStringLiteral(" [")
                         + sql + QStringLiteral("]"));
    return q;
}

void Database::execPrepared(QSqlQuery &query)
{
    if (!query.exec())
        throw StoreError(errorText(query.lastError(), {},
                                   query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL));
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    // A server prepares only queries and data statements; a statement with
    // nothing to bind (SET, CREATE, LOCK) runs as it is.
    if (isServer() && values.isEmpty()) {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw StoreError(errorText(q.lastError(), m_server, true) + QStringLiteral(" [") + sql + QStringLiteral("]"));
        return q;
    }
    QSqlQuery q = prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw StoreError(errorText(q.lastError(), isServer() ? m_server : m_filePath, isServer()));
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

int Database::addCloseHook(std::function<void()> hook)
{
    const int id = m_nextHook++;
    m_closeHooks.emplace(id, std::move(hook));
    return id;
}

void Database::removeCloseHook(int id)
{
    m_closeHooks.erase(id);
}

void Database::closeAllCursors()
{
    // A hook may remove itself while closing: walk a copy.
    const auto hooks = m_closeHooks;
    for (const auto &[id, hook] : hooks)
        hook();
}

void Database::acquireTable(const QString &table, bool exclusive)
{
    TableUse &use = m_tableUse[table.toLower()];
    if (use.exclusive || (exclusive && use.users > 0)) {
        if (use.users == 0)
            m_tableUse.erase(table.toLower());
        throw StoreError(QStringLiteral("Table is busy: %1 is in use").arg(table));
    }
    ++use.users;
    use.exclusive = exclusive;
}

void Database::releaseTable(const QString &table, bool exclusive)
{
    const auto it = m_tableUse.find(table.toLower());
    if (it == m_tableUse.end())
        return;
    if (exclusive)
        it->second.exclusive = false;
    if (--it->second.users <= 0)
        m_tableUse.erase(it);
}

int Database::tableUsers(const QString &table) const
{
    const auto it = m_tableUse.find(table.toLower());
    return it == m_tableUse.end() ? 0 : it->second.users;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    // IMMEDIATE takes the write lock at once (waiting out the busy timeout
    // for another writer), so whatever is read inside, numbers and names
    // above all, cannot change before the commit. A deferred BEGIN would let
    // two writers read the same free number and both write it.
    QSqlQuery begin(m_db.handle());
    if (m_db.isServer()) {
        // On a server every writer takes one transaction-long lock first,
        // so numbers and names are chosen by one writer at a time, as
        // SQLite's write lock does; readers are never held up by it.
        if (!begin.exec(QStringLiteral("BEGIN")))
            throw StoreError(errorText(begin.lastError(), m_db.serverLocation(), true));
        if (!begin.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kServerWriteLock))) {
            const QString text = errorText(begin.lastError(), m_db.serverLocation(), true);
            // No destructor runs for a constructor that throws: the failed
            // transaction would hold the connection until it ended.
            QSqlQuery rollback(m_db.handle());
            rollback.exec(QStringLiteral("ROLLBACK"));
            throw StoreError(text);
        }
        return;
    }
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw StoreError(errorText(begin.lastError(), m_db.filePath()));
    // Checked with the lock held: a restore replaces the file only while it
    // holds the lock itself.
    if (!m_db.stillAtItsPath()) {
        QSqlQuery rollback(m_db.handle());
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw StoreError(kDatabaseReplaced);
    }
}

Transaction::~Transaction()
{
    if (!m_done && m_db.isOpen()) {
        QSqlQuery rollback(m_db.handle());
        rollback.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit()
{
    QSqlQuery commit(m_db.handle());
    if (!commit.exec(QStringLiteral("COMMIT")))
        throw StoreError(errorText(commit.lastError(), m_db.isServer() ? m_db.serverLocation() : m_db.filePath(),
                                   m_db.isServer()));
    m_done = true;
}

ReadTransaction::ReadTransaction(Database &db) : m_db(db)
{
    QSqlQuery begin(m_db.handle());
    const QString sql = m_db.isServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                        : QStringLiteral("BEGIN");
    if (!begin.exec(sql))
        throw StoreError(errorText(begin.lastError(), m_db.isServer() ? m_db.serverLocation() : m_db.filePath(),
                                   m_db.isServer()));
}

ReadTransaction::~ReadTransaction()
{
    if (m_db.isOpen()) {
        QSqlQuery end(m_db.handle());
        end.exec(QStringLiteral("ROLLBACK"));
    }
}

} // namespace qm
