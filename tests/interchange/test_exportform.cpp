// "Export Count Details" through the editor, as a user works it: the
// payroll count recorded by hand and taken out to a file and the clipboard,
// the record groups, the clipboard limit, cancelling and the choices kept.

#include "countfixture.h"
#include "editingdriver.h"
#include "editorfixture.h"
#include "modalwatch.h"
#include "payrollcount.h"

#include "editor/countpage.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "interchange/exporter.h"
#include "interchange/splitter.h"
#include "interchange/ui/exportform.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/settingsentry.h"
#include "views/dbtreeview.h"

#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

using namespace qm;
using namespace qm::test;
using C = TEditorCommands;

namespace {

// What the user picks; empty texts leave a choice as it is shown.
struct Choice
{
    QString group;
    QString destination;
    QString field;
    QString text;
    // When set, the dialog is closed with Cancel instead of OK, after the other choices have been
    // applied.
    bool cancel = false;
};

// What the dialog showed when it came up.
struct Shown
{
    QString group, destination, field, text;
    // This is overwritten from the watch once the action returns, so it stays false when no export
    // dialog came up.
    bool fired = false;
};

// Returns the caption of the first checked radio button found anywhere under the box, or an empty
// string when none is checked.
QString Checked(const QGroupBox *box)
{
    for (const QRadioButton *button : box->findChildren<QRadioButton *>())
        if (button->isChecked())
            return button->text();
    return {};
}

// Clicks each radio button whose caption matches. When nothing matches, nothing is clicked and the
// group keeps the choice it showed.
void Pick(QGroupBox *box, const QString &caption)
{
    for (QRadioButton *button : box->findChildren<QRadioButton *>())
        if (button->text() == caption)
            EditingDriver::Click(button);
}

// An empty item leaves the combo as it is. A text not in the list makes findText give -1, which
// clears the current item.
void Pick(QComboBox *combo, const QString &item)
{
    if (!item.isEmpty())
        combo->setCurrentIndex(combo->findText(item));
}

// Returns the file's lines without their CR LF endings. An unreadable file, or one missing its
// final CR LF, gets a marker line instead, so either case shows up as a mismatch when compared.
QStringList FileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    // For example, "A\r\nB\r\n" splits into "A", "B" and "", and the empty last part is dropped
    // below.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // Every line ends with CR LF, so the text after the last one is empty.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    else
        lines << QStringLiteral("<no CR LF after the last line>");
    return lines;
}

// These are the words the export writes for the one-letter codes stored in the tables. The payroll
// check maps each working row through them to build the line it expects.
const QMap<QString, QString> kTransTypes = {
    {"G", "Group"}, {"I", "External Input"}, {"O", "External Output"}, {"Q", "External Inquiry"}};
const QMap<QString, QString> kFileTypes = {{"I", "Internal Logical"}, {"E", "External Interface"}};
const QMap<QString, QString> kChanges = {{"A", "Add"}, {"M", "Mod"}, {"D", "Del"}, {"N", "None"}};
// Complexity is stored as a digit. The seeded rows below use "1", which the export writes as
// "Low".
const QMap<QString, QString> kComplexities = {{"0", "Not Assigned"}, {"1", "Low"}, {"2", "Average"}, {"3", "High"}};

} // namespace

class TestExportForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void payrollRoundTrip();
    void linksAlone();
    void countWithoutTransactions();
    void clipboardLimit();
    void cancelledSaveWritesNothing();
    void choicesKeptDelimitersReset();
    void readOnlyFileRefused();
    void writeFailureRaised_data();
    void writeFailureRaised();
    void brokenRowsRefused();

private:
    // Runs one export through the dialog with the given choices and returns what the dialog showed
    // before they were applied.
    Shown Export(const Choice &choice);
    int SeedCount(int id, bool withTransactions);
    QString TempPath(const QString &name) const { return QDir(m_tmp.path()).filePath(name); }
    void CheckPayrollLines(const QStringList &lines);
    // Runs a query on the fixture database and returns the first row's values in column order, or
    // an empty list when the query gives no row.
    QVariantList WorkingRow(const QString &sql, const QVariantList &values);

    // Built afresh in init for every test, so each test starts on its own database and editor.
    std::unique_ptr<EditorFixture> m_fx;
    // One folder serves the whole run. Tests that look for stray files compare its listing before
    // and after rather than expecting it to be empty.
    QTemporaryDir m_tmp;
};

void TestExportForm::initTestCase()
{
    QVERIFY(HasRealFont());
    // The default locale is fixed once for the whole run, before any editor is built.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY(m_tmp.isValid());
}

void TestExportForm::init()
{
    // One connection name for all: the old fixture goes before the new one.
    m_fx.reset();
    m_fx = std::make_unique<EditorFixture>();
    // A known clipboard text lets a test tell an export that left the clipboard alone from one
    // that wrote to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
}

// The watch is armed before the command is triggered, because the dialog runs modally from the
// action. The callback is where the choices get made and the dialog closed.
Shown TestExportForm::Export(const Choice &choice)
{
    Shown shown;
    auto watch = ModalWatch::Start(
        [&](QWidget *modal) {
            // The cast rests on the watch firing only for a modal widget of the class named in its
            // second argument.
            auto *form = static_cast<TExportForm *>(modal);
            shown = {Checked(form->exportRadioGroup()), Checked(form->destRadioGroup()),
                     form->delimComboBox()->currentText(), form->textDelimComboBox()->currentText(), true};
            // With QM_EXPORT_SHOTS naming a folder, a picture of the dialog as it first comes up
            // is saved there, before any choice changes it.
            if (const QString shots = qEnvironmentVariable("QM_EXPORT_SHOTS"); !shots.isEmpty())
                form->grab().save(QDir(shots).filePath(QStringLiteral("interchange-dialog.png")));
            // Group and destination are picked first, then the two delimiters. Empty fields in the
            // choice keep what was shown.
            Pick(form->exportRadioGroup(), choice.group);
            Pick(form->destRadioGroup(), choice.destination);
            Pick(form->delimComboBox(), choice.field);
            Pick(form->textDelimComboBox(), choice.text);
            EditingDriver::Click(choice.cancel ? form->cancelButton() : form->okButton());
        },
        QStringLiteral("TExportForm"));
    m_fx->editor().commands().action(C::ExportData)->trigger();
    // The watch's own record replaces the flag set in the callback, so fired is false if the
    // dialog never appeared.
    shown.fired = watch->fired();
    return shown;
}

// A saved count of three files, optionally with two transactions and three
// links, opened the way the catalogue opens it.
int SeedSavedCount(Database &db, int id, bool withTransactions)
{
    InsertCount(db, CountRow(id, "HR", "Staff count"));
    for (int tag = 1; tag <= 3; ++tag) {
        // Each file row gets 7 as its last argument, and the exports below write that as each
        // file's points. Three files therefore come to 21 before adjustment.
        FileRow f(id, tag, QStringLiteral("File %1").arg(tag), 7);
        f.complexity = "1";
        f.rets = 1;
        f.dets = 5;
        InsertFile(db, f);
    }
    if (withTransactions) {
        TransRow in(id, 1, "Hire", 3);
        in.complexity = "1";
        in.inputDets = 4;
        in.inputFiles = 2;
        InsertTrans(db, in);
        TransRow out(id, 2, "Staff list", 4, "O");
        out.complexity = "1";
        out.outputDets = 5;
        out.outputFiles = 1;
        InsertTrans(db, out);
        InsertLink(db, LinkRow(id, 1, 1, "I"));
        InsertLink(db, LinkRow(id, 3, 1, "I"));
        InsertLink(db, LinkRow(id, 2, 2, "O"));
    }
    return id;
}

// The saved tables are written first, then the fixture opens the count as the catalogue would, so
// the editor works on it from its working tables.
int TestExportForm::SeedCount(int id, bool withTransactions)
{
    SeedSavedCount(m_fx->db(), id, withTransactions);
    m_fx->OpenSaved(id);
    return id;
}

QVariantList TestExportForm::WorkingRow(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = m_fx->db().exec(sql, values);
    QVariantList row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    return row;
}

// Checks each exported line of the hand-recorded payroll count two ways: against the working row
// with the same tag, and against the plan the recording followed.
void TestExportForm::CheckPayrollLines(const QStringList &lines)
{
    const auto &files = PayrollFiles();
    const auto &trans = PayrollTrans();
    // One count line comes first, then every file, every transaction and every link, in that
    // order.
    QCOMPARE(lines.size(), 1 + files.size() + trans.size() + kPayrollLinks);

    // The count line, split as the reader splits it, against the count row.
    const QStringList count = TCSVStringInfo(lines[0]).FieldList();
    // The 23 fields are the record type, name, system and "Base", then fourteen characteristics,
    // then five closing fields.
    QCOMPARE(count.size(), 23);
    const QVariantList row = WorkingRow("SELECT Description, System, Status, Old_VAF, Ext_Id FROM Counts", {});
    // The name is the one typed into the editor, not a stored value, while the system comes from
    // the working Counts row.
    QCOMPARE(count.mid(0, 4), (QStringList{"COUNT", "Payroll", row[1].toString(), "Base"}));
    // All fourteen characteristics of the recorded count are 3.
    QCOMPARE(count.mid(4, 14), QStringList(14, "3"));
    // The third closing field is a single space. The total is the one the editor shows after
    // recording, and the last field is the row's Ext_Id.
    QCOMPARE(count.mid(18), (QStringList{"1", row[2].toString(), " ", QString::number(kPayrollTotalAdjusted),
                                          QString::number(row[4].toInt())}));

    // These map names to tags and are filled as lines are read, so later transactions and the
    // links can be checked by name.
    QMap<QString, int> fileTags, transTags;
    for (int i = 0; i < files.size(); ++i) {
        // A file line's 10 fields are the record type, description, type, change, DET and RET
        // counts, tag, memo, complexity and points. The query selects the same columns in that
        // order.
        const QStringList f = TCSVStringInfo(lines[1 + i]).FieldList();
        QCOMPARE(f.size(), 10);
        const QVariantList r = WorkingRow("SELECT Description, Type, Change_Type, DET_Count, RET_Count, Tag, Memo, "
                                          "Complexity, FP_Val FROM Files WHERE Tag = ?",
                                          {f[6].toInt()});
        QCOMPARE(f, (QStringList{"FILES", r[0].toString(), kFileTypes[r[1].toString()], kChanges[r[2].toString()],
                                 r[3].toString(), r[4].toString(), r[5].toString(), r[6].toString(),
                                 kComplexities[r[7].toString()], QString::number(r[8].toDouble())}));
        // Files in tag order, and each as it was planned.
        const PlannedFile &p = files[i];
        QCOMPARE(f[1], p.name);
        QCOMPARE(f.mid(4, 2), (QStringList{QString::number(p.dets), QString::number(p.rets)}));
        QCOMPARE(f[8], kComplexities[p.complexity]);
        QCOMPARE(f[9], QString::number(p.fps));
        // Tags must rise strictly from one file line to the next.
        QVERIFY(fileTags.isEmpty() || f[6].toInt() > fileTags.last());
        fileTags.insert(p.name, f[6].toInt());
    }
    for (int i = 0; i < trans.size(); ++i) {
        // Transaction lines follow directly after the file lines.
        const QStringList t = TCSVStringInfo(lines[1 + files.size() + i]).FieldList();
        // After the record type come description, type, change, input and output DETs, tag, owner
        // tag, memo, complexity, input and output file counts, and points.
        QCOMPARE(t.size(), 13);
        const QVariantList r = WorkingRow(
            "SELECT Description, Type, Change_Type, Input_Det_Count, Output_Det_Count, Tag, Owner_Tag, Memo, "
            "Complexity, Input_File_Count, Output_File_Count, FP_Val FROM Trans WHERE Tag = ?",
            {t[6].toInt()});
        QCOMPARE(t, (QStringList{"TRANS", r[0].toString(), kTransTypes[r[1].toString()], kChanges[r[2].toString()],
                                 r[3].toString(), r[4].toString(), r[5].toString(), r[6].toString(), r[7].toString(),
                                 kComplexities[r[8].toString()], r[9].toString(), r[10].toString(),
                                 QString::number(r[11].toDouble())}));
        const PlannedTrans &p = trans[i];
        QCOMPARE(t[1], p.name);
        // typeIndex picks a letter from "IOQG": 0 gives External Input, 1 External Output, 2
        // External Inquiry and 3 Group.
        QCOMPARE(t[2], kTransTypes[QString("IOQG").mid(p.typeIndex, 1)]);
        // The expected owner tag is 0 for a transaction without an owner. Otherwise it is looked
        // up among transactions already read, so an owner has to be exported before the
        // transactions it owns.
        QCOMPARE(t[7], QString::number(p.owner.isEmpty() ? 0 : transTags.value(p.owner)));
        // The file counts are the sizes of the planned input and output file lists, which the
        // links below must bear out.
        QCOMPARE(t.mid(9), (QStringList{kComplexities[p.complexity], QString::number(p.inFiles.size()),
                                        QString::number(p.outFiles.size()), QString::number(p.fps)}));
        transTags.insert(p.name, t[6].toInt());
    }
    // Links in the order the table holds them, each one planned.
    QSqlQuery q = m_fx->db().exec("SELECT File_Tag, Trans_Tag, Input_Output_Flag FROM FilesLink ORDER BY rowid");
    // Planned links take the form "fileTag/transTag/flag", the same form a link line's last three
    // fields take when joined with '/'.
    QSet<QString> planned;
    for (const PlannedTrans &p : trans) {
        for (const QString &file : p.inFiles)
            planned << QStringLiteral("%1/%2/I").arg(fileTags[file]).arg(transTags[p.name]);
        for (const QString &file : p.outFiles)
            planned << QStringLiteral("%1/%2/O").arg(fileTags[file]).arg(transTags[p.name]);
    }
    // The set holds as many entries as there are links, so the plan itself has no duplicates.
    QCOMPARE(planned.size(), kPayrollLinks);
    for (int i = 0; i < kPayrollLinks; ++i) {
        QVERIFY(q.next());
        const QStringList l = TCSVStringInfo(lines[1 + files.size() + trans.size() + i]).FieldList();
        QCOMPARE(l, (QStringList{"LINKS", q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}));
        // remove() succeeds only once per planned link, so a link line written twice, or one never
        // planned, fails here.
        QVERIFY2(planned.remove(l.mid(1).join('/')), qPrintable(lines[1 + files.size() + trans.size() + i]));
    }
}

void TestExportForm::payrollRoundTrip()
{
    m_fx->CreateNew("B");
    const QString path = TempPath("payroll.txt");
    QStringList clipboardLines;
    m_fx->Run([&] {
        EditingDriver d(*m_fx);
        // The count is recorded through the editor as a user would record it. If that fails, going
        // on would only pile up more failures.
        RecordPayroll(d);
        if (QTest::currentTestFailed())
            return;
        // The name is typed but not stored: it goes out as it stands.
        d.Type(d.editor.countPage()->nameEdit(), "Payroll");
        d.SelectTrans("Payslip");
        // This tag is kept to show that the export leaves the current transaction row where it
        // was.
        const qint64 payslipTag = d.editor.transTbl().intValue("Tag");

        // This file name answers the save dialog that the first export opens.
        m_fx->dialogs.queueFile(path);
        // With no choices, this export takes the dialog's first state, checked just below: all
        // records to a file, with comma and double quote.
        const Shown shown = Export({});
        QVERIFY(shown.fired);
        QCOMPARE(shown.group, QString("All"));
        QCOMPARE(shown.destination, QString("File"));
        QCOMPARE(shown.field, QString(","));
        QCOMPARE(shown.text, QString("\""));
        // The selection and the current row are where they were.
        QCOMPARE(d.transTree()->SelectedNode(), d.Trans("Payslip"));
        QCOMPARE(d.editor.transTbl().intValue("Tag"), payslipTag);
        QCOMPARE(d.editor.countPage()->Displays().totalAdjusted->text(), QString::number(kPayrollTotalAdjusted));

        // The second export goes to the clipboard. It opens no file dialog, which is why only one
        // prompt is recorded in all.
        QVERIFY(Export({"", "Clipboard", "", ""}).fired);
        // The clipboard text is split the same way as the file, so the two lists compare line for
        // line.
        clipboardLines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        // With QM_EXPORT_SHOTS set, a copy of the written file is kept in that folder, replacing
        // one from an earlier run.
        if (const QString shots = qEnvironmentVariable("QM_EXPORT_SHOTS"); !shots.isEmpty()) {
            QFile::remove(QDir(shots).filePath("interchange-payroll.txt"));
            QFile::copy(path, QDir(shots).filePath("interchange-payroll.txt"));
        }
        CheckPayrollLines(FileLines(path));
        d.editor.hide();
    });
    // Any dialog the fixture was not set up to answer is listed here.
    QVERIFY2(m_fx->dialogs.unexpected().isEmpty(), qPrintable(m_fx->dialogs.unexpected()));
    const auto &prompts = m_fx->dialogs.prompts();
    QCOMPARE(prompts.size(), 1);
    QCOMPARE(prompts[0].kind, QString("save"));
    QCOMPARE(prompts[0].text, QString("Export Count to File"));
    // The suggested name is the typed count name plus the default suffix.
    QCOMPARE(prompts[0].file.fileName, QString("Payroll.txt"));
    QCOMPARE(prompts[0].file.filters, (QStringList{"Text File (*.txt)", "Comma Separated Values (*.csv)",
                                                   "All Files (*)"}));
    QCOMPARE(prompts[0].file.defaultSuffix, QString("txt"));
    QVERIFY(prompts[0].file.confirmOverwrite);
    // The clipboard holds the same lines, with nothing after the last.
    QCOMPARE(clipboardLines, FileLines(path));
}

void TestExportForm::linksAlone()
{
    SeedCount(3, true);
    // The folder of one export is where the next starts, in this run and
    // the next (the settings file).
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("links.txt");
    SettingsEntry settings(TempPath("quillmark.ini"));
    // Remembered folders go through this settings file while it is set.
    m_fx->dialogs.setFolderMemory(&settings);
    m_fx->dialogs.queueFile(path);
    // The second save dialog is cancelled; only the folder it opens in matters.
    m_fx->dialogs.queueFile(QString());
    m_fx->Run([&] {
        // This uses a tab between fields and no text delimiter. As the expected lines show, text
        // fields are padded with a space on each side, numbers are bare, and each line ends with a
        // tab.
        QVERIFY(Export({"Links", "File", "Tab", "none"}).fired);
        QVERIFY(Export({}).fired);
    });
    // The settings object is detached before it goes out of scope at the end of the test.
    m_fx->dialogs.setFolderMemory(nullptr);
    QCOMPARE(FileLines(path), (QStringList{" LINKS \t1\t1\t I \t", " LINKS \t3\t1\t I \t", " LINKS \t2\t2\t O \t"}));
    const auto &prompts = m_fx->dialogs.prompts();
    QCOMPARE(prompts.size(), 2);
    // The first export starts at the home folder, since nothing is remembered yet.
    QCOMPARE(prompts[0].file.directory, QDir::homePath());
    QCOMPARE(prompts[1].file.directory, folder.path());
    // A fresh reader of the same file sees the folder, so it was written to the settings file.
    QCOMPARE(SettingsEntry(TempPath("quillmark.ini")).readValue("Folders/interchange"), folder.path());
}

void TestExportForm::countWithoutTransactions()
{
    SeedCount(4, false);
    m_fx->Run([&] {
        // Two characteristics lowered from 3 to 0 and not yet stored with
        // "OK": the export stores them and brings the total up to date.
        for (int i : {0, 1})
            for (int step = 0; step < 3; ++step)
                QTest::keyClick(m_fx->editor().countPage()->characteristic(i), Qt::Key_Up);
        // The count row is still being edited when the export starts. The factor comes from 0.65
        // plus 0.01 per characteristic point: twelve characteristics at 3 sum to 36, giving 1.01.
        QVERIFY(m_fx->editor().countTbl().isEditing());
        // All records go to the clipboard, with '#' between fields and single quotes around text.
        QVERIFY(Export({"All", "Clipboard", "#", "'"}).fired);
    });
    // Three files of 7 at a factor of 1.01: 21.21, shown as 21.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("'COUNT'#'Staff count'#'HR'#'Base'#0#0#3#3#3#3#3#3#3#3#3#3#3#3#1#'U'#' '#21#4#\r\n"
                            "'FILES'#'File 1'#'Internal Logical'#'Add'#5#1#1#''#'Low'#7\r\n"
                            "'FILES'#'File 2'#'Internal Logical'#'Add'#5#1#2#''#'Low'#7\r\n"
                            "'FILES'#'File 3'#'Internal Logical'#'Add'#5#1#3#''#'Low'#7"));
    // A clipboard export within the limit brings up no file dialog or message.
    QVERIFY(m_fx->dialogs.prompts().isEmpty());
}

void TestExportForm::clipboardLimit()
{
    SeedCount(5, true);
    QString fits;
    m_fx->Run([&] {
        // Notes long enough to bring the whole text to 63999 characters.
        ExportOptions o;
        o.countTotal = m_fx->editor().countPage()->Displays().totalAdjusted->text().toLongLong();
        const qsizetype shortBy = 63999 - ClipboardText(CollectExportLines(m_fx->db(), o)).size();
        QVERIFY(shortBy > 0);
        // Notes of shortBy + 1 letters bring the exported text to exactly 63999 characters, as the
        // size check after the export confirms.
        m_fx->db().exec("UPDATE Counts SET Notes = ?", {QString(shortBy + 1, u'n')});
        QVERIFY(Export({"All", "Clipboard", "", ""}).fired);
        fits = QGuiApplication::clipboard()->text();
        // 63999 characters is still accepted, with no message.
        QCOMPARE(fits.size(), 63999);
        QVERIFY(m_fx->dialogs.prompts().isEmpty());

        // One more letter takes the text to 64000 characters, over the limit.
        m_fx->db().exec("UPDATE Counts SET Notes = Notes || 'n'");
        QVERIFY(Export({"All", "Clipboard", "", ""}).fired);
    });
    const auto &prompts = m_fx->dialogs.prompts();
    QCOMPARE(prompts.size(), 1);
    QCOMPARE(prompts[0].kind, QString("error"));
    QCOMPARE(prompts[0].text, QString("Error on Export to Clipboard - Data Overflow\nTry Export to File instead"));
    QCOMPARE(prompts[0].buttons, MessageButtons::Ok);
    // The refused export leaves the earlier 63999-character text on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), fits);
}

void TestExportForm::cancelledSaveWritesNothing()
{
    SeedCount(6, true);
    // An empty name answers the save dialog as a cancel.
    m_fx->dialogs.queueFile(QString());
    // The listing is taken first, since the shared folder may hold files from earlier tests.
    const QStringList before = QDir(m_tmp.path()).entryList(QDir::Files);
    bool closed = false;
    m_fx->Run([&] {
        QVERIFY(Export({"All", "File", "", ""}).fired);
        // Visibility is checked inside the run, while the editor and its dialog still exist.
        closed = !m_fx->editor().findChild<TExportForm *>()->isVisible();
    });
    QVERIFY(closed);
    QVERIFY(m_fx->dialogs.unexpected().isEmpty());
    // The one prompt is the save dialog itself.
    QCOMPARE(m_fx->dialogs.prompts().size(), 1);
    QCOMPARE(QDir(m_tmp.path()).entryList(QDir::Files), before);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
}

void TestExportForm::choicesKeptDelimitersReset()
{
    SeedCount(7, true);
    Shown second, third, fourth;
    m_fx->Run([&] {
        // This exports with '@' and single quotes, and it is the only export here that reaches OK.
        QVERIFY(Export({"Files", "Clipboard", "@", "'"}).fired);
        // This opening is cancelled after picking '#' and no text delimiter, to see which choices
        // the next opening keeps.
        second = Export({"", "", "#", "none", true});
        third = Export({"Count", "File", "", "", true});
        fourth = Export({"", "", "", "", true});
    });
    QVERIFY(second.fired && third.fired && fourth.fired);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("'FILES'@'File 1'@'Internal Logical'@'Add'@5@1@1@''@'Low'@7\r\n"
                            "'FILES'@'File 2'@'Internal Logical'@'Add'@5@1@2@''@'Low'@7\r\n"
                            "'FILES'@'File 3'@'Internal Logical'@'Add'@5@1@3@''@'Low'@7"));
    QCOMPARE(second.group, QString("Files"));
    QCOMPARE(second.destination, QString("Clipboard"));
    QCOMPARE(second.field, QString(","));
    // The delimiters come back as comma and double quote each time, even after an export that used
    // others.
    QCOMPARE(second.text, QString("\""));
    // The second opening changed only delimiters, so the third opens as the first export left it.
    QCOMPARE(third.group, QString("Files"));
    QCOMPARE(third.destination, QString("Clipboard"));
    QCOMPARE(third.field, QString(","));
    QCOMPARE(third.text, QString("\""));
    // Choices made before a cancel are kept too; nothing was written.
    QCOMPARE(fourth.group, QString("Count"));
    QCOMPARE(fourth.destination, QString("File"));
    // No export after the first reached a file dialog.
    QVERIFY(m_fx->dialogs.prompts().isEmpty());
}

void TestExportForm::readOnlyFileRefused()
{
    SeedCount(8, true);
    const QString locked = TempPath("locked.txt");
    const QString other = TempPath("other.txt");
    {
        QFile f(locked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The file gets read permission only, for owner, group and others, so the export must refuse
    // it.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    m_fx->dialogs.queueFile(locked);
    // Asked again after the warning, the user names another file.
    m_fx->dialogs.queueFile(other);
    m_fx->Run([&] { QVERIFY(Export({"Links", "File", "", ""}).fired); });
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
    const auto &prompts = m_fx->dialogs.prompts();
    // The prompts are the save dialog, the read-only warning and a second save dialog.
    QCOMPARE(prompts.size(), 3);
    QCOMPARE(prompts[1].kind, QString("warning"));
    QCOMPARE(prompts[1].text, locked + "\nThis file is set to read-only.\nTry again with a different file name.");
    // The second save dialog proposes the refused name again.
    QCOMPARE(prompts[2].file.fileName, locked);
    QFile f(locked);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    // The other file gets the three link lines of the seeded count.
    QCOMPARE(FileLines(other).size(), 3);
}

void TestExportForm::writeFailureRaised_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // A regular file named "blocker" stands where the export's folder would be. The empty reason
    // matches any message.
    QTest::newRow("folder is a file") << "blocked" << "";
    // A symbolic link points at the database file itself, and the message must name it as the
    // database.
    QTest::newRow("link to the database") << "database" << "is the database file CCounts.DB of the database in";
}

void TestExportForm::writeFailureRaised()
{
    // A file that cannot be written is reported and the program goes on:
    // the open count and its unsaved edits stay.
    QFETCH(QString, target);
    QFETCH(QString, reason);
    // The editor starts a new count and leaves it unsaved, so the end of the test can show it is
    // still open as new.
    m_fx->CreateNew("B");
    QString path;
    QString kept;
    if (target == "blocked") {
        kept = TempPath("blocker");
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The target sits under a regular file, so no folder can hold it.
        path = kept + "/count.txt";
    } else {
        kept = m_fx->db().filePath();
        path = TempPath("count-link.txt");
        // Any link left by an earlier run is removed first, since link() fails when the name
        // already exists.
        QFile::remove(path);
        QVERIFY(QFile::link(kept, path));
    }
    // These are the bytes of the file that must survive, or a marker when it cannot be read.
    const QByteArray before = [&kept] {
        QFile f(kept);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }();
    m_fx->dialogs.queueFile(path);
    // The form already exists as a child of the editor. Here it is driven without being shown, by
    // calling RunExport directly.
    auto *form = m_fx->editor().findChild<TExportForm *>();
    QVERIFY(form);
    // File is the destination the form starts with, so RunExport asks for a file name.
    QCOMPARE(form->destination(), TExportForm::ToFile);
    form->RunExport();
    // The prompts are the save dialog, then the error.
    QCOMPARE(m_fx->dialogs.prompts().size(), 2);
    const auto &box = m_fx->dialogs.prompts().at(1);
    QCOMPARE(box.kind, QStringLiteral("error"));
    // The message names the path with native separators.
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot write the export file ") + QDir::toNativeSeparators(path)),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(reason), qPrintable(box.text));
    QVERIFY(box.text.endsWith(QStringLiteral("\nNothing was exported; the file was left as it was.")));
    QVERIFY(QFileInfo(kept).isFile());
    QFile f(kept);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The count the editor had open is still the new, unsaved one.
    QVERIFY(m_fx->state().newCount);
}

void TestExportForm::brokenRowsRefused()
{
    SeedCount(7, true);
    const QString path = TempPath("broken.txt");
    m_fx->dialogs.queueFile(path);
    m_fx->Run([&] {
        // The editor has the count open in its working tables now.
        m_fx->db().exec("UPDATE Files SET RET_Count = 1000 WHERE Tag = 2");
        QVERIFY(Export({"All", "File", "", ""}).fired);
        QVERIFY(Export({"All", "Clipboard", "", ""}).fired);
    });
    // Both exports share this text; only the closing sentence differs between file and clipboard.
    const QString refused = kExportRefusedMessage + R"(File 2 "File 2": RET Count must not be greater than 999)";
    const auto &prompts = m_fx->dialogs.prompts();
    // The save dialog comes before the refusal, so the rows are checked once a file has been
    // chosen. Then there is one refusal per export.
    QCOMPARE(prompts.size(), 3);
    QCOMPARE(prompts[1].kind, QString("error"));
    QCOMPARE(prompts[1].text, refused + "\nNothing was exported; the file was left as it was.");
    QCOMPARE(prompts[2].text, refused + "\nNothing was exported.");
    // The chosen file was never created.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
}

QTEST_MAIN(TestExportForm)
#include "test_exportform.moc"
