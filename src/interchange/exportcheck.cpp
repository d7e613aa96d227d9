/*
 * Checks an export's rows by the import's rules, numbering them by line in the order they are
 * given, and turns the errors on written rows into labelled messages. Each row call records the
 * row's kind, tags and whether it is written, then feeds its fields to the TImportCheck. A written
 * line is also checked for line breaks and for byte length against the import's line limit. Finish
 * runs the cross checks only if no row was refused on its own, then lists the errors in line
 * order.
 */
#include "interchange/exportcheck.h"

#include "interchange/importfile.h"
#include "interchange/values.h"

#include <algorithm>

namespace qm {

namespace {

// Beyond this many the list would drown the message box.
constexpr int kShownProblems = 20;
// Descriptions are cut to 60 characters in labels.
constexpr int kLabelLength = 60;

// CR, LF and the Unicode line and paragraph separators all count as a break.
bool HoldsLineBreak(const QString &line)
{
    for (QChar c : line)
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// One UTF-16 unit encodes to at most 3 UTF-8 bytes. If three times the unit count fits the limit,
// the unit count is returned, which is itself under the limit; only longer lines are encoded to
// get their exact byte count.
qint64 Utf8Length(const QString &line)
{
    // Most lines are far below any limit and need no encoding.
    if (line.size() * 3 <= ImportLimits{}.lineBytes)
        return line.size();
    return EncodeInterchangeText(line).size();
}

// Binary search, so entries must be sorted by line, ascending; it returns null unless an entry has
// exactly this line.
template <class Entry>
const Entry *AtLine(const std::vector<Entry> &entries, int line)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), line,
                                     [](const Entry &e, int l) { return e.line < l; });
    return it != entries.end() && it->line == line ? &*it : nullptr;
}

} // namespace

TExportCheck::TExportCheck()
{
    // Records must be begun before the first CheckRecord.
    m_check.BeginRecords(false);
}

void TExportCheck::Add(const Row &row, const QStringList &fields, const QString &description, const QString *line)
{
    m_rows.push_back(row);
    // The row's line number counts from 1 and equals its position in m_rows; the check and every
    // message use it.
    const int number = int(m_rows.size());
    m_check.CheckRecord(fields, number);
    // A description is kept here only when CheckRecord refuses the row.
    if (m_check.recordSeverity() == Severity::Error)
        m_descriptions.insert(number, description.left(kLabelLength));
    // A row that is read but not written is checked only through its fields.
    if (!line)
        return;
    // One line can produce both a break problem and a length problem; inserting the same
    // description again only replaces it.
    if (HoldsLineBreak(*line)) {
        m_descriptions.insert(number, description.left(kLabelLength));
        m_lineProblems.push_back({Severity::Error, number, QStringLiteral("a text of it holds a line break")});
    }
    const qint64 limit = ImportLimits{}.lineBytes;
    if (Utf8Length(*line) > limit) {
        m_descriptions.insert(number, description.left(kLabelLength));
        // limit >> 20 turns bytes into whole MiB; for example, a limit of 8,388,608 bytes shows as
        // 8.
        m_lineProblems.push_back({Severity::Error, number,
                                  QStringLiteral("its line would be longer than the %1 MiB an import reads; "
                                                 "shorten its memo")
                                      .arg(limit >> 20)});
    }
}

void TExportCheck::Count(const CountRecord &row, const QString *line)
{
    // A count has no tag, so tag and other are 0.
    Add({Kind::Count, line != nullptr, 0, 0}, CountFields(row), row.description, line);
}

void TExportCheck::File(const FileRecord &row, const QString *line)
{
    Add({Kind::File, line != nullptr, row.tag, 0}, FileFields(row), row.description, line);
}

void TExportCheck::Trans(const TransRecord &row, const QString *line)
{
    Add({Kind::Trans, line != nullptr, row.tag, 0}, TransFields(row), row.description, line);
}

void TExportCheck::Link(const LinkRecord &row, const QString *line)
{
    // For a link, tag is the file tag and other is the transaction tag; it has no description.
    Add({Kind::Link, line != nullptr, row.fileTag, row.transTag}, LinkFields(row), QString(), line);
}

// The description is looked up first among those kept here, then in the check's transactions and
// files, then in its pending count; it is empty when none matches, which is always the case for
// links.
QString TExportCheck::DescriptionOf(int line) const
{
    const auto known = m_descriptions.constFind(line);
    if (known != m_descriptions.cend())
        return *known;
    if (const ImportTrans *t = AtLine(m_check.transactions(), line))
        return t->description;
    if (const ImportFile *f = AtLine(m_check.files(), line))
        return f->description;
    if (m_check.pendingCount() && m_check.pendingCount()->line == line)
        return m_check.pendingCount()->description;
    return QString();
}

QString TExportCheck::Label(int line) const
{
    // line must be between 1 and the number of rows added.
    const Row &row = m_rows[size_t(line - 1)];
    switch (row.kind) {
    case Kind::Count:
        return QStringLiteral("Count \"%1\"").arg(DescriptionOf(line));
    case Kind::File:
        return QStringLiteral("File %1 \"%2\"").arg(row.tag).arg(DescriptionOf(line));
    case Kind::Trans:
        return QStringLiteral("Transaction %1 \"%2\"").arg(row.tag).arg(DescriptionOf(line));
    case Kind::Link:
        break;
    }
    // A link has no description, so it is named by its two tags.
    return QStringLiteral("Link of file %1 to transaction %2").arg(row.tag).arg(row.other);
}

QStringList TExportCheck::Finish()
{
    m_check.EndRecords();
    // As in an import: after a row refused on its own, the rows that refer
    // to it would be named for a fault that is not theirs.
    if (m_check.runStatus() != Severity::Error)
        m_check.RunCrossChecks();
    std::vector<ImportMessage> problems;
    // Only errors with a positive line that belongs to a written row are kept; warnings and
    // problems of rows that were only read are dropped.
    const auto take = [&](const std::vector<ImportMessage> &messages) {
        for (const ImportMessage &m : messages)
            if (m.severity == Severity::Error && m.line > 0 && m_rows[size_t(m.line - 1)].written)
                problems.push_back(m);
    };
    take(m_check.messageEntries());
    take(m_lineProblems);
    // The stable sort keeps the check's messages before the line problems on the same line.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ImportMessage &a, const ImportMessage &b) { return a.line < b.line; });
    QStringList named;
    for (const ImportMessage &m : problems) {
        // Past 20 problems, one summary line replaces the rest; for example, 25 problems give 20
        // labelled lines and "... and 5 more.".
        if (named.size() == kShownProblems) {
            named << QStringLiteral("... and %1 more.").arg(problems.size() - kShownProblems);
            break;
        }
        named << Label(m.line) + QStringLiteral(": ") + m.text;
    }
    return named;
}

} // namespace qm
