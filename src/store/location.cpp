/*
 * Finds the database folder at start-up by using the stored settings entry and asking through the
 * dialog service. LocateDatabase takes one of three paths. A stored server location is returned
 * unchecked. A stored folder is checked, and when it lost its database the user may create an
 * empty one there or pick another. With nothing stored and the delivered folder present,
 * FirstRunSetup asks for a new place, saves it, then moves or copies the delivered files there.
 * Both choosers open at m_start, and a wrong choice the user can fix is answered with a message
 * and another try.
 */
#include "store/location.h"

#include "store/apperror.h"
#include "store/dialogservice.h"
#include "store/schema.h"
#include "store/serverlocation.h"
#include "store/settingsentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

QString withoutTrailingSeparator(QString dir)
{
    // The size check keeps a lone "/" intact; "/data/db//" becomes "/data/db".
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

// dir, or the closest of its parents that exists; fallback when none does.
QString nearestFolder(const QString &dir, const QString &fallback)
{
    // The root itself is never returned: for a missing "/mnt/share/db" under an existing "/mnt"
    // the result is "/mnt", and with nothing existing short of the root the fallback is used.
    for (QDir d(dir); !d.isRoot(); ) {
        if (d.exists())
            return d.path();
        if (!d.cdUp())
            break;
    }
    return fallback;
}

// A new, empty database in dir, made under another name first so that a
// failure leaves no half-made database behind.
void createEmptyDatabaseIn(const QString &dir)
{
    const QString target = QDir(dir).filePath(kDatabaseFileName);
    const QString made = target + QStringLiteral(".new");
    // A leftover from an earlier failed attempt would otherwise stand in the way.
    QFile::remove(made);
    try {
        CreateEmptyDatabaseFile(made);
    } catch (...) {
        QFile::remove(made);
        throw;
    }
    // A failed rename leaves only the target's old state behind, never the made file.
    if (!QFile::rename(made, target)) {
        QFile::remove(made);
        throw FileError(QStringLiteral("Cannot create %1").arg(target));
    }
}

} // namespace

DatabaseLocator::DatabaseLocator(DialogService &dialogs, SettingsEntry &settings, const QString &deliveredDir)
    : m_dialogs(dialogs), m_settings(settings), m_delivered(deliveredDir), m_start(QDir::homePath())
{
}

bool DatabaseLocator::HoldsDatabase(const QString &dir)
{
    // The empty check comes first because QDir of an empty string is the current folder; isFile
    // rejects a folder that merely carries the database's name.
    return !dir.isEmpty() && QFileInfo(QDir(dir).filePath(kDatabaseFileName)).isFile();
}

QStringList DatabaseLocator::DatabaseFiles()
{
    return {kDatabaseFileName};
}

QString DatabaseLocator::LocateDatabase()
{
    const QString stored = m_settings.readDirectory().trimmed();
    QString result;
    // A server is not looked for here: connecting says what is wrong.
    if (IsServerLocation(stored))
        return stored;
    // kMissing tells "nothing stored" apart from a stored value.
    if (stored != SettingsEntry::kMissing) {
        const QString dir = withoutTrailingSeparator(stored);
        if (QFileInfo(dir).isDir() && HoldsDatabase(dir)) {
            result = dir;
        } else {
            // The two messages tell a folder without the database from a folder that is gone.
            if (QFileInfo(dir).isDir())
                m_dialogs.error(QStringLiteral("Database not Found in ") + dir
                                + QStringLiteral(" - Please select new Database Location"));
            else
                m_dialogs.error(QStringLiteral("Database Directory ") + dir
                                + QStringLiteral("Not Found - Please select new Database Location"));
            result = OfferEmptyDatabase(dir);
            if (result.isEmpty()) {
                // The search starts where the database was.
                m_start = nearestFolder(dir, m_start);
                result = SelectExistingDatabase();
            }
        }
    } else if (QFileInfo(m_delivered).isDir()) {
        result = FirstRunSetup();
    } else {
        m_dialogs.error(QStringLiteral("No Database Found - Please select Database Location"));
        result = SelectExistingDatabase();
    }
    // Every path that ends without a folder reaches this message.
    if (result.isEmpty())
        m_dialogs.error(QStringLiteral("No Database Selected - Closing Quillmark"));
    return result;
}

QString DatabaseLocator::SelectExistingDatabase()
{
    QString start = m_start;
    // The loop ends only on a valid folder or a cancel; each retry opens at the last wrong choice.
    for (;;) {
        const QString chosen = withoutTrailingSeparator(m_dialogs.chooseDirectory(
            QStringLiteral("Locate the Quillmark Database Folder"), start, DirectoryMode::ExistingOnly));
        if (chosen.isEmpty())
            return {};
        if (HoldsDatabase(chosen))
            return chosen;
        m_dialogs.error(QStringLiteral("Invalid Directory - Quillmark Database not found in ") + chosen);
        start = chosen;
    }
}

QString DatabaseLocator::FirstRunSetup()
{
    m_dialogs.information(QStringLiteral("First Time User - Please Select Location for Quillmark Database"));
    const QString target = ChooseNewLocation();
    if (target.isEmpty())
        return {};
    m_chosen = target;
    // Remembered before the move, so a move that fails part way is looked
    // for in the new place at the next start.
    if (!m_settings.writeDirectory(target))
        m_settings.ReportNotSaved(m_dialogs);
    // m_useExisting is set by ChooseNewLocation when the chosen folder already held a database, so
    // nothing is moved over it.
    if (m_useExisting)
        return target;
    // Moving takes the files out of the delivered folder, which needs write access there;
    // otherwise they are copied.
    if (m_copyDelivered || !QFileInfo(m_delivered).isWritable())
        CopyDeliveredDatabase(target);
    else
        MoveDeliveredDatabase(target);
    return target;
}

// Cancelling ends the set-up: the database is never moved to a place the
// user did not choose.
QString DatabaseLocator::ChooseNewLocation()
{
    QString start = m_start;
    for (;;) {
        const QString chosen = withoutTrailingSeparator(m_dialogs.chooseDirectory(
            QStringLiteral("Choose a Folder for the Quillmark Database"), start, DirectoryMode::AllowNew));
        if (chosen.isEmpty())
            return {};
        start = chosen;
        if (!QFileInfo(chosen).exists()) {
            const auto answer = m_dialogs.message(
                MessageKind::Confirmation,
                QStringLiteral("The directory ") + chosen + QStringLiteral(" does not exist.\nDo you want to create it?"),
                MessageButtons::YesNo);
            // Answering No returns to the chooser instead of ending the set-up.
            if (answer != MessageAnswer::Yes)
                continue;
            if (!QDir().mkpath(chosen)) {
                m_dialogs.error(QStringLiteral("Could not create the directory ") + chosen);
                continue;
            }
        } else if (!QFileInfo(chosen).isDir()) {
            m_dialogs.error(QStringLiteral("Invalid Directory - ") + chosen + QStringLiteral(" is not a directory"));
            continue;
        }
        // A user on a new machine, or who lost the settings, points at
        // the database they have.
        if (HoldsDatabase(chosen)) {
            if (m_dialogs.message(MessageKind::Confirmation,
                                  QStringLiteral("The folder %1 already contains a Quillmark Database.\n"
                                                 "Use that database?")
                                      .arg(chosen),
                                  MessageButtons::YesNo)
                != MessageAnswer::Yes)
                continue;
            m_useExisting = true;
        }
        return chosen;
    }
}

QString DatabaseLocator::OfferEmptyDatabase(const QString &dir)
{
    if (m_dialogs.message(MessageKind::Confirmation,
                          QStringLiteral("Create a new, empty Quillmark Database in %1?\n"
                                         "Choose No to select the folder of an existing database instead: a database "
                                         "on a disk or network share that is not connected now is not lost.")
                              .arg(dir),
                          MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return {};
    try {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(dir))
            throw FileError(QStringLiteral("Cannot create the folder %1").arg(dir));
        createEmptyDatabaseIn(dir);
    } catch (const AppError &e) {
        m_dialogs.error(QStringLiteral("No database was created in %1.\n%2").arg(dir, e.message()));
        return {};
    }
    return dir;
}

void DatabaseLocator::MoveDeliveredDatabase(const QString &target)
{
    QStringList files = DatabaseFiles();
    // A journal left by an interrupted write belongs with its database.
    files << kDatabaseFileName + QStringLiteral("-journal");
    for (const QString &name : files) {
        const QString from = QDir(m_delivered).filePath(name);
        // Only optional files are skipped when absent; a missing database file makes the rename
        // fail and throw.
        if (name != kDatabaseFileName && !QFileInfo::exists(from))
            continue;
        QFile file(from);
        if (!file.rename(QDir(target).filePath(name)))
            throw FileError(QStringLiteral("Cannot move %1 to %2: %3").arg(from, target, file.errorString()));
    }
}

void DatabaseLocator::CopyDeliveredDatabase(const QString &target)
{
    for (const QString &name : DatabaseFiles()) {
        const QString from = QDir(m_delivered).filePath(name);
        const QString to = QDir(target).filePath(name);
        if (name != kDatabaseFileName && !QFileInfo::exists(from))
            continue;
        QFile file(from);
        if (!file.copy(to))
            throw FileError(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, target, file.errorString()));
        // An installed file may be read-only; the user's copy must not be.
        QFile copy(to);
        // The owner gets read and write on the copy whatever the source's permissions were.
        copy.setPermissions(copy.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace qm
