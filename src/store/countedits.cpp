/*
 * Reads and rewrites the links between transactions and files in one count, recounts a transaction
 * when a file is unlinked from it, moves and copies transactions with their links, and reads a few
 * count-level facts. Link readers are returned as StoreQuery objects whose named parameters
 * callers fill in. Writers run SQL through Database. Changes made of several steps (unlinking a
 * file, writing a link result, moving, copying a subtree) run inside one Transaction that is
 * committed only after every step has run. Copying walks a flat list in which each item points to
 * an earlier item as its parent, and SubtreeWriter prepares its statements once for that walk.
 */
#include "store/countedits.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "store/apperror.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/workingcopy.h"

#include <QSqlQuery>

#include <algorithm>

namespace qm {

namespace {

// Binds the values by position to the statement's ? placeholders, so the list must follow the
// placeholder order exactly, then executes it.
void run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    Database::execPrepared(q);
}

// Writes the copies of transactions one row at a time, with the links of
// each; the statements are prepared once for a whole subtree.
class SubtreeWriter
{
public:
    // The count id is fixed for the writer's life, and the four statements are prepared once here
    // and reused for every row of the subtree.
    SubtreeWriter(Database &db, int countId)
        : m_countId(countId),
          m_getTrans(db.prepare(QStringLiteral(
              "SELECT Description, FP_Val, Complexity, Type, Change_Type, Input_Det_Count, Input_File_Count, "
              "Output_Det_Count, Output_File_Count, Memo FROM Trans WHERE Count_Id = ? AND Tag = ?"))),
          m_insertTrans(db.prepare(QStringLiteral(
              "INSERT INTO Trans (Tag, Count_Id, Description, FP_Val, Complexity, Type, Change_Type, Owner_Tag, "
              "Input_Det_Count, Input_File_Count, Output_Det_Count, Output_File_Count, Memo) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))),
          m_links(db.prepare(QStringLiteral("SELECT Input_Output_Flag, Update_Flag, File_Tag FROM FilesLink "
                                            "WHERE Count_Id = ? AND Trans_Tag = ?"))),
          m_insertLink(db.prepare(QStringLiteral("INSERT INTO FilesLink (Count_Id, File_Tag, Trans_Tag, Update_Flag, "
                                                 "Input_Output_Flag) VALUES (?, ?, ?, ?, ?)")))
    {
        // Both reads are stepped through once, so forward-only access is enough.
        m_getTrans.setForwardOnly(true);
        m_links.setForwardOnly(true);
    }

    // Reads the source row's ten columns in SELECT order, inserts a copy under the new tag and
    // owner with a " - Copy" name, and returns the new tag, owner and name with the source's
    // FP_Val, Complexity, Type and Change_Type.
    CopiedTrans copyRow(int sourceTag, int newTag, int owner)
    {
        run(m_getTrans, {m_countId, sourceTag});
        if (!m_getTrans.next())
            throw StoreError(text::RowNotFound);
        QVariantList source;
        for (int i = 0; i < 10; ++i)
            source << m_getTrans.value(i);
        // Releases the read before the insert runs on the same database.
        m_getTrans.finish();

        const QString name = CopyName(source[0].toString());
        // The same check as a row typed on the panel.
        if (name.trimmed().isEmpty())
            throw StoreError(text::TransNameRequired);
        // source[5] to source[8] are Input_Det_Count, Input_File_Count, Output_Det_Count and
        // Output_File_Count, and source[9] is Memo, matching the INSERT's column order.
        run(m_insertTrans, {newTag, m_countId, name, source[1], source[2], source[3], source[4], owner, source[5],
                            source[6], source[7], source[8], source[9]});
        return {newTag, owner, name, source[1], source[2], source[3], source[4]};
    }

    // Gathers all of the source's links into memory and finishes the read before inserting any, so
    // the reads and inserts on FilesLink never interleave.
    void copyLinks(int sourceTag, int newTag)
    {
        run(m_links, {m_countId, sourceTag});
        QList<QVariantList> links;
        while (m_links.next())
            links.append({m_links.value(0), m_links.value(1), m_links.value(2)});
        m_links.finish();
        for (const QVariantList &link : links)
            run(m_insertLink, {m_countId, link[2], newTag, link[1], link[0]});
    }

private:
    int m_countId;
    QSqlQuery m_getTrans;
    QSqlQuery m_insertTrans;
    QSqlQuery m_links;
    QSqlQuery m_insertLink;
};

// Lowers one side's file count of a linked transaction and writes the
// figures that follow; false when the transaction is gone. Written straight
// to the row: storing through the cursor would read the whole table again
// for every transaction.
bool RecountUnlinked(Database &db, int countId, const FileLinkRef &link)
{
    QSqlQuery row = db.exec(QStringLiteral("SELECT Type, Input_File_Count, Input_Det_Count, Output_File_Count, "
                                           "Output_Det_Count FROM Trans WHERE Tag = ? AND Count_Id = ?"),
                            {link.transTag, countId});
    if (!row.next())
        return false;
    const QString type = row.value(0).toString().trimmed();
    int inputFiles = row.value(1).toInt();
    int outputFiles = row.value(3).toInt();
    // Picks the counter to lower: the output count when the side is LinkOutput, and the input
    // count for any other side value.
    int &lowered = link.side == code::LinkOutput ? outputFiles : inputFiles;
    // Clamped at zero, so 3 becomes 2 and 0 stays 0.
    lowered = std::max(0, lowered - 1);
    // The detail counts are unchanged; only the lowered file count feeds the new complexity and
    // weight.
    const int complexity = TransComplexity(InputCell(inputFiles, row.value(2).toInt()),
                                           OutputCell(outputFiles, row.value(4).toInt()), type);
    // The read is finished before the UPDATE touches the same row.
    row.finish();
    db.exec(QStringLiteral("UPDATE Trans SET Input_File_Count = ?, Output_File_Count = ?, Complexity = ?, "
                           "FP_Val = ? WHERE Tag = ? AND Count_Id = ?"),
            {inputFiles, outputFiles, ComplexityCode(complexity), double(TransWeight(complexity, type)),
             link.transTag, countId});
    return true;
}

} // namespace

// --- Reading links ---

StoreQuery TransLinkQuery()
{
    // Ordered by rowid so links come back in insertion order. FileLinks reads the transaction tag
    // from column 2 and the side flag from column 1.
    return StoreQuery(QStringLiteral(
        "SELECT Trans.Description, FilesLink.Input_Output_Flag, Trans.Tag, Trans.Change_Type, Trans.Type "
        "FROM Trans JOIN FilesLink ON Trans.Tag = FilesLink.Trans_Tag AND Trans.Count_Id = FilesLink.Count_Id "
        "WHERE FilesLink.Count_Id = :Count_Id AND FilesLink.File_Tag = :File_Tag "
        "ORDER BY FilesLink.rowid"));
}

StoreQuery FilesLinkSideQuery(const QString &side)
{
    // Lists the files linked to one transaction on one side. The side is bound here, and the count
    // and transaction are left to the caller.
    StoreQuery q(QStringLiteral(
        "SELECT Files.Description, FilesLink.File_Tag, Files.Change_Type, Files.Type "
        "FROM Files JOIN FilesLink ON Files.Tag = FilesLink.File_Tag AND Files.Count_Id = FilesLink.Count_Id "
        "WHERE FilesLink.Count_Id = :Count_Id AND FilesLink.Trans_Tag = :Trans_Tag "
        "AND FilesLink.Input_Output_Flag = :Side"));
    q.setParam(QStringLiteral("Side"), side);
    return q;
}

StoreQuery FilesTransSideQuery(const QString &side)
{
    // Offers the files not yet linked on this side. The IS NULL test is needed because NULL <> 'D'
    // is not true in SQL and would otherwise hide files that have no change type.
    StoreQuery q(QStringLiteral(
        "SELECT Tag, Description, Change_Type, Type FROM Files "
        "WHERE Count_Id = :Count_Id AND (Change_Type IS NULL OR Change_Type <> 'D') "
        "AND Tag NOT IN (SELECT File_Tag FROM FilesLink WHERE Count_Id = :Count_Id "
        "AND Trans_Tag = :Trans_Tag AND Input_Output_Flag = :Side)"));
    q.setParam(QStringLiteral("Side"), side);
    return q;
}

QStringList LinkedFileNames(Database &db, int countId, int transTag, const QString &side)
{
    StoreQuery query = FilesLinkSideQuery(side);
    query.setParam(QStringLiteral("Count_Id"), countId);
    query.setParam(QStringLiteral("Trans_Tag"), transTag);
    QSqlQuery rows = query.exec(db);
    QStringList names;
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

// Counts only direct children, the rows whose Owner_Tag is the given tag.
int CountChildRows(Database &db, int countId, int ownerTag)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Trans WHERE Count_Id = ? AND Owner_Tag = ?"),
                     {countId, ownerTag})
        .toInt();
}

bool FileHasLinks(Database &db, int countId, int fileTag)
{
    // Relies on scalar giving an invalid value when no link row matches.
    return db.scalar(QStringLiteral("SELECT 1 FROM FilesLink WHERE Count_Id = ? AND File_Tag = ? LIMIT 1"),
                     {countId, fileTag})
        .isValid();
}

QList<FileLinkRef> FileLinks(Database &db, int countId, int fileTag)
{
    StoreQuery q = TransLinkQuery();
    q.setParam(QStringLiteral("Count_Id"), countId);
    q.setParam(QStringLiteral("File_Tag"), fileTag);
    QSqlQuery rows = q.exec(db);
    QList<FileLinkRef> links;
    while (rows.next())
        links.append({rows.value(2).toInt(), rows.value(1).toString()});
    return links;
}

QString StoredTransType(Database &db, int countId, int tag)
{
    return db.scalar(QStringLiteral("SELECT Type FROM Trans WHERE Tag = ? AND Count_Id = ?"), {tag, countId})
        .toString()
        .trimmed();
}

// --- Changing links ---

int DeleteTransLinks(Database &db, int countId, int transTag, const QString &side)
{
    // An empty side deletes the transaction's links on both sides.
    QSqlQuery q = side.isEmpty()
                      ? db.exec(QStringLiteral("DELETE FROM FilesLink WHERE Count_Id = ? AND Trans_Tag = ?"),
                                {countId, transTag})
                      : db.exec(QStringLiteral("DELETE FROM FilesLink WHERE Count_Id = ? AND Trans_Tag = ? "
                                               "AND Input_Output_Flag = ?"),
                                {countId, transTag, side});
    return q.numRowsAffected();
}

int DeleteFileLinks(Database &db, int countId, int fileTag)
{
    return db.exec(QStringLiteral("DELETE FROM FilesLink WHERE Count_Id = ? AND File_Tag = ?"), {countId, fileTag})
        .numRowsAffected();
}

void WriteTransLinks(Database &db, int countId, int transTag, const QString &side, const QStringList &fileTags)
{
    // Replaces the side's links instead of merging with them. The inserts leave Update_Flag out.
    // Each tag string goes through toInt, so a non-numeric string becomes 0.
    DeleteTransLinks(db, countId, transTag, side);
    QSqlQuery insert = db.prepare(QStringLiteral(
        "INSERT INTO FilesLink (Count_Id, File_Tag, Trans_Tag, Input_Output_Flag) VALUES (?, ?, ?, ?)"));
    for (const QString &fileTag : fileTags)
        run(insert, {countId, fileTag.toInt(), transTag, side});
}

// nullopt means the file had no links. An empty list means links were removed but none of their
// transactions was found.
std::optional<QList<int>> UnlinkFileAndRecount(Database &db, int countId, int fileTag)
{
    const QList<FileLinkRef> links = FileLinks(db, countId, fileTag);
    if (links.isEmpty())
        return std::nullopt;
    // One write for the links and every recount: much faster than a commit
    // per row, and never half done.
    Transaction tx(db);
    // The links were read before this delete, so the recount still knows which transactions and
    // sides were affected.
    DeleteFileLinks(db, countId, fileTag);
    QList<int> recounted;
    for (const FileLinkRef &link : links)
        if (RecountUnlinked(db, countId, link))
            recounted << link.transTag;
    tx.commit();
    return recounted;
}

std::optional<TransLinkRow> ReadTransLinkRow(Database &db, int countId, int transTag)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT Type, Description, Change_Type, Input_Det_Count, "
                                         "Output_Det_Count FROM Trans WHERE Tag = ? AND Count_Id = ?"),
                          {transTag, countId});
    if (!q.next())
        return std::nullopt;
    return TransLinkRow{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toInt(), q.value(4).toInt()};
}

void WriteTransLinkResult(Database &db, int countId, int transTag, const TransLinkResult &result)
{
    Transaction tx(db);
    // Only a side that carries a list has its links rewritten.
    if (result.inputFiles)
        WriteTransLinks(db, countId, transTag, code::LinkInput, *result.inputFiles);
    if (result.outputFiles)
        WriteTransLinks(db, countId, transTag, code::LinkOutput, *result.outputFiles);
    const int inputFiles = result.inputFiles ? int(result.inputFiles->size()) : 0;
    const int outputFiles = result.outputFiles ? int(result.outputFiles->size()) : 0;
    // A row left unchanged becomes modified once its links are written. Any other change type is
    // kept.
    const QString changeType = result.changeType == code::ChangeNone ? code::ChangeModified : result.changeType;
    db.exec(QStringLiteral("UPDATE Trans SET Complexity = ?, FP_Val = ?, Input_File_Count = ?, "
                           "Output_File_Count = ?, Input_Det_Count = ?, Output_Det_Count = ?, Change_Type = ? "
                           "WHERE Tag = ? AND Count_Id = ?"),
            {ComplexityCode(result.complexity), double(result.value), inputFiles, outputFiles, result.inputDets,
             result.outputDets, changeType, transTag, countId});
    tx.commit();
}

void RefreshLinkCursor(TableCursor *filesLinkTbl)
{
    // A null or closed cursor is left alone.
    if (filesLinkTbl && filesLinkTbl->isOpen())
        filesLinkTbl->refresh();
}

// --- Moving and copying transactions ---

bool MoveTrans(Database &db, int countId, int tag, int owner)
{
    // Any StoreError turns into false. An early return leaves the transaction uncommitted.
    try {
        Transaction tx(db);
        QSqlQuery update = db.exec(QStringLiteral("UPDATE Trans SET Owner_Tag = ? WHERE Count_Id = ? AND Tag = ?"),
                                   {owner, countId, tag});
        // A row that is missing, or there twice, is no move.
        if (update.numRowsAffected() != 1)
            return false;
        tx.commit();
        return true;
    } catch (const StoreError &) {
        return false;
    }
}

QString CopyName(const QString &name)
{
    // The suffix is added before cutting to TransNameWidth, so a name already at full width loses
    // the whole suffix and the copy keeps the source's name.
    return (name + QStringLiteral(" - Copy")).left(TransNameWidth);
}

QList<CopiedTrans> CopyTransSubtree(WorkingCopy &wc, Database &db, int countId, const QList<SubtreeCopyItem> &items,
                                    int owner, const std::function<void(int index, const CopiedTrans &)> &copied)
{
    Transaction tx(db);
    SubtreeWriter writer(db, countId);
    QList<CopiedTrans> copies;
    copies.reserve(items.size());
    // Items come in order, and each parent index points to an earlier item or is negative.
    for (int i = 0; i < int(items.size()); ++i) {
        const SubtreeCopyItem &item = items[i];
        // An owner comes before its rows; anything else is refused rather
        // than followed out of the list's bounds.
        if (item.parent >= i)
            throw StoreError(text::RowNotFound);
        // For items with parents -1, 0, 0, the first is copied under the caller's owner and the
        // next two under the first copy's new tag.
        const int parent = item.parent < 0 ? owner : copies[item.parent].tag;
        // Each row takes a fresh tag from the working copy before its links are copied to that
        // tag.
        const CopiedTrans copy = writer.copyRow(item.sourceTag, wc.NextTransTag(), parent);
        writer.copyLinks(item.sourceTag, copy.tag);
        copies.append(copy);
        // The callback sees each copy after its row and links are written, before the commit.
        if (copied)
            copied(i, copy);
    }
    tx.commit();
    return copies;
}

// --- The count ---

QStringList SystemsOfSavedCounts(Database &db)
{
    QStringList systems;
    // DISTINCT with ORDER BY gives each system name once in sorted order. Empty names, including
    // NULL ones, are dropped below.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT System FROM CCounts ORDER BY System"));
    while (q.next()) {
        const QString system = q.value(0).toString();
        if (!system.isEmpty())
            systems << system;
    }
    return systems;
}

QString WorkingCountType(Database &db, int countId)
{
    // Reads the working count's Type from Counts. No matching row gives an empty string.
    return db.scalar(QStringLiteral("SELECT Type FROM Counts WHERE Id = ?"), {countId}).toString();
}

void MarkSavedCountReadOnly(Database &db, int countId)
{
    // The number of rows changed is not checked, so an unknown id changes nothing without any
    // error.
    db.exec(QStringLiteral("UPDATE CCounts SET Status = ? WHERE Id = ?"), {code::StatusReadOnly, countId});
}

} // namespace qm
