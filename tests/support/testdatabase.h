#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qm {
class Database;
}

namespace qm::test {

// A database folder in a temporary directory, made by the schema code.
class TestDatabaseDir
{
public:
    TestDatabaseDir();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A fresh, empty database on the test server (QM_TEST_PG, set by ctest,
// which starts a private server), made through the server's maintenance
// database; its location, or empty when there is no server to use.
QString FreshServerDatabase(const QString &name);
// Drops it again; nothing may be connected to it.
void DropServerDatabase(const QString &name);

// A trigger that refuses every row of event ("INSERT", "UPDATE",
// "DELETE") on table, where when (a condition on NEW or OLD) holds, with
// message: a write failing part-way, in either kind of database.
void CreateFailingTrigger(Database &db, const QString &table, const QString &event, const QString &when,
                          const QString &message);
void DropFailingTrigger(Database &db);

// Spoils the first page of a table in a database file and leaves its
// schema alone: the file still opens with every table, but SQLite's
// integrity check fails. False when the file or table is not there.
bool DamageTablePage(const QString &databaseFile, const QString &table);

// Fails the running test unless a real font is installed: without one every
// text renders as empty boxes and picture checks pass for the wrong reason.
bool HasRealFont();

} // namespace qm::test
