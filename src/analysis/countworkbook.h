#pragma once

// A count as an .xlsx workbook for the people who read counts in
// spreadsheets: its properties, characteristics and totals, the transaction
// hierarchy as outline levels, the files, the links and every summary mode.
// The totals are formulas over the item rows, stored with the program's own
// figures as their results. Read from the working or the saved tables
// through the count model; nothing is written to the database.

#include "analysis/countfigures.h"
#include "counting/rules.h"
#include "model/counttree.h"

#include <QList>
#include <QString>

namespace qm {

class Database;

struct WorkbookItem
{
    qint64 tag = 0;
    QString name;
    int depth = 0;     // in the transaction hierarchy; files are all at 0
    bool group = false;
    QString type;      // code
    QString changeType;
    QString complexity;
    qint64 points = 0; // as the tree shows it: rounded, rolled up into groups, 0 when not counted
    int inDets = 0, inFtrs = 0, outDets = 0, outFtrs = 0; // transactions
    int rets = 0, dets = 0;                               // files
};

struct WorkbookLink
{
    qint64 transTag = 0;
    QString transName;
    qint64 fileTag = 0;
    QString fileName;
    QString side; // link direction code
};

struct WorkbookSummary
{
    SummaryMode mode = SummaryMode::TypeChange;
    int level = kSummaryMinLevel;
    CountFigures figures;
};

struct CountWorkbookData
{
    qint64 extId = 0;
    QString name;
    QString system;
    QString type;
    QString status;
    QString created;
    QString createdBy;
    QString updated;
    QString derivedFrom; // "C00000003", empty when none
    QString notes;
    Characteristics characteristics{};
    double vafAfter = 0.0;
    double vafBefore = 0.0;
    CountTotalFigures totals;
    QList<WorkbookItem> transactions; // in the tree's order, groups before their items
    QList<WorkbookItem> files;
    QList<WorkbookLink> links;        // by transaction in the tree's order
    QList<WorkbookSummary> summaries; // each mode; the breakdown at each level
};

// Throws StoreError when the count is not in the tables read.
CountWorkbookData ReadCountWorkbook(Database &db, int countId, CountTables tables);

// Excel keeps at most this many characters in a cell.
inline constexpr qsizetype kWorkbookCellMax = 32767;
// Longer text is cut there, never inside a character.
QString WorkbookCellText(const QString &text);

// The workbook written to a file libxlsxwriter may create (a scratch
// file); false with error set.
bool WriteWorkbookFile(const CountWorkbookData &data, const QString &path, QString *error);

struct WorkbookOutcome
{
    enum class Status { Written, Refused, Failed };
    Status status = Status::Failed;
    QString message; // why not, in words for the user
    bool written() const { return status == Status::Written; }
};

// Reads the count and writes its workbook to target through a scratch
// file, so a target is replaced only by a whole workbook; a file of the
// database folder is refused. Store errors are thrown.
WorkbookOutcome ExportCountWorkbook(Database &db, int countId, CountTables tables, const QString &target,
                                    const QString &databaseFolder);

// The same for a count already read.
WorkbookOutcome WriteCountWorkbook(const CountWorkbookData &data, const QString &target, const QString &databaseFolder);

// "<count name>.xlsx", without what file systems refuse.
QString WorkbookFileName(const QString &countName);

} // namespace qm
