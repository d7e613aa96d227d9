#include "store/datamodule.h"

#include "store/apperror.h"
#include "store/cursor.h"
#include "store/dialogservice.h"
#include "store/location.h"
#include "store/restorefiles.h"
#include "store/schema.h"
#include "store/serverlocation.h"
#include "store/settingsentry.h"
#include "store/tablecopy.h"

#include <QDir>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QThread>

namespace qm {

DataModule::DataModule(DialogService &dialogs, SettingsEntry &settings, Options options)
    : m_dialogs(dialogs),
      m_settings(settings),
      m_options(std::move(options)),
      m_db(m_options.connectionName),
      m_workingCopy(m_db, m_state),
      m_catalogueCursor(std::make_unique<TableCursor>(m_db)),
      m_reporter(dialogs, FatalErrorReporter::Hooks{[this] { return logDirectory(); },
                                                    m_options.restoreCursor, m_options.terminate})
{
    m_reporter.setDatabase(&m_db);
    m_catalogueCursor->setTable(QStringLiteral("CCounts"), QStringLiteral("Id"));
    AddCountCalcFields(*m_catalogueCursor, CountTypeFlavour::Catalogue);
}

DataModule::~DataModule()
{
    if (m_shutdownHook)
        m_shutdownHook();
    m_catalogueCursor->close();
    m_db.close();
    if (!m_state.databaseDir.isEmpty())
        m_settings.writeDirectory(m_state.databaseDir);
}

bool DataModule::start()
{
    m_state = AppState{};
    DatabaseLocator locator(m_dialogs, m_settings, m_options.deliveredDir);
    if (!m_options.chooserStart.isEmpty())
        locator.setStartDirectory(m_options.chooserStart);
    locator.setCopyDelivered(m_options.copyDelivered);
    QString dir;
    try {
        dir = locator.LocateDatabase();
    } catch (...) {
        // A failed first-run move is logged in the folder the user chose.
        m_state.databaseDir = locator.chosenDirectory();
        throw;
    }
    if (dir.isEmpty())
        return false;
    if (IsServerLocation(dir)) {
        try {
            ConnectDatabase(dir);
        } catch (const StoreError &e) {
            // The server may be down or the password forgotten; the analyst
            // can still work in a folder.
            m_dialogs.error(e.message() + QStringLiteral("\n\nPlease select a database folder instead."));
            dir = locator.SelectExistingDatabase();
            if (dir.isEmpty())
                return false;
            ConnectDatabase(dir);
        }
    } else {
        ConnectDatabase(dir);
    }
    openCatalogueCursor();
    return true;
}

void DataModule::openCatalogueCursor()
{
    m_catalogueCursor->open();
}

void DataModule::VerifyDatabase(const QString &directory)
{
    Database probe(QStringLiteral("APPFPDB_verify"));
    probe.open(directory);
    RequireSoundSchema(probe);
}

QString DataModule::logDirectory() const
{
    if (!IsServerLocation(m_state.databaseDir))
        return m_state.databaseDir;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    return dir;
}

void DataModule::ConnectServer(const QString &location)
{
    const QString shown = LocationWithoutPassword(location);
    const ServerAddress address = ParseServerLocation(location);
    QString password = address.password.isEmpty() ? m_passwords.value(shown) : QString();
    // Tried on a connection of its own first, so a failure leaves the
    // database in use connected.
    Database probe(QStringLiteral("APPFPDB_server_probe"));
    for (;;) {
        try {
            probe.openServer(location, password);
            break;
        } catch (const StoreError &) {
            if (!probe.logInRefused() || !address.password.isEmpty())
                throw;
            const QString who = address.user.isEmpty() ? QString() : address.user + QStringLiteral(" on ");
            const QString typed = m_dialogs.askText(
                QStringLiteral("Server Password"),
                QStringLiteral("The server wants a password for %1%2:")
                    .arg(who, address.host.isEmpty() ? QStringLiteral("the local server") : address.host),
                QString(), true);
            if (typed.isEmpty())
                throw;
            password = typed;
        }
    }
    if (IsEmptyServerDatabase(probe)
        && m_dialogs.message(MessageKind::Confirmation,
                             QStringLiteral("%1 holds no Quillmark repository yet.\nPrepare it as one now?").arg(shown),
                             MessageButtons::YesNo)
               == MessageAnswer::Yes)
        CreateServerSchema(probe);
    RequireServerRepository(probe);
    probe.close();
    m_db.close();
    m_db.openServer(location, password);
    // Kept for reconnecting (after a backup or restore): the location kept
    // in the settings and shown has none.
    if (const QString used = password.isEmpty() ? address.password : password; !used.isEmpty())
        m_passwords.insert(shown, used);
    // Every session edits in tables of its own: analysts never see each
    // other's unsaved work, and no earlier run left any to offer back.
    MakeWorkingTablesPrivate(m_db);
    // The server tells every listener when a commit changed the counts; this
    // program's own changes it already shows.
    if (QSqlDriver *driver = m_db.handle().driver()) {
        driver->subscribeToNotification(kCountsChangedChannel);
        QObject::connect(driver, &QSqlDriver::notification, driver,
                         [this](const QString &name, QSqlDriver::NotificationSource source, const QVariant &) {
                             if (name == kCountsChangedChannel && source == QSqlDriver::OtherSource && m_countsChanged)
                                 m_countsChanged();
                         });
    }
    m_folderLock = DatabaseFolderLock();
    m_aloneAtConnect = false;
    m_state.databaseDir = shown;
    m_settings.addRecentDirectory(shown);
    if (!m_settings.writeDirectory(shown))
        m_settings.ReportNotSaved(m_dialogs);
}

void DataModule::ConnectDatabase(const QString &location)
{
    if (IsServerLocation(location)) {
        ConnectServer(location);
        return;
    }
    const QString &directory = location;
    // A failure is logged in the folder chosen.
    m_state.databaseDir = directory;
    // Held while the folder is in use, so no restore replaces the database
    // under this program; a folder that takes no lock file (read-only) is
    // used without one.
    DatabaseFolderLock lock;
    // Taken exclusively for a moment first, to learn whether any other
    // program uses the folder: only then are working rows left there this
    // program's to offer back. Another program starting meanwhile finds the
    // lock busy for that moment and tries again.
    const bool alone = lock.take(directory, DatabaseFolderLock::Mode::Exclusive) == DatabaseFolderLock::Result::Taken
                       && lock.downgrade();
    DatabaseFolderLock::Result taken = lock.held() ? DatabaseFolderLock::Result::Taken : DatabaseFolderLock::Result::Busy;
    for (int attempt = 0; taken == DatabaseFolderLock::Result::Busy && attempt < 20; ++attempt) {
        if (attempt > 0)
            QThread::msleep(50);
        taken = lock.take(directory, DatabaseFolderLock::Mode::Shared);
    }
    if (taken == DatabaseFolderLock::Result::Busy)
        throw StoreError(QStringLiteral("A restore is replacing the database in %1 at this moment. "
                                        "Open it again once the restore has finished.")
                             .arg(QDir::toNativeSeparators(directory)));
    RemoveRestoreLeftovers(directory);
    VerifyDatabase(directory);
    m_db.close();
    m_db.open(directory);
    try {
        UpdateIndexes(m_db);
    } catch (const StoreError &) {
        // A database that cannot be written to keeps its earlier indexes;
        // they give the same answers, more slowly for large counts.
    }
    // Another program uses the folder: this one keeps its working copy in
    // tables of its own connection, as the command line does, so neither
    // overwrites the count the other has open.
    if (!alone)
        MakeWorkingTablesPrivate(m_db);
    // The earlier folder's hold goes once the database there is closed.
    m_folderLock = std::move(lock);
    m_aloneAtConnect = alone;
    m_settings.addRecentDirectory(directory);
    if (!m_settings.writeDirectory(directory))
        m_settings.ReportNotSaved(m_dialogs);
}

} // namespace qm
