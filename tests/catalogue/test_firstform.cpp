/*
 * Tests the catalogue's main form: the count tree and its details panel, tree navigation,
 * deleting, opening and creating counts, the system filter, menu access keys, the compare window
 * and the delete question's default button. Each test builds a CatalogueFixture, inserts counts,
 * shows the form and drives it through actions found by caption, key presses or mouse clicks. The
 * fixture records dialog texts and queued answers and runs the f.editor callback in place of the
 * count editor. That callback inspects AppState and the working tables, and may save, before
 * control returns to the form.
 */
#include "cataloguefixture.h"

#include "analysis/compareform.h"
#include "catalogue/countdetails.h"
#include "modalwatch.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "views/dockpanel.h"
#include "views/widgetdialogservice.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QTreeWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QMenu>
#include <QtTest>

#include <optional>

using namespace qm;

namespace {

// Two families across two systems; count 6 belongs to PAY but was derived
// from an HR count, and count 4 is read-only.
void insertFamilies(test::CatalogueFixture &f)
{
    test::InsertCount(f.db(), {1, "HR", "Alpha base", "B", 0, 100});
    test::InsertCount(f.db(), {2, "HR", "Bravo enhancement", "E", 1, 10});
    test::InsertCount(f.db(), {3, "HR", "Charlie enhancement", "E", 1, 20});
    // The status "R" marks count 4 read-only: the details panel shows "Read-Only" and the delete
    // command refuses it.
    test::CountRow readOnly{4, "HR", "Delta base", "B", 2, 110};
    readOnly.status = "R";
    test::InsertCount(f.db(), readOnly);
    test::InsertCount(f.db(), {5, "PAY", "Echo payroll", "B", 0, 300});
    test::InsertCount(f.db(), {6, "PAY", "Foxtrot payroll change", "E", 1, 30});
}

// Each level of the tree indents two spaces. Count 4 sits under 2, its parent, and count 6 sits
// under count 1 although its system is PAY.
const QStringList kFullTree = {
    "Alpha base {100 FPs}",
    "  Bravo enhancement {10 FPs}",
    "    Delta base {110 FPs}",
    "  Charlie enhancement {20 FPs}",
    "  Foxtrot payroll change {30 FPs}",
    "Echo payroll {300 FPs}",
};

QString field(TFirstForm &form, const char *name)
{
    // "<missing>" makes a comparison fail with a readable value when no line edit has that object
    // name.
    auto *edit = form.countDetails()->findChild<QLineEdit *>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<missing>");
}

// Keys of the nodes a user can see, top to bottom.
QStringList visibleKeys(TDBTreeView *tree)
{
    QStringList keys;
    // nodeBelow follows the visible order, so the children of a collapsed node are skipped.
    for (CountNode *i = tree->topLevelNode(0); i; i = tree->nodeBelow(i))
        keys << i->info.key;
    return keys;
}

void chooseSystem(TFirstForm &form, const QString &system)
{
    QComboBox *box = form.systemFilter();
    const int index = box->findText(system);
    QVERIFY(index >= 0);
    // setCurrentIndex does not emit activated, so it is emitted here as a user's choice would emit
    // it.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestFirstForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void treeShowsFamiliesAndTheSelectedCount();
    void emptyDatabaseDisablesCountCommands();
    void navigation_data();
    void navigation();
    void deleteCount_data();
    void deleteCount();
    void openCount_data();
    void openCount();
    void newCount_data();
    void newCount();
    void exitFromTheEditorClosesTheCatalogue();
    void systemFilter();
    void debugShortcutTogglesTheFlag();
    void everyMenuItemHasItsOwnKey();
    void compareCounts();
    void cautiousQuestionDefaultsToCancel();
};

void TestFirstForm::initTestCase()
{
    QVERIFY(test::HasRealFont());
}

void TestFirstForm::treeShowsFamiliesAndTheSelectedCount()
{
    test::CatalogueFixture f;
    QVERIFY(f.started);
    insertFamilies(f);
    // A count whose parent was never recorded still belongs in the tree,
    // and must not hide the others.
    test::InsertCount(f.db(), {7, "PAY", "Golf imported", "B", 0, 5});
    // With its parent id set to NULL, count 7 must appear as a root of its own.
    f.db().exec("UPDATE CCounts SET Copy_Count_Id = NULL WHERE Id = 7");
    TFirstForm &form = f.show();

    QStringList expected = kFullTree;
    // Index 6 puts the orphan after Echo payroll, at the end of the tree.
    expected.insert(6, "Golf imported {5 FPs}");
    QCOMPARE(f.treeLines(), expected);
    QCOMPARE(f.selectedKey(), QString("1"));

    TDBTreeView *tree = form.countTree();
    // Base counts, whether read-only or not, share one image; an enhancement has a different one.
    const int baseImage = tree->NodeImage(tree->FindNodeById("1"));
    QCOMPARE(tree->NodeImage(tree->FindNodeById("4")), baseImage);
    QVERIFY(tree->NodeImage(tree->FindNodeById("2")) != baseImage);

    QCOMPARE(field(form, "SystemText"), QString("HR"));
    QCOMPARE(field(form, "DescriptionText"), QString("Alpha base"));
    QCOMPARE(field(form, "CountIdText"), QString("C00000001"));
    QCOMPARE(field(form, "TypeText"), QString("Base Count"));
    QCOMPARE(field(form, "StatusText"), QString());
    QCOMPARE(field(form, "TotalText"), QString("100"));
    QCOMPARE(field(form, "CreatedText"), QString("02/01/2024"));
    QCOMPARE(field(form, "UpdatedText"), QString("02/01/2024"));

    f.select(4);
    QCOMPARE(field(form, "DescriptionText"), QString("Delta base"));
    QCOMPARE(field(form, "CountIdText"), QString("C00000004"));
    QCOMPARE(field(form, "StatusText"), QString("Read-Only"));
    f.select(2);
    QCOMPARE(field(form, "TypeText"), QString("Enhancement"));
    // A large font (or scale) must not clip the type or the status mark.
    QFont large = form.countDetails()->font();
    large.setPointSize(large.pointSize() * 2);
    form.countDetails()->setFont(large);
    // For each selection the text plus a 4-pixel margin must fit the field's width at double the
    // point size.
    for (const int id : {1, 2, 4}) {
        f.select(id);
        QApplication::processEvents();
        for (const char *name : {"TypeText", "StatusText"}) {
            auto *edit = form.countDetails()->findChild<QLineEdit *>(QString::fromLatin1(name));
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) + 4 <= edit->width(),
                     qPrintable(edit->text() + QStringLiteral(" clipped")));
        }
    }
    QCOMPARE(form.countPanel()->isFloating(), false);
    QVERIFY(form.countPanel()->IsPanelVisible());
    // The status bar says which database the counts come from.
    QCOMPARE(form.databasePanel()->text(), "Database: " + QDir::toNativeSeparators(f.dir.path()));
}

void TestFirstForm::emptyDatabaseDisablesCountCommands()
{
    test::CatalogueFixture f;
    TFirstForm &form = f.show();
    QCOMPARE(form.countTree()->topLevelNodeCount(), 0);
    QVERIFY(!f.enabled("Delete Count"));
    QVERIFY(!f.enabled("Previous Count"));
    QVERIFY(!f.enabled("Next Count"));
    QCOMPARE(field(form, "DescriptionText"), QString());
    // Nothing to act on: the commands leave the empty database alone.
    form.action("&Open...")->trigger();
    form.action("Collapse All")->trigger();
    QCOMPARE(f.editorRuns, 0);
    QVERIFY(f.dialogs.prompts().isEmpty());
}

void TestFirstForm::navigation_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");

    // all is the tree's top-to-bottom order with every node expanded; bravoClosed hides 4 under
    // the collapsed 2.
    const QStringList all = {"1", "2", "4", "3", "6", "5"};
    const QStringList bravoClosed = {"1", "2", "3", "6", "5"};
    // With the last node selected, Next is disabled and Previous is enabled.
    QTest::newRow("last node") << 5 << QStringList() << all << "5" << true << false;
    QTest::newRow("previous") << 3 << QStringList{"Previous Count"} << all << "4" << true << true;
    QTest::newRow("next") << 4 << QStringList{"Next Count"} << all << "3" << true << true;
    // Collapsing hides the selected 4, so the selection moves to its root 1, where Previous is
    // disabled.
    QTest::newRow("collapse all moves the selection to its root")
        << 4 << QStringList{"Collapse All"} << QStringList{"1", "5"} << "1" << false << true;
    QTest::newRow("collapse selected one level")
        << 2 << QStringList{"Collapse Selected (-1)"} << bravoClosed << "2" << true << true;
    // One level of expansion after collapsing opens the roots but not 2, so 4 stays hidden.
    QTest::newRow("expand all one level")
        << 5 << QStringList{"Collapse All", "Expand All (+1)"} << bravoClosed << "5" << true << false;
    // The selection moved to 1 by the collapse stays there after the full expansion.
    QTest::newRow("expand all") << 3 << QStringList{"Collapse All", "Expand All"} << all << "1" << false << true;
}

void TestFirstForm::navigation()
{
    QFETCH(int, selected);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, visible);
    QFETCH(QString, selectedAfter);
    QFETCH(bool, previous);
    QFETCH(bool, next);

    test::CatalogueFixture f;
    insertFamilies(f);
    TFirstForm &form = f.show();
    f.select(selected);
    for (const QString &caption : commands) {
        QAction *a = form.action(caption);
        QVERIFY2(a, qPrintable(caption));
        a->trigger();
    }
    QCOMPARE(visibleKeys(form.countTree()), visible);
    QCOMPARE(f.selectedKey(), selectedAfter);
    QCOMPARE(f.enabled("Previous Count"), previous);
    QCOMPARE(f.enabled("Next Count"), next);
    // The panel follows the selection.
    QCOMPARE(f.data->catalogueCursor().text("Id"), selectedAfter);
}

void TestFirstForm::deleteCount_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("held"); // another process holds the write lock

    // The read-only count is refused with an error and no question.
    QTest::newRow("read-only count is refused")
        << 4 << MessageAnswer::Ok
        << QStringList{"error: Count is marked as Read-Only - Delete not allowed"} << kFullTree << false;
    QTest::newRow("cancelled")
        << 3 << MessageAnswer::Cancel
        << QStringList{"warning: This will permanently delete the Count Charlie enhancement, "
                       "Are you sure you want to proceed ?"}
        << kFullTree << false;
    // With the lock held, the confirmed delete fails with the busy error and the tree keeps every
    // count.
    QTest::newRow("another writer holds the database")
        << 3 << MessageAnswer::Ok
        << QStringList{"warning: This will permanently delete the Count Charlie enhancement, "
                       "Are you sure you want to proceed ?",
                       "error: The database is busy: another program is writing to it.\n"
                       "The count was not deleted; try again in a moment."}
        << kFullTree << true;
    // Deleting 2 moves its child 4 to the top level, after the Alpha family and before Echo
    // payroll.
    QTest::newRow("derived counts become roots")
        << 2 << MessageAnswer::Ok
        << QStringList{"warning: This will permanently delete the Count Bravo enhancement, "
                       "Are you sure you want to proceed ?"}
        << QStringList{"Alpha base {100 FPs}", "  Charlie enhancement {20 FPs}",
                       "  Foxtrot payroll change {30 FPs}", "Delta base {110 FPs}", "Echo payroll {300 FPs}"}
        << false;
}

void TestFirstForm::deleteCount()
{
    QFETCH(int, selected);
    QFETCH(MessageAnswer, answer);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, tree);
    QFETCH(bool, held);

    test::CatalogueFixture f;
    insertFamilies(f);
    // One input row for the chosen count, so the test can show that a delete removes child rows
    // along with the count.
    test::InsertTrans(f.db(), {selected, 1, "Some input", 4});
    Database other(QStringLiteral("other_writer"));
    std::optional<Transaction> lock;
    if (held) {
        // A short busy timeout makes the held-lock case fail quickly; a second connection opens
        // the same folder and keeps a transaction open for the whole test.
        f.db().exec("PRAGMA busy_timeout = 50");
        other.open(f.db().directory());
        lock.emplace(other);
    }
    TFirstForm &form = f.show();
    f.data->state().currentCountId = selected;
    f.select(selected);
    test::PaintedTexts progress(form.progressPanel());
    f.dialogs.queueAnswer(answer);
    // The toolbar button and the menu item are one command.
    QVERIFY(form.mainToolBar()->actions().contains(form.action("Delete Count")));
    form.action("Delete Count")->trigger();

    QCOMPARE(f.dialogs.texts(), prompts);
    // The delete question must use OK and Cancel with Cancel as the default.
    if (!prompts.isEmpty() && prompts.first().contains("permanently delete"))
        QCOMPARE(f.dialogs.prompts().first().buttons, MessageButtons::OkCancelDefaultCancel);
    QCOMPARE(f.treeLines(), tree);
    // Any tree that differs from the full one means the count is gone, and its count row and input
    // row must be gone too.
    const bool deleted = tree != kFullTree;
    QCOMPARE(f.rows("CCounts", QString("Id = %1").arg(selected)), deleted ? 0 : 1);
    QCOMPARE(f.rows("CTrans", QString("Count_Id = %1").arg(selected)), deleted ? 0 : 1);
    if (deleted) {
        QCOMPARE(progress.texts, QStringList({"Deleting...", ""}));
        QCOMPARE(f.data->state().currentCountId, 0);
        QCOMPARE(f.selectedKey(), QString("1"));
    } else {
        // When the database is busy, "Deleting..." still appears and is then cleared; when the
        // command stops before starting, nothing is painted.
        QCOMPARE(progress.texts, held ? QStringList({"Deleting...", ""}) : QStringList());
        QCOMPARE(f.selectedKey(), QString::number(selected));
    }
}

void TestFirstForm::openCount_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("save");

    QTest::newRow("double click, closed unchanged") << "double click" << false;
    QTest::newRow("panel button, saved") << "button" << true;
    QTest::newRow("menu, saved") << "menu" << true;
    QTest::newRow("Enter key, closed unchanged") << "enter" << false;
    QTest::newRow("keypad Enter, saved") << "keypad enter" << true;
}

void TestFirstForm::openCount()
{
    QFETCH(QString, how);
    QFETCH(bool, save);

    test::CatalogueFixture f;
    insertFamilies(f);
    // Its rows give 72 x 1.07: the total stored at closing, saved or not.
    test::InsertTrans(f.db(), {2, 1, "Hire", 72});
    TFirstForm &form = f.show();
    f.select(2);
    AppState &state = f.data->state();
    // These values are the opposite of what opening must set, so the editor must see them reset:
    // no changes, not new, no filter and docking off.
    state.filterActive = true;
    state.changeCount = 5;
    state.newCount = true;

    // The defaults are the opposite of the expected values, so the checks fail if the editor never
    // runs.
    struct Seen
    {
        int id = -1;
        int changes = -1;
        bool newCount = true;
        bool filter = true;
        bool docking = true;
    } seen;
    f.editor = [&] {
        seen = {state.currentCountId, state.changeCount, state.newCount, state.filterActive,
                form.dockSite()->DockingEnabled()};
        WorkingCopy &wc = f.data->workingCopy();
        wc.LoadWorkingCopy(state.currentCountId);
        if (save)
            QVERIFY(wc.SaveWorkingCopy().saved());
        wc.StoreCountTotal();
        // The editor sets the flag on closing, and the form must clear it once the editor returns.
        state.editorJustClosed = true;
    };

    if (how == "menu") {
        form.action("&Open...")->trigger();
    } else if (how == "button") {
        form.countDetails()->openButton()->click();
    } else if (how.endsWith("enter")) {
        TDBTreeView *tree = form.countTree();
        tree->setFocus();
        QTest::keyClick(tree, how == "enter" ? Qt::Key_Return : Qt::Key_Enter,
                        how == "enter" ? Qt::NoModifier : Qt::KeypadModifier);
    } else {
        TDBTreeView *tree = form.countTree();
        const QRect r = tree->nodeRect(tree->FindNodeById("2"));
        // A double click is a click and then the second press.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }

    QCOMPARE(f.editorRuns, 1);
    QCOMPARE(seen.id, 2);
    QCOMPARE(seen.changes, 0);
    QVERIFY(!seen.newCount);
    QVERIFY(!seen.filter);
    QVERIFY(!seen.docking);
    QVERIFY(form.dockSite()->DockingEnabled());
    QVERIFY(!state.editorJustClosed);

    // A save renumbers the count; its derived count follows it.
    const QString id = save ? "7" : "2";
    QCOMPARE(f.selectedKey(), id);
    QStringList expected = kFullTree;
    // The stored total is 72 x 1.07 = 77.04, and the tree shows it as 77 whether or not the count
    // was saved.
    expected[1] = "  Bravo enhancement {77 FPs}";
    QCOMPARE(f.treeLines(), expected);
    QCOMPARE(visibleKeys(form.countTree()).size(), expected.size());
    QCOMPARE(f.data->catalogueCursor().text("Id"), id);
    // The details still show C00000002 while the tree key and the cursor carry the new id after a
    // save.
    QCOMPARE(field(form, "CountIdText"), QString("C00000002"));
    QCOMPARE(field(form, "TotalText"), QString("77"));
    QVERIFY(f.dialogs.prompts().isEmpty());
}

void TestFirstForm::newCount_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("save");

    QTest::newRow("base count from the menu, saved") << "New Base Count..." << "B" << true;
    QTest::newRow("enhancement from the toolbar, saved") << "New Enhancement Count" << "E" << true;
    QTest::newRow("enhancement, closed without saving") << "New Enhancement Count..." << "E" << false;
}

void TestFirstForm::newCount()
{
    QFETCH(QString, command);
    QFETCH(QString, type);
    QFETCH(bool, save);

    test::CatalogueFixture f;
    insertFamilies(f);
    // A row left in the working Trans table for count 2; the new count must start without it, as
    // workingItems checks.
    f.db().exec("INSERT INTO Trans (Count_Id, Tag, Description) VALUES (2, 1, 'left over')");
    TFirstForm &form = f.show();
    // Whatever is selected, a new count starts on its own.
    f.select(4);
    AppState &state = f.data->state();

    QString workingType;
    int workingParent = -1;
    int workingItems = -1;
    int id = -1;
    bool newFlag = false;
    int changes = -1;
    f.editor = [&] {
        id = state.currentCountId;
        newFlag = state.newCount;
        changes = state.changeCount;
        workingType = f.db().scalar("SELECT Type FROM Counts").toString();
        workingParent = f.db().scalar("SELECT Copy_Count_Id FROM Counts").toInt();
        workingItems = f.rows("Trans") + f.rows("Files") + f.rows("FilesLink");
        if (save) {
            f.db().exec("UPDATE Counts SET Description = 'Hotel new count'");
            QVERIFY(f.data->workingCopy().SaveWorkingCopy().saved());
        }
        f.data->workingCopy().StoreCountTotal();
        state.editorJustClosed = true;
    };
    form.action(command)->trigger();

    // The new count takes id 7, after the six inserted, with one change pending and no parent.
    QCOMPARE(id, 7);
    QVERIFY(newFlag);
    QCOMPARE(changes, 1);
    QCOMPARE(workingType, type);
    QCOMPARE(workingParent, 0);
    QCOMPARE(workingItems, 0);
    // Closing without saving leaves six counts, the same tree and the earlier selection of 4.
    if (!save) {
        QCOMPARE(f.treeLines(), kFullTree);
        QCOMPARE(f.rows("CCounts"), 6);
        QCOMPARE(f.selectedKey(), QString("4"));
        return;
    }
    QStringList expected = kFullTree;
    expected << "Hotel new count {0 FPs}";
    QCOMPARE(f.treeLines(), expected);
    QCOMPARE(f.selectedKey(), QString("7"));
    QCOMPARE(f.rows("CCounts", QString("Id = 7 AND Type = '%1' AND Copy_Count_Id = 0").arg(type)), 1);
    QCOMPARE(f.rows("CTrans", "Count_Id = 7") + f.rows("CFiles", "Count_Id = 7"), 0);
    // The new count's system joins the filter list.
    QVERIFY(form.systemFilter()->findText(" NOSYSTEM") > 0);
}

void TestFirstForm::exitFromTheEditorClosesTheCatalogue()
{
    test::CatalogueFixture f;
    insertFamilies(f);
    TFirstForm &form = f.show();
    QVERIFY(form.isVisible());
    // The editor only asks to exit; the form must hide itself once the editor returns.
    f.editor = [&] { f.data->state().exitRequested = true; };
    form.action("&Open...")->trigger();
    QCOMPARE(f.editorRuns, 1);
    QVERIFY(!form.isVisible());
}

void TestFirstForm::systemFilter()
{
    test::CatalogueFixture f;
    insertFamilies(f);
    TFirstForm &form = f.show();
    // The form must be active, since the test below moves focus away and back.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QComboBox *box = form.systemFilter();
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    QCOMPARE(entries, QStringList({"", "HR", "PAY"}));

    // A count of the system derived from another system's count is shown
    // under its parent.
    chooseSystem(form, "PAY");
    QCOMPARE(f.treeLines(),
             QStringList({"Alpha base {100 FPs}", "  Foxtrot payroll change {30 FPs}", "Echo payroll {300 FPs}"}));
    QCOMPARE(form.filterPanel()->text(), QString("Filter System: PAY"));
    QCOMPARE(f.selectedKey(), QString("1"));
    QVERIFY(f.enabled("Delete Count"));
    QVERIFY(f.enabled("Next Count"));

    // Away to another window and back: the box shows the empty entry, the
    // tree stays filtered.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), QString());
    QCOMPARE(form.filterPanel()->text(), QString("Filter System: PAY"));
    QCOMPARE(f.treeLines().size(), 3);
    // Reactivation also leaves the form maximized.
    QVERIFY(form.isMaximized());

    // Deleting keeps the filter too.
    f.select(5);
    f.dialogs.queueAnswer(MessageAnswer::Ok);
    form.action("Delete Count")->trigger();
    // Echo payroll goes, and the filtered view still shows the Alpha family.
    QCOMPARE(f.treeLines(), QStringList({"Alpha base {100 FPs}", "  Foxtrot payroll change {30 FPs}"}));

    chooseSystem(form, "");
    QCOMPARE(f.treeLines().size(), 5);
    // Clearing the filter shows five lines, the six counts less the deleted one, and the panel
    // text becomes a single space.
    QCOMPARE(form.filterPanel()->text(), QString(" "));
}

void TestFirstForm::debugShortcutTogglesTheFlag()
{
    test::CatalogueFixture f;
    TFirstForm &form = f.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The last menu-bar entry starts hidden; Ctrl+Shift+F12 switches the debug flag on and then
    // off again.
    QVERIFY(!form.menuBar()->actions().last()->isVisible());
    QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(f.data->state().debug);
    QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!f.data->state().debug);
}

void TestFirstForm::everyMenuItemHasItsOwnKey()
{
    test::CatalogueFixture f;
    TFirstForm &form = f.show();
    // The key follows the "&"; "&&" is a plain ampersand.
    const auto key = [](const QString &text) {
        // Replacing "&&" with two characters keeps the positions. "Save && &Quit" becomes "Save __
        // &Quit", the '&' is at index 8, and the key is 'q'. A trailing '&' gives no key.
        const int at = QString(text).replace(QStringLiteral("&&"), QStringLiteral("__")).indexOf(u'&');
        return at < 0 || at + 1 >= text.size() ? QChar() : text.at(at + 1).toLower();
    };
    QList<QMenu *> menus;
    // Only visible top-level menus are checked.
    for (QAction *top : form.menuBar()->actions())
        if (top->isVisible() && top->menu())
            menus << top->menu();
    QStringList titles;
    for (QAction *top : form.menuBar()->actions())
        if (top->isVisible())
            titles << top->text();
    QCOMPARE(titles, (QStringList{"&File", "&View", "&Database", "&Help"}));
    // The loop rereads menus.size(), so submenus appended during the scan are checked too; keys
    // must be unique within each menu, not across menus.
    for (int i = 0; i < menus.size(); ++i) {
        QSet<QChar> seen;
        for (QAction *a : menus.at(i)->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                menus << a->menu();
            const QChar k = key(a->text());
            QVERIFY2(!k.isNull(), qPrintable(a->text() + " has no key"));
            QVERIFY2(!seen.contains(k), qPrintable(a->text() + " shares its key"));
            seen.insert(k);
        }
    }
    // The words stay those of the captions, and the toolbar shares the action.
    QCOMPARE(form.action("Delete Count")->text(), QStringLiteral("&Delete Count"));
    // The icon text drops the '&', so the toolbar shows the plain caption.
    QCOMPARE(form.action("Delete Count")->iconText(), QStringLiteral("Delete Count"));
}

// From the selected count's context: the count it derives from offered,
// the window showing the differences in the hierarchy, find, the rows
// saved and copied, and a double-click opening the count at the item.
void TestFirstForm::compareCounts()
{
    test::CatalogueFixture f;
    test::InsertComparedCounts(f.db());
    TFirstForm &form = f.show();
    // Compare is disabled until count 2 is selected.
    QVERIFY(!f.enabled("Compare Counts..."));
    // Wired as the program wires it.
    TCompareForm compare(f.db(), f.dialogs, &form);
    TCompareForm *window = &compare;
    // The form hands the two ids to the comparer; the window appears only when Compare succeeds.
    form.setComparer([window](int beforeId, int afterId) {
        if (window->Compare(beforeId, afterId))
            window->show();
    });
    // Double-clicks in the compare window are routed back to the form, which opens the count at
    // the item.
    window->setOpenAt([&form](int countId, bool file, qint64 tag) { form.OpenCountAt(countId, file, tag); });
    f.select(2);
    QString offered;
    // The watch acts on the modal dialog named CompareChooser: it records the offered count and
    // presses Return to accept it.
    auto watch = test::ModalWatch::Start([&](QWidget *chooser) {
        offered = chooser->findChild<QTreeWidget *>("CompareCounts")->currentItem()->text(0);
        QTest::keyClick(chooser, Qt::Key_Return);
    }, "CompareChooser");
    form.action("Compare Counts...")->trigger();
    QVERIFY(watch->fired());
    QCOMPARE(offered, QString("C00000001  Base"));
    QVERIFY(window->isVisible());
    QCOMPARE(window->comparison().after.id, 2);

    QStringList shown;
    // NotHidden counts only the rows shown. Ten appear while only differences are shown, and
    // eleven once the box is unchecked.
    for (QTreeWidgetItemIterator it(window->items(), QTreeWidgetItemIterator::NotHidden); *it; ++it)
        shown << (*it)->text(0) + u'|' + (*it)->text(1);
    // Unchanged groups stay for the differences below them.
    QCOMPARE(shown, (QStringList{"Employees|", "Add employee|~ Changed", "Dismiss employee|+ Added",
                                 "Employee listing|~ Changed", "Salary run|~ Changed", "Payments|",
                                 "Old report|- Removed", "Raise|+ Added", "Old archive|- Removed",
                                 "Tax rates|~ Changed"}));
    window->onlyDifferences()->setChecked(false);
    int all = 0;
    for (QTreeWidgetItemIterator it(window->items(), QTreeWidgetItemIterator::NotHidden); *it; ++it)
        ++all;
    QCOMPARE(all, 11);
    // Typing "rai" and pressing Return moves the current item to "Raise".
    QTest::keyClicks(window->findEdit(), "rai");
    QTest::keyClick(window->findEdit(), Qt::Key_Return);
    QCOMPARE(window->items()->currentItem()->text(0), QString("Raise"));

    // The files are written beside the fixture folder and removed after the check.
    const QString csv = QDir(f.dir.path()).filePath("../compare.csv");
    f.dialogs.queueFile(csv);
    window->SaveRows();
    QFile saved(csv);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    // Lines end in '\r' because the file uses CRLF line ends and is split on '\n' alone.
    QCOMPARE(lines.value(0), QByteArray("Status,Kind,Function,Group,Name,Field,Before,After\r"));
    QVERIFY(lines.contains("Changed,Transaction,EI,Employees,Salary run,Group,Payments,Employees\r"));
    saved.remove();
    window->CopyRows();
    QVERIFY(QApplication::clipboard()->text().contains("Added\tTransaction\tEQ\tPayments\tRaise"));
    const QString pdf = QDir(f.dir.path()).filePath("../compare.pdf");
    f.dialogs.queueFile(pdf);
    window->SavePdf();
    QFile report(pdf);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // A PDF file starts with the header "%PDF-".
    QCOMPARE(report.read(5), QByteArray("%PDF-"));
    report.remove();

    // A removed item opens the count before, at the item.
    AppState::OpenAt at;
    int opened = 0;
    f.editor = [&] {
        at = f.data->state().openAt;
        opened = f.data->state().currentCountId;
    };
    const QList<QTreeWidgetItem *> rows = window->items()->findItems("Old archive", Qt::MatchRecursive);
    QCOMPARE(rows.size(), 1);
    // "Old archive" was removed, so it opens count 1, the count before, at file tag 52. openAt is
    // cleared again once the editor returns.
    emit window->items()->itemDoubleClicked(rows.first(), 0);
    QCOMPARE(opened, 1);
    QCOMPARE(at.file, true);
    QCOMPARE(at.tag, 52);
    QCOMPARE(f.data->state().openAt.tag, 0);
}

// The delete's question: Enter keeps the count, OK must be chosen.
void TestFirstForm::cautiousQuestionDefaultsToCancel()
{
    WidgetDialogService dialogs;
    const auto ask = [&dialogs](const std::function<void(QMessageBox *)> &act) {
        // The watch acts on the message box when it appears. If no box ever appears, ask returns
        // No, which matches none of the expected answers.
        auto watch = test::ModalWatch::Start([&act](QWidget *box) { act(qobject_cast<QMessageBox *>(box)); });
        const MessageAnswer answer = dialogs.message(MessageKind::Warning, "Delete?", MessageButtons::OkCancelDefaultCancel);
        return watch->fired() ? answer : MessageAnswer::No;
    };
    QCOMPARE(ask([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }), MessageAnswer::Cancel);
    QCOMPARE(ask([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); }), MessageAnswer::Ok);
    QCOMPARE(ask([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }), MessageAnswer::Cancel);
}

QTEST_MAIN(TestFirstForm)
#include "test_firstform.moc"
