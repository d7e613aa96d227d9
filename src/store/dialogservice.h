#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

namespace qm {

class SettingsEntry;

enum class MessageKind { Warning, Error, Information, Confirmation };
// RecoverDiscard: "Recover" answers Yes, "Discard" No; there is no way out
// of the question without one of them.
// OkCancelDefaultCancel: OK and Cancel for what cannot be undone, Cancel
// the button Enter presses.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RecoverDiscard, OkCancelDefaultCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };
enum class DirectoryMode { ExistingOnly, AllowNew };

// What an open or save dialog shows. Filters are in Qt's form,
// "Text File (*.txt)"; the first is selected unless selectedFilter names another.
struct FileDialogRequest
{
    QString title;
    // What the dialog is for ("backup", "interchange"): a request without a
    // directory starts where the last dialog of its purpose was left.
    QString purpose;
    QString directory;
    QString fileName;
    QStringList filters;
    QString selectedFilter;
    // Added to a typed name that has no suffix, without the dot ("txt").
    QString defaultSuffix;
    // Save dialogs: ask before an existing file is replaced.
    bool confirmOverwrite = true;
    // A further choice the dialog offers under the file name (a backup's
    // volume size): its caption, its items, the one selected at first, and
    // whether the user may type one of their own. When the user accepts, the
    // service writes what was selected or typed into *chosen.
    QString choiceCaption;
    QStringList choiceItems;
    QString choiceCurrent;
    bool choiceEditable = false;
    QString *chosen = nullptr;
};

// Every question the program puts to the user goes through this interface, so
// logic below the windows never opens one itself and tests can script the
// answers. The widget implementation lives with the views.
class DialogService
{
public:
    virtual ~DialogService() = default;

    virtual MessageAnswer message(MessageKind kind, const QString &text, MessageButtons buttons) = 0;

    // Empty when the user cancels. In AllowNew mode the user may type the
    // name of a folder that does not exist yet.
    // caption names the purpose ("Choose a Folder for the Quillmark Database").
    virtual QString chooseDirectory(const QString &caption, const QString &start, DirectoryMode mode) = 0;

    // The chosen file's path; empty when the user cancels. The folder it is
    // in is remembered for the request's purpose.
    QString openFile(const FileDialogRequest &request) { return RememberingFolder(request, false); }
    QString saveFile(const FileDialogRequest &request) { return RememberingFolder(request, true); }
    // Where the folders of the file dialogs are kept, per purpose, from one
    // run to the next; without it each dialog starts where it is told.
    void setFolderMemory(SettingsEntry *settings) { m_folders = settings; }

    // The system's print and page set-up dialogs on the caller's printer,
    // which keeps what the user chose. False when the user cancels.
    virtual bool printDialog(QPrinter &printer) = 0;
    virtual bool pageSetupDialog(QPrinter &printer) = 0;

    // A line of text the user types, such as a server's address; a secret
    // (a password) is not echoed. Empty when the user cancels. A service that
    // cannot ask answers as a cancel.
    virtual QString askText(const QString &caption, const QString &label, const QString &initial, bool secret)
    {
        Q_UNUSED(caption);
        Q_UNUSED(label);
        Q_UNUSED(initial);
        Q_UNUSED(secret);
        return {};
    }

    // Shorthands for the common single-button boxes.
    void error(const QString &text) { message(MessageKind::Error, text, MessageButtons::Ok); }
    void information(const QString &text) { message(MessageKind::Information, text, MessageButtons::Ok); }

protected:
    // The dialogs themselves, with the request's folder settled.
    virtual QString askOpenFile(const FileDialogRequest &request) = 0;
    virtual QString askSaveFile(const FileDialogRequest &request) = 0;

private:
    QString RememberingFolder(const FileDialogRequest &request, bool save);

    SettingsEntry *m_folders = nullptr;
};

// A file name from a name the user gave (a count's), without what file
// systems refuse; the fallback when nothing is left of it.
QString SafeFileName(const QString &name, const QString &fallback);

} // namespace qm
