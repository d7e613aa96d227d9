/*
 * Gathers everything the count report prints into one CountReportData. It reads the stored count
 * row, and a row the editor holds may then overlay it. It reads the transaction and file trees
 * from the working tables, filtered, or from the saved ones. It computes the summary figures from
 * those same trees. The report nodes come straight from the tree walk, so the report lists items
 * in the tree's order and at the tree's depths.
 */
#include "analysis/countreport.h"

#include "analysis/countaudit.h"

#include "analysis/countfigures.h"
#include "model/counttree.h"
#include "store/database.h"

#include <QSqlQuery>

namespace qm {

namespace {

// Copies every node with no skip. The tag is the key text read as an integer, and toLongLong gives
// 0 for text that is not one.
QList<report::ReportNode> ReportNodes(const CountTree &tree)
{
    QList<report::ReportNode> out;
    out.reserve(tree.size());
    tree.Walk([&out](const CountNode &node, int depth) {
        report::ReportNode r;
        r.tag = node.info.key.toLongLong();
        r.depth = depth;
        r.description = node.info.name;
        r.type = node.info.type;
        r.complexity = node.info.type3;
        r.changeType = node.info.type2;
        r.value = node.info.value;
        out.append(std::move(r));
        return true;
    });
    return out;
}

// The row as stored; the factor line of the report is computed from its
// characteristics whatever the editor holds.
void ReadCountRow(Database &db, int countId, CountTables tables, report::CountReportData &data)
{
    QStringList columns;
    for (int i = 1; i <= CharacteristicCount; ++i)
        columns << QStringLiteral("VAF_%1").arg(i);
    QSqlQuery q = db.exec(QStringLiteral("SELECT Type, Description, System, Notes, %1 FROM %2 WHERE Id = ?")
                              .arg(columns.join(QStringLiteral(", ")),
                                   tables == CountTables::Saved ? QStringLiteral("CCounts") : QStringLiteral("Counts")),
                          {countId});
    // A count missing from the table leaves data untouched here; the held row in CountReportDataOf
    // may still fill it.
    if (!q.next())
        return;
    data.countType = q.value(0).toString();
    data.description = q.value(1).toString();
    data.system = q.value(2).toString();
    const QString notes = q.value(3).toString();
    // Guarded because splitting an empty string would give one empty comment line instead of none.
    if (!notes.isEmpty())
        data.comments = notes.split(QLatin1Char('\n'));
    for (int i = 0; i < CharacteristicCount; ++i)
        data.characteristics[size_t(i)] = q.value(4 + i).toInt();
    // Kept apart from characteristics, so the stored values survive after CountReportDataOf
    // overlays a held row.
    data.storedCharacteristics = data.characteristics;
}

void SetTotals(report::ReportTotals &t, const CountFigures &f)
{
    t.unadjustedAddedChanged = QString::number(f.totals.addedChanged);
    t.adjustedAddedChanged = QString::number(f.totals.adjustedAddedChanged);
    t.unadjustedDeleted = QString::number(f.totals.deleted);
    t.adjustedDeleted = QString::number(f.totals.adjustedDeleted);
    t.unadjustedTotal = QString::number(f.totals.unadjusted);
    t.adjustedTotal = QString::number(f.totals.totalAdjusted);
    // Factors get two decimals, for example 1.07.
    t.vafAfter = QString::number(f.vafAfter, 'f', 2);
    t.vafBefore = QString::number(f.vafBefore, 'f', 2);
}

report::ReportEarlySizing EarlySizingTexts(const EarlySizing &e)
{
    return {EarlySizingFigure(e, &EarlySizePart::indicative), EarlySizingFigure(e, &EarlySizePart::estimated),
            EarlySizingRatio(e.indicativeRatio()), EarlySizingRatio(e.estimatedRatio())};
}

} // namespace

report::CountReportData CountReportDataOf(Database &db, const CountReportRequest &request, bool *abandoned)
{
    report::CountReportData data;
    data.caption = request.caption;
    data.filterActive = request.filterActive;
    ReadCountRow(db, request.countId, request.tables, data);
    // The held row replaces every field read above except storedCharacteristics. Its notes are
    // split on line breaks in the same way, and empty notes give no comment lines.
    if (const std::optional<HeldCountRow> &held = request.held) {
        data.countType = held->countType;
        data.description = held->description;
        data.system = held->system;
        data.comments = held->notes.isEmpty() ? QStringList() : held->notes.split(QLatin1Char('\n'));
        data.characteristics = held->characteristics;
    }

    // Saved trees are read without any filter. Working trees follow the request's filter flag and
    // its two conditions.
    const bool saved = request.tables == CountTables::Saved;
    const CountTree trans = saved ? SavedTransactionTree(db, request.countId)
                                  : TransactionTree(db, request.countId, request.filterActive, request.transCondition);
    const CountTree files = saved ? SavedFileTree(db, request.countId)
                                  : FileTree(db, request.countId, request.filterActive, request.fileCondition);
    const CountFigures f =
        ComputeCountFigures(db, request.countId, request.mode, request.level, trans, files, request.tables);
    // The flag is optional, and the same fact also shows in the data, which then lacks summary
    // rows and totals.
    if (abandoned)
        *abandoned = f.abandoned;
    data.summaryMode = int(request.mode);
    data.summaryCaptions = SummaryColumnCaptions(request.mode, true);
    // When the summary was abandoned, the data still gets the column captions and both tree lists,
    // but no rows, totals or early sizing.
    if (!f.abandoned) {
        data.summaryRows = SortedSummaryRows(request.mode, f.entries, true, request.sortColumn, request.sortOrder);
        SetTotals(data.totals, f);
        // Early sizing is computed from the count's tables, not from the filtered trees above.
        data.earlySizing = EarlySizingTexts(ComputeEarlySizing(db, request.countId, request.tables));
    }
    data.files = ReportNodes(files);
    data.transactions = ReportNodes(trans);
    return data;
}

} // namespace qm
