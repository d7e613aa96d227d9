/*
 * Writes test fixture rows straight into count tables and reads the working tables back as text
 * for comparison. Each Insert* function maps a row struct onto a fixed column list and passes it
 * to the anonymous insert helper. That helper builds one placeholder per column and hands the
 * values to Database::exec. The scenario builders first create a count row, then its transactions,
 * files and links, all carrying that count's id. WorkingRows flattens Trans, Files, FilesLink and
 * Counts into pipe-joined strings in rowid order, so tests can compare whole table states.
 */
#include "countfixture.h"

#include "store/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace qm::test {

namespace {

// Builds the statement text from the table and column names but binds every value, so values need
// no quoting. Columns and values must have the same size and order, because the Nth placeholder
// takes the Nth value: for columns A, B, C the text becomes INSERT INTO t (A,B,C) VALUES (?,?,?).
void insert(Database &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
}

} // namespace

void InsertCount(Database &db, const CountRow &row, const QString &table)
{
    // This column order must match the values list below position by position. The times, dates,
    // version 1.0, zero tags and single-space strings are fixed values that every fixture count
    // gets.
    QStringList columns = {"Id",           "System",        "Description",  "LastUpd_Time",   "LastUpd_Date",
                           "Created_Time", "Created_Date",  "Created_By",   "Type",           "Version",
                           "Copy_Count_Id", "Last_Files_Tag", "Last_Trans_Tag", "Status",      "Notes",
                           "Old_VAF",      "FP_Val",        "Ext_Id"};
    // Ext_Id falls back to the id when extId is 0, so CountRow(5, ...) stores Ext_Id 5 unless a
    // test sets extId.
    QVariantList values = {row.id,       row.system, row.description, "10:00:00", "2024-01-02",
                           "10:00:00",   "2024-01-02", " ",           row.type,   1.0,
                           row.copyCountId, 0.0,     0.0,             row.status, " ",
                           row.oldVaf,   row.fpVal,  row.extId ? row.extId : row.id};
    // Appends VAF_1 to VAF_14, each with the value 3. A test that wants a different characteristic
    // updates the row afterwards, as InsertComparedCounts does for VAF_3.
    for (int i = 1; i <= 14; ++i) {
        columns << QStringLiteral("VAF_%1").arg(i);
        values << 3;
    }
    insert(db, table, columns, values);
}

void InsertTrans(Database &db, const TransRow &row, const QString &table)
{
    insert(db, table,
           {"Count_Id", "Tag", "Description", "FP_Val", "Complexity", "Type", "Change_Type", "Owner_Tag",
            "Input_Det_Count", "Input_File_Count", "Output_Det_Count", "Output_File_Count", "Memo"},
           {row.countId, row.tag, row.description, row.fpVal, row.complexity, row.type, row.changeType,
            row.ownerTag, row.inputDets, row.inputFiles, row.outputDets, row.outputFiles, row.memo});
}

void InsertFile(Database &db, const FileRow &row, const QString &table)
{
    insert(db, table,
           {"Count_Id", "Tag", "Description", "FP_Val", "Complexity", "RET_Count", "DET_Count", "Type",
            "Change_Type", "Memo"},
           {row.countId, row.tag, row.description, row.fpVal, row.complexity, row.rets, row.dets, row.type,
            row.changeType, row.memo});
}

void InsertLink(Database &db, const LinkRow &row, const QString &table)
{
    // Update_Flag is written from updateFlag, which stays an empty string unless a test sets it.
    insert(db, table, {"Count_Id", "File_Tag", "Trans_Tag", "Input_Output_Flag", "Update_Flag"},
           {row.countId, row.fileTag, row.transTag, row.direction, row.updateFlag});
}

void InsertPaymentEnquiryCount(Database &db, int id)
{
    // The count has type E and goes to the default table; the given id becomes both Id and Ext_Id.
    InsertCount(db, CountRow(id, "PAY", "Payroll", "E"));
    InsertTrans(db, {id, 10, "Payments", 0, "G", "N"});
    // Owner tag 10 places the enquiry under the Payments group inserted just above. Its value 4
    // and type Q come from the constructor, its file and DET counts from the fields set next.
    TransRow enquiry(id, 13, "Payment enquiry", 4, "Q", "N", 10);
    enquiry.complexity = "2";
    enquiry.inputFiles = 1;
    enquiry.inputDets = 3;
    enquiry.outputFiles = 1;
    enquiry.outputDets = 20;
    InsertTrans(db, enquiry);
    FileRow employees(id, 20, "Employees", 10, "I", "N");
    employees.rets = 2;
    employees.dets = 20;
    employees.complexity = "2";
    InsertFile(db, employees);
    InsertLink(db, {id, 20, 13, "I"});
    InsertLink(db, {id, 20, 13, "O"});
}

QStringList WorkingRows(Database &db, WorkingColumns columns)
{
    // Edited mode selects only the listed Counts columns plus VAF_1 to VAF_14, and drops any
    // Count_Id column from the other tables; Every keeps all columns.
    const bool every = columns == WorkingColumns::Every;
    QString countColumns = every ? QStringLiteral("*") : QStringLiteral("System, Description, Notes, Old_VAF");
    // The !every test ends this loop at once in Every mode, where * already covers the VAF
    // columns.
    for (int i = 1; i <= 14 && !every; ++i)
        countColumns += QStringLiteral(", VAF_%1").arg(i);
    QStringList rows;
    for (const QString &sql : {QStringLiteral("SELECT rowid, * FROM Trans ORDER BY rowid"),
                               QStringLiteral("SELECT rowid, * FROM Files ORDER BY rowid"),
                               QStringLiteral("SELECT rowid, * FROM FilesLink ORDER BY rowid"),
                               QStringLiteral("SELECT ") + countColumns + QStringLiteral(" FROM Counts ORDER BY rowid")}) {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            QStringList values;
            // Fields are matched by name case-insensitively, so Count_Id is dropped however the
            // driver spells it. A null value converts to an empty string and shows as nothing
            // between two bars.
            for (int i = 0; i < q.record().count(); ++i)
                if (every || q.record().fieldName(i).compare(QLatin1String("Count_Id"), Qt::CaseInsensitive) != 0)
                    values << q.value(i).toString();
            // A row becomes its values joined with '|'; for example, a Trans row with rowid 1
            // starts with "1|".
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

namespace {

// A transaction or file with the columns the comparison and audit counts vary.
void Trans(Database &db, int count, int tag, const QString &name, const QString &type, const QString &change,
           int owner, int inDets, int outDets, const QString &complexity, double fp)
{
    // The parameter order differs from TransRow's constructor: complexity and then fp come last.
    // Both scenario builders pass their arguments in this order.
    TransRow row(count, tag, name, fp, type, change, owner);
    row.inputDets = inDets;
    row.outputDets = outDets;
    row.complexity = complexity;
    InsertTrans(db, row);
}

void File(Database &db, int count, int tag, const QString &name, const QString &type, const QString &change, int rets,
          int dets, const QString &complexity, double fp)
{
    // Same shape as Trans, for files: rets, dets and complexity are set after construction because
    // FileRow's constructor does not take them.
    FileRow row(count, tag, name, fp, type, change);
    row.rets = rets;
    row.dets = dets;
    row.complexity = complexity;
    InsertFile(db, row);
}

} // namespace

void InsertComparedCounts(Database &db)
{
    // Every transaction here has change type A. Groups (type G) get complexity 0, all other types
    // get 2, and input and output DETs default to 0.
    const auto trans = [&db](int count, int tag, const QString &name, double fp, const QString &type, int owner,
                             int inDets = 0, int outDets = 0) {
        Trans(db, count, tag, name, type, QStringLiteral("A"), owner, inDets, outDets,
              type == QLatin1String("G") ? QStringLiteral("0") : QStringLiteral("2"), fp);
    };
    // All files share 2 RETs, 10 DETs and complexity 0, so only name, value and type tell them
    // apart between counts.
    const auto file = [&db](int count, int tag, const QString &name, double fp, const QString &type) {
        File(db, count, tag, name, type, QStringLiteral("A"), 2, 10, QStringLiteral("0"), fp);
    };
    InsertCount(db, CountRow(1, QStringLiteral("PAY"), QStringLiteral("Base")));
    trans(1, 10, QStringLiteral("Employees"), 0, QStringLiteral("G"), 0);
    trans(1, 11, QStringLiteral("Payments"), 0, QStringLiteral("G"), 0);
    trans(1, 20, QStringLiteral("Add employee"), 4, QStringLiteral("I"), 10, 5);
    trans(1, 21, QStringLiteral("Employee list"), 5, QStringLiteral("O"), 10);
    trans(1, 22, QStringLiteral("Salary run"), 4, QStringLiteral("I"), 11);
    trans(1, 23, QStringLiteral("Old report"), 5, QStringLiteral("O"), 11);
    file(1, 50, QStringLiteral("Employee master"), 7, QStringLiteral("I"));
    file(1, 51, QStringLiteral("Tax rates"), 5, QStringLiteral("E"));
    file(1, 52, QStringLiteral("Old archive"), 7, QStringLiteral("I"));
    InsertLink(db, LinkRow(1, 50, 20));

    InsertCount(db, CountRow(2, QStringLiteral("PAY"), QStringLiteral("Release 2"), QStringLiteral("E"), 1));
    // Raises VAF_3 from the default 3 to 4, the one changed characteristic. It must follow
    // InsertCount, which writes the row.
    db.exec(QStringLiteral("UPDATE CCounts SET VAF_3 = 4 WHERE Id = 2"));
    trans(2, 10, QStringLiteral("Employees"), 0, QStringLiteral("G"), 0);
    trans(2, 11, QStringLiteral("Payments"), 0, QStringLiteral("G"), 0);
    trans(2, 20, QStringLiteral("Add employee"), 4, QStringLiteral("I"), 10, 7);
    trans(2, 21, QStringLiteral("Employee listing"), 5, QStringLiteral("O"), 10);
    trans(2, 22, QStringLiteral("Salary run"), 4, QStringLiteral("I"), 10);
    trans(2, 24, QStringLiteral("Raise"), 3, QStringLiteral("Q"), 11);
    trans(2, 25, QStringLiteral("Dismiss employee"), 4, QStringLiteral("I"), 10);
    file(2, 50, QStringLiteral("Employee master"), 7, QStringLiteral("I"));
    file(2, 51, QStringLiteral("Tax rates"), 7, QStringLiteral("I"));
    InsertLink(db, LinkRow(2, 51, 20));

    // Count 3 uses tags 30 to 33 and 60 with copyCountId 0, so its items share names but no tags
    // with count 1.
    InsertCount(db, CountRow(3, QStringLiteral("PAY"), QStringLiteral("Rewrite")));
    trans(3, 30, QStringLiteral("Employees"), 0, QStringLiteral("G"), 0);
    trans(3, 31, QStringLiteral("Add employee"), 4, QStringLiteral("I"), 30, 5);
    trans(3, 32, QStringLiteral("Employee list"), 5, QStringLiteral("Q"), 30);
    trans(3, 33, QStringLiteral("Salary run"), 4, QStringLiteral("I"), 0);
    file(3, 60, QStringLiteral("Employee master"), 7, QStringLiteral("I"));
    InsertLink(db, LinkRow(3, 60, 31));

    // Counts 4 and 5 each hold two transactions named Report, tagged count*10 and count*10+1. The
    // second one differs between them: value 5 with 9 output DETs in count 4, against value 7 with
    // 12 output DETs in count 5.
    for (const int count : {4, 5}) {
        InsertCount(db, CountRow(count, QStringLiteral("DUP"), QStringLiteral("Duplicates %1").arg(count)));
        trans(count, count * 10, QStringLiteral("Report"), 4, QStringLiteral("O"), 0, 0, 3);
        trans(count, count * 10 + 1, QStringLiteral("Report"), count == 4 ? 5 : 7, QStringLiteral("O"), 0, 0,
              count == 4 ? 9 : 12);
    }
}

void InsertAuditedCounts(Database &db)
{
    // These lambdas only forward to Trans and File, so arguments follow those functions' order:
    // count, tag, name, type and change. Then come owner and DETs, or RETs and DETs, with
    // complexity and value last.
    const auto trans = [&db](auto... columns) { Trans(db, columns...); };
    const auto file = [&db](auto... columns) { File(db, columns...); };
    InsertCount(db, CountRow(10, QStringLiteral("AUD"), QStringLiteral("Audit base")));
    trans(10, 20, "Staff", "G", "A", 0, 0, 0, "0", 0);
    trans(10, 21, "Empty", "G", "A", 0, 0, 0, "0", 0);            // QA06
    trans(10, 22, "Hire", "I", "A", 20, 5, 0, "1", 3);            // 1 FTR, 5 DETs: low
    trans(10, 23, "Report", "O", "A", 20, 0, 0, "0", 0);          // QA04: a file, no DETs
    trans(10, 24, "Lookup", "Q", "A", 20, 3, 0, "1", 3);          // QA03, QA04: DETs, no file
    trans(10, 25, "Hire", "Q", "A", 0, 2, 0, "1", 3);             // QA05
    trans(10, 26, "Fire", "I", "M", 20, 5, 0, "1", 3);            // QA07
    trans(10, 27, "Pay", "I", "A", 20, 5, 0, "2", 4);             // QA09: low, stored average
    file(10, 30, "Employees", "I", "A", 1, 10, "1", 7);
    file(10, 31, "Archive", "I", "A", 1, 10, "1", 7);             // QA01: only an output reads it
    file(10, 32, "Rates", "E", "A", 1, 5, "1", 5);                // QA02
    // File 30 is read, with direction I, by transactions 22, 25, 26 and 27. Archive gets only an
    // output link from 23, and Rates gets no link at all.
    for (const int t : {22, 25, 26, 27})
        InsertLink(db, LinkRow(10, 30, t));
    InsertLink(db, LinkRow(10, 31, 23, QStringLiteral("O")));

    // Count 11 has type E but keeps copyCountId 0.
    InsertCount(db, CountRow(11, QStringLiteral("AUD"), QStringLiteral("Audit project"), QStringLiteral("E")));
    trans(11, 41, "Keep", "I", "N", 0, 5, 0, "1", 3);
    trans(11, 43, "Drop", "I", "D", 0, 5, 0, "1", 3);
    trans(11, 44, "Change", "I", "M", 0, 5, 0, "1", 3);           // changed in an enhancement: fine
    file(11, 40, "Old", "I", "D", 1, 10, "1", 7);                 // QA08 twice: Keep and Change stay
    file(11, 42, "Gone", "I", "D", 1, 10, "1", 7);                // deleted with its transaction
    // Old stays linked to Keep and Change, while Gone is linked only to Drop.
    for (const int t : {41, 44})
        InsertLink(db, LinkRow(11, 40, t));
    InsertLink(db, LinkRow(11, 42, 43));
}

} // namespace qm::test
