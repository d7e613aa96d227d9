#include "store/dialogservice.h"

#include "store/settingsentry.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

namespace {

QString FolderKey(const QString &purpose)
{
    return QStringLiteral("Folders/") + purpose;
}

} // namespace

QString DialogService::RememberingFolder(const FileDialogRequest &request, bool save)
{
    // A service that passes requests on (the editor's) leaves them to the
    // one it passes them to.
    if (!m_folders)
        return save ? askSaveFile(request) : askOpenFile(request);
    FileDialogRequest settled = request;
    if (!request.purpose.isEmpty() && request.directory.isEmpty()) {
        // A folder since removed or unmounted is no place to start.
        const QString last = m_folders->readValue(FolderKey(request.purpose));
        if (!last.isEmpty() && QFileInfo(last).isDir())
            settled.directory = last;
    }
    if (settled.directory.isEmpty())
        settled.directory = QDir::homePath();
    const QString path = save ? askSaveFile(settled) : askOpenFile(settled);
    if (!request.purpose.isEmpty() && !path.isEmpty())
        m_folders->writeValue(FolderKey(request.purpose), QFileInfo(path).absolutePath());
    return path;
}

QString SafeFileName(const QString &name, const QString &fallback)
{
    QString safe = name.trimmed();
    for (QChar &c : safe)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return safe.isEmpty() ? fallback : safe;
}

} // namespace qm
