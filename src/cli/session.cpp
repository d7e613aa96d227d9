#include "cli/session.h"

#include "counting/codes.h"
#include "store/apperror.h"
#include "store/outputfile.h"
#include "store/repositorycopy.h"
#include "store/restorefiles.h"
#include "store/schema.h"
#include "store/serverlocation.h"
#include "store/settingsentry.h"
#include "store/tablecopy.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace qm::cli {

void ThrowStoreFailure(const QString &what, const QString &detail)
{
    if (detail.contains(QStringLiteral("locked"), Qt::CaseInsensitive)
        || detail.contains(QStringLiteral("busy"), Qt::CaseInsensitive))
        throw CliError{ExitFailure, QStringLiteral("%1: the database is busy; another program is writing to it. "
                                                   "Nothing was changed; try again when it has finished.")
                                        .arg(what)};
    throw CliError{ExitFailure, QStringLiteral("%1: %2").arg(what, detail)};
}

QString DatabaseFolder(const QString &option)
{
    // A server is checked by connecting to it.
    if (IsServerLocation(option))
        return option;
    QString folder = option;
    if (folder.isEmpty()) {
        const SettingsEntry settings;
        folder = settings.readDirectory();
        if (folder == SettingsEntry::kMissing)
            throw CliError{ExitFailure, QStringLiteral("No database folder is set up. Start Quillmark once to choose "
                                                       "one, or name it with --db DIR.")};
    }
    const QFileInfo info(folder);
    if (!info.isDir())
        throw CliError{ExitFailure, QStringLiteral("The database folder %1 does not exist.").arg(folder)};
    if (!QFileInfo(QDir(folder).filePath(kDatabaseFileName)).isFile())
        throw CliError{ExitFailure,
                       QStringLiteral("The folder %1 holds no Quillmark database (%2).").arg(folder, kDatabaseFileName)};
    return QDir(folder).absolutePath();
}

void OpenLocation(Database &db, const QString &location, bool target)
{
    // A source folder's faults are named as every command names them.
    const QString where = target || IsServerLocation(location) ? location : DatabaseFolder(location);
    try {
        OpenRepository(db, where, target);
    } catch (const AppError &e) {
        throw CliError{ExitFailure, QStringLiteral("Cannot open %1: %2").arg(LocationWithoutPassword(location), e.message())};
    }
}

void RefuseDatabaseTarget(const QString &path, const QString &folder)
{
    const QString problem = OutputTargetProblem(path, folder);
    if (!problem.isEmpty())
        throw CliError{ExitRefused, problem + QStringLiteral("\nNothing was written.")};
}

Session::Session(const QString &folder, int busyMilliseconds, Schema schema)
    : m_folder(folder),
      m_db(QStringLiteral("QMCLI")),
      m_workingCopy(m_db, m_state)
{
    if (IsServerLocation(folder)) {
        openServer(busyMilliseconds);
        return;
    }
    m_state.databaseDir = folder;
    RemoveRestoreLeftovers(folder);
    try {
        m_db.open(folder);
        m_db.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyMilliseconds));
        m_db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        m_schemaProblems = SchemaProblems(m_db);
    } catch (const AppError &e) {
        ThrowStoreFailure(QStringLiteral("Cannot open the database in %1").arg(folder), e.message());
    }
    if (!m_schemaProblems.isEmpty()) {
        if (schema == Schema::MustBeSound)
            throw CliError{ExitFailure, DamagedDatabaseMessage(QDir::toNativeSeparators(m_db.filePath()),
                                                               m_schemaProblems)};
        // Nothing is written to a damaged database, indexes included.
        return;
    }
    try {
        try {
            UpdateIndexes(m_db);
        } catch (const StoreError &) {
            // Read-only: the earlier indexes give the same answers.
        }
        // Everything this tool loads or imports stays in tables of its own
        // connection: an editor open on the same database keeps its count.
        MakeWorkingTablesPrivate(m_db);
    } catch (const AppError &e) {
        ThrowStoreFailure(QStringLiteral("Cannot open the database in %1").arg(folder), e.message());
    }
}

void Session::openServer(int busyMilliseconds)
{
    const QString shown = LocationWithoutPassword(m_folder);
    try {
        m_db.openServer(m_folder);
        // A writer waits this long for another's write lock, then gives up.
        m_db.exec(QStringLiteral("SET lock_timeout = %1").arg(busyMilliseconds));
        RequireServerRepository(m_db);
        // The working copy lives in this connection's own temporary tables,
        // unseen by every other analyst and gone with the session.
        for (const TableDef &table : AllTables())
            if (!table.permanent)
                m_db.exec(CreateServerTableSql(table, true));
    } catch (const AppError &e) {
        ThrowStoreFailure(QStringLiteral("Cannot open the repository %1").arg(shown), e.message());
    }
    m_folder = shown;
}

Session::~Session() = default;

QList<CountRow> Session::Counts()
{
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT Id, Ext_Id, System, Type, Status, Description, FP_Val, Copy_Count_Id, Created_Date, Created_Time, "
        "LastUpd_Date, LastUpd_Time, Created_By FROM CCounts ORDER BY Ext_Id, Id"));
    QList<CountRow> rows;
    while (q.next()) {
        CountRow r;
        r.id = q.value(0).toInt();
        r.extId = q.value(1).toLongLong();
        r.system = q.value(2).toString();
        r.type = q.value(3).toString();
        r.status = q.value(4).toString();
        r.description = q.value(5).toString();
        r.adjustedTotal = q.value(6).toLongLong();
        r.parentId = q.value(7).toInt();
        r.created = (q.value(8).toString() + QLatin1Char(' ') + q.value(9).toString()).trimmed();
        r.updated = (q.value(10).toString() + QLatin1Char(' ') + q.value(11).toString()).trimmed();
        r.createdBy = q.value(12).toString().trimmed();
        rows.append(std::move(r));
    }
    return rows;
}

CountRow Session::ResolveArgument(const QString &reference)
{
    try {
        return Resolve(reference);
    } catch (CliError &e) {
        if (e.code == ExitRefused)
            e.code = ExitUsage;
        throw;
    }
}

CountRow Session::Resolve(const QString &reference)
{
    const QList<CountRow> all = Counts();
    QList<CountRow> found;
    static const QRegularExpression number(QStringLiteral("^\\s*[Cc]?0*(\\d{1,18})\\s*$"));
    const QRegularExpressionMatch m = number.match(reference);
    if (m.hasMatch()) {
        const qint64 extId = m.captured(1).toLongLong();
        for (const CountRow &r : all)
            if (r.extId == extId)
                found << r;
    }
    if (found.isEmpty())
        for (const CountRow &r : all)
            if (r.description == reference)
                found << r;
    if (found.size() == 1)
        return found.first();

    QList<CountRow> candidates = found;
    if (candidates.isEmpty())
        for (const CountRow &r : all)
            if (r.description.contains(reference.trimmed(), Qt::CaseInsensitive))
                candidates << r;
    QString text = found.isEmpty() ? QStringLiteral("No count is numbered or named \"%1\".").arg(reference)
                                   : QStringLiteral("\"%1\" names more than one count.").arg(reference);
    if (candidates.isEmpty()) {
        text += QStringLiteral(" \"quillmark-cli list\" shows every count.");
    } else {
        text += found.isEmpty() ? QStringLiteral(" Did you mean:") : QStringLiteral(" Give its number:");
        for (const CountRow &r : candidates.mid(0, 20))
            text += QStringLiteral("\n  %1  %2").arg(ExtIdText(r.extId), r.description);
        if (candidates.size() > 20)
            text += QStringLiteral("\n  ... and %1 more").arg(candidates.size() - 20);
    }
    throw CliError{ExitRefused, text};
}

} // namespace qm::cli
