/*
 * Exercises the editor's count page. Each test seeds a database through a fresh EditorFixture with
 * count, transaction and file rows, opens the count, and then, inside Run, drives the page and
 * compares the texts of named line edits, summary rows, tooltips, colours and stored columns with
 * figures worked out by hand. The helpers figure and totals read edits by object name. choose
 * moves a combo box with key presses, so the page sees the same signals a user would cause.
 * cleanup fails any test during which an unexpected dialog appeared, then drops the fixture so the
 * next test or data row starts with a new one.
 */
#include "countfixture.h"
#include "editorfixture.h"
#include "modalwatch.h"

#include "analysis/countsummary.h"
#include "analysis/summarylistview.h"
#include "editor/countpage.h"
#include "editor/editorcommands.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "views/dbtreeview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace qm;
using C = TEditorCommands;

namespace {

QString figure(TMainForm &editor, const char *name)
{
    // A missing edit gives a "<missing name>" text that no figure can equal, so the compare fails
    // with the name in its message instead of dereferencing null.
    auto *edit = editor.countPage()->findChild<QLineEdit *>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// The six totals in the order of the count totals: unadjusted, added and
// changed, deleted, and the three adjusted figures.
QStringList totals(TMainForm &editor)
{
    return {figure(editor, "TotalUnAEdit"),       figure(editor, "TotalUnAddChangeEdit"),
            figure(editor, "TotalUnDeleteEdit"),  figure(editor, "TotalAddChangeEdit"),
            figure(editor, "TotalDeleteEdit"),    figure(editor, "TotalEdit")};
}

// Returns one string list per top-level row, in display order, so comparing the lists also checks
// the sort.
QList<QStringList> rows(const TSummaryListView *list)
{
    QList<QStringList> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->RowTexts(i);
    return out;
}

void choose(QComboBox *box, int steps)
{
    // Positive steps press Down and negative steps press Up; zero presses nothing. Each key moves
    // the current index by one, so going from 3 to 5 takes 2.
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

class TestCountPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factorChangesOnlyWithOk();
    void nextCountShowsItsOwnFactors();
    void cancelRestoresCharacteristics();
    void saveStoresUnconfirmedCharacteristics();
    void copiedFromDetails_data();
    void copiedFromDetails();
    void summaryRows_data();
    void summaryRows();
    void adjustedTotalsExplainTheirProducts();
    void deletedItemsTakeTheOldFactor();
    void enteringGeneralRefreshesOnlyWhenStale();
    void modeChangeOnTransactionsPage();
    void modeCommandsKeepBothGroupsChecked();
    void sortSurvivesRefresh();
    void overflow_data();
    void overflow();
    void filteredFiguresAreBlue_data();
    void filteredFiguresAreBlue();

private:
    void addCount(int id, const QString &type = "B", int copyOf = 0);

    std::unique_ptr<test::EditorFixture> m_fx;
};

void TestCountPage::initTestCase()
{
    QVERIFY(test::HasRealFont());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestCountPage::init()
{
    // A new fixture for every test and every data row keeps seeded rows and state from leaking
    // between cases.
    m_fx = std::make_unique<test::EditorFixture>();
}

void TestCountPage::cleanup()
{
    // Runs after each test, so a dialog raised by any of them fails that test before the fixture
    // is dropped.
    if (m_fx)
        QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    m_fx.reset();
}

void TestCountPage::addCount(int id, const QString &type, int copyOf)
{
    // Each count is in system "PAY" and named "Count <id>". copyOf is 0 for a count not derived
    // from another, as the "not derived" row of copiedFromDetails uses it.
    test::InsertCount(m_fx->db(), {id, "PAY", QStringLiteral("Count %1").arg(id), type, copyOf});
}

// Closed on another page, the editor turns back to the count page as the
// next count opens: its figures are that count's, not the tables' before.
void TestCountPage::nextCountShowsItsOwnFactors()
{
    // Count 1 has no transactions and count 2 has one of 100 points. A total of 107 = 100 x 1.07
    // proves that the page recalculated for count 2 and did not keep count 1's figures.
    addCount(1);
    addCount(2);
    test::InsertTrans(m_fx->db(), {2, 1, "Bulk load", 100});
    TMainForm &editor = m_fx->editor();
    m_fx->OpenSaved(1);
    m_fx->Run([&] {
        // The editor is closed while the Transactions page is showing, which is the case in which
        // the next open has to turn back to the count page.
        editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
        editor.close();
    });
    m_fx->OpenSaved(2);
    m_fx->Run([&] {
        QCOMPARE(figure(editor, "VAFAfterEdit"), QStringLiteral("1.07"));
        QCOMPARE(figure(editor, "TotalEdit"), QStringLiteral("107"));
    });
}

void TestCountPage::factorChangesOnlyWithOk()
{
    addCount(1);
    test::InsertTrans(m_fx->db(), {1, 1, "Bulk load", 100});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        // With all characteristics at 3, the factor is 1.07 and 100 points give 107. OK starts
        // disabled because nothing has been chosen yet.
        QCOMPARE(figure(editor, "VAFAfterEdit"), QStringLiteral("1.07"));
        QCOMPARE(figure(editor, "TotalEdit"), QStringLiteral("107"));
        QVERIFY(!editor.countPage()->okButton()->isEnabled());

        choose(editor.countPage()->characteristic(0), 2); // 3 -> 5
        // Choosing enables OK but moves neither factor nor total; the figures change only when OK
        // is clicked.
        QVERIFY(editor.countPage()->okButton()->isEnabled());
        QCOMPARE(figure(editor, "VAFAfterEdit"), QStringLiteral("1.07"));
        QCOMPARE(figure(editor, "VAFEdit"), QStringLiteral("1.07"));
        QCOMPARE(figure(editor, "TotalEdit"), QStringLiteral("107"));

        editor.countPage()->okButton()->click();
        // Moving the first characteristic by two steps raises the factor by 0.02, from 1.07 to
        // 1.09, and 100 x 1.09 = 109. Nothing is deleted, so the deleted figures stay 0.
        QCOMPARE(figure(editor, "VAFAfterEdit"), QStringLiteral("1.09"));
        QCOMPARE(figure(editor, "VAFEdit"), QStringLiteral("1.09"));
        QCOMPARE(totals(editor), (QStringList{"100", "100", "0", "109", "0", "109"}));
        // The confirmed choice counts as one change, which disables OK again and enables Save.
        QCOMPARE(m_fx->state().changeCount, 1);
        QVERIFY(!editor.countPage()->okButton()->isEnabled());
        QVERIFY(editor.commands().action(C::Save)->isEnabled());
    });
}

void TestCountPage::saveStoresUnconfirmedCharacteristics()
{
    addCount(1);
    test::InsertTrans(m_fx->db(), {1, 1, "Bulk load", 100});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        QAction *save = editor.commands().action(C::Save);
        QVERIFY(!save->isEnabled());
        // An unconfirmed choice does not move changeCount, yet Save still becomes enabled. This
        // shows only after the pending command update is flushed, which is why the flush comes
        // before the check.
        choose(editor.countPage()->characteristic(0), 2); // 3 -> 5, not confirmed
        QCOMPARE(m_fx->state().changeCount, 0);
        editor.session().flushCommandUpdate();
        QVERIFY(save->isEnabled());
        save->trigger();
        // VAF_1 stores characteristic index 0. Saving applies the unconfirmed 5, giving the 1.09
        // factor, and leaves nothing to confirm or to save.
        QCOMPARE(m_fx->Scalar("SELECT VAF_1 FROM CCounts WHERE Description = 'Count 1'").toInt(), 5);
        QCOMPARE(figure(editor, "VAFAfterEdit"), QStringLiteral("1.09"));
        QVERIFY(!save->isEnabled());
        QVERIFY(!editor.countPage()->okButton()->isEnabled());
    });
}

void TestCountPage::cancelRestoresCharacteristics()
{
    addCount(1);
    test::InsertTrans(m_fx->db(), {1, 1, "Bulk load", 100});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        // Characteristic index 13 corresponds to column VAF_14: the boxes count from 0 and the
        // columns count from 1.
        QComboBox *box = editor.countPage()->characteristic(13);
        choose(box, -3); // 3 -> 0
        QCOMPARE(box->currentText(), QStringLiteral("0"));
        editor.countPage()->cancelButton()->click();
        // Cancel restores both the box and the table value, so the total stays 107 and no change
        // is counted. The Cancel button is then disabled because there is nothing left to undo.
        QCOMPARE(box->currentText(), QStringLiteral("3"));
        QCOMPARE(editor.countTbl().intValue("VAF_14"), 3);
        QCOMPARE(figure(editor, "TotalEdit"), QStringLiteral("107"));
        QCOMPARE(m_fx->state().changeCount, 0);
        QVERIFY(!editor.countPage()->cancelButton()->isEnabled());
    });
}

void TestCountPage::copiedFromDetails_data()
{
    QTest::addColumn<int>("copyOf");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("description");
    QTest::newRow("derived") << 1 << "PAY" << "Count 1";
    QTest::newRow("not derived") << 0 << "" << "";
}

void TestCountPage::copiedFromDetails()
{
    QFETCH(int, copyOf);
    QFETCH(QString, system);
    QFETCH(QString, description);
    addCount(1);
    // Count 2 is of type "E" and is either derived from count 1 or not. A derived count shows the
    // source count's system and description, while one that is not derived shows both fields
    // empty. The creation date appears in the UK day/month order set in initTestCase.
    addCount(2, "E", copyOf);
    m_fx->OpenSaved(2);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        QCOMPARE(figure(editor, "OwnerSystemEdit"), system);
        QCOMPARE(figure(editor, "OwnerDescriptionEdit"), description);
        QCOMPARE(figure(editor, "CreatedDateEdit"), QStringLiteral("02/01/2024"));
    });
}

void TestCountPage::summaryRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::addColumn<QStringList>("expectedTotals");

    // An added input of 4 inside a group of a group and a deleted top-level
    // input of 3, at 1.07 after and 1.00 before. Rows that sort equal stay
    // in the order the walk met them: the deleted input comes first.
    const QStringList counted = {"7", "4", "3", "4", "3", "7"};
    QTest::newRow("type / change type")
        << 0 << 1 << "Summary - Type/Change Type"
        << QList<QStringList>{{"Transactions - External Input", "Del", "1", "3", "3.0"},
                              {"Transactions - External Input", "Add", "1", "4", "4.3"}}
        << counted;
    // At level 1 the breakdown names the group one level below the top, so New order appears as
    // its group "Orders" under "Trans.". The top-level deleted input appears as itself.
    QTest::newRow("breakdown +1")
        << 1 << 1 << "Summary - Breakdown +1 Level"
        << QList<QStringList>{{"Trans.", "Orders", "1", "4", "4.3"}, {"Trans. - EI", "Old entry", "1", "3", "3.0"}}
        << counted;
    // Two levels down reaches New order itself, so both rows name single transactions.
    QTest::newRow("breakdown +2")
        << 1 << 2 << "Summary - Breakdown +2 Level"
        << QList<QStringList>{{"Trans. - EI", "Old entry", "1", "3", "3.0"},
                              {"Trans. - EI", "New order", "1", "4", "4.3"}}
        << counted;
    QTest::newRow("type") << 2 << 1 << "Summary - Type"
                          << QList<QStringList>{{"Transactions - External Input", "2", "7", "7.3"}} << counted;
    QTest::newRow("change type") << 3 << 1 << "Summary - Change Type"
                                 << QList<QStringList>{{"Add", "1", "4", "4.3"}, {"Del", "1", "3", "3.0"}}
                                 << counted;
}

void TestCountPage::summaryRows()
{
    QFETCH(int, mode);
    QFETCH(int, level);
    QFETCH(QString, caption);
    QFETCH(QList<QStringList>, expected);
    QFETCH(QStringList, expectedTotals);
    addCount(1, "E");
    // Sales is a group that owns the group Orders, which owns the added input New order. Old entry
    // is a deleted input with no owner.
    test::InsertTrans(m_fx->db(), {1, 1, "Sales", 0, "G"});
    test::InsertTrans(m_fx->db(), {1, 2, "Orders", 0, "G", "A", 1});
    test::InsertTrans(m_fx->db(), {1, 3, "New order", 4, "I", "A", 2});
    test::InsertTrans(m_fx->db(), {1, 4, "Old entry", 3, "I", "D"});
    test::InsertFile(m_fx->db(), {1, 5, "Kept", 7, "I", "N"});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        editor.SetSummaryLevel(level);
        editor.SetSummaryMode(mode);
        QCOMPARE(editor.countPage()->summaryBox()->title(), caption);
        QCOMPARE(rows(editor.countPage()->summaryList()), expected);
        QCOMPARE(totals(editor), expectedTotals);
    });
}

void TestCountPage::adjustedTotalsExplainTheirProducts()
{
    addCount(1, "E");
    test::InsertTrans(m_fx->db(), {1, 1, "New order", 4, "I", "A"});
    test::InsertTrans(m_fx->db(), {1, 2, "Old entry", 3, "I", "D"});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        const auto tip = [&](const char *name) {
            auto *edit = editor.countPage()->findChild<QLineEdit *>(QString::fromLatin1(name));
            return edit ? edit->toolTip() : QStringLiteral("<missing>");
        };
        // Both parts are whole numbers, so the displayed totals show no sign of the 0.28 that the
        // tooltips reveal.
        QCOMPARE(totals(editor), (QStringList{"7", "4", "3", "4", "3", "7"}));
        QCOMPARE(tip("TotalAddChangeEdit"), QStringLiteral("4 x 1.07 = 4.28"));
        QCOMPARE(tip("TotalDeleteEdit"), QStringLiteral("3 x 1.00 = 3"));
        // The total's tooltip adds the untruncated parts, 4.28 + 3 = 7.28, while the field shows
        // the truncated 7.
        QCOMPARE(tip("TotalEdit"), QStringLiteral("4.28 + 3 = 7.28"));
    });
}

// Deleted items count at the factor before the project. With 0.95 against
// 1.07, and 30 deleted points, taking the wrong factor (42) or adding the
// two truncated parts (10 + 28) gives another total than the right 39.
void TestCountPage::deletedItemsTakeTheOldFactor()
{
    test::CountRow count(1, "PAY", "Payroll changes", "E");
    count.oldVaf = 0.95;
    test::InsertCount(m_fx->db(), count);
    // Added and modified rows make 10: New payment 4 plus the modified Employees file 6. Deleted
    // rows make 30: 6 + 4 + 15 + 5. The group and the unchanged Payment list add nothing, so the
    // unadjusted total is 40. Then 10 x 1.07 = 10.7 and 30 x 0.95 = 28.5, and their sum 39.2
    // truncates to 39.
    test::InsertTrans(m_fx->db(), {1, 1, "Payments", 0, "G", "N"});
    test::InsertTrans(m_fx->db(), {1, 2, "New payment", 4, "I", "A", 1});
    test::InsertTrans(m_fx->db(), {1, 3, "Old payment", 6, "I", "D", 1});
    test::InsertTrans(m_fx->db(), {1, 4, "Old enquiry", 4, "Q", "D", 1});
    test::InsertTrans(m_fx->db(), {1, 5, "Payment list", 5, "O", "N", 1});
    test::InsertFile(m_fx->db(), {1, 6, "Employees", 6, "E", "M"});
    test::InsertFile(m_fx->db(), {1, 7, "Old ledger", 15, "I", "D"});
    test::InsertFile(m_fx->db(), {1, 8, "Old rates", 5, "E", "D"});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        QCOMPARE(figure(editor, "VAFBeforeEdit"), QString("0.95"));
        QCOMPARE(figure(editor, "VAFAfterEdit"), QString("1.07"));
        QCOMPARE(totals(editor), (QStringList{"40", "10", "30", "10", "28", "39"}));
        editor.close();
    });
    // What the catalogue gets is the same figure.
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = 1").toInt(), 39);
}

void TestCountPage::enteringGeneralRefreshesOnlyWhenStale()
{
    addCount(1);
    test::InsertTrans(m_fx->db(), {1, 1, "Entry", 4});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        // SummaryRefreshed is counted from here on, so the refreshes made while opening the count
        // are not included.
        QSignalSpy refreshed(&editor.summary(), &TCountSummary::SummaryRefreshed);
        editor.pageControl()->setCurrentIndex(TMainForm::FilesPage);
        editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        editor.pageControl()->setCurrentIndex(TMainForm::FilesPage);
        editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        // With no change made, going back and forth between pages must not recompute the summary.
        QCOMPARE(refreshed.count(), 0);
        // Any posted change moves the counter, so the next entry refreshes.
        ++m_fx->state().changeCount;
        editor.pageControl()->setCurrentIndex(TMainForm::FilesPage);
        // Only the first entry to the General page after the change refreshes. Coming back from
        // the Analyser page with no new change does not refresh again.
        editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        QCOMPARE(refreshed.count(), 1);
        editor.pageControl()->setCurrentIndex(TMainForm::AnalyserPage);
        editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        QCOMPARE(refreshed.count(), 1);
    });
}

void TestCountPage::modeChangeOnTransactionsPage()
{
    addCount(1);
    test::InsertTrans(m_fx->db(), {1, 1, "Sales", 0, "G"});
    test::InsertTrans(m_fx->db(), {1, 2, "Order entry", 4, "I", "A", 1});
    test::InsertTrans(m_fx->db(), {1, 3, "Order list", 5, "O", "A", 1});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        TTransPage *page = editor.transPage();
        editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
        // Selects the Sales group, node id "1". Its totals tab lists its inputs and outputs by
        // type: 4 x 1.07 = 4.28 shows as 4.3, and 5 x 1.07 = 5.35 shows as 5.4.
        page->tree()->SelectNode(page->tree()->FindNodeById("1"));
        page->panelTabs()->setCurrentWidget(page->totalsTab());
        QCOMPARE(rows(page->totalsList()),
                 (QList<QStringList>{{"Trans. - EI", "Add", "1", "4", "4.3"}, {"Trans. - EO", "Add", "1", "5", "5.4"}}));

        QSignalSpy refreshed(&editor.summary(), &TCountSummary::SummaryRefreshed);
        // The summary button moves the mode on to the breakdown. The tab's list redraws with one
        // row per transaction and no change-type column, without refreshing the count page's
        // summary.
        editor.commands().summaryButton()->click(); // to the breakdown
        QCOMPARE(page->totalsList()->ColumnCaptions(), (QStringList{"Description", "Count", "UnAdj. FP", "Adj. FP"}));
        QCOMPARE(rows(page->totalsList()),
                 (QList<QStringList>{{"Order entry", "1", "4", "4.3"}, {"Order list", "1", "5", "5.4"}}));
        QCOMPARE(refreshed.count(), 0);
        // The count page's summary, stale since the mode change, refreshes once when the General
        // page is entered, and its caption follows the new mode.
        editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(editor.countPage()->summaryBox()->title(), QStringLiteral("Summary - Breakdown +1 Level"));
    });
}

void TestCountPage::modeCommandsKeepBothGroupsChecked()
{
    addCount(1);
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        TEditorCommands &c = editor.commands();
        QCOMPARE(c.CheckedMenuMode(), 0);
        QCOMPARE(c.CheckedMenuLevel(), 1);
        // Each click of the summary button moves the mode one step, 0 to 1 to 2 to 3 and back to
        // 0. The menu and button check marks must agree with the state after every click.
        for (int expected : {1, 2, 3, 0}) {
            c.summaryButton()->click();
            QCOMPARE(m_fx->state().summaryMode, expected);
            QCOMPARE(c.CheckedMenuMode(), expected);
            QCOMPARE(c.CheckedButtonMode(), expected);
        }
        for (int expected : {2, 3, 1}) {
            // The mode is set to Breakdown before each level click, so the caption names the
            // level: 1 to 2 to 3 and back to 1.
            editor.SetSummaryMode(int(SummaryMode::Breakdown));
            c.summaryLevelButton()->click();
            QCOMPARE(m_fx->state().summaryLevel, expected);
            QCOMPARE(c.CheckedMenuLevel(), expected);
            QCOMPARE(c.CheckedButtonLevel(), expected);
            QCOMPARE(editor.countPage()->summaryBox()->title(),
                     QStringLiteral("Summary - Breakdown +%1 Level").arg(expected));
        }
    });
}

void TestCountPage::sortSurvivesRefresh()
{
    addCount(1);
    test::InsertTrans(m_fx->db(), {1, 1, "Entry one", 4});
    test::InsertTrans(m_fx->db(), {1, 2, "Entry two", 3});
    test::InsertTrans(m_fx->db(), {1, 3, "Report", 5, "O"});
    test::InsertFile(m_fx->db(), {1, 4, "Customers", 7});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        TSummaryListView *list = editor.countPage()->summaryList();
        // Column 2 holds each row's count. Both entries are inputs added in the same way, so they
        // share one row with a count of 2, while the report and the file give rows of 1.
        const auto counts = [list] {
            QStringList out;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                out << list->topLevelItem(i)->text(2);
            return out;
        };
        // The first click sorts this column in descending order and the second in ascending order.
        list->HeaderClicked(2);
        QCOMPARE(counts(), (QStringList{"2", "1", "1"}));
        list->HeaderClicked(2);
        QCOMPARE(counts(), (QStringList{"1", "1", "2"}));
        // A refresh rebuilds the rows but must keep the column and order the user chose.
        editor.RefreshSummary();
        QCOMPARE(list->sortColumn(), 2);
        QCOMPARE(list->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(counts(), (QStringList{"1", "1", "2"}));
    });
}

void TestCountPage::overflow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rowsShown");
    QTest::addColumn<QString>("caption");
    // Only codes outside the vocabulary fill the small tables.
    QTest::newRow("type / change type reports and shows what it has")
        << 0 << QStringList{"error: Summary Overflow - Limit Exceeded"} << 20 << "Summary - Type/Change Type";
    QTest::newRow("type gives up silently, keeping the last summary")
        << 2 << QStringList{} << 1 << "Summary - Change Type";
}

void TestCountPage::overflow()
{
    QFETCH(int, mode);
    QFETCH(QStringList, messages);
    QFETCH(int, rowsShown);
    QFETCH(QString, caption);
    addCount(1);
    // Codes 'a' to 'u' give 21 files of 1 point each, every one with a different type.
    for (int i = 0; i < 21; ++i)
        test::InsertFile(m_fx->db(), {1, 100 + i, QStringLiteral("File %1").arg(i), 1, QString(QChar(u'a' + i))});
    m_fx->OpenSaved(1);
    // The state is set before Run, so the page first shows the change-type summary, in which all
    // 21 files fall into one row.
    m_fx->state().summaryMode = int(SummaryMode::ChangeType);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        TSummaryListView *list = editor.countPage()->summaryList();
        QCOMPARE(list->topLevelItemCount(), 1);
        editor.SetSummaryMode(mode);
        QCOMPARE(m_fx->dialogs.texts(), messages);
        QCOMPARE(list->topLevelItemCount(), rowsShown);
        QCOMPARE(editor.countPage()->summaryBox()->title(), caption);
        // In type/change type mode the unadjusted total counts only the 20 files that fit. In type
        // mode the earlier summary and its total of 21 remain.
        QCOMPARE(figure(editor, "TotalUnAEdit"), mode == 0 ? QStringLiteral("20") : QStringLiteral("21"));
        // Still drawn and answering clicks.
        QVERIFY(list->updatesEnabled());
        // A header click must still sort, which shows that the list was not left frozen after the
        // overflow.
        list->HeaderClicked(0);
        QCOMPARE(list->sortColumn(), 0);
    });
}

void TestCountPage::filteredFiguresAreBlue_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::newRow("filter on") << true;
    QTest::newRow("filter off") << false;
}

void TestCountPage::filteredFiguresAreBlue()
{
    QFETCH(bool, filtered);
    addCount(1);
    test::InsertTrans(m_fx->db(), {1, 1, "Entry", 4});
    m_fx->OpenSaved(1);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        // Every count opens unfiltered; the filter comes from its dialog.
        if (filtered) {
            // The watch answers the filter dialog when it opens modally: it ticks the Add change
            // type and confirms. fired() proves that the dialog really ran.
            auto watch = test::ModalWatch::Start(
                [](QWidget *modal) {
                    modal->findChild<QCheckBox *>(QStringLiteral("ChangeTypeAddCheckBox"))->click();
                    modal->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
                },
                QStringLiteral("TFormFilter"));
            editor.commands().action(TEditorCommands::ToolFilter)->trigger();
            QVERIFY(watch->fired());
            QVERIFY(m_fx->state().filterActive);
        }
        // Without a filter, the figures use the window's usual text colour, so the test does not
        // depend on the platform's palette.
        const QColor expected = filtered ? QColor(Qt::blue) : editor.palette().color(QPalette::WindowText);
        for (const char *name : {"TotalEdit", "TotalUnAEdit", "VAFAfterEdit", "VAFBeforeEdit"}) {
            auto *edit = editor.countPage()->findChild<QLineEdit *>(QString::fromLatin1(name));
            QVERIFY(edit);
            QCOMPARE(edit->palette().color(QPalette::Text), expected);
        }
        QCOMPARE(editor.countPage()->summaryList()->palette().color(QPalette::Text), expected);
        // The transaction tree shows the same blue only while the filter is on.
        QCOMPARE(editor.transPage()->tree()->FontColour() == QColor(Qt::blue), filtered);
        // The filter is switched off before the count's total is taken.
        editor.close();
    });
    // Checked after Run, once the close has finished, so the state read is the one the close left
    // behind.
    QVERIFY(!m_fx->state().filterActive);
}

QTEST_MAIN(TestCountPage)
#include "test_countpage.moc"
