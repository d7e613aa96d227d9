#pragma once

#include <QString>

#include <utility>

namespace qm {

// A lock file beside the database that says who is using the folder. Every
// program using the database holds it shared; a restore over the database
// holds it exclusively, so it cannot replace the file under a running
// program, whatever session or account either runs in. The kernel drops
// the lock when its process ends, however it ends: no stale lock survives
// a crash.
class DatabaseFolderLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Result { Taken, Busy, Unavailable };

    DatabaseFolderLock() = default;
    ~DatabaseFolderLock() { release(); }
    DatabaseFolderLock(const DatabaseFolderLock &) = delete;
    DatabaseFolderLock &operator=(const DatabaseFolderLock &) = delete;
    DatabaseFolderLock(DatabaseFolderLock &&other) noexcept { *this = std::move(other); }
    DatabaseFolderLock &operator=(DatabaseFolderLock &&other) noexcept
    {
        if (this != &other) {
            release();
            std::swap(m_fd, other.m_fd);
            std::swap(m_exclusive, other.m_exclusive);
            std::swap(m_folder, other.m_folder);
        }
        return *this;
    }

    // At once or not at all; an earlier hold is given up first. Busy: another
    // process holds it in a way that excludes this mode. Unavailable: the
    // lock file can neither be made nor opened (a read-only folder).
    Result take(const QString &folder, Mode mode);
    // An exclusive hold becomes a shared one; false when it cannot (then
    // nothing is held any more).
    bool downgrade();
    // An exclusive holder also removes the file: nobody else holds it, and
    // a process that opened it meanwhile found it busy and gave up.
    void release();
    bool held() const { return m_fd >= 0; }
    QString folder() const { return m_folder; }

private:
    int m_fd = -1;
    bool m_exclusive = false;
    QString m_folder;
};

} // namespace qm
