#pragma once

// The files a restore writes beside its targets before they take their
// places, and the files SQLite keeps beside a database. The naming is
// shared by the archive component, which writes these files, and the
// database's open paths, which clear what a killed restore left behind.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace qm {

// The journal, write-ahead log and shared-memory index SQLite keeps beside
// a database: whatever opens a database beside such a file plays it into
// that database.
inline const QStringList kDatabaseSideSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                                  QStringLiteral("-shm")};

inline bool IsDatabaseSideFile(const QString &fileName)
{
    for (const QString &suffix : kDatabaseSideSuffixes)
        if (fileName.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

// The lock file beside a database (see DatabaseFolderLock). It belongs to
// the processes using the folder now: an archive never restores one.
inline const QString kFolderLockName = QStringLiteral("quillmark.lock");

inline bool IsFolderLockFile(const QString &fileName)
{
    return fileName.compare(kFolderLockName, Qt::CaseInsensitive) == 0;
}

// A QTemporaryFile template for the new content of target. The process id
// in it tells a later open whether the restore that wrote it still runs.
inline QString RestoreTempTemplate(const QString &target)
{
    return target + QStringLiteral(".restore-%1-XXXXXX").arg(QCoreApplication::applicationPid());
}

// Where a restore keeps the content a target had (and the side files that
// belong to it) until every member has taken its place.
inline QString RestoreAsideName(const QString &tempFile)
{
    return tempFile + QStringLiteral(".old");
}

// A file that must not be replaced: read-only by its permission bits, which
// also hold for a user (root) whom the system would let write anyway.
inline bool IsReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite));
}

// Clears what a restore that no longer runs left in folder: its new
// content is removed; content it had set aside goes back where it was when
// it was never replaced, and is removed when it was. Files of a restore
// whose process still runs are left alone.
void RemoveRestoreLeftovers(const QString &folder);

} // namespace qm
