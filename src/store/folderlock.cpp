#include "store/folderlock.h"

#include "store/restorefiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qm {

DatabaseFolderLock::Result DatabaseFolderLock::take(const QString &folder, Mode mode)
{
    release();
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(kFolderLockName));
    // O_NOFOLLOW: a link put in place of the lock must not make the program
    // create or lock a file elsewhere.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Result::Unavailable;
    int rc;
    do
        rc = ::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Unavailable;
    }
    m_fd = fd;
    m_exclusive = mode == Mode::Exclusive;
    m_folder = folder;
    return Result::Taken;
}

bool DatabaseFolderLock::downgrade()
{
    if (m_fd < 0)
        return false;
    if (!m_exclusive)
        return true;
    int rc;
    do
        rc = ::flock(m_fd, LOCK_SH | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // The conversion gave up the exclusive hold and got no other.
        ::close(m_fd);
        m_fd = -1;
        m_exclusive = false;
        m_folder.clear();
        return false;
    }
    m_exclusive = false;
    return true;
}

void DatabaseFolderLock::release()
{
    if (m_fd >= 0) {
        if (m_exclusive)
            QFile::remove(QDir(m_folder).filePath(kFolderLockName));
        ::close(m_fd); // closing the last descriptor drops the lock
    }
    m_fd = -1;
    m_exclusive = false;
    m_folder.clear();
}

} // namespace qm
