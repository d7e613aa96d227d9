#pragma once

// Two saved counts compared item by item: which transactions, groups and
// files were added, removed or changed from the first ("before") to the
// second ("after"), field by field, with the function points each type of
// function moved and the totals and factors of both. Read from the saved
// tables through the count model; nothing is written.

#include "counting/rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qm {

class Database;

enum class CompareKind { Group, Transaction, File };
enum class CompareStatus { Unchanged, Added, Removed, Changed };

// How the items of the two counts were paired.
enum class CompareMatching {
    ByTag, // one count derives from the other, or both from one ancestor
    ByName // unrelated counts: by kind, type, owning groups and name
};

// One count's side of an item.
struct CompareSide
{
    qint64 tag = 0;
    QString name;
    QString type;       // transaction or file type code
    QString changeType;
    QString complexity;
    double fpVal = 0.0;
    int rets = 0, dets = 0;                  // files
    int inDets = 0, inFtrs = 0;              // transactions
    int outDets = 0, outFtrs = 0;
    QStringList groups;                      // owning groups' names, outermost first
    QStringList inFiles, outFiles;           // linked files' names, in the tree's order
};

struct CompareField
{
    QString field; // "Name", "Type", ..., as the report and the window label it
    QString before;
    QString after;
};

struct ComparedItem
{
    CompareKind kind = CompareKind::Transaction;
    CompareStatus status = CompareStatus::Unchanged;
    std::optional<CompareSide> before;
    std::optional<CompareSide> after;
    QList<CompareField> changes; // for a changed item
    // The result's own hierarchy: the compared group the item sits in
    // (index into the items), -1 at the top.
    int parent = -1;

    const CompareSide &side() const { return after ? *after : *before; }
    // "EI", "EO", "EQ", "ILF", "EIF" of the side shown; empty for a group.
    QString functionType() const;
};

struct CompareTypeTotals
{
    QString functionType; // EI, EO, EQ, ILF, EIF
    int added = 0, removed = 0, changed = 0;
    qint64 before = 0, after = 0; // function points the type adds to each count's unadjusted total
};

struct ComparedCount
{
    int id = 0;
    qint64 extId = 0;
    QString name;
    QString system;
    QString type; // "B" or "E"
    Characteristics characteristics{};
    double vaf = 0.0;
    double oldVaf = 0.0;
    CountTotalFigures totals;
};

struct CountComparison
{
    ComparedCount before;
    ComparedCount after;
    CompareMatching matching = CompareMatching::ByName;
    // Says how the items were paired, for the reader.
    QString matchingText;
    // Names met more than once on a side when pairing by name: paired in
    // the order of the tree, which the reader is told.
    QStringList ambiguities;
    // In the after count's hierarchy (removed items in the before count's),
    // groups before their items, siblings in the tree's order.
    std::vector<ComparedItem> items;
    std::vector<CompareTypeTotals> types; // EI, EO, EQ, ILF, EIF
    QList<int> changedCharacteristics;    // 1 to 14

    int differences() const;
    bool equal() const { return differences() == 0; }
    // Items added, removed or changed.
    int differingItems() const;
    // The five function types together, named "Total".
    CompareTypeTotals typesTotal() const;
};

// Throws StoreError when a count is not in the database.
CountComparison CompareCounts(Database &db, int beforeId, int afterId);

QString CompareStatusText(CompareStatus status); // "Added", "Removed", "Changed", "Unchanged"
QString CompareKindText(CompareKind kind);       // "Group", "Transaction", "File"
// "Payroll / Employees / Hire employee": the item with its groups.
QString ComparedItemPath(const ComparedItem &item);
// "C00000003 Payroll"
QString ComparedCountText(const ComparedCount &count);
QString SignedDifference(qint64 before, qint64 after); // "+4", "-2", "0"

// The comparison to read: the counts, how items were paired, the totals by
// function type, both counts' totals and factors, then the items (only
// those that differ, unless all), each changed field on a line of its own.
QString ComparisonText(const CountComparison &c, bool allItems = false);
// One line a field that differs (one for an added or removed item, one for
// an unchanged one when all are asked): status, kind, function type, group,
// name, field, before, after; a header line first. Fields holding the
// delimiter, a quote or a line break are quoted.
QString ComparisonDelimited(const CountComparison &c, QChar delimiter, bool allItems = false);

} // namespace qm
