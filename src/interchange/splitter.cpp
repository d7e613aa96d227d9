/*
 * Splits reader lines into fields and rewrites text exported with other delimiters into the comma
 * and double quote the reader knows. SplitWith holds the record rule once. ToReaderDelimiters runs
 * it with the detected or chosen pair, while SplitRecord and TCSVStringInfo run it with comma and
 * quote. SplitCommaText is a separate, looser rule for memo texts, with doubled quotes and blanks
 * as separators.
 */
#include "interchange/splitter.h"

namespace qm {

namespace {

constexpr char16_t kComma = u',';
constexpr char16_t kQuote = u'"';

// Characters the comma-text splitter passes over between values.
bool IsSeparatorBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// The record rule with any pair of delimiters: take(field, delimited) is
// called for each field in turn, with whether it stood between text
// delimiters.
template <typename Take>
void SplitWith(QStringView line, QChar field, QChar text, Take &&take)
{
    const qsizetype n = line.size();
    qsizetype p = 0;
    while (p < n) {
        if (line[p] == text) {
            ++p;
            qsizetype end = p;
            // The closing delimiter is one followed by a field delimiter or the line's end; any
            // other stays in the text. With ',' and '"', "a"b",1 gives a"b and 1. With no closing
            // delimiter the field runs to the end of the line.
            while (end < n && !(line[end] == text && (end + 1 == n || line[end + 1] == field)))
                ++end;
            take(line.mid(p, end - p), true);
            p = end + 1;
            if (p < n && line[p] == field)
                ++p;
        } else {
            qsizetype end = line.indexOf(field, p);
            if (end < 0)
                end = n;
            take(line.mid(p, end - p), false);
            // Steps over the delimiter. A line ending in one leaves p at n, so there is no empty
            // last field, while a,,b keeps an empty middle field.
            p = end + 1;
        }
    }
}

const QChar kFieldDelimiters[] = {u',', u'\t', u'#', u'@'};
const QChar kTextDelimiters[] = {u'"', u'\'', u' '};

} // namespace

std::optional<Delimiters> DetectDelimiters(const QStringList &lines)
{
    QString first;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty()) {
            first = line;
            break;
        }
    std::optional<Delimiters> found;
    for (const QChar text : kTextDelimiters)
        for (const QChar field : kFieldDelimiters)
            if (first.startsWith(QString(text) + QStringLiteral("COUNT") + text + field)) {
                if (found)
                    return std::nullopt;
                found = Delimiters{field, text};
            }
    return found;
}

QStringList ToReaderDelimiters(const QStringList &lines, Delimiters delimiters)
{
    if (delimiters == Delimiters{})
        return lines;
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        QStringList fields;
        // Each field is written again as it stood, quoted only if it was delimited, and the fields
        // are joined with commas; a trailing delimiter is dropped. With '#' and the single quote,
        // 'COUNT'#'x'#3# becomes "COUNT","x",3.
        SplitWith(line, delimiters.field, delimiters.text, [&fields](QStringView text, bool delimited) {
            fields << (delimited ? QLatin1Char('"') + text.toString() + QLatin1Char('"') : text.toString());
        });
        out << fields.join(QLatin1Char(','));
    }
    return out;
}

QStringList SplitRecord(QStringView line)
{
    QStringList fields;
    fields.reserve(24);
    // The delimited flag is not needed here because the quotes are already stripped.
    SplitWith(line, kComma, kQuote, [&fields](QStringView text, bool) { fields << text.toString(); });
    return fields;
}

void TCSVStringInfo::SetSourceString(const QString &line)
{
    m_source = line;
    m_fields = SplitRecord(line);
    // A line of only "," still gives one empty field, so only an empty line counts as an error.
    m_error = m_fields.isEmpty();
}

QStringList SplitCommaText(QStringView line)
{
    // Nothing after a NUL is read.
    const qsizetype nul = line.indexOf(QChar(0));
    if (nul >= 0)
        line = line.left(nul);
    const qsizetype n = line.size();
    const auto skipBlanks = [&](qsizetype p) {
        while (p < n && IsSeparatorBlank(line[p]))
            ++p;
        return p;
    };

    QStringList values;
    qsizetype p = skipBlanks(0);
    while (p < n) {
        QString value;
        if (line[p] == kQuote) {
            ++p;
            while (p < n) {
                if (line[p] == kQuote) {
                    // Two quotes inside a quoted value stand for one; an unclosed quote takes the
                    // rest of the line.
                    if (p + 1 < n && line[p + 1] == kQuote) {
                        value += QChar(kQuote);
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                value += line[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && line[p].unicode() > 32 && line[p] != kComma)
                ++p;
            value = line.mid(start, p - start).toString();
        }
        values << value;
        // After a value, blanks, at most one comma and blanks again are passed over. A second
        // comma starts an empty value, so a, ,b gives a, an empty value and b.
        p = skipBlanks(p);
        if (p < n && line[p] == kComma)
            p = skipBlanks(p + 1);
    }
    return values;
}

} // namespace qm
