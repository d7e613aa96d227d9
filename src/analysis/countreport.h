#pragma once

// What the count report prints, from the count's tables and trees: the same
// data whether the editor or the command line asks.

#include "analysis/summary.h"
#include "model/counttree.h"
#include "report/countreportdata.h"

#include <optional>

namespace qm {

class Database;

// The count row as an editor holds it, edits not yet stored included.
struct HeldCountRow
{
    QString countType;
    QString description;
    QString system;
    QString notes;
    Characteristics characteristics{};
};

// What only the asker knows: the caption, the count row it holds, the
// summary it shows and how its list is sorted, and the filter that narrows
// its trees.
struct CountReportRequest
{
    int countId = 0;
    QString caption;
    // Without it, the stored row is printed.
    std::optional<HeldCountRow> held;
    SummaryMode mode = SummaryMode::TypeChange;
    int level = kSummaryMinLevel;
    int sortColumn = 0;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    bool filterActive = false;
    QString transCondition;
    QString fileCondition;
    // The open count's working tables, or where it is saved (no filter
    // then; nothing is written).
    CountTables tables = CountTables::Working;
};

// The tree pictures are left to the caller. abandoned (if given) tells that
// the summary passed its capacity in a mode that then holds no rows; the
// data has no summary rows nor totals then.
report::CountReportData CountReportDataOf(Database &db, const CountReportRequest &request, bool *abandoned = nullptr);

} // namespace qm
