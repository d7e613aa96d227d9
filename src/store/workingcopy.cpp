#include "store/workingcopy.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/database.h"
#include "store/query.h"
#include "store/schema.h"
#include "store/tablecopy.h"
#include "store/workingcopyui.h"

#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace qm {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QString columnList(const Database &db, const QString &table)
{
    QStringList quoted;
    for (const QString &name : TableByName(table).columnNames())
        quoted << QuoteName(db, name);
    return quoted.join(QStringLiteral(", "));
}

QList<ColumnMap> sameNames(const QString &table)
{
    QList<ColumnMap> pairs;
    for (const QString &name : TableByName(table).columnNames())
        pairs.append({name, name});
    return pairs;
}

// Gives every row of a working table the count number, and the change
// code when one is given. Both are the program's own, written into the
// statement: with them bound, SQLite 3.40 took 1.3 to 1.8 times as long
// over the rows of a large count (measured).
void SetInAllRows(Database &db, const QString &table, int countId, const QString &changeCode = {})
{
    QString sql = QStringLiteral("UPDATE %1 SET Count_Id = %2").arg(table).arg(countId);
    if (!changeCode.isEmpty())
        sql += QStringLiteral(", Change_Type = '%1'").arg(changeCode);
    db.exec(sql);
}

// One step of loading: a working table re-created from the saved rows of
// one count, in the saved tables' key order.
StoreQuery loadQuery(const QString &source, const QString &columns, const QString &idColumn,
                     const QString &order, int id)
{
    StoreQuery q(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Id").arg(columns, source, idColumn), order);
    q.setParam(QStringLiteral("Id"), id);
    return q;
}

// The links are kept in saved order, which the count index does not hold:
// found through it, every row is a seek into the table and the whole lot is
// sorted again, a cost that grew faster than the count. A save appends a
// count's links together, so they lie in one stretch of rowids; the index
// gives the stretch's ends (reading the index alone) and the table is walked
// along it. The count test on the walk keeps the result right should other
// rows ever lie inside the stretch; the plus keeps the planner off the index.

} // namespace

StoreQuery SavedLinksQuery(const Database &db, const QString &columns, int id)
{
    // A server numbers its links in the order they were saved, and finds a
    // count's through the index.
    if (db.isServer()) {
        StoreQuery q(QStringLiteral("SELECT %1 FROM CFilesLink WHERE Count_Id = :Id").arg(columns),
                     QStringLiteral("ORDER BY rowid"));
        q.setParam(QStringLiteral("Id"), id);
        return q;
    }
    StoreQuery q(QStringLiteral("SELECT %1 FROM CFilesLink WHERE rowid BETWEEN "
                                "(SELECT MIN(rowid) FROM CFilesLink WHERE Count_Id = :Id) AND "
                                "(SELECT MAX(rowid) FROM CFilesLink WHERE Count_Id = :Id) AND +Count_Id = :Id")
                     .arg(columns),
                 QStringLiteral("ORDER BY rowid"));
    q.setParam(QStringLiteral("Id"), id);
    return q;
}

WorkingCopy::WorkingCopy(Database &db, AppState &state)
    : m_db(db), m_state(state), m_clock([] { return QDateTime::currentDateTime(); }), m_editLock(db)
{
}

int WorkingCopy::NextCountId()
{
    // Above every saved count, every row a count number names (rows an
    // interrupted save of an older version left behind, a parent a count
    // still names), so a new number never meets rows that are not its own.
    // SQLite's MAX of several values is a server's GREATEST.
    const qint64 largest = m_db.scalar(QStringLiteral(
        "SELECT %1(COALESCE((SELECT MAX(Id) FROM CCounts), 0), COALESCE((SELECT MAX(Count_Id) FROM CTrans), 0), "
        "COALESCE((SELECT MAX(Count_Id) FROM CFiles), 0), COALESCE((SELECT MAX(Count_Id) FROM CFilesLink), 0), "
        "COALESCE((SELECT MAX(Copy_Count_Id) FROM CCounts), 0))").arg(m_db.isServer() ? QStringLiteral("GREATEST") : QStringLiteral("MAX"))).toLongLong();
    if (largest >= kLargestNumber)
        throw StoreError(text::CountNumbersExhausted, QStringLiteral("TWorkingCopy"));
    return int(std::max<qint64>(largest, 0) + 1);
}

namespace {

int NextTag(Database &db, const QString &saved, const QString &working)
{
    const qint64 largest = std::max(db.scalar(QStringLiteral("SELECT COALESCE(MAX(Tag), 0) FROM ") + saved).toLongLong(),
                                    db.scalar(QStringLiteral("SELECT COALESCE(MAX(Tag), 0) FROM ") + working).toLongLong());
    if (largest >= WorkingCopy::kLargestNumber)
        throw StoreError(text::TagsExhausted, QStringLiteral("TWorkingCopy"));
    return int(std::max<qint64>(largest, 0) + 1);
}

int FollowingTag(int tag)
{
    if (tag >= WorkingCopy::kLargestNumber)
        throw StoreError(text::TagsExhausted, QStringLiteral("TWorkingCopy"));
    return tag + 1;
}

} // namespace

int WorkingCopy::NextTransTag()
{
    m_state.nextTransTag = m_state.nextTransTag == 0 ? NextTag(m_db, QStringLiteral("CTrans"), QStringLiteral("Trans"))
                                                     : FollowingTag(m_state.nextTransTag);
    return m_state.nextTransTag;
}

int WorkingCopy::NextFileTag()
{
    m_state.nextFileTag = m_state.nextFileTag == 0 ? NextTag(m_db, QStringLiteral("CFiles"), QStringLiteral("Files"))
                                                   : FollowingTag(m_state.nextFileTag);
    return m_state.nextFileTag;
}

void WorkingCopy::indexWorkingTables()
{
    // The editor finds rows by tag and links by either end; re-created
    // tables lose their indexes, so they are added after every load.
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Trans_Tag ON Trans (Tag)"));
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Files_Tag ON Files (Tag)"));
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS FilesLink_Trans ON FilesLink (Trans_Tag)"));
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS FilesLink_File ON FilesLink (File_Tag)"));
}

void WorkingCopy::CreateWorkingCount(int id, const QString &typeCode)
{
    const QDateTime now = m_clock();
    const QString time = now.time().toString(kTimeFormat);
    const QString date = now.date().toString(kDateFormat);
    QList<std::pair<QString, QVariant>> row = {
        {QStringLiteral("Id"), id},
        {QStringLiteral("System"), text::NewCountSystem},
        {QStringLiteral("Description"), text::NewCountName},
        {QStringLiteral("LastUpd_Time"), time},
        {QStringLiteral("LastUpd_Date"), date},
        {QStringLiteral("Created_Time"), time},
        {QStringLiteral("Created_Date"), date},
        {QStringLiteral("Created_By"), QStringLiteral(" ")},
        {QStringLiteral("Type"), typeCode},
        {QStringLiteral("Version"), 1.0},
        {QStringLiteral("Copy_Count_Id"), 0},
    };
    for (int i = 1; i <= CharacteristicCount; ++i)
        row.append({QStringLiteral("VAF_%1").arg(i), 3});
    row.append({{QStringLiteral("Last_Files_Tag"), 0.0},
                {QStringLiteral("Last_Trans_Tag"), 0.0},
                {QStringLiteral("Status"), code::StatusUpdatable},
                {QStringLiteral("Notes"), QStringLiteral(" ")},
                {QStringLiteral("Old_VAF"), 1.00},
                {QStringLiteral("FP_Val"), 0},
                {QStringLiteral("Ext_Id"), id}});

    // Text is cut to its column's width as it enters the store: the
    // default system name is one character wider than its column, and the
    // saved tables refuse anything longer.
    const TableDef &counts = TableByName(QStringLiteral("Counts"));
    QStringList names;
    QVariantList values;
    for (const auto &[name, value] : row) {
        names << QuoteName(m_db, name);
        const ColumnDef *column = counts.column(name);
        if (column && column->type == ColumnType::Text && value.typeId() == QMetaType::QString)
            values << value.toString().left(column->size);
        else
            values << value;
    }
    Transaction tx(m_db);
    for (const QString &table : {QStringLiteral("Counts"), QStringLiteral("Trans"), QStringLiteral("Files"),
                                 QStringLiteral("FilesLink")})
        EmptyTable(m_db, table);
    m_db.exec(QStringLiteral("INSERT INTO Counts (%1) VALUES (%2)")
                  .arg(names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
              values);
    indexWorkingTables();
    tx.commit();
}

void WorkingCopy::LoadWorkingCopy(int id, const StatusCallback &status)
{
    // A new count lives only in the working tables, a recovered one's edits
    // too: loading would wipe them.
    if (m_state.unsavedWhenOpened())
        return;
    const auto report = [&status](const QString &text) {
        if (status)
            status(text);
    };
    const QString byTag = QStringLiteral("ORDER BY Tag");
    // One transaction: a failure leaves the previous working copy whole.
    Transaction tx(m_db);
    report(text::StatusLoadLinks);
    ReplaceTable(m_db, QStringLiteral("FilesLink"), SavedLinksQuery(m_db, columnList(m_db, QStringLiteral("FilesLink")), id));
    report(text::StatusLoadFiles);
    ReplaceTable(m_db, QStringLiteral("Files"),
                 loadQuery(QStringLiteral("CFiles"), columnList(m_db, QStringLiteral("Files")),
                           QStringLiteral("Count_Id"), byTag, id));
    report(text::StatusLoadTrans);
    ReplaceTable(m_db, QStringLiteral("Trans"),
                 loadQuery(QStringLiteral("CTrans"), columnList(m_db, QStringLiteral("Trans")),
                           QStringLiteral("Count_Id"), byTag, id));
    report(text::StatusLoadCount);
    ReplaceTable(m_db, QStringLiteral("Counts"),
                 loadQuery(QStringLiteral("CCounts"), columnList(m_db, QStringLiteral("Counts")),
                           QStringLiteral("Id"), {}, id));
    indexWorkingTables();
    tx.commit();
}

void WorkingCopy::deleteCountRows(int id)
{
    for (const QString &table : {QStringLiteral("CFilesLink"), QStringLiteral("CFiles"), QStringLiteral("CTrans")})
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE Count_Id = ?").arg(table), {id});
    m_db.exec(QStringLiteral("DELETE FROM CCounts WHERE Id = ?"), {id});
}

// Empty when every append succeeded, else the store's error text.
QString WorkingCopy::appendWorkingRows(const StatusCallback &status)
{
    struct Step
    {
        QString status;
        QString source;
        QString target;
        QString order;
    };
    // Rows go in the order of the saved tables' count indexes, so the
    // indexes grow at their ends and a later delete or load walks table and
    // index in step. Links are made in any order, so theirs is imposed.
    const Step steps[] = {
        {text::StatusSaveCount, QStringLiteral("Counts"), QStringLiteral("CCounts"), {}},
        {text::StatusSaveLinks, QStringLiteral("FilesLink"), QStringLiteral("CFilesLink"),
         QStringLiteral("ORDER BY Trans_Tag, File_Tag")},
        {text::StatusSaveFiles, QStringLiteral("Files"), QStringLiteral("CFiles"), {}},
        {text::StatusSaveTrans, QStringLiteral("Trans"), QStringLiteral("CTrans"), {}},
    };
    for (const Step &step : steps) {
        if (status)
            status(step.status);
        try {
            // By name: a working table's column order follows the query that
            // last re-created it.
            AppendByName(m_db, step.target, StoreQuery(QStringLiteral("SELECT * FROM ") + step.source, step.order),
                         sameNames(step.target));
        } catch (const StoreError &e) {
            return e.message();
        }
    }
    return {};
}

namespace {

// Adds one table's items to the sums. Reading every row into the program
// was a tenth of a large count's save; SQLite sums the rows it can take as
// they are (a whole number of modest size in FP_Val, a change code that is
// text, a type that is plainly not a group), in one pass. Only when other
// rows than those and the groups are left (fractions to round, empty or odd
// values, a type with blanks about its code) are they read one by one
// under the same rules.
void AddItems(Database &db, const QString &table, bool hasGroups, ChangeSums &sums)
{
    // SQLite keeps any kind of value in any column; a server's are typed.
    // A text or an empty FP_Val never equals its rounded number.
    const QString typed = db.isServer() ? QString() : QStringLiteral("typeof(Change_Type) = 'text' AND ");
    // SQLite's LIKE ignores case: a "g" is not taken as plain and goes
    // through the rules, which count it.
    const QString plain = QStringLiteral("%1%2FP_Val = ROUND(FP_Val) AND ABS(FP_Val) <= 1000000")
                              .arg(typed, hasGroups ? QStringLiteral("Type NOT LIKE '%G%' AND ") : QString());
    QSqlQuery summed = db.exec(QStringLiteral("SELECT SUM(CASE WHEN Change_Type = '%1' THEN FP_Val END), "
                                              "SUM(CASE WHEN Change_Type = '%2' THEN FP_Val END), "
                                              "SUM(CASE WHEN Change_Type = '%3' THEN FP_Val END), COUNT(*) "
                                              "FROM %4 WHERE %5")
                                   .arg(code::ChangeAdded, code::ChangeModified, code::ChangeDeleted, table, plain));
    if (!summed.next())
        return;
    // Whole numbers below 2^53, so the sums are exact.
    sums.added += RoundFP(summed.value(0).toDouble());
    sums.modified += RoundFP(summed.value(1).toDouble());
    sums.deleted += RoundFP(summed.value(2).toDouble());
    qint64 handled = summed.value(3).toLongLong();
    const QString group = QStringLiteral("Type = '%1'").arg(code::TransGroup);
    if (hasGroups)
        handled += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, group)).toLongLong();
    if (handled == db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong())
        return;
    QSqlQuery rest = db.exec(QStringLiteral("SELECT Change_Type, %1, FP_Val FROM %2 WHERE CASE WHEN %3(%4) THEN 0 ELSE 1 END = 1")
                                 .arg(hasGroups ? QStringLiteral("Type") : QStringLiteral("''"), table,
                                      hasGroups ? group + QStringLiteral(" OR ") : QString(), plain));
    while (rest.next())
        sums.add(rest.value(0).toString(), rest.value(1).toString().trimmed() == code::TransGroup,
                 rest.value(2).toDouble());
}

} // namespace

std::optional<qint64> WorkingCopy::WorkingTotal()
{
    QStringList columns{QStringLiteral("Old_VAF")};
    for (int i = 1; i <= CharacteristicCount; ++i)
        columns << QStringLiteral("VAF_%1").arg(i);
    QSqlQuery count = m_db.exec(QStringLiteral("SELECT %1 FROM Counts LIMIT 1").arg(columns.join(QStringLiteral(", "))));
    if (!count.next())
        return std::nullopt;
    Characteristics vaf{};
    for (int i = 0; i < CharacteristicCount; ++i)
        vaf[size_t(i)] = count.value(1 + i).toInt();
    ChangeSums sums;
    AddItems(m_db, QStringLiteral("Trans"), true, sums);
    AddItems(m_db, QStringLiteral("Files"), false, sums);
    return CountTotals(sums, ValueAdjustmentFactor(vaf), count.value(0).toDouble()).totalAdjusted;
}

// The row to be saved gets the total its items give, inside the save's
// transaction: a save cut short after its commit, or a derivation that
// changes the items' change types, never leaves the catalogue with another
// count's figure.
void WorkingCopy::setWorkingTotal()
{
    if (const std::optional<qint64> total = WorkingTotal())
        m_db.exec(QStringLiteral("UPDATE Counts SET FP_Val = ?"), {*total});
}

void WorkingCopy::renumberForSave(int newId)
{
    const QDateTime now = m_clock();
    m_db.exec(QStringLiteral("UPDATE Counts SET Id = ?, LastUpd_Time = ?, LastUpd_Date = ?"),
              {newId, now.time().toString(kTimeFormat), now.date().toString(kDateFormat)});
    // A new count took its external number from the free number when it was
    // made; another writer may have used that number since. It is settled
    // here, with the write lock held.
    if (m_state.newCount)
        m_db.exec(QStringLiteral("UPDATE Counts SET Ext_Id = ?"), {newId});
    for (const QString &table : {QStringLiteral("Trans"), QStringLiteral("Files"), QStringLiteral("FilesLink")})
        SetInAllRows(m_db, table, newId);
}

namespace {

using Result = SaveOutcome::Result;

SaveOutcome Abandoned(Result result, const QString &failure)
{
    return {result, 0, failure};
}

// Takes the write lock and, under it, the number of the count to be
// written. Leaves tx empty, with the reason, when the database is busy past
// the timeout or the numbers have run out.
void BeginSave(std::optional<Transaction> &tx, Database &db, WorkingCopy &copy, SaveOutcome &outcome)
{
    try {
        tx.emplace(db);
        outcome.newId = copy.NextCountId();
    } catch (const StoreError &e) {
        tx.reset();
        // SQLite's "database is locked", or a server's lock timeout.
        const bool busy = e.message().contains(QStringLiteral("locked"), Qt::CaseInsensitive)
                          || e.message().contains(QStringLiteral("busy"), Qt::CaseInsensitive)
                          || e.message().contains(QStringLiteral("lock timeout"), Qt::CaseInsensitive);
        outcome = busy ? Abandoned(Result::DatabaseBusy, text::DatabaseBusy) : Abandoned(Result::Failed, e.message());
    }
}

// A count that another writer saved or deleted after it was read leaves
// nothing to save: that is no success.
bool WorkingRowGone(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Counts")).toInt() == 0;
}

// The saved count id is gone, and a saved count carries the working count's
// external number.
bool SavedElsewhere(Database &db, int id)
{
    return db.scalar(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM CCounts WHERE Id = ?) AND EXISTS (SELECT 1 "
                                    "FROM CCounts WHERE Ext_Id = (SELECT Ext_Id FROM Counts LIMIT 1))"),
                     {id})
        .toBool();
}

// True when a saved count other than exceptId has the working count's name.
bool NameTaken(Database &db, int exceptId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts WHERE Description = "
                                      "(SELECT Description FROM Counts LIMIT 1) AND Id <> ?"),
                       {exceptId})
               .toInt()
           > 0;
}

} // namespace

SaveOutcome WorkingCopy::SaveWorkingCopy(const StatusCallback &status)
{
    const int oldId = m_state.currentCountId;
    SaveOutcome outcome{Result::Saved, 0, {}};
    {
        // The number and the name are settled inside the transaction that
        // writes the count: another writer can neither take the number nor
        // store the name in between. Renumbering, appending and replacing
        // succeed or fail together, so an interrupted save leaves the old
        // count whole and no partial copy.
        std::optional<Transaction> tx;
        BeginSave(tx, m_db, *this, outcome);
        if (!tx)
            return outcome;
        if (WorkingRowGone(m_db))
            return Abandoned(Result::NothingToSave, text::NothingToSave);
        // Another program saved the count since it was opened: its number
        // now stands under a newer copy, and saving over it would undo that
        // program's work (and meet its name as a duplicate).
        if (!m_state.newCount && SavedElsewhere(m_db, oldId))
            return Abandoned(Result::NothingToSave, text::SavedElsewhere);
        // A new count has no saved row of its own; its working number may
        // since have been given to another writer's count.
        if (NameTaken(m_db, m_state.newCount ? 0 : oldId))
            return Abandoned(Result::NameTaken, text::DuplicateCountName);
        renumberForSave(outcome.newId);
        setWorkingTotal();
        if (const QString failure = appendWorkingRows(status); !failure.isEmpty())
            return Abandoned(Result::Failed, failure);
        if (!m_state.newCount) {
            if (status)
                status(text::StatusReplacing);
            m_db.exec(QStringLiteral("UPDATE CCounts SET Copy_Count_Id = ? WHERE Copy_Count_Id = ?"),
                      {outcome.newId, oldId});
            deleteCountRows(oldId);
        }
        followEditLock();
        tx->commit();
    }
    adoptSaved(outcome.newId);
    return outcome;
}

WorkingCopy::Derivation WorkingCopy::derivationTo(const QString &requestedType)
{
    if (requestedType != code::CountBase && requestedType != code::CountEnhancement)
        throw AppError(QStringLiteral("TWorkingCopy"), QStringLiteral("Unknown count type %1").arg(requestedType));
    const QString workingType = m_db.scalar(QStringLiteral("SELECT Type FROM Counts LIMIT 1")).toString();
    if (requestedType == code::CountEnhancement && workingType != code::CountEnhancement)
        return Derivation::EnhancementFromBase;
    if (requestedType == code::CountBase && workingType == code::CountEnhancement)
        return Derivation::BaseFromEnhancement;
    return Derivation::ExactCopy;
}

std::optional<QString> WorkingCopy::AskSaveAs(const QString &requestedType, WorkingCopyUi &ui)
{
    const Derivation kind = derivationTo(requestedType);
    const std::optional<QString> name = ui.askNewCountName();
    if (!name)
        return std::nullopt;
    const QString confirmation = kind == Derivation::EnhancementFromBase   ? text::ConfirmEnhancementFromBase
                                 : kind == Derivation::BaseFromEnhancement ? text::ConfirmBaseFromEnhancement
                                                                           : text::ConfirmExactCopy;
    if (ui.message(MessageKind::Confirmation, confirmation, MessageButtons::YesNo) != MessageAnswer::Yes)
        return std::nullopt;
    return name;
}

SaveOutcome WorkingCopy::SaveWorkingCopyAs(const QString &requestedType, const QString &name,
                                           const StatusCallback &status)
{
    const Derivation kind = derivationTo(requestedType);
    const int parentId = m_state.newCount ? 0 : m_state.currentCountId;
    SaveOutcome outcome{Result::Saved, 0, {}};
    {
        std::optional<Transaction> tx;
        BeginSave(tx, m_db, *this, outcome);
        if (!tx)
            return outcome;
        if (WorkingRowGone(m_db))
            return Abandoned(Result::NothingToSave, text::NothingToSave);
        // The name dialog checked the name; another writer may have stored
        // it since.
        if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts WHERE Description = ?"), {name}).toInt() > 0)
            return Abandoned(Result::NameTaken, text::DuplicateCountName);
        deriveWorkingCopy(kind, requestedType, outcome.newId, parentId, name);
        setWorkingTotal();
        if (const QString failure = appendWorkingRows(status); !failure.isEmpty())
            return Abandoned(Result::Failed, failure);
        followEditLock();
        tx->commit();
    }
    adoptSaved(outcome.newId);
    return outcome;
}

void WorkingCopy::deriveWorkingCopy(Derivation kind, const QString &typeCode, int newId, int parentId,
                                    const QString &name)
{
    const double sourceOldVaf = m_db.scalar(QStringLiteral("SELECT Old_VAF FROM Counts LIMIT 1")).toDouble();
    const double oldVaf = RoundVafTwoDecimals(kind == Derivation::ExactCopy ? sourceOldVaf : m_state.currentVaf);
    const QDateTime now = m_clock();
    const QString time = now.time().toString(kTimeFormat);
    const QString date = now.date().toString(kDateFormat);
    m_db.exec(QStringLiteral("UPDATE Counts SET Id = ?, Ext_Id = ?, Copy_Count_Id = ?, Description = ?, "
                             "Created_Time = ?, LastUpd_Time = ?, Created_Date = ?, LastUpd_Date = ?, "
                             "Type = ?, Old_VAF = ?"),
              {newId, newId, parentId, name, time, time, date, date, typeCode, oldVaf});

    if (kind == Derivation::BaseFromEnhancement) {
        m_db.exec(QStringLiteral("DELETE FROM Files WHERE Change_Type = ?"), {code::ChangeDeleted});
        m_db.exec(QStringLiteral("DELETE FROM Trans WHERE Change_Type = ?"), {code::ChangeDeleted});
        m_db.exec(QStringLiteral("DELETE FROM FilesLink WHERE Trans_Tag NOT IN "
                                 "(SELECT Tag FROM Trans WHERE Tag IS NOT NULL)"));
        m_db.exec(QStringLiteral("DELETE FROM FilesLink WHERE File_Tag NOT IN "
                                 "(SELECT Tag FROM Files WHERE Tag IS NOT NULL)"));
    }
    const QString changeCode = kind == Derivation::EnhancementFromBase   ? code::ChangeNone
                               : kind == Derivation::BaseFromEnhancement ? code::ChangeAdded
                                                                         : QString();
    for (const QString &table : {QStringLiteral("Trans"), QStringLiteral("Files")})
        SetInAllRows(m_db, table, newId, changeCode);
    SetInAllRows(m_db, QStringLiteral("FilesLink"), newId);
}

QString WorkingCopy::BeginEditing(int extId)
{
    const QString holder = m_editLock.take(extId);
    m_editing = true;
    return holder;
}

void WorkingCopy::EndEditing()
{
    m_editing = false;
    m_editLock.release();
}

// Taken before the commit that shows the count under its new number, so
// nobody else can open it first. The count saved as a new one is this
// session's own, even when the one it came from is edited elsewhere.
void WorkingCopy::followEditLock()
{
    if (!m_editing || !m_db.isServer())
        return;
    const int extId = m_db.scalar(QStringLiteral("SELECT Ext_Id FROM Counts LIMIT 1")).toInt();
    if (extId == m_editLock.held())
        return;
    if (m_editLock.take(extId).isEmpty())
        m_state.editedElsewhere.clear();
}

// The working tables now hold the saved count: the state follows them.
void WorkingCopy::adoptSaved(int newId)
{
    m_state.currentCountId = newId;
    m_state.changeCount = 0;
    m_state.newCount = false;
    m_state.recovered = false;
}

void WorkingCopy::DeleteCount(int id)
{
    Transaction tx(m_db);
    deleteCountRows(id);
    m_db.exec(QStringLiteral("UPDATE CCounts SET Copy_Count_Id = 0 WHERE Copy_Count_Id = ?"), {id});
    tx.commit();
}

void WorkingCopy::StoreCountTotal(bool changesDiscarded)
{
    // The catalogue's figure belongs to the saved count, not to a working
    // copy the user threw away.
    if (changesDiscarded)
        return;
    const std::optional<qint64> total = WorkingTotal();
    if (!total)
        return;
    // Every save already stored the total its rows give: when another
    // process holds the database past the timeout, that figure stands and
    // the editor closes as usual.
    try {
        m_db.exec(QStringLiteral("UPDATE CCounts SET FP_Val = ? WHERE Id = ?"), {*total, m_state.currentCountId});
    } catch (const StoreError &e) {
        if (!e.message().contains(QStringLiteral("locked"), Qt::CaseInsensitive))
            throw;
    }
}

} // namespace qm
