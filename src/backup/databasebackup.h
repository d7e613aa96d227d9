#pragma once

#include <QDateTime>
#include <QString>

#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

class TBackupFile;

// "DB Location <folder> Backup on Quillmarkbackup (Date8.3.2004 Time9:5:30)":
// no leading zeros but in the four-digit year.
QString BackupTitleFor(const QString &databaseDir, const QDateTime &when);

// The volume size for a disk of the given capacity: the capacity less room
// kept free, at most the largest size the archive records. With a size the
// user chose (0: none, the whole archive in one file), that size, but never
// more than the disk holds.
qint64 BackupVolumeSize(qint64 capacity, qint64 chosen = 0);

// The volume sizes a backup offers, the whole archive in one file first; the
// user may type another size ("250 MB").
QStringList BackupVolumeChoices();
// The bytes a choice stands for, 0 for the whole archive; nothing when the
// text names no size from 1 MB to 4 GB (an MB is 1024 * 1024 bytes).
std::optional<qint64> BackupVolumeChoiceSize(const QString &choice);

// The archive component as the backup and restore commands use it; a
// restored database file replaces the current one only once
// isDatabaseFile accepts it (it opens with all its tables).
void ConfigureDatabaseBackup(TBackupFile &component, std::function<bool(const QString &)> isDatabaseFile);

} // namespace qm
