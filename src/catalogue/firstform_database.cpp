// Database-wide commands: switching to a database in another folder and
// compacting the saved tables.

#include "catalogue/firstform.h"

#include "store/apperror.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/datamodule.h"
#include "store/dialogservice.h"
#include "store/location.h"
#include "store/maintenance.h"
#include "store/settingsentry.h"
#include "views/cursorguard.h"

#include <QDir>
#include <QMenu>

namespace qm {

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

void TFirstForm::OpenRecentDatabase(const QString &dir)
{
    if (!DatabaseLocator::HoldsDatabase(dir)) {
        m_dialogs.error(QStringLiteral("Invalid Directory - Quillmark Database not found in ") + dir);
        return;
    }
    SwitchDatabase(dir);
}

void TFirstForm::SwitchDatabase(const QString &chosen)
{
    try {
        DataModule::VerifyDatabase(chosen);
    } catch (const StoreError &e) {
        // The database in use stays open.
        m_dialogs.error(e.message());
        return;
    }
    {
        WaitCursor wait;
        // Reconnecting closes every cursor of the old database.
        m_data.ConnectDatabase(chosen);
        m_data.openCatalogueCursor();
        m_state.currentCountId = 0;
        LoadCountTree();
    }
    // The other database has other systems.
    LoadSystemList();
    FillRecentMenu();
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
    m_data.openCatalogueCursor();
    LoadCountTree();
}

} // namespace qm
