/*
 * Writes a checked import into the database as one new count. LoadImport refuses a check with any
 * Error or without a kept count. Inside a Transaction it gives each transaction and file a fresh
 * tag above the largest in CTrans and CFiles, maps owner and link references to those tags, and
 * takes a new count id above CCounts. It then replaces the contents of Counts, Trans, Files and
 * FilesLink. Complexity and weights are worked out here from DET, RET and link counts, and memos
 * are read back from the source lines.
 */
#include "interchange/importload.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "interchange/importcheck.h"
#include "interchange/splitter.h"
#include "store/apperror.h"
#include "store/database.h"
#include "store/tablecopy.h"
#include "store/schema.h"
#include "store/workingcopy.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace qm {

using namespace Qt::StringLiterals;

namespace {

// Index of the last field of a count, transaction and file record; the check never reads these
// fields.
constexpr int kCountNotesField = 20;
constexpr int kTransMemoField = 8;
constexpr int kFilesMemoField = 7;

// The memo of a line, taken again with comma-text splitting. A line that
// splits into fewer values has no memo.
QString MemoOf(const TImportCheck &check, int line, int field)
{
    // Lines are numbered from 1, hence line - 1. value() gives an empty string out of range, so a
    // check run through BeginRecords, which keeps no source lines, yields empty memos.
    const QStringList values = SplitCommaText(check.sourceLines().value(line - 1));
    return values.value(field);
}

// The first of `needed` numbers above the largest the query gives. Numbers
// are stored as 32-bit integers: when they would run past, the import is
// refused rather than wrapped.
int NextFree(Database &db, const QString &sql, const QString &exhausted, qint64 needed = 1)
{
    // A largest value of 100 with needed 5 gives first 101 and last 105, refused only if 105
    // exceeds kLargestNumber. A needed of 0 still requires one free number, and a negative maximum
    // counts as 0.
    const qint64 first = std::max<qint64>(db.scalar(sql).toLongLong(), 0) + 1;
    if (first + std::max<qint64>(needed, 1) - 1 > WorkingCopy::kLargestNumber)
        throw StoreError(exhausted, QStringLiteral("TImportForm"));
    return int(first);
}

QSqlQuery PrepareInsert(Database &db, const QString &table, const QStringList &columns)
{
    // One placeholder per column, bound by position in Insert, so values must follow the column
    // order.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QuoteName(db, table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
}

void Insert(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    Database::execPrepared(q);
}

// New tags follow list order from each base: a base of 301 gives 301, 302 and so on. Owners and
// links resolve through the original tags to the first entry holding them. An owner not found
// becomes 0, top level, but a link naming an absent item throws. The new tags are written into the
// check's own lists for the writers below.
void NewTags(Database &db, TImportCheck &check)
{
    auto &trans = check.transactions();
    auto &files = check.files();
    const int transBase = NextFree(db, QStringLiteral("SELECT COALESCE(MAX(Tag), 0) FROM CTrans"), text::TagsExhausted,
                                    qint64(trans.size()));
    const int fileBase = NextFree(db, QStringLiteral("SELECT COALESCE(MAX(Tag), 0) FROM CFiles"), text::TagsExhausted,
                                   qint64(files.size()));
    for (int i = 0; i < int(trans.size()); ++i)
        trans[i].newTag = transBase + i;
    for (int i = 0; i < int(files.size()); ++i)
        files[i].newTag = fileBase + i;
    for (ImportTrans &t : trans) {
        const int owner = t.ownerTag == 0 ? -1 : check.FindTrans(t.ownerTag);
        t.newOwnerTag = owner < 0 ? 0 : trans[owner].newTag;
    }
    for (ImportLink &l : check.links()) {
        const int t = check.FindTrans(l.transTag);
        const int f = check.FindFile(l.fileTag);
        if (t < 0 || f < 0)
            throw AppError(QStringLiteral("TImportForm"), QStringLiteral("A link names an item that is not imported"));
        l.newTransTag = trans[t].newTag;
        l.newFileTag = files[f].newTag;
    }
}

void WriteCount(Database &db, const TImportCheck &check, int id, const QDateTime &now)
{
    const PendingCount &c = *check.pendingCount();
    // System is cut again to the width the schema gives the Counts System column.
    const int systemWidth = TableByName(QStringLiteral("Counts")).column(QStringLiteral("System"))->size;
    const QString time = now.time().toString(QStringLiteral("HH:mm:ss"));
    const QString date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    QStringList columns = {u"Id"_s,           u"System"_s,         u"Description"_s,    u"LastUpd_Time"_s,
                           u"LastUpd_Date"_s, u"Created_Time"_s,   u"Created_Date"_s,   u"Created_By"_s,
                           u"Type"_s,         u"Version"_s,        u"Copy_Count_Id"_s,  u"Last_Files_Tag"_s,
                           u"Last_Trans_Tag"_s, u"Status"_s,       u"Notes"_s,          u"Old_VAF"_s,
                           u"FP_Val"_s,       u"Ext_Id"_s};
    QVariantList values = {id,   c.system.left(systemWidth), c.description, time, date, time, date,
                           QStringLiteral("Import"), c.type, 1.0, 0, 0.0, 0.0, c.status,
                           MemoOf(check, c.line, kCountNotesField), RoundVafTwoDecimals(c.oldVaf), 0, id};
    // VAF_1 to VAF_14 are appended to both lists together, so column and value positions stay
    // matched.
    for (int i = 0; i < 14; ++i) {
        columns << QStringLiteral("VAF_%1").arg(i + 1);
        values << c.vaf[i];
    }
    // Emptied first, so afterwards the table holds only the imported count.
    db.exec(QStringLiteral("DELETE FROM Counts"));
    QSqlQuery q = PrepareInsert(db, QStringLiteral("Counts"), columns);
    Insert(q, values);
}

void WriteTrans(Database &db, const TImportCheck &check, int id)
{
    // Side counts by the tag the text gave, as the links name it.
    QHash<int, int> inputFiles, outputFiles;
    // Keyed by the tags of the text, matched below with t.tag rather than the new tags. Any
    // direction other than the input code counts as output.
    for (const ImportLink &l : check.links())
        ++(l.direction == code::LinkInput ? inputFiles : outputFiles)[l.transTag];
    db.exec(QStringLiteral("DELETE FROM Trans"));
    QSqlQuery q = PrepareInsert(db, QStringLiteral("Trans"),
                                {u"Tag"_s, u"Count_Id"_s, u"Description"_s, u"FP_Val"_s, u"Complexity"_s,
                                 u"Type"_s, u"Change_Type"_s, u"Owner_Tag"_s, u"Input_Det_Count"_s,
                                 u"Input_File_Count"_s, u"Output_Det_Count"_s, u"Output_File_Count"_s, u"Memo"_s});
    for (const ImportTrans &t : check.transactions()) {
        const int in = inputFiles.value(t.tag);
        const int out = outputFiles.value(t.tag);
        // Complexity comes from the input and output cells (linked file count with DETs) and the
        // type; the weight and complexity code both follow from it.
        const int complexity = TransComplexity(InputCell(in, t.inputDets), OutputCell(out, t.outputDets), t.type);
        Insert(q, {t.newTag, id, t.description, double(TransWeight(complexity, t.type)), ComplexityCode(complexity),
                   t.type, t.changeType, t.newOwnerTag, t.inputDets, in, t.outputDets, out,
                   MemoOf(check, t.line, kTransMemoField)});
    }
}

void WriteFiles(Database &db, const TImportCheck &check, int id)
{
    db.exec(QStringLiteral("DELETE FROM Files"));
    QSqlQuery q = PrepareInsert(db, QStringLiteral("Files"),
                                {u"Tag"_s, u"Count_Id"_s, u"Description"_s, u"FP_Val"_s, u"Complexity"_s,
                                 u"RET_Count"_s, u"DET_Count"_s, u"Type"_s, u"Change_Type"_s, u"Memo"_s});
    for (const ImportFile &f : check.files()) {
        // A file's complexity depends on its RET and DET counts alone; its weight also depends on
        // its type.
        const int complexity = CellComplexity(FileCell(f.rets, f.dets));
        Insert(q, {f.newTag, id, f.description, double(FileWeight(complexity, f.type)), ComplexityCode(complexity),
                   f.rets, f.dets, f.type, f.changeType, MemoOf(check, f.line, kFilesMemoField)});
    }
}

void WriteLinks(Database &db, const TImportCheck &check, int id)
{
    db.exec(QStringLiteral("DELETE FROM FilesLink"));
    QSqlQuery q = PrepareInsert(db, QStringLiteral("FilesLink"),
                                {u"Count_Id"_s, u"File_Tag"_s, u"Trans_Tag"_s, u"Input_Output_Flag"_s,
                                 u"Update_Flag"_s});
    // Rows use the new tags, and Update_Flag is always a single space.
    for (const ImportLink &l : check.links())
        Insert(q, {id, l.newFileTag, l.newTransTag, l.direction, QStringLiteral(" ")});
}

} // namespace

int LoadImport(Database &db, TImportCheck &check, const QDateTime &now)
{
    // Warnings do not stop the load; any Error in the run, or no kept count, does.
    if (check.runStatus() == Severity::Error || !check.pendingCount())
        throw AppError(QStringLiteral("TImportForm"), QStringLiteral("The import text has errors and cannot be loaded"));
    // commit is reached only after all four tables are written; a throw from any step, such as
    // exhausted numbers or an unresolved link, skips it.
    Transaction tx(db);
    NewTags(db, check);
    // The id is taken above the largest in CCounts, not in Counts, which WriteCount empties.
    const int id = NextFree(db, QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM CCounts"), text::CountNumbersExhausted);
    WriteCount(db, check, id, now);
    WriteTrans(db, check, id);
    WriteFiles(db, check, id);
    WriteLinks(db, check, id);
    tx.commit();
    return id;
}

} // namespace qm
