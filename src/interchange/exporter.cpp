/*
 * Reads a count's rows, either from the working tables or from where a saved count is kept, and
 * formats the chosen group as interchange lines, checking every row before handing anything out.
 * CollectExportLines reads count, files, transactions and links in that order. It feeds each row
 * to one TExportCheck, with its formatted line when the row is written and with null otherwise. If
 * Finish reports problems, ExportRefused is thrown. WriteInterchangeFile joins the lines, encodes
 * them and writes them through an OutputFile, throwing FileError on any failure.
 */
#include "interchange/exporter.h"

#include "interchange/exportcheck.h"
#include "interchange/values.h"
#include "store/apperror.h"
#include "store/database.h"
#include "store/outputfile.h"
#include "store/workingcopy.h"

#include <QDir>
#include <QIODevice>
#include <QSqlQuery>

#include <optional>

namespace qm {

namespace {

// The column order must match the indexes FindCount reads: 0 Description, 1 System, 2 Type, 3 to
// 16 VAF_1 to VAF_14, 17 Old_VAF, 18 Status, 19 Notes, 20 Ext_Id.
const QString kCountColumns = QStringLiteral(
    "Description, System, Type, VAF_1, VAF_2, VAF_3, VAF_4, VAF_5, VAF_6, VAF_7, VAF_8, VAF_9, "
    "VAF_10, VAF_11, VAF_12, VAF_13, VAF_14, Old_VAF, Status, Notes, Ext_Id");
// The order must match the value indexes read in AppendFiles.
const QString kFilesColumns =
    QStringLiteral("Description, Type, Change_Type, DET_Count, RET_Count, Tag, Memo, Complexity, FP_Val");
// The order must match the value indexes read in AppendTrans.
const QString kTransColumns = QStringLiteral(
    "Description, Type, Change_Type, Input_Det_Count, Output_Det_Count, Tag, Owner_Tag, Memo, "
    "Complexity, Input_File_Count, Output_File_Count, FP_Val");
const QString kLinksColumns = QStringLiteral("File_Tag, Trans_Tag, Input_Output_Flag");

// One table's rows of the count, in the order the export writes them: the
// working table, or the saved rows of the count asked for (which a working
// copy loaded from them would hold in the same order).
QSqlQuery ReadRows(Database &db, const ExportOptions &o, const QString &columns, const QString &table)
{
    // Counts gives its first row by rowid only. Files and Trans are ordered by Tag, then rowid.
    // Working links are ordered by rowid only, while saved links come from SavedLinksQuery.
    const bool count = table == QLatin1String("Counts");
    const QString order = count ? QStringLiteral("ORDER BY rowid LIMIT 1") : QStringLiteral("ORDER BY Tag, rowid");
    if (o.savedCountId == 0)
        return db.exec(QStringLiteral("SELECT %1 FROM %2 %3")
                           .arg(columns, table, table == QLatin1String("FilesLink") ? QStringLiteral("ORDER BY rowid") : order));
    if (table == QLatin1String("FilesLink"))
        return SavedLinksQuery(db, columns, o.savedCountId).exec(db);
    // For a saved count the table name takes a C prefix and the rows are filtered by the bound id;
    // for example, Trans with id 7 becomes SELECT from CTrans WHERE Count_Id = ? ORDER BY Tag,
    // rowid, with 7 bound.
    return db.exec(QStringLiteral("SELECT %1 FROM C%2 WHERE %3 = ? %4")
                       .arg(columns, table, count ? QStringLiteral("Id") : QStringLiteral("Count_Id"), order),
                   {o.savedCountId});
}

bool Includes(ExportGroup chosen, ExportGroup group)
{
    // All includes every group.
    return chosen == ExportGroup::All || chosen == group;
}

// Every row is read and checked, also those of the groups not written, so
// that the written ones are checked against the rest of the count.
void AppendFiles(Database &db, const ExportOptions &o, TExportCheck &check, QStringList &lines)
{
    const bool written = Includes(o.group, ExportGroup::Files);
    QSqlQuery q = ReadRows(db, o, kFilesColumns, QStringLiteral("Files"));
    // r is reused from row to row, and every field is overwritten each time.
    FileRecord r;
    while (q.next()) {
        r.description = q.value(0).toString();
        r.type = q.value(1).toString();
        r.changeType = q.value(2).toString();
        r.dets = q.value(3).toLongLong();
        r.rets = q.value(4).toLongLong();
        r.tag = q.value(5).toLongLong();
        r.memo = q.value(6).toString();
        r.complexity = q.value(7).toString();
        r.fpVal = q.value(8).toDouble();
        // The line is appended before the check sees it, so constLast is that row's line; Add
        // reads it only during the call.
        if (written)
            lines << FormatFile(r, o.fieldDelimiter, o.textDelimiter);
        check.File(r, written ? &lines.constLast() : nullptr);
    }
}

void AppendTrans(Database &db, const ExportOptions &o, TExportCheck &check, QStringList &lines)
{
    const bool written = Includes(o.group, ExportGroup::Transactions);
    QSqlQuery q = ReadRows(db, o, kTransColumns, QStringLiteral("Trans"));
    TransRecord r;
    while (q.next()) {
        r.description = q.value(0).toString();
        r.type = q.value(1).toString();
        r.changeType = q.value(2).toString();
        r.inputDets = q.value(3).toLongLong();
        r.outputDets = q.value(4).toLongLong();
        r.tag = q.value(5).toLongLong();
        r.ownerTag = q.value(6).toLongLong();
        r.memo = q.value(7).toString();
        r.complexity = q.value(8).toString();
        r.inputFiles = q.value(9).toLongLong();
        r.outputFiles = q.value(10).toLongLong();
        r.fpVal = q.value(11).toDouble();
        if (written)
            lines << FormatTrans(r, o.fieldDelimiter, o.textDelimiter);
        check.Trans(r, written ? &lines.constLast() : nullptr);
    }
}

void AppendLinks(Database &db, const ExportOptions &o, TExportCheck &check, QStringList &lines)
{
    const bool written = Includes(o.group, ExportGroup::Links);
    QSqlQuery q = ReadRows(db, o, kLinksColumns, QStringLiteral("FilesLink"));
    LinkRecord r;
    while (q.next()) {
        r.fileTag = q.value(0).toLongLong();
        r.transTag = q.value(1).toLongLong();
        r.direction = q.value(2).toString();
        if (written)
            lines << FormatLink(r, o.fieldDelimiter, o.textDelimiter);
        check.Link(r, written ? &lines.constLast() : nullptr);
    }
}

std::optional<CountRecord> FindCount(Database &db, const ExportOptions &o)
{
    QSqlQuery q = ReadRows(db, o, kCountColumns, QStringLiteral("Counts"));
    // With no count row the result is empty, and each caller decides what that means.
    if (!q.next())
        return std::nullopt;
    CountRecord r;
    r.description = q.value(0).toString();
    r.system = q.value(1).toString();
    r.type = q.value(2).toString();
    // The 14 VAF columns are indexes 3 to 16.
    for (int i = 0; i < 14; ++i)
        r.vaf[i] = q.value(3 + i).toLongLong();
    r.oldVaf = q.value(17).toDouble();
    r.status = q.value(18).toString();
    r.notes = q.value(19).toString();
    r.extId = q.value(20).toLongLong();
    // The total comes from the options, not from the table.
    r.total = o.countTotal;
    return r;
}

} // namespace

CountRecord ReadWorkingCount(Database &db, qint64 countTotal)
{
    // Default options mean savedCountId 0, so the working tables are read.
    ExportOptions working;
    working.countTotal = countTotal;
    std::optional<CountRecord> r = FindCount(db, working);
    if (!r)
        throw StoreError(QStringLiteral("The working count table holds no count to export"));
    return *r;
}

QStringList CollectExportLines(Database &db, const ExportOptions &options)
{
    QStringList lines;
    TExportCheck check;
    // The count is read even when it is not written, so the other rows are checked against it; a
    // written count that is missing throws, with a message that depends on whether a saved count
    // was asked for.
    if (Includes(options.group, ExportGroup::Count)) {
        const std::optional<CountRecord> count = FindCount(db, options);
        if (!count)
            throw StoreError(options.savedCountId ? QStringLiteral("The count to export is no longer saved")
                                                  : QStringLiteral("The working count table holds no count to export"));
        lines << FormatCount(*count, options.fieldDelimiter, options.textDelimiter);
        check.Count(*count, &lines.constLast());
    } else if (const std::optional<CountRecord> count = FindCount(db, options)) {
        check.Count(*count, nullptr);
    }
    // This order sets both the order of the lines and the line numbers the check reports.
    AppendFiles(db, options, check, lines);
    AppendTrans(db, options, check, lines);
    AppendLinks(db, options, check, lines);
    const QStringList problems = check.Finish();
    if (!problems.isEmpty())
        throw ExportRefused(kExportRefusedMessage + problems.join(QLatin1Char('\n')));
    return lines;
}

QString ClipboardText(const QStringList &lines)
{
    // CR LF only between lines; the last line has nothing after it.
    return lines.join(QStringLiteral("\r\n"));
}

void WriteInterchangeFile(const QString &path, const QStringList &lines, const QString &databaseFolder)
{
    QString text;
    qsizetype size = 0;
    // Each line is reserved two extra units for its CR LF; for example, lines of 10 and 5 units
    // reserve 19.
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    // The whole text is encoded once, after it is joined.
    const QByteArray bytes = EncodeInterchangeText(text);

    OutputFile file(path, databaseFolder);
    const auto fail = [&path](const QString &reason) {
        throw FileError(QStringLiteral("Cannot write the export file %1: %2")
                            .arg(QDir::toNativeSeparators(path), reason));
    };
    if (!file.open())
        fail(file.errorString());
    // On a short write, the device's reason is read before cancel is called, and nothing is
    // committed.
    if (file.device()->write(bytes) != bytes.size()) {
        const QString reason = file.device()->errorString();
        file.cancel();
        fail(reason);
    }
    // A failed commit throws as well, so success means everything was written.
    if (!file.commit())
        fail(file.errorString());
}

} // namespace qm
