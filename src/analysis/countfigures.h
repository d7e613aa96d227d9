#pragma once

// The figures of the count in the working tables as the count page shows
// them: factors, summary rows of a mode and the six totals. Computed from
// the count's trees by the same summary table the page fills.

#include "analysis/summary.h"
#include "counting/rules.h"
#include "model/counttree.h"

#include <QList>

namespace qm {

class Database;
struct CountNode;

// The nodes of a tree as the summary walks them, or of start's subtree.
// Placeholders of rows still being inserted are not items yet and are left
// out.
QList<WalkNode> SummaryWalkOf(const CountTree &tree, const CountNode *start = nullptr);

// (sum of the fourteen) / 100 + 0.65 of the working count, and its
// `Old_VAF`; 0 when the count is not in the working table.
double WorkingVafAfter(Database &db, int countId, CountTables tables = CountTables::Working);
double WorkingVafBefore(Database &db, int countId, CountTables tables = CountTables::Working);

struct CountFigures
{
    SummaryMode mode = SummaryMode::TypeChange;
    int level = kSummaryMinLevel;
    double vafAfter = 0.0;
    double vafBefore = 0.0;
    QList<SummaryEntry> entries;
    ChangeSums sums;
    CountTotalFigures totals;
    // The table passed its capacity: rows were kept up to it (modes 0 and
    // 1), or the modes 2 and 3 gave up and hold no rows.
    bool overflow = false;
    bool abandoned = false;
};

CountFigures ComputeCountFigures(Database &db, int countId, SummaryMode mode, int level,
                                 const CountTree &transactions, const CountTree &files,
                                 CountTables tables = CountTables::Working);

} // namespace qm
