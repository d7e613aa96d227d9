#pragma once

#include "interchange/importcheck.h"
#include "views/linenumberededit.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QComboBox;
class QTableView;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace qm {

class Database;
class DialogService;
class ValidatedLinesModel;

// "Import Count": the chosen file's text, editable and with line numbers,
// on the first page; on the second every line as read, its fields in
// columns and the lines with problems in bold red, and the messages under
// them, errors and warnings each in a colour of their own. A double click
// on a message goes back to its line in the text. Nothing is written until
// "Next >" on the second page, which only a text without errors reaches.
class TImportForm : public QDialog
{
    Q_OBJECT

public:
    enum Page { ImportFilePage = 0, ValidatePage = 1 };

    TImportForm(Database &db, DialogService &dialogs, QWidget *parent = nullptr);

    // Asks for a file and runs the wizard; the new count's id once it is in
    // the working tables, nothing when the user cancelled.
    std::optional<int> RunImport(const QString &path = {});

    // The text area's lines as the checks read them: a line break at the
    // very end starts no further line.
    QStringList ImportLines() const;

    // The steps the buttons take, for the program and for tests.
    void Validate();
    void Back();
    void Load();
    // The text on the first page with the cursor on the line of the
    // message (in the order shown); false for anything but a message.
    bool GoToMessage(int index);

    const TImportCheck &check() const { return m_check; }
    QTabWidget *pages() const { return m_pages; }
    TLineNumberedEdit *importEdit() const { return m_importEdit; }
    // Every line as read, a row each, its fields in columns; the lines
    // with a problem in bold red.
    QTableView *validateView() const { return m_validate; }
    QPlainTextEdit *errorLog() const { return m_errors; }
    QPushButton *importNextButton() const { return m_importNext; }
    QPushButton *importCancelButton() const { return m_importCancel; }
    // How the text was exported: index 0 finds it from the first record.
    QComboBox *fieldDelimiterBox() const { return m_fieldDelimiter; }
    QComboBox *textDelimiterBox() const { return m_textDelimiter; }
    QPushButton *validateNextButton() const { return m_validateNext; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *validateCancelButton() const { return m_validateCancel; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildImportPage();
    QWidget *BuildValidatePage();
    QPlainTextEdit *TextBox(QPlainTextEdit *box, const QString &name, bool readOnly);
    QPushButton *Button(QWidget *page, const QString &name, const QString &caption);
    void ShowPage(Page page);
    bool ReadFile(const QString &path);
    void ShowResults();
    void ShowMessages();
    void SetColumnWidths();
    void LayoutPages();

    Database &m_db;
    DialogService &m_dialogs;
    TImportCheck m_check;
    std::optional<int> m_loaded;

    QTabWidget *m_pages = nullptr;
    TLineNumberedEdit *m_importEdit = nullptr;
    QTableView *m_validate = nullptr;
    ValidatedLinesModel *m_validatedLines = nullptr;
    QPlainTextEdit *m_errors = nullptr;
    QPushButton *m_importNext = nullptr;
    QPushButton *m_importCancel = nullptr;
    QLabel *m_fieldCaption = nullptr;
    QComboBox *m_fieldDelimiter = nullptr;
    QLabel *m_textCaption = nullptr;
    QComboBox *m_textDelimiter = nullptr;
    QPushButton *m_validateNext = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_validateCancel = nullptr;
};

} // namespace qm
