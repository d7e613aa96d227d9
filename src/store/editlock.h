#pragma once

#include <QString>

namespace qm {

class Database;

// Who edits which count, on a server repository: a count open in an editor
// holds a session lock on its external number (the number a save keeps),
// with who and since when noted beside it for others to read. The lock goes
// when released or when the session ends, however it ends. A folder's
// database needs none: a second program there edits a private copy.
class CountEditLock
{
public:
    explicit CountEditLock(Database &db) : m_db(db) {}
    ~CountEditLock();
    CountEditLock(const CountEditLock &) = delete;
    CountEditLock &operator=(const CountEditLock &) = delete;

    // Takes the lock for this session; empty when taken (or when there is
    // nothing to take), otherwise who holds it and since when, for the user.
    QString take(int extId);
    void release();
    // The external number held; 0 when none.
    int held() const { return m_extId; }

    // Names this program's user on this computer, as others see the holder.
    static QString ThisHolder();

private:
    Database &m_db;
    int m_extId = 0; // held, when not 0
};

} // namespace qm
