/*
 * Builds, in order, a settings file in a temporary folder, a data module that answers through the
 * scripted dialogs, its database connection and catalogue cursor, and last the editor over that
 * data module. The destructor takes them down in reverse order. The count-state helpers only set
 * AppState fields.
 */
#include "editorfixture.h"

#include "modalwatch.h"

#include "editor/mainform.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "store/settingsentry.h"
#include "store/workingcopy.h"

#include <QTimer>
#include <QtTest>

namespace qm::test {

EditorFixture::EditorFixture(const QString &location)
{
    m_settings = std::make_unique<SettingsEntry>(m_dir.filePath(QStringLiteral("quillmark.ini")));
    DataModule::Options options;
    // Two fixtures on one server are two programs: one connection each.
    static int made = 0;
    if (!location.isEmpty())
        options.connectionName = QStringLiteral("editor_fixture_%1").arg(++made);
    m_dm = std::make_unique<DataModule>(dialogs, *m_settings, options);
    // The same tests run again on a server repository when ctest asks.
    if (!location.isEmpty()) {
        m_dm->ConnectDatabase(location);
    } else if (qEnvironmentVariableIsSet("QM_TEST_ON_SERVER")) {
        // The process id keeps apart the databases of test programs that run at the same time.
        m_serverDatabase = QStringLiteral("qm_editor_%1").arg(QCoreApplication::applicationPid());
        const QString server = FreshServerDatabase(m_serverDatabase);
        // The schema is created over a separate connection, which is closed before the data module
        // connects.
        Database made(QStringLiteral("editor_fixture_schema"));
        made.openServer(server);
        CreateServerSchema(made);
        made.close();
        m_dm->ConnectDatabase(server);
    } else {
        m_dm->ConnectDatabase(m_dir.path());
    }
    m_dm->openCatalogueCursor();
    m_editor = std::make_unique<TMainForm>(*m_dm);
    // Short enough for many tests, long enough to close into.
    m_editor->setLoadPause(60);
}

EditorFixture::~EditorFixture()
{
    // The editor was built over the data module, so it goes first. The server database is dropped
    // only after both are gone.
    m_editor.reset();
    m_dm.reset();
    if (!m_serverDatabase.isEmpty())
        DropServerDatabase(m_serverDatabase);
}

Database &EditorFixture::db()
{
    return m_dm->database();
}

AppState &EditorFixture::state()
{
    return m_dm->state();
}

WorkingCopy &EditorFixture::workingCopy()
{
    return m_dm->workingCopy();
}

void EditorFixture::OpenSaved(int id)
{
    state().currentCountId = id;
    state().newCount = false;
    state().changeCount = 0;
}

int EditorFixture::CreateNew(const QString &type)
{
    const int id = workingCopy().NextCountId();
    workingCopy().CreateWorkingCount(id, type);
    state().currentCountId = id;
    state().newCount = true;
    state().changeCount = 1;
    return id;
}

int EditorFixture::Run(const std::function<void()> &drive, bool waitForLoad)
{
    TMainForm *editor = m_editor.get();
    // Queued with zero delay, drive starts only once RunModal's event loop is running. Hiding an
    // editor that drive left open lets RunModal return, even after a failure.
    QTimer::singleShot(0, editor, [editor, drive, waitForLoad] {
        const bool loaded = !waitForLoad || WaitUntil([editor] {
            return editor->pendingLoadStep() == TMainForm::LoadStep::None;
        });
        if (loaded)
            drive();
        else
            QTest::qFail("the editor did not finish loading", __FILE__, __LINE__);
        if (editor->isVisible())
            editor->hide();
    });
    return m_editor->RunModal();
}

QVariant EditorFixture::Scalar(const QString &sql, const QVariantList &values)
{
    return db().scalar(sql, values);
}

} // namespace qm::test
