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
    if (m_dir.isValid())
        CreateEmptyDatabaseFile(m_dir.filePath(kDatabaseFileName));
}

namespace {

QString ServerDatabase(const QString &name)
{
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

bool DamageTablePage(const QString &databaseFile, const QString &table)
{
    const QString name = QStringLiteral("qm_damage");
    qint64 page = 0;
    qint64 pageSize = 0;
    {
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
    return page > 1 && pageSize > 0 && file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize)
           && file.write(garbage) == garbage.size();
}

bool HasRealFont()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    return !QFontDatabase::families().isEmpty();
}

} // namespace qm::test
