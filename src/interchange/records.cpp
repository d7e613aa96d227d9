/*
 * Turns the four interchange records into text in two shapes that must agree: one delimited line
 * per record for the export, and the field list the reader's record split gives back from that
 * line. Each Write* template lists a record's fields once, in order. It runs either with a
 * LineWriter, which joins the fields with the chosen delimiters, or with a FieldWriter, which only
 * collects them, so a field added to a template reaches both shapes.
 */
#include "interchange/records.h"

#include "counting/codes.h"

#include <QLocale>

#include <cmath>

namespace qm {

namespace {

// A code with no long text is written as stored, so a reader reports the
// odd value by name instead of meeting an empty field.
QString LongText(QString (*textOf)(const QString &), const QString &code)
{
    const QString text = textOf(code);
    return text.isEmpty() ? code : text;
}

// Builds one line field by field. Each call puts the field delimiter before its field unless it is
// the first, wraps text in the text delimiter as given and writes numbers bare. With ',' and '"',
// text("COUNT").number(3) gives "COUNT",3.
class LineWriter
{
public:
    LineWriter(QChar fieldDelimiter, QChar textDelimiter) : m_field(fieldDelimiter), m_text(textDelimiter)
    {
        m_line.reserve(128);
    }

    LineWriter &text(const QString &value)
    {
        separate();
        m_line += m_text;
        m_line += value;
        m_line += m_text;
        return *this;
    }
    LineWriter &number(qint64 value)
    {
        separate();
        m_line += QString::number(value);
        return *this;
    }
    LineWriter &decimal(double value)
    {
        separate();
        m_line += DecimalText(value);
        return *this;
    }
    QString finish() const { return m_line; }
    // Adds the trailing field delimiter that COUNT and LINKS lines carry; the record split adds no
    // empty field for it.
    QString finishWithDelimiter() const { return m_line + m_field; }

private:
    void separate()
    {
        if (!m_first)
            m_line += m_field;
        m_first = false;
    }

    QChar m_field;
    QChar m_text;
    QString m_line;
    bool m_first = true;
};

} // namespace

QString MemoLineText(const QString &memo)
{
    QString line = memo;
    // The line and paragraph separators end a line for the reader too.
    for (QChar &c : line)
        if (c.unicode() <= 13 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

QString DecimalText(double value)
{
    // Most values are whole: written as digits without asking the locale,
    // which gives the same text for them.
    if (value >= 0 && value < 1e15 && !std::signbit(value) && value == std::floor(value))
        return QString::number(qint64(value));
    QLocale locale;
    // Group separators are left out so 1234.5 stays one unbroken number, never 1,234.5 where the
    // group mark is a comma and the field delimiter is too.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

namespace {

// Collects the fields of a record as the reader's split gives them back
// from a line written with the default delimiters.
class FieldWriter
{
public:
    // Fields go in without text delimiters and with no trailing empty field, as SplitRecord hands
    // them back; there is room for COUNT's 23 fields.
    FieldWriter() { m_fields.reserve(24); }
    FieldWriter &text(const QString &value)
    {
        m_fields << value;
        return *this;
    }
    FieldWriter &number(qint64 value)
    {
        m_fields << QString::number(value);
        return *this;
    }
    FieldWriter &decimal(double value)
    {
        m_fields << DecimalText(value);
        return *this;
    }
    QStringList finish() const { return m_fields; }

private:
    QStringList m_fields;
};

// COUNT has 23 fields: type name, description, system, the long text of the type, the 14 vaf
// values, oldVaf, status, one-line notes, total and extId.
template <class Writer>
Writer &WriteCount(const CountRecord &row, Writer &w)
{
    w.text(kCountRecordType).text(row.description).text(row.system).text(LongText(CountTypeText, row.type));
    for (qint64 value : row.vaf)
        w.number(value);
    return w.decimal(row.oldVaf).text(row.status).text(MemoLineText(row.notes)).number(row.total).number(row.extId);
}

// TRANS has 13 fields; the three coded fields go out as their long texts, the memo on one line and
// fpVal as a decimal.
template <class Writer>
Writer &WriteTrans(const TransRecord &row, Writer &w)
{
    return w.text(kTransRecordType)
        .text(row.description)
        .text(LongText(TransTypeText, row.type))
        .text(LongText(ChangeTypeText, row.changeType))
        .number(row.inputDets)
        .number(row.outputDets)
        .number(row.tag)
        .number(row.ownerTag)
        .text(MemoLineText(row.memo))
        .text(LongText(ComplexityText, row.complexity))
        .number(row.inputFiles)
        .number(row.outputFiles)
        .decimal(row.fpVal);
}

// FILES has 10 fields in the TRANS scheme, with dets and rets in place of the input and output
// counts, and no owner tag or file counts.
template <class Writer>
Writer &WriteFile(const FileRecord &row, Writer &w)
{
    return w.text(kFilesRecordType)
        .text(row.description)
        .text(LongText(FileTypeText, row.type))
        .text(LongText(ChangeTypeText, row.changeType))
        .number(row.dets)
        .number(row.rets)
        .number(row.tag)
        .text(MemoLineText(row.memo))
        .text(LongText(ComplexityText, row.complexity))
        .decimal(row.fpVal);
}

// LINKS has 4 fields; direction is written as stored, not through LongText.
template <class Writer>
Writer &WriteLink(const LinkRecord &row, Writer &w)
{
    return w.text(kLinksRecordType).number(row.fileTag).number(row.transTag).text(row.direction);
}

} // namespace

QString FormatCount(const CountRecord &row, QChar fieldDelimiter, QChar textDelimiter)
{
    LineWriter w(fieldDelimiter, textDelimiter);
    return WriteCount(row, w).finishWithDelimiter();
}

QString FormatTrans(const TransRecord &row, QChar fieldDelimiter, QChar textDelimiter)
{
    LineWriter w(fieldDelimiter, textDelimiter);
    return WriteTrans(row, w).finish();
}

QString FormatFile(const FileRecord &row, QChar fieldDelimiter, QChar textDelimiter)
{
    LineWriter w(fieldDelimiter, textDelimiter);
    return WriteFile(row, w).finish();
}

QString FormatLink(const LinkRecord &row, QChar fieldDelimiter, QChar textDelimiter)
{
    LineWriter w(fieldDelimiter, textDelimiter);
    return WriteLink(row, w).finishWithDelimiter();
}

// Uses the same template as FormatCount, so the list holds the line's fields in the same order,
// without the trailing delimiter.
QStringList CountFields(const CountRecord &row)
{
    FieldWriter w;
    return WriteCount(row, w).finish();
}

QStringList TransFields(const TransRecord &row)
{
    FieldWriter w;
    return WriteTrans(row, w).finish();
}

QStringList FileFields(const FileRecord &row)
{
    FieldWriter w;
    return WriteFile(row, w).finish();
}

QStringList LinkFields(const LinkRecord &row)
{
    FieldWriter w;
    return WriteLink(row, w).finish();
}

} // namespace qm
