/*
 * The export dialog: the user picks a record group, a destination and a pair of delimiters, and OK
 * runs the export before the dialog closes. The choices are read from the widgets into
 * ExportOptions together with the total given to Execute. CollectExportLines turns these options
 * into lines, which go either to a file through WriteInterchangeFile or to the clipboard through
 * ClipboardText. A refused export or an unwritable file is shown as a message and nothing is
 * written, yet the dialog still closes.
 */
#include "interchange/ui/exportform.h"

#include "store/apperror.h"
#include "store/database.h"
#include "store/dialogservice.h"
#include "views/cursorguard.h"
#include "views/windowmodal.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// A button's id is its index here, and group() casts the id straight to ExportGroup, so this order
// must follow that enum's values.
const QStringList kGroups = {QStringLiteral("All"), QStringLiteral("Count"), QStringLiteral("Files"),
                             QStringLiteral("Transactions"), QStringLiteral("Links")};
// Indexes 0 and 1 are the ids ToFile and ToClipboard.
const QStringList kDestinations = {QStringLiteral("File"), QStringLiteral("Clipboard")};
// Entries are read back by their text: "Tab" maps to a tab character and every other entry to its
// first character.
const QStringList kFieldDelimiters = {QStringLiteral(","), QStringLiteral("Tab"), QStringLiteral("#"),
                                      QStringLiteral("@")};
// "none" is written as a blank, one of the text delimiters DetectDelimiters tries on import.
const QStringList kTextDelimiters = {QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("none")};

const QString kReadOnlyFile = QStringLiteral("%1\nThis file is set to read-only.\nTry again with a different file name.");

// An existing file the user may not write, or one marked read-only for
// everybody, is not replaced behind its back (not even by the superuser).
bool IsReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    // A path that does not exist yet is never refused.
    if (!info.exists())
        return false;
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & writable);
}

} // namespace

TExportForm::TExportForm(Database &db, DialogService &dialogs, QWidget *parent)
    : QDialog(parent), m_db(db), m_dialogs(dialogs)
{
    MakeWindowModal(*this);
    setObjectName(QStringLiteral("TExportForm"));
    setWindowTitle(QStringLiteral("Export Count Details"));
    setModal(true);

    // BuildRadioGroup checks each group's first button, so a new dialog starts on All and File.
    m_exportBox = BuildRadioGroup(QStringLiteral("ExportRadioGroup"), QStringLiteral("Export Options"), kGroups,
                                  m_exportGroup);
    m_destBox = BuildRadioGroup(QStringLiteral("DestRadioGroup"), QStringLiteral("Export To "), kDestinations,
                                m_destGroup);

    m_fieldDelim = new QComboBox;
    m_fieldDelim->setObjectName(QStringLiteral("DelimComboBox"));
    m_fieldDelim->addItems(kFieldDelimiters);
    m_textDelim = new QComboBox;
    m_textDelim->setObjectName(QStringLiteral("TDelimComboBox"));
    m_textDelim->addItems(kTextDelimiters);
    auto *delimiters = new QFormLayout;
    delimiters->addRow(QStringLiteral("Field Delimiter:"), m_fieldDelim);
    delimiters->addRow(QStringLiteral("Text Delimiter:"), m_textDelim);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_ok, &QPushButton::clicked, this, &TExportForm::OkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TExportForm::reject);

    auto *right = new QVBoxLayout;
    right->addWidget(m_destBox);
    right->addLayout(delimiters);
    right->addStretch();
    auto *choices = new QHBoxLayout;
    choices->addWidget(m_exportBox);
    choices->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    // A fixed border: the dialog is as large as its controls need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QGroupBox *TExportForm::BuildRadioGroup(const QString &name, const QString &caption, const QStringList &items,
                                        QButtonGroup *&group)
{
    auto *box = new QGroupBox(caption);
    box->setObjectName(name);
    // The button group is a child of the box and goes with it. Its ids follow the item order, and
    // since it is exclusive by default it keeps one button checked.
    group = new QButtonGroup(box);
    auto *column = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i]);
        group->addButton(button, i);
        column->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return box;
}

int TExportForm::Execute(qint64 countTotal)
{
    // Options() reads this total when the export runs, so it must be set before exec.
    m_countTotal = countTotal;
    ResetDelimiters();
    m_ok->setFocus();
    return exec();
}

void TExportForm::ResetDelimiters()
{
    m_fieldDelim->setCurrentIndex(0);
    m_textDelim->setCurrentIndex(0);
}

ExportGroup TExportForm::group() const
{
    // checkedId is -1 when no button is checked; that case falls back to id 0, the first group.
    return ExportGroup(std::max(0, m_exportGroup->checkedId()));
}

TExportForm::Destination TExportForm::destination() const
{
    // Any id other than ToClipboard, -1 included, means a file.
    return m_destGroup->checkedId() == ToClipboard ? ToClipboard : ToFile;
}

QChar TExportForm::fieldDelimiter() const
{
    const QString item = m_fieldDelim->currentText();
    return item == QStringLiteral("Tab") ? QChar(u'\t') : item.at(0);
}

QChar TExportForm::textDelimiter() const
{
    const QString item = m_textDelim->currentText();
    return item == QStringLiteral("none") ? QChar(u' ') : item.at(0);
}

ExportOptions TExportForm::Options() const
{
    ExportOptions o;
    o.group = group();
    o.fieldDelimiter = fieldDelimiter();
    o.textDelimiter = textDelimiter();
    o.countTotal = m_countTotal;
    return o;
}

void TExportForm::OkClicked()
{
    // accept() follows whatever RunExport did, so a cancelled file dialog or a refusal closes the
    // dialog as well.
    RunExport();
    accept();
}

void TExportForm::RunExport()
{
    if (destination() == ToClipboard)
        ExportToClipboard();
    else
        ExportToFile();
}

QString TExportForm::AskFileName()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Count to File");
    request.purpose = QStringLiteral("interchange");
    request.filters = {QStringLiteral("Text File (*.txt)"), QStringLiteral("Comma Separated Values (*.csv)"),
                       QStringLiteral("All Files (*)")};
    request.defaultSuffix = QStringLiteral("txt");
    // Named after the count in the working tables; a name is only a
    // proposal, so a database that cannot say it gets a plain one.
    QString name;
    try {
        name = m_db.scalar(QStringLiteral("SELECT Description FROM Counts ORDER BY rowid LIMIT 1")).toString();
    } catch (const StoreError &) {
    }
    request.fileName = SafeFileName(name, QStringLiteral("Count")) + QStringLiteral(".txt");
    request.confirmOverwrite = true;
    // Repeats until the user cancels, which gives an empty path, or picks a file that is not
    // read-only. After the warning the dialog reopens on the refused path.
    for (;;) {
        const QString path = m_dialogs.saveFile(request);
        if (path.isEmpty() || !IsReadOnlyFile(path))
            return path;
        m_dialogs.message(MessageKind::Warning, kReadOnlyFile.arg(path), MessageButtons::Ok);
        request.fileName = path;
    }
}

namespace {
const QString kNothingWritten = QStringLiteral("\nNothing was exported; the file was left as it was.");
} // namespace

bool TExportForm::Collect(QStringList &lines, const QString &nothingWritten)
{
    try {
        WaitCursor busy;
        // Only ExportRefused is caught here; any other exception from the collection passes on to
        // the caller before lines is assigned.
        lines = CollectExportLines(m_db, Options());
        return true;
    } catch (const ExportRefused &refused) {
        m_dialogs.message(MessageKind::Error, refused.message() + nothingWritten, MessageButtons::Ok);
        return false;
    }
}

void TExportForm::ExportToFile()
{
    // The name is asked for before anything is collected, so a cancel costs no database work and a
    // refusal comes before the file is touched.
    const QString path = AskFileName();
    if (path.isEmpty())
        return;
    QStringList lines;
    if (!Collect(lines, kNothingWritten))
        return;
    // A file that cannot be written is the user's to sort out (another
    // folder, free space): ending the program here would lose the count's
    // unsaved edits, and the file itself was left as it was.
    try {
        WaitCursor busy;
        WriteInterchangeFile(path, lines, m_db.directory());
    } catch (const FileError &error) {
        m_dialogs.message(MessageKind::Error, error.message() + kNothingWritten, MessageButtons::Ok);
    }
}

void TExportForm::ExportToClipboard()
{
    QStringList lines;
    if (!Collect(lines, QStringLiteral("\nNothing was exported.")))
        return;
    const QString text = ClipboardText(lines);
    // The limit applies to the whole joined text: at kClipboardLimit characters or more, the
    // clipboard keeps what it held.
    if (text.size() >= kClipboardLimit) {
        m_dialogs.message(MessageKind::Error, kClipboardOverflowMessage, MessageButtons::Ok);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
}

} // namespace qm
