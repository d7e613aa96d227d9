/*
 * Builds the count summary rows from a flattened pre-order walk of a tree, then turns them into
 * captions, cell texts and sorted rows. A SummaryTable is made for one mode and level and fed one
 * or more walks through Walk. Walk sends Breakdown to a depth-based pass and every other mode to a
 * pass that merges nodes with the same identity; both passes stop at the mode's capacity. Count
 * adds each node to its row and, in Breakdown and Type modes, to running change sums that Sums
 * returns; in the other modes Sums totals the rows instead. SortedSummaryRows formats the entries
 * and orders them with the same comparison that CompareSummaryCells uses.
 */
#include "analysis/summary.h"

#include "counting/codes.h"
#include "store/collation.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Tries the default locale first, so "1,5" reads as 1.5 where the comma is the decimal mark, then
// the C locale so "1.5" still reads; value is overwritten even when both fail.
bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = QLocale().toDouble(text, &ok);
    if (!ok)
        *value = QLocale::c().toDouble(text, &ok);
    return ok;
}

// A date, a time, or both, in the locale's or the ISO form.
bool readDateTime(const QString &text, QDateTime *value)
{
    const QLocale locale;
    // For each format, a full date-time is tried before a date alone and then a time alone; short
    // forms come before long ones.
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime dt = locale.toDateTime(text, format);
        if (dt.isValid()) {
            *value = dt;
            return true;
        }
        const QDate d = locale.toDate(text, format);
        if (d.isValid()) {
            *value = d.startOfDay();
            return true;
        }
        const QTime t = locale.toTime(text, format);
        if (t.isValid()) {
            *value = QDateTime(QDate(2000, 1, 1), t);
            return true;
        }
    }
    // ISO form is tried only after every locale form has failed.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid()) {
        *value = iso;
        return true;
    }
    return false;
}

// A cheap test before the parse: a date or time has digits and separators.
bool mayBeDateTime(const QString &text)
{
    // "12/3" and "10:30" pass, while "abc" and "123" fail; "1.5" also passes, but two numbers are
    // settled before this test is reached.
    bool digit = false;
    bool separator = false;
    for (const QChar c : text) {
        digit = digit || c.isDigit();
        separator = separator || c == u'/' || c == u':' || c == u'-' || c == u'.';
    }
    return digit && separator;
}

template <typename T>
int compareValues(const T &a, const T &b)
{
    // Needs only operator<, so it serves doubles and QDateTime alike; a pair where neither is
    // less, such as a NaN, compares equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A cell with its number read once, for sorts that compare it many times.
struct ReadCell
{
    double number = 0;
    bool isNumber = false;
};

ReadCell readCell(const QString &text)
{
    ReadCell cell;
    cell.isNumber = readNumber(text, &cell.number);
    return cell;
}

// A number against text falls through to the date test and then to text order. For example, "10"
// against "9" gives 1 by number, where text order would put "10" first.
int compareRead(const QString &a, const ReadCell &ra, const QString &b, const ReadCell &rb)
{
    // Numbers first: every figure column is one, and parsing dates is slow.
    if (ra.isNumber && rb.isNumber)
        return compareValues(ra.number, rb.number);
    QDateTime da, db;
    if (mayBeDateTime(a) && mayBeDateTime(b) && readDateTime(a, &da) && readDateTime(b, &db))
        return compareValues(da, db);
    return CompareText(a, b);
}

} // namespace

// Parses both texts afresh on every call; the sort below reads each cell once instead.
int CompareSummaryCells(const QString &a, const QString &b)
{
    return compareRead(a, readCell(a), b, readCell(b));
}


SummaryMode SummaryModeFrom(int value)
{
    // For example, a stored 7 or -1 gives TypeChange.
    return value >= 0 && value < kSummaryModeCount ? SummaryMode(value) : SummaryMode::TypeChange;
}

int SummaryLevelFrom(int value)
{
    return value >= kSummaryMinLevel && value <= kSummaryMaxLevel ? value : kSummaryMinLevel;
}

QString SummaryModeCaption(SummaryMode mode)
{
    switch (mode) {
    case SummaryMode::TypeChange:
        return QStringLiteral("Type / Change Type");
    case SummaryMode::Breakdown:
        return QStringLiteral("Transaction Breakdown");
    case SummaryMode::Type:
        return QStringLiteral("Type");
    case SummaryMode::ChangeType:
        return QStringLiteral("Change Type");
    }
    // Reached only for a value outside the enumerators, giving an empty caption.
    return {};
}

QString SummaryGroupCaption(SummaryMode mode, int level)
{
    switch (mode) {
    case SummaryMode::TypeChange:
        return QStringLiteral("Summary - Type/Change Type");
    case SummaryMode::Breakdown:
        return QStringLiteral("Summary - Breakdown +%1 Level").arg(level);
    case SummaryMode::Type:
        return QStringLiteral("Summary - Type");
    case SummaryMode::ChangeType:
        return QStringLiteral("Summary - Change Type");
    }
    return {};
}

// The caption count matches SummaryRowCells for the same mode and flag: 5 for TypeChange and full
// Breakdown, 4 for the rest.
QStringList SummaryColumnCaptions(SummaryMode mode, bool full)
{
    const QString count = QStringLiteral("Count");
    const QString unadjusted = full ? QStringLiteral("UnAdjusted FP") : QStringLiteral("UnAdj. FP");
    const QString adjusted = full ? QStringLiteral("Adjusted FP") : QStringLiteral("Adj. FP");
    const QString type = QStringLiteral("Type");
    switch (mode) {
    case SummaryMode::TypeChange:
        return {type, full ? QStringLiteral("Change Type") : QStringLiteral("Chng. Type"), count, unadjusted, adjusted};
    case SummaryMode::Breakdown:
        if (full)
            return {type, QStringLiteral("Description"), count, unadjusted, adjusted};
        return {QStringLiteral("Description"), count, unadjusted, adjusted};
    case SummaryMode::Type:
        return {type, count, unadjusted, adjusted};
    case SummaryMode::ChangeType:
        // Its captions are the long ones in either list.
        return {QStringLiteral("Change Type"), count, QStringLiteral("UnAdjusted FP"), QStringLiteral("Adjusted FP")};
    }
    return {};
}

QStringList SummaryRowCells(SummaryMode mode, const SummaryEntry &e, bool full)
{
    // Count and unadjusted are whole numbers; adjusted keeps one decimal, so 12.34 shows as
    // "12.3".
    const QStringList figures = {QString::number(e.itemCount), QString::number(e.unadjusted),
                                 QString::number(e.adjusted, 'f', 1)};
    const QString typeText = full ? SummaryTypeText(e.type, e.category) : SummaryTypeShortText(e.type, e.category);
    switch (mode) {
    case SummaryMode::TypeChange:
        return QStringList{typeText, ChangeTypeText(e.changeType)} + figures;
    case SummaryMode::Breakdown:
        if (full)
            return QStringList{SummaryTypeShortText(e.type, e.category), e.description} + figures;
        return QStringList{e.description} + figures;
    case SummaryMode::Type:
        return QStringList{typeText} + figures;
    case SummaryMode::ChangeType:
        return QStringList{ChangeTypeText(e.changeType)} + figures;
    }
    return {};
}

QList<QStringList> SortedSummaryRows(SummaryMode mode, const QList<SummaryEntry> &entries, bool full, int column,
                                     Qt::SortOrder order)
{
    QList<QStringList> rows;
    rows.reserve(entries.size());
    for (const SummaryEntry &e : entries)
        rows << SummaryRowCells(mode, e, full);
    // Stable either way, as the list sorts: equal rows keep their order.
    // Each cell's number is read once, not at every comparison.
    std::vector<std::pair<ReadCell, qsizetype>> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.push_back({readCell(rows[i].value(column)), i});
    const bool ascending = order == Qt::AscendingOrder;
    std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
        const int c = compareRead(rows[a.second].value(column), a.first, rows[b.second].value(column), b.first);
        // Descending order flips the test rather than reversing the sorted list, which is what
        // keeps equal rows in their first order both ways.
        return ascending ? c < 0 : c > 0;
    });
    QList<QStringList> sorted;
    sorted.reserve(rows.size());
    // Rows are gathered by the sorted indices, so each row moves whole.
    for (const auto &key : keys)
        sorted << rows[key.second];
    return sorted;
}

int SummaryListKind(SummaryMode mode)
{
    // Breakdown (1) gives 2; valid modes give 1 to 4, never 0.
    return int(mode) + 1;
}

// The level is forced into 1..3, so 5 becomes 1; the mode is taken as given.
SummaryTable::SummaryTable(SummaryMode mode, int level, double vafAfter, double vafBefore)
    : m_mode(mode), m_level(SummaryLevelFrom(level)), m_vafAfter(vafAfter), m_vafBefore(vafBefore)
{
}

// Row limits: 500 for Breakdown, 5 for ChangeType, and 20 for TypeChange and Type.
int SummaryTable::Capacity(SummaryMode mode)
{
    switch (mode) {
    case SummaryMode::Breakdown:
        return 500;
    case SummaryMode::ChangeType:
        return 5;
    case SummaryMode::TypeChange:
    case SummaryMode::Type:
        break;
    }
    return 20;
}

void SummaryTable::Clear()
{
    m_entries.clear();
    // Running sums build up across walks in modes 1 and 2, so they are reset along with the rows.
    m_running = ChangeSums{};
}

bool SummaryTable::IsCounted(const WalkNode &node)
{
    // Groups and unchanged items add nothing, though in Breakdown a group can still head a row.
    return node.type != code::TransGroup && node.changeType != code::ChangeNone;
}

double SummaryTable::Adjusted(const WalkNode &node) const
{
    // Deleted items use the factor from before the change, all others the factor from after; value
    // 10 with 1.1 gives 11.0.
    const double factor = node.changeType == code::ChangeDeleted ? m_vafBefore : m_vafAfter;
    return double(node.value) * factor;
}

void SummaryTable::Count(SummaryEntry &entry, const WalkNode &node)
{
    ++entry.itemCount;
    entry.unadjusted += qint32(node.value);
    entry.adjusted += Adjusted(node);
    // Only these modes keep running sums, because their rows hold no change type that Sums could
    // total.
    if (m_mode == SummaryMode::Breakdown || m_mode == SummaryMode::Type)
        m_running.add(node.changeType, false, double(node.value));
}

SummaryTable::WalkResult SummaryTable::Walk(const QList<WalkNode> &nodes, const QString &category)
{
    if (m_mode == SummaryMode::Breakdown)
        return WalkBreakdown(nodes, category);
    return WalkGrouped(nodes, category);
}

// Fields the identity leaves empty match only empty fields. An existing row is still found when
// the table is full; -1 comes only for a new identity beyond capacity, such as a 21st type in Type
// mode.
int SummaryTable::FindOrAppend(const SummaryEntry &identity)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const SummaryEntry &e = m_entries[i];
        if (e.category == identity.category && e.type == identity.type && e.changeType == identity.changeType)
            return i;
    }
    if (m_entries.size() >= Capacity(m_mode))
        return -1;
    m_entries.append(identity);
    return int(m_entries.size()) - 1;
}

// Modes 0, 2 and 3: one row per identity, in the order first met.
SummaryTable::WalkResult SummaryTable::WalkGrouped(const QList<WalkNode> &nodes, const QString &category)
{
    for (const WalkNode &node : nodes) {
        if (!IsCounted(node))
            continue;
        // Fields the mode leaves unset stay empty, so nodes that differ only in those fields share
        // a row.
        SummaryEntry identity;
        switch (m_mode) {
        case SummaryMode::TypeChange:
            identity.category = category;
            identity.type = node.type;
            identity.changeType = node.changeType;
            break;
        case SummaryMode::Type:
            identity.category = category;
            identity.type = node.type;
            break;
        case SummaryMode::ChangeType:
            // Transactions and files of one change type share the row.
            identity.changeType = node.changeType;
            break;
        case SummaryMode::Breakdown:
            break;
        }
        const int i = FindOrAppend(identity);
        // Rows counted before the failing node stay in the table in either case.
        if (i < 0)
            return m_mode == SummaryMode::TypeChange ? WalkResult::Overflow : WalkResult::Abandoned;
        Count(m_entries[i], node);
    }
    return WalkResult::Complete;
}

// Mode 1: the rows are the nodes at the target depth, plus shallower nodes
// without children; each row counts its whole subtree.
SummaryTable::WalkResult SummaryTable::WalkBreakdown(const QList<WalkNode> &nodes, const QString &category)
{
    if (nodes.isEmpty())
        return WalkResult::Complete;
    // Depth is relative to the first node: a first depth of 2 at level 1 targets depth 3.
    const int target = nodes.first().depth + m_level;
    qsizetype i = 0;
    while (i < nodes.size()) {
        const WalkNode &node = nodes[i];
        // Depths [0 with children, 1 with children, 2, 2, 1 leaf] at level 1 give rows for the
        // second node (holding both depth-2 nodes) and the last; at level 2 they give rows for
        // each depth-2 node and the depth-1 leaf.
        if (node.depth != target && (node.depth > target || node.hasChildren)) {
            ++i;
            continue;
        }
        // Capacity is checked before the row is built, so a full table reports Overflow even if
        // the next row would have been dropped as empty.
        if (m_entries.size() >= Capacity(m_mode))
            return WalkResult::Overflow;
        SummaryEntry entry;
        entry.category = category;
        entry.type = node.type;
        entry.description = node.description;
        entry.depth = node.depth;
        qsizetype j = i;
        // The row counts its own node and then each following node deeper than it, which in
        // pre-order is exactly its subtree.
        do {
            if (IsCounted(nodes[j]))
                Count(entry, nodes[j]);
            ++j;
        } while (j < nodes.size() && nodes[j].depth > node.depth);
        // A group holding only groups or unchanged items is no row.
        if (entry.itemCount > 0)
            m_entries.append(entry);
        // Skipping to the end of the subtree keeps its descendants from becoming rows of their
        // own.
        i = j;
    }
    return WalkResult::Complete;
}

// Totals come from the rows' unadjusted values by change type; rows of any other change type add
// to no sum.
ChangeSums SummaryTable::Sums() const
{
    if (m_mode == SummaryMode::Breakdown || m_mode == SummaryMode::Type)
        return m_running;
    ChangeSums sums;
    for (const SummaryEntry &e : m_entries) {
        if (e.changeType == code::ChangeDeleted)
            sums.deleted += e.unadjusted;
        else if (e.changeType == code::ChangeAdded)
            sums.added += e.unadjusted;
        else if (e.changeType == code::ChangeModified)
            sums.modified += e.unadjusted;
    }
    return sums;
}

} // namespace qm
