/*
 * Helpers for the backup and restore commands: a title naming the database folder and the time,
 * the byte size of each archive volume on a disk, the bytes a typed or listed volume choice stands
 * for, and the archive component's fixed settings. An MB here is 1024 * 1024 bytes.
 * BackupVolumeChoiceSize turns the user's text into a size, and BackupVolumeSize then fits that
 * size to the disk.
 */
#include "backup/databasebackup.h"

#include "backup/backupfile.h"
#include "store/schema.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace qm {

QString BackupTitleFor(const QString &databaseDir, const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("DB Location %1 Backup on Quillmarkbackup (Date%2.%3.%4 Time%5:%6:%7)")
        .arg(databaseDir)
        .arg(d.day())
        .arg(d.month())
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

namespace {

constexpr qint64 kKeptFree = 32384;
constexpr qint64 kMegabyte = 1024 * 1024;
// A file on a FAT32 stick is at most a byte short of 4 GB.
constexpr qint64 kLargestVolume = (qint64(4) << 30) - 1;

const QString kWholeArchive = QStringLiteral("Whole archive (one file)");

} // namespace

qint64 BackupVolumeSize(qint64 capacity, qint64 chosen)
{
    // Room is zero or negative when the capacity is no more than kKeptFree; a capacity of 0 gives
    // -32384.
    const qint64 room = capacity - kKeptFree;
    if (chosen <= 0)
        return qBound(qint64(0), room, qint64(INT32_MAX));
    // A disk of unknown size sets no limit of its own.
    return room > 0 ? std::min(chosen, room) : chosen;
}

QStringList BackupVolumeChoices()
{
    return {kWholeArchive, QStringLiteral("10 MB (e-mail)"), QStringLiteral("100 MB"), QStringLiteral("700 MB (CD)"),
            QStringLiteral("4 GB (removable media)")};
}

std::optional<qint64> BackupVolumeChoiceSize(const QString &choice)
{
    const QString text = choice.trimmed();
    if (text.compare(kWholeArchive, Qt::CaseInsensitive) == 0)
        return 0;
    // A number of MB (or GB), and a remark in brackets ("10 MB (e-mail)").
    static const QRegularExpression size(QStringLiteral("^(\\d{1,7})\\s*(mb|gb)?\\s*(\\(.*\\))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = size.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 number = match.captured(1).toLongLong();
    // A number with no unit counts as MB, so "250" gives 250 * 1048576 bytes.
    const bool gigabytes = match.captured(2).compare(QStringLiteral("gb"), Qt::CaseInsensitive) == 0;
    const qint64 bytes = number * (gigabytes ? 1024 * kMegabyte : kMegabyte);
    // "4 GB" is 4294967296 bytes, one more than kLargestVolume, so it passes here and is cut down
    // below. "5 GB" and "0" give nothing. Seven digits keep even 9999999 GB within qint64.
    if (number < 1 || bytes > kLargestVolume + 1)
        return std::nullopt;
    return std::min(bytes, kLargestVolume);
}

void ConfigureDatabaseBackup(TBackupFile &component, std::function<bool(const QString &)> isDatabaseFile)
{
    component.setBackupMode(BackupMode::bmAll);
    component.setCompressionLevel(CompressionLevel::clFastest);
    component.setRestoreMode(RestoreMode::rmAll);
    component.setSetArchiveFlag(false);
    component.setRestoreFullPath(false);
    component.setSaveFileID(false);
    // Members not named kDatabaseFileName (compared ignoring case) always pass. The database file
    // passes only when isDatabaseFile accepts its temporary copy.
    component.setMemberCheck([isDatabaseFile = std::move(isDatabaseFile)](const QString &temp, const QString &target) {
        if (QFileInfo(target).fileName().compare(kDatabaseFileName, Qt::CaseInsensitive) != 0)
            return true;
        return isDatabaseFile(temp);
    });
}

} // namespace qm
