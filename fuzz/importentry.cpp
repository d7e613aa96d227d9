#include "importentry.h"

#include "interchange/importcheck.h"
#include "interchange/importfile.h"
#include "interchange/splitter.h"
#include "interchange/values.h"

#include <QBuffer>
#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

namespace qm::fuzz {

void ReadImportBytes(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Through the bounds a file is read with, as small as the fuzzer's
    // inputs so that both refusals are reached.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const ImportFileRead read = ReadImportDevice(device, QStringLiteral("input"), {4096, 512});
    if (read.status != ImportFileRead::Read && read.error.isEmpty())
        __builtin_trap();
    const QString text = DecodeInterchangeText(bytes);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    qsizetype fields = 0;
    for (const QString &line : lines) {
        fields += SplitRecord(line).size();
        fields += SplitCommaText(line).size();
    }
    // Read as the import reads it: with the delimiters its first record shows.
    const QStringList readable = ToReaderDelimiters(lines, DetectDelimiters(lines).value_or(Delimiters{}));
    if (readable.size() != lines.size())
        __builtin_trap();
    TImportCheck check;
    check.RunFirstPass(readable);
    if (check.runStatus() != Severity::Error)
        check.RunCrossChecks();
    // Everything the view would show is reachable from the results.
    for (const DisplayLine &d : check.display())
        fields += d.text.size() + int(check.lineStatus(d.line));
    (void)fields;
}

} // namespace qm::fuzz
