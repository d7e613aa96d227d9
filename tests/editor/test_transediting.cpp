/*
 * Drives the transaction panel of the editor through an EditingDriver over a fresh EditorFixture.
 * Each test checks the table cursor's state, the tree nodes and the Trans and FilesLink rows after
 * each user action. Most tests seed the same Payroll count with addPayroll and then run their
 * steps inside m_fx->Run. The data-driven tests pair each slot with a _data method whose columns
 * they read with QFETCH. The helpers links and stored read rows back with plain SQL, so results
 * are checked in the table and not only on screen. cleanup fails any test during which a dialog
 * appeared that it did not expect.
 */
#include "countfixture.h"
#include "editingdriver.h"
#include "editorfixture.h"
#include "modalwatch.h"

#include "editor/editing.h"
#include "model/editingsession.h"
#include "editor/mainform.h"
#include "editor/transediting.h"
#include "editor/transpage.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "views/dbtreeview.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace qm;
using namespace qm::test;
using C = TEditorCommands;

namespace {

// Count id shared by every row the helpers insert: the count itself, its transactions, files,
// links and the hidden child.
constexpr int kCount = 3;

} // namespace

class TestTransEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void complexityOfNewTransactionBeforeOk();
    void controlsKeepTheirPlaces();

    void ownerOfNewTransaction_data();
    void ownerOfNewTransaction();
    void nextTypeFollowsStores();
    void typeChangeDropsLinks_data();
    void typeChangeDropsLinks();
    void groupWithChildKeepsType_data();
    void groupWithChildKeepsType();
    void blankNameKeepsSelection_data();
    void blankNameKeepsSelection();
    void deleteRules_data();
    void deleteRules();
    void deletingLastLeavesNoRow();
    void unchangedItemsInEnhancement();
    void typeClickedAgain_data();
    void typeClickedAgain();
    void panelFollowsType_data();
    void panelFollowsType();

private:
    void addPayroll(const QString &type = "B", const QString &change = "A");
    void addHiddenChild(int owner);
    QStringList links(int tag);
    QVariant stored(int tag, const QString &column);

    std::unique_ptr<EditorFixture> m_fx;
};

void TestTransEditing::initTestCase()
{
    QVERIFY(HasRealFont());
    // A fixed default locale keeps any locale-dependent text the same on every machine that runs
    // the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestTransEditing::init()
{
    // A new fixture for each test, so rows and recorded dialogs from one test never reach the
    // next.
    m_fx = std::make_unique<EditorFixture>();
}

void TestTransEditing::cleanup()
{
    // Checked before the reset, while the fixture's dialog record still exists; the unexpected
    // texts become the failure message.
    QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    m_fx.reset();
}

// Payments (group): Add payment (input, 4), Payment list (output, 5),
// Payment enquiry (inquiry, 4, Employees in, Tax rates out), Reports (empty
// group). Setup: an empty top-level group.
void TestTransEditing::addPayroll(const QString &type, const QString &change)
{
    // Payments (10) owns 11 to 14, and Setup (15) is a second top-level group; the tests expect
    // Payments' tree value to be the sum of its children, here 4 + 5 + 4 + 0.
    Database &db = m_fx->db();
    // The type argument becomes the count's type, and change becomes Change_Type on every
    // transaction, so the enhancement tests can pass "E" and "N".
    InsertCount(db, CountRow(kCount, "PAY", "Payroll", type));
    InsertTrans(db, {kCount, 10, "Payments", 0, "G", change});
    InsertTrans(db, {kCount, 11, "Add payment", 4, "I", change, 10});
    InsertTrans(db, {kCount, 12, "Payment list", 5, "O", change, 10});
    TransRow enquiry(kCount, 13, "Payment enquiry", 4, "Q", change, 10);
    // The enquiry's counts, one input file with 3 DETs and one output file with 20 DETs, match its
    // two links, so the type-change tests can see which half survives.
    enquiry.complexity = "2";
    enquiry.inputFiles = 1;
    enquiry.inputDets = 3;
    enquiry.outputFiles = 1;
    enquiry.outputDets = 20;
    InsertTrans(db, enquiry);
    InsertTrans(db, {kCount, 14, "Reports", 0, "G", change, 10});
    InsertTrans(db, {kCount, 15, "Setup", 0, "G", change});
    InsertFile(db, {kCount, 20, "Employees", 7});
    InsertFile(db, {kCount, 21, "Tax rates", 5, "E"});
    InsertLink(db, {kCount, 20, 13, "I"});
    InsertLink(db, {kCount, 21, 13, "O"});
    // Opened only after every row is in place, so the editor loads the complete count.
    m_fx->OpenSaved(kCount);
}

// A child the tree does not show, as a filter would leave it.
void TestTransEditing::addHiddenChild(int owner)
{
    // Tests call this inside Run, after OpenSaved has built the tree, so the row exists in the
    // table but has no node; tag 99 is clear of the tags addPayroll uses.
    m_fx->db().exec("INSERT INTO Trans (Count_Id, Tag, Description, FP_Val, Complexity, Type, Change_Type, "
                    "Owner_Tag) VALUES (?, 99, 'Hidden', 0, '0', 'I', 'A', ?)",
                    {kCount, owner});
}

QStringList TestTransEditing::links(int tag)
{
    // File tag joined with its flag gives entries such as "20I"; ORDER BY 1 keeps the list order
    // stable for comparisons.
    QSqlQuery q = m_fx->db().exec(
        "SELECT File_Tag || Input_Output_Flag FROM FilesLink WHERE Trans_Tag = ? ORDER BY 1", {tag});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QVariant TestTransEditing::stored(int tag, const QString &column)
{
    // The column name is spliced into the SQL and the tag is bound; a missing row yields an
    // invalid QVariant, which deleteRules relies on.
    return m_fx->Scalar(QStringLiteral("SELECT %1 FROM Trans WHERE Tag = ?").arg(column), {tag});
}

void TestTransEditing::ownerOfNewTransaction_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("child");
    QTest::addColumn<int>("owner"); // -1: nothing happens
    QTest::addColumn<QString>("type");

    // With nothing selected both commands make a top-level group (owner 0); under a group, insert
    // child makes an input owned by that group; an input cannot own rows, so the last row is
    // refused.
    QTest::newRow("nothing selected, insert") << "" << false << 0 << "G";
    QTest::newRow("nothing selected, insert child") << "" << true << 0 << "G";
    QTest::newRow("top-level group, insert") << "Setup" << false << 0 << "G";
    QTest::newRow("top-level group, insert child") << "Setup" << true << 15 << "I";
    QTest::newRow("input in a group, insert") << "Add payment" << false << 10 << "I";
    QTest::newRow("input, insert child") << "Add payment" << true << -1 << "";
}

void TestTransEditing::ownerOfNewTransaction()
{
    QFETCH(QString, selected);
    QFETCH(bool, child);
    QFETCH(int, owner);
    QFETCH(QString, type);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.ShowTransactions();
        // Passing nullptr clears the selection, so the commands see no current row.
        if (selected.isEmpty())
            d.transTree()->SelectNode(nullptr);
        else
            d.SelectTrans(selected);
        // The menu items run whatever the toolbar allows.
        d.Command(child ? C::MenuInsertChild : C::MenuInsertTrans);
        TableCursor &trans = d.editor.transTbl();
        // A refused command must leave the cursor browsing and add no placeholder node.
        if (owner < 0) {
            QCOMPARE(trans.state(), CursorState::Browse);
            QVERIFY(!d.transTree()->UncommittedNode());
            return;
        }
        QCOMPARE(trans.state(), CursorState::Insert);
        QCOMPARE(int(trans.intValue("Owner_Tag")), owner);
        QCOMPARE(trans.text("Type"), type);
        CountNode *placeholder = d.transTree()->UncommittedNode();
        QVERIFY(placeholder);
        // A top-level placeholder has no parent, and this is counted as owner 0, the same way
        // Owner_Tag stores it.
        QCOMPARE(placeholder->parent ? placeholder->parent->info.key.toInt() : 0, owner);
        QCOMPARE(d.transTree()->SelectedNode(), placeholder);

        d.TransName("Loan repayment");
        QCOMPARE(d.transTree()->DisplayText(placeholder), QString("Loan repayment")); // the node follows the typing
        d.TransOk();
        // The new row's tag is known only once OK has stored it, so it is read from the editor
        // state afterwards.
        const int tag = d.editor.editorState().currentTransTag;
        QCOMPARE(stored(tag, "Owner_Tag").toInt(), owner);
        QCOMPARE(stored(tag, "Type").toString(), type);
        // Inserting and naming the row counts as a single change.
        QCOMPARE(m_fx->state().changeCount, 1);
    });
}

void TestTransEditing::nextTypeFollowsStores()
{
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectTrans("Setup");
        // Type index 1 is output, so once stored the editor expects the next row to be an output
        // too.
        d.NewTrans(C::MenuInsertChild, "Payslip", 1);
        QCOMPARE(d.editor.editorState().nextTransType, QString("O"));
        d.Command(C::MenuInsertTrans); // a sibling of the new output
        QCOMPARE(d.editor.transTbl().text("Type"), QString("O"));
        // Cancelled so that the sibling's placeholder does not carry into the next step.
        d.Click(d.editor.transPage()->cancelButton());

        d.SelectTrans("Add payment");
        d.TransName("Add payments");
        // Storing an edit of an existing input also moves the next type, back to input.
        d.TransOk();
        d.Command(C::MenuInsertTrans);
        QCOMPARE(d.editor.transTbl().text("Type"), QString("I"));
        d.Click(d.editor.transPage()->cancelButton());
        QCOMPARE(d.editor.transTbl().state(), CursorState::Browse);
        QVERIFY(!d.transTree()->UncommittedNode());
    });
}

void TestTransEditing::typeChangeDropsLinks_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QList<int>>("counts"); // input files, DETs, output files, DETs
    QTest::addColumn<QString>("complexity");
    QTest::addColumn<int>("fps");

    // Switching the enquiry to input keeps only link 20I and its 1 file and 3 DETs, rated "1" for
    // 3 points; to output it keeps 21O, 1 and 20, rated "2" for 5; to group it drops both links
    // and zeroes everything.
    QTest::newRow("inquiry to input") << 0 << QStringList{"20I"} << QList<int>{1, 3, 0, 0} << "1" << 3;
    QTest::newRow("inquiry to output") << 1 << QStringList{"21O"} << QList<int>{0, 0, 1, 20} << "2" << 5;
    QTest::newRow("inquiry to group") << 3 << QStringList{} << QList<int>{0, 0, 0, 0} << "0" << 0;
}

void TestTransEditing::typeChangeDropsLinks()
{
    QFETCH(int, typeIndex);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, counts);
    QFETCH(QString, complexity);
    QFETCH(int, fps);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectTrans("Payment enquiry");
        d.TransType(typeIndex);
        // The tree image follows the new type before OK; in a count like this one the image index
        // equals the type index.
        QCOMPARE(d.transTree()->NodeImage(d.transTree()->SelectedNode()), typeIndex);
        d.TransOk();
        QCOMPARE(this->links(13), links);
        const QList<int> now = {stored(13, "Input_File_Count").toInt(), stored(13, "Input_Det_Count").toInt(),
                                stored(13, "Output_File_Count").toInt(), stored(13, "Output_Det_Count").toInt()};
        QCOMPARE(now, counts);
        QCOMPARE(stored(13, "Complexity").toString(), complexity);
        QCOMPARE(stored(13, "FP_Val").toInt(), fps);
        // The group above follows: 4 + 5 + the new value.
        QCOMPARE(d.Trans("Payments")->info.value, qint64(9 + fps));
    });
}

void TestTransEditing::groupWithChildKeepsType_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("hidden");
    // One row uses a child the tree shows, the other a child only the table holds, so the rule
    // cannot rest on the tree alone.
    QTest::newRow("child in the tree") << "Payments" << false;
    QTest::newRow("child hidden by a filter") << "Setup" << true;
}

void TestTransEditing::groupWithChildKeepsType()
{
    QFETCH(QString, group);
    QFETCH(bool, hidden);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        if (hidden)
            addHiddenChild(15);
        d.SelectTrans(group);
        d.TransType(0);
        d.TransOk();
        // The refused store leaves the row in edit, so the user can cancel or fix it.
        QCOMPARE(m_fx->dialogs.texts(), QStringList{"error: " + text::GroupHasChildren});
        QCOMPARE(d.editor.transTbl().state(), CursorState::Edit);
        d.Click(d.editor.transPage()->cancelButton());
        QCOMPARE(d.Trans(group)->info.type, QString("G"));
        QCOMPARE(d.transTree()->NodeImage(d.Trans(group)), 3);
    });
    // After the editor closes, the table still holds exactly the three groups Payments, Reports
    // and Setup, so the refused change stored nothing.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM Trans WHERE Type = 'G'").toInt(), 3);
}

void TestTransEditing::blankNameKeepsSelection_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("editing a row") << false;
    QTest::newRow("inserting a row") << true;
}

void TestTransEditing::blankNameKeepsSelection()
{
    QFETCH(bool, inserting);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectTrans("Add payment");
        if (inserting)
            d.Command(C::MenuInsertTrans);
        // A name of spaces only counts as blank.
        d.TransName("  ");
        CountNode *kept = d.transTree()->SelectedNode();
        // Clicking another node first tries to store the current row; the blank name stops the
        // store and the move.
        d.ClickNode(d.transTree(), d.Trans("Payment list"));
        QCOMPARE(m_fx->dialogs.texts(), QStringList{"error: " + text::TransNameRequired});
        QCOMPARE(d.transTree()->SelectedNode(), kept);
        QVERIFY(d.editor.transTbl().isEditing());

        d.TransName("Refund");
        // With a valid name the same click stores the row and moves, and the cursor then shows the
        // clicked row.
        d.ClickNode(d.transTree(), d.Trans("Payment list"));
        QCOMPARE(d.transTree()->SelectedNode(), d.Trans("Payment list"));
        QCOMPARE(d.editor.transTbl().text("Description"), QString("Payment list"));
        QVERIFY(d.Trans("Refund"));
    });
    QCOMPARE(m_fx->dialogs.prompts().size(), 1);
}

void TestTransEditing::deleteRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hiddenChild");
    QTest::addColumn<QString>("message");

    // An empty message means the delete goes through; the linked inquiry is removed together with
    // its file links.
    QTest::newRow("group with a child") << "Payments" << false << text::DeleteChildrenFirst;
    QTest::newRow("group with a hidden child") << "Setup" << true << text::HiddenChildren;
    QTest::newRow("linked inquiry") << "Payment enquiry" << false << "";
}

void TestTransEditing::deleteRules()
{
    QFETCH(QString, name);
    QFETCH(bool, hiddenChild);
    QFETCH(QString, message);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        if (hiddenChild)
            addHiddenChild(15);
        d.SelectTrans(name);
        // The node above is taken before the delete, because the selection is expected to land on
        // it afterwards.
        CountNode *above = d.transTree()->nodeAbove(d.Trans(name));
        d.Command(C::ToolDeleteTrans);
        const bool deleted = message.isEmpty();
        QCOMPARE(m_fx->dialogs.texts(), deleted ? QStringList{} : QStringList{"error: " + message});
        QCOMPARE(d.Trans(name) == nullptr, deleted);
        // A refused delete records no change.
        QCOMPARE(m_fx->state().changeCount, deleted ? 1 : 0);
        if (deleted) {
            QCOMPARE(links(13), QStringList{});
            QVERIFY(!stored(13, "Tag").isValid());
            // Payments drops to 4 + 5 + Reports' 0 = 9.
            QCOMPARE(d.Trans("Payments")->info.value, qint64(9));
            QCOMPARE(d.transTree()->SelectedNode(), above);
        }
    });
}

void TestTransEditing::deletingLastLeavesNoRow()
{
    // A new, empty count of type "B", with no transaction rows at all.
    m_fx->CreateNew("B");
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        // Type index 3 makes the only row a group.
        d.NewTrans(C::ToolInsertTrans, "Only group", 3);
        QCOMPARE(d.transTree()->topLevelNodeCount(), 1);
        d.Command(C::ToolDeleteTrans);
        QCOMPARE(d.transTree()->topLevelNodeCount(), 0);
        // With no rows left the cursor is filtered and the name field is empty, so no stale row
        // stays on show.
        QVERIFY(d.editor.transTbl().isFiltered());
        QCOMPARE(d.editor.transPage()->nameEdit()->text(), QString());
        // A first group can still be made.
        QVERIFY(d.editor.editorState().canInsertChild);
    });
}

void TestTransEditing::unchangedItemsInEnhancement()
{
    addPayroll("E", "N");
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.ShowTransactions();
        // In an enhancement count, unchanged rows show images 4 and 7 and not the plain type
        // indices 0 and 3.
        QCOMPARE(d.transTree()->NodeImage(d.Trans("Add payment")), 4);
        QCOMPARE(d.transTree()->NodeImage(d.Trans("Reports")), 7);
        d.SelectTrans("Add payment");
        // Retyping an unchanged row marks it "M" at once, and its image becomes 1 once stored.
        d.TransType(1);
        QCOMPARE(d.editor.transTbl().text("Change_Type"), QString("M"));
        d.TransOk();
        QCOMPARE(stored(11, "Change_Type").toString(), QString("M"));
        QCOMPARE(d.transTree()->NodeImage(d.Trans("Add payment")), 1);

        // A new transaction is added, whatever the count.
        d.SelectTrans("Setup");
        // Type index 0 is input; a new row is stored as "A" even in an enhancement count.
        d.NewTrans(C::MenuInsertChild, "New entry", 0);
        QCOMPARE(d.editor.transTbl().text("Change_Type"), QString("A"));
        // A right click on the comments starts an edit.
        QPlainTextEdit *memo = d.editor.transPage()->memo();
        d.editor.transPage()->panelTabs()->setCurrentWidget(d.editor.transPage()->commentsTab());
        // The row is browsing before this click; only the right click on the memo puts it into
        // edit.
        QTest::mouseClick(memo->viewport(), Qt::RightButton);
        QCOMPARE(d.editor.transTbl().state(), CursorState::Edit);
        d.Click(d.editor.transPage()->cancelButton());
    });
}

// A new row starts as a group; once its type is chosen, "Change..." opens
// the complexity dialog at once, storing the row first, without "OK".
void TestTransEditing::complexityOfNewTransactionBeforeOk()
{
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectTrans("Payments");
        d.ShowTransactions();
        d.Command(C::MenuInsertChild);
        d.TransName("Add employee");
        // Chosen by keyboard, as the mouse would store other things first.
        QAbstractButton *input = d.editor.transPage()->typeGroup()->button(0);
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Space);
        QVERIFY(input->isChecked());
        QVERIFY(d.editor.transTbl().isEditing());
        bool opened = false;
        // Watches for a modal of that class and closes it, so that the click returns; the flag
        // proves the callback really ran.
        auto watch = ModalWatch::Start([&opened](QWidget *modal) {
            opened = true;
            modal->close();
        }, QStringLiteral("TFormAddIt"));
        d.Click(d.editor.transPage()->complexityButton());
        QVERIFY(watch->fired());
        QVERIFY(opened);
        // The row was stored before the dialog opened, so the cursor has left edit and type "I" is
        // already in the table.
        QVERIFY(!d.editor.transTbl().isEditing());
        QCOMPARE(m_fx->Scalar("SELECT Type FROM Trans WHERE Description = 'Add employee'").toString(), QString("I"));
    });
}

// Moving between a group and a transaction moves no control of the panel,
// and the panel keeps its width.
void TestTransEditing::controlsKeepTheirPlaces()
{
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        TTransPage *page = d.editor.transPage();
        // Each control's position is mapped into the panel's window, so a shift in any nested
        // layout shows up; the tab widget's size catches a change of width.
        const auto places = [&] {
            QList<QRect> rects;
            QWidget *panel = page->panelTabs()->window();
            for (QWidget *w : QList<QWidget *>{page->nameEdit(), page->typeGroup()->button(0),
                                               page->typeGroup()->button(3), page->okButton(),
                                               page->cancelButton()})
                rects << QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
            rects << QRect(QPoint(), page->panelTabs()->size());
            return rects;
        };
        d.SelectTrans("Payments");
        // Events are processed so that layouts settle before any geometry is read.
        QCoreApplication::processEvents();
        const QList<QRect> group = places();
        d.SelectTrans("Add payment");
        QCoreApplication::processEvents();
        // The change box appears only for a transaction, and still nothing else may move.
        QVERIFY(page->changeBox()->isVisible());
        QCOMPARE(places(), group);
        d.SelectTrans("Payments");
        QCoreApplication::processEvents();
        QVERIFY(!page->changeBox()->isVisible());
        QCOMPARE(places(), group);
    });
}

void TestTransEditing::typeClickedAgain_data()
{
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("changeType");
    // In an enhancement count, clicking input's own type on an unchanged input leaves "N" and
    // starts no edit; a rename already started the edit, yet the click still must not mark the
    // row; another type marks it "M".
    QTest::newRow("own type clicked") << false << 0 << "N";
    // The row is in its edit already: the click must not count as a change.
    QTest::newRow("renamed, own type clicked") << true << 0 << "N";
    QTest::newRow("renamed, another type clicked") << true << 1 << "M";
}

void TestTransEditing::typeClickedAgain()
{
    QFETCH(bool, renamed);
    QFETCH(int, typeIndex);
    QFETCH(QString, changeType);
    addPayroll("E", "N");
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        d.SelectTrans("Add payment");
        if (renamed)
            d.TransName("Add payments");
        d.TransType(typeIndex);
        QCOMPARE(d.editor.transPage()->typeGroup()->checkedId(), typeIndex);
        QCOMPARE(d.editor.transTbl().text("Change_Type"), changeType);
        // The row is in edit only if the rename or a different type started one.
        QCOMPARE(d.editor.transTbl().isEditing(), renamed || typeIndex != 0);
        d.TransOk();
        QCOMPARE(stored(11, "Change_Type").toString(), changeType);
        // TypeOfIndex maps a button index to the letter that is stored in Type.
        QCOMPARE(stored(11, "Type").toString(), TTransEditing::TypeOfIndex(typeIndex));
        QCOMPARE(stored(11, "Description").toString(), QString(renamed ? "Add payments" : "Add payment"));
    });
}

void TestTransEditing::panelFollowsType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elementary");
    QTest::addColumn<bool>("inputBox");
    QTest::addColumn<bool>("outputBox");

    // Groups get the totals tab and elementary rows the details tab; input and inquiry show the
    // input box, output and inquiry the output box.
    QTest::newRow("group") << "Payments" << false << false << false;
    QTest::newRow("input") << "Add payment" << true << true << false;
    QTest::newRow("output") << "Payment list" << true << false << true;
    QTest::newRow("inquiry") << "Payment enquiry" << true << true << true;
}

void TestTransEditing::panelFollowsType()
{
    QFETCH(QString, name);
    QFETCH(bool, elementary);
    QFETCH(bool, inputBox);
    QFETCH(bool, outputBox);
    addPayroll();
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        TTransPage *page = d.editor.transPage();
        d.SelectTrans(name);
        QTabWidget *tabs = page->panelTabs();
        QCOMPARE(tabs->isTabVisible(tabs->indexOf(page->detailsTab())), elementary);
        QCOMPARE(tabs->isTabVisible(tabs->indexOf(page->totalsTab())), !elementary);
        QCOMPARE(d.editor.editorState().canLinkFiles, elementary);
        // isVisibleTo(page) judges visibility relative to the page, so the result does not depend
        // on whether the window itself is shown.
        QCOMPARE(page->changeBox()->isVisibleTo(page), elementary);
        if (!elementary)
            return;
        // The details tab is made current before its boxes are checked.
        tabs->setCurrentWidget(page->detailsTab());
        QCOMPARE(page->inputBox().box->isVisibleTo(page), inputBox);
        QCOMPARE(page->outputBox().box->isVisibleTo(page), outputBox);
        if (name == "Payment enquiry")
            QCOMPARE(page->outputBox().files->topLevelItem(0)->text(0), QString("Tax rates"));
    });
}

QTEST_MAIN(TestTransEditing)
#include "test_transediting.moc"
