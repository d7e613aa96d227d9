// Cut, copy, paste and dragging of transactions, and the text clipboard,
// through the editor window.

#include "countfixture.h"
#include "editingdriver.h"
#include "editorfixture.h"

#include "analysis/countsummary.h"
#include "editor/editing.h"
#include "editor/editmenu.h"
#include "model/editingsession.h"
#include "editor/mainform.h"
#include "editor/transclipboard.h"
#include "editor/transpage.h"
#include "editor/countpage.h"
#include "editor/editorundo.h"
#include "model/counttree.h"
#include "model/edithistory.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "views/dbtreeview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

using namespace qm;
using namespace qm::test;
using C = TEditorCommands;

namespace {

// Tests the editor window's transaction cut, copy, paste and drag, and its text clipboard. Each
// test seeds one payroll count under kCount, opens it in an EditorFixture and drives it through an
// EditingDriver. It then checks three things: the Trans and FilesLink rows, the count tree shown
// in the view, and the editor state. The seeded tree holds 8 transactions and 3 links: Payments
// (value 19 = 4 + 5 + 10), which owns Reports (10 = 7 + 3), and Setup (4). The helpers below read
// stored columns, node values and owners, so each test can compare them with the seeded figures
// after an action.
constexpr int kCount = 3;

// Payments (19): Add payment (4), Payment list (5), Reports (10):
// Register (7, two output links), Slip (3). Setup (4): Rates (4).
void AddPayroll(Database &db, const QString &status = "U")
{
    CountRow count(kCount, "PAY", "Payroll");
    count.status = status;
    InsertCount(db, count);
    // Rows built without an owner argument are top-level groups; ownSubtreeIsRefused reads their
    // Owner_Tag as 0.
    InsertTrans(db, {kCount, 10, "Payments", 0, "G"});
    TransRow add(kCount, 11, "Add payment", 4, "I", "A", 10);
    add.complexity = "2";
    add.inputFiles = 1;
    add.inputDets = 16;
    InsertTrans(db, add);
    InsertTrans(db, {kCount, 12, "Payment list", 5, "O", "A", 10});
    InsertTrans(db, {kCount, 14, "Reports", 0, "G", "A", 10});
    TransRow reg(kCount, 16, "Register", 7, "O", "A", 14);
    reg.complexity = "3";
    reg.outputFiles = 2;
    reg.outputDets = 20;
    reg.memo = "Monthly";
    InsertTrans(db, reg);
    InsertTrans(db, {kCount, 17, "Slip", 3, "I", "A", 14});
    InsertTrans(db, {kCount, 15, "Setup", 0, "G"});
    InsertTrans(db, {kCount, 18, "Rates", 4, "I", "A", 15});
    InsertFile(db, {kCount, 20, "Employees", 7});
    InsertFile(db, {kCount, 21, "Tax rates", 5, "E"});
    // Register gets both of the count's output links, one of them with an update flag; Slip gets
    // none. The copy tests rely on this to see which links a copied row takes along.
    InsertLink(db, {kCount, 20, 11, "I"});
    InsertLink(db, {kCount, 20, 16, "O"});
    LinkRow flagged(kCount, 21, 16, "O");
    flagged.updateFlag = "U";
    InsertLink(db, flagged);
}

} // namespace

// Qt Test case driving the editor's clipboard, drag and undo commands. Each slot gets a fresh
// fixture from init(), and cleanup() fails the test if any dialog appeared that the test did not
// expect.
class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copyGroupOntoGroup();
    void copyOntoItemLandsInItsGroup();
    void pasteOntoItselfChangesNothing_data();
    void pasteOntoItselfChangesNothing();
    void moves_data();
    void moves();
    void cutNodeIsDimmedUntilReleased();
    void ownSubtreeIsRefused_data();
    void ownSubtreeIsRefused();
    void markedNodeGone();
    void copyOfFullName();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void editMenuFollowsFocus();
    void textClipboardInControls();
    void dragAndDrop_data();
    void dragAndDrop();
    void copySurvivesSaveAndReopen();
    void undoRedo_data();
    void undoRedo();
    void randomEditsUndoneCompletely();

private:
    void Act(EditingDriver &d, const QString &action);
    // Working-table rows of the fixture's database, used as a snapshot to compare before and after
    // actions and their undo.
    QStringList WorkingRows() { return test::WorkingRows(m_fx->db()); }
    static QStringList Shown(EditingDriver &d);
    void CheckCountTrees(EditingDriver &d);
    void InPayroll(const std::function<void(EditingDriver &)> &steps) { InPayroll("U", steps); }
    void InPayroll(const QString &status, const std::function<void(EditingDriver &)> &steps);
    void Start(EditingDriver &d);
    void Mark(EditingDriver &d, const QString &name, bool copy);
    void PasteOnto(EditingDriver &d, const QString &name);
    QVariant Stored(int tag, const QString &column);
    int Rows(const QString &table);
    int TagOf(const QString &name);
    static qint64 Value(EditingDriver &d, const QString &name);
    static QString OwnerName(EditingDriver &d, const QString &name);

    // Recreated for every test function, so each starts from an empty database and unseeded state.
    std::unique_ptr<EditorFixture> m_fx;
};

void TestClipboard::initTestCase()
{
    // The tree tests click and drag at node rectangles, so glyph metrics must come from a real
    // font.
    QVERIFY(HasRealFont());
    // Fixes the default locale so formatted numbers and captions compared below do not depend on
    // the machine running the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestClipboard::init()
{
    m_fx = std::make_unique<EditorFixture>();
}

void TestClipboard::cleanup()
{
    // Dialogs the test did not queue an answer for or read back are reported here, then the
    // fixture is destroyed before the next test.
    QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    m_fx.reset();
}

// The payroll count, saved with the given status, open in the editor on its
// transactions page while the steps run.
void TestClipboard::InPayroll(const QString &status, const std::function<void(EditingDriver &)> &steps)
{
    // The status passed in lets dragAndDrop open the count as "R", which must refuse moves.
    AddPayroll(m_fx->db(), status);
    m_fx->OpenSaved(kCount);
    // The driver and steps run inside the fixture's Run, so they act while the editor window is
    // open.
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        Start(d);
        steps(d);
    });
}

void TestClipboard::Start(EditingDriver &d)
{
    d.editor.activateWindow();
    // The window must be active before any click or key press, or focus checks such as the one in
    // Mark fail.
    QVERIFY(QTest::qWaitForWindowActive(&d.editor));
    d.ShowTransactions();
}

void TestClipboard::Mark(EditingDriver &d, const QString &name, bool copy)
{
    d.SelectTrans(name); // the click gives the tree the focus
    // Cut and Copy act on whichever control has focus, so the tree must own it for the command to
    // mark a transaction rather than text.
    QVERIFY(d.transTree()->hasFocus());
    d.Command(copy ? C::MenuCopy : C::MenuCut);
}

void TestClipboard::PasteOnto(EditingDriver &d, const QString &name)
{
    d.SelectTrans(name);
    d.Command(C::MenuPaste);
}

QVariant TestClipboard::Stored(int tag, const QString &column)
{
    // The column name is formatted into the SQL text, while the tag and count id are bound values.
    return m_fx->Scalar(QStringLiteral("SELECT %1 FROM Trans WHERE Tag = ? AND Count_Id = ?").arg(column),
                        {tag, kCount});
}

int TestClipboard::Rows(const QString &table)
{
    return m_fx->Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

int TestClipboard::TagOf(const QString &name)
{
    // Matches on Description alone, across counts, and returns the first row; 0 when no row
    // matches.
    return m_fx->Scalar("SELECT Tag FROM Trans WHERE Description = ?", {name}).toInt();
}

qint64 TestClipboard::Value(EditingDriver &d, const QString &name)
{
    const CountNode *node = d.Trans(name);
    // Returns -1 when no node has that name, so a missing node never equals a real value.
    return node ? node->info.value : -1;
}

QString TestClipboard::OwnerName(EditingDriver &d, const QString &name)
{
    const CountNode *node = d.Trans(name);
    const CountNode *owner = node ? node->parent : nullptr;
    // Empty both when the node is missing and when it sits at top level with no parent.
    return owner ? owner->info.name : QString();
}

void TestClipboard::copyGroupOntoGroup()
{
    InPayroll([&](EditingDriver &d) {
        // Captures every status-bar text emitted during the paste, in order.
        QSignalSpy status(&d.editor, &TMainForm::StatusTextShown);
        Mark(d, "Reports", true);
        QVERIFY(d.transTree()->IsNodeCut(d.Trans("Reports")));
        PasteOnto(d, "Setup");

        QStringList progress;
        for (const QList<QVariant> &args : status)
            progress << args.at(0).toString();
        // Three rows are copied (Reports, Register and Slip); the trailing empty string clears the
        // status bar once the paste ends.
        QCOMPARE(progress, QStringList({"Copying 1 of 3", "Copying 2 of 3", "Copying 3 of 3", ""}));

        // 8 seeded rows plus the 3 copies.
        QCOMPARE(Rows("Trans"), 11);
        const int group = TagOf("Reports - Copy");
        QCOMPARE(Stored(group, "Owner_Tag").toInt(), 15);
        const int reg = TagOf("Register - Copy");
        const int slip = TagOf("Slip - Copy");
        QCOMPARE(Stored(reg, "Owner_Tag").toInt(), group);
        QCOMPARE(Stored(slip, "Owner_Tag").toInt(), group);
        QCOMPARE(Stored(reg, "Memo").toString(), QString("Monthly"));
        QStringList links;
        // Each link is rendered as file tag, direction and update flag, with '-' standing for a
        // null flag.
        QSqlQuery q = m_fx->db().exec("SELECT File_Tag, Input_Output_Flag, COALESCE(Update_Flag, '-') FROM FilesLink "
                                      "WHERE Trans_Tag = ? ORDER BY File_Tag",
                                      {reg});
        while (q.next())
            links << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
        // Register - Copy takes both of Register's links, including the update flag on file 21.
        QCOMPARE(links.join(','), QString("20O-,21OU"));
        // Slip had no links, so its copy has none.
        QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM FilesLink WHERE Trans_Tag = ?", {slip}).toInt(), 0);

        // In the tree: the copy inside the target, its children inside it,
        // the values added once up the target's line only.
        QCOMPARE(OwnerName(d, "Reports - Copy"), QString("Setup"));
        QCOMPARE(OwnerName(d, "Register - Copy"), QString("Reports - Copy"));
        QCOMPARE(d.Trans("Reports - Copy")->children[0]->info.name, QString("Register - Copy"));
        // The copy is worth Register 7 + Slip 3 = 10. Setup grows from 4 to 14, and Payments,
        // which is not on Setup's line, stays at 19.
        QCOMPARE(Value(d, "Reports - Copy"), 10);
        QCOMPARE(Value(d, "Setup"), 14);
        QCOMPARE(Value(d, "Payments"), 19);
        QCOMPARE(d.transTree()->SelectedNode(), d.Trans("Reports - Copy"));
        // The mark has gone with the paste.
        QVERIFY(!d.transTree()->IsNodeCut(d.Trans("Reports")));
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::None);
        QCOMPARE(d.editor.editorState().transEditMode, EditMode::Browsing);
        QCOMPARE(m_fx->state().changeCount, 4);
        // With the mark released there is nothing to paste, so the toolbar Paste is disabled
        // again.
        QVERIFY(!d.editor.commands().action(C::ToolPaste)->isEnabled());
    });
}

void TestClipboard::copyOntoItemLandsInItsGroup()
{
    InPayroll([&](EditingDriver &d) {
        Mark(d, "Rates", true);
        // Pasting onto an item places the copy in that item's owner, Payments (tag 10), not under
        // the item itself.
        PasteOnto(d, "Add payment");
        QCOMPARE(Stored(TagOf("Rates - Copy"), "Owner_Tag").toInt(), 10);
        QCOMPARE(OwnerName(d, "Rates - Copy"), QString("Payments"));
        // Payments 19 + Rates 4 = 23; Setup keeps its 4 because a copy leaves the source in place.
        QCOMPARE(Value(d, "Payments"), 23);
        QCOMPARE(Value(d, "Setup"), 4);
        // The copy keeps its source's counts, complexity and value.
        QCOMPARE(Stored(TagOf("Rates - Copy"), "FP_Val").toDouble(), 4.0);
        QCOMPARE(Stored(TagOf("Rates - Copy"), "Change_Type").toString(), QString("A"));
    });
}

void TestClipboard::pasteOntoItselfChangesNothing_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("node");
    QTest::newRow("copy of a group") << true << "Reports";
    QTest::newRow("copy of an item") << true << "Slip";
    QTest::newRow("cut of a group") << false << "Reports";
    QTest::newRow("cut of an item") << false << "Slip";
}

void TestClipboard::pasteOntoItselfChangesNothing()
{
    QFETCH(bool, copy);
    QFETCH(QString, node);
    InPayroll([&](EditingDriver &d) {
        Mark(d, node, copy);
        PasteOnto(d, node);
        // Still the 8 seeded rows, whether a copy or a cut was pasted onto its own source.
        QCOMPARE(Rows("Trans"), 8);
        QCOMPARE(Stored(17, "Owner_Tag").toInt(), 14);
        QCOMPARE(Stored(14, "Owner_Tag").toInt(), 10);
        QCOMPARE(OwnerName(d, "Slip"), QString("Reports"));
        QCOMPARE(Value(d, "Payments"), 19);
        // No change is recorded and no prompt is raised.
        QCOMPARE(m_fx->state().changeCount, 0);
        QVERIFY(m_fx->dialogs.prompts().isEmpty());
    });
}

void TestClipboard::moves_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("ownerName");
    QTest::addColumn<QList<qint64>>("values"); // Payments, Reports, Setup

    // Slip onto Register stays inside Reports (tag 14), so no value changes.
    QTest::newRow("within the group") << "Slip" << "Register" << 14 << "Reports" << QList<qint64>{19, 10, 4};
    // Slip (3) leaves Reports and Payments: Payments 19 - 3 = 16, Reports 10 - 3 = 7, Setup 4 + 3
    // = 7.
    QTest::newRow("into another group") << "Slip" << "Setup" << 15 << "Setup" << QList<qint64>{16, 7, 7};
    // Dropping on Rates, an item of Setup, puts Slip in Setup, with the same values as the row
    // above.
    QTest::newRow("beside an item of another group")
        << "Slip" << "Rates" << 15 << "Setup" << QList<qint64>{16, 7, 7};
    // Reports (10) leaves Payments: 19 - 10 = 9. It keeps its own 10 and raises Setup to 4 + 10 =
    // 14.
    QTest::newRow("a group with its items") << "Reports" << "Setup" << 15 << "Setup" << QList<qint64>{9, 10, 14};
    // Payments still holds Slip's 3 directly, so it stays at 19 while Reports drops to 7.
    QTest::newRow("up into the group's owner") << "Slip" << "Payments" << 10 << "Payments"
                                               << QList<qint64>{19, 7, 4};
}

void TestClipboard::moves()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, owner);
    QFETCH(QString, ownerName);
    QFETCH(QList<qint64>, values);
    InPayroll([&](EditingDriver &d) {
        Mark(d, source, false);
        // Nothing moves before the paste.
        QCOMPARE(Stored(TagOf(source), "Owner_Tag").toInt(), source == "Slip" ? 14 : 10);
        PasteOnto(d, target);

        QCOMPARE(Stored(TagOf(source), "Owner_Tag").toInt(), owner);
        QCOMPARE(OwnerName(d, source), ownerName);
        QCOMPARE((QList<qint64>{Value(d, "Payments"), Value(d, "Reports"), Value(d, "Setup")}), values);
        // Only the moved row changes: its items keep their owner.
        QCOMPARE(Stored(16, "Owner_Tag").toInt(), 14);
        QCOMPARE(Rows("Trans"), 8);
        // A move rewrites no links; the seeded 3 remain.
        QCOMPARE(Rows("FilesLink"), 3);
        QCOMPARE(d.transTree()->SelectedNode(), d.Trans(source));
        QCOMPARE(d.editor.editorState().currentTransTag, TagOf(source));
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::None);
        QVERIFY(!d.transTree()->IsNodeCut(d.Trans(source)));
        QCOMPARE(m_fx->state().changeCount, 1);
    });
}

void TestClipboard::cutNodeIsDimmedUntilReleased()
{
    InPayroll([&](EditingDriver &d) {
        QAction *paste = d.editor.commands().action(C::ToolPaste);
        QVERIFY(!paste->isEnabled());
        // Captured before the cut, so the release check at the end can compare against it.
        const QBrush normal = d.transTree()->model()->data(d.transTree()->IndexOf(d.Trans("Slip")), Qt::ForegroundRole).value<QBrush>();
        Mark(d, "Slip", false);
        CountNode *slip = d.Trans("Slip");
        QVERIFY(d.transTree()->IsNodeCut(slip));
        // A cut-marked node is painted in the palette's disabled text color.
        QCOMPARE(d.transTree()->model()->data(d.transTree()->IndexOf(slip), Qt::ForegroundRole).value<QBrush>().color(), d.transTree()->palette().color(QPalette::Disabled, QPalette::Text));
        QCOMPARE(OwnerName(d, "Slip"), QString("Reports")); // it stays until the paste
        QVERIFY(paste->isEnabled());
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::Cut);

        // Marking another node releases the first.
        Mark(d, "Rates", true);
        QVERIFY(!d.transTree()->IsNodeCut(slip));
        QCOMPARE(d.transTree()->model()->data(d.transTree()->IndexOf(slip), Qt::ForegroundRole).value<QBrush>(), normal);
        QVERIFY(d.transTree()->IsNodeCut(d.Trans("Rates")));
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::Copy);

        // Escape in the tree lets the mark go.
        d.transTree()->setFocus();
        QTest::keyClick(d.transTree(), Qt::Key_Escape);
        QVERIFY(!d.transTree()->IsNodeCut(d.Trans("Rates")));
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::None);
        // The update of command states is held back until flushed, so Paste is checked only after
        // the flush.
        d.editor.session().flushCommandUpdate();
        QVERIFY(!paste->isEnabled());
    });
}

void TestClipboard::ownSubtreeIsRefused_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // Payments is marked in every row. Reports is a group below it, and Slip and Register are
    // items inside Reports, so each target lies inside the marked subtree.
    QTest::newRow("copy into a child group") << true << "Reports" << text::CopyIntoOwnGroup;
    QTest::newRow("copy onto an item below") << true << "Slip" << text::CopyIntoOwnGroup;
    QTest::newRow("move into a child group") << false << "Reports" << text::MoveIntoOwnGroup;
    QTest::newRow("move onto an item below") << false << "Register" << text::MoveIntoOwnGroup;
}

void TestClipboard::ownSubtreeIsRefused()
{
    QFETCH(bool, copy);
    QFETCH(QString, target);
    QFETCH(QString, message);
    InPayroll([&](EditingDriver &d) {
        Mark(d, "Payments", copy);
        PasteOnto(d, target);
        // Exactly one error prompt, with the text for copy or move depending on the row.
        QCOMPARE(m_fx->dialogs.texts(), QStringList{"error: " + message});
        QCOMPARE(m_fx->dialogs.prompts().value(0).kind, QString("error"));
        QCOMPARE(Rows("Trans"), 8);
        // Payments is still top-level, with Owner_Tag 0.
        QCOMPARE(Stored(10, "Owner_Tag").toInt(), 0);
        // The view still has exactly two roots, Payments and Setup.
        QCOMPARE(d.transTree()->topLevelNodeCount(), 2);
        QCOMPARE(Value(d, "Payments"), 19);
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::None);
        QVERIFY(!d.transTree()->IsNodeCut(d.Trans("Payments")));
        QCOMPARE(m_fx->state().changeCount, 0);
    });
}

void TestClipboard::markedNodeGone()
{
    InPayroll([&](EditingDriver &d) {
        // Deleting the marked transaction takes the mark with it.
        Mark(d, "Slip", false);
        // Slip is deleted while it is marked for cutting.
        d.Command(C::ToolDeleteTrans);
        QVERIFY(!d.Trans("Slip"));
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::None);
        PasteOnto(d, "Setup");
        // Once the mark is gone, paste stays disabled, and the command produces no prompt.
        QVERIFY(!d.editor.commands().action(C::MenuPaste)->isEnabled());
        QVERIFY(m_fx->dialogs.prompts().isEmpty());

        // A new row marked and then abandoned leaves a mark with no node.
        d.SelectTrans("Rates");
        // A new row is inserted below Rates and copied while it is still unsaved.
        d.Command(C::ToolInsertTrans);
        d.transTree()->setFocus();
        d.Command(C::MenuCopy);
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::Copy);
        // Cancelling drops the new row but leaves the copy mode set, pointing at a transaction
        // that no longer exists.
        d.Click(d.editor.transPage()->cancelButton());
        d.transTree()->setFocus();
        d.Command(C::MenuPaste);
        QCOMPARE(m_fx->dialogs.texts(), QStringList{"error: " + text::MarkedTransGone});
        // 8 seeded rows minus the deleted Slip; the failed paste adds nothing.
        QCOMPARE(Rows("Trans"), 7);
    });
}

// The copy's name is cut to the name's width (the rule is tested headless):
// a full name comes back the same, beside the original.
void TestClipboard::copyOfFullName()
{
    const QString name(60, 'c');
    AddPayroll(m_fx->db());
    // Renames Slip (tag 17) in the saved CTrans table before the count is opened into the working
    // tables.
    m_fx->db().exec("UPDATE CTrans SET Description = ? WHERE Tag = 17", {name});
    m_fx->OpenSaved(kCount);
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        Start(d);
        Mark(d, name, true);
        PasteOnto(d, "Setup");
        // The copy's name is truncated back to exactly the source's name, so two rows share it.
        QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM Trans WHERE Description = ?", {name}).toInt(), 2);
        // The original, still under Reports, is found first in the tree walk.
        QCOMPARE(OwnerName(d, name), QString("Reports")); // the first of the two in the tree
    });
}

void TestClipboard::failedWriteLeavesNothing_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("message");
    // The last row of the copy is refused, after the others and their
    // links were written.
    QTest::newRow("copy") << true << "The transactions could not be copied, and nothing of the copy was kept:\n"
                             "Unable to fetch row: disk I/O error";
    // A move rewrites one owner column, so the trigger fails any Trans update.
    QTest::newRow("move") << false << text::MoveOwnerFailed;
}

void TestClipboard::failedWriteLeavesNothing()
{
    QFETCH(bool, copy);
    QFETCH(QString, message);
    InPayroll([&](EditingDriver &d) {
        // A server words the refusal its own way.
        const bool server = m_fx->db().isServer();
        // On copy, the trigger fires only for the last of the three rows, Slip - Copy. By then
        // Reports - Copy, Register - Copy and Register's two links have already been written.
        test::CreateFailingTrigger(m_fx->db(), "Trans", copy ? "INSERT" : "UPDATE",
                                   copy ? "NEW.Description = 'Slip - Copy'" : "", "disk I/O error");
        Mark(d, "Reports", copy);
        PasteOnto(d, "Setup");
        // Dropped before any check, so the final move in this test is not refused.
        test::DropFailingTrigger(m_fx->db());
        const QStringList texts = m_fx->dialogs.texts();
        if (server) {
            QCOMPARE(texts.size(), 1);
            // Only the first line of the expected message is compared; the second, copy-only,
            // check demands that the driver's error text appear somewhere.
            QVERIFY2(texts[0].startsWith("error: " + message.section('\n', 0, 0)), qPrintable(texts[0]));
            QVERIFY2(!copy || texts[0].contains("disk I/O error"), qPrintable(texts[0]));
        } else {
            QCOMPARE(texts, QStringList{"error: " + message});
        }
        QCOMPARE(Rows("Trans"), 8);
        // The 2 links written for Register - Copy are gone along with its row: 3 seeded links
        // remain.
        QCOMPARE(Rows("FilesLink"), 3);
        QCOMPARE(Stored(14, "Owner_Tag").toInt(), 10);
        // The tree shows what the tables hold.
        QVERIFY(!d.Trans("Reports - Copy"));
        QVERIFY(!d.Trans("Register - Copy"));
        QCOMPARE(OwnerName(d, "Reports"), QString("Payments"));
        // Setup stays at 4 and Payments at 19, as before the paste.
        QCOMPARE(Value(d, "Setup"), 4);
        QCOMPARE(Value(d, "Payments"), 19);
        QCOMPARE(d.editor.editorState().transEditMode, EditMode::Browsing);
        // The copy progress text is cleared even though the paste failed.
        QCOMPARE(d.editor.statusPanel(0)->text(), QString());
        // The editor goes on working.
        Mark(d, "Slip", false);
        PasteOnto(d, "Setup");
        QCOMPARE(Stored(17, "Owner_Tag").toInt(), 15);
    });
}

void TestClipboard::editMenuFollowsFocus()
{
    InPayroll([&](EditingDriver &d) {
        TEditorCommands &c = d.editor.commands();
        QMenu *edit = c.menu("&Edit");
        const auto captions = [&] {
            // Emitting aboutToShow makes the menu refresh its captions and enabled states as it
            // would before opening. Each caption gets "+" when enabled and "-" otherwise.
            emit edit->aboutToShow();
            QStringList out;
            for (C::Id id : {C::MenuCut, C::MenuCopy, C::MenuPaste})
                out << c.action(id)->text() + (c.action(id)->isEnabled() ? "+" : "-");
            return out;
        };
        d.SelectTrans("Slip");
        // With the tree focused and a row selected, Cut and Copy name a transaction; Paste has
        // nothing marked yet.
        QCOMPARE(captions(), QStringList({"Cu&t Transaction+", "&Copy Transaction+", "&Paste-"}));
        QVERIFY(c.action(C::MenuInsertTrans)->isEnabled());
        QVERIFY(c.action(C::MenuDeleteTrans)->isEnabled());
        QVERIFY(!c.action(C::MenuInsertFile)->isEnabled());
        d.Command(C::MenuCut);
        QCOMPARE(captions(), QStringList({"Cu&t Transaction+", "&Copy Transaction+", "&Paste Transaction+"}));

        QLineEdit *name = d.editor.transPage()->nameEdit();
        name->setFocus();
        QApplication::clipboard()->clear();
        // In the name edit, with no selection and an empty clipboard, all three commands are
        // disabled and drop their object word.
        QCOMPARE(captions(), QStringList({"Cu&t-", "&Copy-", "&Paste-"}));
        name->selectAll();
        QApplication::clipboard()->setText("Payslip");
        // With text selected and on the clipboard, all three act on text.
        QCOMPARE(captions(), QStringList({"Cu&t Text+", "&Copy Text+", "&Paste Text+"}));

        // The Files page offers its own commands only.
        d.ShowFiles();
        d.filesTree()->setFocus();
        // The Files tree offers no clipboard commands, only its file commands.
        QCOMPARE(captions(), QStringList({"Cu&t-", "&Copy-", "&Paste-"}));
        QVERIFY(c.action(C::MenuInsertFile)->isEnabled());
        QVERIFY(!c.action(C::MenuInsertTrans)->isEnabled());
    });
}

void TestClipboard::textClipboardInControls()
{
    InPayroll([&](EditingDriver &d) {
        // The copy mark on Rates must survive the text commands that follow.
        Mark(d, "Rates", true); // a mark the text commands leave alone
        d.SelectTrans("Slip");
        QLineEdit *name = d.editor.transPage()->nameEdit();
        name->setFocus();
        name->selectAll();
        // Ctrl+X in the name edit cuts text, not the transaction.
        QTest::keyClick(name, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("Slip"));
        QCOMPARE(name->text(), QString());
        // Cutting text leaves the transaction clipboard in Copy mode with Rates still marked.
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::Copy);
        QVERIFY(d.transTree()->IsNodeCut(d.Trans("Rates")));
        QVERIFY(!d.transTree()->IsNodeCut(d.Trans("Slip")));

        // The menu's Paste puts it back; the row is being edited.
        d.Command(C::MenuPaste);
        QCOMPARE(name->text(), QString("Slip"));
        // Pasting text into the name puts the transaction row into edit state; TransOk stores it.
        QCOMPARE(d.editor.transTbl().state(), CursorState::Edit);
        d.TransOk();

        // Copy and paste between controls by the menu.
        name->setFocus();
        name->setSelection(0, 2);
        d.Command(C::MenuCopy);
        QCOMPARE(QApplication::clipboard()->text(), QString("Sl"));
        // The memo lives on the comments tab, which must be current before the memo can take
        // focus.
        d.editor.transPage()->panelTabs()->setCurrentWidget(d.editor.transPage()->commentsTab());
        QPlainTextEdit *memo = d.editor.transPage()->memo();
        memo->setFocus();
        d.Command(C::MenuPaste);
        // The menu's Paste targets the focused memo, not the name edit the text came from.
        QCOMPARE(memo->toPlainText(), QString("Sl"));
        QCOMPARE(d.editor.editorState().clipboardMode, ClipboardMode::Copy);
        // No transaction was copied or added by the text commands.
        QCOMPARE(Rows("Trans"), 8);
    });
}

void TestClipboard::dragAndDrop_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("onNode");
    QTest::addColumn<int>("owner");
    QTest::newRow("onto a group") << "U" << true << 15;
    QTest::newRow("onto empty space") << "U" << false << 14;
    QTest::newRow("read-only count") << "R" << true << 14;
}

void TestClipboard::dragAndDrop()
{
    QFETCH(QString, status);
    QFETCH(bool, onNode);
    QFETCH(int, owner);
    InPayroll(status, [&](EditingDriver &d) {
        TDBTreeView *tree = d.transTree();
        d.ClickNode(tree, d.Trans("Slip"));
        const QRect last = tree->nodeRect(d.Trans("Rates"));
        // There must be at least 40 pixels of viewport below Rates, the last node, so the drop
        // point 30 pixels under it lands on empty space inside the view.
        QVERIFY(last.bottom() + 40 < tree->viewport()->height());
        const QPoint to = onNode ? tree->nodeRect(d.Trans("Setup")).center()
                                 : QPoint(last.center().x(), last.bottom() + 30);
        d.DragNode(tree, d.Trans("Slip"), to);
        QCOMPARE(Stored(17, "Owner_Tag").toInt(), owner);
        QCOMPARE(OwnerName(d, "Slip"), owner == 15 ? QString("Setup") : QString("Reports"));
        // A drop onto Setup moves Slip (3) in: Setup becomes 4 + 3 = 7. Otherwise it keeps 4.
        QCOMPARE(Value(d, "Setup"), owner == 15 ? 7 : 4);
        QCOMPARE(Rows("Trans"), 8); // a drag never copies
        // A refused or empty drop records no change.
        QCOMPARE(m_fx->state().changeCount, owner == 15 ? 1 : 0);
    });
}

void TestClipboard::copySurvivesSaveAndReopen()
{
    AddPayroll(m_fx->db());
    m_fx->OpenSaved(kCount);
    qint64 before = 0;
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        // Taken before the copy, so the reopened total can be compared to it.
        before = d.editor.summary().totals().unadjusted;
        Start(d);
        Mark(d, "Reports", true);
        PasteOnto(d, "Setup");
        d.Command(C::Save);
        d.editor.close();
    });
    // The id the count has after the save, which the saved tables are queried under and which is
    // reopened below.
    const int saved = m_fx->state().currentCountId;
    // Pairs each saved row with the row named after it plus " - Copy" in the same count. Each pair
    // yields the description followed by five source and copy column pairs.
    QSqlQuery pairs = m_fx->db().exec(
        "SELECT s.Description, s.Input_File_Count, c.Input_File_Count, s.Output_File_Count, c.Output_File_Count, "
        "s.Complexity, c.Complexity, s.FP_Val, c.FP_Val, s.Change_Type, c.Change_Type FROM CTrans s "
        "JOIN CTrans c ON c.Count_Id = s.Count_Id AND c.Description = s.Description || ' - Copy' "
        "WHERE s.Count_Id = ? ORDER BY s.Description",
        {saved});
    QStringList copied;
    while (pairs.next()) {
        copied << pairs.value(0).toString();
        // Runs for i = 1, 3, 5, 7, 9, comparing columns 2 to 1, 4 to 3, and so on, so each copied
        // row matches its source's counts, complexity, value and change type.
        for (int i = 1; i < 11; i += 2)
            QCOMPARE(pairs.value(i + 1).toString(), pairs.value(i).toString());
    }
    QCOMPARE(copied, QStringList({"Register", "Reports", "Slip"}));
    // The 3 seeded links plus Register - Copy's 2.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CFilesLink WHERE Count_Id = ?", {saved}).toInt(), 5);

    m_fx->OpenSaved(saved);
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        // Reopened from the saved rows, the unadjusted total rises by the copied subtree's 10.
        QCOMPARE(d.editor.summary().totals().unadjusted, before + 10);
        QCOMPARE(Value(d, "Setup"), 14);
        QCOMPARE(Value(d, "Reports - Copy"), 10);
        d.editor.close();
    });
}

// Both trees as shown, in order, with depth and value, and the total.
QStringList TestClipboard::Shown(EditingDriver &d)
{
    QStringList shown;
    // One line per node, with one leading space per depth level, taken first from the transaction
    // tree and then from the files tree.
    for (TDBTreeView *tree : {d.transTree(), d.filesTree()})
        tree->countTree().Walk([&](const CountNode &node, int depth) {
            shown << QString(depth, ' ') + tree->DisplayText(&node);
            return true;
        });
    // The summary is refreshed first so the total reflects the latest edits.
    d.editor.RefreshSummary();
    shown << QString::number(d.editor.summary().totals().totalAdjusted);
    return shown;
}

// What each view's model gives the view (rows, parents, texts) is its count
// tree node for node, in order, no node more, and the tree holds what a
// build from the working tables holds (compared as sets: placing a node
// orders it by character codes, a build by collation).
void TestClipboard::CheckCountTrees(EditingDriver &d)
{
    const int id = m_fx->state().currentCountId;
    // Each view is paired with a tree built fresh from the working tables of the current count.
    const std::pair<TDBTreeView *, CountTree> trees[] = {{d.transTree(), TransactionTree(m_fx->db(), id)},
                                                         {d.filesTree(), FileTree(m_fx->db(), id)}};
    // Each line holds depth, key, parent key, name, the three type fields joined, value, and
    // whether the node has children.
    const auto line = [](const TNodeInfo &i, int depth, bool children) {
        return QString("%1|%2|%3|%4|%5%6%7|%8|%9")
            .arg(depth).arg(i.key, i.parentKey, i.name, i.type, i.type2, i.type3).arg(i.value).arg(children);
    };
    for (const auto &[view, built] : trees) {
        QStringList items, model, rebuilt;
        const QAbstractItemModel *shown = view->model();
        // The invisible root is pushed with depth -1 so top-level rows come out at depth 0; it is
        // not itself recorded.
        std::vector<std::pair<QModelIndex, int>> pending{{QModelIndex(), -1}};
        while (!pending.empty()) {
            const auto [parent, depth] = pending.back();
            pending.pop_back();
            if (parent.isValid()) {
                const CountNode *node = view->NodeOf(parent);
                QCOMPARE(shown->data(parent).toString(), view->DisplayText(node));
                items << line(node->info, depth, shown->rowCount(parent) > 0);
            }
            // Children are pushed last-to-first so the stack pops them in row order, giving a
            // pre-order walk like Walk's. Each child must report its own parent.
            for (int r = shown->rowCount(parent) - 1; r >= 0; --r) {
                const QModelIndex child = shown->index(r, 0, parent);
                QCOMPARE(shown->parent(child), parent);
                pending.emplace_back(child, depth + 1);
            }
        }
        view->countTree().Walk([&](const CountNode &node, int depth) {
            model << line(node.info, depth, !node.children.empty());
            return true;
        });
        built.Walk([&](const CountNode &node, int depth) {
            rebuilt << line(node.info, depth, !node.children.empty());
            return true;
        });
        QCOMPARE(model, items);
        // Equal sizes show the count tree holds no node that the model fails to show.
        QCOMPARE(view->countTree().size(), qsizetype(items.size()));
        // Sorted before comparing because the built tree may order siblings differently from the
        // edited one.
        model.sort();
        rebuilt.sort();
        QCOMPARE(model, rebuilt);
    }
}

void TestClipboard::Act(EditingDriver &d, const QString &action)
{
    // Each action name picks a fixed edit on a seeded item; undoRedo and the random test replay
    // them.
    if (action == "insert transaction") {
        d.SelectTrans("Slip");
        d.NewTrans(C::MenuInsertTrans, "Refund", 0);
    } else if (action == "insert group") {
        d.SelectTrans("Setup");
        d.NewTrans(C::MenuInsertTrans, "Archive", 3);
    } else if (action == "rename transaction") {
        d.SelectTrans("Slip");
        d.TransName("Payslip");
        d.TransOk();
    } else if (action == "delete linked transaction") {
        d.SelectTrans("Register");
        d.Command(C::MenuDeleteTrans);
    } else if (action == "cut and paste") {
        Mark(d, "Slip", false);
        PasteOnto(d, "Setup");
    } else if (action == "copy and paste") {
        Mark(d, "Reports", true);
        PasteOnto(d, "Setup");
    } else if (action == "drag") {
        d.ClickNode(d.transTree(), d.Trans("Slip"));
        d.DragNode(d.transTree(), d.Trans("Slip"), d.transTree()->nodeRect(d.Trans("Setup")).center());
    } else if (action == "link files") {
        d.SelectTrans("Slip");
        d.LinkFiles({{"Employees", "Tax rates"}, 6});
    } else if (action == "insert file") {
        d.NewFile("Payslips", 0, 1, 5);
    } else if (action == "delete linked file") {
        // The file is linked, so deleting it raises a prompt; Ok is queued to accept it.
        m_fx->dialogs.queueAnswer(MessageAnswer::Ok);
        d.SelectFile("Employees");
        d.Command(C::ToolDeleteFile);
    } else if (action == "count name") {
        d.editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        d.Type(d.editor.countPage()->findChild<QLineEdit *>("DescriptionEdit"), "Payroll 2");
        d.editor.countPage()->okButton()->click();
    } else if (action == "characteristic") {
        d.editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        QComboBox *box = d.editor.countPage()->characteristic(4);
        // Moves the fifth characteristic down one entry from an index below 3 and up one
        // otherwise.
        QTest::keyClick(box, box->currentIndex() < 3 ? Qt::Key_Down : Qt::Key_Up);
        d.editor.countPage()->okButton()->click();
    } else {
        // An unknown name fails the current test.
        QFAIL(qPrintable("no such action: " + action));
    }
    // A row stored from a panel becomes a step once the event is over.
    QTest::qWait(1);
}

void TestClipboard::undoRedo_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("page"); // where undo shows what came back
    // Columns: the action to replay, the caption the Undo and Redo commands must show, and the
    // page that must be active after undo.
    const int trans = TMainForm::TransactionsPage, files = TMainForm::FilesPage, general = TMainForm::GeneralPage;
    QTest::newRow("insert") << "insert transaction" << "Insert Transaction 'Refund'" << trans;
    QTest::newRow("insert group") << "insert group" << "Insert Group 'Archive'" << trans;
    QTest::newRow("edit") << "rename transaction" << "Edit Transaction 'Slip'" << trans;
    QTest::newRow("delete with links") << "delete linked transaction" << "Delete Transaction 'Register'" << trans;
    QTest::newRow("cut, paste") << "cut and paste" << "Paste Transaction 'Slip'" << trans;
    QTest::newRow("copy, paste subtree") << "copy and paste" << "Paste Group 'Reports - Copy'" << trans;
    QTest::newRow("drag") << "drag" << "Move Transaction 'Slip'" << trans;
    QTest::newRow("link files and DETs") << "link files" << "Link Files for 'Slip'" << trans;
    QTest::newRow("insert file") << "insert file" << "Insert File 'Payslips'" << files;
    QTest::newRow("delete linked file") << "delete linked file" << "Delete File 'Employees'" << files;
    QTest::newRow("count name") << "count name" << "Edit Count 'Payroll'" << general;
    QTest::newRow("characteristic") << "characteristic" << "Edit Count 'Payroll'" << general;
}

// Undo gives back the rows and the pages as they were, redo the rows and
// pages the action made; back at the opened state the count is unchanged.
void TestClipboard::undoRedo()
{
    QFETCH(QString, action);
    QFETCH(QString, step);
    QFETCH(int, page);
    InPayroll([&](EditingDriver &d) {
        QAction *undo = d.editor.commands().action(C::Undo);
        QAction *redo = d.editor.commands().action(C::Redo);
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // Snapshots taken before the action, for comparison after undo.
        const QStringList rowsBefore = WorkingRows();
        const QStringList shownBefore = Shown(d);
        Act(d, action);
        const QStringList rowsAfter = WorkingRows();
        // What reopening the count would show.
        d.editor.RebuildTrees();
        const QStringList shownAfter = Shown(d);
        QVERIFY(rowsAfter != rowsBefore);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), "&Undo " + step);

        d.Command(C::Undo);
        QCOMPARE(WorkingRows(), rowsBefore);
        QCOMPARE(Shown(d), shownBefore);
        // Undo switches to the page where the restored data lives.
        QCOMPARE(d.editor.activePage(), page);
        // Undoing the only step brings the change count back to 0.
        QCOMPARE(m_fx->state().changeCount, 0);
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), "&Redo " + step);

        d.Command(C::Redo);
        QCOMPARE(WorkingRows(), rowsAfter);
        QCOMPARE(Shown(d), shownAfter);
        // After redo the count is changed again.
        QVERIFY(m_fx->state().changeCount > 0);
        QVERIFY(!redo->isEnabled());
        // The history outlives a save; the save itself is no step.
        d.Command(C::Save);
        // Saving resets the change count but keeps the undo history.
        QCOMPARE(m_fx->state().changeCount, 0);
        QCOMPARE(undo->text(), "&Undo " + step);
        // Undoing past the save brings back the opened rows, which now differ from the saved ones,
        // so the count reads as changed.
        d.Command(C::Undo);
        QCOMPARE(WorkingRows(), rowsBefore);
        QVERIFY(m_fx->state().changeCount > 0);
    });
}

// A long random sequence of actions on random items, undone step by step,
// gives back the rows the count was opened with; on the way the count trees
// follow every step.
void TestClipboard::randomEditsUndoneCompletely()
{
    InPayroll([&](EditingDriver &d) {
        const QStringList opened = WorkingRows();
        // A fixed seed makes every run replay the same sequence of actions.
        QRandomGenerator random(20261213);
        const auto anyNode = [&](bool leavesOnly) {
            QList<CountNode *> nodes;
            d.transTree()->countTree().Walk([&](const CountNode &node, int) {
                // With leavesOnly set, groups (type "G") are skipped.
                if (!leavesOnly || node.info.type != "G")
                    nodes << const_cast<CountNode *>(&node);
                return true;
            });
            // Returns false when there is nothing to pick, so the action is skipped.
            if (nodes.isEmpty())
                return false; // every leaf was deleted: the action is skipped
            CountNode *node = nodes.value(random.bounded(int(nodes.size())));
            d.transTree()->scrollToNode(node);
            // The scrolled view must be laid out before its node rectangle is clicked.
            QTest::qWait(1); // laid out before the click
            d.ClickNode(d.transTree(), node);
            // Reports whether the click actually selected the chosen node; callers act only when
            // it did.
            return d.transTree()->SelectedNode() == node;
        };
        for (int i = 0; i < 200; ++i) {
            const QString name = QString("Item %1").arg(i);
            // Seven actions: insert, rename, cut or copy and paste, link files to a leaf, delete a
            // leaf, insert a file, and a count edit.
            switch (random.bounded(7)) {
            case 0:
                if (!anyNode(false))
                    break;
                d.NewTrans(C::MenuInsertTrans, name, random.bounded(4));
                break;
            case 1:
                if (!anyNode(false))
                    break;
                d.TransName(name);
                d.TransOk();
                break;
            case 2:
                if (!anyNode(false))
                    break;
                d.Command(random.bounded(2) ? C::MenuCopy : C::MenuCut);
                // The paste runs only if a second random pick, the target, is selected; otherwise
                // the mark is left as it is.
                if (anyNode(false))
                    d.Command(C::MenuPaste);
                break;
            case 3:
                if (!anyNode(true))
                    break;
                d.LinkFiles({{random.bounded(2) ? "Employees" : "Tax rates"}, random.bounded(30)});
                break;
            case 4:
                if (!anyNode(true))
                    break;
                d.Command(C::MenuDeleteTrans);
                break;
            case 5:
                // bounded(1, 6) yields 1 to 5 and bounded(1, 60) yields 1 to 59, since the upper
                // bound is exclusive.
                d.NewFile(name, random.bounded(2), random.bounded(1, 6), random.bounded(1, 60));
                break;
            default:
                Act(d, random.bounded(2) ? "count name" : "characteristic");
            }
            QTest::qWait(1);
            d.ShowTransactions();
            // Checks the trees on iterations 19, 39, …, 199, ten times in all.
            if (i % 20 == 19)
                CheckCountTrees(d);
        }
        // More than half of the 200 iterations must have left an undo step.
        QVERIFY(d.editor.undo().history().count() > 100);
        // Undoes until the Undo command is disabled, meaning the history is used up.
        while (d.editor.commands().action(C::Undo)->isEnabled())
            d.Command(C::Undo);
        CheckCountTrees(d);
        QCOMPARE(WorkingRows(), opened);
        QCOMPARE(m_fx->state().changeCount, 0);
    });
}

QTEST_MAIN(TestClipboard)
#include "test_clipboard.moc"
