/*
 * Drives the tree view against a database in a temporary folder, with a fresh fixture for every
 * test and data row. init builds the database, scripted dialogs and a shown tree. Each test then
 * picks one of three setups (transactions under kCount, the count catalogue, or the flat Files
 * list), inserts rows and calls LoadTree. Each setup points the tree at query objects for parent
 * and item rows, names the columns to read, and gives it a table cursor on the same table as its
 * update source; tests move and post that cursor before asking the tree to refresh a node. Checks
 * go through key lookups, display text, the view's item model, the tree's signals and the texts
 * the scripted dialogs recorded, and one test builds the same sources into a headless CountTree
 * and compares it with the view node by node.
 */
#include "countfixture.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include "model/counttree.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/query.h"
#include "views/dbtreeview.h"
#include "views/updatesource.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

// Every Trans and Files row is inserted under this count, and both transaction queries and the
// Files query bind it as :Count_Id, so rows written under any other count never reach the tree.
const int kCount = 7;

// The record sources of the three trees the program shows.
const QString kCountColumns = QStringLiteral("SELECT Id, Description, Copy_Count_Id, Type, FP_Val FROM CCounts ");
// Both transaction queries and the rows added by UNION ALL in the duplicate-key tests must give
// these seven columns in this order, or the union fails.
const QString kTransColumns =
    QStringLiteral("SELECT Tag, Description, Owner_Tag, Type, FP_Val, Change_Type, Complexity FROM Trans ");

} // namespace

// Owns one fixture at a time. Each test method runs between init and cleanup, so every data row
// starts from an empty database and a new tree.
class TestDBTreeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transactionValuesRipple_data();
    void transactionValuesRipple();
    void catalogueShowsStoredValues_data();
    void catalogueShowsStoredValues();
    void systemFilterBringsInForeignAncestors();
    void ownerLoopsStillBuild();
    void deepOwnerChainsBuild_data();
    void deepOwnerChainsBuild();
    void notifyFiresByCount_data();
    void notifyFiresByCount();
    void sortIsLocaleAwareAndCaseSensitive();
    void loadKeepsTheFirstRowOfAKey();
    void countModelEqualsTheView_data();
    void countModelEqualsTheView();
    void typedNameShowsUntilTheNodeIsUpdated();
    void groupsOpenLeavesStayClosed_data();
    void groupsOpenLeavesStayClosed();

    void postedChangeRipplesToEveryGroup();
    void refreshOfGroupKeepsItsSum_data();
    void refreshOfGroupKeepsItsSum();
    void placeholderCommitsOrIsDiscarded_data();
    void placeholderCommitsOrIsDiscarded();
    void placeholderNeedsAShownParent();
    void selectingElsewhereDropsThePlaceholderOnly();
    void addNodeFromUpdateSourcePlacement_data();
    void addNodeFromUpdateSourcePlacement();
    void deleteSelectedNode_data();
    void deleteSelectedNode();
    void reparentNode();
    void moveNodeKeepsWhatWasOpen_data();
    void moveNodeKeepsWhatWasOpen();
    void addSubtreeGoesInOnce();
    void cutNodesAreDimmed();
    void dragScrollsNearTheEdges();

    void findText_data();
    void findText();
    void collapseAndExpandOneLevel_data();
    void collapseAndExpandOneLevel();
    void boldFollowsSelection();
    void moreThan9999Keys();
    void keysOutOfRangeFindNothing_data();
    void keysOutOfRangeFindNothing();

private:
    // The three setups point the tree at m_parents and m_items (or m_items alone), name the
    // columns it reads, and open m_cursor on the same table as its update source. Call one before
    // LoadTree and before any test moves the cursor.
    void configureTransactions();
    void configureCatalogue();
    void configureFiles();
    void loadSample();
    QString text(int key);
    int parentOf(int key);
    QStringList childTexts(const CountNode *parent);
    // Every node, shown open or not, in tree order.
    std::vector<CountNode *> allNodes();
    // What the view's model gives the view for a node.
    QVariant shown(const CountNode *node, int role);

    // The unique_ptrs are made in init and released in cleanup in a fixed order. m_parents and
    // m_items are plain members that live as long as the test object, so the tree's pointers to
    // them stay valid across fixtures.
    std::unique_ptr<TestDatabaseDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TDBTreeView> m_tree;
    std::unique_ptr<TableCursor> m_cursor;
    StoreQuery m_parents;
    StoreQuery m_items;
};

void TestDBTreeView::initTestCase()
{
    // Collation here must be the locale's, not the C locale's code order.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

// Runs before every test function and every data row. The database is opened in the new temporary
// folder, and the tree gets its database and dialogs before it is shown, so a test can configure
// sources and load at once.
void TestDBTreeView::init()
{
    m_dir = std::make_unique<TestDatabaseDir>();
    m_db = std::make_unique<Database>(QStringLiteral("tree_test"));
    m_db->open(m_dir->path());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_tree = std::make_unique<TDBTreeView>();
    m_tree->setDatabase(m_db.get());
    m_tree->setDialogs(m_dialogs.get());
    m_tree->resize(300, 600);
    m_tree->show();
}

// Releases in the reverse of the order things were handed out. The tree goes first because it
// holds raw pointers to the cursor, dialogs and database, and the cursor goes before the database
// it was made from; the folder goes last so the database files are not deleted while still open.
void TestDBTreeView::cleanup()
{
    m_tree.reset();
    m_cursor.reset();
    m_dialogs.reset();
    m_db.reset();
    m_dir.reset();
}

void TestDBTreeView::configureTransactions()
{
    // Groups come from the parent source and I/O/Q rows from the item source, each in
    // owner-then-name order. That order decides which row is met first when a key repeats, as
    // loadKeepsTheFirstRowOfAKey relies on.
    m_parents.setSql(kTransColumns + "WHERE Type = 'G' AND Count_Id = :Count_Id", "ORDER BY Owner_Tag, Description");
    m_items.setSql(kTransColumns + "WHERE Type IN ('I', 'O', 'Q') AND Count_Id = :Count_Id",
                   "ORDER BY Owner_Tag, Description");
    m_parents.setParam("Count_Id", kCount);
    m_items.setParam("Count_Id", kCount);
    m_tree->setPDataSource(&m_parents);
    m_tree->setIDataSource(&m_items);
    m_tree->setFieldId("Tag");
    m_tree->setFieldParentId("Owner_Tag");
    m_tree->setFieldName("Description");
    m_tree->setFieldVal("FP_Val");
    m_tree->setFieldType("Type");
    m_tree->setFieldType2("Change_Type");
    m_tree->setFieldType3("Complexity");
    // A row whose Change_Type is N adds nothing: Report has FP_Val 5 in loadSample but is shown as
    // {0 FPs}.
    m_tree->setFieldNullVal("N");
    m_tree->setFieldValShow(true);
    // With ripple on, a group shows the sum of every counted value below it instead of its own
    // FP_Val; refreshOfGroupKeepsItsSum checks that a group's stored 3 is ignored while it is
    // still a group.
    m_tree->setFieldValRipple(true);
    m_tree->setFieldValUnits("FPs");
    // The cursor is the tree's update source: tests locate a Tag on it, edit or insert and post,
    // then call RefreshNodeFromUpdateSource or AddNodeFromUpdateSource so the tree reads that row.
    m_cursor = std::make_unique<TableCursor>(*m_db);
    m_cursor->setTable("Trans", "Tag");
    m_cursor->open();
    m_tree->setUDataSource(m_cursor.get());
}

void TestDBTreeView::configureCatalogue()
{
    // A count is a parent exactly when some row names its Id in Copy_Count_Id. Values such as 0 or
    // 99 also end up in this set but match no row, so only real counts move over to the parent
    // source.
    const QString parentIds = "(SELECT DISTINCT Copy_Count_Id FROM CCounts)";
    m_parents.setSql(kCountColumns + "WHERE Id IN " + parentIds);
    m_items.setSql(kCountColumns + "WHERE Id NOT IN " + parentIds);
    m_tree->setPDataSource(&m_parents);
    m_tree->setIDataSource(&m_items);
    m_tree->setFieldId("Id");
    m_tree->setFieldParentId("Copy_Count_Id");
    m_tree->setFieldName("Description");
    m_tree->setFieldVal("FP_Val");
    m_tree->setFieldType("Type");
    // Ripple is not switched on here, so each node shows its own stored value: Base stays {100
    // FPs} although its two children hold 30 and 40.
    m_tree->setFieldValShow(true);
    m_tree->setFieldValUnits("FPs");
    m_cursor = std::make_unique<TableCursor>(*m_db);
    m_cursor->setTable("CCounts", "Id");
    m_cursor->open();
    m_tree->setUDataSource(m_cursor.get());
}

void TestDBTreeView::configureFiles()
{
    // Files has no owner column and no parent source is set here, so every row becomes a top-level
    // node of a flat list.
    m_items.setSql("SELECT Tag, Description, Type, FP_Val, Change_Type, Complexity FROM Files "
                   "WHERE Count_Id = :Count_Id");
    m_items.setParam("Count_Id", kCount);
    m_tree->setIDataSource(&m_items);
    m_tree->setFieldId("Tag");
    m_tree->setFieldName("Description");
    m_tree->setFieldVal("FP_Val");
    m_tree->setFieldType("Type");
    m_tree->setFieldType2("Change_Type");
    m_tree->setFieldType3("Complexity");
    m_tree->setFieldNullVal("N");
    m_tree->setFieldValShow(true);
    m_tree->setFieldValRipple(true);
    m_tree->setFieldValUnits("FPs");
    m_cursor = std::make_unique<TableCursor>(*m_db);
    m_cursor->setTable("Files", "Tag");
    m_cursor->open();
    m_tree->setUDataSource(m_cursor.get());
}

// Top: G1 (1) holds Entry (2, 4 points, added), Report (3, 5, unchanged) and
// G2 (4), which holds Lookup (5, 6, modified). Beside it: Alone (6, 2 points).
void TestDBTreeView::loadSample()
{
    // The cursor was opened inside configureTransactions before these rows existed, so it is
    // refreshed before the tree loads, letting later locate calls find them.
    configureTransactions();
    InsertTrans(*m_db, {kCount, 1, "G1", 0, "G"}, "Trans");
    InsertTrans(*m_db, {kCount, 2, "Entry", 4, "I", "A", 1}, "Trans");
    InsertTrans(*m_db, {kCount, 3, "Report", 5, "O", "N", 1}, "Trans");
    InsertTrans(*m_db, {kCount, 4, "G2", 0, "G", "A", 1}, "Trans");
    InsertTrans(*m_db, {kCount, 5, "Lookup", 6, "Q", "M", 4}, "Trans");
    InsertTrans(*m_db, {kCount, 6, "Alone", 2, "I", "A", 0}, "Trans");
    m_cursor->refresh();
    m_tree->LoadTree();
}

QString TestDBTreeView::text(int key)
{
    CountNode *node = m_tree->FindNodeById(QString::number(key));
    return node ? m_tree->DisplayText(node) : QStringLiteral("<none>");
}

int TestDBTreeView::parentOf(int key)
{
    CountNode *node = m_tree->FindNodeById(QString::number(key));
    if (!node)
        return -1;
    // -1 when the key has no node, 0 for a top-level node, otherwise the parent's key as a number;
    // the data rows below use these values directly.
    return node->parent ? node->parent->info.key.toInt() : 0;
}

QStringList TestDBTreeView::childTexts(const CountNode *parent)
{
    QStringList out;
    // A null parent lists the top-level nodes, which is how the flat Files tests read their whole
    // list.
    for (const CountNode *child : m_tree->countTree().ListOf(parent))
        out << m_tree->DisplayText(child);
    return out;
}

std::vector<CountNode *> TestDBTreeView::allNodes()
{
    std::vector<CountNode *> out;
    m_tree->countTree().Walk([&out](const CountNode &node, int) {
        // Walk hands out const references; the cast lets callers pass the nodes back to tree
        // methods that take a plain pointer. Returning true keeps the walk going over every node.
        out.push_back(const_cast<CountNode *>(&node));
        return true;
    });
    return out;
}

QVariant TestDBTreeView::shown(const CountNode *node, int role)
{
    // Goes through IndexOf and the model, so this is what the view would paint for the role, not
    // what the node object holds.
    return m_tree->model()->data(m_tree->IndexOf(node), role);
}

// --- Building ---

void TestDBTreeView::transactionValuesRipple_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parent");
    QTest::newRow("added input") << 2 << "Entry {4 FPs}" << 1;
    QTest::newRow("unchanged output counts nothing") << 3 << "Report {0 FPs}" << 1;
    QTest::newRow("inner group") << 4 << "G2 {6 FPs}" << 1;
    QTest::newRow("modified inquiry") << 5 << "Lookup {6 FPs}" << 4;
    // G1 is 4 (Entry) + 0 (Report, Change_Type N) + 6 (G2, which holds Lookup's 6) = 10.
    QTest::newRow("outer group sums all below") << 1 << "G1 {10 FPs}" << 0;
    QTest::newRow("top-level item") << 6 << "Alone {2 FPs}" << 0;
}

void TestDBTreeView::transactionValuesRipple()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, parent);
    // The sample is reloaded for every data row because init and cleanup rebuild the whole fixture
    // each time.
    loadSample();
    QCOMPARE(this->text(key), text);
    QCOMPARE(parentOf(key), parent);
    // Built fully expanded with the first top-level node selected.
    QVERIFY(m_tree->isNodeExpanded(m_tree->FindNodeById("4")));
    // Alone sorts before G1 at the top level, so it is the first top-level node and the one
    // selected after a build.
    QCOMPARE(m_tree->ActiveId(), QString("6"));
}

void TestDBTreeView::groupsOpenLeavesStayClosed_data()
{
    QTest::addColumn<bool>("collapseAndExpandAll");
    QTest::addColumn<QStringList>("open");
    // G3 has no children: a fresh build marks it open, but after collapse all and expand all only
    // groups that hold something are open again.
    QTest::newRow("as built, an empty group too") << false << QStringList({"1", "4", "7"});
    QTest::newRow("after collapse all and expand all") << true << QStringList({"1", "4"});
}

void TestDBTreeView::groupsOpenLeavesStayClosed()
{
    QFETCH(bool, collapseAndExpandAll);
    QFETCH(QStringList, open);
    loadSample();
    // G3 is added after the first load and the tree is loaded a second time, so the check covers a
    // rebuild over an already built tree.
    InsertTrans(*m_db, {kCount, 7, "G3", 0, "G"}, "Trans");
    m_tree->LoadTree();
    if (collapseAndExpandAll) {
        m_tree->CollapseAll();
        m_tree->ExpandAll();
    }
    // A leaf marked open would cost a persistent index in the model, kept
    // up to date on every later insertion and removal.
    QStringList shownOpen;
    // allNodes goes in tree order (Alone, G1, Entry, G2, Lookup, Report, G3), which fixes the
    // order of the expected keys.
    for (const CountNode *node : allNodes())
        if (m_tree->isNodeExpanded(node))
            shownOpen << node->info.key;
    QCOMPARE(shownOpen, open);
    // No row is hidden inside a closed group.
    for (const CountNode *node : allNodes())
        QVERIFY2(!m_tree->nodeRect(node).isEmpty(), qPrintable(m_tree->DisplayText(node)));
}

void TestDBTreeView::catalogueShowsStoredValues_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parent");
    // Base keeps 100 although Enh A (30) and Enh B (40) hang under it, since the catalogue setup
    // does not ripple values.
    QTest::newRow("base keeps its own value") << 1 << "Base {100 FPs}" << 0;
    QTest::newRow("derived under base") << 2 << "Enh A {30 FPs}" << 1;
    QTest::newRow("second derived") << 3 << "Enh B {40 FPs}" << 1;
    // Orphan names 0 and Stray names 99, which is no Id; both end up at the top level rather than
    // being dropped.
    QTest::newRow("parent reset to 0") << 4 << "Orphan {5 FPs}" << 0;
    QTest::newRow("parent no longer there") << 5 << "Stray {6 FPs}" << 0;
}

void TestDBTreeView::catalogueShowsStoredValues()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, parent);
    configureCatalogue();
    InsertCount(*m_db, {1, "PAY", "Base", "B", 0, 100});
    InsertCount(*m_db, {2, "PAY", "Enh A", "E", 1, 30});
    InsertCount(*m_db, {3, "PAY", "Enh B", "E", 1, 40});
    InsertCount(*m_db, {4, "PAY", "Orphan", "E", 0, 5});
    InsertCount(*m_db, {5, "PAY", "Stray", "E", 99, 6});
    m_tree->LoadTree();
    QCOMPARE(this->text(key), text);
    QCOMPARE(parentOf(key), parent);
}

void TestDBTreeView::systemFilterBringsInForeignAncestors()
{
    configureCatalogue();
    // 6 (OTHER) <- 1 (OTHER) <- 2 (PAY) <- 5 (PAY); 3 (OTHER) stands alone;
    // 4 (PAY) stands alone.
    InsertCount(*m_db, {6, "OTHER", "Root other", "B", 0, 1});
    InsertCount(*m_db, {1, "OTHER", "Other base", "B", 6, 10});
    InsertCount(*m_db, {2, "PAY", "Pay enh", "E", 1, 20});
    InsertCount(*m_db, {3, "OTHER", "Unrelated", "B", 0, 30});
    InsertCount(*m_db, {4, "PAY", "Pay base", "B", 0, 40});
    InsertCount(*m_db, {5, "PAY", "Pay enh 2", "E", 2, 50});
    // Fetches every PAY row, parents and items alike, in place of the item source. Without the
    // filter, counts 1, 3 and 6 would not be asked for.
    StoreQuery filter(kCountColumns + "WHERE System = :System");
    filter.setParam("System", "PAY");
    m_tree->setIDataSource(&filter);
    // With the filter on, ancestors outside the filter are brought in so each PAY node keeps its
    // place: 2 needs 1, and 1 needs 6. Count 3 is OTHER and nothing PAY hangs below it, so it
    // stays out.
    m_tree->setFilterOn(true);
    m_tree->LoadTree();

    QCOMPARE(parentOf(2), 1);
    QCOMPARE(parentOf(1), 6);
    QCOMPARE(parentOf(6), 0);
    QCOMPARE(parentOf(5), 2);
    QCOMPARE(parentOf(4), 0);
    QVERIFY(!m_tree->FindNodeById("3"));
    // Five nodes: PAY counts 2, 4 and 5 plus the ancestors 1 and 6.
    QCOMPARE(m_tree->IndexedKeyCount(), 5);
    QCOMPARE(text(1), QString("Other base {10 FPs}"));
}

void TestDBTreeView::ownerLoopsStillBuild()
{
    configureTransactions();
    // Groups that own each other, and one that owns itself.
    InsertTrans(*m_db, {kCount, 1, "Loop A", 0, "G", "A", 2}, "Trans");
    InsertTrans(*m_db, {kCount, 2, "Loop B", 0, "G", "A", 1}, "Trans");
    InsertTrans(*m_db, {kCount, 3, "Self", 0, "G", "A", 3}, "Trans");
    InsertTrans(*m_db, {kCount, 4, "Inside", 3, "I", "A", 2}, "Trans");
    m_tree->LoadTree();
    // Every row gets a node despite the loops, and none is built twice.
    QCOMPARE(m_tree->IndexedKeyCount(), 4);
    QCOMPARE(parentOf(4), 2);
    QCOMPARE(parentOf(3), 0);
    // One of the pair hangs under the other, which stands at the top.
    QVERIFY((parentOf(1) == 2 && parentOf(2) == 0) || (parentOf(2) == 1 && parentOf(1) == 0));
}

void TestDBTreeView::deepOwnerChainsBuild_data()
{
    QTest::addColumn<bool>("ownersFirst");
    QTest::newRow("owners first") << true;
    QTest::newRow("owners last") << false;
}

// A chain of groups as deep as damaged data may make it builds, sorted, with
// the item's value rippled to the top.
void TestDBTreeView::deepOwnerChainsBuild()
{
    QFETCH(bool, ownersFirst);
    configureTransactions();
    // Fifty thousand groups in one chain, above a single item.
    constexpr int kDepth = 50000;
    {
        // One transaction around all 50,001 inserts, committed before the block ends, so the rows
        // are written at once rather than row by row.
        Transaction tx(*m_db);
        for (int tag = 1; tag <= kDepth; ++tag)
            InsertTrans(*m_db,
                        {kCount, tag, QString::number(tag), 0, "G", "A",
                         ownersFirst ? tag - 1 : (tag == kDepth ? 0 : tag + 1)},
                        "Trans");
        // The leaf hangs under the deepest group: 50000 when owners come first, 1 when they come
        // last, with value 4.
        InsertTrans(*m_db, {kCount, kDepth + 1, "Leaf", 4, "I", "A", ownersFirst ? kDepth : 1}, "Trans");
        tx.commit();
    }
    m_tree->LoadTree();
    QCOMPARE(m_tree->IndexedKeyCount(), kDepth + 1);
    QCOMPARE(m_tree->topLevelNodeCount(), 1);
    // The lone top-level group receives the leaf's 4 through all 50,000 levels.
    QCOMPARE(m_tree->topLevelNode(0)->info.value, 4);
    // The leaf has one ancestor for each of the 50,000 groups above it.
    QCOMPARE(CountTree::Depth(*m_tree->FindNodeById(QString::number(kDepth + 1))), kDepth);
}

void TestDBTreeView::notifyFiresByCount_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fired");
    // Five nodes and the closing step: six advances.
    QTest::newRow("every second") << true << 2 << 3;
    QTest::newRow("zero means every node") << true << 0 << 6;
    QTest::newRow("more than there are") << true << 10 << 0;
    QTest::newRow("off") << false << 1 << 0;
}

void TestDBTreeView::notifyFiresByCount()
{
    QFETCH(bool, on);
    QFETCH(int, count);
    QFETCH(int, fired);
    configureFiles();
    for (int tag = 1; tag <= 5; ++tag)
        InsertFile(*m_db, {kCount, tag, QString("File %1").arg(tag), 7}, "Files");
    // Notification is set before the spy and the load, so only the signals of this one build are
    // counted.
    m_tree->setNotifyOn(on);
    m_tree->setNotifyCount(count);
    QSignalSpy spy(m_tree.get(), &TDBTreeView::OnNotify);
    m_tree->LoadTree();
    QCOMPARE(spy.count(), fired);
}

void TestDBTreeView::sortIsLocaleAwareAndCaseSensitive()
{
    configureFiles();
    // Names differ in case and first letter, and two Payroll rows share a name but not a value.
    const QStringList names = {"beta", "Alpha", "Gamma", "alpha", "Payroll", "Payroll"};
    const QList<double> values = {1, 1, 1, 1, 9, 10};
    for (int i = 0; i < names.size(); ++i)
        InsertFile(*m_db, {kCount, i + 1, names[i], values[i]}, "Files");
    m_tree->LoadTree();
    // Code order would put every capital first; equal names order by the
    // text of their values.
    QCOMPARE(childTexts(nullptr), QStringList({"alpha {1 FPs}", "Alpha {1 FPs}", "beta {1 FPs}", "Gamma {1 FPs}",
                                               "Payroll {10 FPs}", "Payroll {9 FPs}"}));
}

// --- Single-record operations ---

void TestDBTreeView::loadKeepsTheFirstRowOfAKey()
{
    configureTransactions();
    InsertTrans(*m_db, {kCount, 1, "G1", 0, "G"}, "Trans");
    InsertTrans(*m_db, {kCount, 2, "Alpha", 4, "I", "A", 1}, "Trans");
    // The table keeps tags apart; a source joined from two may not.
    m_items.setSql(kTransColumns + "WHERE Type IN ('I', 'O', 'Q') AND Count_Id = :Count_Id "
                                   "UNION ALL SELECT 2, 'Beta', 1, 'I', 5, 'A', 1",
                   "ORDER BY Owner_Tag, Description");
    // The cursor is refreshed for the two rows inserted after setup; the tree itself reads through
    // m_items.
    m_cursor->refresh();
    m_tree->LoadTree();
    QCOMPARE(m_tree->IndexedKeyCount(), 2);
    // The rows come in name order: the first, Alpha, keeps the key, and the
    // second is left out, its value with it.
    QCOMPARE(childTexts(m_tree->FindNodeById("1")), QStringList({"Alpha {4 FPs}"}));
    // G1 sums only the kept row: 4, not 4 + 5 = 9.
    QCOMPARE(text(1), QString("G1 {4 FPs}"));
}

void TestDBTreeView::countModelEqualsTheView_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("filterOn");
    // Fixed seeds, so every random row set is the same on each run.
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("random %u", seed) << "random" << seed << false;
    QTest::newRow("random, filtered") << "random" << 4u << true;
    QTest::newRow("owner loops") << "loops" << 0u << false;
    QTest::newRow("owner loops, filtered") << "loops" << 0u << true;
    QTest::newRow("deep chain") << "deep" << 0u << false;
    QTest::newRow("key twice") << "twice" << 0u << false;
}

// The headless tree and the view, built by the one builder from the same
// sources, hold the same nodes in the same order with the same values.
void TestDBTreeView::countModelEqualsTheView()
{
    QFETCH(QString, shape);
    QFETCH(quint32, seed);
    QFETCH(bool, filterOn);
    configureTransactions();
    // Seeded, so the same seed builds the same rows for both the view and the headless tree below.
    QRandomGenerator rng(seed);
    const QStringList names = {"Pay", "pay", "Äpfel", "Zebra", "alpha", "10 items", "9 items"};
    const QStringList changes = {"A", "M", "D", "N"};
    // One transaction for the up to 300 inserts; the "key twice" shape writes two rows and changes
    // the item source instead.
    Transaction tx(*m_db);
    if (shape == "random") {
        // Groups owned by groups, by themselves, by items or by nothing there;
        // items likewise; halves and unchanged items.
        for (int tag = 1; tag <= 300; ++tag) {
            const bool group = tag <= 40;
            // One time in six the owner is 0 to 399, which can name an item, a tag above 300 that
            // does not exist, or the row itself; otherwise it is 0 to 40, the top level or one of
            // the 40 groups.
            const int owner = rng.bounded(6) == 0 ? int(rng.bounded(400)) : int(rng.bounded(41));
            // The value is 0 to 14 halved, so 0, 0.5 up to 7.0; the type is G for tags 1 to 40 and
            // one of I, O, Q otherwise.
            InsertTrans(*m_db, {kCount, tag, names[rng.bounded(int(names.size()))], rng.bounded(15) / 2.0,
                                group ? "G" : QString("IOQ"[rng.bounded(3)]), changes[rng.bounded(4)], owner},
                        "Trans");
        }
    } else if (shape == "loops") {
        for (int tag = 1; tag <= 6; ++tag)
            InsertTrans(*m_db, {kCount, tag, QString("G%1").arg(tag), 0, "G", "A", tag % 3 + 1 + (tag > 3 ? 3 : 0)},
                        "Trans");
        for (int tag = 7; tag <= 12; ++tag)
            InsertTrans(*m_db, {kCount, tag, "Item", double(tag), "I", "A", tag - 6}, "Trans");
    } else if (shape == "deep") {
        for (int tag = 1; tag <= 3000; ++tag)
            InsertTrans(*m_db, {kCount, tag, QString::number(tag), 0, "G", "A", tag == 3000 ? 0 : tag + 1}, "Trans");
        for (int tag = 3001; tag <= 3100; ++tag)
            InsertTrans(*m_db, {kCount, tag, "Leaf", 1.5, "I", "A", tag - 3000}, "Trans");
    } else {
        InsertTrans(*m_db, {kCount, 1, "G1", 0, "G"}, "Trans");
        InsertTrans(*m_db, {kCount, 2, "Alpha", 4, "I", "A", 1}, "Trans");
        // Three rows now share key 2: the real Alpha and two union rows, Beta and Apex.
        m_items.setSql(kTransColumns + "WHERE Type IN ('I', 'O', 'Q') AND Count_Id = :Count_Id "
                                       "UNION ALL SELECT 2, 'Beta', 1, 'I', 5, 'A', 1 "
                                       "UNION ALL SELECT 2, 'Apex', 0, 'O', 3, 'A', 1",
                       "ORDER BY Owner_Tag, Description");
    }
    tx.commit();
    // When filtered, only changed rows with even tags are fetched, leaving the builder to bring in
    // their missing ancestors; otherwise the condition line is cleared.
    m_items.setConditionLine(filterOn ? "AND Change_Type <> 'N' AND Tag % 2 = 0" : "");
    m_tree->setFilterOn(filterOn);
    m_tree->LoadTree();

    // The headless config takes the tree's null value and the filter flag, so both builds count
    // and filter alike.
    TreeConfig config = TransactionTreeConfig();
    config.nullVal = m_tree->FieldNullVal();
    config.filterOn = filterOn;
    CountTree model;
    // Loads from the same database and the very same query objects the view used, so both see the
    // same rows.
    model.Load(*m_db, config, &m_parents, m_items);

    QStringList shown, held;
    // One line per node: depth, key, text, the three types, value, parent key and whether it has
    // children, so any difference in shape, order or numbers shows in the comparison.
    const auto line = [](const TNodeInfo &i, int depth, const QString &text, bool children) {
        return QString("%1|%2|%3|%4%5%6|%7|%8|%9")
            .arg(depth).arg(i.key, text, i.type, i.type2, i.type3).arg(i.value).arg(i.parentKey).arg(children);
    };
    // Read as the view reads it: through its model, rows and parents.
    const QAbstractItemModel *viewModel = m_tree->model();
    // An explicit stack stands in for recursion, which matters for the 3000-deep chain. The
    // invisible root starts at depth -1, so top-level rows come out at depth 0, matching Walk.
    std::vector<std::pair<QModelIndex, int>> pending{{QModelIndex(), -1}};
    while (!pending.empty()) {
        const auto [parent, depth] = pending.back();
        pending.pop_back();
        if (parent.isValid())
            shown << line(m_tree->NodeOf(parent)->info, depth, viewModel->data(parent).toString(),
                          viewModel->hasChildren(parent));
        // Children are pushed last row first, so popping visits row 0 first and the list comes out
        // in pre-order, the same order Walk uses.
        for (int r = viewModel->rowCount(parent) - 1; r >= 0; --r) {
            const QModelIndex child = viewModel->index(r, 0, parent);
            // Each child must lead back to its parent, or the view would misplace rows when it
            // expands or scrolls.
            QCOMPARE(viewModel->parent(child), parent);
            pending.emplace_back(child, depth + 1);
        }
    }
    model.Walk([&](const CountNode &node, int depth) {
        held << line(node.info, depth, model.Text(node), !node.children.empty());
        return true;
    });
    // Guards against both sides being empty, which would make the comparison pass for nothing.
    QVERIFY(shown.size() > 1);
    QCOMPARE(held, shown);
    QCOMPARE(model.size(), qsizetype(shown.size()));
    // Every shown node is also in the key index, with no extra or missing keys.
    QCOMPARE(m_tree->IndexedKeyCount(), int(shown.size()));
}

void TestDBTreeView::typedNameShowsUntilTheNodeIsUpdated()
{
    loadSample();
    CountNode *entry = m_tree->FindNodeById("2");
    CountNode *g1 = m_tree->FindNodeById("1");
    // As the name box does while a name is typed.
    m_tree->SetTypedText(entry, "Entr");
    QCOMPARE(text(2), QString("Entr"));
    QCOMPARE(shown(entry, Qt::DisplayRole).toString(), QString("Entr"));
    const QModelIndex g1Index = m_tree->IndexOf(g1);
    QCOMPARE(m_tree->model()->data(g1Index).toString(), QString("G1 {10 FPs}"));

    // A value that ripples tells the view of every node it changes, and the
    // typed text stays until its own node is updated.
    QSignalSpy changed(m_tree->model(), &QAbstractItemModel::dataChanged);
    // Adds 3 to Lookup: Lookup 6→9, G2 6→9, G1 10→13. The spy must see G1's index among the
    // dataChanged signals, or the view would keep painting 10.
    m_tree->AddToNodeValue(3, m_tree->FindNodeById("5"));
    QVERIFY(std::any_of(changed.cbegin(), changed.cend(),
                        [&](const QList<QVariant> &args) { return args.at(0).toModelIndex() == g1Index; }));
    QCOMPARE(m_tree->model()->data(g1Index).toString(), QString("G1 {13 FPs}"));
    QCOMPARE(text(5), QString("Lookup {9 FPs}"));
    QCOMPARE(text(2), QString("Entr"));

    // Renames row 2 through the update source, then refreshes only the current row.
    QVERIFY(m_cursor->locate("Tag", 2));
    m_cursor->edit();
    m_cursor->setValue("Description", "Entry form");
    QVERIFY(m_cursor->post());
    // Still first among its siblings: the view is not made to lay out again.
    QSignalSpy relaid(m_tree->model(), &QAbstractItemModel::layoutChanged);
    m_tree->RefreshNodeFromUpdateSource();
    QCOMPARE(text(2), QString("Entry form {4 FPs}"));
    QCOMPARE(childTexts(g1).first(), QString("Entry form {4 FPs}"));
    // "Entry form" still sorts before "G2" and "Report", so the node keeps its place and only its
    // data changes.
    QCOMPARE(relaid.count(), 0);
}

void TestDBTreeView::postedChangeRipplesToEveryGroup()
{
    loadSample();
    // Put G1 inside another group so the change has two levels to climb.
    InsertTrans(*m_db, {kCount, 9, "Outer", 0, "G"}, "Trans");
    m_db->exec("UPDATE Trans SET Owner_Tag = 9 WHERE Tag = 1");
    m_cursor->refresh();
    // The tree is loaded again so the new owner takes effect.
    m_tree->LoadTree();
    QCOMPARE(text(9), QString("Outer {10 FPs}"));

    QVERIFY(m_cursor->locate("Tag", 2));
    m_cursor->edit();
    // Entry 4→6: G1 = 6 + 0 + 6 = 12, and Outer takes the same 12, while G2 is not on the path and
    // stays at 6.
    m_cursor->setValue("FP_Val", 6.0);
    QVERIFY(m_cursor->post());
    m_tree->RefreshNodeFromUpdateSource();
    QCOMPARE(text(2), QString("Entry {6 FPs}"));
    QCOMPARE(text(1), QString("G1 {12 FPs}"));
    QCOMPARE(text(9), QString("Outer {12 FPs}"));
    QCOMPARE(text(4), QString("G2 {6 FPs}"));

    // Marking it unchanged takes its whole value out again.
    m_cursor->edit();
    // Change_Type N makes Entry count 0, so G1 and Outer drop to 0 + 0 + 6 = 6.
    m_cursor->setValue("Change_Type", "N");
    m_cursor->setValue("Description", "Zentry");
    QVERIFY(m_cursor->post());
    m_tree->RefreshNodeFromUpdateSource();
    QCOMPARE(text(9), QString("Outer {6 FPs}"));
    // Renamed, it moves to its place among its siblings, and the open
    // group that moved up stays open, its item shown below it.
    QCOMPARE(childTexts(m_tree->FindNodeById("1")), QStringList({"G2 {6 FPs}", "Report {0 FPs}", "Zentry {0 FPs}"}));
    QVERIFY(m_tree->isNodeExpanded(m_tree->FindNodeById("4")));
    // G2 keeps its open state through the move, so Lookup still sits right below it.
    QCOMPARE(m_tree->nodeBelow(m_tree->FindNodeById("4")), m_tree->FindNodeById("5"));
}

void TestDBTreeView::refreshOfGroupKeepsItsSum_data()
{
    QTest::addColumn<QString>("newType");
    QTest::addColumn<QString>("groupText");
    QTest::addColumn<QString>("outerText");
    QTest::newRow("still a group") << "G" << "G2 {6 FPs}" << "G1 {10 FPs}";
    // As an input it is worth its own row value (3), which replaces the 6.
    QTest::newRow("turned into an input") << "I" << "G2 {3 FPs}" << "G1 {7 FPs}";
}

void TestDBTreeView::refreshOfGroupKeepsItsSum()
{
    QFETCH(QString, newType);
    QFETCH(QString, groupText);
    QFETCH(QString, outerText);
    // Set before loading so every built node gets its image from the callback: 0 for groups, 1
    // otherwise.
    m_tree->setOnGetImage([](const TNodeInfo &info) { return info.type == "G" ? 0 : 1; });
    loadSample();
    QCOMPARE(m_tree->NodeImage(m_tree->FindNodeById("4")), 0);
    QVERIFY(m_cursor->locate("Tag", 4));
    m_cursor->edit();
    m_cursor->setValue("FP_Val", 3.0);
    m_cursor->setValue("Type", newType);
    // Row 4 is rewritten with value 3 and the data row's type before the node is refreshed from
    // it.
    QVERIFY(m_cursor->post());
    m_tree->RefreshNodeFromUpdateSource();
    QCOMPARE(text(4), groupText);
    QCOMPARE(text(1), outerText);
    QCOMPARE(m_tree->NodeImage(m_tree->FindNodeById("4")), newType == "G" ? 0 : 1);
}

void TestDBTreeView::placeholderCommitsOrIsDiscarded_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("posted") << true;
    QTest::newRow("cancelled") << false;
}

void TestDBTreeView::placeholderCommitsOrIsDiscarded()
{
    QFETCH(bool, commit);
    loadSample();
    // Lookup is selected, and the placeholder goes under G2, where Lookup sits.
    m_tree->SelectNode(m_tree->FindNodeById("5"));
    QSignalSpy changes(m_tree.get(), &TDBTreeView::OnAfterChange);

    // Arguments are key, parent key and type; the node shows "__" and has type2 X until a row is
    // posted for it.
    CountNode *node = m_tree->AddUncommittedNode("10", "4", "I");
    QVERIFY(node);
    QCOMPARE(m_tree->DisplayText(node), QString("__"));
    QVERIFY(node->info.uncommitted);
    QCOMPARE(node->info.type2, QString("X"));
    QCOMPARE(m_tree->SelectedNode(), node);
    QCOMPARE(m_tree->UncommittedNode(), node);
    QCOMPARE(parentOf(10), 4);
    // Making the placeholder and selecting it reports no change.
    QCOMPARE(changes.count(), 0);

    if (commit) {
        // Inserts the real row for Tag 10 under owner 4 through the cursor, then locates it so the
        // refresh reads that row.
        m_cursor->insert();
        m_cursor->setValue("Count_Id", kCount);
        m_cursor->setValue("Tag", 10);
        m_cursor->setValue("Description", "Add user");
        m_cursor->setValue("FP_Val", 3.0);
        m_cursor->setValue("Type", "I");
        m_cursor->setValue("Change_Type", "A");
        m_cursor->setValue("Owner_Tag", 4);
        m_cursor->setValue("Complexity", "1");
        QVERIFY(m_cursor->post());
        QVERIFY(m_cursor->locate("Tag", 10));
        m_tree->RefreshNodeFromUpdateSource();
        QVERIFY(!node->info.uncommitted);
        QVERIFY(!m_tree->UncommittedNode());
        QCOMPARE(text(10), QString("Add user {3 FPs}"));
        // G2 = 6 + 3 = 9 and G1 = 4 + 0 + 9 = 13 once the node is committed.
        QCOMPARE(text(4), QString("G2 {9 FPs}"));
        QCOMPARE(text(1), QString("G1 {13 FPs}"));
        QCOMPARE(childTexts(m_tree->FindNodeById("4")), QStringList({"Add user {3 FPs}", "Lookup {6 FPs}"}));
    } else {
        m_tree->DiscardUncommittedNode();
        QVERIFY(!m_tree->FindNodeById("10"));
        QVERIFY(!m_tree->UncommittedNode());
        // The node visually above the placeholder: Lookup, G2's last child.
        QCOMPARE(m_tree->ActiveId(), QString("5"));
        QCOMPARE(text(4), QString("G2 {6 FPs}"));
    }
    // Neither committing nor discarding asks the user anything.
    QVERIFY(m_dialogs->prompts().isEmpty());
}

void TestDBTreeView::placeholderNeedsAShownParent()
{
    loadSample();
    const int before = m_tree->IndexedKeyCount();
    // No node has key 77, so the placeholder is refused, one information text is recorded, and no
    // key is added to the index.
    QVERIFY(!m_tree->AddUncommittedNode("10", "77", "I"));
    QCOMPARE(m_dialogs->texts(), QStringList({"information: Adduncommited error1"}));
    QCOMPARE(m_tree->IndexedKeyCount(), before);
    QVERIFY(!m_tree->UncommittedNode());

    // At the top level of a flat tree with nothing else, cancelling leaves no
    // selection at all.
    cleanup();
    init();
    configureFiles();
    m_tree->LoadTree();
    // Parent key "0" puts the placeholder at the top level.
    QVERIFY(m_tree->AddUncommittedNode("1", "0", "I"));
    QCOMPARE(m_tree->topLevelNodeCount(), 1);
    m_tree->DiscardUncommittedNode();
    QCOMPARE(m_tree->topLevelNodeCount(), 0);
    QVERIFY(!m_tree->SelectedNode());
}

void TestDBTreeView::selectingElsewhereDropsThePlaceholderOnly()
{
    loadSample();
    QSignalSpy changes(m_tree.get(), &TDBTreeView::OnAfterChange);
    // The first placeholder goes under G1 and the second at the top level; only one can exist at a
    // time.
    QVERIFY(m_tree->AddUncommittedNode("10", "1", "I"));
    QVERIFY(m_tree->AddUncommittedNode("11", "0", "I"));
    // A second insert replaces the first placeholder.
    QVERIFY(!m_tree->FindNodeById("10"));
    m_tree->SelectNode(m_tree->FindNodeById("3"));
    QVERIFY(!m_tree->FindNodeById("11"));
    QCOMPARE(m_tree->ActiveId(), QString("3"));
    // Only the selection of Report is reported as a change; neither placeholder reported one.
    QCOMPARE(changes.count(), 1);
}

void TestDBTreeView::addNodeFromUpdateSourcePlacement_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("siblings");
    QTest::addColumn<QString>("outerText");
    // "Output" sorts between "G2" and "Report" by code order, and its value 3 lifts G1 from 10 to
    // 13.
    QTest::newRow("under its group, by code order")
        << "trans" << 1 << "Output" << 6 << QStringList({"Entry {4 FPs}", "G2 {6 FPs}", "Output {3 FPs}", "Report {0 FPs}"})
        << "G1 {13 FPs}";
    // Owner 0 matches no group, so the node goes just before the selected Lookup, inside G2, and
    // G1 reads 10 afterwards.
    QTest::newRow("no group: before the selection")
        << "trans" << 0 << "Zed" << 5 << QStringList({"Zed {3 FPs}", "Lookup {6 FPs}"}) << "G1 {10 FPs}";
    QTest::newRow("flat: before the next greater text")
        << "files" << 0 << "Bravo" << 1 << QStringList({"Alpha {2 FPs}", "Bravo {3 FPs}", "Charlie {2 FPs}"}) << "";
    QTest::newRow("flat: nothing greater, after the last")
        << "files" << 0 << "Zulu" << 1 << QStringList({"Alpha {2 FPs}", "Charlie {2 FPs}", "Zulu {3 FPs}"}) << "";
}

void TestDBTreeView::addNodeFromUpdateSourcePlacement()
{
    QFETCH(QString, tree);
    QFETCH(int, owner);
    QFETCH(QString, name);
    QFETCH(int, selected);
    QFETCH(QStringList, siblings);
    QFETCH(QString, outerText);
    if (tree == "trans") {
        loadSample();
        // The row is written after the tree was built, so it has no node until
        // AddNodeFromUpdateSource reads it from the cursor.
        InsertTrans(*m_db, {kCount, 20, name, 3, "O", "A", owner}, "Trans");
    } else {
        configureFiles();
        InsertFile(*m_db, {kCount, 1, "Alpha", 2}, "Files");
        InsertFile(*m_db, {kCount, 2, "Charlie", 2}, "Files");
        m_tree->LoadTree();
        InsertFile(*m_db, {kCount, 20, name, 3}, "Files");
    }
    // Selected before adding, since the "before the selection" case places the node by it.
    m_tree->SelectNode(m_tree->FindNodeById(QString::number(selected)));
    // The cursor must be refreshed to see row 20 before it can be located.
    QVERIFY(m_cursor->refresh());
    QVERIFY(m_cursor->locate("Tag", 20));
    CountNode *node = m_tree->AddNodeFromUpdateSource();
    QVERIFY(node);
    QCOMPARE(m_tree->SelectedNode(), node);
    QCOMPARE(m_tree->FindNodeById("20"), node);
    QCOMPARE(childTexts(node->parent), siblings);
    if (!outerText.isEmpty())
        QCOMPARE(text(1), outerText);
    // A row that already has a node is not added twice.
    QCOMPARE(m_tree->AddNodeFromUpdateSource(), node);
}

void TestDBTreeView::deleteSelectedNode_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("nextSelected");
    QTest::addColumn<QString>("outerText");
    QTest::newRow("vetoed") << 5 << false << "5" << "G1 {10 FPs}";
    QTest::newRow("inner item: the one before it") << 5 << true << "4" << "G1 {4 FPs}";
    QTest::newRow("first node: the one after it") << 6 << true << "1" << "G1 {10 FPs}";
    QTest::newRow("group with its items") << 4 << true << "2" << "G1 {4 FPs}";
}

void TestDBTreeView::deleteSelectedNode()
{
    QFETCH(int, key);
    QFETCH(bool, allow);
    QFETCH(QString, nextSelected);
    QFETCH(QString, outerText);
    loadSample();
    QStringList asked;
    // The callback receives the key and ok set to false; the delete goes ahead only if the
    // callback sets ok to true.
    m_tree->setOnBefDelete([&](TDBTreeView *, const QString &k, bool &ok) {
        asked << k;
        QVERIFY(!ok);
        ok = allow;
    });
    // Marks on a node that goes must not pass to the next node made.
    m_tree->SetNodeCut(m_tree->FindNodeById("5"), true);
    m_tree->SetTypedText(m_tree->FindNodeById("5"), "Look");
    m_tree->SelectNode(m_tree->FindNodeById(QString::number(key)));
    QVERIFY(m_cursor->locate("Tag", key));
    QSignalSpy changes(m_tree.get(), &TDBTreeView::OnAfterChange);
    // Deletes the selected node and its row through the tree.
    m_tree->DeleteSelectedNode();

    QCOMPARE(asked, QStringList({QString::number(key)}));
    // The row must be gone from Trans exactly when the delete was allowed.
    const int rows = m_db->scalar("SELECT COUNT(*) FROM Trans WHERE Tag = ?", {key}).toInt();
    QCOMPARE(rows, allow ? 0 : 1);
    QCOMPARE(bool(m_tree->FindNodeById(QString::number(key))), !allow);
    // Deleting Lookup selects G2 before it, deleting Alone (first node) selects G1 after it, and
    // deleting G2 selects Entry; a veto leaves Lookup selected.
    QCOMPARE(m_tree->ActiveId(), nextSelected);
    // Removing Lookup or G2 takes 6 out of G1: 4 + 0 = 4. Deleting Alone leaves G1 at 10.
    QCOMPARE(text(1), outerText);
    QCOMPARE(changes.count(), allow ? 1 : 0);
    // The new placeholder must not carry the cut mark or the typed text "Look" from the node that
    // was removed.
    const CountNode *made = m_tree->AddUncommittedNode("30", "0", "I");
    QVERIFY(!m_tree->IsNodeCut(made));
    QCOMPARE(m_tree->DisplayText(made), QString("__"));
}

void TestDBTreeView::reparentNode()
{
    loadSample();
    // A null node records one error text and changes nothing.
    m_tree->ReparentNode(nullptr, "1");
    QCOMPARE(m_dialogs->texts(), QStringList({"error: Refresh Item Error - No Node Passed"}));

    // The caller moves Alone into G2 and tells the tree.
    CountNode *alone = m_tree->FindNodeById("6");
    CountNode *g2 = m_tree->FindNodeById("4");
    // MoveNode moves the node in the view, and ReparentNode then updates its parent key; the key
    // index still finds the same node.
    m_tree->MoveNode(alone, g2, true);
    m_tree->ReparentNode(alone, "4");
    QCOMPARE(alone->info.parentKey, QString("4"));
    QCOMPARE(m_tree->FindNodeById("6"), alone);
    QCOMPARE(childTexts(g2), QStringList({"Alone {2 FPs}", "Lookup {6 FPs}"}));
    // The one prompt is the error from the null call; the real reparent asked nothing.
    QCOMPARE(m_dialogs->prompts().size(), 1);
}

void TestDBTreeView::moveNodeKeepsWhatWasOpen_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("into");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QStringList>("siblings");
    // Tree order: Alone(6), G1(1): Entry(2), G2(4): Lookup(5), Report(3).
    QTest::newRow("into a group, first") << 6 << 4 << true << 4 << QStringList({"Alone {2 FPs}", "Lookup {6 FPs}"});
    // The moved node is placed right after the target and the siblings are not sorted again, so
    // Report sits between Alone and G1 at the top level.
    QTest::newRow("right after an item") << 3 << 6 << false << 0
                                         << QStringList({"Alone {2 FPs}", "Report {0 FPs}", "G1 {10 FPs}"});
    QTest::newRow("an open group after an item")
        << 4 << 6 << false << 0 << QStringList({"Alone {2 FPs}", "G2 {6 FPs}", "G1 {10 FPs}"});
}

void TestDBTreeView::moveNodeKeepsWhatWasOpen()
{
    QFETCH(int, node);
    QFETCH(int, target);
    QFETCH(bool, into);
    QFETCH(int, parent);
    QFETCH(QStringList, siblings);
    loadSample();
    CountNode *moved = m_tree->FindNodeById(QString::number(node));
    m_tree->SelectNode(moved);
    // The moved node stays selected, and no prompt is shown.
    m_tree->MoveNode(moved, m_tree->FindNodeById(QString::number(target)), into);
    QCOMPARE(parentOf(node), parent);
    QCOMPARE(childTexts(moved->parent), siblings);
    QCOMPARE(m_tree->SelectedNode(), moved);
    // Lookup's parent, G2, is still open whether G2 itself moved or not.
    QCOMPARE(m_tree->isNodeExpanded(m_tree->FindNodeById("5")->parent), true);
    QCOMPARE(m_tree->isNodeExpanded(m_tree->FindNodeById("4")), true);
    QVERIFY(m_dialogs->prompts().isEmpty());
}

namespace {

// A row as a copy writes it.
struct Row : RowUpdateSource
{
    // Fills the columns the tree reads for a transaction row; Change_Type A makes the value count.
    Row(int tag, const QString &name, double fp, const QString &type, int owner)
    {
        set("Tag", tag);
        set("Description", name);
        set("FP_Val", fp);
        set("Type", type);
        set("Owner_Tag", owner);
        set("Change_Type", "A");
        set("Complexity", "1");
    }
};

} // namespace

void TestDBTreeView::addSubtreeGoesInOnce()
{
    loadSample();
    // Detached nodes are built from rows but are not in the view or in the key index yet.
    CountNode *root = m_tree->NewDetachedNode(Row(10, "Copied", 0, "G", 1));
    QVERIFY(root);
    for (const Row &row : {Row(11, "Zed", 3, "I", 10), Row(12, "Abe", 4, "I", 10)}) {
        CountNode *child = m_tree->NewDetachedNode(row);
        m_tree->AddDetachedChild(root, child);
        // The root's value is built up by hand from its children: 0 + 3 + 4 = 7.
        m_tree->AddToNodeValue(child->info.value, root);
    }
    // Not shown, so not found, until it is put in.
    QVERIFY(!m_tree->FindNodeById("11"));
    QCOMPARE(text(1), QString("G1 {10 FPs}"));
    // Puts the whole subtree in at once under G1, its owner.
    m_tree->AddSubtree(root);
    QCOMPARE(text(10), QString("Copied {7 FPs}"));
    // G1 = 10 + 7 = 17 after the subtree goes in.
    QCOMPARE(text(1), QString("G1 {17 FPs}"));
    // The children come out sorted, Abe before Zed, even though Zed was attached first.
    QCOMPARE(childTexts(root), QStringList({"Abe {4 FPs}", "Zed {3 FPs}"}));
    QCOMPARE(childTexts(m_tree->FindNodeById("1")),
             QStringList({"Copied {7 FPs}", "Entry {4 FPs}", "G2 {6 FPs}", "Report {0 FPs}"}));
    QCOMPARE(m_tree->FindNodeById("11")->parent, root);
}

void TestDBTreeView::cutNodesAreDimmed()
{
    loadSample();
    // One image, which the callback chooses for every node.
    m_tree->setImages({QIcon(QPixmap(16, 16))});
    m_tree->setOnGetImage([](const TNodeInfo &) { return 0; });
    CountNode *entry = m_tree->FindNodeById("2");
    m_tree->SetNodeImage(entry, 0);
    // Renders the decoration the model gives for Entry, so changes to the icon can be compared
    // pixel by pixel.
    const auto icon = [&] { return shown(entry, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage(); };
    const QImage normal = icon();
    m_tree->SetNodeCut(entry, true);
    QVERIFY(m_tree->IsNodeCut(entry));
    // A cut node is drawn in the palette's disabled text colour and with a different icon.
    QCOMPARE(shown(entry, Qt::ForegroundRole).value<QBrush>().color(),
             m_tree->palette().color(QPalette::Disabled, QPalette::Text));
    QVERIFY(icon() != normal);
    // A refresh of the row keeps the mark.
    m_cursor->locate("Tag", 2);
    m_tree->RefreshNodeFromUpdateSource();
    QVERIFY(m_tree->IsNodeCut(entry));
    m_tree->SetNodeCut(entry, false);
    // Once the mark is cleared, the model gives no foreground, so the view's default applies
    // again, and the icon is back to normal.
    QVERIFY(!shown(entry, Qt::ForegroundRole).isValid());
    QCOMPARE(icon(), normal);
}

void TestDBTreeView::dragScrollsNearTheEdges()
{
    configureTransactions();
    // Names are zero-padded to two digits, so text order equals tag order and topLevelNode(i) is
    // "Item i+1".
    for (int tag = 1; tag <= 60; ++tag)
        InsertTrans(*m_db, {kCount, tag, QString("Item %1").arg(tag, 2, 10, QChar('0')), 1, "I"}, "Trans");
    m_cursor->refresh();
    m_tree->LoadTree();
    // At 200 pixels high, the 60 rows no longer fit; processing events lets the view lay itself
    // out at the new size before positions are read.
    m_tree->resize(300, 200);
    QCoreApplication::processEvents();
    // The node whose row covers the top-left corner of the viewport.
    const auto top = [this] { return m_tree->nodeAt(QPoint(1, 1)); };
    QWidget *viewport = m_tree->viewport();

    // At the top already: nothing to scroll.
    m_tree->DragScroll(QPoint(5, 5));
    QCOMPARE(top(), m_tree->topLevelNode(0));

    m_tree->scrollToNode(m_tree->topLevelNode(30), QAbstractItemView::PositionAtTop);
    QCOMPARE(top(), m_tree->topLevelNode(30));
    // y 19 falls inside the top band, so the view scrolls up one row, from node 30 to node 29.
    m_tree->DragScroll(QPoint(5, 19));
    QCOMPARE(top(), m_tree->topLevelNode(29));
    m_tree->DragScroll(QPoint(5, 20)); // below the band
    QCOMPARE(top(), m_tree->topLevelNode(29));

    // Two pixels above the bottom edge: the row there is only partly shown, and the one below it
    // is not fully in view.
    const QPoint bottom(5, viewport->height() - 2);
    CountNode *under = m_tree->nodeAt(bottom);
    QVERIFY(under);
    CountNode *next = m_tree->nodeBelow(under);
    QVERIFY(!viewport->rect().contains(m_tree->nodeRect(next)));
    m_tree->DragScroll(bottom);
    // A drag near the bottom scrolls down until the next row is fully in view.
    QVERIFY(viewport->rect().contains(m_tree->nodeRect(next)));
}

// --- Navigation ---

void TestDBTreeView::findText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("found");
    // Tree order: Alone(6), G1(1), Entry(2), fps rate(7), G2(4), Lookup(5), Report(3).
    QTest::newRow("any case: the very next node") << 1 << "fps" << false << false << "2";
    QTest::newRow("match case: only the name with it") << 1 << "fps" << false << true << "7";
    QTest::newRow("backwards") << 5 << "fps" << true << false << "4";
    QTest::newRow("start node not examined") << 2 << "Entry" << false << false << "";
    QTest::newRow("no wrap backwards") << 6 << "G1" << true << false << "";
    QTest::newRow("hidden nodes are searched too") << 6 << "lookup" << false << false << "5";
}

void TestDBTreeView::findText()
{
    QFETCH(int, start);
    QFETCH(QString, search);
    QFETCH(bool, backwards);
    QFETCH(bool, matchCase);
    QFETCH(QString, found);
    loadSample();
    // "fps rate" is the only name with lower-case fps; every display text contains "FPs" in its
    // value suffix.
    InsertTrans(*m_db, {kCount, 7, "fps rate", 1, "I", "A", 1}, "Trans");
    m_tree->LoadTree();
    // G2 is collapsed so that Lookup is hidden when the search starts.
    m_tree->setNodeExpanded(m_tree->FindNodeById("4"), false);
    m_tree->SelectNode(m_tree->FindNodeById(QString::number(start)));
    // The search starts after the selected node (or before it when backwards), does not wrap, and
    // matches the whole display text including the value.
    CountNode *node = m_tree->FindText(search, backwards, matchCase);
    QCOMPARE(node ? node->info.key : QString(), found);
}

void TestDBTreeView::collapseAndExpandOneLevel_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expanded");
    // Starting fully open, one collapse closes the deepest open level (G2), leaving only G1 open.
    QTest::newRow("collapse the tree") << "C" << QStringList({"1"});
    QTest::newRow("collapse twice") << "CC" << QStringList();
    QTest::newRow("collapse a collapsed node") << "c4" << QStringList({"1"});
    // "n1" collapses one level within G1 as it stands, closing G1 itself once G2 is already
    // closed.
    QTest::newRow("collapse an open node") << "Cn1" << QStringList();
    QTest::newRow("expand one level from nothing") << "ME" << QStringList({"1"});
    QTest::newRow("expand twice") << "MEE" << QStringList({"1", "4"});
    // Alone has no children, so expanding it leaves nothing open after M.
    QTest::newRow("expand a node without children") << "Me6" << QStringList();
    QTest::newRow("expand within one node") << "Ce1" << QStringList({"1", "4"});
}

void TestDBTreeView::collapseAndExpandOneLevel()
{
    // C/E: whole tree; c/e + key: that node (collapsed first for c);
    // n + key: that node as it is; M: collapse everything first.
    QFETCH(QString, steps);
    QFETCH(QStringList, expanded);
    loadSample();
    m_tree->SelectNode(m_tree->FindNodeById("5"));
    QSignalSpy changes(m_tree.get(), &TDBTreeView::OnAfterChange);
    // Counts every step expected to report a change: each step other than an expand.
    int collapses = 0;
    for (int i = 0; i < steps.size(); ++i) {
        const QChar s = steps.at(i);
        CountNode *node = nullptr;
        // A lower-case step reads the next character as a key, so only single-digit keys can be
        // used here.
        if (s.isLower())
            node = m_tree->FindNodeById(QString(steps.at(++i)));
        if (s != 'E' && s != 'e')
            ++collapses;
        if (s == 'C' || s == 'n')
            m_tree->CollapseOneLevel(node);
        else if (s == 'E' || s == 'e')
            m_tree->ExpandOneLevel(node);
        else if (s == 'M')
            m_tree->CollapseAll();
        else if (s == 'c') {
            // Closes the node first, so the collapse then acts on a node that is already
            // collapsed.
            m_tree->setNodeExpanded(node, false);
            m_tree->CollapseOneLevel(node);
        }
    }
    QStringList open;
    for (const CountNode *node : allNodes())
        if (!node->children.empty() && m_tree->isNodeExpanded(node))
            open << node->info.key;
    QCOMPARE(open, expanded);
    // The selection never stays hidden inside a collapsed group.
    for (const CountNode *p = m_tree->SelectedNode()->parent; p; p = p->parent)
        QVERIFY(m_tree->isNodeExpanded(p));
    // Every collapse reports the selection afterwards.
    QCOMPARE(changes.count(), collapses);
}

void TestDBTreeView::boldFollowsSelection()
{
    loadSample();
    CountNode *first = m_tree->FindNodeById("6");
    // After a build, the first top-level node is both selected and bold.
    QCOMPARE(m_tree->BoldNode(), first);
    QVERIFY(shown(first, Qt::FontRole).value<QFont>().bold());
    QSignalSpy changes(m_tree.get(), &TDBTreeView::OnAfterChange);
    CountNode *g2 = m_tree->FindNodeById("4");
    m_tree->SelectNode(g2);
    QVERIFY(shown(g2, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!shown(first, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m_tree->ActiveId(), QString("4"));
    QCOMPARE(changes.count(), 1);
    // A rebuild does not report a change of selection.
    m_tree->LoadTree();
    QCOMPARE(changes.count(), 1);
    // Clearing the selection empties ActiveId and counts as a change.
    m_tree->SelectNode(nullptr);
    QCOMPARE(m_tree->ActiveId(), QString());
    QCOMPARE(changes.count(), 2);
}

void TestDBTreeView::moreThan9999Keys()
{
    configureFiles();
    const int total = 12000;
    // One transaction for the 12,000 inserts.
    Transaction batch(*m_db);
    for (int tag = 1; tag <= total; ++tag)
        InsertFile(*m_db, {kCount, tag, QString("File %1").arg(tag, 5, 10, QChar('0')), 1}, "Files");
    batch.commit();
    m_tree->LoadTree();
    QCOMPARE(m_tree->topLevelNodeCount(), total);
    // Keys on both sides of 9999 and 10000 and the last one are all found and shown.
    for (int key : {1, 9999, 10000, total})
        QCOMPARE(text(key), QString("File %1 {1 FPs}").arg(key, 5, 10, QChar('0')));
    // And keys keep being entered after that.
    QVERIFY(m_tree->AddUncommittedNode(QString::number(total + 1), "0", "I"));
    QCOMPARE(m_tree->FindNodeById(QString::number(total + 1)), m_tree->UncommittedNode());
    QVERIFY(m_dialogs->prompts().isEmpty());
}

void TestDBTreeView::keysOutOfRangeFindNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("value");
    // Surrounding spaces are ignored: " 12 " reads as 12.
    QTest::newRow("integer") << " 12 " << qint64(12);
    QTest::newRow("from a float column") << "12.0" << qint64(12);
    // A value with a fraction gives 0 rather than being truncated to 12.
    QTest::newRow("fraction") << "12.5" << qint64(0);
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    // -9223372036854775808.0 is exactly -2^63, which a double holds, so it maps to the smallest
    // qint64.
    QTest::newRow("smallest as float") << "-9223372036854775808.0" << std::numeric_limits<qint64>::min();
    // 9.3e18 is above 9223372036854775807 (about 9.22e18), so it gives 0 rather than a clamped or
    // wrapped value.
    QTest::newRow("just past the largest") << "9.3e18" << qint64(0);
    QTest::newRow("huge") << "1e30" << qint64(0);
    QTest::newRow("huge negative") << "-1e30" << qint64(0);
    QTest::newRow("infinite") << "inf" << qint64(0);
    QTest::newRow("not a number") << "nan" << qint64(0);
}

// Keys come from tables a damaged file or an import may have filled.
void TestDBTreeView::keysOutOfRangeFindNothing()
{
    QFETCH(QString, key);
    QFETCH(qint64, value);
    // Compares the parsed key value with the expected number, 0 for every input that is out of
    // range or not a whole number.
    QCOMPARE(TreeKeyValue(key), value);
}

// Creates the application object and runs the test slots with their data rows; the widgets need it
// to be shown and painted.
QTEST_MAIN(TestDBTreeView)
#include "test_dbtreeview.moc"
