/*
 * Qt Test cases for the count editor's main window. They cover how it loads, how its read-only
 * state and close prompts behave, and what reaches the catalogue tables on close or save. Each
 * case gets a new fixture, seeds count 3 through addPayroll or creates a new count, then runs its
 * checks inside the fixture's Run callback while the editor is open. Many cases compare Run's
 * result to 1 once the editor has closed. Dialog answers are queued on the fixture's recorder
 * before Run, its texts are compared afterwards, and cleanup fails on any dialog no case expected.
 */
#include "countfixture.h"
#include "editorfixture.h"
#include "modalwatch.h"

#include "editor/countpage.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/tablecopy.h"
#include "store/workingcopy.h"
#include "views/dbtreeview.h"
#include "views/widgetdialogservice.h"

#include <QAction>
#include <QDockWidget>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

using namespace qm;
using C = TEditorCommands;

namespace {

// Status texts the editor emits while opening a saved count, in order. The final empty text leaves
// the panel blank. A new count shows only the last four, from "Loading Transactions..." on.
const QStringList kOpenSteps = {"Creating Temp Tables (Links)...", "Creating Temp Tables (Files)...",
                                "Creating Temp Tables (Trans)...", "Creating Temp Tables (Count)...",
                                "Loading Transactions...",          "Loading Files...",
                                "Loading Summary...",               ""};

QStringList texts(const QSignalSpy &spy)
{
    // Collects the first argument of each emission the spy recorded, as a string, in emission
    // order.
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadStatusTexts_data();
    void loadStatusTexts();
    void titleAndReadOnlyState_data();
    void titleAndReadOnlyState();
    void markingReadOnlyWritesCatalogueAtOnce();
    void clearingReadOnlyAsksFirst_data();
    void clearingReadOnlyAsksFirst();
    void closingUnchangedCountStoresTotal();
    void closingDuringPauseIsRefused_data();
    void closingDuringPauseIsRefused();
    void closingNewCountAsks_data();
    void closingNewCountAsks();
    void refusedExitKeepsProgramRunning();
    void saveAsEnhancementRebuilds();
    void savedTotalFollowsTheSave();
    void commandsFollowPage_data();
    void commandsFollowPage();
    void editorBlocksOnlyItsCatalogue();
    void countThatCannotBeCopiedInLeavesTheEditor();
    void ctrlWClosesTheCount();
    void privateWorkingCopySaves();
    void editorFitsSmallScreens();
    void opensAtAnItem_data();
    void opensAtAnItem();
    void checkCountAndEarlySizing();

private:
    // By default the count is a base ("B"), updatable ("U") count. The title, read-only and close
    // cases pass other values.
    void addPayroll(const QString &type = "B", const QString &status = "U");

    std::unique_ptr<test::EditorFixture> m_fx;
};

void TestMainForm::initTestCase()
{
    QVERIFY(test::HasRealFont());
}

void TestMainForm::init()
{
    m_fx = std::make_unique<test::EditorFixture>();
}

void TestMainForm::cleanup()
{
    if (m_fx)
        QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    m_fx.reset();
}

// Count 3, shown as C00000012 "Payroll": a group holding an input of 4 and
// an output of 5, and two files.
void TestMainForm::addPayroll(const QString &type, const QString &status)
{
    // Status "R" makes the editor open the count as read-only, and type "E" lets the change-type
    // box be edited while the count is updatable.
    test::CountRow count(3, "PAY", "Payroll", type);
    count.extId = 12;
    count.status = status;
    test::InsertCount(m_fx->db(), count);
    test::InsertTrans(m_fx->db(), {3, 10, "Payments", 0, "G"});
    test::InsertTrans(m_fx->db(), {3, 11, "Add payment", 4, "I", "A", 10});
    test::InsertTrans(m_fx->db(), {3, 12, "Payment list", 5, "O", "A", 10});
    test::InsertFile(m_fx->db(), {3, 20, "Employees", 7});
    test::InsertFile(m_fx->db(), {3, 21, "Tax rates", 5, "E"});
}

void TestMainForm::loadStatusTexts_data()
{
    QTest::addColumn<bool>("newCount");
    QTest::addColumn<QStringList>("expected");
    // A saved count goes through every step, copy steps included.
    QTest::newRow("saved count") << false << kOpenSteps;
    // A new count lives in the working tables already: nothing is copied.
    QTest::newRow("new count") << true << kOpenSteps.mid(4);
}

void TestMainForm::loadStatusTexts()
{
    QFETCH(bool, newCount);
    QFETCH(QStringList, expected);
    if (newCount) {
        m_fx->CreateNew("B");
    } else {
        addPayroll();
        m_fx->OpenSaved(3);
    }
    // Attached before Run so the spy catches the load's status texts. They are read inside Run,
    // while the editor is still open.
    QSignalSpy spy(&m_fx->editor(), &TMainForm::StatusTextShown);
    QStringList shown;
    m_fx->Run([&] { shown = texts(spy); });
    QCOMPARE(shown, expected);
    // After loading, the first status panel is left blank.
    QCOMPARE(m_fx->editor().statusPanel(0)->text(), QString());
}

void TestMainForm::titleAndReadOnlyState_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("changeTypesEditable");

    // Only an updatable enhancement allows editing change types. Read-only adds a suffix after two
    // blanks.
    QTest::newRow("base") << "B" << "U" << "Quillmark - C00000012:Payroll" << false;
    QTest::newRow("enhancement") << "E" << "U" << "Quillmark - C00000012:Payroll" << true;
    QTest::newRow("read-only enhancement") << "E" << "R" << "Quillmark - C00000012:Payroll  (Read-Only)" << false;
}

void TestMainForm::titleAndReadOnlyState()
{
    QFETCH(QString, type);
    QFETCH(QString, status);
    QFETCH(QString, title);
    QFETCH(bool, changeTypesEditable);
    addPayroll(type, status);
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        QCOMPARE(editor.windowTitle(), title);
        QCOMPARE(editor.transPage()->changeBox()->isEnabled(), changeTypesEditable);
        // The read-only status must reach every control checked here alike: the action's check
        // mark, the working table, the name edit, the first characteristic, the type box and the
        // insert flag.
        const bool readOnly = status == "R";
        QCOMPARE(editor.isReadOnly(), readOnly);
        QCOMPARE(editor.commands().action(C::ReadOnly)->isChecked(), readOnly);
        QCOMPARE(editor.transTbl().isReadOnly(), readOnly);
        QCOMPARE(editor.countPage()->nameEdit()->isReadOnly(), readOnly);
        QCOMPARE(editor.countPage()->characteristic(0)->isEnabled(), !readOnly);
        QCOMPARE(editor.transPage()->typeBox()->isEnabled(), !readOnly);
        QCOMPARE(editor.editorState().canInsertTrans, !readOnly);
        // An unchanged count closes without a prompt, read-only or not.
        editor.close();
    });
    QVERIFY(m_fx->dialogs.prompts().isEmpty());
}

void TestMainForm::markingReadOnlyWritesCatalogueAtOnce()
{
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    const int result = m_fx->Run([&] {
        // Nothing has changed yet, so Save starts disabled.
        QVERIFY(!editor.commands().action(C::Save)->isEnabled());
        // Marking the count read-only writes status R straight to CCounts, and it also counts as
        // one change, which enables Save.
        editor.commands().action(C::ReadOnly)->trigger();
        QCOMPARE(m_fx->Scalar("SELECT Status FROM CCounts WHERE Id = 3").toString(), QStringLiteral("R"));
        QCOMPARE(m_fx->state().changeCount, 1);
        QVERIFY(editor.commands().action(C::Save)->isEnabled());
        // Once marked in this session, the ReadOnly command is disabled. A count opened as
        // read-only, by contrast, can still have the flag cleared.
        QVERIFY(!editor.commands().action(C::ReadOnly)->isEnabled());
        QVERIFY(editor.windowTitle().endsWith("  (Read-Only)"));
        QVERIFY(editor.transTbl().isReadOnly());
        editor.close();
    });
    QCOMPARE(result, 1);
    QVERIFY(!editor.isVisible());
    // A read-only count closes without asking.
    QVERIFY(m_fx->dialogs.prompts().isEmpty());
}

void TestMainForm::clearingReadOnlyAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("workingStatus");
    QTest::newRow("OK") << int(MessageAnswer::Ok) << "U";
    QTest::newRow("Cancel") << int(MessageAnswer::Cancel) << "R";
}

void TestMainForm::clearingReadOnlyAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QString, workingStatus);
    addPayroll("B", "R");
    m_fx->OpenSaved(3);
    // The queued answer goes to the warning that clearing read-only raises.
    m_fx->dialogs.queueAnswer(MessageAnswer(answer));
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        editor.commands().action(C::ReadOnly)->trigger();
        // Ok sets the working copy's status to U. Cancel leaves it at R.
        QCOMPARE(editor.countTbl().text("Status"), workingStatus);
        QCOMPARE(editor.commands().action(C::ReadOnly)->isChecked(), workingStatus == "R");
    });
    QCOMPARE(m_fx->dialogs.texts(),
             QStringList{"warning: Read-Only Counts are protected from accidental update, are you sure you want to "
                         "proceed ?"});
    // Lifting the protection reaches the catalogue only with a save.
    QCOMPARE(m_fx->Scalar("SELECT Status FROM CCounts WHERE Id = 3").toString(), QStringLiteral("R"));
}

void TestMainForm::closingUnchangedCountStoresTotal()
{
    addPayroll();
    m_fx->OpenSaved(3);
    m_fx->Run([&] { m_fx->editor().close(); });
    QVERIFY(m_fx->dialogs.prompts().isEmpty());
    // (4 + 5 + 7 + 5) x 1.07 = 22.47
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = 3").toInt(), 22);
    // After the close, the state marks the editor as just closed and the working transaction table
    // is closed.
    QVERIFY(m_fx->state().editorJustClosed);
    QVERIFY(!m_fx->editor().transTbl().isOpen());
}

void TestMainForm::closingDuringPauseIsRefused_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("updatable") << "U";
    QTest::newRow("read-only") << "R";
}

void TestMainForm::closingDuringPauseIsRefused()
{
    QFETCH(QString, status);
    addPayroll("B", status);
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    // A pause between load steps keeps the load pending long enough for the case to try closing in
    // the middle of it.
    editor.setLoadPause(1000);
    bool refused = false;
    const int result = m_fx->Run(
        [&] {
            QVERIFY(test::WaitUntil(
                [&] { return editor.pendingLoadStep() == TMainForm::LoadStep::BuildTransactions; }));
            // A close while the transactions step is pending is refused and the editor stays
            // visible. Once no step is pending, the close succeeds. Both statuses behave the same.
            refused = !editor.close();
            QVERIFY(editor.isVisible());
            QVERIFY(test::WaitUntil([&] { return editor.pendingLoadStep() == TMainForm::LoadStep::None; }));
            QVERIFY(editor.close());
        },
        false);
    QVERIFY(refused);
    QCOMPARE(result, 1);
}

void TestMainForm::closingNewCountAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("savedCounts");
    QTest::newRow("Yes saves") << int(MessageAnswer::Yes) << true << 1;
    QTest::newRow("No leaves the catalogue alone") << int(MessageAnswer::No) << true << 0;
    QTest::newRow("Cancel keeps the editor") << int(MessageAnswer::Cancel) << false << 0;
}

void TestMainForm::closingNewCountAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(int, savedCounts);
    // A new count prompts on close even though nothing was edited.
    m_fx->CreateNew("E");
    m_fx->dialogs.queueAnswer(MessageAnswer(answer));
    bool closed = false;
    m_fx->Run([&] { closed = m_fx->editor().close(); });
    QCOMPARE(closed, closes);
    QCOMPARE(m_fx->dialogs.texts(), QStringList{"confirmation: Save Changes to Count?"});
    // Only Yes adds a row to CCounts. No closes without one, and Cancel keeps the editor open.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts").toInt(), savedCounts);
    // Only Yes clears the newCount flag.
    QCOMPARE(m_fx->state().newCount, answer != int(MessageAnswer::Yes));
}

void TestMainForm::refusedExitKeepsProgramRunning()
{
    m_fx->CreateNew("B");
    m_fx->dialogs.queueAnswer(MessageAnswer::Cancel);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        // Exit goes through the editor's close. The new count prompts, and the queued Cancel stops
        // both the close and the exit.
        editor.commands().action(C::Exit)->trigger();
        QVERIFY(editor.isVisible());
        // Leaving the program was called off with the close.
        QVERIFY(!m_fx->state().exitRequested);
    });
}

void TestMainForm::saveAsEnhancementRebuilds()
{
    addPayroll("B");
    // Count 3 is given a stored total of 50 so the check below can show that the new count's
    // figure is its own.
    m_fx->db().exec("UPDATE CCounts SET FP_Val = 50 WHERE Id = 3");
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    // The name prompt is replaced by a callback returning a fixed name, so no dialog opens for it.
    editor.setAskNewCountName([] { return std::optional<QString>(QStringLiteral("Payroll project")); });
    m_fx->dialogs.queueAnswer(MessageAnswer::Yes);
    m_fx->Run([&] {
        editor.commands().action(C::SaveAsEnhancement)->trigger();
        // The trees are rebuilt as a load does, after the pause.
        QCOMPARE(editor.pendingLoadStep(), TMainForm::LoadStep::BuildTransactions);
        QVERIFY(test::WaitUntil([&] { return editor.pendingLoadStep() == TMainForm::LoadStep::None; }));
        // The new count takes id 4, and the title shows it.
        QCOMPARE(m_fx->state().currentCountId, 4);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Quillmark - C00000004:Payroll project"));
        QVERIFY(editor.transPage()->changeBox()->isEnabled());
        // Save starts disabled, since the new count is stored as part of the save-as.
        QVERIFY(!editor.commands().action(C::Save)->isEnabled());
        // Every item is carried over unchanged, so nothing counts; the
        // catalogue has the derived count's own figure, not its source's.
        QCOMPARE(editor.countPage()->Displays().totalAdjusted->text(), QStringLiteral("0"));
        QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = 4").toInt(), 0);
        editor.close();
    });
    // The row for count 4 holds type E, source count 3 and the source's factor 1.07 as Old_VAF.
    // Count 3 is still in the catalogue.
    QCOMPARE(m_fx->Scalar("SELECT Type || '/' || Copy_Count_Id || '/' || Old_VAF FROM CCounts WHERE Id = 4").toString(),
             QStringLiteral("E/3/1.07"));
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts WHERE Id = 3").toInt(), 1);
}

void TestMainForm::savedTotalFollowsTheSave()
{
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->dialogs.queueAnswer(MessageAnswer::No);
    m_fx->Run([&] {
        // Raising a characteristic lifts the total; the save stores it.
        QComboBox *first = editor.countPage()->characteristic(0);
        // Two Down presses raise the first characteristic. OK applies the page before Save runs.
        QTest::keyClick(first, Qt::Key_Down);
        QTest::keyClick(first, Qt::Key_Down);
        editor.countPage()->okButton()->click();
        // The checks below read row 4, the id this save writes to.
        editor.commands().action(C::Save)->trigger();
        // A later edit that the user throws away does not reach the total.
        QTest::keyClick(first, Qt::Key_Up);
        editor.countPage()->okButton()->click();
        // The Up edit makes the close prompt, and the queued No discards it, so only what Save
        // stored remains.
        editor.close();
    });
    QCOMPARE(m_fx->dialogs.texts(), QStringList{"confirmation: Save Changes to Count?"});
    // 21 x 1.09 = 22.89
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = 4").toInt(), 22);
    // VAF_1 keeps the value from the two Down presses, not the Up that followed.
    QCOMPARE(m_fx->Scalar("SELECT VAF_1 FROM CCounts WHERE Id = 4").toInt(), 5);
}

namespace {

// Records which windows the modal editor blocked.
class BlockedWindows : public QObject
{
public:
    // Every object that received WindowBlocked, in order, duplicates included.
    QList<QObject *> blocked;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked << watched;
        // Returning false passes every event on, so the filter only observes.
        return false;
    }
};

} // namespace

// The help (or any window not below the catalogue) stays usable beside the
// editor and beside a message or dialog the editor opens; only the
// catalogue the editor was opened from waits for it, and the editor for its
// own dialogs.
void TestMainForm::editorBlocksOnlyItsCatalogue()
{
    addPayroll();
    m_fx->OpenSaved(3);
    QWidget catalogue;
    QWidget help;
    catalogue.show();
    help.show();
    TMainForm &editor = m_fx->editor();
    // Re-parenting with Qt::Window keeps the editor a separate window that has the catalogue as
    // its parent. Only that catalogue should then be blocked by it.
    editor.setParent(&catalogue, Qt::Window);
    // The fixture owns the editor; the catalogue must not delete it.
    const auto giveBack = qScopeGuard([&editor] { editor.setParent(nullptr, Qt::Window); });
    BlockedWindows spy;
    // Filters go on the native window handles, for the catalogue and help now and for the editor
    // inside Run.
    catalogue.windowHandle()->installEventFilter(&spy);
    help.windowHandle()->installEventFilter(&spy);
    QList<QObject *> blockedWhileOpen, blockedByMessage, blockedByDialog;
    m_fx->Run([&] {
        // Taken at the start of Run: only the catalogue was blocked by the editor opening, not the
        // help window.
        blockedWhileOpen = spy.blocked;
        // The editor's handle is watched only from here on, so later entries come from the message
        // and the dialog.
        editor.windowHandle()->installEventFilter(&spy);
        spy.blocked.clear();
        editor.activateWindow();
        QApplication::setActiveWindow(&editor);
        // Queued before the blocking call. The timer fires inside the message box's own event
        // loop, records what it blocked and closes it so information() returns.
        QTimer::singleShot(0, [&] {
            blockedByMessage = spy.blocked;
            QApplication::activeModalWidget()->close();
        });
        WidgetDialogService().information("A message from the editor");
        spy.blocked.clear();
        // The same again for the find dialog that Find opens below.
        QTimer::singleShot(0, [&] {
            blockedByDialog = spy.blocked;
            QApplication::activeModalWidget()->close();
        });
        // Find searches a tree page's tree.
        editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
        editor.commands().action(C::Find)->trigger();
    });
    QCOMPARE(blockedWhileOpen, QList<QObject *>{catalogue.windowHandle()});
    QCOMPARE(blockedByMessage, QList<QObject *>{editor.windowHandle()});
    QCOMPARE(blockedByDialog, QList<QObject *>{editor.windowHandle()});
}

// A database that refuses writes cannot take the count's working copy: the
// user is told why, in words, and the editor closes with nothing changed.
void TestMainForm::countThatCannotBeCopiedInLeavesTheEditor()
{
    addPayroll();
    m_fx->OpenSaved(3);
    const QVariant totalBefore = m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = 3");
    const bool server = m_fx->db().isServer();
    // Makes the connection refuse writes: on a PostgreSQL server through a session setting, on
    // SQLite through query_only. The opening happens inside Run, so it meets the refusal.
    m_fx->db().exec(server ? "SET default_transaction_read_only = on" : "PRAGMA query_only = ON");
    // An empty callback. The failed copy closes the editor by itself, and Run still returns 1.
    const int result = m_fx->Run([] {});
    // Writes are allowed again before the checks so the fixture's queries and cleanup can run.
    m_fx->db().exec(server ? "SET default_transaction_read_only = off" : "PRAGMA query_only = OFF");
    QCOMPARE(result, 1);
    QVERIFY(!m_fx->editor().isVisible());
    const QStringList texts = m_fx->dialogs.texts();
    QCOMPARE(texts.size(), 1);
    const QString why = server ? "The server " + m_fx->db().serverLocation() + " takes no changes at present" :
                                 "The database file " + QDir::toNativeSeparators(m_fx->db().filePath()) + " cannot be written to";
    // Only the start is compared. The message names the count, then why the write failed, with the
    // server or the file path.
    QVERIFY2(texts[0].startsWith("error: The count could not be opened.\n" + why), qPrintable(texts[0]));
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = 3"), totalBefore);
    // The working table Counts stays empty, so nothing was copied in.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM Counts").toInt(), 0);
}

// Ctrl+W closes the count and Ctrl+Q leaves, as in every desktop program;
// with nothing changed nothing is asked.
void TestMainForm::ctrlWClosesTheCount()
{
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    bool closed = false;
    m_fx->Run([&] {
        // Key events go to the active window, so the editor is made active first.
        QApplication::setActiveWindow(&editor);
        QTest::keyClick(&editor, Qt::Key_W, Qt::ControlModifier);
        closed = !editor.isVisible();
    });
    QVERIFY(closed);
    // Ctrl+W closes only the count and does not ask to leave the program.
    QVERIFY(!m_fx->state().exitRequested);
    QCOMPARE(editor.commands().action(C::Exit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

// With another program in the folder the editor keeps its working copy in
// tables of its own connection: the file's keep what the other program has
// open, and the save still reaches the catalogue.
void TestMainForm::privateWorkingCopySaves()
{
    addPayroll();
    // On a server every session's working copy is private already.
    const bool server = m_fx->db().isServer();
    if (!server) {
        // Puts count 3's catalogue row into main.Counts before the working tables move to this
        // connection. The last checks need that row unchanged and main.Trans empty.
        m_fx->db().exec("INSERT INTO main.Counts SELECT * FROM CCounts WHERE Id = 3");
        MakeWorkingTablesPrivate(m_fx->db());
    }
    m_fx->OpenSaved(3);
    m_fx->Run([&] {
        auto *name = m_fx->editor().countPage()->findChild<QLineEdit *>("DescriptionEdit");
        // Selecting all first makes the typed text replace the description.
        name->selectAll();
        QTest::keyClicks(name, "Payroll 2026");
        m_fx->editor().countPage()->okButton()->click();
        // The edit history watches the tables this program edits in.
        QVERIFY(m_fx->editor().commands().action(C::Undo)->isEnabled());
        m_fx->editor().commands().action(C::Save)->trigger();
    });
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts WHERE Description = 'Payroll 2026'").toInt(), 1);
    if (server) {
        Database other("other session");
        other.openServer(m_fx->db().serverLocation());
        // A second session must not see a table named trans, so the working copy stays in this
        // session.
        QVERIFY(other.scalar("SELECT to_regclass('trans') IS NULL").toBool());
        return;
    }
    // The file's own tables keep the old description and hold no transaction rows, while CCounts
    // got the new one.
    QCOMPARE(m_fx->Scalar("SELECT Description FROM main.Counts").toString(), QString("Payroll"));
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM main.Trans").toInt(), 0);
}

void TestMainForm::commandsFollowPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("hierarchy");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("insertTrans");
    QTest::addColumn<bool>("insertFile");
    QTest::addColumn<bool>("modeButton");

    // Column order: hierarchy, next, insert transaction, insert file, mode button. The mode button
    // is on everywhere except the Files page.
    QTest::newRow("General") << int(TMainForm::GeneralPage) << false << false << false << false << true;
    QTest::newRow("Files") << int(TMainForm::FilesPage) << false << true << false << true << false;
    QTest::newRow("Transactions") << int(TMainForm::TransactionsPage) << true << true << true << false << true;
    QTest::newRow("Analyser") << int(TMainForm::AnalyserPage) << false << false << false << false << true;
}

void TestMainForm::commandsFollowPage()
{
    QFETCH(int, page);
    QFETCH(bool, hierarchy);
    QFETCH(bool, next);
    QFETCH(bool, insertTrans);
    QFETCH(bool, insertFile);
    QFETCH(bool, modeButton);
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        editor.pageControl()->setCurrentIndex(page);
        TEditorCommands &c = editor.commands();
        QCOMPARE(c.action(C::ExpandAll)->isEnabled(), hierarchy);
        QCOMPARE(c.action(C::ToolNext)->isEnabled(), next);
        // Previous is off on every page just after opening.
        QVERIFY(!c.action(C::ToolPrevious)->isEnabled());
        // Commands whose work is not built yet stay off on every page.
        QCOMPARE(c.action(C::ToolInsertTrans)->isEnabled(), insertTrans && c.IsImplemented(C::ToolInsertTrans));
        QCOMPARE(c.action(C::ToolInsertFile)->isEnabled(), insertFile && c.IsImplemented(C::ToolInsertFile));
        QCOMPARE(c.summaryButton()->isEnabled(), modeButton);
        // The level button only matters in the breakdown mode.
        QVERIFY(!c.summaryLevelButton()->isEnabled());
        // In breakdown mode the level button is enabled exactly where the mode button is.
        editor.SetSummaryMode(int(SummaryMode::Breakdown));
        QCOMPARE(c.summaryLevelButton()->isEnabled(), modeButton);
        editor.close();
    });
}


// The editor opens no larger than the screen; on 1280x800 every page shows
// whole, and on a smaller screen (a large scale factor) the pages scroll to
// their totals instead of losing them.
void TestMainForm::editorFitsSmallScreens()
{
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        const QSize screen = editor.screen()->availableGeometry().size();
        // The case needs a screen under 1000x700 so that the window's opening size has to yield to
        // the screen.
        QVERIFY2(screen.width() < 1000 || screen.height() < 700, "the test needs a screen smaller than 1000x700");
        QVERIFY(editor.normalGeometry().width() <= screen.width());
        QVERIFY(editor.normalGeometry().height() <= screen.height());
        // A minimum size hint of at most 800x500 lets the smaller of the two sizes below actually
        // be applied.
        QVERIFY(editor.minimumSizeHint().width() <= 800);
        QVERIFY(editor.minimumSizeHint().height() <= 500);

        auto *scroller = editor.findChild<QScrollArea *>("PageScroller");
        QVERIFY(scroller);
        auto *pages = editor.findChild<QTabWidget *>("PageControl");
        QGroupBox *totals = editor.countPage()->totalsBox();
        editor.showNormal();
        // At 1280x740 every page must fit without scrolling. At 800x500, a height under 700,
        // scrolling is allowed.
        for (const QSize size : {QSize(1280, 740), QSize(800, 500)}) {
            editor.resize(size);
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                QApplication::processEvents();
                // A page shows whole when the scroll area's viewport is at least as tall as the
                // tab widget.
                const bool whole = scroller->viewport()->height() >= pages->height();
                QVERIFY2(whole || size.height() < 700, qPrintable(QStringLiteral("page %1 scrolls").arg(i)));
            }
            pages->setCurrentIndex(0);
            QApplication::processEvents();
            // The totals box's page, mapped into the tab widget. It must lie inside the widget and
            // reach below the totals' bottom edge, so the totals are never cut off.
            const QRect tab(totals->parentWidget()->mapTo(pages, QPoint(0, 0)), totals->parentWidget()->size());
            QVERIFY2(pages->rect().contains(tab) && tab.height() > totals->geometry().bottom(),
                     qPrintable(QStringLiteral("totals cut at %1x%2").arg(size.width()).arg(size.height())));
        }
    });
}

void TestMainForm::opensAtAnItem_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("page");
    QTest::newRow("transaction in a group") << false << 12 << int(TMainForm::TransactionsPage);
    QTest::newRow("file") << true << 21 << int(TMainForm::FilesPage);
    // An item gone since: the count opens all the same.
    QTest::newRow("missing item") << false << 99 << int(TMainForm::TransactionsPage);
}

// Opened from a comparison's row: that item's page shows it selected.
void TestMainForm::opensAtAnItem()
{
    QFETCH(bool, file);
    QFETCH(int, tag);
    QFETCH(int, page);
    addPayroll();
    m_fx->OpenSaved(3);
    // Set before Run so the request is in place when the editor opens.
    m_fx->state().openAt = {file, tag};
    int shown = -1;
    QString selected;
    m_fx->Run([&] {
        TMainForm &editor = m_fx->editor();
        shown = editor.activePage();
        // Both pages are TItemPage, so one tree call serves the file and the transaction rows.
        TItemPage *items = file ? static_cast<TItemPage *>(editor.filesPage()) : editor.transPage();
        selected = items->tree()->ActiveId();
        editor.close();
    });
    QCOMPARE(shown, page);
    // Tags 12 and 21 must end up selected. The missing 99 selects nothing, yet the transactions
    // page is still shown.
    QCOMPARE(selected == QString::number(tag), tag != 99);
    // The request is used up: its tag is reset to 0 after opening.
    QCOMPARE(m_fx->state().openAt.tag, 0);
}

// The payroll of addPayroll links nothing: the audit says so, a finding
// leads to its item, and the count page shows the early estimates worked
// on paper (ILF 1, EIF 1, EI 1, EO 1: 35 + 15 = 50; 7 + 5 + 4 + 5 = 21).
void TestMainForm::checkCountAndEarlySizing()
{
    addPayroll();
    m_fx->OpenSaved(3);
    QStringList rows;
    QString early;
    QString selected;
    m_fx->Run([&] {
        TMainForm &editor = m_fx->editor();
        early = editor.countPage()->findChild<QLabel *>("EarlySizingText")->text();
        editor.commands().action(C::CheckCount)->trigger();
        QTreeWidget *findings = editor.checkFindings();
        for (int i = 0; i < findings->topLevelItemCount(); ++i)
            rows << findings->topLevelItem(i)->text(0) + u' ' + findings->topLevelItem(i)->text(2);
        const QList<QTreeWidgetItem *> lists = findings->findItems("T00000012", Qt::MatchExactly, 2);
        // The double-click is emitted only if the finding exists. Otherwise the selection check
        // below fails instead of crashing.
        if (!lists.isEmpty())
            emit findings->itemDoubleClicked(lists.first(), 0);
        selected = editor.transPage()->tree()->ActiveId();
        // The check panel must be showing after the check runs.
        QVERIFY(editor.checkPanel()->isVisible());
        editor.close();
    });
    // The figures are matched with the > and < around them, so 50 and 21 must each stand alone in
    // the label's markup.
    QVERIFY2(early.contains(">50<") && early.contains(">21<"), qPrintable(early));
    // Both files get QA01 or QA02, both non-group transactions get QA03, and the group row 10 gets
    // no QA06 finding.
    QVERIFY2(rows.contains("QA01 F00000020") && rows.contains("QA02 F00000021") && rows.contains("QA03 T00000011")
                 && rows.contains("QA03 T00000012") && !rows.contains("QA06 T00000010"),
             qPrintable(rows.join(u'|')));
    // The double-click selected transaction 12 on the transactions page.
    QCOMPARE(selected, QString("12"));
}

QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
