// Backup and restore of the database folder with the archive component,
// set up as the catalogue's commands set it up.

#include "backup/archiveformat.h"
#include "backup/backupfile.h"
#include "backup/databasebackup.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "store/apperror.h"
#include "store/databasecheck.h"
#include "store/folderlock.h"
#include "store/outputfile.h"
#include "store/programlock.h"
#include "store/repositorycopy.h"
#include "store/restorefiles.h"
#include "store/schema.h"
#include "store/serverlocation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace qm::cli {

namespace {

// Progress on a terminal only: a script's log gets the result, not the
// percentages.
void ShowProgress(TBackupFile &component, const QString &verb)
{
    if (!isatty(STDERR_FILENO))
        return;
    component.OnProgress = [verb](TBackupFile &, const QString &fileName, int percent, bool &) {
        std::fprintf(stderr, "\r%s %s %3d%%", qPrintable(verb), qPrintable(QFileInfo(fileName).fileName()), percent);
        if (percent >= 100)
            std::fprintf(stderr, "\n");
    };
}

// A volume holds at least one whole block and its framing.
constexpr qint64 kSmallestVolume = archive::kVolumeReserve + 5;

struct ComponentError
{
    int code = 0;
    QString text;
};

void CatchErrors(TBackupFile &component, ComponentError &error)
{
    component.OnError = [&error](TBackupFile &, int code, const QString &text) {
        error.code = code;
        error.text = text;
    };
    // Every further volume is the next numbered file: nobody swaps disks.
    component.OnNeedDisk = [](TBackupFile &, quint16, bool &goOn) { goOn = true; };
}

// Reading, a further volume is the next numbered file beside the archive;
// with nobody to fetch it, a missing one ends the restore.
void FindVolumes(TBackupFile &component, const QString &archive, QString &missing)
{
    component.OnNeedDisk = [archive, &missing](TBackupFile &, quint16 disk, bool &goOn) {
        const QString next = archive::VolumeFileName(archive, archive::VolumeDigits(disk).right(3));
        goOn = QFileInfo(next).isFile();
        if (!goOn)
            missing = QStringLiteral("Volume %1 of the archive, %2, is missing").arg(disk).arg(next);
    };
}

// The folder's files but the journals SQLite keeps beside an open database:
// a journal restored beside a database would be played back into it.
QStringList DatabaseFiles(const QString &folder)
{
    QStringList specs;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!IsDatabaseSideFile(name) && !IsFolderLockFile(name))
            specs << dir.filePath(name);
    return specs;
}

} // namespace

int RunBackup(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("backup"), words, {{}, {QStringLiteral("--max-size")}, 1, 1});
    const QString archive = QFileInfo(args.positional().first()).absoluteFilePath();
    // A server's repository is archived as the database a folder would hold:
    // its counts copied, as one snapshot, into a database of a staging
    // folder, which is then backed up as any folder's.
    std::optional<QTemporaryDir> stage;
    QString title;
    if (IsServerLocation(db)) {
        stage.emplace();
        if (!stage->isValid())
            throw CliError{ExitFailure, QStringLiteral("No temporary folder for the server's database: %1")
                                            .arg(stage->errorString())};
        Database server(QStringLiteral("QMBACKUP_SERVER"));
        OpenLocation(server, db, false);
        try {
            const RepositoryCopyResult copied = StageServerRepository(server, stage->path());
            std::fprintf(stderr, "Read %d count(s) from %s\n", copied.counts, qPrintable(server.serverLocation()));
        } catch (const AppError &e) {
            ThrowStoreFailure(QStringLiteral("The backup could not read the server"), e.message());
        }
        title = BackupTitleFor(server.serverLocation(), QDateTime::currentDateTime());
    }
    const QString folder = stage ? stage->path() : DatabaseFolder(db);
    if (QFileInfo(archive).absolutePath() == folder)
        throw CliError{ExitRefused, QStringLiteral("The archive cannot be written into the database folder itself.")};
    RefuseDatabaseTarget(archive, folder);
    const qint64 capacity = QStorageInfo(QFileInfo(archive).absolutePath()).bytesTotal();
    const qint64 maxSize =
        args.number(QStringLiteral("--max-size"), BackupVolumeSize(capacity), kSmallestVolume, qint64(INT32_MAX));

    // A damaged database can still be backed up: what is left is worth keeping.
    Session session(folder, 30000, Session::Schema::MayBeDamaged);
    TBackupFile component;
    ConfigureDatabaseBackup(component, IsQuillmarkDatabaseFile);
    component.setBackupTitle(title.isEmpty() ? BackupTitleFor(folder, QDateTime::currentDateTime()) : title);
    component.setMaxSize(maxSize);
    ComponentError error;
    CatchErrors(component, error);
    // Each further volume (ARCHIVE.002, ...) may be a link into the folder.
    bool volumeRefused = false;
    component.setTargetCheck([&folder, &volumeRefused](const QString &volumeFile) {
        const QString problem = OutputTargetProblem(volumeFile, folder);
        volumeRefused = volumeRefused || !problem.isEmpty();
        return problem;
    });
    ShowProgress(component, QStringLiteral("Backing up"));
    bool done = false;
    try {
        // A read transaction keeps the program from committing a save while
        // the file is read, so the archive holds one consistent database.
        Transaction hold(session.db());
        session.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts"));
        done = component.Backup(DatabaseFiles(folder), archive);
    } catch (const AppError &e) {
        ThrowStoreFailure(QStringLiteral("The backup could not read the database"), e.message());
    }
    if (!done)
        throw CliError{volumeRefused ? ExitRefused : ExitFailure,
                       QStringLiteral("The backup into %1 failed (error %2): %3").arg(archive).arg(error.code).arg(error.text)};
    std::fprintf(stderr, "Backed up %d file(s) into %s\n", component.fileCount(), qPrintable(archive));
    return ExitOk;
}

namespace {

// The folder the restore goes into: a new one named by --into (made when
// missing), or the database folder, which must be free to replace; then
// restoreLock holds it until the restore is over.
QString RestoreFolder(const QString &db, const Args &args, bool &made, DatabaseFolderLock &restoreLock)
{
    if (args.has(QStringLiteral("--into"))) {
        const QString folder = QDir(args.value(QStringLiteral("--into"))).absolutePath();
        if (QFileInfo::exists(QDir(folder).filePath(kDatabaseFileName)))
            throw CliError{ExitRefused, QStringLiteral("Invalid Directory - Already contains a Quillmark Database")};
        made = !QFileInfo::exists(folder);
        if (!QDir().mkpath(folder))
            throw CliError{ExitFailure, QStringLiteral("Could not create the directory ") + folder};
        return folder;
    }
    const QString folder = DatabaseFolder(db);
    // The program keeps its database open: replacing the file under it
    // would lose what it writes next and confuse what it shows.
    if (IsProgramRunning())
        throw CliError{ExitRefused, QStringLiteral("Quillmark is running. Close it before restoring over its "
                                                   "database, or restore into a new folder with --into DIR.")};
    const QString database = QDir(folder).filePath(kDatabaseFileName);
    if (IsReadOnlyFile(database))
        throw CliError{ExitRefused, QStringLiteral("The database %1 is read-only, so the restore cannot replace it. "
                                                   "Nothing was changed; restore into a new folder with --into DIR.")
                                        .arg(database)};
    // The folder's own lock also sees a program of another session or
    // account (cron, ssh, a second user of a shared folder).
    if (restoreLock.take(folder, DatabaseFolderLock::Mode::Exclusive) == DatabaseFolderLock::Result::Busy)
        throw CliError{ExitRefused, QStringLiteral("Quillmark is using the database in %1 (in this or another "
                                                   "session). Close it before restoring over its database, or "
                                                   "restore into a new folder with --into DIR.")
                                        .arg(QDir::toNativeSeparators(folder))};
    return folder;
}

} // namespace

int RunRestore(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("restore"), words, {{}, {QStringLiteral("--into")}, 1, 1});
    const QString archive = args.positional().first();
    if (!QFileInfo(archive).isFile())
        throw CliError{ExitFailure, QStringLiteral("The archive %1 does not exist.").arg(archive)};
    bool madeFolder = false;
    DatabaseFolderLock restoreLock;
    // Into a server: the archive's database is restored into a staging
    // folder and its counts copied in, in one transaction of the server.
    const QString into = args.value(QStringLiteral("--into"));
    const QString server = IsServerLocation(into) ? into : (into.isEmpty() && IsServerLocation(db) ? db : QString());
    std::optional<QTemporaryDir> stage;
    if (!server.isEmpty()) {
        stage.emplace();
        if (!stage->isValid())
            throw CliError{ExitFailure, QStringLiteral("No temporary folder to restore into: %1").arg(stage->errorString())};
    }
    const QString folder = stage ? stage->path() : RestoreFolder(db, args, madeFolder, restoreLock);

    TBackupFile component;
    bool damaged = false;
    ConfigureDatabaseBackup(component, [&damaged](const QString &file) {
        damaged = !IsQuillmarkDatabaseFile(file);
        return !damaged;
    });
    ComponentError error;
    CatchErrors(component, error);
    QString missingVolume;
    FindVolumes(component, QFileInfo(archive).absoluteFilePath(), missingVolume);
    QString title;
    try {
        title = component.ReadArchiveInfo(archive, nullptr);
    } catch (const AppError &) {
        title.clear();
    }
    if (title.isEmpty() || component.lastError() != 0)
        throw CliError{ExitRefused, QStringLiteral("Invalid Backup File - Restore Cancelled")};
    std::fprintf(stderr, "%s\n", qPrintable(title));
    ShowProgress(component, QStringLiteral("Restoring"));
    bool done = false;
    QString failure;
    try {
        // Over a database: its write lock is held while the file is
        // replaced, so no other writer is half-way through a save then, and
        // one that had the old file open finds it replaced at its next
        // write instead of committing into a file nobody reads again.
        // A database too damaged to open cannot be written by anyone else
        // either; the restore goes on without the lock.
        Database old(QStringLiteral("QMRESTORE"));
        std::optional<Transaction> hold;
        if (!args.has(QStringLiteral("--into")) && !stage) {
            try {
                old.open(folder);
                old.exec(QStringLiteral("PRAGMA busy_timeout = 30000"));
            } catch (const StoreError &) {
                old.close();
            }
            if (old.isOpen())
                hold.emplace(old);
        }
        done = component.Restore(archive, folder + QLatin1Char('/'));
    } catch (const AppError &e) {
        failure = QStringLiteral("The restore failed: ") + e.message();
    }
    if (done) {
        if (!QFileInfo::exists(QDir(folder).filePath(kDatabaseFileName)))
            throw CliError{ExitRefused, QStringLiteral("The archive holds no Quillmark database.")};
        if (stage) {
            // Over the server's repository (--db) its counts are replaced;
            // into one (--into) it must hold none yet.
            Database target(QStringLiteral("QMRESTORE_SERVER"));
            OpenLocation(target, server, false);
            RepositoryCopyResult copied;
            try {
                copied = UnstageIntoServer(folder, target, into.isEmpty() ? CopyMode::Replace : CopyMode::IntoEmpty);
            } catch (const AppError &e) {
                throw CliError{ExitFailure, QStringLiteral("The restore into %1 failed: %2 Nothing was changed.")
                                                .arg(target.serverLocation(), e.message())};
            }
            std::fprintf(stderr, "Restore Successful: %d count(s) into %s\n", copied.counts,
                         qPrintable(target.serverLocation()));
            return ExitOk;
        }
        std::fprintf(stderr, "Restore Successful: %s\n", qPrintable(folder));
        return ExitOk;
    }
    // A failed restore leaves no trace, not even the folder it was to fill.
    if (madeFolder)
        QDir().rmdir(folder);
    if (damaged)
        throw CliError{ExitRefused, QStringLiteral("The database in the archive is damaged or is not a Quillmark "
                                                   "database. Nothing was changed.")};
    if (failure.isEmpty())
        failure = missingVolume.isEmpty()
                      ? QStringLiteral("The restore failed (error %1): %2").arg(error.code).arg(error.text)
                      : missingVolume;
    throw CliError{ExitFailure, failure + QStringLiteral(". Nothing was changed.")};
}

} // namespace qm::cli
