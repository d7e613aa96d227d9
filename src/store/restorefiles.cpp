#include "store/restorefiles.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <filesystem>
#include <limits>

#include <signal.h>

namespace qm {

namespace {

bool processAlive(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: the process exists but belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), ec)
           && !ec;
}

struct Leftover
{
    QString path;
    QString target;
    bool aside = false;
    bool side = false;
};

// The files of dead restores in folder, by what they are.
QList<Leftover> deadLeftovers(const QDir &dir)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)\\.restore-(\\d{1,10})-[A-Za-z0-9]+(\\.old)?(-journal|-wal|-shm)?$"));
    QList<Leftover> out;
    const QStringList names =
        dir.entryList({QStringLiteral("*.restore-*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch() || processAlive(m.captured(2).toLongLong()))
            continue;
        out.append({dir.filePath(name), dir.filePath(m.captured(1)), !m.captured(3).isEmpty(),
                    !m.captured(4).isEmpty()});
    }
    return out;
}

// Content set aside goes back when its target was never replaced: either
// the target is missing, or it is still the same file (the aside name is a
// second link to it). The side files set aside with it follow it.
void settleAside(const Leftover &old)
{
    const bool missing = !QFileInfo::exists(old.target);
    const bool replaced = !missing && !sameFile(old.path, old.target);
    for (const QString &suffix : kDatabaseSideSuffixes) {
        const QString side = old.path + suffix;
        if (!QFileInfo::exists(side))
            continue;
        if (replaced || QFileInfo::exists(old.target + suffix))
            QFile::remove(side);
        else
            QFile::rename(side, old.target + suffix);
    }
    if (missing)
        QFile::rename(old.path, old.target);
    else
        QFile::remove(old.path);
}

} // namespace

void RemoveRestoreLeftovers(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    const QList<Leftover> found = deadLeftovers(dir);
    for (const Leftover &f : found)
        if (f.aside && !f.side)
            settleAside(f);
    // What is left: new content never put in place, and side files set
    // aside from a target that did not exist.
    for (const Leftover &f : found)
        if (!f.aside || f.side)
            QFile::remove(f.path);
}

} // namespace qm
