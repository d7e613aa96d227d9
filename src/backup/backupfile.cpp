/*
 * Volume-level reading and writing for TBackupFile, plus the state each backup or restore run
 * shares. Writer and Reader either use a device supplied by the caller for every volume or open a
 * file per volume, and exchange 32-bit integers in little-endian order with length checks on every
 * read. A run starts with begin, which clears the error, the counters and the continue flag; fail
 * keeps the first error and stops the run, progress and askForDisk let callbacks stop it, and
 * finish sends the final 100 percent and reports any error.
 */
#include "backup/backupfile.h"

#include "backup/backupfile_p.h"
#include "store/dialogservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

namespace qm {

namespace {

// A name or title longer than this is not believed even when the device
// cannot tell how much is left.
constexpr qint64 kLongestText = 1 << 20;

} // namespace

// Falls back to Latin-1 whenever the UTF-8 decoding contains a replacement character, e.g. a lone
// 0xE9 byte reads as é.
QString ArchiveText(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    return text.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : text;
}

// --- Writer ---

TBackupFile::Writer::Writer(const QString &archive, QIODevice *streamDevice, int level)
    : archiveName(archive), stream(streamDevice), deflater(level)
{
    // The input buffer holds one block of archive data.
    input.resize(archive::kBlockSize);
}

// closeVolume resets the save file after committing, so only a volume never closed is cancelled
// here.
TBackupFile::Writer::~Writer()
{
    // Never committed: an unfinished volume does not replace what was there.
    if (file)
        file->cancelWriting();
}

// A caller's stream is reused as is for each volume. An existing target that is neither a regular
// file nor a folder is written directly; anything else goes through QSaveFile, whose temporary
// file replaces the target only on commit.
bool TBackupFile::Writer::openVolume(const QString &fileName)
{
    // position counts the bytes written to the current volume.
    position = 0;
    if (stream) {
        device = stream;
        return device->isWritable();
    }
    // A temporary file renamed over a device or pipe would replace it with
    // a regular file: those are written as they are.
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        direct = std::make_unique<QFile>(fileName);
        device = direct.get();
        return direct->open(QIODevice::WriteOnly);
    }
    file = std::make_unique<QSaveFile>(fileName);
    device = file.get();
    return file->open(QIODevice::WriteOnly);
}

bool TBackupFile::Writer::closeVolume()
{
    // With a caller's stream nothing is closed and the result is true; the pointers are cleared so
    // the next volume starts fresh.
    bool ok = true;
    if (file)
        ok = file->commit();
    else if (direct)
        ok = direct->flush() && direct->error() == QFileDevice::NoError;
    file.reset();
    direct.reset();
    device = nullptr;
    return ok;
}

bool TBackupFile::Writer::writeInt(qint32 value)
{
    // Little-endian on every host, so archives read the same on any machine.
    const qint32 le = qToLittleEndian(value);
    return writeBytes(reinterpret_cast<const char *>(&le), 4);
}

bool TBackupFile::Writer::writeBytes(const char *data, qint64 size)
{
    // A short write counts as failure and leaves position unchanged.
    if (!device || device->write(data, size) != size)
        return false;
    position += size;
    return true;
}

// --- Reader ---

TBackupFile::Reader::Reader(const QString &archive, QIODevice *streamDevice) : archiveName(archive), stream(streamDevice)
{
}

TBackupFile::Reader::~Reader()
{
    discardPending();
}

bool TBackupFile::Reader::openVolume(const QString &fileName)
{
    if (stream) {
        device = stream;
        return device->isReadable();
    }
    file = std::make_unique<QFile>(fileName);
    device = file.get();
    return file->open(QIODevice::ReadOnly);
}

qint64 TBackupFile::Reader::remaining() const
{
    // -1 means the amount left is unknown, as on a pipe or socket.
    if (!device || device->isSequential())
        return -1;
    return device->size() - device->pos();
}

bool TBackupFile::Reader::readInt(qint32 &value)
{
    char raw[4];
    if (!device || device->read(raw, 4) != 4)
        return false;
    value = qFromLittleEndian<qint32>(raw);
    return true;
}

bool TBackupFile::Reader::readBytes(qint64 size, QByteArray &out)
{
    const qint64 left = remaining();
    // Negative lengths and lengths beyond what remains are rejected; when nothing is known the cap
    // is 1<<20 = 1048576 bytes, so a read length of 5000000 from a pipe fails before allocating.
    if (size < 0 || (left >= 0 && size > left) || (left < 0 && size > kLongestText))
        return false;
    out.resize(size);
    // A zero length gives an empty array without reading.
    return size == 0 || device->read(out.data(), size) == size;
}

bool TBackupFile::Reader::skipBytes(qint64 size)
{
    const qint64 left = remaining();
    if (size < 0 || (left >= 0 && size > left))
        return false;
    // Seeks on random-access devices; sequential ones are read through instead.
    if (left >= 0)
        return device->seek(device->pos() + size);
    return device->skip(size) == size;
}

void TBackupFile::Reader::discardPending()
{
    // Removing the new copies leaves every target as it was.
    pending.reset();
    pendingTarget.clear();
    prepared.clear();
}

// --- The component ---

TBackupFile::TBackupFile(DialogService *dialogs) : m_dialogs(dialogs) {}

TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(qm::BackupMode mode)
{
    // Incremental mode switches the archive flag on; other modes leave it as it was.
    m_backupMode = mode;
    if (mode == qm::BackupMode::bmIncremental)
        m_setArchiveFlag = true;
}

void TBackupFile::begin()
{
    m_error = 0;
    m_errorDetail.clear();
    m_continue = true;
    m_busy = true;
    m_done = 0;
    m_total = 0;
    m_fileCount = 0;
    m_refused = 0;
}

void TBackupFile::finish(const QString &fileName)
{
    // -1 reports 100 percent, and a stop request at this final report is ignored.
    progress(fileName, -1);
    m_busy = false;
    if (m_error != 0)
        reportError();
}

void TBackupFile::fail(int code, const QString &detail)
{
    // The first error is the one reported.
    if (m_error == 0) {
        m_error = code;
        m_errorDetail = detail;
    }
    m_continue = false;
}

void TBackupFile::reportError()
{
    QString text = archive::ErrorText(m_error);
    if (!m_errorDetail.isEmpty())
        text += QStringLiteral(":\n") + m_errorDetail;
    // An OnError handler takes precedence over the dialog service; with neither, the error is not
    // shown.
    if (OnError)
        OnError(*this, m_error, text);
    else if (m_dialogs)
        m_dialogs->error(text);
}

// done < 0 reports the end (100 percent).
void TBackupFile::progress(const QString &fileName, qint64 done)
{
    if (!OnProgress)
        return;
    int percent = 100;
    // Example: done 250 of total 1000 gives 25; a total of 0 gives 0, and results are clamped to
    // 0..100.
    if (done >= 0)
        percent = m_total > 0 ? int(qBound(qint64(0), done * 100 / m_total, qint64(100))) : 0;
    bool goOn = true;
    OnProgress(*this, fileName, percent, goOn);
    if (!goOn && done >= 0)
        m_continue = false;
}

bool TBackupFile::askForDisk(int disk)
{
    bool goOn = true;
    // Without a handler or a dialog service the run goes on as if OK were chosen.
    if (OnNeedDisk) {
        OnNeedDisk(*this, static_cast<quint16>(disk), goOn);
    } else if (m_dialogs) {
        const QString text =
            QStringLiteral("Please insert disk %1 and click OK to continue.").arg(static_cast<quint16>(disk));
        goOn = m_dialogs->message(MessageKind::Information, text, MessageButtons::OkCancel) == MessageAnswer::Ok;
    }
    if (!goOn)
        m_continue = false;
    return goOn;
}

void TBackupFile::letEventsRun()
{
    // Keeps the window responsive and lets cancel requests reach the callbacks; does nothing
    // without an application object.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace qm
