/*
 * Reads and writes the per-user INI file, opening a new QSettings on m_path in each method. Each
 * call therefore sees what earlier calls stored. The database folder and the list of recent
 * folders live under fixed keys, while readValue and writeValue take any key. ReportNotSaved warns
 * only the first time it is called on an object.
 */
#include "store/settingsentry.h"

#include "store/dialogservice.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace qm {

namespace {
const QString kKey = QStringLiteral("Files/DBDirectory");
const QString kRecentKey = QStringLiteral("Files/RecentDirectories");
}

SettingsEntry::SettingsEntry(const QString &iniPath) : m_path(iniPath) {}

QString SettingsEntry::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("quillmark.ini"));
}

QString SettingsEntry::readDirectory() const
{
    QSettings s(m_path, QSettings::IniFormat);
    return s.value(kKey, kMissing).toString();
}

bool SettingsEntry::writeDirectory(const QString &directory)
{
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(kKey, directory);
    // Writes the file now, so that status() tells whether the write reached the disk.
    s.sync();
    return s.status() == QSettings::NoError;
}

QStringList SettingsEntry::readRecentDirectories() const
{
    QSettings s(m_path, QSettings::IniFormat);
    QStringList list = s.value(kRecentKey).toStringList();
    // Empty entries are dropped, and the list is cut to kRecentCount even when the file holds
    // more.
    list.removeAll(QString());
    return list.mid(0, kRecentCount);
}

void SettingsEntry::addRecentDirectory(const QString &directory)
{
    QStringList list = readRecentDirectories();
    // Moves a folder already listed to the head: adding B to [A, B, C] gives [B, A, C].
    list.removeAll(directory);
    list.prepend(directory);
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(kRecentKey, list.mid(0, kRecentCount));
}

QString SettingsEntry::readValue(const QString &key) const
{
    QSettings s(m_path, QSettings::IniFormat);
    return s.value(key).toString();
}

void SettingsEntry::writeValue(const QString &key, const QString &value)
{
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(key, value);
}

void SettingsEntry::ReportNotSaved(DialogService &dialogs)
{
    if (m_reported)
        return;
    // Set before the dialog is shown, so the warning appears once per SettingsEntry.
    m_reported = true;
    dialogs.message(MessageKind::Warning, QStringLiteral("Quillmark could not save its settings in %1: the folder cannot be written to, or its disk "
                          "is full. Your counts are safe, but at the next start the database folder will have to be "
                          "chosen again. Make the folder writable to keep the setting.")
                        .arg(QDir::toNativeSeparators(m_path)),
                    MessageButtons::Ok);
}

} // namespace qm
