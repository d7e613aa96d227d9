/*
 * Computes a count's factors and summary figures without any window. WorkingVafAfter and
 * WorkingVafBefore read the two factors from the count row. SummaryWalkOf flattens a tree into the
 * nodes a SummaryTable walks. ComputeCountFigures feeds the transaction walk and then the file
 * walk into one table, then takes its rows, sums and totals. CountTable picks the table name, so
 * the same path serves both the working count and the saved one.
 */
#include "analysis/countfigures.h"

#include "counting/codes.h"
#include "model/counttree.h"
#include "store/database.h"

#include <QStringList>

namespace qm {

namespace {

// Gives "VAF_1 + VAF_2 + ..." with one term per characteristic, so the query adds the columns up
// in the database.
QString vafSum()
{
    QStringList terms;
    for (int i = 1; i <= CharacteristicCount; ++i)
        terms << QStringLiteral("VAF_%1").arg(i);
    return terms.join(QStringLiteral(" + "));
}

} // namespace

QList<WalkNode> SummaryWalkOf(const CountTree &tree, const CountNode *start)
{
    QList<WalkNode> walk;
    // Reserved only for a whole-tree walk; a subtree walk may visit far fewer nodes than
    // tree.size().
    if (!start)
        walk.reserve(tree.size());
    tree.Walk([&walk](const CountNode &node, int depth) {
        // A placeholder row still being inserted yields no walk node.
        if (node.info.uncommitted)
            return false;
        WalkNode w;
        w.type = node.info.type;
        w.changeType = node.info.type2;
        w.value = node.info.value;
        w.description = node.info.name;
        w.depth = depth;
        w.hasChildren = !node.children.empty();
        walk.append(std::move(w));
        return true;
    }, start);
    return walk;
}

namespace {

QString CountTable(CountTables tables)
{
    return tables == CountTables::Saved ? QStringLiteral("CCounts") : QStringLiteral("Counts");
}

} // namespace

double WorkingVafAfter(Database &db, int countId, CountTables tables)
{
    // 100.00 keeps the SQL division from being integer division. For example, fourteen
    // characteristics each rated 3 give 42 / 100.00 + 0.65 = 1.07.
    return db.scalar(QStringLiteral("SELECT (%1) / 100.00 + 0.65 AS VAF FROM %2 WHERE Id = ?").arg(vafSum(), CountTable(tables)),
                     {countId})
        .toDouble();
}

double WorkingVafBefore(Database &db, int countId, CountTables tables)
{
    return db.scalar(QStringLiteral("SELECT Old_VAF FROM %1 WHERE Id = ?").arg(CountTable(tables)), {countId}).toDouble();
}

CountFigures ComputeCountFigures(Database &db, int countId, SummaryMode mode, int level,
                                 const CountTree &transactions, const CountTree &files, CountTables tables)
{
    CountFigures f;
    f.mode = mode;
    f.level = SummaryLevelFrom(level);
    f.vafAfter = WorkingVafAfter(db, countId, tables);
    f.vafBefore = WorkingVafBefore(db, countId, tables);
    SummaryTable table(mode, f.level, f.vafAfter, f.vafBefore);
    // The file tree is walked even after the transaction tree overflowed.
    for (const auto &[nodes, category] :
         {std::pair{&transactions, code::SummaryTrans}, std::pair{&files, code::SummaryFiles}}) {
        // Overflow only sets the flag, and the loop goes on. Abandoned returns at once, leaving
        // entries, sums and totals at their defaults.
        switch (table.Walk(SummaryWalkOf(*nodes), category)) {
        case SummaryTable::WalkResult::Complete:
            break;
        case SummaryTable::WalkResult::Overflow:
            f.overflow = true;
            break;
        case SummaryTable::WalkResult::Abandoned:
            f.overflow = true;
            f.abandoned = true;
            return f;
        }
    }
    f.entries = table.entries();
    f.sums = table.Sums();
    f.totals = CountTotals(f.sums, f.vafAfter, f.vafBefore);
    return f;
}

} // namespace qm
