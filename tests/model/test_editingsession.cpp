/*
 * Tests `EditingSession` against a new database in its own test directory, built by `init` before
 * each test function and torn down by `cleanup` in reverse order. The session is built from that
 * database and the test's `AppState`, whose change counter the tests read directly. One test
 * checks that setters signal only real changes. Another checks that command updates collect into a
 * single queued signal. The last checks that the item cursors take the read-only state of the
 * count they are opened on.
 */
#include "countfixture.h"
#include "model/editingsession.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace qm;
using namespace qm::test;

using SessionChange = std::function<void(EditingSession &)>;
// Registering `std::function` as a metatype lets it serve as a QTest column type and be read with
// `QFETCH`.
Q_DECLARE_METATYPE(SessionChange)

class TestEditingSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void settersSignalRealChangesOnly_data();
    void settersSignalRealChangesOnly();
    void commandUpdatesCoalesce_data();
    void commandUpdatesCoalesce();
    void cursorsFollowTheCount_data();
    void cursorsFollowTheCount();

private:
    std::unique_ptr<TestDatabaseDir> m_dir;
    std::unique_ptr<Database> m_db;
    // `m_app` is a plain member of the test object and outlives each test function. `init`
    // therefore resets it, so the change counter starts from zero every time.
    AppState m_app;
    std::unique_ptr<EditingSession> m_session;
};

void TestEditingSession::init()
{
    m_dir = std::make_unique<TestDatabaseDir>();
    m_db = std::make_unique<Database>(QStringLiteral("session_test"));
    m_db->open(m_dir->path());
    m_app = AppState{};
    m_session = std::make_unique<EditingSession>(*m_db, m_app);
}

void TestEditingSession::cleanup()
{
    // The session goes first, then the database, then its directory: the reverse of the order
    // `init` built them in.
    m_session.reset();
    m_db.reset();
    m_dir.reset();
}

// Each row gives a change, whether that change makes the session read-only, and how much one call
// adds to the change counter. Only the `addChanges` row touches the counter.
void TestEditingSession::settersSignalRealChangesOnly_data()
{
    QTest::addColumn<SessionChange>("change");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("changes");

    QTest::newRow("read-only") << SessionChange([](EditingSession &s) { s.setReadOnly(true); }) << true << 0;
    QTest::newRow("permissions given") << SessionChange([](EditingSession &s) { s.setPermissions(true); }) << false
                                       << 0;
    QTest::newRow("neighbours") << SessionChange([](EditingSession &s) { s.setFileNeighbours(true, false); }) << false
                                << 0;
    QTest::newRow("clipboard") << SessionChange([](EditingSession &s) { s.setClipboardMode(ClipboardMode::Cut); })
                               << false << 0;
    QTest::newRow("edit mode") << SessionChange([](EditingSession &s) { s.setTransEditMode(EditMode::Inserting); })
                               << false << 0;
    QTest::newRow("next type") << SessionChange([](EditingSession &s) { s.setNextFileType(QStringLiteral("E")); })
                               << false << 0;
    QTest::newRow("changes added") << SessionChange([](EditingSession &s) { s.addChanges(3); }) << false << 3;
}

// Each setter signals once when it changes something and not at all when
// the value is already there; the counter is AppState's.
void TestEditingSession::settersSignalRealChangesOnly()
{
    QFETCH(SessionChange, change);
    QFETCH(bool, readOnly);
    QFETCH(int, changes);
    const EditorState before = m_session->state();
    QSignalSpy state(m_session.get(), &EditingSession::stateChanged);
    QSignalSpy readOnlySpy(m_session.get(), &EditingSession::readOnlyChanged);
    QSignalSpy changesSpy(m_session.get(), &EditingSession::changesChanged);

    // A setter called twice changes nothing the second time; the counter
    // counts on.
    change(*m_session);
    change(*m_session);
    // In the `addChanges(3)` row, two calls take the counter to 6, and `changesChanged` fires
    // twice, the last time carrying 6. `stateChanged` never fires. Every other row fires
    // `stateChanged` once, on the first call only.
    const bool counterOnly = changes != 0;
    QCOMPARE(state.count(), counterOnly ? 0 : 1);
    QCOMPARE(readOnlySpy.count(), readOnly ? 1 : 0);
    QCOMPARE(m_session->isReadOnly(), readOnly);
    QCOMPARE(m_app.changeCount, 2 * changes);
    QCOMPARE(changesSpy.count(), counterOnly ? 2 : 0);
    if (counterOnly) {
        QCOMPARE(changesSpy.last().at(0).toInt(), 2 * changes);
        // Setting the counter to the value it already holds sends no `changesChanged`, so the
        // count stays at 2.
        m_session->setChanges(2 * changes);
        QCOMPARE(changesSpy.count(), 2);
    }

    // Starting a count again is one more change, back to the defaults.
    m_session->resetState();
    QCOMPARE(m_session->state().clipboardMode, before.clipboardMode);
    QCOMPARE(m_session->state().canDeleteFile, before.canDeleteFile);
    QCOMPARE(m_session->state().nextFileType, before.nextFileType);
    // In the read-only row, `resetState` leaves read-only, which sends a second `readOnlyChanged`.
    QCOMPARE(readOnlySpy.count(), readOnly ? 2 : 0);
}

void TestEditingSession::commandUpdatesCoalesce_data()
{
    QTest::addColumn<bool>("flush");
    QTest::newRow("from the event loop") << false;
    QTest::newRow("flushed") << true;
}

// Many changes in one event give one update, and a flush gives it at once
// without a second one later.
void TestEditingSession::commandUpdatesCoalesce()
{
    QFETCH(bool, flush);
    QSignalSpy updates(m_session.get(), &EditingSession::commandUpdateNeeded);
    m_session->setReadOnly(true);
    m_session->setPermissions(false);
    m_session->setTransNeighbours(true, true);
    m_session->addChanges();
    m_session->requestCommandUpdate();
    // The setters and the request send nothing straight away; the update only waits as pending.
    QCOMPARE(updates.count(), 0);
    QVERIFY(m_session->isCommandUpdatePending());
    if (flush) {
        // A flush sends the pending update at once and clears it.
        m_session->flushCommandUpdate();
        QCOMPARE(updates.count(), 1);
    }
    // `QTRY_COMPARE` runs the event loop until the queued update arrives, or times out. In the
    // flushed row the count is already 1.
    QTRY_COMPARE(updates.count(), 1);
    QCoreApplication::processEvents();
    // Another turn of the event loop must not bring a second update after a flush.
    QCOMPARE(updates.count(), 1);
    QVERIFY(!m_session->isCommandUpdatePending());

    // Nothing asked for, nothing sent.
    m_session->flushCommandUpdate();
    // Read-only is already true, so this call changes nothing and asks for no update.
    m_session->setReadOnly(true);
    QCoreApplication::processEvents();
    QCOMPARE(updates.count(), 1);
}

void TestEditingSession::cursorsFollowTheCount_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("updatable") << QStringLiteral("U");
    QTest::newRow("read-only") << QStringLiteral("R");
}

// The item cursors take the count's read-only state; a stored edit of the
// count row is a change, and a pending one is signalled as it starts.
void TestEditingSession::cursorsFollowTheCount()
{
    QFETCH(QString, status);
    const bool readOnly = status == QStringLiteral("R");
    // Count 7 is inserted with the row's status, "U" or "R", so the session can open its cursors
    // on it.
    CountRow count(7, QStringLiteral("PAY"), QStringLiteral("Payroll"));
    count.status = status;
    InsertCount(*m_db, count, QStringLiteral("Counts"));
    QSignalSpy reopened(m_session.get(), &EditingSession::cursorsReopened);
    QSignalSpy pending(m_session.get(), &EditingSession::pendingEditChanged);

    m_session->openCursors(7);
    // Opening must signal at least once; this test does not fix the exact number of signals.
    QVERIFY(reopened.count() >= 1);
    QCOMPARE(m_session->countTbl().intValue(QStringLiteral("Id")), 7);
    QVERIFY(m_session->filesLinkTbl().isOpen());
    for (TableCursor *cursor : {&m_session->transTbl(), &m_session->filesTbl()})
        QCOMPARE(cursor->isReadOnly(), readOnly);

    // The same state again reopens nothing; the other one reopens both.
    reopened.clear();
    m_session->reopenItemCursors(readOnly);
    QCOMPARE(reopened.count(), 0);
    // Asking for the other read-only state reopens the item cursors, with a single signal.
    m_session->reopenItemCursors(!readOnly);
    QCOMPARE(reopened.count(), 1);
    QCOMPARE(m_session->transTbl().isReadOnly(), !readOnly);

    pending.clear();
    // Putting the count cursor into edit mode starts a pending edit, which the session reports
    // before anything is posted.
    m_session->countTbl().edit();
    QVERIFY(m_session->hasPendingEdit());
    QVERIFY(pending.count() >= 1);
    m_session->countTbl().setValue(QStringLiteral("Description"), QStringLiteral("Wages"));
    QVERIFY(m_session->countTbl().post());
    QVERIFY(!m_session->hasPendingEdit());
    // Posting the edit ends the pending state and adds one change.
    QCOMPARE(m_session->changes(), 1);

    // Closing the cursors closes the count cursor and leaves no edit pending.
    m_session->closeCursors();
    QVERIFY(!m_session->countTbl().isOpen());
    QVERIFY(!m_session->hasPendingEdit());
}

QTEST_GUILESS_MAIN(TestEditingSession)
#include "test_editingsession.moc"
