#include "store/outputfile.h"

#include "store/errorlog.h"
#include "store/restorefiles.h"
#include "store/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace qm {

namespace {

struct FolderFile
{
    QString name;
    QString what;
};

// What SQLite and the program keep in a database folder.
QList<FolderFile> DatabaseFolderFiles()
{
    return {{kDatabaseFileName, QStringLiteral("the database file")},
            {kDatabaseFileName + QStringLiteral("-journal"), QStringLiteral("the database's journal")},
            {kDatabaseFileName + QStringLiteral("-wal"), QStringLiteral("the database's journal")},
            {kDatabaseFileName + QStringLiteral("-shm"), QStringLiteral("the database's shared memory file")},
            {kErrorLogName, QStringLiteral("the error log")},
            {kFolderLockName, QStringLiteral("the database folder's lock")}};
}

// Where a write to path lands: links are followed as the writers follow
// them, even to a file that does not exist yet.
QString LandingPath(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : parent + QLatin1Char('/') + info.fileName();
}

// Hard links share no name with the file, only its device and inode.
bool SameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QString OutputTargetProblem(const QString &path, const QString &databaseFolder)
{
    if (path.isEmpty() || databaseFolder.isEmpty())
        return {};
    const QString folder = QFileInfo(databaseFolder).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    const QString landing = LandingPath(path);
    const QFileInfo at(landing);
    for (const FolderFile &file : DatabaseFolderFiles()) {
        const QString protectedPath = folder + QLatin1Char('/') + file.name;
        // Names are compared without case: on a case-blind file system the
        // journal-to-be "ccounts.db-journal" is the journal.
        const bool named = at.absolutePath() == folder && at.fileName().compare(file.name, Qt::CaseInsensitive) == 0;
        if (named || SameFile(landing, protectedPath))
            return QStringLiteral("\"%1\" is %2 %3 of the database in %4: writing there would destroy it. "
                                  "Choose another file.")
                .arg(QDir::toNativeSeparators(path), file.what, file.name, QDir::toNativeSeparators(folder));
    }
    return {};
}

OutputFile::OutputFile(const QString &path, const QString &databaseFolder) : m_path(path), m_folder(databaseFolder) {}

OutputFile::~OutputFile() = default;

QString OutputFile::errorString() const
{
    if (!m_error.isEmpty() || !device())
        return m_error;
    return device()->errorString();
}

bool OutputFile::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

bool OutputFile::open()
{
    cancel();
    m_refused = false;
    m_error.clear();
    const QString problem = OutputTargetProblem(m_path, m_folder);
    if (!problem.isEmpty()) {
        m_refused = true;
        return fail(problem);
    }
    // A temporary file renamed over a device or pipe would put a regular
    // file in its place: those are written as they are.
    const QFileInfo target(m_path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        m_direct = std::make_unique<QFile>(m_path);
        if (!m_direct->open(QIODevice::WriteOnly)) {
            const QString reason = m_direct->errorString();
            m_direct.reset();
            return fail(reason);
        }
        return true;
    }
    m_save = std::make_unique<QSaveFile>(m_path);
    if (!m_save->open(QIODevice::WriteOnly)) {
        const QString reason = m_save->errorString();
        m_save.reset();
        return fail(reason);
    }
    return true;
}

QIODevice *OutputFile::device() const
{
    if (m_save)
        return m_save.get();
    return m_direct.get();
}

bool OutputFile::commit()
{
    if (m_direct) {
        // A write the buffer took may still fail here (a full disk or device).
        const bool flushed = m_direct->flush();
        const bool ok = flushed && m_direct->error() == QFileDevice::NoError;
        const QString reason = m_direct->errorString();
        m_direct->close();
        m_direct.reset();
        return ok || fail(reason);
    }
    if (!m_save)
        return fail(m_error.isEmpty() ? QStringLiteral("The file was not opened.") : m_error);
    // The target may have become a link into the database folder while the
    // content was produced.
    const QString problem = OutputTargetProblem(m_path, m_folder);
    if (!problem.isEmpty()) {
        cancel();
        m_refused = true;
        return fail(problem);
    }
    const bool ok = m_save->commit();
    const QString reason = m_save->errorString();
    m_save.reset();
    return ok || fail(reason);
}

void OutputFile::cancel()
{
    // An uncommitted QSaveFile removes its temporary file; the target stays.
    m_save.reset();
    if (m_direct)
        m_direct->close();
    m_direct.reset();
}

} // namespace qm
