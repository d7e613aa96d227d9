/*
 * Shows the program's modal dialogs as Qt widgets: message boxes, a folder chooser, open and save
 * file dialogs, the print and page-setup dialogs and a one-line text prompt. Each public method
 * follows the same steps: it holds a NormalCursorScope for its lifetime, builds the dialog on the
 * stack with the active window as parent, calls MakeWindowModal so only that window is blocked,
 * runs exec() and turns the result into the service's own answer. A dialog closed without
 * accepting gives an empty string or false. The two file methods share runFileDialog, which can
 * add a row with a further choice below the file type.
 */
#include "views/widgetdialogservice.h"

#include "views/cursorguard.h"
#include "views/directorychooser.h"
#include "views/windowmodal.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>

namespace qm {

namespace {

// The confirmation kind shows the question icon; a value outside the four cases falls back to no
// icon.
QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Both OK/Cancel variants give the same two buttons; which one is the default is set later in
// message(). RecoverDiscard gets no standard buttons because message() adds its own two.
QMessageBox::StandardButtons buttonsFor(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
    case MessageButtons::OkCancelDefaultCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RecoverDiscard:
        return QMessageBox::NoButton; // buttons of their own
    }
    return QMessageBox::Ok;
}

// Caption for every dialog whose caller gives none: the application's display name, or a fixed
// name when the display name is empty.
QString title()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Quillmark") : name;
}

} // namespace

// Each path ends in exec() and maps the pressed button to a MessageAnswer, so callers never see Qt
// button codes.
MessageAnswer WidgetDialogService::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    // A question must not show the busy cursor of the work that asks it.
    NormalCursorScope normal;
    // The active window is the parent, so MakeWindowModal blocks only it; with no active window
    // the box stays modal to the whole program.
    QMessageBox box(iconFor(kind), title(), text, buttonsFor(buttons), QApplication::activeWindow());
    MakeWindowModal(box);
    // Recover and Discard are custom buttons, so exec() gives no standard-button code; the answer
    // is read from clickedButton() instead: Recover gives Yes, Discard gives No.
    if (buttons == MessageButtons::RecoverDiscard) {
        QPushButton *recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
        box.setDefaultButton(recover);
        box.exec();
        // Closed some other way, the work is kept: never thrown away unasked.
        return box.clickedButton() && box.clickedButton() != recover ? MessageAnswer::No : MessageAnswer::Yes;
    }
    // Cancel becomes the default button, so pressing Enter cancels instead of confirming.
    if (buttons == MessageButtons::OkCancelDefaultCancel)
        box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    // Any other result, such as the box closed without one of its buttons, reads as the least
    // committal answer of its set: a Yes/No box closed this way answers No, a Yes/No/Cancel box
    // answers Cancel.
    default:
        return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
               : buttons == MessageButtons::YesNo                                   ? MessageAnswer::No
                                                                                     : MessageAnswer::Cancel;
    }
}

// An empty caption falls back to the program title; anything but acceptance returns an empty
// string.
QString WidgetDialogService::chooseDirectory(const QString &caption, const QString &start, DirectoryMode mode)
{
    NormalCursorScope normal;
    DirectoryChooser dialog(QApplication::activeWindow(), caption.isEmpty() ? title() : caption, start, mode);
    MakeWindowModal(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenDirectory();
}

namespace {

// The request's further choice as a row of its own under the file type.
QComboBox *AddChoice(QFileDialog &dialog, const FileDialogRequest &request)
{
    // The row can only be added when the dialog's layout is a grid; otherwise no choice is shown
    // and runFileDialog leaves the caller's chosen string untouched.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return nullptr;
    auto *box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("FileDialogChoice"));
    box->addItems(request.choiceItems);
    box->setEditable(request.choiceEditable);
    // A matching item is selected; with no match, an editable box shows choiceCurrent as typed
    // text and a fixed box keeps its first item.
    const int at = box->findText(request.choiceCurrent);
    if (at >= 0)
        box->setCurrentIndex(at);
    else if (request.choiceEditable)
        box->setEditText(request.choiceCurrent);
    auto *label = new QLabel(request.choiceCaption, &dialog);
    label->setBuddy(box);
    // Row rowCount() lies below every existing row, so the label and box sit in columns 0 and 1
    // under the dialog's own controls.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

// Shared by askOpenFile and askSaveFile: open mode accepts only an existing file, save mode any
// name. Returns the first selected path, or an empty string when cancelled or nothing was
// selected.
QString runFileDialog(const FileDialogRequest &request, QFileDialog::AcceptMode accept)
{
    NormalCursorScope normal;
    QFileDialog dialog(QApplication::activeWindow(), request.title.isEmpty() ? title() : request.title,
                       request.directory);
    // The widget-based dialog is used because AddChoice needs its layout to add a row.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    MakeWindowModal(dialog);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(accept == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwrite confirmation stays on unless the request turns it off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        // With no selected filter named, the first filter is shown.
        dialog.selectNameFilter(request.selectedFilter.isEmpty() ? request.filters.constFirst()
                                                                 : request.selectedFilter);
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // The extra row is built only when the caller gives somewhere to store the choice.
    QComboBox *choice = request.chosen ? AddChoice(dialog, request) : nullptr;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The choice is written back only after acceptance, so a cancelled dialog leaves
    // *request.chosen as it was.
    if (choice)
        *request.chosen = choice->currentText();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString WidgetDialogService::askOpenFile(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

QString WidgetDialogService::askSaveFile(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

// Returns true only when accepted; the dialog works on the given printer, which the caller then
// uses.
bool WidgetDialogService::printDialog(QPrinter &printer)
{
    NormalCursorScope normal;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    MakeWindowModal(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Same pattern as printDialog, for paper size and margins on the given printer.
bool WidgetDialogService::pageSetupDialog(QPrinter &printer)
{
    NormalCursorScope normal;
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    MakeWindowModal(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Returns the entered text, or an empty string when cancelled, so an accepted empty entry and a
// cancel look the same to the caller.
QString WidgetDialogService::askText(const QString &caption, const QString &label, const QString &initial,
                                     bool secret)
{
    NormalCursorScope normal;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    // An address's "&" is text, not a mnemonic.
    dialog.setLabelText(QString(label).replace(QLatin1Char('&'), QLatin1String("&&")));
    dialog.setTextValue(initial);
    // With secret set, typed characters are masked.
    dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    // Room for a whole connection address.
    dialog.resize(qMax(dialog.sizeHint().width(), 520), dialog.sizeHint().height());
    MakeWindowModal(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

} // namespace qm
