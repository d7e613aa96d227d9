#include "store/editlock.h"

#include "store/apperror.h"
#include "store/database.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace qm {

namespace {

// The first key of the two-part advisory lock: the external number is the
// second, so these never meet the writers' lock or any other program's.
constexpr int kEditLockSpace = 0x51454454; // "QEDT"

} // namespace

CountEditLock::~CountEditLock()
{
    // The session may be gone with the program closing; its locks went too.
    try {
        release();
    } catch (const StoreError &) {
    }
}

QString CountEditLock::ThisHolder()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    // A program started by a service or a desktop launcher may have neither.
    if (const passwd *entry = user.isEmpty() ? getpwuid(getuid()) : nullptr)
        user = QString::fromLocal8Bit(entry->pw_name);
    return (user.isEmpty() ? QStringLiteral("someone") : user) + QLatin1Char('@') + QSysInfo::machineHostName();
}

QString CountEditLock::take(int extId)
{
    release();
    if (!m_db.isServer() || extId <= 0)
        return {};
    if (!m_db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {kEditLockSpace, extId}).toBool()) {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT holder, since FROM qm_editing WHERE ext_id = ?"), {extId});
        if (!q.next())
            return QStringLiteral("another analyst");
        const QDateTime since = q.value(1).toDateTime().toLocalTime();
        return QStringLiteral("%1 since %2")
            .arg(q.value(0).toString(), QLocale::system().toString(since, QLocale::ShortFormat));
    }
    m_extId = extId;
    // Noted for others: a row left by a session that died is overwritten by
    // the next holder, and read only while someone holds the lock.
    m_db.exec(QStringLiteral("INSERT INTO qm_editing (ext_id, holder, since) VALUES (?, ?, now()) "
                             "ON CONFLICT (ext_id) DO UPDATE SET holder = EXCLUDED.holder, since = EXCLUDED.since"),
              {extId, ThisHolder()});
    return {};
}

void CountEditLock::release()
{
    if (m_extId == 0)
        return;
    const int extId = m_extId;
    m_extId = 0;
    if (!m_db.isOpen() || !m_db.isServer())
        return;
    m_db.exec(QStringLiteral("DELETE FROM qm_editing WHERE ext_id = ?"), {extId});
    m_db.exec(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {kEditLockSpace, extId});
}

} // namespace qm
