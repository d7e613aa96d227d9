/*
 * Checks the analysis layer against small known inputs: summary tables built by walking pre-order
 * node trees in four modes, the row limits of those tables, comparisons of two stored counts, and
 * audit findings with early size estimates. The helpers in the anonymous namespace turn compact
 * text into WalkNode lists and turn tables and comparisons back into strings. That way each data
 * row can state its whole expected result as a string list. Each test slot reads its rows from the
 * matching _data slot; the comparison and audit slots open a database in a test::TestDatabaseDir
 * folder and fill it before each row.
 */
#include "analysis/countaudit.h"
#include "analysis/countcomparison.h"
#include "analysis/summary.h"
#include "countfixture.h"
#include "store/database.h"
#include "testdatabase.h"

#include <QtTest>

using namespace qm;

namespace {

// A tree in pre-order, one node per ";"-separated item: depth, type, change
// type, value and name, for example "0 G A 0 Top; 1 I A 4 Add customer".
QList<WalkNode> tree(const QString &layout)
{
    QList<WalkNode> nodes;
    // Fields are split on single spaces: field 0 is the depth, 1 the type, 2 the change type, 3
    // the value, and the rest are rejoined as the description, so names may hold spaces. "1 I A 4
    // Add customer" gives depth 1, value 4 and description "Add customer". An empty layout yields
    // no items and an empty list.
    for (const QString &item : layout.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = item.trimmed().split(u' ');
        WalkNode n;
        n.depth = f[0].toInt();
        n.type = f[1];
        n.changeType = f[2];
        n.value = f[3].toLongLong();
        n.description = f.mid(4).join(u' ');
        nodes << n;
    }
    // A node has children exactly when the next node in pre-order is deeper, so in "0 G A 0 Top; 1
    // I A 4 Add customer" Top gets true. The last node is never set here and keeps whatever a new
    // WalkNode holds.
    for (qsizetype i = 0; i + 1 < nodes.size(); ++i)
        nodes[i].hasChildren = nodes[i + 1].depth > nodes[i].depth;
    return nodes;
}

// "category type change description count unadjusted adjusted" per row.
QStringList rows(const SummaryTable &table)
{
    // Fields are joined with '|' and the adjusted value is printed with two decimals, so an added
    // input of value 4 with no description reads "T|I|A||1|4|4.28". The first arg call fills %1 to
    // %4 at once, and each later call fills the lowest placeholder left, so their order must match
    // %5, %6 and %7.
    QStringList out;
    for (const SummaryEntry &e : table.entries())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(e.category, e.type, e.changeType, e.description)
                   .arg(e.itemCount)
                   .arg(e.unadjusted)
                   .arg(e.adjusted, 0, 'f', 2);
    return out;
}

QString sums(const SummaryTable &table)
{
    // Formats the table's ChangeSums as "added+modified/deleted", so 4 added and 3 deleted read
    // "4+0/3".
    const ChangeSums s = table.Sums();
    return QStringLiteral("%1+%2/%3").arg(s.added).arg(s.modified).arg(s.deleted);
}

// Every item of a comparison: "status path", then " | field: before -> after"
// for each field that differs.
QStringList ComparedLines(const CountComparison &c)
{
    // Gives one line per compared item in the comparison's own order, so the expected lists also
    // check that order.
    QStringList out;
    for (const ComparedItem &item : c.items) {
        QString line = CompareStatusText(item.status) + u' ' + ComparedItemPath(item);
        for (const CompareField &f : item.changes)
            line += QStringLiteral(" | %1: %2 -> %3").arg(f.field, f.before, f.after);
        out << line;
    }
    return out;
}

} // namespace

// Qt Test runs each private slot once per row added by its _data twin, and QFETCH reads that row's
// columns.
class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void overflow_data();
    void overflow();
    void comparison_data();
    void comparison();
    void audit_data();
    void audit();
};

void TestSummary::modes_data()
{
    // Mode and level are passed as ints and cast to SummaryMode; by the row names, 0 is
    // type/change, 1 breakdown, 2 type and 3 change type. Trees use tree()'s text layout, with
    // category "T" for transactions and "F" for files, and expectedSums follows sums().
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("transTree");
    QTest::addColumn<QString>("fileTree");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("expectedSums");

    // One added input of value 4 and one deleted input of value 3, reused by several rows.
    const QString inputs = QStringLiteral("0 I A 4 New order; 0 I D 3 Old order");
    QTest::newRow("empty count, type/change") << 0 << 1 << QString() << QString() << QStringList() << "0+0/0";
    QTest::newRow("empty count, breakdown") << 1 << 1 << QString() << QString() << QStringList() << "0+0/0";
    // Nodes with change type N are unchanged, so they give no row and no sums in any of the four
    // modes.
    for (int mode = 0; mode < 4; ++mode)
        QTest::addRow("all unchanged, mode %d", mode)
            << mode << 1 << "0 G N 0 Top; 1 I N 4 In; 1 O N 5 Out" << "0 I N 7 Customers" << QStringList()
            << "0+0/0";

    // Deleted items are adjusted at the factor before the change.
    QTest::newRow("type/change: added and deleted input")
        << 0 << 1 << inputs << QString() << QStringList{"T|I|A||1|4|4.28", "T|I|D||1|3|3.00"} << "4+0/3";
    // The outputs are met first, so their row comes first. Both changed outputs merge into one row
    // counted twice: 5 + 7 = 12 unadjusted and 12 × 1.07 = 12.84. The sums are 3 + 10 = 13 added
    // and 12 modified.
    QTest::newRow("type/change: rows in the order first met, files after transactions")
        << 0 << 1 << "0 O M 5 Report; 0 I A 3 Entry; 0 O M 7 Statement" << "0 I A 10 Customers"
        << QStringList{"T|O|M||2|12|12.84", "T|I|A||1|3|3.21", "F|I|A||1|10|10.70"} << "13+12/0";
    QTest::newRow("type: change types share the row")
        << 2 << 1 << inputs << "0 E M 5 Rates" << QStringList{"T|I|||2|7|7.28", "F|E|||1|5|5.35"} << "4+5/3";
    // The category and type columns stay empty, and 4 + 7 = 11 gives 11.77.
    QTest::newRow("change type: transactions and files share the row")
        << 3 << 1 << "0 I A 4 Entry" << "0 I A 7 Customers" << QStringList{"||A||2|11|11.77"} << "11+0/0";
    // Only the enquiry counts, so the 9 on the group appears neither in the row nor in the sums.
    QTest::newRow("groups never count, even with a value")
        << 0 << 1 << "0 G A 9 Top; 1 Q A 6 Enquiry" << QString() << QStringList{"T|Q|A||1|6|6.42"} << "6+0/0";

    const QString nested =
        QStringLiteral("0 G A 0 Top; 1 G A 0 Orders; 2 I A 4 New order; 2 O A 5 Order list; "
                       "1 G A 0 Stock; 2 Q M 6 Stock enquiry; 0 I A 3 Login");
    // At level 1 each child group of Top is one row summing its items, so Orders is 4 + 5 = 9, or
    // 9.63 adjusted. Login sits outside any group, so it is its own row. The sums are 4 + 5 + 3 =
    // 12 added and 6 modified.
    QTest::newRow("breakdown level 1: the child groups and a lone top-level item")
        << 1 << 1 << nested << QString()
        << QStringList{"T|G||Orders|2|9|9.63", "T|G||Stock|1|6|6.42", "T|I||Login|1|3|3.21"} << "12+6/0";
    QTest::newRow("breakdown level 2: the items inside the child groups")
        << 1 << 2 << nested << QString()
        << QStringList{"T|I||New order|1|4|4.28", "T|O||Order list|1|5|5.35", "T|Q||Stock enquiry|1|6|6.42",
                       "T|I||Login|1|3|3.21"}
        << "12+6/0";
    // Old holds only an unchanged item, so only New makes a row, even though both groups are
    // marked A.
    QTest::newRow("breakdown: a group of unchanged items is no row")
        << 1 << 1 << "0 G A 0 Top; 1 G A 0 Old; 2 I N 4 Kept; 1 G A 0 New; 2 I A 4 Added" << QString()
        << QStringList{"T|G||New|1|4|4.28"} << "4+0/0";
    // The unchanged file gives no row, and the deleted Rates keeps its 5 at factor 1.00.
    QTest::newRow("breakdown: every file is a row of its own")
        << 1 << 1 << QString() << "0 I A 7 Customers; 0 E D 5 Rates; 0 I N 10 Kept"
        << QStringList{"F|I||Customers|1|7|7.49", "F|E||Rates|1|5|5.00"} << "7+0/5";
    // A 60-character description must come through whole in its breakdown row.
    const QString sixty = QString(60, u'x');
    QTest::newRow("breakdown: descriptions keep all sixty characters")
        << 1 << 1 << QString() << "0 I A 7 " + sixty << QStringList{"F|I||" + sixty + "|1|7|7.49"} << "7+0/0";
}

void TestSummary::modes()
{
    QFETCH(int, mode);
    QFETCH(int, level);
    QFETCH(QString, transTree);
    QFETCH(QString, fileTree);
    QFETCH(QStringList, expected);
    QFETCH(QString, expectedSums);

    // From the expected rows, the third argument scales added and changed values and the fourth
    // scales deleted ones; the second is the breakdown level.
    SummaryTable table(SummaryMode(mode), level, 1.07, 1.00);
    // Both trees are walked into the same table, transactions first, and file rows follow
    // transaction rows in the output. Each walk must finish without reaching a row limit.
    QCOMPARE(table.Walk(tree(transTree), QStringLiteral("T")), SummaryTable::WalkResult::Complete);
    QCOMPARE(table.Walk(tree(fileTree), QStringLiteral("F")), SummaryTable::WalkResult::Complete);
    QCOMPARE(rows(table), expected);
    QCOMPARE(sums(table), expectedSums);
}

void TestSummary::overflow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("distinctRows");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("keptRows");

    using R = SummaryTable::WalkResult;
    // Only codes outside the vocabulary can fill the small tables.
    QTest::newRow("type/change at 20") << 0 << 20 << int(R::Complete) << 20;
    // One distinct row past the limit of 20 reports Overflow but keeps the first 20 rows. Type
    // mode at 21 gives Abandoned instead, also holding 20 rows. The change type table holds 5 rows
    // and the breakdown holds 500.
    QTest::newRow("type/change at 21 reports and keeps 20") << 0 << 21 << int(R::Overflow) << 20;
    QTest::newRow("type at 21 abandons") << 2 << 21 << int(R::Abandoned) << 20;
    QTest::newRow("change type at 5") << 3 << 5 << int(R::Complete) << 5;
    QTest::newRow("change type at 6 abandons") << 3 << 6 << int(R::Abandoned) << 5;
    QTest::newRow("breakdown at 500") << 1 << 500 << int(R::Complete) << 500;
    QTest::newRow("breakdown at 501 reports and keeps 500") << 1 << 501 << int(R::Overflow) << 500;
}

void TestSummary::overflow()
{
    QFETCH(int, mode);
    QFETCH(int, distinctRows);
    QFETCH(int, result);
    QFETCH(int, keptRows);

    QList<WalkNode> nodes;
    for (int i = 0; i < distinctRows; ++i) {
        WalkNode n;
        // Each node differs in type for modes 0 and 2, in change type for
        // mode 3, and is a childless top-level row for mode 1.
        n.type = mode == 3 ? QStringLiteral("I") : QString(QChar(u'a' + i % 26)) + QString::number(i / 26);
        n.changeType = mode == 3 ? QString(QChar(u'a' + i)) : QStringLiteral("A");
        n.value = 1;
        nodes << n;
    }
    // Both factors are 1.0, so only the walk result and the number of kept rows matter here.
    SummaryTable table(SummaryMode(mode), 1, 1.0, 1.0);
    QCOMPARE(int(table.Walk(nodes, QStringLiteral("T"))), result);
    QCOMPARE(int(table.entries().size()), keptRows);
}

void TestSummary::comparison_data()
{
    // before and after are the numbers passed to CompareCounts for the counts stored by
    // test::InsertComparedCounts. lines follow ComparedLines, and ambiguities is how many pairings
    // the comparison reports.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("matching");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("ambiguities");
    QTest::newRow("enhancement derived from its base")
        << 1 << 2 << "Items matched by tag: C00000002 derives from C00000001."
        << QStringList{"Unchanged Employees",
                       "Changed Employees / Add employee | Input DETs: 5 -> 7 | Files unlinked (input): Employee "
                       "master ->  | Files linked (input):  -> Tax rates",
                       "Added Employees / Dismiss employee",
                       "Changed Employees / Employee listing | Name: Employee list -> Employee listing",
                       "Changed Employees / Salary run | Group: Payments -> Employees",
                       "Unchanged Payments",
                       "Removed Payments / Old report",
                       "Added Payments / Raise",
                       "Unchanged Employee master",
                       "Removed Old archive",
                       "Changed Tax rates | Type: External Interface -> Internal Logical | Function points: 5 -> 7"}
        << 0;
    QTest::newRow("unrelated counts by name")
        << 1 << 3 << "Items matched by kind, type, group and name: the counts are not derived from one another."
        << QStringList{"Unchanged Employees",
                       "Unchanged Employees / Add employee",
                       "Changed Employees / Employee list | Type: External Output -> External Inquiry",
                       "Removed Payments",
                       "Removed Payments / Old report",
                       "Changed Salary run | Group: Payments -> ",
                       "Unchanged Employee master",
                       "Removed Old archive",
                       "Removed Tax rates"}
        << 0;
    QTest::newRow("a count against itself")
        << 2 << 2 << "Items matched by tag: it is the same count."
        << QStringList{"Unchanged Employees", "Unchanged Employees / Add employee",
                       "Unchanged Employees / Dismiss employee", "Unchanged Employees / Employee listing", "Unchanged Employees / Salary run",
                       "Unchanged Payments", "Unchanged Payments / Raise", "Unchanged Employee master",
                       "Unchanged Tax rates"}
        << 0;
    // The same name twice on both sides: paired in the trees' order (by
    // value), every time, and said.
    QTest::newRow("duplicate names")
        << 4 << 5 << "Items matched by kind, type, group and name: the counts are not derived from one another."
        << QStringList{"Unchanged Report", "Changed Report | Output DETs: 9 -> 12 | Function points: 5 -> 7"} << 1;
}

void TestSummary::comparison()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, matching);
    QFETCH(QStringList, lines);
    QFETCH(int, ambiguities);
    // Each row opens a new database named "comparison" in a test folder and fills it with the same
    // counts.
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("comparison"));
    db.open(dir.path());
    test::InsertComparedCounts(db);
    const CountComparison c = CompareCounts(db, before, after);
    QCOMPARE(c.matchingText, matching);
    QCOMPARE(ComparedLines(c), lines);
    QCOMPARE(c.ambiguities.size(), ambiguities);
    // equal() must hold exactly when a count is compared with itself.
    QCOMPARE(c.equal(), before == after);
    // A second comparison over the same data must give the same lines in the same order.
    QCOMPARE(ComparedLines(CompareCounts(db, before, after)), lines);
    // The per-type totals, count totals and changed characteristics are checked for the first row
    // only.
    if (QTest::currentDataTag() != QLatin1String("enhancement derived from its base"))
        return;
    // Each type reads "type +added -removed ~changed before>after". So "EI +1 -0 ~2 8>12" means
    // one added, none removed, two changed, 8 before and 12 after.
    QStringList types;
    for (const CompareTypeTotals &t : c.types)
        types << QStringLiteral("%1 +%2 -%3 ~%4 %5>%6").arg(t.functionType).arg(t.added).arg(t.removed).arg(t.changed)
                     .arg(t.before).arg(t.after);
    QCOMPARE(types, (QStringList{"EI +1 -0 ~2 8>12", "EO +0 -1 ~1 10>5", "EQ +1 -0 ~0 0>3", "ILF +0 -1 ~1 14>14",
                                 "EIF +0 -0 ~0 5>0"}));
    // These are the unadjusted totals of the two compared counts.
    QCOMPARE(c.before.totals.unadjusted, 37);
    QCOMPARE(c.after.totals.unadjusted, 34);
    QCOMPARE(c.changedCharacteristics, QList<int>{3});
}

void TestSummary::audit_data()
{
    // findings lists each expected AuditFinding as "rule F|T tag", in the order AuditCount returns
    // them.
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QString>("early"); // indicative, estimated, detailed: added+changed/deleted
    QTest::newRow("base") << 10
                          << QStringList{"QA01 F31", "QA02 F32", "QA03 T24", "QA04 T24", "QA04 T23", "QA05 T25",
                                         "QA06 T21", "QA07 T26", "QA09 T27"}
                          // ILF 2, EIF 1, EI 3, EO 1, EQ 2: 35x2 + 15x1; 7x2 + 5 + 4x3 + 5 + 4x2.
                          << "85/0 44/0 35/0";
    // Deleted: ILF 2 and EI 1; added or changed: EI 1; "Keep" counts nothing.
    QTest::newRow("enhancement") << 11 << QStringList{"QA08 F40", "QA08 F40"} << "0/70 4/18 3/17";
}

// Every rule once where it applies and nowhere else; the early estimates
// in the parts of the totals.
void TestSummary::audit()
{
    QFETCH(int, count);
    QFETCH(QStringList, findings);
    QFETCH(QString, early);
    test::TestDatabaseDir dir;
    Database db(QStringLiteral("audit"));
    db.open(dir.path());
    test::InsertAuditedCounts(db);
    QStringList found;
    // Each finding is written as its rule, then F when the finding is on a file and T otherwise,
    // then the item's tag. So "QA04 T24" is rule QA04 on the non-file item tagged 24.
    for (const AuditFinding &f : AuditCount(db, count, CountTables::Saved))
        found << f.rule + (f.file ? QStringLiteral(" F") : QStringLiteral(" T")) + QString::number(f.tag);
    QCOMPARE(found, findings);
    // The early sizing comes from the same saved tables. It is printed as indicative, estimated
    // and detailed pairs of added-and-changed over deleted, the layout of the early column.
    const EarlySizing e = ComputeEarlySizing(db, count, CountTables::Saved);
    QCOMPARE(QStringLiteral("%1/%2 %3/%4 %5/%6")
                 .arg(e.addedChanged.indicative())
                 .arg(e.deleted.indicative())
                 .arg(e.addedChanged.estimated())
                 .arg(e.deleted.estimated())
                 .arg(e.detailedAddedChanged)
                 .arg(e.detailedDeleted),
             early);
}

// A core application is enough here, because nothing in these tests creates widgets.
QTEST_GUILESS_MAIN(TestSummary)
#include "test_summary.moc"
