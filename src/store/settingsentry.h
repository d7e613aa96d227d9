#pragma once

#include <QString>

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
    // Tells the user that the setting was not saved, once a run.
    void ReportNotSaved(DialogService &dialogs);

private:
    QString m_path;
    bool m_reported = false;
};

} // namespace qm
