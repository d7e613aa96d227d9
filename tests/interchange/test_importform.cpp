// "Import Count" worked as a user works it: the file dialog, the two pages,
// editing and checking again, and the catalogue opening the editor on the
// imported count.

#include "editorfixture.h"
#include "modalwatch.h"

#include "catalogue/firstform.h"
#include "editor/countpage.h"
#include "editor/editorcommands.h"
#include "editor/mainform.h"
#include "interchange/ui/importform.h"
#include "store/appstate.h"
#include "store/datamodule.h"
#include "store/database.h"
#include "store/settingsentry.h"
#include "views/dbtreeview.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QPushButton>
#include <QTabWidget>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace qm;
using namespace qm::test;

namespace {

// A small count that validates without problems: a group transaction with tag 10, an input
// transaction with tag 11 owned by 10, a file with tag 20, and one link of that file into
// transaction 11. Its lines carry fewer fields than the export writes and still pass.
const QStringList kValid = {
    R"("COUNT","Imported","SYS","Base",3,3,3,3,3,3,3,3,3,3,3,3,3,3,1,"U","",0,1,)",
    R"("TRANS","Group A","Group","Add",0,0,10,0,"")",
    R"("TRANS","Enter","External Input","Add",5,0,11,10,"")",
    R"("FILES","Cust","Internal Logical","Add",12,2,20,"")",
    R"("LINKS",20,11,"I",)",
};

// Lines of the valid text replaced, by index.
using Changes = QMap<int, QString>;

// A row counts as marked when its first cell is red and bold.
bool IsMarked(const QTableView *view, int row)
{
    const QModelIndex cell = view->model()->index(row, 0);
    return cell.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red)
           && cell.data(Qt::FontRole).value<QFont>().bold();
}

} // namespace

class TestImportForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileNotTaken_data();
    void fileNotTaken();
    void errorsThenCorrected();
    void textOfOtherDelimitersIsRead_data();
    void textOfOtherDelimitersIsRead();
    void messagesByKind_data();
    void messagesByKind();
    void layoutInProportion();
    void catalogueOpensImportedCount();
    void savedImportJoinsTheCatalogue();
    void payrollTextBrokenAndMended();

private:
    QString WriteText(const QStringList &lines);
    std::unique_ptr<EditorFixture> m_fx;
    // The form is built on the fixture's database and dialogs. It is declared after the fixture,
    // so it is destroyed first.
    std::unique_ptr<TImportForm> m_form;
    // Every test writes its text to the same import.txt in this folder.
    QTemporaryDir m_tmp;
};

void TestImportForm::initTestCase()
{
    QVERIFY(HasRealFont());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestImportForm::init()
{
    // The form goes before the fixture it was built on.
    m_form.reset();
    m_fx.reset();
    m_fx = std::make_unique<EditorFixture>();
    m_form = std::make_unique<TImportForm>(m_fx->db(), m_fx->dialogs);
}

// Writes each line with a CR LF ending, as the export does, replacing any text from an earlier
// test.
QString TestImportForm::WriteText(const QStringList &lines)
{
    const QString path = m_tmp.filePath("import.txt");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString &line : lines)
        f.write(line.toUtf8() + "\r\n");
    return path;
}

void TestImportForm::fileNotTaken_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // none when the dialog was cancelled
    // An empty name answers the open dialog as a cancel.
    QTest::newRow("cancelled") << QString() << QString();
    // Messages are matched with contains(), so each expected text is only part of what is shown.
    QTest::newRow("missing") << "/nonexistent/count.txt" << "Cannot read /nonexistent/count.txt: ";
    // In the test, "huge" is replaced by a sparse file one byte over the limit.
    QTest::newRow("larger than 64 MiB") << "huge"
                                        << "it is larger than 64 MiB, the most an import text may be. It is "
                                           "not an exported count; nothing was imported.";
    // /dev/zero never yields a line break, so the first line runs past the per-line limit.
    QTest::newRow("endless device") << "/dev/zero"
                                    << "Cannot import /dev/zero: line 1 is longer than 1 MiB, the most one "
                                       "line of an import text may be.";
}

void TestImportForm::fileNotTaken()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    if (file == "huge") {
        // Sparse: its size is refused before a byte of it is read.
        file = m_tmp.filePath("huge.txt");
        QFile f(file);
        // (64 << 20) + 1 is 67108865 bytes, one byte over 64 MiB.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize((qint64(64) << 20) + 1));
    }
    // This text is already in the editor, and a failed open must leave it in place.
    m_form->importEdit()->setPlainText("kept");
    m_fx->dialogs.queueFile(file);
    QCOMPARE(m_form->RunImport(), std::nullopt);
    // A file that is not taken never brings the form up.
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->importEdit()->toPlainText(), QString("kept"));
    const auto &prompts = m_fx->dialogs.prompts();
    // The open dialog always comes up, followed by an error unless it was cancelled.
    QCOMPARE(prompts.size(), error.isEmpty() ? 1 : 2);
    QCOMPARE(prompts[0].kind, QString("open"));
    QCOMPARE(prompts[0].file.filters, (QStringList{"Text files (*.txt *.csv)", "All files (*)"}));
    if (!error.isEmpty()) {
        QCOMPARE(prompts[1].kind, QString("error"));
        QVERIFY2(prompts[1].text.contains(error), qPrintable(prompts[1].text));
    }
}

void TestImportForm::textOfOtherDelimitersIsRead_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fieldChoice"); // 0: as exported (found from the first record)
    QTest::addColumn<int>("textChoice");
    QTest::addColumn<bool>("readable");
    QTest::newRow("@ and ', found") << "@" << "'" << 0 << 0 << true;
    // With no text delimiter, each text field has a space on either side, as the export writes it.
    QTest::newRow("# and none, found") << "#" << " " << 0 << 0 << true;
    // Index 2 of each box, chosen by hand rather than found from the text.
    QTest::newRow("tab and ', chosen") << "\t" << "'" << 2 << 2 << true;
    // Forcing field index 1 on '#'-delimited text leaves the records unsplit, and the check
    // refuses them.
    QTest::newRow("# read as comma") << "#" << "\"" << 1 << 0 << false;
}

// The wizard reads what the export writes with any delimiters: found from
// the first record, or as the user chooses them.
void TestImportForm::textOfOtherDelimitersIsRead()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, fieldChoice);
    QFETCH(int, textChoice);
    QFETCH(bool, readable);
    QStringList lines;
    // Each ',' becomes the field delimiter and each '"' the text delimiter. kValid has neither
    // inside a value, so only the delimiters change.
    for (QString line : kValid)
        lines << line.replace(',', field).replace('"', text);
    m_fx->dialogs.queueFile(WriteText(lines));
    bool accepted = false;
    auto watch = ModalWatch::Start(
        [&](QWidget *) {
            TImportForm &f = *m_form;
            // Both boxes are set before Next, so the check reads the text with these settings.
            f.fieldDelimiterBox()->setCurrentIndex(fieldChoice);
            f.textDelimiterBox()->setCurrentIndex(textChoice);
            QTest::mouseClick(f.importNextButton(), Qt::LeftButton);
            // The validate page's Next is enabled only when the check found no errors.
            accepted = f.validateNextButton()->isEnabled();
            // The form is rejected either way, so nothing is loaded.
            f.reject();
        },
        QStringLiteral("TImportForm"));
    m_form->RunImport();
    QVERIFY(watch->fired());
    QCOMPARE(accepted, readable);
}

void TestImportForm::errorsThenCorrected()
{
    QStringList broken = kValid;
    broken[1].replace("\"TRANS\"", "\"trans\"");
    // A sixth line links file 20 to the group with tag 10, which only the cross-checks would
    // refuse.
    broken << R"("LINKS",20,10,"I",)";
    m_fx->dialogs.queueFile(WriteText(broken));
    std::optional<int> loaded;
    bool disabled = false, enabledAgain = false, firstTabOnly = false, secondTabOnly = false, marked = false;
    QStringList log, logAfterFix;
    QString keptText;
    auto watch = ModalWatch::Start(
        [&](QWidget *) {
            TImportForm &f = *m_form;
            // When the form opens only the text page is shown; Next swaps it for the validate
            // page.
            firstTabOnly = f.pages()->isTabVisible(0) && !f.pages()->isTabVisible(1);
            QTest::mouseClick(f.importNextButton(), Qt::LeftButton);
            secondTabOnly = !f.pages()->isTabVisible(0) && f.pages()->isTabVisible(1);
            disabled = !f.validateNextButton()->isEnabled();
            log = f.errorLog()->toPlainText().split('\n');
            // Row 1 holds the second line, the one with the bad record type.
            marked = IsMarked(f.validateView(), 1) && !IsMarked(f.validateView(), 0);
            // Back: the text is as the user left it; mend it and check again.
            QTest::mouseClick(f.backButton(), Qt::LeftButton);
            // The text comes back with '\n' between lines and after the last one, as the
            // comparison with the written lines shows.
            keptText = f.importEdit()->toPlainText();
            QString text = keptText;
            text.replace("\"trans\"", "\"TRANS\"");
            // The link now points at input transaction 11, repeating the first link line.
            text.replace("\"LINKS\",20,10,\"I\",", "\"LINKS\",20,11,\"I\",");
            f.importEdit()->setPlainText(text);
            QTest::mouseClick(f.importNextButton(), Qt::LeftButton);
            enabledAgain = f.validateNextButton()->isEnabled();
            logAfterFix = f.errorLog()->toPlainText().split('\n', Qt::SkipEmptyParts);
            // Next on the validate page loads the checked count, and RunImport returns with the
            // result below.
            QTest::mouseClick(f.validateNextButton(), Qt::LeftButton);
        },
        QStringLiteral("TImportForm"));
    loaded = m_form->RunImport();
    QVERIFY(watch->fired());
    QVERIFY(firstTabOnly);
    QVERIFY(secondTabOnly);
    QVERIFY(disabled);
    // Only the line error is reported; the link to the group is not yet mentioned.
    QCOMPARE(log, (QStringList{"Error........Line Number..2 Unknown Record Type:trans"}));
    QVERIFY(marked);
    QCOMPARE(keptText, broken.join('\n') + '\n');
    // Checked again from scratch: the first error is gone, the cross-checks
    // now run, and the mended link finds its transaction.
    QVERIFY(enabledAgain);
    QCOMPARE(logAfterFix, QStringList{"No problems found."});
    QCOMPARE(loaded, std::optional<int>(1));
    // Both LINKS lines were loaded: the original and the mended one.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM FilesLink").toInt(), 2);
    QCOMPARE(m_fx->Scalar("SELECT Description FROM Counts").toString(), QString("Imported"));
}

void TestImportForm::messagesByKind_data()
{
    // Lines replaced in the valid text, and the messages with the colour
    // each is shown in (none for a clean text).
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QList<QColor>>("colours");
    // The owner tag field is left empty.
    const QString noParent = R"("TRANS","Enter","External Input","Add",5,0,11,,"")";
    // Amber is for warnings and red for errors, with green for the "No problems found." line.
    const QColor red(Qt::red), amber(0xb3, 0x5c, 0x00);
    QTest::newRow("warning") << Changes{{2, noParent}}
                             << QStringList{"Warning......Line Number..3 Invalid Parent Transaction ID...No parent assumed"}
                             << QList<QColor>{amber};
    QTest::newRow("error and warning")
        << Changes{{2, noParent}, {3, R"("FILES","Cust","Internal","Add",12,2,20,"")"}}
        << QStringList{"Warning......Line Number..3 Invalid Parent Transaction ID...No parent assumed",
                       "Error........Line Number..4 Invalid File Type Internal"}
        << QList<QColor>{amber, red};
    QTest::newRow("clean") << Changes{} << QStringList{"No problems found."}
                           << QList<QColor>{QColor(0x1e, 0x7b, 0x34)};
}

// Each message says its kind and shows it in its colour (errors bold); a
// double click on one puts the cursor on its line in the text; the fields
// of the validated lines stand in columns apart.
void TestImportForm::messagesByKind()
{
    QFETCH(Changes, changes);
    QFETCH(QStringList, log);
    QFETCH(QList<QColor>, colours);
    QStringList lines = kValid;
    for (auto change = changes.begin(); change != changes.end(); ++change)
        lines[change.key()] = change.value();
    m_fx->dialogs.queueFile(WriteText(lines));
    QStringList shown;
    QList<QColor> seen;
    QList<bool> bold;
    // marked starts true and stays true only while every changed line's row is marked.
    bool enabled = false, marked = true;
    int page = -1, cursorLine = -1, narrowestGap = 1000;
    auto watch = ModalWatch::Start(
        [&](QWidget *) {
            TImportForm &f = *m_form;
            QTest::mouseClick(f.importNextButton(), Qt::LeftButton);
            enabled = f.validateNextButton()->isEnabled();
            // The keys are indexes into the lines, and they match the rows of the validate view.
            for (const int line : changes.keys())
                marked = marked && IsMarked(f.validateView(), line);
            QPlainTextEdit *messages = f.errorLog();
            for (QTextBlock b = messages->document()->firstBlock(); b.isValid(); b = b.next()) {
                shown << b.text();
                // Colour and weight are taken from the first fragment of each message.
                seen << b.begin().fragment().charFormat().foreground().color();
                bold << (b.begin().fragment().charFormat().fontWeight() == QFont::Bold);
            }
            // Between the end of one field and the start of the next.
            const QTableView *view = f.validateView();
            const QFontMetricsF metrics(view->font());
            for (int row = 0; row < view->model()->rowCount(); ++row)
                for (int column = 0; column + 1 < view->model()->columnCount(); ++column) {
                    // A cell that spans further columns is skipped, because its text is not held
                    // to one column.
                    if (view->columnSpan(row, column) > 1)
                        continue;
                    const QString text = view->model()->index(row, column).data().toString();
                    // Spare width is measured in widths of 'M'. A 120-pixel column holding 80
                    // pixels of text, with a 12-pixel 'M', gives (120 - 80) / 12, which truncates
                    // to 3.
                    narrowestGap = std::min(narrowestGap, int((view->columnWidth(column) - metrics.horizontalAdvance(text))
                                                              / metrics.horizontalAdvance('M')));
                }
            const QTextBlock last = messages->document()->lastBlock();
            // The double click lands just inside the start of the last message.
            QTest::mouseDClick(messages->viewport(), Qt::LeftButton, {},
                               messages->cursorRect(QTextCursor(last)).center() + QPoint(4, 0));
            // A message with a line number takes the form back to the text page. "No problems
            // found." has no line number, so the validate page stays.
            page = f.pages()->currentIndex();
            cursorLine = f.importEdit()->textCursor().blockNumber() + 1;
            f.reject();
        },
        QStringLiteral("TImportForm"));
    QCOMPARE(m_form->RunImport(), std::nullopt);
    QVERIFY(watch->fired());
    QVERIFY2(narrowestGap >= 2, qPrintable(QString::number(narrowestGap)));
    const bool clean = changes.isEmpty();
    QCOMPARE(page, int(clean ? TImportForm::ValidatePage : TImportForm::ImportFilePage));
    // The last changed line carries the last message, since messages run in line order.
    if (!clean)
        QCOMPARE(cursorLine, changes.lastKey() + 1);
    QCOMPARE(shown, log);
    QCOMPARE(seen, colours);
    for (int i = 0; i < log.size(); ++i)
        QCOMPARE(bold[i], log[i].startsWith("Error"));
    // A warning lets the count load; its line is marked as an error's is.
    QCOMPARE(enabled, !log.join(' ').contains("Error"));
    QVERIFY(marked);
    // Cancelled: nothing was written.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM Trans").toInt(), 0);
}

void TestImportForm::layoutInProportion()
{
    // A fixed size means the proportions below are taken of a known page area.
    m_form->resize(1000, 700);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The proportions are taken of the current page's widget.
    const QWidget *area = m_form->pages()->currentWidget();
    const int h = area->height();
    const int w = area->width();
    // For a page 650 high, the text is 520 high, Next's top is at 585, the validate view is 390
    // high, and the messages start at 395 and are 130 high.
    QCOMPARE(m_form->importEdit()->height(), int(0.8 * h));
    QCOMPARE(m_form->importNextButton()->geometry().right() + 1, int(0.95 * w));
    QCOMPARE(m_form->importNextButton()->y(), int(0.9 * h));
    const int bw = m_form->importNextButton()->width();
    // Back stands one button width plus 20 pixels left of the validate Next, and Cancel two widths
    // plus 40 pixels left of it.
    QCOMPARE(m_form->backButton()->x(), m_form->validateNextButton()->x() - bw - 20);
    QCOMPARE(m_form->validateCancelButton()->x(), m_form->validateNextButton()->x() - 2 * bw - 40);
    QCOMPARE(m_form->validateView()->height(), int(0.6 * h));
    QCOMPARE(m_form->errorLog()->y(), int(0.6 * h) + 5);
    QCOMPARE(m_form->errorLog()->height(), int(0.2 * h));
    // The line numbers stand left of the text, as wide as the last one.
    m_form->importEdit()->setPlainText(QString(1200, '\n'));
    const TLineNumberedEdit *edit = m_form->importEdit();
    QCOMPARE(edit->gutter()->width(), edit->gutterWidth());
    QVERIFY(edit->gutterWidth() >= edit->fontMetrics().horizontalAdvance("1201"));
    QCOMPARE(edit->viewport()->x(), edit->gutter()->geometry().right() + 1);
    m_form->hide();
}

void TestImportForm::catalogueOpensImportedCount()
{
    SettingsEntry settings(m_tmp.filePath("quillmark.ini"));
    TFirstForm catalogue(m_fx->dataModule(), settings);
    // The catalogue opens the editor through this runner, which runs it modally.
    catalogue.setEditorRunner([this] { m_fx->editor().RunModal(); });
    QAction *import = catalogue.action("Import...");
    // Import is disabled until a wizard is set.
    QVERIFY(!import->isEnabled());
    catalogue.setImportWizard([this](const QString &path) { return m_form->RunImport(path); });
    QVERIFY(import->isEnabled());
    catalogue.show();

    m_fx->dialogs.queueFile(WriteText(kValid));
    m_fx->dialogs.queueAnswer(MessageAnswer::No); // do not save on closing
    auto wizard = ModalWatch::Start(
        [&](QWidget *) {
            QTest::mouseClick(m_form->importNextButton(), Qt::LeftButton);
            QTest::mouseClick(m_form->validateNextButton(), Qt::LeftButton);
        },
        QStringLiteral("TImportForm"));
    QString name;
    bool newCount = false;
    auto editor = ModalWatch::Start(
        [&](QWidget *) {
            // The editor loads in steps, so the checks wait until none is pending.
            WaitUntil([&] { return m_fx->editor().pendingLoadStep() == TMainForm::LoadStep::None; });
            name = m_fx->editor().countPage()->nameEdit()->text();
            // The imported count is open as a new count with changes not yet saved.
            newCount = m_fx->state().newCount && m_fx->state().changeCount > 0;
            m_fx->editor().close();
        },
        QStringLiteral("TMainForm"));
    import->trigger();
    QVERIFY(wizard->fired());
    QVERIFY(editor->fired());
    QCOMPARE(name, QString("Imported"));
    QVERIFY(newCount);
    // The No was used, so closing the editor asked about saving.
    QVERIFY(m_fx->dialogs.allAnswersUsed());
    // Closed without saving: nothing reached the saved tables.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CCounts").toInt(), 0);
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM CTrans").toInt(), 0);
}

void TestImportForm::savedImportJoinsTheCatalogue()
{
    SettingsEntry settings(m_tmp.filePath("quillmark.ini"));
    TFirstForm catalogue(m_fx->dataModule(), settings);
    catalogue.setEditorRunner([this] { m_fx->editor().RunModal(); });
    catalogue.setImportWizard([this](const QString &path) { return m_form->RunImport(path); });
    catalogue.show();
    QCOMPARE(catalogue.countTree()->topLevelNodeCount(), 0);
    // "SYS" is the system on kValid's COUNT line.
    QVERIFY(catalogue.systemFilter()->findText("SYS") < 0);

    m_fx->dialogs.queueFile(WriteText(kValid));
    auto wizard = ModalWatch::Start(
        [&](QWidget *) {
            QTest::mouseClick(m_form->importNextButton(), Qt::LeftButton);
            QTest::mouseClick(m_form->validateNextButton(), Qt::LeftButton);
        },
        QStringLiteral("TImportForm"));
    auto editor = ModalWatch::Start(
        [&](QWidget *) {
            WaitUntil([&] { return m_fx->editor().pendingLoadStep() == TMainForm::LoadStep::None; });
            // The count is saved through the editor's Save command before closing.
            m_fx->editor().commands().action(TEditorCommands::Save)->trigger();
            m_fx->editor().close();
        },
        QStringLiteral("TMainForm"));
    catalogue.action("Import...")->trigger();
    QVERIFY(wizard->fired());
    QVERIFY(editor->fired());

    // Saved: the catalogue shows it, selected, with its total, and knows its system.
    const int saved = m_fx->Scalar("SELECT Id FROM CCounts WHERE Description = 'Imported'").toInt();
    QVERIFY(saved > 0);
    QCOMPARE(catalogue.countTree()->topLevelNodeCount(), 1);
    QCOMPARE(catalogue.countTree()->ActiveId(), QString::number(saved));
    // The tree's text for the count begins with its description followed by " {".
    QVERIFY(catalogue.countTree()->DisplayText(catalogue.countTree()->topLevelNode(0)).startsWith("Imported {"));
    QVERIFY(catalogue.systemFilter()->findText("SYS") >= 0);
}

void TestImportForm::payrollTextBrokenAndMended()
{
    // The payroll count as the export wrote it, broken three ways: a record
    // type in lower case, a duplicate tag and a link to a group.
    QFile exported(QStringLiteral(QM_PAYROLL_TEXT));
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(exported.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // The 36 records are one count line, four files, twelve transactions and nineteen links, as
    // the totals loaded at the end bear out.
    QCOMPARE(lines.size(), 36);
    const QStringList good = lines;
    lines[5].replace("\"TRANS\",\"Employees\"", "\"trans\",\"Employees\"");
    lines[7].replace(",0,3,1,", ",0,2,1,");
    lines[17] = R"("LINKS",1,6,"I",)";
    m_fx->dialogs.queueFile(WriteText(lines));
    const QString shots = qEnvironmentVariable("QM_EXPORT_SHOTS");
    QStringList first, second, third;
    int spanned = 0;
    // One check of the current text: click Next, then read the message lines.
    const auto validate = [&](QStringList &log, const QString &shot) {
        QTest::mouseClick(m_form->importNextButton(), Qt::LeftButton);
        log = m_form->errorLog()->toPlainText().split('\n', Qt::SkipEmptyParts);
        // The line that could not be split runs on over the empty columns
        // after it instead of widening its column for every other line.
        if (spanned == 0)
            spanned = m_form->validateView()->columnSpan(5, 1) + 1;
        if (!shots.isEmpty())
            m_form->grab().save(QDir(shots).filePath(shot));
    };
    // Replaces one line of the text as it now stands in the editor, then joins the lines back with
    // '\n'.
    const auto mend = [&](int line, const QString &text) {
        QStringList now = m_form->ImportLines();
        now[line] = text;
        m_form->importEdit()->setPlainText(now.join('\n'));
    };
    std::optional<int> loaded;
    auto watch = ModalWatch::Start(
        [&](QWidget *) {
            // Each mend is followed by a fresh check from scratch. The last check's Next loads the
            // count.
            validate(first, "interchange-validate-errors.png");
            QTest::mouseClick(m_form->backButton(), Qt::LeftButton);
            mend(5, good[5]);
            validate(second, "interchange-validate-crosscheck.png");
            QTest::mouseClick(m_form->backButton(), Qt::LeftButton);
            mend(7, good[7]);
            mend(17, good[17]);
            validate(third, "interchange-validate-ok.png");
            QTest::mouseClick(m_form->validateNextButton(), Qt::LeftButton);
        },
        QStringLiteral("TImportForm"));
    loaded = m_form->RunImport();
    QVERIFY(watch->fired());
    // At first only the line error is reported, before the cross-checks run.
    QCOMPARE(first, QStringList{"Error........Line Number..6 Unknown Record Type:trans"});
    QVERIFY2(spanned > 10, qPrintable(QString::number(spanned)));
    // The links of the renumbered transaction lose it as well.
    QCOMPARE(second, (QStringList{"Error........Line Number..18 Linked Transaction must be Input or Inquiry",
                                  "Error........Line Number..19 Transaction Id not found",
                                  "Error........Line Number..20 Transaction Id not found",
                                  "Error........Line Number..8 Duplicate Transaction Id"}));
    QCOMPARE(third, QStringList{"No problems found."});
    QVERIFY(loaded);
    // All twelve transactions and nineteen links are loaded, and the points of both tables add up
    // to 70.
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM Trans").toInt(), 12);
    QCOMPARE(m_fx->Scalar("SELECT COUNT(*) FROM FilesLink").toInt(), 19);
    QCOMPARE(m_fx->Scalar("SELECT SUM(FP_Val) FROM Trans").toInt() + m_fx->Scalar("SELECT SUM(FP_Val) FROM Files").toInt(),
             70);
}

QTEST_MAIN(TestImportForm)
#include "test_importform.moc"
