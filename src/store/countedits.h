#pragma once

// The statements the count editor runs on the open count's working tables
// (Trans, Files, FilesLink), and the writes of its user actions. Each
// function that changes several rows for one action is one database
// transaction: it is stored whole or not at all. Links are rows of FilesLink:
// one per file, transaction and side.

#include "store/query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace qm {

class Database;
class TableCursor;
class WorkingCopy;

namespace text {
inline const QString TransNameRequired = QStringLiteral("You must enter a transaction name");
inline const QString RowNotFound = QStringLiteral("Error Row not Found");
inline const QString TransAddFailed = QStringLiteral("Fatal error on transaction add");
} // namespace text

// --- Reading links ---

// One link of a file: the transaction and the side ("I" or "O") it is on.
struct FileLinkRef
{
    int transTag = 0;
    QString side;
};

// Transactions linked to a file, one row per link (a transaction linked on
// both sides appears twice): Description, Input_Output_Flag, Tag,
// Change_Type, Type. Parameters Count_Id, File_Tag.
StoreQuery TransLinkQuery();
// Files linked to one side of a transaction: Description, File_Tag,
// Change_Type, Type. Parameters Count_Id, Trans_Tag.
StoreQuery FilesLinkSideQuery(const QString &side);
// Files of the count that side could still link: every file not marked
// deleted and not yet on that side. Tag, Description, Change_Type, Type.
// Parameters Count_Id, Trans_Tag.
StoreQuery FilesTransSideQuery(const QString &side);

// The names of the files linked to one side of a transaction.
QStringList LinkedFileNames(Database &db, int countId, int transTag, const QString &side);
// Rows whose owner is the given transaction, hidden ones included.
int CountChildRows(Database &db, int countId, int ownerTag);
bool FileHasLinks(Database &db, int countId, int fileTag);
// Every link of a file whose transaction exists, in link order.
QList<FileLinkRef> FileLinks(Database &db, int countId, int fileTag);
// The stored type of a transaction, trimmed; empty when there is no row.
QString StoredTransType(Database &db, int countId, int tag);

// --- Changing links ---

// These return the number of link rows removed. An empty side means both.
int DeleteTransLinks(Database &db, int countId, int transTag, const QString &side = {});
int DeleteFileLinks(Database &db, int countId, int fileTag);
// Replaces the links of one side of a transaction by one row per file, in
// the order given.
void WriteTransLinks(Database &db, int countId, int transTag, const QString &side, const QStringList &fileTags);

// Removes every link of a file and lowers, on each transaction it was
// linked to, the file count of that side by one, with the complexity and
// value that follow. One transaction. Returns the tags recounted, in link
// order; nothing, and nothing is written, when no transaction links it.
std::optional<QList<int>> UnlinkFileAndRecount(Database &db, int countId, int fileTag);

// What the Link Files dialog reads of its transaction.
struct TransLinkRow
{
    QString type; // trimmed
    QString description;
    QString changeType;
    int inputDets = 0;
    int outputDets = 0;
};
std::optional<TransLinkRow> ReadTransLinkRow(Database &db, int countId, int transTag);

// What the Link Files dialog stores: the files of each side it showed (a
// side not shown keeps its links and counts no files), both DET counts, and
// the complexity and value they give.
struct TransLinkResult
{
    std::optional<QStringList> inputFiles;
    std::optional<QStringList> outputFiles;
    int inputDets = 0;
    int outputDets = 0;
    int complexity = 0;
    int value = 0;
    QString changeType; // the row's change type before
};
// Links and row together, in one transaction. An unchanged row becomes
// modified.
void WriteTransLinkResult(Database &db, int countId, int transTag, const TransLinkResult &result);

// A cursor on FilesLink that was open while rows were changed behind it
// reads them again, so it never stands on a row that has gone.
void RefreshLinkCursor(TableCursor *filesLinkTbl);

// --- Moving and copying transactions ---

// Gives a transaction a new owner, in one transaction. False, with nothing
// changed, when the row is missing or there twice, or the write failed.
bool MoveTrans(Database &db, int countId, int tag, int owner);

// A transaction of a subtree to copy: its tag and the index of its owner in
// the list (-1 for the subtree's root). Owners come before their rows.
struct SubtreeCopyItem
{
    int sourceTag = 0;
    int parent = -1;
};

// What a tree shows of a copied transaction.
struct CopiedTrans
{
    int tag = 0;
    int owner = 0;
    QString name;
    QVariant fpVal;
    QVariant complexity;
    QVariant type;
    QVariant changeType;
};

// The width of a transaction's name.
inline constexpr int TransNameWidth = 60;
// A copy's name: " - Copy" added, cut to the name's width.
QString CopyName(const QString &name);

// Copies a subtree under owner in one transaction: each row gets the next
// free tag of the working copy and, as owner, the new tag of its source's
// owner; its name gets " - Copy"; every count, complexity, value, type,
// change type, memo and link stays. copied sees each row once written and
// may throw StoreError to abandon the whole copy. Throws StoreError (and
// keeps nothing) when a source row is gone, a name comes out blank or a
// write fails.
QList<CopiedTrans> CopyTransSubtree(WorkingCopy &wc, Database &db, int countId, const QList<SubtreeCopyItem> &items,
                                    int owner, const std::function<void(int index, const CopiedTrans &)> &copied);

// --- The count ---

// The systems of the saved counts, without blanks, in order.
QStringList SystemsOfSavedCounts(Database &db);
// The working count's type ("B" or "E"); empty when there is no row.
QString WorkingCountType(Database &db, int countId);
// Protection takes effect in the catalogue at once, before any save.
void MarkSavedCountReadOnly(Database &db, int countId);

} // namespace qm
