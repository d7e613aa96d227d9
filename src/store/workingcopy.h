#pragma once

#include "store/editlock.h"
#include "store/query.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qm {

class Database;
class WorkingCopyUi;
struct AppState;

namespace text {
inline const QString StatusLoadLinks = QStringLiteral("Creating Temp Tables (Links)...");
inline const QString StatusLoadFiles = QStringLiteral("Creating Temp Tables (Files)...");
inline const QString StatusLoadTrans = QStringLiteral("Creating Temp Tables (Trans)...");
inline const QString StatusLoadCount = QStringLiteral("Creating Temp Tables (Count)...");
inline const QString StatusSaveCount = QStringLiteral("Saving Count...");
inline const QString StatusSaveLinks = QStringLiteral("Saving Links...");
inline const QString StatusSaveFiles = QStringLiteral("Saving Files...");
inline const QString StatusSaveTrans = QStringLiteral("Saving Trans...");
inline const QString StatusReplacing = QStringLiteral("Replacing...");

inline const QString DuplicateCountName =
    QStringLiteral("A count with this name already exists\nPlease enter a different name and try again ");
inline const QString ConfirmExactCopy = QStringLiteral(
    "This will create an exact copy based on this Count.\nAll Transactions and Files will be copied");
inline const QString ConfirmEnhancementFromBase = QStringLiteral(
    "This will create a new Enhancement Count based on this Baseline Count.\n"
    "All transactions and files will be copied as \"None\". Continue ?");
inline const QString ConfirmBaseFromEnhancement = QStringLiteral(
    "This will create a new Baseline Count based on this Enhancement Count.\n"
    "Transactions and Files marked as Deleted will not be copied\n"
    "All other Transactions and Files will be copied");

inline const QString DatabaseBusy =
    QStringLiteral("The database is busy: another program is saving to it.\nNothing was saved; try again in a moment.");
inline const QString CountNumbersExhausted =
    QStringLiteral("The database has no count numbers left.\nNothing was saved.");
inline const QString NothingToSave = QStringLiteral(
    "The count is no longer in the database: another program saved or deleted it after it was opened.\n"
    "Nothing was saved.");
inline const QString SavedElsewhere = QStringLiteral(
    "Another program saved this count after it was opened here.\nNothing was saved: saving would undo the other "
    "program's changes. Use Save As New Base Count or Save As New Enhancement Count to keep these changes as a new "
    "count.");
inline const QString TagsExhausted = QStringLiteral("The database has no item numbers left for a new item.");

inline const QString NewCountSystem = QStringLiteral(" NOSYSTEM");
inline const QString NewCountName = QStringLiteral("Untitled count");
} // namespace text

// What a save did. Anything but Saved leaves the database and the state as
// they were, and failure holds what to tell the user.
struct SaveOutcome
{
    enum class Result {
        Saved,         // stored under newId
        NameTaken,     // another saved count has the name
        DatabaseBusy,  // another writer held the database past the timeout
        NothingToSave, // another writer saved or deleted the count since it was opened
        Failed,        // a write failed, or no count number was left
    };
    Result result = Result::Failed;
    int newId = 0;
    QString failure;

    bool saved() const { return result == Result::Saved; }
};

// A saved count's links in the order they were saved: on a file, the
// stretch of row numbers one save writes them in, walked along the table.
StoreQuery SavedLinksQuery(const Database &db, const QString &columns, int id);

// The working tables hold the one count open in the editor. Opening copies
// a saved count in; saving writes the working rows back as a complete new
// copy under a new Id and then removes the old one. The same machinery
// creates, derives and deletes counts. It asks a user nothing but the
// questions of a save as (through WorkingCopyUi), and tells what a save did
// rather than updating any window: the caller does that around the call.
// The process-wide state lives in AppState.

class WorkingCopy
{
public:
    using StatusCallback = std::function<void(const QString &)>;
    using Clock = std::function<QDateTime()>;

    WorkingCopy(Database &db, AppState &state);

    // The time stamps of created and saved counts come from here.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Count numbers and tags are stored as 32-bit integers; past this one
    // a new number is refused rather than wrapped.
    static constexpr qint64 kLargestNumber = 2147483647;

    // The largest count number in the saved tables plus 1 (1 for an empty
    // catalogue). Throws StoreError (CountNumbersExhausted) when none is
    // left. A save calls it again inside its own transaction.
    int NextCountId();
    // Tags are unique within a count and increase across the database. The
    // first request after an open starts above the largest saved tag and
    // above every tag already in the working table (an imported count is
    // numbered there before it is ever saved).
    // Both throw StoreError (TagsExhausted) rather than wrap.
    int NextTransTag();
    int NextFileTag();

    // Empties the working tables and adds the row of a brand-new count.
    void CreateWorkingCount(int id, const QString &typeCode);
    // Copies a saved count into the working tables in four steps, reporting
    // each step's text first. Does nothing while a new count is open.
    void LoadWorkingCopy(int id, const StatusCallback &status = {});
    // Both report each step's text while they write. Once saved, the state
    // names the new count, with no changes, and the caller re-reads every
    // cursor over the tables. Pending edits are the caller's to store first.
    SaveOutcome SaveWorkingCopy(const StatusCallback &status = {});
    // Asks the name of a count derived as requestedType ("B" or "E") and
    // whether to go on; the name, or nothing when the user declined. Writes
    // nothing: SaveWorkingCopyAs does, with the name.
    std::optional<QString> AskSaveAs(const QString &requestedType, WorkingCopyUi &ui);
    SaveOutcome SaveWorkingCopyAs(const QString &requestedType, const QString &name,
                                  const StatusCallback &status = {});
    // Removes a saved count; its derived counts become roots.
    void DeleteCount(int id);
    // Writes the total the working rows give into the count's catalogue
    // row. A working copy the user chose not to save leaves the saved
    // figure alone.
    void StoreCountTotal(bool changesDiscarded = false);
    // "Total Adjusted FPs" as the working rows give it, whatever the editor
    // filters; nothing when there is no working count.
    std::optional<qint64> WorkingTotal();

    // On a server, the count open in an editor holds the edit lock, and the
    // lock follows it to the number a first save or a save as gives it.
    // Returns who holds extId elsewhere (empty when this session took it or
    // there is nothing to take); 0 means a count that has no number yet.
    QString BeginEditing(int extId = 0);
    void EndEditing();
    bool editing() const { return m_editing; }

private:
    enum class Derivation { ExactCopy, EnhancementFromBase, BaseFromEnhancement };

    Derivation derivationTo(const QString &requestedType);
    void deleteCountRows(int id);
    QString appendWorkingRows(const StatusCallback &status);
    void setWorkingTotal();
    void renumberForSave(int newId);
    void followEditLock();
    void deriveWorkingCopy(Derivation kind, const QString &typeCode, int newId, int parentId,
                           const QString &name);
    void adoptSaved(int newId);
    void indexWorkingTables();

    Database &m_db;
    AppState &m_state;
    Clock m_clock;
    CountEditLock m_editLock;
    bool m_editing = false;
};

} // namespace qm
