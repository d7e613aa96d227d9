#pragma once

#include "store/appstate.h"
#include "store/database.h"
#include "store/errorlog.h"
#include "store/folderlock.h"
#include "store/workingcopy.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace qm {

class DialogService;
class SettingsEntry;
class TableCursor;

// The first long-lived object: finds and connects the database, owns the
// connection and the process-wide state, and reports fatal errors.
class DataModule
{
public:
    struct Options
    {
        QString deliveredDir;     // the delivered "Databases" folder
        QString chooserStart;     // empty: the home folder
        std::function<void()> restoreCursor;
        std::function<void(int)> terminate;
        // The delivered folder belongs to an installation: copy from it.
        bool copyDelivered = false;
        // One per data module in a process (a test's second program).
        QString connectionName = Database::kConnectionName;
    };

    DataModule(DialogService &dialogs, SettingsEntry &settings, Options options);
    ~DataModule();

    // Locates and connects the database and opens the catalogue's table.
    // False when the user chose no database: the program must end.
    bool start();

    // Connects the folder's database, or the server repository a
    // postgresql:// location names; throws StoreError, leaving the one in
    // use connected, when its tables are damaged or not this program's (see
    // VerifyDatabase) or the server cannot be reached. A server that wants a
    // password the location does not give is asked for one, which is kept
    // in memory only, for reconnecting to it.
    void ConnectDatabase(const QString &location);
    bool isServer() const { return m_db.isServer(); }
    // Where the error log is written: the database folder, or for a server
    // the program's own data folder on this computer.
    QString logDirectory() const;
    // Throws StoreError with a message for the user when the folder's
    // database cannot be opened or its tables are not this program's.
    static void VerifyDatabase(const QString &directory);
    // No other program used the folder when it was connected: working rows
    // found there are this program's own, left by an earlier run.
    bool aloneAtConnect() const { return m_aloneAtConnect; }

    AppState &state() { return m_state; }
    Database &database() { return m_db; }
    WorkingCopy &workingCopy() { return m_workingCopy; }
    // The catalogue's cursor on CCounts, with its computed type and status.
    TableCursor &catalogueCursor() { return *m_catalogueCursor; }
    void openCatalogueCursor();
    FatalErrorReporter &errors() { return m_reporter; }
    DialogService &dialogs() { return m_dialogs; }

    // Run when another program changes the saved counts of a server
    // repository (the server's notification, after its commit).
    void setCountsChangedHook(std::function<void()> hook) { m_countsChanged = std::move(hook); }

    // Run at shutdown before the setting is written (closes help windows).
    void setShutdownHook(std::function<void()> hook) { m_shutdownHook = std::move(hook); }

private:
    void ConnectServer(const QString &location);

    DialogService &m_dialogs;
    SettingsEntry &m_settings;
    Options m_options;
    AppState m_state;
    // Declared before the database: given up only after it has closed.
    DatabaseFolderLock m_folderLock;
    bool m_aloneAtConnect = false;
    Database m_db;
    WorkingCopy m_workingCopy;
    std::unique_ptr<TableCursor> m_catalogueCursor;
    FatalErrorReporter m_reporter;
    std::function<void()> m_shutdownHook;
    std::function<void()> m_countsChanged;
    // Passwords typed for server locations, by location; never written.
    QHash<QString, QString> m_passwords;
};

} // namespace qm
