/*
 * Supports tests that need a real database. It provides a temporary SQLite file, fresh databases
 * on the PostgreSQL server named by QM_TEST_PG, triggers that make writes fail on either back end,
 * deliberate corruption of a SQLite table page, and a check for usable fonts. The failing trigger
 * always uses the fixed name qm_test_fail, so each create needs its drop before another create.
 */
#include "testdatabase.h"

#include "store/database.h"
#include "store/schema.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace qm::test {

TestDatabaseDir::TestDatabaseDir()
{
    // The empty database file is created only when the directory could be made.
    if (m_dir.isValid())
        CreateEmptyDatabaseFile(m_dir.filePath(kDatabaseFileName));
}

namespace {

QString ServerDatabase(const QString &name)
{
    // Swaps the database part of the QM_TEST_PG URL for the given name. A URL without the exact
    // ":///quillmark_test?" text comes back unchanged.
    return qEnvironmentVariable("QM_TEST_PG").replace(QStringLiteral(":///quillmark_test?"),
                                                       QStringLiteral(":///%1?").arg(name));
}

} // namespace

QString FreshServerDatabase(const QString &name)
{
    if (qEnvironmentVariableIsEmpty("QM_TEST_PG")) {
        qWarning("QM_TEST_PG is not set: run this test through ctest, which starts the private server");
        return {};
    }
    // Drops and recreates the database through the postgres maintenance database, because
    // PostgreSQL cannot drop or create a database over a connection to that same database.
    Database admin(QStringLiteral("pg_admin"));
    admin.openServer(ServerDatabase(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    admin.close();
    return ServerDatabase(name);
}

void DropServerDatabase(const QString &name)
{
    if (qEnvironmentVariableIsEmpty("QM_TEST_PG"))
        return;
    Database admin(QStringLiteral("pg_admin"));
    admin.openServer(ServerDatabase(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
}

void CreateFailingTrigger(Database &db, const QString &table, const QString &event, const QString &when,
                          const QString &message)
{
    if (!db.isServer()) {
        // SQLite's TEMP trigger aborts the statement with the message; a non-empty when adds a
        // WHEN condition.
        db.exec(QStringLiteral("CREATE TEMP TRIGGER qm_test_fail BEFORE %1 ON %2 %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, message));
        return;
    }
    // On the server the trigger needs a plpgsql function. Dropping that function with CASCADE in
    // DropFailingTrigger also removes the trigger.
    db.exec(QStringLiteral("CREATE FUNCTION qm_test_fail() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION '%1'; END $$")
                .arg(message));
    db.exec(QStringLiteral("CREATE TRIGGER qm_test_fail BEFORE %1 ON %2 FOR EACH ROW %3 EXECUTE FUNCTION qm_test_fail()")
                .arg(event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
}

void DropFailingTrigger(Database &db)
{
    db.exec(db.isServer() ? QStringLiteral("DROP FUNCTION qm_test_fail() CASCADE")
                          : QStringLiteral("DROP TRIGGER qm_test_fail"));
}

bool DamageTablePage(const QString &databaseFile, const QString &table)
{
    const QString name = QStringLiteral("qm_damage");
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        // The connection lives in this inner scope, so the database and query handles are
        // destroyed before removeDatabase is called for that connection name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        const bool open = db.open();
        QSqlQuery q(db);
        if (open && q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            pageSize = q.value(0).toLongLong();
        if (open && q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"))) {
            q.addBindValue(table);
            if (q.exec() && q.next())
                page = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(name);
    QFile file(databaseFile);
    const QByteArray garbage(64, '\xff');
    // Pages are numbered from 1, so page 3 with 4096-byte pages starts at byte 8192. Page 1 is
    // refused, and any failed step returns false.
    return page > 1 && pageSize > 0 && file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize)
           && file.write(garbage) == garbage.size();
}

bool HasRealFont()
{
    // Without a QGuiApplication the font database is not queried, and the check passes.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    return !QFontDatabase::families().isEmpty();
}

} // namespace qm::test
