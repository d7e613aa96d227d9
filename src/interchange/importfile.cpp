#include "interchange/importfile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qm {

namespace {

constexpr qint64 kPiece = qint64(1) << 20;

QString SizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

ImportFileRead TooLarge(const QString &name, const QString &what)
{
    ImportFileRead r;
    r.status = ImportFileRead::TooLarge;
    r.error = QStringLiteral("Cannot import %1: %2. It is not an exported count; nothing was imported.")
                  .arg(QDir::toNativeSeparators(name), what);
    return r;
}

// Follows the lines through the pieces as they come: a carriage return,
// a line feed or the pair of them ends a line.
class LineMeter
{
public:
    explicit LineMeter(qint64 limit) : m_limit(limit) {}

    // False as soon as a line is longer than the limit.
    bool Add(const char *data, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n' || c == '\r') {
                if (!(c == '\n' && m_lastCr))
                    ++m_line;
                m_length = 0;
            } else if (++m_length > m_limit) {
                return false;
            }
            m_lastCr = c == '\r';
        }
        return true;
    }
    qint64 line() const { return m_line; }

private:
    qint64 m_limit;
    qint64 m_line = 1;
    qint64 m_length = 0;
    bool m_lastCr = false;
};

} // namespace

ImportFileRead ReadImportDevice(QIODevice &device, const QString &name, const ImportLimits &limits)
{
    const QString tooBig = QStringLiteral("it is larger than %1, the most an import text may be")
                               .arg(SizeText(limits.fileBytes));
    if (!device.isSequential() && device.size() > limits.fileBytes)
        return TooLarge(name, tooBig);
    ImportFileRead r;
    LineMeter meter(limits.lineBytes);
    for (;;) {
        // One byte beyond the limit tells a file of exactly the limit from
        // a larger one.
        const qint64 room = limits.fileBytes + 1 - r.bytes.size();
        const QByteArray piece = device.read(std::min(kPiece, room));
        // A file blocks until it has more, so nothing means its end (or a
        // failure, which the caller asks the device about).
        if (piece.isEmpty())
            break;
        if (!meter.Add(piece.constData(), piece.size()))
            return TooLarge(name, QStringLiteral("line %1 is longer than %2, the most one line of an import text may be")
                                      .arg(meter.line())
                                      .arg(SizeText(limits.lineBytes)));
        r.bytes += piece;
        if (r.bytes.size() > limits.fileBytes)
            return TooLarge(name, tooBig);
    }
    return r;
}

ImportFileRead ReadImportFile(const QString &path, const ImportLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImportFileRead r;
        r.status = ImportFileRead::Unreadable;
        r.error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return r;
    }
    ImportFileRead r = ReadImportDevice(file, path, limits);
    if (r.status == ImportFileRead::Read && file.error() != QFileDevice::NoError) {
        r.status = ImportFileRead::Unreadable;
        r.error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        r.bytes.clear();
    }
    return r;
}

} // namespace qm
