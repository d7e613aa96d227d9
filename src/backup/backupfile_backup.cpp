// Writing an archive: collecting the files, the header, one record per
// file and its segments, and the change to a new volume when one is full.

#include "backup/backupfile.h"
#include "store/restorefiles.h"

#include "backup/backupfile_p.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <zlib.h>

namespace qm {

using namespace archive;

namespace {

// The smallest volume that can take the segment marker and one block.
constexpr qint64 kSmallestVolume = kVolumeReserve + 5;

// Progress shows the file-ID list under its fixed member name, not under the random name of its
// temporary file.
QString displayName(const QString &path, bool isList)
{
    return isList ? QString::fromLatin1(kFileListName) : path;
}

} // namespace

// Maps the level onto zlib's scale, where 0 stores without compressing, 1 is fastest and 9
// smallest; Z_DEFAULT_COMPRESSION lets zlib choose.
int TBackupFile::zlibLevel() const
{
    switch (m_level) {
    case qm::CompressionLevel::clFastest:
        return 1;
    case qm::CompressionLevel::clNone:
        return 0;
    case qm::CompressionLevel::clDefault:
        return Z_DEFAULT_COMPRESSION;
    case qm::CompressionLevel::clMax:
        return 9;
    }
    // Reached only for a value outside the enum, which then gets the fastest level.
    return 1;
}

// --- Collecting ---

QStringList TBackupFile::collectFiles(const QStringList &specifications, const QString &archiveName) const
{
    QStringList files;
    QSet<QString> taken;
    // With a file archive, that file is left out so a backup never reads the archive it is
    // writing; on a stream the path stays empty and matches nothing.
    const QString archivePath =
        archiveName == kStreamName ? QString() : QFileInfo(archiveName).absoluteFilePath();
    // One set serves every specification, so a file matched twice is stored once, at its first
    // place.
    for (const QString &spec : specifications)
        collectSpecification(spec, archivePath, files, taken);
    return files;
}

void TBackupFile::collectSpecification(const QString &specification, const QString &archivePath,
                                       QStringList &files, QSet<QString> &taken) const
{
    // Paths here hold "/" of their own, so the subfolder switch must stand
    // apart from the path by a blank.
    static const QRegularExpression subfolderSwitch(QStringLiteral("\\s+/[sS]$"));
    QString text = specification.trimmed();
    const QRegularExpressionMatch m = subfolderSwitch.match(text);
    const bool subfolders = m.hasMatch();
    if (subfolders)
        text = text.left(m.capturedStart()).trimmed();
    // A specification that is only the switch, or blank, adds nothing.
    if (text.isEmpty())
        return;
    const QFileInfo spec(text);
    QString mask = spec.fileName();
    // "*.*" takes every file, those without an extension too.
    if (mask.isEmpty() || mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");

    // A queue of folders, taken from the front, so the search goes breadth-first from the
    // specification's folder.
    QStringList folders{spec.absolutePath()};
    while (!folders.isEmpty()) {
        const QDir dir(folders.takeFirst());
        const auto filter = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // Hidden and system files count too; sorting by name keeps the order the same from run to
        // run.
        for (const QFileInfo &entry : dir.entryInfoList({mask}, QDir::Files | filter, QDir::Name)) {
            // Only plain files: a pipe or device would never end.
            // The folder's lock belongs to the processes using it now.
            const QString path = entry.absoluteFilePath();
            if (entry.isFile() && path != archivePath && !taken.contains(path) && !IsFolderLockFile(entry.fileName())) {
                taken.insert(path);
                files << path;
            }
        }
        // Without the switch the loop runs once; with it, subfolders are listed without the mask,
        // so every subfolder is searched whatever the mask is.
        if (!subfolders)
            continue;
        // Linked folders are not followed: they may lead back up.
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | filter, QDir::Name))
            if (!entry.isSymLink())
                folders << entry.absoluteFilePath();
    }
}

// --- Writing ---

bool TBackupFile::writeFileIdList(const QStringList &files, QString &listPath, qint64 &listSize)
{
    // One line per file: the path, a tab, the packed modification time, "=", the size; a 1234-byte
    // file ends its line with "=1234".
    QByteArray text;
    for (const QString &path : files) {
        const QFileInfo info(path);
        text += path.toUtf8() + '\t' + QByteArray::number(PackDosDateTime(info.lastModified())) + '='
                + QByteArray::number(info.size()) + '\n';
    }
    auto list = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FIDXXXXXX"));
    // Kept after the unique_ptr goes; Backup removes it once the archive is written.
    list->setAutoRemove(false);
    // A partial list is removed; the caller then prepends nothing.
    if (!list->open() || list->write(text) != text.size() || !list->flush()) {
        if (!list->fileName().isEmpty())
            QFile::remove(list->fileName());
        fail(CannotCreateFileIdList);
        return false;
    }
    listPath = list->fileName();
    // The list's size joins the total so progress reaches 100 percent.
    listSize = text.size();
    return true;
}

bool TBackupFile::Backup(const QStringList &specifications, const QString &archiveName)
{
    begin();
    // The total is summed from the sizes seen now, before any file is read.
    QStringList files = collectFiles(specifications, archiveName);
    progress(QString(), 0);
    for (const QString &path : files)
        m_total += QFileInfo(path).size();

    QString listPath;
    if (m_saveFileId) {
        qint64 listSize = 0;
        if (writeFileIdList(files, listPath, listSize)) {
            files.prepend(listPath);
            m_total += listSize;
        }
    }
    // The header counts only real files: three files plus a list give four entries but a count of
    // 3.
    const int stored = static_cast<int>(files.size()) - (listPath.isEmpty() ? 0 : 1);

    Writer w(archiveName, archiveName == kStreamName ? m_stream : nullptr, zlibLevel());
    bool ok = false;
    // The target check applies to the first volume's file; a stream is not checked.
    if (m_error == 0 && (archiveName == kStreamName || targetAllowed(archiveName))) {
        const QByteArray title = m_title.toUtf8();
        // A maximum of 0 means one volume of any size; a nonzero one smaller than kSmallestVolume
        // could not hold a block.
        if (m_maxSize != 0 && m_maxSize < kSmallestVolume)
            fail(CannotWriteArchive);
        else if ((archiveName == kStreamName && !m_stream) || !w.openVolume(archiveName) || !w.writeName(title)
                 || !w.writeInt(qint32(qMin<qint64>(m_total, INT32_MAX))) || !w.writeInt(stored))
            fail(CannotWriteArchive);
        else
            ok = backupFiles(w, files, listPath);
    }
    if (ok && m_continue) {
        // A zero name length marks the archive's end; the reader stops its records there.
        if (!w.writeInt(0) || !w.closeVolume())
            fail(CannotWriteArchive);
    } else if ((w.file || w.direct) && m_error == 0 && w.volume > 1) {
        // Cancelled after a volume change: what was written so far stays,
        // without the end marker.
        w.closeVolume();
    }
    if (!listPath.isEmpty())
        QFile::remove(listPath);
    finish(QString());
    // True only when nothing failed and nobody cancelled.
    return m_error == 0 && m_continue;
}

bool TBackupFile::backupFiles(Writer &w, const QStringList &files, const QString &listPath)
{
    for (const QString &path : files) {
        if (!m_continue)
            break;
        // A file deleted since it was collected is passed over without an error.
        if (!QFileInfo::exists(path))
            continue;
        if (!backupFile(w, path, path == listPath))
            return false;
    }
    return m_error == 0;
}

// A record is the name, the packed date, then segments; when a volume fills, the next segment goes
// on in the next volume.
bool TBackupFile::backupFile(Writer &w, const QString &path, bool isList)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(CannotReadFile);
        return false;
    }
    const QString shown = displayName(path, isList);
    // The list gets its fixed name so a restore can tell it from files.
    const QByteArray name = isList ? kFileListName : path.trimmed().toUtf8();
    if (!w.writeName(name)) {
        fail(CannotWriteArchive);
        return false;
    }
    if (!w.writeInt(PackDosDateTime(QFileInfo(path).lastModified()))) {
        fail(CannotReadFile);
        return false;
    }
    // An empty file still gets its segment: the marker and the end count.
    bool more = true;
    while (more && m_continue) {
        if (!writeSegment(w, source, shown, more)) {
            fail(CannotWriteArchive);
            return false;
        }
        // A new volume is needed only while the file has data left.
        if (more && m_continue && !changeVolume(w))
            return false;
    }
    source.close();
    // Files here carry no archive attribute: clearing it changes nothing.
    if (!isList)
        ++m_fileCount;
    return true;
}

// After the marker, each block has an int32 prefix: positive for its compressed length, negative
// for raw bytes that did not shrink (a 100-byte block stored raw is -100 and 100 bytes); 0 ends
// the segment.
bool TBackupFile::writeSegment(Writer &w, QIODevice &source, const QString &fileName, bool &more)
{
    if (!w.writeBytes(kMarkerEc2))
        return false;
    while (m_continue) {
        // The room check comes before each block, so the reserve must hold everything written
        // after it.
        if (m_maxSize != 0 && w.position >= m_maxSize - kVolumeReserve)
            break;
        const qint64 n = source.read(w.input.data(), kBlockSize);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const BlockDeflater::Result r = w.deflater.deflate(w.input.constData(), int(n), w.output);
        if (r == BlockDeflater::Failed) {
            fail(CompressionError);
            return false;
        }
        const bool written = r == BlockDeflater::Compressed
                                 ? w.writeInt(qint32(w.output.size())) && w.writeBytes(w.output)
                                 : w.writeInt(qint32(-n)) && w.writeBytes(w.input.constData(), n);
        if (!written)
            return false;
        m_done += n;
        letEventsRun();
        progress(fileName, m_done);
    }
    // A segment cut short by a full volume leaves the source unfinished, so more stays true.
    more = !source.atEnd();
    return w.writeInt(0);
}

// The next-disk record is written into the full volume before it closes; on a stream the empty
// name carries on in the same device.
bool TBackupFile::changeVolume(Writer &w)
{
    ++w.volume;
    const QByteArray digits = VolumeDigits(w.volume);
    const QString next = w.stream ? QString() : VolumeFileName(w.archiveName, digits);
    // Checked before this volume is kept too, so a refused next volume
    // leaves an earlier archive of the name as it was.
    if (!next.isEmpty() && !targetAllowed(next))
        return false;
    if (!w.writeName(kNextDiskName + digits) || !w.closeVolume()) {
        fail(CannotWriteArchive);
        return false;
    }
    // Refusing here cancels, and the backup ends without an error code.
    if (!askForDisk(w.volume))
        return false;
    // Checked again after the disk request, since the target may have changed meanwhile.
    if ((!next.isEmpty() && !targetAllowed(next)) || !w.openVolume(next)) {
        fail(CannotWriteArchive);
        return false;
    }
    return true;
}

bool TBackupFile::targetAllowed(const QString &volumeFile)
{
    // Without a check set, or with an empty answer, every volume file is allowed.
    const QString problem = m_targetCheck ? m_targetCheck(volumeFile) : QString();
    if (problem.isEmpty())
        return true;
    fail(CannotWriteArchive, problem);
    return false;
}

} // namespace qm
