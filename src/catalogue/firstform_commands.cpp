// Count-level commands: open, new base and enhancement counts, delete, and
// the one routine that runs the editor for all of them.

#include "catalogue/firstform.h"

#include "catalogue/comparechooser.h"

#include "counting/codes.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/datamodule.h"
#include "store/dialogservice.h"
#include "store/editlock.h"
#include "store/recovery.h"
#include "store/workingcopy.h"
#include "views/cursorguard.h"
#include "views/dbtreeview.h"
#include "views/dockpanel.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSet>

namespace qm {

namespace {

const QString kReadOnlyDelete = QStringLiteral("Count is marked as Read-Only - Delete not allowed");
const QString kDeleteBusy = QStringLiteral(
    "The database is busy: another program is writing to it.\nThe count was not deleted; try again in a moment.");

// The catalogue's panel may not dock anywhere while the editor is up; the
// site takes it again however the editor ends.
class DockingRefused
{
public:
    explicit DockingRefused(TDockSite &site) : m_site(site) { m_site.setDockingEnabled(false); }
    ~DockingRefused() { m_site.setDockingEnabled(true); }
    DockingRefused(const DockingRefused &) = delete;
    DockingRefused &operator=(const DockingRefused &) = delete;

private:
    TDockSite &m_site;
};

} // namespace

bool TFirstForm::RunEditor()
{
    {
        DockingRefused refused(*m_site);
        m_editorRunning = true;
        // A count without a number yet is locked when a save gives it one.
        if (!m_workingCopy.editing())
            m_workingCopy.BeginEditing();
        const auto done = qScopeGuard([this] {
            m_editorRunning = false;
            try {
                m_workingCopy.EndEditing();
            } catch (const StoreError &) {
                // A session that is gone took its locks with it.
            }
        });
        m_editorRunner();
    }
    redockPanel();
    if (m_state.exitRequested) {
        close();
        return false;
    }
    // Activation follows the editor's close; run it now so the tree shows
    // the stored total before anything else looks at it.
    FormActivate();
    return true;
}

void TFirstForm::OpenCount()
{
    const QString key = m_tree->ActiveId();
    if (key.isEmpty())
        return;
    const QString system = cursor().text(QStringLiteral("System"));
    // On a server one analyst edits a count at a time; the others see it.
    try {
        m_state.editedElsewhere = m_workingCopy.BeginEditing(cursor().intValue(QStringLiteral("Ext_Id")));
    } catch (const StoreError &e) {
        m_dialogs.error(QStringLiteral("The count could not be opened:\n") + e.message());
        return;
    }
    if (!m_state.editedElsewhere.isEmpty())
        m_dialogs.information(QStringLiteral("%1 is being edited by %2.\nIt opens read-only; open it again once "
                                             "it has been closed there to change it.")
                                  .arg(ExtIdText(cursor().intValue(QStringLiteral("Ext_Id"))),
                                       m_state.editedElsewhere));
    int opened = 0;
    {
        WaitCursor wait;
        opened = key.toInt();
        m_state.currentCountId = opened;
        m_state.filterActive = false;
        if (m_editorReset)
            m_editorReset();
        m_state.changeCount = 0;
        m_state.newCount = false;
        m_state.recovered = false;
    }
    const bool ran = RunEditor();
    m_state.editedElsewhere.clear();
    if (!ran)
        return;
    // A save gives the count a new Id: rebuild so the node follows it.
    if (m_state.currentCountId != opened) {
        if (ensureCursorOpen())
            cursor().refresh();
        LoadCountTree();
        if (cursor().text(QStringLiteral("System")) != system)
            LoadSystemList();
    }
}

void TFirstForm::NewCount(const QString &typeCode)
{
    {
        WaitCursor wait;
        const int id = m_workingCopy.NextCountId();
        m_workingCopy.CreateWorkingCount(id, typeCode);
        m_state.filterActive = false;
        if (m_editorReset)
            m_editorReset();
        m_state.changeCount = 1;
        m_state.newCount = true;
        m_state.recovered = false;
        m_state.currentCountId = id;
    }
    if (!RunEditor())
        return;
    // Never saved, the count is simply gone; the catalogue stays as it was.
    if (!m_state.newCount) {
        LoadCountTree();
        LoadSystemList();
    }
}

void TFirstForm::OfferRecovery()
{
    if (!m_data.aloneAtConnect())
        return;
    Database &db = m_data.database();
    std::optional<UnsavedWork> work;
    try {
        work = FindUnsavedWork(db);
        // Rows the catalogue holds as they are go quietly.
        if (!work)
            ClearWorkingTables(db);
    } catch (const AppError &) {
        // A database that cannot be read or written here is reported by
        // whatever the user does next.
        return;
    }
    if (!work)
        return;
    if (m_dialogs.message(MessageKind::Confirmation, RecoverQuestion(*work), MessageButtons::RecoverDiscard)
        != MessageAnswer::Yes) {
        try {
            ClearWorkingTables(db);
        } catch (const AppError &e) {
            m_dialogs.error(QStringLiteral("The unsaved changes could not be discarded: %1").arg(e.message()));
        }
        return;
    }
    m_state.filterActive = false;
    if (m_editorReset)
        m_editorReset();
    m_state.currentCountId = work->countId;
    m_state.changeCount = 1;
    m_state.newCount = work->neverSaved;
    m_state.recovered = !work->neverSaved;
    if (!RunEditor())
        return;
    if (ensureCursorOpen())
        cursor().refresh();
    LoadCountTree();
    LoadSystemList();
}

void TFirstForm::setImportWizard(ImportWizard wizard)
{
    m_importWizard = std::move(wizard);
    if (QAction *import = action(QStringLiteral("Import...")))
        import->setEnabled(bool(m_importWizard));
}

void TFirstForm::ImportCount(const QString &path)
{
    if (!m_importWizard)
        return;
    const std::optional<int> id = m_importWizard(path);
    if (!id)
        return;
    // The imported count is new and unsaved, as a newly created one is.
    m_state.filterActive = false;
    if (m_editorReset)
        m_editorReset();
    m_state.changeCount = 1;
    m_state.newCount = true;
    m_state.recovered = false;
    m_state.currentCountId = *id;
    if (!RunEditor())
        return;
    if (!m_state.newCount) {
        if (ensureCursorOpen())
            cursor().refresh();
        LoadCountTree();
        LoadSystemList();
    }
}

void TFirstForm::DeleteSelectedCount()
{
    const QString key = m_tree->ActiveId();
    // The message names the cursor's row, so it must be the selected one.
    if (key.isEmpty() || !ensureCursorOpen() || !cursor().locate(QStringLiteral("Id"), key.toLongLong()))
        return;
    if (cursor().text(QStringLiteral("Status")) == QLatin1String("R")) {
        m_dialogs.error(kReadOnlyDelete);
        return;
    }
    // Held until the delete is done, so nobody opens it meanwhile.
    CountEditLock lock(m_data.database());
    const QString editor = lock.take(cursor().intValue(QStringLiteral("Ext_Id")));
    if (!editor.isEmpty()) {
        m_dialogs.error(QStringLiteral("The count is being edited by %1 - Delete not allowed").arg(editor));
        return;
    }
    const QString question = QStringLiteral("This will permanently delete the Count ")
                             + cursor().text(QStringLiteral("Description"))
                             + QStringLiteral(", Are you sure you want to proceed ?");
    // Enter keeps the count: the delete cannot be undone.
    if (m_dialogs.message(MessageKind::Warning, question, MessageButtons::OkCancelDefaultCancel) != MessageAnswer::Ok)
        return;
    showProgress(QStringLiteral("Deleting..."));
    QString failure;
    {
        WaitCursor wait;
        // Another process may hold the database past the timeout: the count
        // then stays, and the user is told, instead of the program ending.
        try {
            m_workingCopy.DeleteCount(key.toInt());
        } catch (const StoreError &e) {
            failure = e.message().contains(QStringLiteral("locked"), Qt::CaseInsensitive)
                          ? kDeleteBusy
                          : QStringLiteral("The count was not deleted.\n") + e.message();
        }
        cursor().refresh();
    }
    if (!failure.isEmpty()) {
        showProgress(QString());
        m_dialogs.error(failure);
        return;
    }
    m_state.currentCountId = 0;
    LoadCountTree();
    showProgress(QString());
}

void TFirstForm::CompareCounts()
{
    const QString key = m_tree->ActiveId();
    if (key.isEmpty() || !m_comparer)
        return;
    const int selected = key.toInt();
    int chosen = 0;
    try {
        chosen = ChooseCountToCompare(this, m_data.database(), selected);
    } catch (const StoreError &e) {
        m_dialogs.error(QStringLiteral("The counts could not be listed:\n") + e.message());
        return;
    }
    if (chosen == 0)
        return;
    // A count derived from the selected one comes after it; otherwise the
    // chosen one (its base, an older or an unrelated count) comes first.
    bool chosenIsLater = false;
    QSet<int> seen;
    try {
        for (int at = chosen; at > 0 && !seen.contains(at);) {
            seen.insert(at);
            if (at == selected && at != chosen) {
                chosenIsLater = true;
                break;
            }
            at = m_data.database().scalar(QStringLiteral("SELECT Copy_Count_Id FROM CCounts WHERE Id = ?"), {at}).toInt();
        }
    } catch (const StoreError &e) {
        m_dialogs.error(QStringLiteral("The counts could not be compared:\n") + e.message());
        return;
    }
    m_comparer(chosenIsLater ? selected : chosen, chosenIsLater ? chosen : selected);
}

void TFirstForm::setComparer(Comparer comparer)
{
    m_comparer = std::move(comparer);
    updateDeleteCommand();
}

void TFirstForm::OpenCountAt(int countId, bool file, qint64 tag)
{
    CountNode *node = m_tree->FindNodeById(QString::number(countId));
    if (!node) {
        m_dialogs.error(QStringLiteral("The count is no longer in the database."));
        return;
    }
    m_tree->SelectNode(node);
    m_state.openAt = {file, tag};
    OpenCount();
    m_state.openAt = {};
}

} // namespace qm
