/*
 * Gathers one count from the database into a CountWorkbookData and writes it out as an .xlsx file.
 * ReadCountWorkbook picks the working or the saved table names and reads the count's own row. It
 * flattens the transaction and file trees into item lists, then fills each item's counts and the
 * links by tag, through index maps built from those lists. Every summary is computed from the same
 * two trees. The writers check the target first, have WriteWorkbookFile build the workbook in a
 * scratch folder, then copy its bytes to the target through OutputFile, committing only when all
 * of them were written.
 */
#include "analysis/countworkbook.h"

#include "counting/codes.h"
#include "store/apperror.h"
#include "store/database.h"
#include "store/dialogservice.h"
#include "store/outputfile.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace qm {

namespace {

// The four table names a count is read from; the working and saved sets differ only in their
// names.
struct Tables
{
    QString counts, trans, files, links;
};

Tables TablesOf(CountTables tables)
{
    // Saved maps to the C-prefixed tables; any other value gives the working ones.
    if (tables == CountTables::Saved)
        return {QStringLiteral("CCounts"), QStringLiteral("CTrans"), QStringLiteral("CFiles"), QStringLiteral("CFilesLink")};
    return {QStringLiteral("Counts"), QStringLiteral("Trans"), QStringLiteral("Files"), QStringLiteral("FilesLink")};
}

void ReadCountRow(Database &db, int countId, const Tables &t, CountWorkbookData &out)
{
    // The order here fixes the indexes read below: 0 is Ext_Id, 10 is Copy_Count_Id, 11 is Notes.
    QStringList columns{QStringLiteral("Ext_Id"),       QStringLiteral("Description"),  QStringLiteral("System"),
                        QStringLiteral("Type"),         QStringLiteral("Status"),       QStringLiteral("Created_Date"),
                        QStringLiteral("Created_Time"), QStringLiteral("Created_By"),   QStringLiteral("LastUpd_Date"),
                        QStringLiteral("LastUpd_Time"), QStringLiteral("Copy_Count_Id"), QStringLiteral("Notes")};
    // The characteristic columns follow the twelve fixed ones, so VAF_1 is read at index 12.
    const int first = int(columns.size());
    for (int i = 1; i <= CharacteristicCount; ++i)
        columns << QStringLiteral("VAF_%1").arg(i);
    // Only the table name goes into the text; the id is passed as a bound value.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?").arg(columns.join(QStringLiteral(", ")), t.counts),
                          {countId});
    if (!q.next())
        throw StoreError(QStringLiteral("There is no count numbered %1 in the database.").arg(countId));
    // Columns are fetched by position, so this reader depends on the order of the list above.
    const auto text = [&q](int i) { return q.value(i).toString(); };
    out.extId = q.value(0).toLongLong();
    out.name = text(1);
    out.system = text(2).trimmed();
    out.type = text(3).trimmed();
    out.status = text(4).trimmed();
    // Date and time are joined by a space and trimmed, so a row with neither gives an empty
    // string.
    out.created = (text(5) + QLatin1Char(' ') + text(6)).trimmed();
    out.createdBy = text(7).trimmed();
    out.updated = (text(8) + QLatin1Char(' ') + text(9)).trimmed();
    const int parent = q.value(10).toInt();
    out.notes = text(11).trimmed();
    for (int i = 0; i < CharacteristicCount; ++i)
        out.characteristics[size_t(i)] = q.value(first + i).toInt();
    // A parent id of 0 means none and leaves derivedFrom empty. The parent is looked up in CCounts
    // whichever tables are read, and a parent missing from CCounts also gives an empty string.
    if (parent != 0) {
        const QVariant ext = db.scalar(QStringLiteral("SELECT Ext_Id FROM CCounts WHERE Id = ?"), {parent});
        out.derivedFrom = ext.isValid() ? ExtIdText(ext.toLongLong()) : QString();
    }
}

// The hierarchy and the figures the summaries sum come from the tree; the
// counts of each item from its row (a tag met twice keeps its first row, as
// its node does).
QList<WorkbookItem> TreeItems(const CountTree &tree, bool files)
{
    QList<WorkbookItem> items;
    items.reserve(tree.size());
    tree.Walk([&](const CountNode &node, int depth) {
        // Uncommitted nodes are not turned into items.
        if (node.info.uncommitted)
            return false;
        WorkbookItem item;
        item.tag = node.info.key.toLongLong();
        item.name = node.info.name;
        item.depth = depth;
        item.type = node.info.type.trimmed();
        item.changeType = node.info.type2.trimmed();
        // Only transactions can be groups; a file stored with the group code stays a plain item.
        item.group = !files && item.type == code::TransGroup;
        item.points = node.info.value;
        items.append(std::move(item));
        return true;
    });
    return items;
}

QHash<qint64, int> IndexByTag(const QList<WorkbookItem> &items)
{
    // Maps each tag to its position in the list; insert replaces, so a tag listed twice maps to
    // its last position.
    QHash<qint64, int> index;
    index.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        index.insert(items[i].tag, i);
    return index;
}

void ReadItemCounts(Database &db, int countId, const Tables &t, CountWorkbookData &out, const QHash<qint64, int> &transByTag,
                    const QHash<qint64, int> &fileByTag)
{
    // One flag per transaction, so only the first stored row for an item fills its counts.
    QList<bool> seen(out.transactions.size(), false);
    QSqlQuery q = db.exec(QStringLiteral("SELECT Tag, Complexity, Input_Det_Count, Input_File_Count, Output_Det_Count, "
                                         "Output_File_Count FROM %1 WHERE Count_Id = ?")
                              .arg(t.trans),
                          {countId});
    while (q.next()) {
        // Rows whose tag is not among the items get -1 and are skipped; std::exchange both tests
        // the flag and sets it.
        const int i = transByTag.value(q.value(0).toLongLong(), -1);
        if (i < 0 || std::exchange(seen[i], true))
            continue;
        WorkbookItem &item = out.transactions[i];
        item.complexity = q.value(1).toString().trimmed();
        item.inDets = q.value(2).toInt();
        item.inFtrs = q.value(3).toInt();
        item.outDets = q.value(4).toInt();
        item.outFtrs = q.value(5).toInt();
    }
    // The flags are reset for the files, which are matched the same way.
    seen = QList<bool>(out.files.size(), false);
    q = db.exec(QStringLiteral("SELECT Tag, Complexity, RET_Count, DET_Count FROM %1 WHERE Count_Id = ?").arg(t.files),
                {countId});
    while (q.next()) {
        const int i = fileByTag.value(q.value(0).toLongLong(), -1);
        if (i < 0 || std::exchange(seen[i], true))
            continue;
        WorkbookItem &item = out.files[i];
        item.complexity = q.value(1).toString().trimmed();
        item.rets = q.value(2).toInt();
        item.dets = q.value(3).toInt();
    }
}

// In the transactions' tree order; each one's input side first, then its
// output side, each in the file tree's order, however the rows are stored.
// A link to an item that is gone links nothing.
void ReadLinks(Database &db, int countId, const Tables &t, CountWorkbookData &out, const QHash<qint64, int> &transByTag,
               const QHash<qint64, int> &fileByTag)
{
    // Tree positions of both ends, plus the side as a sort key: 0 for input, 1 for any other code.
    struct Found
    {
        int trans, output, file;
        QString side;
    };
    std::vector<Found> found;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT Trans_Tag, File_Tag, Input_Output_Flag FROM %1 WHERE Count_Id = ?").arg(t.links), {countId});
    while (q.next()) {
        const int ti = transByTag.value(q.value(0).toLongLong(), -1);
        const int fi = fileByTag.value(q.value(1).toLongLong(), -1);
        const QString side = q.value(2).toString().trimmed();
        // A link whose transaction or file is not in the lists is dropped.
        if (ti >= 0 && fi >= 0)
            found.push_back({ti, side == code::LinkInput ? 0 : 1, fi, side});
    }
    // The sort is stable, so two links with the same transaction, side and file keep their stored
    // order.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return std::tie(a.trans, a.output, a.file) < std::tie(b.trans, b.output, b.file);
    });
    out.links.reserve(qsizetype(found.size()));
    for (const Found &f : found) {
        const WorkbookItem &trans = out.transactions[f.trans];
        const WorkbookItem &file = out.files[f.file];
        // Tags and names come from the items, not from the link row; the side keeps its stored
        // code.
        out.links.append({trans.tag, trans.name, file.tag, file.name, f.side});
    }
}

} // namespace

CountWorkbookData ReadCountWorkbook(Database &db, int countId, CountTables tables)
{
    const Tables t = TablesOf(tables);
    CountWorkbookData out;
    ReadCountRow(db, countId, t, out);
    const bool saved = tables == CountTables::Saved;
    // The same trees feed the item lists and every summary, so both show the same hierarchy.
    const CountTree trans = saved ? SavedTransactionTree(db, countId) : TransactionTree(db, countId);
    const CountTree files = saved ? SavedFileTree(db, countId) : FileTree(db, countId);
    out.transactions = TreeItems(trans, false);
    out.files = TreeItems(files, true);
    // The maps hold positions into the lists, so they are built only once the lists are final.
    const QHash<qint64, int> transByTag = IndexByTag(out.transactions);
    const QHash<qint64, int> fileByTag = IndexByTag(out.files);
    ReadItemCounts(db, countId, t, out, transByTag, fileByTag);
    ReadLinks(db, countId, t, out, transByTag, fileByTag);

    const auto summary = [&](SummaryMode mode, int level) {
        out.summaries.append({mode, level, ComputeCountFigures(db, countId, mode, level, trans, files, tables)});
    };
    // TypeChange is added first because the totals below are read from the first summary. Next
    // comes the breakdown at each level from kSummaryMinLevel to kSummaryMaxLevel, then Type, then
    // ChangeType.
    summary(SummaryMode::TypeChange, kSummaryMinLevel);
    for (int level = kSummaryMinLevel; level <= kSummaryMaxLevel; ++level)
        summary(SummaryMode::Breakdown, level);
    summary(SummaryMode::Type, kSummaryMinLevel);
    summary(SummaryMode::ChangeType, kSummaryMinLevel);
    // The totals as the count page gives them: mode 0 never gives up.
    const CountFigures &figures = out.summaries.first().figures;
    out.vafAfter = figures.vafAfter;
    out.vafBefore = figures.vafBefore;
    out.totals = figures.totals;
    return out;
}

QString WorkbookCellText(const QString &text)
{
    // Text at the limit or shorter is returned unchanged.
    if (text.size() <= kWorkbookCellMax)
        return text;
    qsizetype end = kWorkbookCellMax;
    // If the last kept unit opens a surrogate pair, the cut moves back one so the pair is dropped
    // whole. For example, with a high surrogate at index 32766 the result has 32766 units.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

WorkbookOutcome ExportCountWorkbook(Database &db, int countId, CountTables tables, const QString &target,
                                    const QString &databaseFolder)
{
    // The target is checked before reading, so a refused target costs no database work;
    // WriteCountWorkbook checks again because it can also be called on its own.
    const QString problem = OutputTargetProblem(target, databaseFolder);
    if (!problem.isEmpty())
        return {WorkbookOutcome::Status::Refused, problem};
    return WriteCountWorkbook(ReadCountWorkbook(db, countId, tables), target, databaseFolder);
}

WorkbookOutcome WriteCountWorkbook(const CountWorkbookData &data, const QString &target, const QString &databaseFolder)
{
    const QString problem = OutputTargetProblem(target, databaseFolder);
    if (!problem.isEmpty())
        return {WorkbookOutcome::Status::Refused, problem};

    // libxlsxwriter writes to a name of its own choosing; the target gets
    // the bytes only once the workbook is whole.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return {WorkbookOutcome::Status::Failed,
                QStringLiteral("Cannot make a scratch folder for the workbook: %1.").arg(scratch.errorString())};
    // The scratch folder, with this file in it, is removed when scratch goes out of scope.
    const QString scratchFile = scratch.filePath(QStringLiteral("count.xlsx"));
    QString error;
    if (!WriteWorkbookFile(data, scratchFile, &error))
        return {WorkbookOutcome::Status::Failed, QStringLiteral("Cannot write the workbook: %1.").arg(error)};
    QFile written(scratchFile);
    if (!written.open(QIODevice::ReadOnly))
        return {WorkbookOutcome::Status::Failed,
                QStringLiteral("Cannot read the workbook back from %1: %2.").arg(scratchFile, written.errorString())};
    // The whole workbook is held in memory for the copy to the target.
    const QByteArray bytes = written.readAll();

    OutputFile out(target, databaseFolder);
    const auto failed = [&out, &target] {
        return QStringLiteral("Cannot write the workbook %1: %2").arg(target, out.errorString());
    };
    // A refusal reports OutputFile's own message; any other open failure gets a message naming the
    // target.
    if (!out.open())
        return {out.refused() ? WorkbookOutcome::Status::Refused : WorkbookOutcome::Status::Failed,
                out.refused() ? out.errorString() : failed()};
    // A short write or a failed commit counts as failure. The message is taken before cancel()
    // runs.
    if (out.device()->write(bytes) != bytes.size() || !out.commit()) {
        const QString why = failed();
        out.cancel();
        return {WorkbookOutcome::Status::Failed, why};
    }
    return {WorkbookOutcome::Status::Written, {}};
}

QString WorkbookFileName(const QString &countName)
{
    // "Count" is passed as SafeFileName's second argument, and the extension is added after.
    return SafeFileName(countName, QStringLiteral("Count")) + QStringLiteral(".xlsx");
}

} // namespace qm
