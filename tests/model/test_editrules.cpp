// The editing rules and their writes on a real working copy, without windows.

#include "countfixture.h"
#include "testdatabase.h"

#include "counting/codes.h"
#include "model/editrules.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/countedits.h"
#include "store/database.h"
#include "store/workingcopy.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace qm;

namespace {
// The id of the count that `init` inserts and loads. Every rule under test is called with it.
const int kCount = 5;
} // namespace

// Tests the editing rules and their writes against a real working copy, without windows. `init`
// gives each test function its own freshly loaded count.
class TestEditRules : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typeChangeDropsLinks_data();
    void typeChangeDropsLinks();
    void refusals_data();
    void refusals();
    void paste_data();
    void paste();
    void copyName_data();
    void copyName();
    void copySubtree_data();
    void copySubtree();
    void unlinkFileRecounts();
    void moveNeedsOneRow();

private:
    // Returns each link of the given transaction as its file tag followed by its input/output
    // flag, such as "20I", in the order the rows were stored.
    QStringList links(int transTag);
    // Counts the rows in Trans across all counts. `copySubtree` compares it before and after to
    // show that a failed copy wrote nothing.
    int rows() { return m_db->scalar("SELECT COUNT(*) FROM Trans").toInt(); }

    std::unique_ptr<test::TestDatabaseDir> m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<WorkingCopy> m_wc;
};

// The payment enquiry count, opened: group 10 holding enquiry 13, which
// reads and writes file 20.
void TestEditRules::init()
{
    m_dir = std::make_unique<test::TestDatabaseDir>();
    m_db = std::make_unique<Database>(QStringLiteral("editrules_test"));
    m_db->open(m_dir->path());
    test::InsertPaymentEnquiryCount(*m_db, kCount);
    m_state = std::make_unique<AppState>();
    // The current count id is set on the state before the working copy is built from it.
    m_state->currentCountId = kCount;
    m_wc = std::make_unique<WorkingCopy>(*m_db, *m_state);
    m_wc->LoadWorkingCopy(kCount);
}

void TestEditRules::cleanup()
{
    // `m_state` is not reset here; the next `init` replaces it.
    m_wc.reset();
    m_db.reset();
    m_dir.reset();
}

QStringList TestEditRules::links(int transTag)
{
    QStringList out;
    QSqlQuery q = m_db->exec("SELECT File_Tag, Input_Output_Flag FROM FilesLink WHERE Trans_Tag = ? ORDER BY rowid",
                             {transTag});
    while (q.next())
        out << q.value(0).toString() + q.value(1).toString();
    return out;
}

// Enquiry 13 starts with two links to file 20: "20I" and "20O". A new type keeps only the sides it
// can hold: an input keeps 20I, an output keeps 20O, and a group keeps neither. An enquiry keeps
// both, and so does an unknown type.
void TestEditRules::typeChangeDropsLinks_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("inquiry to input") << "Q" << "I" << QStringList{"20I"};
    QTest::newRow("inquiry to output") << "Q" << "O" << QStringList{"20O"};
    QTest::newRow("inquiry to group") << "Q" << "G" << QStringList{};
    QTest::newRow("input to inquiry") << "I" << "Q" << QStringList{"20I", "20O"};
    // The stored type is padded, so it compares equal to "Q" once trimmed, and nothing is dropped.
    QTest::newRow("same type, padded") << "Q " << "Q" << QStringList{"20I", "20O"};
    // A type not known keeps both sides, as the Link Files dialog shows both.
    QTest::newRow("unknown type") << "Q" << "X" << QStringList{"20I", "20O"};
}

void TestEditRules::typeChangeDropsLinks()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, kept);
    const int removed = DropLinksNotFitting(*m_db, kCount, 13, from, to);
    QCOMPARE(links(13), kept);
    // The removed count is the two starting links minus those kept. For example, changing to a
    // group removes 2.
    QCOMPARE(removed, 2 - kept.size());
}

// Each row expects either an empty `QString`, meaning the change is allowed, or the refusal text.
// Group 10 holds enquiry 13. Deleting it is refused in different words depending on whether its
// children are shown. Tag 99 is absent from the count, so it has no children and may change type
// freely.
void TestEditRules::refusals_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("shownChildren");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QString>("newType");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("delete group with children shown") << 10 << true << 1 << "" << "" << text::DeleteChildrenFirst;
    QTest::newRow("delete group, children hidden") << 10 << true << 0 << "" << "" << text::HiddenChildren;
    QTest::newRow("delete leaf") << 13 << true << 0 << "" << "" << QString();
    QTest::newRow("group with children to input") << 10 << false << 0 << "G" << "I" << text::GroupHasChildren;
    QTest::newRow("group stays group") << 10 << false << 0 << "G" << "G" << QString();
    QTest::newRow("leaf to group") << 13 << false << 0 << "Q" << "G" << QString();
    QTest::newRow("empty group to output") << 99 << false << 0 << "G" << "O" << QString();
}

void TestEditRules::refusals()
{
    QFETCH(int, tag);
    QFETCH(bool, deleting);
    QFETCH(int, shownChildren);
    QFETCH(QString, storedType);
    QFETCH(QString, newType);
    QFETCH(QString, refusal);
    // `deleting` chooses which rule is asked; the other row values feed only that rule.
    QCOMPARE(deleting ? TransDeleteRefusal(*m_db, kCount, tag, shownChildren)
                      : TransTypeChangeRefusal(*m_db, kCount, tag, storedType, newType),
             refusal);
}

// `targetOwners` lists the target's owners nearest first. The grandchild row reads: 3 is owned by
// 2, and 2 is owned by 1.
void TestEditRules::paste_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("targetOwners");
    QTest::addColumn<int>("check");
    QTest::newRow("onto itself") << "10" << "10" << QStringList{} << int(PasteCheck::Nothing);
    QTest::newRow("onto its child") << "10" << "13" << QStringList{"10"} << int(PasteCheck::IntoOwnGroup);
    QTest::newRow("onto a grandchild") << "1" << "3" << QStringList{"2", "1"} << int(PasteCheck::IntoOwnGroup);
    QTest::newRow("onto its owner") << "13" << "10" << QStringList{} << int(PasteCheck::Allowed);
    // Keys compare whole: "1" is not inside "10".
    QTest::newRow("similar key") << "1" << "13" << QStringList{"10"} << int(PasteCheck::Allowed);
}

void TestEditRules::paste()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QStringList, targetOwners);
    QFETCH(int, check);
    QCOMPARE(int(CheckPaste(source, target, targetOwners)), check);
    // Into a group, else beside the target (at the top level: owner 0).
    TNodeInfo info;
    info.key = target;
    info.parentKey = targetOwners.value(0);
    info.type = "G";
    QCOMPARE(PasteOwner(info), target.toInt());
    info.type = "I";
    QCOMPARE(PasteOwner(info), info.parentKey.toInt());
}

// `CopyName` appends " - Copy" and cuts the result to 60 characters. So 53 characters plus 7 fits
// exactly, 56 plus 4 leaves " - C", and a 60-character name is returned unchanged.
void TestEditRules::copyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("copy");
    QTest::newRow("short") << "Slip" << "Slip - Copy";
    QTest::newRow("just fits") << QString(53, 'a') << QString(53, 'a') + " - Copy";
    QTest::newRow("cut short") << QString(56, 'b') << QString(56, 'b') + " - C";
    QTest::newRow("already full") << QString(60, 'c') << QString(60, 'c');
}

void TestEditRules::copyName()
{
    QFETCH(QString, name);
    QFETCH(QString, copy);
    QCOMPARE(CopyName(name), copy);
}

void TestEditRules::copySubtree_data()
{
    QTest::addColumn<QString>("failure"); // what spoils the copy, if anything
    QTest::newRow("whole group") << "";
    QTest::newRow("source row gone") << "gone";
    QTest::newRow("name of blanks") << "blank";
    QTest::newRow("abandoned by the caller") << "abandon";
    QTest::newRow("owner after its row") << "order";
}

void TestEditRules::copySubtree()
{
    QFETCH(QString, failure);
    // Each item is a tag and the list position of its owner, with -1 for none. Here 13 is owned by
    // item 0, which is 10. The "order" row points item 1 at position 1, not at an earlier item.
    QList<SubtreeCopyItem> items{{10, -1}, {13, 0}};
    if (failure == "gone")
        m_db->exec("DELETE FROM Trans WHERE Tag = 13");
    if (failure == "blank")
        m_db->exec("UPDATE Trans SET Description = ? WHERE Tag = 13", {QString(60, ' ')});
    if (failure == "order")
        items = {{10, -1}, {13, 1}};
    const int before = rows();
    // Tags 14 and 15 are the ones the copy would take, so any links they had before must survive a
    // failed copy unchanged.
    const QStringList linksBefore = links(14) + links(15);
    QList<int> seen;
    // The callback runs after each item is copied, with that item's list position. In the
    // "abandon" row it throws on the second item, after the first is already written.
    const auto copied = [&](int index, const CopiedTrans &) {
        seen << index;
        if (failure == "abandon" && index == 1)
            throw StoreError("no node");
    };
    if (!failure.isEmpty()) {
        // Every failure must throw `StoreError` and leave the row count and links exactly as they
        // were, so no partial copy remains.
        QVERIFY_THROWS_EXCEPTION(StoreError, CopyTransSubtree(*m_wc, *m_db, kCount, items, 0, copied));
        QCOMPARE(rows(), before);
        QCOMPARE(links(14) + links(15), linksBefore);
        return;
    }
    // The 0 passed here is the owner for the top item, which is why the copy of 10 becomes 14
    // under owner 0.
    const QList<CopiedTrans> copies = CopyTransSubtree(*m_wc, *m_db, kCount, items, 0, copied);
    QCOMPARE(seen, (QList<int>{0, 1}));
    // New tags in order; the child's owner is its owner's copy.
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies[1].tag, 15);
    // The group copy 14 sits at the top level with FP 0. The enquiry copy 15 is owned by 14 and
    // keeps FP 4.0 and its DET counts, 3 and 20. Both names gain " - Copy".
    QCOMPARE(m_db->scalar("SELECT group_concat(Tag || '<' || Owner_Tag || ' ' || Description || '|' || FP_Val || '|' "
                          "|| Input_Det_Count || '|' || Output_Det_Count, ';') "
                          "FROM (SELECT * FROM Trans WHERE Tag > 13 ORDER BY Tag)")
                 .toString(),
             QString("14<0 Payments - Copy|0.0|0|0;15<14 Payment enquiry - Copy|4.0|3|20"));
    QCOMPARE(links(15), (QStringList{"20I", "20O"}));
    // The copy gets its own links to file 20, and the original keeps its links.
    QCOMPARE(links(13), (QStringList{"20I", "20O"}));
}

void TestEditRules::unlinkFileRecounts()
{
    // An input of two files and 5 DETs is average; with one file left, low.
    test::InsertFile(*m_db, {kCount, 21, "Rates", 7, "I", "N"}, "Files");
    test::InsertLink(*m_db, {kCount, 21, 13, "I"}, "FilesLink");
    m_db->exec("UPDATE Trans SET Type = 'I', Input_File_Count = 2, Input_Det_Count = 5, Output_File_Count = 0, "
               "Complexity = '2', FP_Val = 4 WHERE Tag = 13");
    m_db->exec("DELETE FROM FilesLink WHERE File_Tag = 20 AND Input_Output_Flag = 'O'");

    // Unlinking file 21 returns the transactions it recounted, here only 13. That transaction now
    // has one input file, complexity 1 and FP 3.0.
    const std::optional<QList<int>> recounted = UnlinkFileAndRecount(*m_db, kCount, 21);
    QVERIFY(recounted);
    QCOMPARE(*recounted, QList<int>{13});
    QCOMPARE(links(13), QStringList{"20I"});
    QCOMPARE(m_db->scalar("SELECT Input_File_Count || '|' || Complexity || '|' || FP_Val FROM Trans WHERE Tag = 13")
                 .toString(),
             QString("1|1|3.0"));
    // Nothing links the file any more: nothing to write.
    QVERIFY(!UnlinkFileAndRecount(*m_db, kCount, 21));
}

void TestEditRules::moveNeedsOneRow()
{
    // Tag 99 has no row, so the move is refused. Moving 13 to owner 0 puts it at the top level.
    QVERIFY(!MoveTrans(*m_db, kCount, 99, 10));
    QVERIFY(MoveTrans(*m_db, kCount, 13, 0));
    QCOMPARE(m_db->scalar("SELECT Owner_Tag FROM Trans WHERE Tag = 13").toInt(), 0);
}

// `QTEST_GUILESS_MAIN` runs the tests under a `QCoreApplication`, without a GUI.
QTEST_GUILESS_MAIN(TestEditRules)
#include "test_editrules.moc"
