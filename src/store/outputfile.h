#pragma once

// Files written for the user (exports, reports, pictures, archives): a
// target that is a file of the open database folder is refused, whatever
// path, link or hard link names it; a regular file is replaced only once
// the new content is complete; devices and pipes are written directly; and
// every failed write or flush is reported.

#include <QString>

#include <memory>

class QFile;
class QIODevice;
class QSaveFile;

namespace qm {

// Empty when path may be written; else why not, in words for the user.
// An empty databaseFolder protects nothing.
QString OutputTargetProblem(const QString &path, const QString &databaseFolder);

class OutputFile
{
public:
    OutputFile(const QString &path, const QString &databaseFolder);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Checks the target and opens it. False with errorString() set; refused()
    // tells a refused target from one that could not be opened.
    bool open();
    // Valid between open() and commit() or cancel().
    QIODevice *device() const;
    // Writes everything and flushes; a regular file then takes the place of
    // the old one. False with errorString() set, the old file left as it was.
    bool commit();
    // Drops what was written; a regular target is left as it was.
    void cancel();

    bool refused() const { return m_refused; }
    // Why open() or commit() failed, else what the device last reported.
    QString errorString() const;
    QString fileName() const { return m_path; }

private:
    bool fail(const QString &reason);

    QString m_path;
    QString m_folder;
    QString m_error;
    bool m_refused = false;
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_direct;
};

} // namespace qm
