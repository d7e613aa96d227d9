// The sheets of a count's workbook, written with libxlsxwriter.

#include "analysis/countworkbook.h"

#include "counting/codes.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>

namespace qm {

namespace {

// Excel nests outlines seven deep and indents a cell fifteen steps.
constexpr int kOutlineMax = 7;
// Indent steps run from 0 to 15, so each format array in Formats has sixteen slots.
constexpr int kIndentMax = 15;
// Widths count characters: a text counts at most 60 toward its column, and finish() caps a column
// at 62.
constexpr double kWidthMax = 60;
// Tag columns are widened by hand because tags are written as numbers, and text() is the only
// writer that measures.
constexpr double kTagWidth = 10; // "T00000012"

// The display text of the group code. The Transactions sheet's Type column holds it for groups,
// and the totals formulas exclude rows by it.
QString GroupText()
{
    return TransTypeText(code::TransGroup);
}

// A code's display text, or the code itself when it has none (damaged
// rows), so the reader sees what is stored.
QString CodeText(const QString &text, const QString &code)
{
    return text.isEmpty() ? code : text;
}

// Codes other than the two link sides pass through as stored.
QString SideText(const QString &side)
{
    if (side == code::LinkInput)
        return QStringLiteral("Input");
    if (side == code::LinkOutput)
        return QStringLiteral("Output");
    return side;
}

// Every format is made once per workbook and shared by all sheets; the workbook owns them and
// frees them when it is closed.
struct Formats
{
    lxw_format *title = nullptr;
    lxw_format *header = nullptr;
    lxw_format *integer = nullptr;
    lxw_format *factor = nullptr;   // 0.00
    lxw_format *adjusted = nullptr; // 0.0
    lxw_format *wrap = nullptr;
    lxw_format *total = nullptr;    // the total adjusted figure
    // Tags are numbers shown as the program shows them, T00000012: they
    // sort and filter as numbers and cost a spreadsheet less than text.
    lxw_format *transTag = nullptr;
    lxw_format *fileTag = nullptr;
    // Indexed by indent step; each group format is the item format at the same step, made bold.
    std::array<lxw_format *, kIndentMax + 1> item{};
    std::array<lxw_format *, kIndentMax + 1> group{};

    explicit Formats(lxw_workbook *wb)
    {
        title = workbook_add_format(wb);
        format_set_bold(title);
        format_set_font_size(title, 12);
        header = workbook_add_format(wb);
        format_set_bold(header);
        format_set_bottom(header, LXW_BORDER_THIN);
        format_set_bg_color(header, 0xE8E8E8);
        integer = workbook_add_format(wb);
        format_set_num_format(integer, "0");
        factor = workbook_add_format(wb);
        format_set_num_format(factor, "0.00");
        adjusted = workbook_add_format(wb);
        format_set_num_format(adjusted, "0.0");
        wrap = workbook_add_format(wb);
        format_set_text_wrap(wrap);
        format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
        total = workbook_add_format(wb);
        format_set_bold(total);
        format_set_num_format(total, "0");
        transTag = workbook_add_format(wb);
        // The backslash makes the letter literal, so a tag of 12 shows as T00000012 while the cell
        // stays a number.
        format_set_num_format(transTag, "\\T00000000");
        format_set_align(transTag, LXW_ALIGN_LEFT);
        fileTag = workbook_add_format(wb);
        format_set_num_format(fileTag, "\\F00000000");
        format_set_align(fileTag, LXW_ALIGN_LEFT);
        for (int i = 0; i <= kIndentMax; ++i) {
            item[size_t(i)] = workbook_add_format(wb);
            format_set_indent(item[size_t(i)], uint8_t(i));
            group[size_t(i)] = workbook_add_format(wb);
            format_set_indent(group[size_t(i)], uint8_t(i));
            format_set_bold(group[size_t(i)]);
        }
    }
};

// One sheet's writes; the first failure is kept and later writes are
// skipped. Text columns are made as wide as their longest text.
class Sheet
{
public:
    // All sheets share one error, owned by WriteWorkbookFile, so once any sheet fails every sheet
    // stops writing. A worksheet that could not be added is recorded as an allocation failure,
    // unless an earlier error is already kept.
    Sheet(lxw_workbook *wb, const char *name, lxw_error &error) : m_ws(workbook_add_worksheet(wb, name)), m_error(error)
    {
        if (!m_ws && m_error == LXW_NO_ERROR)
            m_error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    }
    bool ok() const { return m_ws && m_error == LXW_NO_ERROR; }
    lxw_worksheet *ws() const { return m_ws; }

    // Always a string, never a formula, whatever the text begins with.
    void text(int row, int col, const QString &value, lxw_format *format = nullptr, int indent = 0)
    {
        // The cell gets at most kWorkbookCellMax characters, but the width is measured from the
        // full text, capped at 60, plus two per indent step. For example, a 20-character name at
        // indent 3 asks for 26.
        const QByteArray bytes = WorkbookCellText(value).toUtf8();
        widen(col, double(std::min<qsizetype>(value.size(), qsizetype(kWidthMax))) + 2 * indent);
        // An empty text writes no cell at all, but it has still widened its column.
        if (ok() && !bytes.isEmpty())
            check(worksheet_write_string(m_ws, lxw_row_t(row), lxw_col_t(col), bytes.constData(), format));
    }
    void number(int row, int col, double value, lxw_format *format)
    {
        if (ok())
            check(worksheet_write_number(m_ws, lxw_row_t(row), lxw_col_t(col), value, format));
    }
    // The result is stored with the formula, so a reader that does not recalculate shows the
    // program's own figure.
    void formula(int row, int col, const QString &formula, double result, lxw_format *format)
    {
        if (ok())
            check(worksheet_write_formula_num(m_ws, lxw_row_t(row), lxw_col_t(col), formula.toUtf8().constData(), format,
                                              result));
    }
    void headers(int row, const QStringList &captions, lxw_format *format)
    {
        // Captions fill columns 0 upward and widen their columns like any other text.
        for (int c = 0; c < captions.size(); ++c)
            text(row, c, captions[c], format);
    }
    void outline(int row, int level)
    {
        lxw_row_col_options options{};
        // The depth is clamped to 0..7, so a depth of 9 sits at level 7. Level 0 makes no call and
        // leaves the row at its defaults.
        options.level = uint8_t(std::clamp(level, 0, kOutlineMax));
        if (ok() && options.level > 0)
            check(worksheet_set_row_opt(m_ws, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr, &options));
    }
    void widen(int col, double width)
    {
        // Columns not seen before start at a width of 8.
        if (col >= int(m_widths.size()))
            m_widths.resize(size_t(col) + 1, 8.0);
        m_widths[size_t(col)] = std::max(m_widths[size_t(col)], width);
    }
    // A header row frozen above a filtered list of rows rows.
    void finishList(int columns, int rows)
    {
        if (!ok())
            return;
        worksheet_freeze_panes(m_ws, 1, 0);
        // The filter spans the header and at least one row, so an empty list still gets one.
        check(worksheet_autofilter(m_ws, 0, 0, lxw_row_t(std::max(rows, 1)), lxw_col_t(columns - 1)));
        finish();
    }
    void finish()
    {
        // Each measured width gets one more character of padding, and a column is never set wider
        // than 62. Setting stops at the first error.
        for (size_t c = 0; c < m_widths.size() && ok(); ++c)
            check(worksheet_set_column(m_ws, lxw_col_t(c), lxw_col_t(c), std::min(m_widths[c] + 1, kWidthMax + 2),
                                       nullptr));
    }

private:
    void check(lxw_error e)
    {
        // Only the first error is kept, so the message reported is the one that stopped the
        // writes.
        if (e != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = e;
    }

    // Owned by the workbook; null when the sheet could not be added.
    lxw_worksheet *m_ws;
    lxw_error &m_error;
    // The widest text seen in each column, indexed by column.
    std::vector<double> m_widths;
};

// Transactions: tag, name, level, type, change type, input DETs and FTRs,
// output DETs and FTRs, complexity, function points.
constexpr int kTransType = 3, kTransChange = 4, kTransPoints = 10;
// Files: tag, name, type, change type, RETs, DETs, complexity, function points.
constexpr int kFileType = 2, kFileChange = 3, kFilePoints = 7;

QString Column(int col)
{
    // One letter per column: 0 gives A, 10 gives K.
    return QString(QChar(u'A' + col));
}

// An absolute range down one column below the header. Range("Files", 7, 4) gives Files!$H$2:$H$5,
// and 0 rows gives Files!$H$2:$H$2.
QString Range(const QString &sheet, int col, int rows)
{
    // Down to row 2 at least: an empty list still gives a range.
    return QStringLiteral("%1!$%2$2:$%2$%3").arg(sheet, Column(col)).arg(std::max(rows, 1) + 1);
}

// The header goes in row 0, then one row per transaction from row 1 in list order. Constant-memory
// writing needs rows written top to bottom.
void WriteTransactions(Sheet &s, const CountWorkbookData &d, const Formats &f)
{
    s.headers(0,
              {QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Level"), QStringLiteral("Type"),
               QStringLiteral("Change Type"), QStringLiteral("Input DETs"), QStringLiteral("Input FTRs"),
               QStringLiteral("Output DETs"), QStringLiteral("Output FTRs"), QStringLiteral("Complexity"),
               QStringLiteral("Function Points")},
              f.header);
    if (s.ok())
        // Groups stand above their items, so the outline's buttons do too.
        worksheet_outline_settings(s.ws(), LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    s.widen(0, kTagWidth);
    int row = 1;
    for (const WorkbookItem &t : d.transactions) {
        // The name's indent stops at 15 and the outline at 7, while the Level column shows the
        // depth unclamped.
        const int indent = std::min(t.depth, kIndentMax);
        s.outline(row, t.depth);
        s.number(row, 0, double(t.tag), f.transTag);
        // Picks the bold group format or the plain item format at that indent.
        s.text(row, 1, t.name, (t.group ? f.group : f.item)[size_t(indent)], indent);
        s.number(row, 2, t.depth, f.integer);
        s.text(row, kTransType, CodeText(TransTypeText(t.type), t.type));
        s.text(row, kTransChange, CodeText(ChangeTypeText(t.changeType), t.changeType));
        // Groups leave the DET, FTR and complexity cells empty; their points, rolled up in the
        // tree, are still written.
        if (!t.group) {
            s.number(row, 5, t.inDets, f.integer);
            s.number(row, 6, t.inFtrs, f.integer);
            s.number(row, 7, t.outDets, f.integer);
            s.number(row, 8, t.outFtrs, f.integer);
            s.text(row, 9, CodeText(ComplexityText(t.complexity), t.complexity));
        }
        s.number(row, kTransPoints, double(t.points), f.integer);
        ++row;
    }
    // The filter covers columns A through K, the last being the points.
    s.finishList(kTransPoints + 1, int(d.transactions.size()));
}

void WriteFiles(Sheet &s, const CountWorkbookData &d, const Formats &f)
{
    s.headers(0,
              {QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Change Type"),
               QStringLiteral("RETs"), QStringLiteral("DETs"), QStringLiteral("Complexity"),
               QStringLiteral("Function Points")},
              f.header);
    s.widen(0, kTagWidth);
    int row = 1;
    // Files get no outline or indent.
    for (const WorkbookItem &file : d.files) {
        s.number(row, 0, double(file.tag), f.fileTag);
        s.text(row, 1, file.name);
        s.text(row, kFileType, CodeText(FileTypeText(file.type), file.type));
        s.text(row, kFileChange, CodeText(ChangeTypeText(file.changeType), file.changeType));
        s.number(row, 4, file.rets, f.integer);
        s.number(row, 5, file.dets, f.integer);
        s.text(row, 6, CodeText(ComplexityText(file.complexity), file.complexity));
        s.number(row, kFilePoints, double(file.points), f.integer);
        ++row;
    }
    s.finishList(kFilePoints + 1, int(d.files.size()));
}

void WriteLinks(Sheet &s, const CountWorkbookData &d, const Formats &f)
{
    s.headers(0,
              {QStringLiteral("Transaction Tag"), QStringLiteral("Transaction"), QStringLiteral("File Tag"),
               QStringLiteral("File"), QStringLiteral("Side")},
              f.header);
    s.widen(0, kTagWidth);
    s.widen(2, kTagWidth);
    int row = 1;
    // Links are written in the order ReadLinks sorted them.
    for (const WorkbookLink &l : d.links) {
        s.number(row, 0, double(l.transTag), f.transTag);
        s.text(row, 1, l.transName);
        s.number(row, 2, double(l.fileTag), f.fileTag);
        s.text(row, 3, l.fileName);
        s.text(row, 4, SideText(l.side));
        ++row;
    }
    s.finishList(5, int(d.links.size()));
}

// The sum of one change type's points over both lists, as the totals take
// it: groups (and a file stored with the group's code) never count.
QString ChangeSumFormula(const CountWorkbookData &d, const QString &changeText)
{
    // The list sizes fix where each range ends, so the formula covers exactly the rows written.
    const int trans = int(d.transactions.size());
    const int files = int(d.files.size());
    // The change text (%5) appears in both SUMIFS, so one text selects rows on both sheets.
    // Transaction rows are excluded when their Type shows GroupText(), and file rows when it shows
    // code::TransGroup itself.
    return QStringLiteral("SUMIFS(%1,%2,\"<>%3\",%4,\"%5\")+SUMIFS(%6,%7,\"<>%8\",%9,\"%5\")")
        .arg(Range(QStringLiteral("Transactions"), kTransPoints, trans), Range(QStringLiteral("Transactions"), kTransType, trans),
             GroupText(), Range(QStringLiteral("Transactions"), kTransChange, trans), changeText,
             Range(QStringLiteral("Files"), kFilePoints, files), Range(QStringLiteral("Files"), kFileType, files),
             code::TransGroup, Range(QStringLiteral("Files"), kFileChange, files));
}

// Properties, characteristics and totals; returns the next free row.
int WriteProperties(Sheet &s, const CountWorkbookData &d, const Formats &f)
{
    // Column A holds the captions and column B the values, from row 1.
    s.headers(0, {QStringLiteral("Count"), QStringLiteral("Value")}, f.header);
    const QList<std::pair<QString, QString>> properties = {
        {QStringLiteral("Number"), ExtIdText(d.extId)},   {QStringLiteral("Name"), d.name},
        {QStringLiteral("System"), d.system},             {QStringLiteral("Type"), CountTypeText(d.type)},
        {QStringLiteral("Status"), StatusText(d.status)}, {QStringLiteral("Created"), d.created},
        {QStringLiteral("Created By"), d.createdBy},      {QStringLiteral("Updated"), d.updated},
        {QStringLiteral("Derived From"), d.derivedFrom},  {QStringLiteral("Notes"), d.notes}};
    int row = 1;
    for (const auto &[caption, value] : properties) {
        s.text(row, 0, caption);
        // Only the notes wrap, so long notes grow the row rather than the column.
        s.text(row, 1, value, caption == QLatin1String("Notes") ? f.wrap : nullptr);
        ++row;
    }
    // With ten properties the rows are 1 to 10 and 12 is returned, leaving row 11 blank.
    return row + 1;
}

// "Total Deleted x VAF(Before)": the count page's row, read across.
QString ProductCaption(QString points, QString factor)
{
    // A trailing colon is dropped from each caption before the two are joined around
    // caption::Times.
    points.chop(points.endsWith(QLatin1Char(':')) ? 1 : 0);
    factor.chop(factor.endsWith(QLatin1Char(':')) ? 1 : 0);
    return QStringLiteral("%1 %2 %3").arg(points, caption::Times, factor);
}

void WriteCount(Sheet &s, const CountWorkbookData &d, const Formats &f)
{
    int row = WriteProperties(s, d, f);
    s.headers(row++, {QStringLiteral("General System Characteristics"), QStringLiteral("Degree")}, f.header);
    // captions.value(i) gives an empty caption when the list is shorter than CharacteristicCount.
    const QStringList captions = CharacteristicCaptions();
    // The first degree row, where the VAF formula's range starts.
    const int first = row;
    for (int i = 0; i < CharacteristicCount; ++i, ++row) {
        s.text(row, 0, captions.value(i));
        s.number(row, 1, d.characteristics[size_t(i)], f.integer);
    }
    // Cells are named A1-style: rows count from 1 there.
    const auto cell = [](int r) { return QStringLiteral("$B$%1").arg(r + 1); };
    const int vafRow = row;
    s.text(row, 0, caption::VafAfter);
    // VAF after is 0.65 plus one hundredth of the degree sum; degrees summing to 35 give 1.00.
    s.formula(row++, 1, QStringLiteral("=SUM(%1:%2)/100+0.65").arg(cell(first), cell(first + CharacteristicCount - 1)),
              d.vafAfter, f.factor);
    const int oldRow = row;
    s.text(row, 0, caption::VafBefore);
    // VAF before is written as a plain number, with no cells on this sheet for it to be computed
    // from.
    s.number(row++, 1, d.vafBefore, f.factor);
    ++row;

    const CountTotalFigures &t = d.totals;
    s.headers(row++, {QStringLiteral("Totals"), QStringLiteral("FPs")}, f.header);
    // The rows of the totals and factors are kept so later formulas can point at them. A changed
    // degree or item point then flows through every total.
    const int acRow = row;
    s.text(row, 0, caption::TotalAddedChanged);
    // Added plus modified, each summed over both item sheets.
    s.formula(row++, 1,
              QStringLiteral("=%1+%2").arg(ChangeSumFormula(d, ChangeTypeText(code::ChangeAdded)),
                                           ChangeSumFormula(d, ChangeTypeText(code::ChangeModified))),
              double(t.addedChanged), f.integer);
    const int delRow = row;
    s.text(row, 0, caption::TotalDeleted);
    s.formula(row++, 1, QLatin1Char('=') + ChangeSumFormula(d, ChangeTypeText(code::ChangeDeleted)), double(t.deleted),
              f.integer);
    s.text(row, 0, caption::TotalUnadjusted);
    // Unadjusted is the sum of the two cells above it.
    s.formula(row++, 1, QStringLiteral("=%1+%2").arg(cell(acRow), cell(delRow)), double(t.unadjusted), f.integer);
    // Truncated, never rounded; the total from the unrounded sum of both.
    s.text(row, 0, ProductCaption(caption::TotalAddedChanged, caption::VafAfter));
    // For example, 10 points at a VAF of 1.05 give TRUNC(10.5) = 10.
    s.formula(row++, 1, QStringLiteral("=TRUNC(%1*%2)").arg(cell(acRow), cell(vafRow)), double(t.adjustedAddedChanged),
              f.integer);
    s.text(row, 0, ProductCaption(caption::TotalDeleted, caption::VafBefore));
    s.formula(row++, 1, QStringLiteral("=TRUNC(%1*%2)").arg(cell(delRow), cell(oldRow)), double(t.adjustedDeleted),
              f.integer);
    s.text(row, 0, caption::TotalAdjusted, f.total);
    // Truncating the sum can differ from adding the two truncated lines: two products of 10.5 give
    // 21 here but 10 + 10 above.
    s.formula(row++, 1,
              QStringLiteral("=TRUNC(%1*%2+%3*%4)").arg(cell(acRow), cell(vafRow), cell(delRow), cell(oldRow)),
              double(t.totalAdjusted), f.total);
    if (s.ok())
        worksheet_freeze_panes(s.ws(), 1, 0);
    // The value column is made at least 12 wide, since its numbers are never measured.
    s.widen(1, 12);
    s.finish();
}

// One block a mode (the breakdown at each level): its caption, its
// columns and its rows as the count page lists them.
void WriteSummary(Sheet &s, const CountWorkbookData &d, const Formats &f)
{
    // Each block is a title row, a header row, its rows, an overflow note when there is one, and a
    // blank row.
    int row = 0;
    for (const WorkbookSummary &block : d.summaries) {
        s.text(row++, 0, SummaryGroupCaption(block.mode, block.level), f.title);
        const QStringList captions = SummaryColumnCaptions(block.mode, true);
        s.headers(row++, captions, f.header);
        // All columns but the last three hold text; the last three are numbers, and the final one
        // is shown with one decimal.
        const int figures = int(captions.size()) - 3;
        const QList<QStringList> rows =
            block.figures.abandoned ? QList<QStringList>{} : SortedSummaryRows(block.mode, block.figures.entries, true);
        for (const QStringList &cells : rows) {
            for (int c = 0; c < cells.size(); ++c) {
                if (c < figures)
                    s.text(row, c, cells[c]);
                else
                    s.number(row, c, cells[c].toDouble(), c == int(cells.size()) - 1 ? f.adjusted : f.integer);
            }
            ++row;
        }
        if (block.figures.overflow)
            s.text(row++, 0, kSummaryOverflowMessage);
        ++row;
    }
    s.finish();
}

} // namespace

bool WriteWorkbookFile(const CountWorkbookData &data, const QString &path, QString *error)
{
    // libxlsxwriter opens the file by a char name, so the path is encoded for the local file
    // system.
    const QByteArray name = QFile::encodeName(path);
    // Rows go out as they are written, in order, with their strings inline:
    // a large count is written in a fraction of the time and memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // In this mode each sheet's rows must be written top to bottom, which every writer above does.
    lxw_workbook *wb = workbook_new_opt(name.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("the workbook could not be started");
        return false;
    }
    // One error shared by all five sheets; the first failure is kept.
    lxw_error failure = LXW_NO_ERROR;
    // The document title is the count name, cut to the cell limit.
    const QByteArray title = WorkbookCellText(data.name).toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(title.constData());
    workbook_set_properties(wb, &properties);
    const Formats formats(wb);
    // All sheets are added before any is written, so the tabs appear in this order whatever
    // happens later.
    Sheet count(wb, "Count", failure);
    Sheet trans(wb, "Transactions", failure);
    Sheet files(wb, "Files", failure);
    Sheet links(wb, "Links", failure);
    Sheet summary(wb, "Summary", failure);
    WriteCount(count, data, formats);
    WriteTransactions(trans, data, formats);
    WriteFiles(files, data, formats);
    WriteLinks(links, data, formats);
    WriteSummary(summary, data, formats);
    // Closing writes the file and frees the workbook, whatever went before.
    const lxw_error closed = workbook_close(wb);
    // A failure before closing wins over the close's own error; otherwise the close result
    // decides.
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR && error)
        *error = QString::fromUtf8(lxw_strerror(failure));
    return failure == LXW_NO_ERROR;
}

} // namespace qm
