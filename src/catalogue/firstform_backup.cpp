// Backing the database folder up into an archive and restoring it, over
// the database in use or into a new folder that then becomes its location.

#include "catalogue/firstform.h"

#include "backup/archiveformat.h"
#include "backup/backupfile.h"
#include "backup/databasebackup.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/databasecheck.h"
#include "store/datamodule.h"
#include "store/dialogservice.h"
#include "store/outputfile.h"
#include "store/repositorycopy.h"
#include "store/restorefiles.h"
#include "store/settingsentry.h"
#include "store/schema.h"
#include "views/cursorguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cctype>
#include <optional>

namespace qm {

namespace {

const QString kBackupCancelled = QStringLiteral("Backup Cancelled");
// The volume size chosen last, as its choice reads.
const QString kVolumeSizeKey = QStringLiteral("Backup/VolumeSize");
const QString kRestoreCancelled = QStringLiteral("Restore Cancelled");

FileDialogRequest archiveDialog(const QString &title)
{
    FileDialogRequest request;
    request.title = title;
    // Backups are restored from where they were last saved.
    request.purpose = QStringLiteral("backup");
    request.filters = {QStringLiteral("Backup files (*.bck *.BCK)"), QStringLiteral("All files (*)")};
    request.defaultSuffix = QStringLiteral("bck");
    request.confirmOverwrite = true;
    return request;
}

qint64 capacityOf(const QString &path)
{
    // The file may not exist yet: ask about the folder that will hold it.
    return QStorageInfo(QFileInfo(path).absolutePath()).bytesTotal();
}

// The archive to write, from the save dialog that offers the volume sizes,
// and the size chosen (remembered for the next backup); empty once the user
// cancelled or typed no size, which was said.
QString askBackupArchive(DialogService &dialogs, SettingsEntry &settings, qint64 &volumeSize)
{
    FileDialogRequest request = archiveDialog(QStringLiteral("Save Backup File As"));
    request.fileName = QStringLiteral("Quillmark backup %1.bck").arg(QDate::currentDate().toString(Qt::ISODate));
    // The whole archive in one file, or volumes of a size for mail or
    // removable media; the disk's own size still limits each volume.
    const QStringList choices = BackupVolumeChoices();
    const QString remembered = settings.readValue(kVolumeSizeKey);
    QString chosen = BackupVolumeChoiceSize(remembered) ? remembered : choices.constFirst();
    request.choiceCaption = QStringLiteral("Volume size:");
    request.choiceItems = choices;
    request.choiceCurrent = chosen;
    request.choiceEditable = true;
    request.chosen = &chosen;
    const QString archive = dialogs.saveFile(request);
    if (archive.isEmpty()) {
        dialogs.message(MessageKind::Warning, kBackupCancelled, MessageButtons::Ok);
        return {};
    }
    const std::optional<qint64> size = BackupVolumeChoiceSize(chosen);
    if (!size) {
        dialogs.error(QStringLiteral("\"%1\" is not a volume size. Choose one from the list, or type a size from "
                                     "1 MB to 4 GB, such as 250 MB.\n")
                          .arg(chosen.trimmed())
                      + kBackupCancelled);
        return {};
    }
    settings.writeValue(kVolumeSizeKey, chosen.trimmed());
    volumeSize = *size;
    return archive;
}

QString restoreQuestion(const QString &title)
{
    return QStringLiteral("Backup File Details are\n") + title + QStringLiteral("\n")
           + QStringLiteral("Do you want to restore into the existing database ?\n\n")
           + QStringLiteral("Select \"Yes\" to restore into the existing database\n")
           + QStringLiteral("Select \"No\" to restore to a new location\n")
           + QStringLiteral("Select \"Cancel\" to cancel restore");
}

} // namespace

// Runs the component with the database closed and a progress dialog whose
// Cancel stops it; the component's questions and errors go to the user.
bool TFirstForm::runArchiveOperation(const QString &caption, const std::function<bool()> &operation)
{
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("BackupProgressDialog"));
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, 100);
    // Shown at once: it is modal, so nothing reaches the catalogue while
    // its database is closed.
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(420);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    TBackupFile &component = *m_backupFile;
    component.OnProgress = [&progress](TBackupFile &, const QString &fileName, int percent, bool &goOn) {
        if (!fileName.isEmpty())
            progress.setLabelText(QDir::toNativeSeparators(fileName));
        progress.setValue(percent);
        if (progress.wasCanceled())
            goOn = false;
    };
    progress.setValue(0);
    progress.show();
    // The component copies and replaces the database file itself.
    m_data.database().close();
    bool result = false;
    try {
        result = operation();
    } catch (...) {
        component.OnProgress = nullptr;
        throw;
    }
    component.OnProgress = nullptr;
    return result;
}

// The component's disk requests and errors, for every operation.
void TFirstForm::installArchiveHandlers()
{
    TBackupFile &component = *m_backupFile;
    component.OnNeedDisk = [this](TBackupFile &, quint16 disk, bool &goOn) {
        goOn = m_dialogs.message(MessageKind::Information,
                                 QStringLiteral("Please insert disk %1 and click OK to continue").arg(disk),
                                 MessageButtons::OkCancel)
               == MessageAnswer::Ok;
        m_archive.diskRefused = m_archive.diskRefused || !goOn;
    };
    // Every volume, ".002" and on too, may be a link into the database folder.
    component.setTargetCheck(
        [this](const QString &volumeFile) { return OutputTargetProblem(volumeFile, m_state.databaseDir); });
    component.OnError = [this](TBackupFile &, int code, const QString &text) {
        m_dialogs.message(MessageKind::Error,
                          QStringLiteral("An Error has occurred - Backup/Restore failed - Error:\n") + text
                              + archiveErrorMeaning(code),
                          MessageButtons::Ok);
    };
}

// What the component's short error text means for the archive at hand and
// what to do; empty where it says enough.
QString TFirstForm::archiveErrorMeaning(int code) const
{
    const QString archive = QDir::toNativeSeparators(m_archive.path);
    if (m_archive.restoring && (code == archive::CannotReadFile || code == archive::CannotReadArchive))
        return QStringLiteral("\n\nThe archive %1 could not be read to its end: it is incomplete (cut short, or a "
                              "volume of it is missing) or damaged. Nothing was changed; restore from another copy "
                              "of the backup.")
            .arg(archive);
    if (!m_archive.restoring && code == archive::CannotWriteArchive) {
        qint64 needed = 0;
        for (const QFileInfo &file : QDir(m_state.databaseDir).entryInfoList(QDir::Files))
            needed += file.size();
        return QStringLiteral("\n\nThe archive %1 could not be written: its disk is full, or too small for the "
                              "backup. The database takes %2 MB before compression. Choose a disk with more room; "
                              "the database was not changed.")
            .arg(archive)
            .arg(QString::number(double(needed) / (1024.0 * 1024.0), 'f', 1));
    }
    return {};
}

void TFirstForm::reopenDatabase()
{
    m_data.ConnectDatabase(m_state.databaseDir);
    m_data.openCatalogueCursor();
    m_state.currentCountId = 0;
    LoadCountTree();
    LoadSystemList();
}

void TFirstForm::BackupDatabase()
{
    const QString title = BackupTitleFor(m_state.databaseDir, QDateTime::currentDateTime());
    qint64 volumeSize = 0;
    const QString archive = askBackupArchive(m_dialogs, m_settings, volumeSize);
    if (archive.isEmpty())
        return;
    const QString problem = OutputTargetProblem(archive, m_state.databaseDir);
    if (!problem.isEmpty()) {
        m_dialogs.error(problem + QStringLiteral("\n") + kBackupCancelled);
        return;
    }
    // A server's repository is archived as the database a folder would
    // hold: its counts copied, as one snapshot, into a staging folder.
    std::optional<QTemporaryDir> stage;
    QString folder = m_state.databaseDir;
    if (m_data.isServer()) {
        WaitCursor wait;
        showProgress(QStringLiteral("Reading the server..."));
        stage.emplace();
        try {
            if (!stage->isValid())
                throw FileError(QStringLiteral("No temporary folder for the server's database: %1")
                                    .arg(stage->errorString()));
            StageServerRepository(m_data.database(), stage->path());
        } catch (const AppError &e) {
            showProgress(QString());
            m_dialogs.error(QStringLiteral("The server's counts could not be read: ") + e.message()
                            + QStringLiteral("\n") + kBackupCancelled);
            return;
        }
        showProgress(QString());
        folder = stage->path();
    }
    TBackupFile &component = *m_backupFile;
    component.setBackupTitle(title);
    const qint64 capacity = m_diskCapacity ? m_diskCapacity(archive) : capacityOf(archive);
    component.setMaxSize(BackupVolumeSize(capacity, volumeSize));
    const QString spec = folder + QStringLiteral("/*.*");
    WaitCursor wait;
    m_archive = {archive, false, false};
    const bool done =
        runArchiveOperation(QStringLiteral("Backup Database"), [&] { return component.Backup({spec}, archive); });
    reopenDatabase();
    if (done)
        showProgress(QStringLiteral("Backed up into %1").arg(QDir::toNativeSeparators(archive)));
}

// The new folder the user names, made after asking when it does not exist;
// empty when the restore is not to go on.
QString TFirstForm::chooseRestoreFolder()
{
    const QString start = m_chooserStart.isEmpty() ? QDir::homePath() : m_chooserStart;
    QString folder = m_dialogs.chooseDirectory(QStringLiteral("Choose a Folder to Restore the Database Into"), start,
                                               DirectoryMode::AllowNew);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty()) {
        m_dialogs.message(MessageKind::Warning, kRestoreCancelled, MessageButtons::Ok);
        return {};
    }
    if (!QFileInfo(folder).exists()) {
        if (m_dialogs.message(MessageKind::Confirmation,
                              QStringLiteral("The directory ") + folder
                                  + QStringLiteral(" does not exist.\nDo you want to create it?"),
                              MessageButtons::YesNo)
            != MessageAnswer::Yes) {
            m_dialogs.message(MessageKind::Warning, kRestoreCancelled, MessageButtons::Ok);
            return {};
        }
        if (!QDir().mkpath(folder)) {
            m_dialogs.error(QStringLiteral("Could not create the directory ") + folder);
            return {};
        }
    }
    if (QFileInfo::exists(QDir(folder).filePath(kDatabaseFileName))) {
        m_dialogs.error(QStringLiteral("Invalid Directory - Already contains a Quillmark Database"));
        return {};
    }
    return folder;
}

void TFirstForm::RestoreDatabase(const QString &given)
{
    QString archive = given;
    if (archive.isEmpty()) {
        m_dialogs.message(MessageKind::Confirmation,
                          QStringLiteral("Select the location of the backup file you wish to restore from"),
                          MessageButtons::Ok);
        archive = m_dialogs.openFile(archiveDialog(QStringLiteral("Select Backup File")));
    }
    if (archive.isEmpty()) {
        m_dialogs.message(MessageKind::Warning, kRestoreCancelled, MessageButtons::Ok);
        return;
    }
    TBackupFile &component = *m_backupFile;
    const QString title = component.ReadArchiveInfo(archive, nullptr);
    if (title.isEmpty() || component.lastError() != 0) {
        m_dialogs.error(QStringLiteral("Invalid Backup File - Restore Cancelled"));
        return;
    }
    const MessageAnswer where = m_dialogs.message(MessageKind::Confirmation, restoreQuestion(title),
                                                  MessageButtons::YesNoCancel);
    if (where == MessageAnswer::Cancel) {
        m_dialogs.message(MessageKind::Warning, kRestoreCancelled, MessageButtons::Ok);
        return;
    }
    QString folder = m_state.databaseDir;
    // Over a server's repository: the archive's database is restored into a
    // staging folder, then its counts replace the server's in one
    // transaction.
    std::optional<QTemporaryDir> stage;
    if (where == MessageAnswer::Yes && m_data.isServer()) {
        stage.emplace();
        if (!stage->isValid()) {
            m_dialogs.error(QStringLiteral("No temporary folder to restore into: %1\n%2")
                                .arg(stage->errorString(), kRestoreCancelled));
            return;
        }
        folder = stage->path();
    }
    if (where == MessageAnswer::Yes) {
        // Every other write to a read-only database is refused; so is this one.
        if (!stage && IsReadOnlyFile(QDir(folder).filePath(kDatabaseFileName))) {
            m_dialogs.error(QStringLiteral("The database is read-only and cannot be replaced - Restore Cancelled"));
            return;
        }
        if (m_dialogs.message(MessageKind::Confirmation,
                              QStringLiteral("This will overwrite your existing database\nSelect \"OK\" to "
                                             "Continue\nSelect \"Cancel\" to cancel restore"),
                              MessageButtons::OkCancel)
            != MessageAnswer::Ok) {
            m_dialogs.message(MessageKind::Warning, kRestoreCancelled, MessageButtons::Ok);
            return;
        }
    } else {
        folder = chooseRestoreFolder();
        if (folder.isEmpty())
            return;
    }
    WaitCursor wait;
    m_archive = {archive, true, false};
    const bool restored = runArchiveOperation(QStringLiteral("Restore Database"), [&] {
        return component.Restore(archive, folder + QLatin1Char('/'));
    });
    // A new folder becomes the location once it holds a database; after a
    // restore that failed before writing one, the database in use stays.
    if (!stage && folder != m_state.databaseDir && QFileInfo::exists(QDir(folder).filePath(kDatabaseFileName)))
        m_state.databaseDir = folder;
    reopenDatabase();
    if (restored && stage) {
        try {
            WaitCursor busy;
            UnstageIntoServer(folder, m_data.database(), CopyMode::Replace);
        } catch (const AppError &e) {
            m_dialogs.error(QStringLiteral("The counts could not be restored into the server: %1\nNothing was "
                                           "changed there.")
                                .arg(e.message()));
            return;
        }
        LoadCountTree();
        LoadSystemList();
    }
    if (restored)
        m_dialogs.information(QStringLiteral("Restore Successful"));
    else if (m_archive.diskRefused)
        // Cancelled at a disk request: said, so the user knows nothing changed.
        m_dialogs.message(MessageKind::Warning, kRestoreCancelled, MessageButtons::Ok);
}

void TFirstForm::OpenFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.error(QStringLiteral("\"%1\" could not be opened: %2.").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    const QByteArray head = file.read(4096);
    file.close();
    // An archive starts with the length of its title, then the title.
    if (head.size() > 16 && head.mid(4, 12) == "DB Location ") {
        RestoreDatabase(path);
        return;
    }
    // A count written by the export starts with its count record, whatever
    // the delimiters chosen.
    QByteArray first = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    first = first.trimmed();
    while (!first.isEmpty() && !std::isalnum(static_cast<unsigned char>(first.front())))
        first.remove(0, 1);
    if (first.startsWith("COUNT") && first.size() > 5 && !std::isalnum(static_cast<unsigned char>(first.at(5)))) {
        ImportCount(path);
        return;
    }
    m_dialogs.error(QStringLiteral("\"%1\" is neither a Quillmark backup archive nor a count exported from "
                                   "Quillmark, so it was not opened.")
                        .arg(QDir::toNativeSeparators(path)));
}

} // namespace qm
