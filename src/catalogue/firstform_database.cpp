// Database-wide commands: switching to a database in another folder and
// compacting the saved tables.

#include "catalogue/firstform.h"

#include "store/apperror.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/dialogservice.h"
#include "store/location.h"
#include "store/maintenance.h"
#include "store/repositorycopy.h"
#include "store/schema.h"
#include "store/serverlocation.h"
#include "store/settingsentry.h"
#include "views/cursorguard.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace qm {

// Database-wide commands that move the window to another database, copy the current one elsewhere,
// or compact it. Choosing a folder, a server address or a recent entry all end in SwitchDatabase,
// which checks the target before leaving the old connection. It then reopens the catalogue cursor,
// reloads the tree, the system list and the recent menu, and offers to recover unsaved work.
// CopyDatabaseTo writes through a second, separately named connection, so the database in use
// stays open throughout. CompactDatabase closes the catalogue cursor around the compaction and
// reopens it afterwards.
void TFirstForm::ChangeDatabaseLocation()
{
    const QString question = QStringLiteral("The Current Database Location is :\n") + m_state.databaseDir
                             + QStringLiteral("\nSelect a different database ?");
    if (m_dialogs.message(MessageKind::Warning, question, MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    DatabaseLocator locator(m_dialogs, m_settings, QString());
    if (!m_chooserStart.isEmpty())
        locator.setStartDirectory(m_chooserStart);
    const QString chosen = locator.SelectExistingDatabase();
    if (chosen.isEmpty())
        return;
    SwitchDatabase(chosen);
}

// Rebuilt each time it is filled; the current location is left out, so the submenu is disabled
// when it is the only recent entry.
void TFirstForm::FillRecentMenu()
{
    m_recentMenu->clear();
    for (const QString &dir : m_settings.readRecentDirectories()) {
        if (dir == m_state.databaseDir)
            continue;
        QAction *open = m_recentMenu->addAction(QDir::toNativeSeparators(dir));
        connect(open, &QAction::triggered, this, [this, dir] { OpenRecentDatabase(dir); });
    }
    m_recentMenu->setEnabled(!m_recentMenu->isEmpty());
}

void TFirstForm::OpenServerRepository()
{
    // Prefills the current address when already on a server, otherwise only the scheme, so the
    // user can edit rather than retype.
    const QString current = IsServerLocation(m_state.databaseDir) ? m_state.databaseDir : QStringLiteral("postgresql://");
    const QString location =
        m_dialogs
            .askText(QStringLiteral("Server Repository"),
                     QStringLiteral("The PostgreSQL server's address, such as\n"
                                    "postgresql://host/database?user=name&sslmode=verify-full\n"
                                    "(a password typed here or asked for is kept only while Quillmark runs):"),
                     current, false)
            .trimmed();
    // Returning the prefilled scheme unchanged counts as a cancel, the same as an empty answer.
    if (location.isEmpty() || location == QLatin1String("postgresql://"))
        return;
    if (!IsServerLocation(location)) {
        m_dialogs.error(QStringLiteral("\"%1\" is not a server address: it starts with postgresql://. For a folder "
                                       "use Database Location...")
                            .arg(location));
        return;
    }
    SwitchDatabase(location);
}

void TFirstForm::CopyDatabaseTo()
{
    const QString target =
        m_dialogs
            .askText(QStringLiteral("Copy Database To"),
                     QStringLiteral("Copy every count, with its family tree, into a folder or a PostgreSQL server "
                                    "(postgresql://...):"),
                     QString(), false)
            .trimmed();
    if (target.isEmpty())
        return;
    const QString shown = LocationWithoutPassword(target);
    // The typed text is compared twice: without its password against the current location, and as
    // an absolute folder path, so that relative or password-bearing spellings of the same place
    // are still caught.
    if (shown == m_state.databaseDir || QDir(target).absolutePath() == QDir(m_state.databaseDir).absolutePath()) {
        m_dialogs.error(QStringLiteral("That is the database in use - nothing was copied."));
        return;
    }
    // Clears the progress text before reporting, so a failure never leaves "Copying..." showing.
    const auto failed = [&](const QString &why) {
        showProgress(QString());
        m_dialogs.error(QStringLiteral("The database could not be copied to %1:\n%2").arg(shown, why));
    };
    // A connection of its own name, separate from the data module's, so opening the target cannot
    // close the database in use.
    Database into(QStringLiteral("APPFPDB_copy_target"));
    int held = 0;
    try {
        WaitCursor wait;
        OpenRepository(into, target, true);
        held = into.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts")).toInt();
    } catch (const AppError &e) {
        failed(e.message());
        return;
    }
    // The count in the target decides the mode: 0 copies into an empty database without asking,
    // while 3 asks first and, on Yes, merges.
    if (held > 0
        && m_dialogs.message(MessageKind::Confirmation,
                             QStringLiteral("%1 already holds %2 count(s).\nAdd these counts to them? A count whose "
                                            "name is taken there gets a suffix such as \" (2)\".")
                                 .arg(shown)
                                 .arg(held),
                             MessageButtons::YesNo)
               != MessageAnswer::Yes) {
        showProgress(QStringLiteral("Nothing was copied."));
        return;
    }
    const CopyMode mode = held > 0 ? CopyMode::Merge : CopyMode::IntoEmpty;
    RepositoryCopyResult copied;
    try {
        WaitCursor wait;
        showProgress(QStringLiteral("Copying the database..."));
        // The callback gets the number copied so far and the total, e.g. "Copying count 2 of
        // 5...".
        copied = CopyRepository(m_data.database(), into, mode, [this](int done, int total) {
            showProgress(QStringLiteral("Copying count %1 of %2...").arg(done).arg(total));
        });
    } catch (const AppError &e) {
        failed(e.message());
        return;
    }
    showProgress(QStringLiteral("Copied %1 count(s) to %2").arg(copied.counts).arg(shown));
    if (!copied.renamed.isEmpty())
        m_dialogs.information(QStringLiteral("Copied %1 count(s) to %2. These took new names there:\n%3")
                                  .arg(copied.counts)
                                  .arg(shown, copied.renamed.join(QLatin1Char('\n'))));
}

void TFirstForm::OpenRecentDatabase(const QString &dir)
{
    // A folder must already hold a database before anything is switched; a server address is left
    // for SwitchDatabase to try.
    if (!IsServerLocation(dir) && !DatabaseLocator::HoldsDatabase(dir)) {
        m_dialogs.error(QStringLiteral("Invalid Directory - Quillmark Database not found in ") + dir);
        return;
    }
    SwitchDatabase(dir);
}

// Any StoreError raised by the check leaves the current database and its cursor exactly as they
// were.
void TFirstForm::SwitchDatabase(const QString &chosen)
{
    try {
        if (IsServerLocation(chosen)) {
            // Tried first on a connection of its own; the one in use stays
            // open when it fails.
            WaitCursor wait;
            m_data.ConnectDatabase(chosen);
        } else {
            // For a folder only the check runs here; the connection is made further down, once the
            // check has passed.
            DataModule::VerifyDatabase(chosen);
        }
    } catch (const StoreError &e) {
        // The database in use stays open.
        m_dialogs.error(e.message());
        return;
    }
    {
        WaitCursor wait;
        // Reconnecting closes every cursor of the old database.
        if (!IsServerLocation(chosen))
            m_data.ConnectDatabase(chosen);
        // The catalogue cursor is reopened on the new connection, and the current count is reset
        // to 0 so the tree selects its first node.
        m_data.openCatalogueCursor();
        m_state.currentCountId = 0;
        LoadCountTree();
    }
    // The other database has other systems.
    LoadSystemList();
    FillRecentMenu();
    // Runs last, once the tree and the menus already belong to the new database.
    OfferRecovery();
}

void TFirstForm::CompactDatabase()
{
    if (m_dialogs.message(MessageKind::Warning,
                          QStringLiteral("This will optimize the database by releasing free space. "
                                         "It may take some time. Proceed ?"),
                          MessageButtons::OkCancel)
        != MessageAnswer::Ok)
        return;
    WaitCursor wait;
    // Each table is compacted with exclusive use, which the catalogue's own
    // cursor would deny.
    cursor().close();
    CompactPermanentTables(m_data.database(), [this](const QString &text) { showProgress(text); });
    // Reopened only after every table is done, then the tree is reloaded from the compacted
    // tables.
    m_data.openCatalogueCursor();
    LoadCountTree();
}

} // namespace qm
