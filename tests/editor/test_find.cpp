/*
 * Qt Test cases for the editor's find feature. Each case seeds count 3 in the fixture's database,
 * opens it, and drives the find dialog or the Find and Repeat Find commands inside the fixture's
 * Run callback. It then checks which tree node ends up selected and which message texts the
 * fixture's dialog recorder captured. A fresh fixture is built before every case and torn down
 * after it. Data-driven cases pair a _data method that declares named columns and rows with a test
 * method that fetches them by the same names.
 */
#include "countfixture.h"
#include "editingdriver.h"
#include "editorfixture.h"
#include "modalwatch.h"

#include "analysis/findform.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "views/dbtreeview.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace qm;
using C = TEditorCommands;

class TestFind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findNext_data();
    void findNext();
    void dialogSearchesOnFindNext();
    void pastedSearchText_data();
    void pastedSearchText();
    void findButtonFollowsText_data();
    void findButtonFollowsText();
    void menuStateFollowsPage_data();
    void menuStateFollowsPage();

private:
    void addPayroll();
    TDBTreeView *tree(int page) const;

    std::unique_ptr<test::EditorFixture> m_fx;
};

void TestFind::initTestCase()
{
    // Runs once before every case, so a missing real font stops the whole run instead of failing
    // each case on its own.
    QVERIFY(test::HasRealFont());
}

void TestFind::init()
{
    // Each case starts from a new fixture, so nothing an earlier case inserted or opened carries
    // over.
    m_fx = std::make_unique<test::EditorFixture>();
}

void TestFind::cleanup()
{
    // Any dialog the fixture saw that no case expected fails the case here, after its body has
    // run, and the failure message lists those dialogs.
    if (m_fx)
        QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    // Reset here so the fixture is gone before the next init builds another.
    m_fx.reset();
}

// In tree order: Payroll {12 FPs}, Add payment, Payment list, Reports
// {3 FPs} (collapsed), Monthly payroll run; files Employees, Payroll archive.
void TestFind::addPayroll()
{
    Database &db = m_fx->db();
    // Count 3 is the one every case opens with OpenSaved(3). Rows 11 and 12 end in 10 and row 14
    // ends in 13, the ids of the two group rows, which matches the tree order given above.
    test::InsertCount(db, {3, "PAY", "Payroll"});
    test::InsertTrans(db, {3, 10, "Payroll", 0, "G"});
    test::InsertTrans(db, {3, 11, "Add payment", 4, "I", "A", 10});
    test::InsertTrans(db, {3, 12, "Payment list", 5, "O", "A", 10});
    test::InsertTrans(db, {3, 13, "Reports", 0, "G"});
    test::InsertTrans(db, {3, 14, "Monthly payroll run", 3, "O", "A", 13});
    test::InsertFile(db, {3, 20, "Employees", 7});
    test::InsertFile(db, {3, 21, "Payroll archive", 5, "E"});
}

TDBTreeView *TestFind::tree(int page) const
{
    // Only the Files page maps to the file tree. Every other page index, General included, gets
    // the transactions tree, which is why the General row can still check a selected node.
    return page == TMainForm::FilesPage ? m_fx->editor().filesPage()->tree() : m_fx->editor().transPage()->tree();
}

void TestFind::findNext_data()
{
    // page is a TMainForm page index, start names the node selected before the search, and up
    // picks the Up radio button instead of Down.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("selected"); // afterwards
    // Dialog texts in the recorder's "kind: text" form, in the order they appeared.
    QTest::addColumn<QStringList>("messages");

    const int trans = TMainForm::TransactionsPage;
    // From Reports searching up, the nodes above are Payment list, Add payment and Payroll.
    // Without match case, only the group Payroll contains "payroll".
    QTest::newRow("any case") << trans << "Reports" << "payroll" << true << false << "Payroll" << QStringList{};
    // With match case on, "Payroll" no longer matches. The selection stays on Reports and one
    // information message names the string.
    QTest::newRow("match case") << trans << "Reports" << "payroll" << true << true << "Reports"
                                << QStringList{"information: Search String:payroll not found"};
    // Every node carries the units: the next one down is found.
    QTest::newRow("units text") << trans << "Payroll" << "FPs" << false << false << "Add payment" << QStringList{};
    // Searching down from the last node finds nothing below it. The selection stays put and a
    // not-found message appears instead of the search wrapping to the top.
    QTest::newRow("no wrap from the last node")
        << trans << "Monthly payroll run" << "Pay" << false << false << "Monthly payroll run"
        << QStringList{"information: Search String:Pay not found"};
    // Text of blanks only neither moves the selection nor shows any message.
    QTest::newRow("blanks only") << trans << "Payroll" << "   " << false << false << "Payroll" << QStringList{};
    // The blanks around "monthly" are dropped, and the match sits inside the collapsed Reports
    // group.
    QTest::newRow("inside a collapsed group, blanks dropped")
        << trans << "Payroll" << "  monthly " << false << false << "Monthly payroll run" << QStringList{};
    // On the Files page the file tree is searched, and ARCHIVE matches "Payroll archive" without
    // regard to case.
    QTest::newRow("file tree") << int(TMainForm::FilesPage) << "Employees" << "ARCHIVE" << false << false
                               << "Payroll archive" << QStringList{};
    // On the General page the search does nothing. Payroll stays selected in the transactions tree
    // and no message appears.
    QTest::newRow("General page") << int(TMainForm::GeneralPage) << "Payroll" << "Add" << false << false << "Payroll"
                                  << QStringList{};
}

void TestFind::findNext()
{
    QFETCH(int, page);
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(bool, matchCase);
    QFETCH(QString, selected);
    QFETCH(QStringList, messages);
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        editor.pageControl()->setCurrentIndex(page);
        TDBTreeView *view = tree(page);
        // Collapsing first means every row starts with hidden children, so the expansion check at
        // the end shows that the search itself expanded them.
        view->collapseAll();
        view->SelectNode(test::EditingDriver::Node(view, start));
        TFindForm *form = editor.findForm();
        form->findEdit()->setText(text);
        (up ? form->upButton() : form->downButton())->setChecked(true);
        form->matchCaseBox()->setChecked(matchCase);
        // "&Repeat Find" searches with what the dialog holds, unseen.
        editor.commands().action(C::RepeatFind)->trigger();
        QCOMPARE(m_fx->dialogs.texts(), messages);
        // Checked first so the name comparison below never dereferences a null node.
        QVERIFY(view->SelectedNode());
        QCOMPARE(view->SelectedNode()->info.name, selected);
        // What is found is shown, collapsed group or not.
        for (CountNode *upper = view->SelectedNode()->parent; upper; upper = upper->parent)
            QVERIFY(view->isNodeExpanded(upper));
    });
}

void TestFind::dialogSearchesOnFindNext()
{
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        // The Search menu opened on the General page left the commands off.
        emit editor.commands().menu("&Search")->aboutToShow();
        // The page changes after the menu was last shown. Find must still work, or the trigger
        // below would open no dialog.
        editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
        TDBTreeView *view = tree(TMainForm::TransactionsPage);
        view->SelectNode(test::EditingDriver::Node(view, "Payroll"));
        QWidget *focused = nullptr;
        // Once a modal TFindForm opens, the callback records its focus widget, types "list" and
        // clicks Find. Searching down from Payroll then reaches Payment list.
        auto watch = test::ModalWatch::Start(
            [&focused](QWidget *modal) {
                focused = modal->focusWidget();
                QTest::keyClicks(modal->findChild<QLineEdit *>("FindEdit"), "list");
                modal->findChild<QPushButton *>("FindButton")->click();
            },
            "TFindForm");
        editor.commands().action(C::Find)->trigger();
        QVERIFY(watch->fired());
        // The search box must hold the focus as soon as the dialog opens.
        QCOMPARE(focused, static_cast<QWidget *>(editor.findForm()->findEdit()));
        QCOMPARE(view->SelectedNode()->info.name, QString("Payment list"));
        // F3 may repeat it at once, the Search menu not opened again.
        QVERIFY(editor.commands().action(C::RepeatFind)->isEnabled());
        // "Cancel" searches nothing.
        watch = test::ModalWatch::Start([](QWidget *modal) { modal->findChild<QPushButton *>("ButtonCancel")->click(); },
                                        "TFindForm");
        editor.commands().action(C::Find)->trigger();
        QVERIFY(watch->fired());
        // If Cancel had searched down from Payment list, nothing below would match, so a not-found
        // message would show up in cleanup's unexpected check.
        QCOMPARE(view->SelectedNode()->info.name, QString("Payment list"));
    });
}

void TestFind::pastedSearchText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("messages");
    // The line break becomes a blank, joining the text into one line that matches Payment list.
    QTest::newRow("line break inside") << "Payment\nlist" << "Payment list" << "Payment list" << QStringList{};
    // CR LF turns into a single trailing blank in the box. The search still finds Reports because
    // surrounding blanks are dropped.
    QTest::newRow("line end after") << "Reports\r\n" << "Reports " << "Reports" << QStringList{};
    // Exactly kMaxSearchLength x characters. The pasted "yyy" beyond that is cut off, so the x's
    // match nothing and Payroll stays selected.
    const QString tooLong = QString(TFindForm::kMaxSearchLength, 'x');
    QTest::newRow("past the width") << tooLong + "yyy" << tooLong << "Payroll"
                                    << QStringList{"information: Search String:" + tooLong + " not found"};
}

// Pasted text is one line, no longer than the box: what the box shows is
// what is searched for.
void TestFind::pastedSearchText()
{
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, selected);
    QFETCH(QStringList, messages);
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
        TDBTreeView *view = tree(TMainForm::TransactionsPage);
        view->SelectNode(test::EditingDriver::Node(view, "Payroll"));
        auto watch = test::ModalWatch::Start(
            [&input](QWidget *modal) {
                auto *edit = modal->findChild<QLineEdit *>("FindEdit");
                QGuiApplication::clipboard()->setText(input);
                // Selecting all first makes the paste replace the edit's earlier contents rather
                // than insert into them.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                modal->findChild<QPushButton *>("FindButton")->click();
            },
            "TFindForm");
        editor.commands().action(C::Find)->trigger();
        QVERIFY(watch->fired());
        QCOMPARE(editor.findForm()->findEdit()->text(), shown);
        // searchText must equal what the box shows, trailing blank included; the blanks are
        // dropped only when matching.
        QCOMPARE(editor.findForm()->searchText(), shown);
        QCOMPARE(m_fx->dialogs.texts(), messages);
        QCOMPARE(view->SelectedNode()->info.name, selected);
    });
}

void TestFind::findButtonFollowsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("word") << "pay" << true;
}

void TestFind::findButtonFollowsText()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    // A standalone form with no editor behind it. Its defaults are checked first: Find disabled,
    // Down checked, Match case off.
    TFindForm form;
    QVERIFY(!form.findButton()->isEnabled());
    QVERIFY(form.downButton()->isChecked());
    QVERIFY(!form.matchCaseBox()->isChecked());
    // Setting "x" first makes the next setText a real change, even for the empty row. QLineEdit
    // emits textChanged only when the text actually differs.
    form.findEdit()->setText("x");
    form.findEdit()->setText(text);
    QCOMPARE(form.findButton()->isEnabled(), enabled);
    // The button is the default exactly when it is enabled, so Enter clicks it only when there is
    // text. Blanks count as text here.
    QCOMPARE(form.findButton()->isDefault(), enabled);
}

void TestFind::menuStateFollowsPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("find");
    QTest::addColumn<bool>("repeat");
    // Find and Repeat Find are both off on pages without a tree.
    QTest::newRow("General") << int(TMainForm::GeneralPage) << "pay" << false << false;
    QTest::newRow("Analyser") << int(TMainForm::AnalyserPage) << "pay" << false << false;
    QTest::newRow("Transactions") << int(TMainForm::TransactionsPage) << "pay" << true << true;
    // Blanks enable Find but not Repeat Find, unlike the dialog's Find button, which accepts
    // blanks.
    QTest::newRow("Files, blanks") << int(TMainForm::FilesPage) << "  " << true << false;
}

void TestFind::menuStateFollowsPage()
{
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(bool, find);
    QFETCH(bool, repeat);
    addPayroll();
    m_fx->OpenSaved(3);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        editor.findForm()->findEdit()->setText(text);
        editor.pageControl()->setCurrentIndex(page);
        QMenu *search = editor.commands().menu("&Search");
        // Emitting aboutToShow runs the Search menu's state update as opening the menu would,
        // without showing it.
        emit search->aboutToShow();
        QCOMPARE(editor.commands().action(C::Find)->isEnabled(), find);
        QCOMPARE(editor.commands().action(C::RepeatFind)->isEnabled(), repeat);
        // The shortcut follows the command: with it off, Ctrl+F opens nothing.
        if (!find) {
            auto watch = test::ModalWatch::Start([](QWidget *modal) { modal->close(); }, "TFindForm", 300);
            // If the disabled shortcut still opened the dialog, the watch would close it, so the
            // case cannot hang.
            QTest::keySequence(&editor, QKeySequence(Qt::CTRL | Qt::Key_F));
            // Waits longer than the 300 handed to the watch, giving a wrongly enabled shortcut
            // time to open the dialog.
            QTest::qWait(350);
            QVERIFY(!watch->fired());
        }
    });
}

QTEST_MAIN(TestFind)
#include "test_find.moc"
