#pragma once

// Reading an import file within bounds: a file (or device, or pipe) that
// could never be an exported count is refused before it fills memory.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace qm {

// The largest exported counts (160,000 transactions with their files and
// links) take under 30 MiB; a memo of a few hundred pages still fits a
// line.
struct ImportLimits
{
    qint64 fileBytes = qint64(64) << 20;
    qint64 lineBytes = qint64(1) << 20;
};

struct ImportFileRead
{
    enum Status { Read, Unreadable, TooLarge };
    Status status = Read;
    QByteArray bytes;
    // Why nothing was read, in words for the user.
    QString error;
};

// The whole file when it keeps to the limits. Reads in pieces, never more
// than the limit and one piece, so endless input (a device, a pipe) ends
// in a message.
ImportFileRead ReadImportFile(const QString &path, const ImportLimits &limits = {});
// The same from a device already open; name is how messages call it.
ImportFileRead ReadImportDevice(QIODevice &device, const QString &name, const ImportLimits &limits = {});

} // namespace qm
