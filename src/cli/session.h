#pragma once

// What every command of the command-line tool shares: the exit codes, the
// error that carries one, the database folder and a connection whose
// working tables are its own.

#include "store/appstate.h"
#include "store/database.h"
#include "store/workingcopy.h"

#include <QString>
#include <QStringList>

namespace qm::cli {

enum ExitCode { ExitOk = 0, ExitUsage = 1, ExitRefused = 2, ExitFailure = 3 };

// Ends a command with its message on stderr and the exit code.
struct CliError
{
    int code = ExitFailure;
    QString message;
};

// A saved count as the catalogue row gives it.
struct CountRow
{
    int id = 0;
    qint64 extId = 0;
    QString system;
    QString type;
    QString status;
    QString description;
    qint64 adjustedTotal = 0;
    int parentId = 0;
    QString created;
    QString updated;
    QString createdBy;
};

// The folder given by --db, or else the one in the settings entry; checked
// to hold a database. Throws CliError.
QString DatabaseFolder(const QString &option);

// Connects db to a location (a folder or a server) checked as every command
// checks its database; a folder without a database may be a target (of a
// copy or a restore), and then gets a new, empty one. Throws CliError.
void OpenLocation(Database &db, const QString &location, bool target);

// Refuses (exit status 2) an output file that is a file of the database
// folder, by whatever path or link it is named.
void RefuseDatabaseTarget(const QString &path, const QString &folder);

class Session
{
public:
    // Whether a database whose tables are damaged is opened: only the check,
    // which reports what is wrong, reads one.
    enum class Schema { MustBeSound, MayBeDamaged };

    // Opens the folder's database, refusing a damaged one unless told.
    // Writing commands wait this long for a database another process is
    // writing.
    explicit Session(const QString &folder, int busyMilliseconds = 30000, Schema schema = Schema::MustBeSound);
    ~Session();

    Database &db() { return m_db; }
    AppState &state() { return m_state; }
    WorkingCopy &workingCopy() { return m_workingCopy; }
    QString folder() const { return m_folder; }
    // What is wrong with the tables; empty for a sound database.
    const QStringList &schemaProblems() const { return m_schemaProblems; }

    QList<CountRow> Counts();
    // By number ("C00000007" or 7) or by exact description. Throws a
    // refusal naming the candidates when there is no single count.
    CountRow Resolve(const QString &reference);
    // The same for a command whose status 2 says something of the counts
    // (they differ, findings): a count not found is a wrong argument (1).
    CountRow ResolveArgument(const QString &reference);

private:
    void openServer(int busyMilliseconds);

    QString m_folder;
    QStringList m_schemaProblems;
    Database m_db;
    AppState m_state;
    WorkingCopy m_workingCopy;
};

// Runs a piece of work that may throw the store's errors, turning them into
// a CliError a user can read.
void ThrowStoreFailure(const QString &what, const QString &detail);

} // namespace qm::cli
