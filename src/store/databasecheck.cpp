/*
 * Decides whether a file is a sound database of this program by opening it read-only on a
 * connection of its own, checking that each schema table has its columns, then running SQLite's
 * integrity check; the first failing step ends the check with false.
 */
#include "store/databasecheck.h"

#include "store/schema.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace qm {

namespace {

bool hasTables(QSqlDatabase &db)
{
    for (const TableDef &table : AllTables()) {
        QSqlQuery q(db);
        // PRAGMA takes no bound values; the names are the schema's own.
        if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name)))
            return false;
        QStringList columns;
        while (q.next())
            columns << q.value(1).toString();
        for (const QString &column : table.columnNames())
            if (!columns.contains(column, Qt::CaseInsensitive))
                return false;
    }
    return true;
}

// Damaged pages can sit in tables the schema check never reads.
bool isSound(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // integrity_check(1) reports at most one problem, and a single "ok" row means none was found.
    return q.exec(QStringLiteral("PRAGMA integrity_check(1)")) && q.next()
           && q.value(0).toString() == QLatin1String("ok");
}

} // namespace

bool IsQuillmarkDatabaseFile(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return false;
    static QAtomicInt serial;
    // A counter shared by every call gives each check a distinct connection name, so checks never
    // clash with each other or with the connection in use.
    const QString name = QStringLiteral("qm_check_%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = db.open() && hasTables(db) && isSound(db);
        db.close();
    }
    // The QSqlDatabase copy has gone out of scope above, so Qt can remove the connection without
    // it still being in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace qm
