#include "store/recovery.h"

#include "counting/codes.h"
#include "store/database.h"
#include "store/schema.h"

#include <QSqlQuery>

namespace qm {

namespace {

const QString kWorkingTables[] = {QStringLiteral("FilesLink"), QStringLiteral("Files"), QStringLiteral("Trans"),
                                  QStringLiteral("Counts")};

// Rows of the working table that the saved table does not hold for the
// count, or the other way round.
bool Differs(Database &db, const QString &table, int countId, const QStringList &skipped = {})
{
    QStringList columns = TableByName(table).columnNames();
    for (const QString &column : skipped)
        columns.removeAll(column);
    const QString list = columns.join(QStringLiteral(", "));
    const QString key = table == QLatin1String("Counts") ? QStringLiteral("Id") : QStringLiteral("Count_Id");
    // Every working row: one of another count is a difference too.
    const QString working = QStringLiteral("SELECT %1 FROM %2").arg(list, table);
    const QString saved = QStringLiteral("SELECT %1 FROM C%2 WHERE %3 = %4").arg(list, table, key).arg(countId);
    const QString sql = QStringLiteral("SELECT EXISTS (%1 EXCEPT %2) OR EXISTS (%2 EXCEPT %1)").arg(working, saved);
    return db.scalar(sql).toBool();
}

} // namespace

std::optional<UnsavedWork> FindUnsavedWork(Database &db)
{
    QSqlQuery count = db.exec(QStringLiteral("SELECT Id, Ext_Id, Description FROM Counts LIMIT 1"));
    if (!count.next())
        return std::nullopt;
    UnsavedWork work;
    work.countId = count.value(0).toInt();
    work.externalId = count.value(1).toLongLong();
    work.description = count.value(2).toString();
    // Named as the catalogue shows it, whatever name the edits gave it.
    QSqlQuery saved = db.exec(QStringLiteral("SELECT Description FROM CCounts WHERE Id = ?"), {work.countId});
    work.neverSaved = !saved.next();
    if (work.neverSaved)
        return work;
    work.description = saved.value(0).toString();
    // The saved total is the catalogue's figure, written when the editor
    // closes, not an edit.
    const bool differs = Differs(db, QStringLiteral("Counts"), work.countId, {QStringLiteral("FP_Val")})
                         || Differs(db, QStringLiteral("Trans"), work.countId)
                         || Differs(db, QStringLiteral("Files"), work.countId)
                         || Differs(db, QStringLiteral("FilesLink"), work.countId);
    if (!differs)
        return std::nullopt;
    return work;
}

QString RecoverQuestion(const UnsavedWork &work)
{
    return QStringLiteral("Recover unsaved changes to %1 '%2'?").arg(ExtIdText(work.externalId), work.description);
}

void ClearWorkingTables(Database &db)
{
    Transaction tx(db);
    for (const QString &table : kWorkingTables)
        db.exec(QStringLiteral("DELETE FROM ") + table);
    tx.commit();
}

} // namespace qm
