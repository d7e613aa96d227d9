#pragma once

#include <QString>
#include <QStringList>

namespace qm {

class DialogService;

// The per-user settings: the folder of the database in use, the folders
// used before it, and choices the program remembers.
class SettingsEntry
{
public:
    static inline const QString kMissing = QStringLiteral("No Database Found");

    // By default "quillmark.ini" in the user's configuration folder.
    explicit SettingsEntry(const QString &iniPath = defaultPath());

    static QString defaultPath();
    QString iniPath() const { return m_path; }

    // The stored folder as written, or kMissing when there is none.
    QString readDirectory() const;
    // False when the file could not be written (an unwritable configuration
    // folder, a full disk).
    bool writeDirectory(const QString &directory);
    // Database folders used lately, the latest first; a folder used is put
    // at the head, and the list keeps kRecentCount.
    static constexpr int kRecentCount = 8;
    QStringList readRecentDirectories() const;
    void addRecentDirectory(const QString &directory);
    // A choice the program remembers for the user (a backup's volume size),
    // empty when none is stored. The program's commands write them; the
    // command line never does.
    QString readValue(const QString &key) const;
    void writeValue(const QString &key, const QString &value);
    // Tells the user that the setting was not saved, once a run.
    void ReportNotSaved(DialogService &dialogs);

private:
    QString m_path;
    bool m_reported = false;
};

} // namespace qm
