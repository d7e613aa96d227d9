// Loading checked import text into the working tables as a new count, and
// the editor's view of it: new tags, recomputed figures, saving, and the
// payroll count exported and imported again.

#include "countfixture.h"
#include "editingdriver.h"
#include "editorfixture.h"
#include "payrollcount.h"

#include "editor/countpage.h"
#include "editor/mainform.h"
#include "interchange/exporter.h"
#include "interchange/importcheck.h"
#include "interchange/importload.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/database.h"
#include "store/workingcopy.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace qm;
using namespace qm::test;
using C = TEditorCommands;

namespace {

// Worked by hand: files 10 + 7 + 7, transactions 4 + 4 + 7 + 3, so 42
// unadjusted and 44.94 at a factor of 1.07. The complexities and values
// the text gives are all wrong on purpose.
const QStringList kHandWorked = {
    R"("TRANS","Staff","Group","Add",0,0,100,0,"","High",0,0,99)",
    R"("TRANS","Add employee","External Input","Add",18,0,101,100,"Keyed in, checked","High",2,9,60)",
    R"("TRANS","Change employee","External Input","Add",5,0,102,100,"","Low",0,0,1)",
    R"("TRANS","Payslip","External Output","Add",0,22,103,100,"","Low",0,0,1)",
    R"("TRANS","Enquiry","External Inquiry","Add",3,7,104,0,"","Average",5,5,5)",
    R"("COUNT","Imported payroll","PAY","Base",3,3,3,3,3,3,3,3,3,3,3,3,3,3,0.987,"U","Count notes",999,77,)",
    R"("FILES","Employee","Internal Logical","Add",25,3,50,"Master","Low",99)",
    R"("FILES","Rates","Internal Logical","Add",12,1,51,"","High",1)",
    R"("FILES","Bank","External Interface","Add",60,1,52,"","Low",3)",
    R"("LINKS",50,101,"I",)",
    R"("LINKS",50,102,"I",)",
    R"("LINKS",51,102,"I",)",
    R"("LINKS",50,103,"O",)",
    R"("LINKS",51,103,"O",)",
    R"("LINKS",52,103,"O",)",
    R"("LINKS",50,104,"I",)",
    R"("LINKS",50,104,"O",)",
};

// Checks LoadImport, which writes a checked TImportCheck into the working tables Counts, Trans,
// Files and FilesLink under fresh ids and tags, and then follows the count into the editor and
// into the saved C-prefixed tables. Each test builds a fresh EditorFixture, passes import text
// through Checked, loads it, and reads whole rows back with Rows. Rows turns a query result into
// lists of column values so they can be compared directly. A failed load must leave the working
// tables exactly as they were. The last test exports a count recorded through the editor and
// imports it again to compare item by item.
QList<QVariantList> Rows(Database &db, const QString &sql, const QVariantList &values = {})
{
    QList<QVariantList> rows;
    QSqlQuery q = db.exec(sql, values);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

} // namespace

// Every slot runs on a fresh fixture built by init, and the private helpers turn lines into a
// checked TImportCheck and load it into the fixture's database.
class TestImportLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void tagsFromEmptyTables();
    void handWorkedCountSaved();
    void failedLoadLeavesTables_data();
    void failedLoadLeavesTables();
    void checkedTextOnly();
    void payrollExportedAndImported();

private:
    std::unique_ptr<TImportCheck> Checked(const QStringList &lines);
    int LoadAsNewCount(TImportCheck &check);

    std::unique_ptr<EditorFixture> m_fx;
};

void TestImportLoad::initTestCase()
{
    QVERIFY(HasRealFont());
    // UK English fixes the decimal point and grouping of the figures that are shown and exported,
    // so comparisons with texts such as "44" give the same result on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestImportLoad::init()
{
    // The previous test's fixture is destroyed before the next one is built, not after it.
    m_fx.reset();
    m_fx = std::make_unique<EditorFixture>();
}

std::unique_ptr<TImportCheck> TestImportLoad::Checked(const QStringList &lines)
{
    auto check = std::make_unique<TImportCheck>();
    check->RunFirstPass(lines);
    // Cross checks run only when the first pass found no error. The returned check keeps the
    // messages of every pass it ran, and the tests compare them with an empty list.
    if (check->runStatus() != Severity::Error)
        check->RunCrossChecks();
    return check;
}

int TestImportLoad::LoadAsNewCount(TImportCheck &check)
{
    // The fixed load time lets handWorkedCountSaved compare the stamped LastUpd and Created
    // columns exactly.
    const int id = LoadImport(m_fx->db(), check, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // As the catalogue leaves it for a new count.
    m_fx->state().currentCountId = id;
    m_fx->state().newCount = true;
    m_fx->state().changeCount = 1;
    return id;
}

void TestImportLoad::tagsFromEmptyTables()
{
    auto check = Checked({R"("COUNT","C","S","Enhancement",3,3,3,3,3,3,3,3,3,3,3,3,3,3,1,"U","",0,1,)",
                          R"("TRANS","B","External Input","Add",1,0,700,0,"")",
                          R"("TRANS","A","Group","Mod",0,0,30,0,"")",
                          R"("TRANS","C","External Output","Del",0,1,5,30,"")",
                          R"("FILES","F","Internal Logical","Add",1,1,9,"")",
                          R"("LINKS",9,700,"I",)", R"("LINKS",9,5,"O",)"});
    QCOMPARE(check->messages(), QStringList());
    // This call passes no load time, so the stamped times are not compared here.
    const int id = LoadImport(m_fx->db(), *check);
    QCOMPARE(id, 1);
    // With no saved counts the new count gets id 1, and tags are handed out from 1 in text order
    // whatever numbers the text used. Trans 700, 30 and 5 become 1, 2 and 3, and C's owner 30
    // becomes 2.
    QCOMPARE(Rows(m_fx->db(), "SELECT Description, Tag, Owner_Tag FROM Trans ORDER BY rowid"),
             (QList<QVariantList>{{"B", 1, 0}, {"A", 2, 0}, {"C", 3, 2}}));
    QCOMPARE(Rows(m_fx->db(), "SELECT Count_Id, File_Tag, Trans_Tag, Input_Output_Flag, Update_Flag FROM FilesLink "
                              "ORDER BY rowid"),
             (QList<QVariantList>{{1, 1, 1, "I", " "}, {1, 1, 3, "O", " "}}));
}

void TestImportLoad::handWorkedCountSaved()
{
    // Saved counts already hold tags up to 40 and 30 and ids up to 7.
    InsertCount(m_fx->db(), CountRow(7, "OLD", "Older count"));
    InsertTrans(m_fx->db(), TransRow(7, 40, "Old transaction"));
    InsertFile(m_fx->db(), FileRow(7, 30, "Old file"));
    auto check = Checked(kHandWorked);
    QCOMPARE(check->messages(), QStringList());
    // The new id is one past the highest saved id, 7.
    QCOMPARE(LoadAsNewCount(*check), 8);

    Database &db = m_fx->db();
    // In the count row, Base becomes type B and the old factor 0.987 is stored as 0.99. The text's
    // total 999 is not kept (FP_Val 0), and Ext_Id takes the new id 8 instead of 77. Created_By is
    // Import, and version, copy id and last tags start fresh.
    QCOMPARE(Rows(db, "SELECT Id, System, Description, LastUpd_Time, LastUpd_Date, Created_Time, Created_Date, "
                      "Created_By, Type, Version, Copy_Count_Id, Last_Files_Tag, Last_Trans_Tag, Status, Notes, "
                      "Old_VAF, FP_Val, Ext_Id, VAF_1, VAF_14 FROM Counts"),
             (QList<QVariantList>{{8, "PAY", "Imported payroll", "05:06:07", "2026-03-04", "05:06:07", "2026-03-04",
                                   "Import", "B", 1.0, 0, 0.0, 0.0, "U", "Count notes", 0.99, 0, 8, 3, 3}}));
    // Tags from 41 and 31 in the order of the text; link counts,
    // complexities and values worked out again.
    QCOMPARE(Rows(db, "SELECT Tag, Count_Id, Description, FP_Val, Complexity, Type, Change_Type, Owner_Tag, "
                      "Input_Det_Count, Input_File_Count, Output_Det_Count, Output_File_Count, Memo FROM Trans "
                      "ORDER BY Tag"),
             (QList<QVariantList>{{41, 8, "Staff", 0.0, "0", "G", "A", 0, 0, 0, 0, 0, ""},
                                  {42, 8, "Add employee", 4.0, "2", "I", "A", 41, 18, 1, 0, 0, "Keyed in, checked"},
                                  {43, 8, "Change employee", 4.0, "2", "I", "A", 41, 5, 2, 0, 0, ""},
                                  {44, 8, "Payslip", 7.0, "3", "O", "A", 41, 0, 0, 22, 3, ""},
                                  {45, 8, "Enquiry", 3.0, "1", "Q", "A", 0, 3, 1, 7, 1, ""}}));
    // Files are figured from their own DETs and RETs, not from the complexity and value in the
    // text. Employee, with 25 DETs and 3 RETs, gives "2" for 10; Rates gives "1" for 7; external
    // Bank gives "2" for 7; 24 in all.
    QCOMPARE(Rows(db, "SELECT Tag, Count_Id, Description, FP_Val, Complexity, RET_Count, DET_Count, Type, "
                      "Change_Type, Memo FROM Files ORDER BY Tag"),
             (QList<QVariantList>{{31, 8, "Employee", 10.0, "2", 3, 25, "I", "A", "Master"},
                                  {32, 8, "Rates", 7.0, "1", 1, 12, "I", "A", ""},
                                  {33, 8, "Bank", 7.0, "2", 1, 60, "E", "A", ""}}));
    // Links stay in text order with both tags remapped. The transaction file counts come from
    // these links: Payslip's three O links give it 3 output files and complexity "3".
    QCOMPARE(Rows(db, "SELECT File_Tag, Trans_Tag, Input_Output_Flag FROM FilesLink ORDER BY rowid"),
             (QList<QVariantList>{{31, 42, "I"}, {31, 43, "I"}, {32, 43, "I"}, {31, 44, "O"}, {32, 44, "O"},
                                  {33, 44, "O"}, {31, 45, "I"}, {31, 45, "O"}}));

    // Opened in the editor as a new count, and saved there.
    QString shownTotal;
    // The editor opens on the loaded count. Its adjusted total shows the hand-worked 44.94 without
    // the fraction.
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        shownTotal = d.editor.countPage()->Displays().totalAdjusted->text();
        d.Command(C::Save);
        d.editor.close();
    });
    QCOMPARE(shownTotal, QString("44"));
    // No dialog other than those the fixture expects may appear while saving.
    QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    // After the save, currentCountId names the saved count, so the C tables are read under it.
    const int saved = m_fx->state().currentCountId;
    QCOMPARE(m_fx->Scalar("SELECT FP_Val FROM CCounts WHERE Id = ?", {saved}).toInt(), 44);
    QCOMPARE(m_fx->Scalar("SELECT Created_By FROM CCounts WHERE Id = ?", {saved}).toString(), QString("Import"));
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CTrans WHERE Count_Id = ?", {saved}).toInt(), 5);
    // 18 and 24 are the recomputed transaction and file values, 42 unadjusted.
    QCOMPARE(m_fx->Scalar("SELECT SUM(FP_Val) FROM CTrans WHERE Count_Id = ?", {saved}).toInt(), 18);
    QCOMPARE(m_fx->Scalar("SELECT SUM(FP_Val) FROM CFiles WHERE Count_Id = ?", {saved}).toInt(), 24);
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CFilesLink WHERE Count_Id = ?", {saved}).toInt(), 8);
}

void TestImportLoad::failedLoadLeavesTables_data()
{
    QTest::addColumn<QString>("cause"); // run before the second load
    QTest::addColumn<QString>("message");
    // An empty message leaves the failure text unchecked, so any StoreError passes.
    QTest::newRow("file rows cannot be written") << "refuse file rows" << "";
    // Five transactions from 2147483646 would run past the largest number.
    QTest::newRow("transaction numbers run out")
        << "INSERT INTO CTrans (Count_Id, Tag) VALUES (1, 2147483645)" << text::TagsExhausted;
    // 2147483647 is the largest int, so no id above the saved ones is left for the next count.
    QTest::newRow("count numbers run out")
        << "INSERT INTO CCounts (Id, Description) VALUES (2147483647, 'Last')" << text::CountNumbersExhausted;
}

void TestImportLoad::failedLoadLeavesTables()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    auto first = Checked(kHandWorked);
    // The first load must succeed. It leaves one count whose rows the second load may not disturb.
    LoadImport(m_fx->db(), *first);
    const auto before = Rows(m_fx->db(), "SELECT * FROM Trans ORDER BY rowid");
    const auto countBefore = Rows(m_fx->db(), "SELECT * FROM Counts");
    // Nothing of the second load stays, and no number wraps.
    if (cause == "refuse file rows")
        test::CreateFailingTrigger(m_fx->db(), "Files", "INSERT", {}, "disk full");
    else
        m_fx->db().exec(cause);
    // replaceInStrings changes the list in place, so it runs on a copy of the const kHandWorked.
    auto second = Checked(QStringList(kHandWorked).replaceInStrings("Imported payroll", "Second"));
    // QFAIL is reached only if the second load returns; a thrown StoreError skips it.
    try {
        LoadImport(m_fx->db(), *second);
        QFAIL("loaded");
    } catch (const StoreError &e) {
        if (!message.isEmpty())
            QCOMPARE(e.message(), message);
    }
    QCOMPARE(Rows(m_fx->db(), "SELECT * FROM Trans ORDER BY rowid"), before);
    QCOMPARE(Rows(m_fx->db(), "SELECT * FROM Counts"), countBefore);
    // Only the first load's three files remain.
    QCOMPARE(Rows(m_fx->db(), "SELECT COUNT(*) FROM Files"), (QList<QVariantList>{{3}}));
}

void TestImportLoad::checkedTextOnly()
{
    // Text in error is never written.
    auto check = Checked({R"("TRANS","A","Group","Add",0,0,1,0,"")"});
    // A lone TRANS line fails the first pass, so Checked skips the cross checks.
    QCOMPARE(check->runStatus(), Severity::Error);
    // A check whose status is Error makes LoadImport throw, and the row count below shows that
    // nothing was written.
    QVERIFY_THROWS_EXCEPTION(AppError, LoadImport(m_fx->db(), *check));
    QCOMPARE(Rows(m_fx->db(), "SELECT COUNT(*) FROM Trans"), (QList<QVariantList>{{0}}));
}

void TestImportLoad::payrollExportedAndImported()
{
    // The fixture creates a Base count before the editor records the payroll items into it.
    m_fx->CreateNew("B");
    QStringList lines;
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        RecordPayroll(d);
        // A failed check inside RecordPayroll returns only from that helper, so the lambda has to
        // stop here itself.
        if (QTest::currentTestFailed())
            return;
        d.Type(d.editor.countPage()->nameEdit(), "Payroll");
        d.Command(C::Save);
        ExportOptions all;
        // The adjusted total the editor shows goes into the export options as the count total.
        all.countTotal = d.editor.countPage()->Displays().totalAdjusted->text().toLongLong();
        lines = CollectExportLines(m_fx->db(), all);
        d.editor.close();
    });
    // currentCountId now names the saved payroll count, which the import is compared with.
    const int original = m_fx->state().currentCountId;
    auto check = Checked(lines);
    QCOMPARE(check->messages(), QStringList());
    // The editor's tag counters start again, as the catalogue leaves them.
    m_fx->state().nextTransTag = 0;
    m_fx->state().nextFileTag = 0;
    LoadAsNewCount(*check);

    // The same items with the same figures, the same links between them.
    Database &db = m_fx->db();
    // The two copies have different tags, so rows are matched by tag order and compared on every
    // other column.
    QCOMPARE(Rows(db, "SELECT Description, Type, Change_Type, RET_Count, DET_Count, Complexity, FP_Val FROM Files "
                      "ORDER BY Tag"),
             Rows(db, "SELECT Description, Type, Change_Type, RET_Count, DET_Count, Complexity, FP_Val FROM CFiles "
                      "WHERE Count_Id = ? ORDER BY Tag", {original}));
    // Owners are compared by description because their tags differ. In CTrans the owner must
    // belong to the same count, so the join carries the count id and the WHERE keeps only the
    // original.
    const QString trans = "SELECT t.Description, t.Type, t.Change_Type, COALESCE(o.Description, ''), t.Input_Det_Count, "
                          "t.Input_File_Count, t.Output_Det_Count, t.Output_File_Count, t.Complexity, t.FP_Val "
                          "FROM %1 t LEFT JOIN %1 o ON o.Tag = t.Owner_Tag %2 ORDER BY t.Tag";
    QCOMPARE(Rows(db, trans.arg("Trans", "")),
             Rows(db, trans.arg("CTrans", "AND o.Count_Id = t.Count_Id WHERE t.Count_Id = ?"), {original}));
    // Links are compared by file name, transaction name and flag, sorted on all three, so tag
    // numbers play no part.
    const QString links = "SELECT f.Description, t.Description, l.Input_Output_Flag FROM %1 l "
                          "JOIN %2 f ON f.Tag = l.File_Tag JOIN %3 t ON t.Tag = l.Trans_Tag %4 ORDER BY 1, 2, 3";
    const auto imported = Rows(db, links.arg("FilesLink", "Files", "Trans", ""));
    QCOMPARE(imported.size(), kPayrollLinks);
    QCOMPARE(imported, Rows(db, links.arg("CFilesLink", "CFiles", "CTrans",
                                          "AND f.Count_Id = l.Count_Id AND t.Count_Id = l.Count_Id "
                                          "WHERE l.Count_Id = ?"),
                            {original}));
    QString shownTotal;
    m_fx->Run([&] {
        shownTotal = m_fx->editor().countPage()->Displays().totalAdjusted->text();
        // Closing asks one question, which is answered No; allAnswersUsed confirms that the
        // question was asked.
        m_fx->dialogs.queueAnswer(MessageAnswer::No);
        m_fx->editor().close();
    });
    QCOMPARE(shownTotal, QString::number(kPayrollTotalAdjusted));
    QVERIFY(m_fx->dialogs.allAnswersUsed());
    // Closed without saving: the saved counts are as they were.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts").toInt(), 1);
}

QTEST_MAIN(TestImportLoad)
#include "test_importload.moc"
