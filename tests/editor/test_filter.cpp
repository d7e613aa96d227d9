/*
 * Checks the Filter Details dialog of the editor from end to end. Ticking change-type, complexity
 * or transaction-type boxes, or picking a file, builds SQL condition texts kept in the form's
 * FilterState. These narrow the transaction and file trees, the summary totals, the chart, exports
 * and report data, while the stored rows stay untouched. Every test seeds count 5 with
 * addPayrollEnhancement, opens it and works inside the fixture's Run. The modal dialog is driven
 * by a ModalWatch that is started before the command that opens it, and the editor's questions are
 * answered from a queue that cleanup checks for anything unexpected.
 */
#include "countfixture.h"
#include "editorfixture.h"
#include "modalwatch.h"

#include "analysis/analyserchart.h"
#include "analysis/fpchart.h"
#include "analysis/formfilter.h"
#include "analysis/countsummary.h"
#include "analysis/summarylistview.h"
#include "editor/countpage.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "editor/editorreport.h"
#include "editor/reportsource.h"
#include "report/countreportdata.h"
#include "editor/transpage.h"
#include "store/appstate.h"
#include "store/database.h"
#include "views/dbtreeview.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <numeric>

using namespace qm;
using C = TEditorCommands;

namespace {

// The exact text recorded when a filter change meets a busy report; "confirmation: " is the kind
// prefix that the dialog record adds to each text.
const QString kReportQuestion = QStringLiteral(
    "confirmation: Cannot add or remove a filter while preparing a report\n\nDo you want to stop the report ?\n\n"
    "Press \"Yes\" to stop the report and continue\n\nPress \"No\" to let the report complete");

// Walks every node of the tree's count tree, returning true at each one, and collects the names.
// The names are sorted so that comparisons ignore tree order and depth.
QStringList names(const TDBTreeView *tree)
{
    QStringList out;
    tree->countTree().Walk([&out](const CountNode &node, int) {
        out << node.info.name;
        return true;
    });
    out.sort();
    return out;
}

// What a user does in "Filter Details": clicks on boxes by name, perhaps a
// file chosen, then "OK" or the close box.
struct DialogActions
{
    // Object names of QCheckBoxes, clicked in this order; the same name twice ticks and then
    // clears a box.
    QStringList clicks;
    // Text of an entry in FilesComboBox; empty leaves the file choice as it is.
    QString file;
    // False closes the dialog with its close box instead of OK.
    bool ok = true;
};

} // namespace

class TestFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filterNarrowsTrees_data();
    void filterNarrowsTrees();
    void summaryAndTotalsFollowFilter();
    void closeBoxAppliesOnlyChanges_data();
    void closeBoxAppliesOnlyChanges();
    void filterOffWithoutFilterStoresPendingRow();
    void filterOffRenewsDialog();
    void reportQuestion_data();
    void reportQuestion();
    void savedTotalIsUnfiltered();
    void fileFilterSurvivesSave();
    void newCountStartsUnfiltered();
    void debugLabelShowsText();
    void renamedFileGivesNoFileCondition();
    void reportFollowsFilter();
    void reportInProgressIsAskedAbout();

private:
    void addPayrollEnhancement();
    // Only starts the watch: the caller must then open the dialog and check fired.
    std::shared_ptr<test::ModalWatch> Dialog(const DialogActions &actions);
    void Filter(const DialogActions &actions);
    // The form outlives each opening of the dialog, so its FilterState and boxes can be read after
    // the dialog has closed.
    TFormFilter *form() { return m_fx->editor().filterForm(); }

    std::unique_ptr<test::EditorFixture> m_fx;
};

void TestFilter::initTestCase()
{
    QVERIFY(test::HasRealFont());
}

void TestFilter::init()
{
    m_fx = std::make_unique<test::EditorFixture>();
}

void TestFilter::cleanup()
{
    // Guarded so that a test which failed before or during init does not dereference an empty
    // fixture.
    if (m_fx)
        QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    m_fx.reset();
}

// Count 5, an enhancement: two groups of items of every change type and
// complexity, one top-level inquiry, three files; "Employees" is read by
// "Add payment" and written by "Pay slip".
void TestFilter::addPayrollEnhancement()
{
    Database &db = m_fx->db();
    test::InsertCount(db, {5, "PAY", "Payroll enhancement", "E"});
    // Owner 0 puts a row at the top level; Payments (10) and Reports (13) are the groups holding
    // 11–12 and 14–15.
    const auto trans = [&db](int tag, const QString &name, double fp, const QString &type, const QString &change,
                             int owner, const QString &complexity) {
        test::TransRow row(5, tag, name, fp, type, change, owner);
        row.complexity = complexity;
        test::InsertTrans(db, row);
    };
    trans(10, "Payments", 0, "G", "A", 0, "0");
    trans(11, "Add payment", 6, "I", "A", 10, "3");
    trans(12, "Payment list", 5, "O", "M", 10, "2");
    trans(13, "Reports", 0, "G", "A", 0, "0");
    trans(14, "Pay slip", 4, "O", "A", 13, "1");
    trans(15, "Old report", 3, "Q", "D", 13, "1");
    trans(16, "Pay query", 3, "Q", "N", 0, "1");
    // Every file is seeded at complexity "1", so a complexity filter without "Low" drops all of
    // them.
    const auto file = [&db](int tag, const QString &name, double fp, const QString &type, const QString &change) {
        test::FileRow row(5, tag, name, fp, type, change);
        row.complexity = QStringLiteral("1");
        test::InsertFile(db, row);
    };
    file(20, "Employees", 7, "I", "M");
    file(21, "Tax rates", 5, "E", "A");
    file(22, "Archive", 7, "I", "D");
    // Tax rates is linked only to Payment list, on its output side; Archive has no links.
    test::InsertLink(db, {5, 20, 11, "I"});
    test::InsertLink(db, {5, 20, 14, "O"});
    test::InsertLink(db, {5, 21, 12, "O"});
}

std::shared_ptr<test::ModalWatch> TestFilter::Dialog(const DialogActions &actions)
{
    return test::ModalWatch::Start(
        [actions](QWidget *modal) {
            for (const QString &name : actions.clicks) {
                auto *box = modal->findChild<QCheckBox *>(name);
                QVERIFY2(box, qPrintable(name));
                box->click();
            }
            if (!actions.file.isEmpty()) {
                auto *list = modal->findChild<QComboBox *>(QStringLiteral("FilesComboBox"));
                const int index = list->findText(actions.file);
                QVERIFY(index >= 0);
                list->setCurrentIndex(index);
                // setCurrentIndex alone does not emit activated, which Qt sends only for user
                // choices, so the signal is emitted by hand as a click on the list would.
                emit list->activated(index);
            }
            if (actions.ok)
                modal->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
            else
                modal->close();
        },
        QStringLiteral("TFormFilter"));
}

void TestFilter::Filter(const DialogActions &actions)
{
    auto watch = Dialog(actions);
    // The dialog is modal, so trigger returns only after the watch has clicked and closed it.
    m_fx->editor().commands().action(C::ToolFilter)->trigger();
    // Fails when the command returned without ever showing the dialog.
    QVERIFY(watch->fired());
}

void TestFilter::filterNarrowsTrees_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("transText");
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QStringList>("transNodes");
    QTest::addColumn<QStringList>("fileNodes");

    const QStringList allTrans = {"Add payment", "Old report", "Pay query", "Pay slip",
                                  "Payment list", "Payments", "Reports"};
    const QStringList allFiles = {"Archive", "Employees", "Tax rates"};
    // Add and Modify with High gives the same text for both trees. Only Add payment (A, "3")
    // matches, its group Payments is kept above it, and no file is at "3".
    const QString amHigh = " and Change_Type in ('A','M') and Complexity in ('3')";
    QTest::newRow("added and modified, high")
        << QStringList{"ChangeTypeAddCheckBox", "ChangeTypeModifyCheckBox", "ComplexityHighCheckBox"} << QString()
        << amHigh << amHigh << QStringList{"Add payment", "Payments"} << QStringList{};
    // Every stored code passes, yet the filter counts as on.
    QTest::newRow("change type show all cleared")
        << QStringList{"ChangeTypeShowAllCheckBox"} << QString() << " and Change_Type in ('A','M','D','N')"
        << " and Change_Type in ('A','M','D','N')" << allTrans << allFiles;
    // "Reports" holds no input anywhere below it; files are not touched.
    QTest::newRow("input only") << QStringList{"TransTypeInputCheckBox"} << QString() << " and Type in ('I')"
                                << QString() << QStringList{"Add payment", "Payments"} << allFiles;
    // Picking Employees adds a subquery on FilesLink for file tag 20 in count 5, which keeps
    // transactions 11 and 14 on either side and their groups. The file tree gets no condition.
    QTest::newRow("file on either side")
        << QStringList{} << "Employees"
        << " and Tag in (Select Trans_Tag from FilesLink where Count_Id = 5 and File_Tag = 20)" << QString()
        << QStringList{"Add payment", "Pay slip", "Payments", "Reports"} << allFiles;
    // Two clicks on one box cancel out, and the "**Show All**" entry adds no file condition, so
    // both texts stay empty and the filter is off.
    QTest::newRow("ticked and cleared again") << QStringList{"ChangeTypeAddCheckBox", "ChangeTypeAddCheckBox"}
                                              << "**Show All**" << QString() << QString() << allTrans << allFiles;
}

void TestFilter::filterNarrowsTrees()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, file);
    QFETCH(QString, transText);
    QFETCH(QString, fileText);
    QFETCH(QStringList, transNodes);
    QFETCH(QStringList, fileNodes);
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    TMainForm &editor = m_fx->editor();
    // Every stored item, to see that filtering writes nothing.
    const auto stored = [this] {
        QStringList items;
        QSqlQuery q = m_fx->db().exec("SELECT Tag, Change_Type, FP_Val, Description FROM Trans UNION ALL "
                                      "SELECT Tag, Change_Type, FP_Val, Description FROM Files ORDER BY 1");
        while (q.next())
            items << q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
        return items.join(',');
    };
    QString storedBefore;
    m_fx->Run([&] {
        storedBefore = stored();
        QVERIFY(!storedBefore.isEmpty());
        Filter({clicks, file, true});
        const FilterState &state = form()->filter();
        QCOMPARE(state.transFilterText, transText);
        QCOMPARE(state.fileFilterText, fileText);
        // The filter counts as on exactly when the transaction text is non-empty. The file text
        // can be empty while the filter is on, as in the input-only and file-chosen rows.
        const bool on = !transText.isEmpty();
        QCOMPARE(m_fx->state().filterActive, on);
        QCOMPARE(names(editor.transPage()->tree()), transNodes);
        QCOMPARE(names(editor.filesPage()->tree()), fileNodes);
        QCOMPARE(editor.statusPanel(1)->text(), on ? QString("Filter On") : QString());
        QCOMPARE(editor.transPage()->tree()->FilterOn(), on);
        QCOMPARE(editor.transPage()->tree()->FontColour() == QColor(Qt::blue), on);
        QCOMPARE(editor.commands().action(C::ToolFilterOff)->isEnabled(), on);
        // "Show All" ticked exactly when no code box of its group is.
        for (const TFormFilter::Group *group :
             {&form()->changeGroup(), &form()->complexityGroup(), &form()->typeGroup()}) {
            bool any = false;
            for (const QCheckBox *box : group->codes)
                any = any || box->isChecked();
            QCOMPARE(group->showAll->isChecked(), !any);
        }
    });
    // The stored rows are never touched by a filter.
    QCOMPARE(stored(), storedBefore);
}

void TestFilter::summaryAndTotalsFollowFilter()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    TMainForm &editor = m_fx->editor();
    // Taken before Run; these are the count page's own widgets, so their texts follow every later
    // change.
    const SummaryDisplays shown = editor.countPage()->Displays();
    m_fx->Run([&] {
        // A 6 + 4 + 5, M 5 + 7, D 3 + 7: (27 x 1.07) + 10 = 38.89.
        QCOMPARE(shown.totalAdjusted->text(), QString("38"));
        Filter({{"ChangeTypeAddCheckBox"}, {}, true});
        // A only: 15 x 1.07 = 16.05.
        QCOMPARE(shown.totalUnadjusted->text(), QString("15"));
        QCOMPARE(shown.totalDeleted->text(), QString("0"));
        QCOMPARE(shown.totalAdjusted->text(), QString("16"));
        // Either palette role may carry the blue, so the check accepts both.
        QCOMPARE(shown.totalAdjusted->palette().color(QPalette::Text) == QColor(Qt::blue)
                     || shown.totalAdjusted->palette().color(QPalette::WindowText) == QColor(Qt::blue),
                 true);
        // Added inputs, added outputs, added interface files.
        QCOMPARE(shown.summaryList->topLevelItemCount(), 3);
        // The chart draws the filtered summary: one slice a row, unadjusted points.
        const auto chartValues = [&] {
            // The chart is read on the analyser page, and the page is switched back so the rest of
            // the test sees the general page.
            editor.pageControl()->setCurrentIndex(TMainForm::AnalyserPage);
            const QList<double> values = editor.analyserChart()->chart()->SeriesValues();
            editor.pageControl()->setCurrentIndex(TMainForm::GeneralPage);
            return values;
        };
        const QList<double> filtered = chartValues();
        QCOMPARE(filtered.size(), 3);
        QCOMPARE(std::accumulate(filtered.begin(), filtered.end(), 0.0), 15.0);
        editor.commands().action(C::ToolFilterOff)->trigger();
        const QList<double> whole = chartValues();
        QCOMPARE(whole.size(), shown.summaryList->topLevelItemCount());
        // 37 is every stored point, 40, less the 3 of the unchanged "N" query: 15 added + 12
        // modified + 10 deleted, unadjusted.
        QCOMPARE(std::accumulate(whole.begin(), whole.end(), 0.0), 37.0);
        QCOMPARE(m_fx->state().filterActive, false);
        QCOMPARE(shown.totalAdjusted->text(), QString("38"));
        QCOMPARE(editor.statusPanel(1)->text(), QString());
        QCOMPARE(editor.transPage()->tree()->FontColour() == QColor(Qt::blue), false);
        QCOMPARE(names(editor.transPage()->tree()).size(), 7);
    });
}

void TestFilter::closeBoxAppliesOnlyChanges_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("ok");
    // Number of SummaryRefreshed signals that the second opening should cause: OK applies even
    // when nothing changed, while the close box applies only after a change.
    QTest::addColumn<int>("rebuilds");
    QTest::newRow("close box, nothing changed") << QStringList{} << false << 0;
    QTest::newRow("OK, nothing changed") << QStringList{} << true << 1;
    QTest::newRow("close box after a change") << QStringList{"ComplexityLowCheckBox"} << false << 1;
}

void TestFilter::closeBoxAppliesOnlyChanges()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, ok);
    QFETCH(int, rebuilds);
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    m_fx->Run([&] {
        // The first opening renews the dialog for the count, which counts
        // as a change: get past it first.
        Filter({{}, {}, false});
        QSignalSpy spy(&m_fx->editor().summary(), &TCountSummary::SummaryRefreshed);
        Filter({clicks, {}, ok});
        QCOMPARE(int(spy.count()), rebuilds);
        // The flag is cleared after each opening, whether it was applied or not, so the next
        // opening starts from no change.
        QCOMPARE(form()->filter().filterChanged, false);
    });
}

void TestFilter::filterOffWithoutFilterStoresPendingRow()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
        // Tag 16 is Pay query, at the top level; its name is edited but not stored before
        // FilterOff.
        editor.transPage()->tree()->SelectNode(editor.transPage()->tree()->FindNodeById("16"));
        QLineEdit *name = editor.transPage()->nameEdit();
        name->selectAll();
        QTest::keyClicks(name, "Pay enquiry");
        QSignalSpy spy(&editor.summary(), &TCountSummary::SummaryRefreshed);
        // The button is off without a filter; the command itself is safe.
        editor.FilterOff();
        QCOMPARE(int(spy.count()), 0);
        QCOMPARE(m_fx->state().filterActive, false);
    });
    // Read after Run returns: the typed name reached the Trans table even though no filter was on
    // to remove.
    QCOMPARE(m_fx->Scalar("SELECT Description FROM Trans WHERE Tag = 16").toString(), QString("Pay enquiry"));
    // Closing asked to save the stored edit; the scripted answer was none.
}

void TestFilter::filterOffRenewsDialog()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    m_fx->Run([&] {
        // Delete box plus the Employees file; both choices should still be in the dialog when it
        // opens again.
        Filter({{"ChangeTypeDeleteCheckBox"}, "Employees", true});
        QVERIFY(m_fx->state().filterActive);
        // The dialog keeps the filter in force between openings.
        Filter({{}, {}, false});
        // codes[2] is the Delete box (codes[0] is Add, as reportQuestion shows).
        QVERIFY(form()->changeGroup().codes[2]->isChecked());
        QCOMPARE(form()->fileList()->currentText(), QString("Employees"));
        m_fx->editor().commands().action(C::ToolFilterOff)->trigger();
        // Filter Off only marks the dialog; the boxes are cleared the next time it opens.
        QVERIFY(form()->filter().filterResetPending);
        // At its next opening it shows no filter.
        Filter({{}, {}, false});
        QVERIFY(!form()->changeGroup().codes[2]->isChecked());
        QVERIFY(form()->changeGroup().showAll->isChecked());
        QCOMPARE(form()->fileList()->currentIndex(), 0);
        // Three files plus the "**Show All**" entry at index 0.
        QCOMPARE(form()->fileList()->count(), 4);
        QCOMPARE(m_fx->state().filterActive, false);
    });
}

void TestFilter::reportQuestion_data()
{
    QTest::addColumn<bool>("filterOff");
    QTest::addColumn<bool>("stop");
    QTest::newRow("Filter, No") << false << false;
    QTest::newRow("Filter, Yes") << false << true;
    QTest::newRow("Filter Off, No") << true << false;
    QTest::newRow("Filter Off, Yes") << true << true;
}

void TestFilter::reportQuestion()
{
    QFETCH(bool, filterOff);
    QFETCH(bool, stop);
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    TMainForm &editor = m_fx->editor();
    int cancelled = 0;
    // Counts cancellations in place of stopping a real report, so the test can see whether "Yes"
    // reached it.
    editor.setCancelReport([&cancelled] { ++cancelled; });
    m_fx->Run([&] {
        Filter({{"ChangeTypeAddCheckBox"}, {}, true});
        const QStringList before = names(editor.transPage()->tree());
        // Set by hand so that the filter command finds a report in progress without one running.
        m_fx->state().reportBusy = true;
        m_fx->dialogs.queueAnswer(stop ? MessageAnswer::Yes : MessageAnswer::No);
        // "Yes" goes on: the dialog comes up and takes the Delete box too.
        auto watch = stop && !filterOff ? Dialog({{"ChangeTypeDeleteCheckBox"}, {}, true}) : nullptr;
        editor.commands().action(filterOff ? C::ToolFilterOff : C::ToolFilter)->trigger();
        QCOMPARE(m_fx->dialogs.texts(), QStringList{kReportQuestion});
        QCOMPARE(cancelled, stop ? 1 : 0);
        // "Yes" stops the report and clears the busy flag, while "No" leaves both the report and
        // the flag as they were.
        QCOMPARE(m_fx->state().reportBusy, !stop);
        if (!stop) {
            // Filter, trees and dialog as they were.
            QVERIFY(m_fx->state().filterActive);
            QCOMPARE(names(editor.transPage()->tree()), before);
            QVERIFY(form()->changeGroup().codes[0]->isChecked());
            QCOMPARE(form()->filter().transFilterText, QString(" and Change_Type in ('A')"));
        } else if (filterOff) {
            QVERIFY(!m_fx->state().filterActive);
            QCOMPARE(names(editor.transPage()->tree()).size(), 7);
        } else {
            QVERIFY(watch->fired());
            // With "Yes" the dialog opened after all and took the Delete box, so the condition now
            // holds both codes.
            QCOMPARE(form()->filter().transFilterText, QString(" and Change_Type in ('A','D')"));
        }
        m_fx->state().reportBusy = false;
    });
}

void TestFilter::savedTotalIsUnfiltered()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    TMainForm &editor = m_fx->editor();
    // The answer to the save question that closing raises, queued before Run.
    m_fx->dialogs.queueAnswer(MessageAnswer::No);
    int savedId = 0;
    m_fx->Run([&] {
        Filter({{"ChangeTypeAddCheckBox"}, {}, true});
        QCOMPARE(editor.countPage()->Displays().totalAdjusted->text(), QString("16"));
        // The exported COUNT line carries the whole count's total, as its rows do.
        auto exported = test::ModalWatch::Start(
            [](QWidget *modal) {
                for (QRadioButton *button : modal->findChildren<QRadioButton *>())
                    if (button->text() == "Clipboard")
                        button->click();
                modal->findChild<QPushButton *>("OKButton")->click();
            },
            "TExportForm");
        editor.commands().action(C::ExportData)->trigger();
        QVERIFY(exported->fired());
        // The first CRLF-separated line of the clipboard holds the COUNT line; its third field
        // from the end is the total, 38, not the filtered 16.
        QCOMPARE(QGuiApplication::clipboard()->text().section("\r\n", 0, 0).section(',', -3, -3), QString("38"));
        // A change, saved while the filter is on.
        editor.countPage()->nameEdit()->selectAll();
        QTest::keyClicks(editor.countPage()->nameEdit(), "Payroll phase 2");
        editor.countPage()->okButton()->click();
        // Saving gives the count a new id (checked below to differ from 5), which is read back
        // straight after.
        editor.commands().action(C::Save)->trigger();
        savedId = m_fx->state().currentCountId;
        // The stored total is the unfiltered 38 even though the screen shows 16.
        QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = ?", {savedId}).toInt(), 38);
        // A later edit thrown away at closing.
        editor.countPage()->nameEdit()->selectAll();
        QTest::keyClicks(editor.countPage()->nameEdit(), "Payroll phase 3");
        editor.countPage()->okButton()->click();
        // The phase 3 edit is pending at close; the queued "No" discards it, so the saved name
        // stays "Payroll phase 2".
        editor.close();
    });
    QCOMPARE(m_fx->dialogs.texts(), QStringList{"confirmation: Save Changes to Count?"});
    QVERIFY(savedId != 5);
    QCOMPARE(m_fx->Scalar("SELECT Description FROM CCounts WHERE Id = ?", {savedId}).toString(),
             QString("Payroll phase 2"));
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = ?", {savedId}).toInt(), 38);
    QCOMPARE(m_fx->state().filterActive, false);
}

void TestFilter::fileFilterSurvivesSave()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    TMainForm &editor = m_fx->editor();
    m_fx->Run([&] {
        Filter({{}, "Employees", true});
        editor.countPage()->nameEdit()->selectAll();
        QTest::keyClicks(editor.countPage()->nameEdit(), "Payroll phase 2");
        editor.countPage()->okButton()->click();
        editor.commands().action(C::Save)->trigger();
        const int id = m_fx->state().currentCountId;
        // The file condition names the count by its new number.
        QVERIFY(form()->filter().transFilterText.contains(QStringLiteral("Count_Id = %1 ").arg(id)));
        // Rebuilt from the rewritten condition: the same four transactions that the Employees file
        // filter gave for count 5.
        editor.RebuildTrees();
        QCOMPARE(names(editor.transPage()->tree()), (QStringList{"Add payment", "Pay slip", "Payments", "Reports"}));
    });
}

void TestFilter::newCountStartsUnfiltered()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    m_fx->Run([&] {
        Filter({{"ChangeTypeAddCheckBox"}, "Employees", true});
        m_fx->editor().close();
    });
    // Closed with the filter on: it went off before the total was stored.
    QCOMPARE(m_fx->state().filterActive, false);
    // The stored total is the unfiltered 38 although the filter was on at closing.
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = 5").toInt(), 38);
    // A new count of type "B" opens in the same editor.
    m_fx->CreateNew("B");
    // Queued before Run so that the question raised inside it is answered "No".
    m_fx->dialogs.queueAnswer(MessageAnswer::No);
    m_fx->Run([&] {
        // The reset mark carries over to the new count, with the texts already empty and the
        // status panel blank.
        QVERIFY(form()->filter().filterResetPending);
        QCOMPARE(form()->filter().transFilterText, QString());
        QCOMPARE(form()->filter().filterFileName, QString());
        QCOMPARE(m_fx->editor().statusPanel(1)->text(), QString());
        Filter({{}, {}, false});
        // Renewed for the new count: no files, every group on "Show All".
        QCOMPARE(form()->fileList()->count(), 1);
        QVERIFY(form()->changeGroup().showAll->isChecked());
        m_fx->editor().close();
    });
}

void TestFilter::debugLabelShowsText()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    // Read when the dialog opens, so it is set before OpenFilter.
    m_fx->state().debug = true;
    m_fx->Run([&] {
        bool shown = false;
        auto watch = test::ModalWatch::Start(
            [&shown](QWidget *modal) {
                shown = modal->findChild<QLabel *>("DebugLabel")->isVisible();
                modal->findChild<QCheckBox *>("TransTypeOutputCheckBox")->click();
                modal->findChild<QPushButton *>("OkButton")->click();
            },
            "TFormFilter");
        m_fx->editor().OpenFilter();
        QVERIFY(watch->fired());
        QVERIFY(shown);
        // The label shows the transaction condition built by the Output click.
        QCOMPARE(form()->debugLabel()->text(), QString(" and Type in ('O')"));
        m_fx->editor().close();
    });
    // Without the flag the label stays hidden.
    m_fx->state().debug = false;
    // Opened again so that the dialog is built with the flag now false.
    m_fx->OpenSaved(5);
    m_fx->Run([&] {
        bool shown = true;
        auto watch = test::ModalWatch::Start(
            [&shown](QWidget *modal) {
                shown = modal->findChild<QLabel *>("DebugLabel")->isVisible();
                modal->close();
            },
            "TFormFilter");
        m_fx->editor().OpenFilter();
        QVERIFY(watch->fired());
        QVERIFY(!shown);
    });
}

void TestFilter::renamedFileGivesNoFileCondition()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    m_fx->Run([&] {
        Filter({{"ChangeTypeAddCheckBox"}, "Employees", true});
        QCOMPARE(form()->filter().filterFileTag, 20);
        // Renamed since the list was filled: the choice no longer names a file.
        m_fx->db().exec("UPDATE Files SET Description = 'Staff' WHERE Tag = 20");
        // Reopened and applied with no clicks: the name is kept, but the tag drops to 0 and the
        // file condition goes, leaving only the change-type text.
        Filter({{}, {}, true});
        QCOMPARE(form()->filter().filterFileName, QString("Employees"));
        QCOMPARE(form()->filter().filterFileTag, 0);
        QCOMPARE(form()->filter().transFilterText, QString(" and Change_Type in ('A')"));
        // Added items only: the two added groups and their added children, with no file condition
        // narrowing them further.
        QCOMPARE(names(m_fx->editor().transPage()->tree()),
                 (QStringList{"Add payment", "Pay slip", "Payments", "Reports"}));
        m_fx->editor().close();
    });
}

void TestFilter::reportFollowsFilter()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    m_fx->Run([&] {
        Filter({{"ChangeTypeAddCheckBox"}, {}, true});
        // Built from the editor's session and pages, the same source a report is made from.
        const report::CountReportData data = ReportDataFromEditor(m_fx->editor().session(), m_fx->editor().Pages());
        // Every page carries the mark; the figures and items are the filtered ones.
        QVERIFY(data.filterActive);
        QCOMPARE(data.totals.adjustedTotal, QString("16"));
        QStringList items;
        for (const report::ReportNode &node : data.transactions)
            items << node.description;
        for (const report::ReportNode &node : data.files)
            items << node.description;
        items.sort();
        // The four added transactions plus Tax rates, the one added file.
        QCOMPARE(items, (QStringList{"Add payment", "Pay slip", "Payments", "Reports", "Tax rates"}));
        m_fx->editor().FilterOff();
        QVERIFY(!ReportDataFromEditor(m_fx->editor().session(), m_fx->editor().Pages()).filterActive);
    });
}

void TestFilter::reportInProgressIsAskedAbout()
{
    addPayrollEnhancement();
    m_fx->OpenSaved(5);
    // Removed with its contents when the test ends, so the PDF is checked before then.
    QTemporaryDir out;
    m_fx->Run([&] {
        TMainForm &editor = m_fx->editor();
        Filter({{"ChangeTypeAddCheckBox"}, {}, true});
        // Answers the file-name question that the PDF export asks.
        m_fx->dialogs.queueFile(out.filePath("payroll.pdf"));
        // The export is still running when trigger returns, which is the busy state the filter
        // command must ask about.
        editor.report().exportPdfAction()->trigger();
        QVERIFY(editor.IsReportBusy());
        // "No" lets the report go on and leaves the filter as it was.
        m_fx->dialogs.queueAnswer(MessageAnswer::No);
        editor.commands().action(C::ToolFilterOff)->trigger();
        QCOMPARE(m_fx->dialogs.texts().last(), kReportQuestion);
        QVERIFY(m_fx->state().filterActive);
        QVERIFY(editor.IsReportBusy());
        // Waits up to 20 seconds for the report to finish before closing the editor.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.IsReportBusy(), 20000);
        editor.close();
    });
    // The report that "No" let run has written its file.
    QVERIFY(QFileInfo::exists(out.filePath("payroll.pdf")));
}

QTEST_MAIN(TestFilter)
#include "test_filter.moc"
