#pragma once

#include <QString>
#include <QStringList>

namespace qm {

class DialogService;

// The one per-user setting: the folder of the database in use.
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
    // Tells the user that the setting was not saved, once a run.
    void ReportNotSaved(DialogService &dialogs);

private:
    QString m_path;
    bool m_reported = false;
};

} // namespace qm
