/*
 * Connects the program to its help and its diagnostic log. The help file lives in the
 * delivered-files folder and is registered as a Qt resource under a fixed root; showDefaultTopic
 * then opens or reuses one THelpWindow at that root's index page. The constructor first picks a
 * log folder and deletes any previous log, then turns diagnostics on when a marker file sits
 * beside the program or a debug switch is given, and in that case writes a report; later help
 * requests add a line each. F1 reaches ShowHelpTopics only after InstallHelpKey places the event
 * filter on the application. Windows are tracked with QPointer so that ones closed and deleted
 * read as null.
 */
#include "app/help.h"

#include "app/helpwindow.h"
#include "store/programfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QResource>
#include <QTextStream>

namespace qm {

namespace {

QString ruleLine(QChar c)
{
    // A separator of 80 copies of the character.
    return QString(80, c);
}

// Report lines keep the label column of the log format support knows.
QString field(const QString &label, const QString &value)
{
    // Example: label Date gives "!Date:" padded with spaces to 23 columns, then the value; a
    // longer label is not cut, it just pushes the value right.
    return QStringLiteral("!%1:").arg(label).leftJustified(23, u' ') + value;
}

QString pathField(const QString &label, const QString &value)
{
    // Same idea with " =" after the label and 21 columns, e.g. "!EXE Dir =" followed by 11 spaces.
    return QStringLiteral("!%1 =").arg(label).leftJustified(21, u' ') + value;
}

} // namespace

QString HelpBinding::helpFileName()
{
    return QStringLiteral(QM_HELP_FILE_NAME);
}

QString HelpBinding::resourceRoot()
{
    return QStringLiteral("/quillmark-help");
}

HelpBinding::HelpBinding(const QString &programDir, const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_programDir(QDir::cleanPath(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir))
{
    // value(0) yields an empty string when there are no arguments, which selects the fallback
    // executable name.
    const QString exeName = QFileInfo(arguments.value(0)).fileName();
    m_programPath = QDir(m_programDir).filePath(exeName.isEmpty() ? QStringLiteral("quillmark") : exeName);

    m_logDir = chooseLogDirectory(m_programDir);
    // Every run starts a fresh log, whether or not this one writes to it.
    QFile::remove(logFilePath());

    m_diagnostics = QFileInfo::exists(QDir(m_programDir).filePath(QString::fromLatin1(DebugMarkerFileName)));
    // Index 0 is the program itself; the loop stops at the first debug switch found.
    for (qsizetype i = 1; i < arguments.size() && !m_diagnostics; ++i)
        m_diagnostics = isDebugSwitch(arguments.at(i));
    if (m_diagnostics)
        writeReport(arguments);
}

// Windows are deleted before the resource is unregistered, since their pages come from it.
HelpBinding::~HelpBinding()
{
    // Windows still open read from the loaded help file: close them first.
    for (const QPointer<THelpWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    if (!m_registeredFile.isEmpty())
        QResource::unregisterResource(m_registeredFile, resourceRoot());
}

bool HelpBinding::isDebugSwitch(const QString &argument)
{
    // Either prefix is accepted in any case, so -DEBUG and /Debug both match.
    return argument.compare(QLatin1String("/debug"), Qt::CaseInsensitive) == 0
           || argument.compare(QLatin1String("-debug"), Qt::CaseInsensitive) == 0;
}

QString HelpBinding::chooseLogDirectory(const QString &programDir)
{
    // The program's folder when we may write there, else the user's own
    // state folder: never a fixed name in the shared temporary folder, where
    // another user's file or link would take the log.
    QFile probe(QDir(programDir).filePath(QString::fromLatin1(ProbeFileName)));
    // The probe file is removed again at once, so a writable program folder is left unchanged.
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return programDir;
    }
    // The variable is used only when it holds an absolute path; an empty or relative value falls
    // back to ~/.local/state.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString dir = QDir::cleanPath(state + QStringLiteral("/quillmark"));
    // If the folder cannot be made, opening the log later fails and appendLog writes nothing.
    QDir().mkpath(dir);
    return dir;
}

QString HelpBinding::logFilePath() const
{
    return QDir(m_logDir).filePath(QString::fromLatin1(LogFileName));
}

QString HelpBinding::helpFilePath() const
{
    return QDir(DeliveredFilesDirectory(m_programDir)).filePath(helpFileName());
}

QUrl HelpBinding::defaultTopic() const
{
    // The qrc: scheme addresses the same index page that showDefaultTopic checks through the ":"
    // resource path.
    return QUrl(QStringLiteral("qrc:%1/index.html").arg(resourceRoot()));
}

QList<THelpWindow *> HelpBinding::helpWindows() const
{
    QList<THelpWindow *> open;
    // A window the user closed is only waiting to be deleted.
    for (const QPointer<THelpWindow> &window : m_windows)
        if (window && window->isVisible())
            open.append(window.data());
    return open;
}

void HelpBinding::appendLog(const QStringList &lines) const
{
    QFile log(logFilePath());
    // Opened in append mode for each call, so report lines and later help lines accumulate in one
    // file.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&log);
    for (const QString &line : lines)
        out << line << '\n';
}

void HelpBinding::writeReport(const QStringList &arguments)
{
    const QLocale locale = QLocale::system();
    const QString helpFile = helpFilePath();
    appendLog({
        ruleLine(u'='),
        field(QStringLiteral("Filename"), logFilePath()),
        field(QStringLiteral("Date"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
        ruleLine(u'-'),
        field(QStringLiteral("LocaleName"), locale.name()),
        field(QStringLiteral("LocaleBcp47"), locale.bcp47Name()),
        field(QStringLiteral("Language"), QLocale::languageToString(locale.language())),
        field(QStringLiteral("Territory"), QLocale::territoryToString(locale.territory())),
        field(QStringLiteral("UILanguages"), locale.uiLanguages().join(u',')),
        QStringLiteral("!DecimalSeparator:      ") + locale.decimalPoint(),
        ruleLine(u'-'),
        pathField(QStringLiteral("EXE Path"), m_programPath),
        pathField(QStringLiteral("EXE Dir"), m_programDir),
        pathField(QStringLiteral("Help File"), helpFile),
        pathField(QStringLiteral("Help Found"), QFileInfo::exists(helpFile) ? QStringLiteral("Yes") : QStringLiteral("No")),
        pathField(QStringLiteral("Help Version"), QStringLiteral("Qt resource viewer %1").arg(QString::fromLatin1(qVersion()))),
        pathField(QStringLiteral("Browser Version"), QStringLiteral("QTextBrowser %1").arg(QString::fromLatin1(QT_VERSION_STR))),
        pathField(QStringLiteral("Arguments"), arguments.mid(1).join(u' ')),
        ruleLine(u'='),
    });
}

bool HelpBinding::loadHelpFile()
{
    // Registering the same file twice is avoided: a path already registered succeeds at once. Only
    // an existing regular file is tried, and a failed registration leaves m_registeredFile
    // unchanged so the next request tries again.
    const QString file = helpFilePath();
    if (m_registeredFile == file)
        return true;
    if (!QFileInfo(file).isFile())
        return false;
    if (!QResource::registerResource(file, resourceRoot()))
        return false;
    m_registeredFile = file;
    return true;
}

void HelpBinding::showDefaultTopic()
{
    const QString topic = QStringLiteral(":%1/index.html").arg(resourceRoot());
    // Without an index page in the registered resource no window is opened.
    if (!QFileInfo::exists(topic))
        return;
    // One help window is enough; asking again brings it back at its contents.
    THelpWindow *window = helpWindows().value(0);
    if (!window) {
        // Dead entries are pruned before appending, so the list does not grow with every window
        // the user closed.
        m_windows.removeIf([](const QPointer<THelpWindow> &w) { return w.isNull(); });
        window = new THelpWindow(defaultTopic());
        m_windows.append(window);
    }
    // An existing window is also sent back to its contents page before being raised.
    window->goHome();
    window->show();
    window->raise();
    window->activateWindow();
}

void HelpBinding::ShowHelpTopics()
{
    // Help is a convenience: a missing or damaged help file must never
    // disturb the user's work.
    bool shown = false;
    // Any exception from loading or showing is swallowed; the only trace is the "not shown" log
    // line.
    try {
        if (loadHelpFile()) {
            showDefaultTopic();
            // Counts as shown only when a visible help window actually exists afterwards.
            shown = !helpWindows().isEmpty();
        }
    } catch (...) {
        shown = false;
    }
    if (m_diagnostics)
        appendLog({field(QStringLiteral("ShowHelpTopics"),
                         QStringLiteral("%1 (%2)").arg(helpFilePath(), shown ? QStringLiteral("shown") : QStringLiteral("not shown")))});
}

void HelpBinding::InstallHelpKey()
{
    // A filter on the application object sees key events for every object in the program.
    QCoreApplication::instance()->installEventFilter(this);
}

bool HelpBinding::eventFilter(QObject *watched, QEvent *event)
{
    // Plain F1 only: Shift+F1 stays the toolkit's "What's This?".
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifier test is exact, so any combination with F1 passes through; returning true
        // consumes the key.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            ShowHelpTopics();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HelpBinding::CloseAllHelpWindows()
{
    // Each window deletes itself on close, and its QPointer then reads as null.
    for (const QPointer<THelpWindow> &window : std::as_const(m_windows))
        if (window)
            window->close();
}

} // namespace qm
