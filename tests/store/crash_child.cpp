// The child the crash test kills: one writing operation on a database
// folder, run to its end unless the parent kills it first. The writers'
// test runs several at once: with --private each keeps its working copy in
// tables of its own connection, as the command line does, and a save
// prints the number it stored. "edit" is the program with a count open: it
// holds the folder, opens the count, renames its first transaction, prints
// "ready" and waits to be killed.

#include "store/apperror.h"
#include "store/appstate.h"
#include "store/database.h"
#include "store/folderlock.h"
#include "store/maintenance.h"
#include "store/tablecopy.h"
#include "store/workingcopy.h"

#include <QCoreApplication>

#include <QThread>

#include <cstdio>

// crash_child FOLDER OPERATION COUNT_ID [--private] [--name COPY_NAME]
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool privateTables = args.removeAll(QStringLiteral("--private")) > 0;
    QString copyName = QStringLiteral("Crash copy");
    if (const qsizetype at = args.indexOf(QStringLiteral("--name")); at > 0 && at + 1 < args.size()) {
        copyName = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 4)
        return 1;
    try {
        qm::Database db;
        db.open(args[1]);
        // Writers that start together wait for each other, as the command
        // line does.
        db.exec(QStringLiteral("PRAGMA busy_timeout = 60000"));
        if (privateTables)
            qm::MakeWorkingTablesPrivate(db);
        qm::AppState state;
        qm::WorkingCopy copy(db, state);
        const QString op = args[2];
        const int id = args[3].toInt();
        if (op == QLatin1String("edit")) {
            qm::DatabaseFolderLock folder;
            if (folder.take(args[1], qm::DatabaseFolderLock::Mode::Shared) != qm::DatabaseFolderLock::Result::Taken)
                return 4;
            copy.LoadWorkingCopy(id);
            db.exec(QStringLiteral("UPDATE Trans SET Description = 'Unsaved edit' "
                                   "WHERE rowid = (SELECT MIN(rowid) FROM Trans)"));
            std::printf("ready\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(60);
        } else if (op == QLatin1String("delete")) {
            copy.DeleteCount(id);
        } else if (op == QLatin1String("compact")) {
            qm::CompactPermanentTables(db, {});
        } else {
            copy.LoadWorkingCopy(id);
            state.currentCountId = id;
            state.changeCount = 1;
            const qm::SaveOutcome outcome =
                op == QLatin1String("save") ? copy.SaveWorkingCopy() : copy.SaveWorkingCopyAs("E", copyName);
            if (!outcome.saved())
                return 2;
            std::printf("%d\n", state.currentCountId);
        }
    } catch (const qm::AppError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 3;
    }
    return 0;
}
