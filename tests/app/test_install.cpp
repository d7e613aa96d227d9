/*
 * Installs the built program once into a temporary prefix and checks it as a new user would meet
 * it. It checks that the expected files and icons are in place and that the first start copies the
 * delivered database into a chosen folder without touching the installed one. It also checks that
 * the installed program starts and opens a user's database, that the bash completion script offers
 * the right words, and that the information options work with no display. initTestCase must run
 * first, because every later test reads from m_prefix, which lives as long as the test object.
 */
#include "scripteddialogs.h"

#include "store/datamodule.h"
#include "store/location.h"
#include "store/programfiles.h"
#include "store/schema.h"
#include "store/settingsentry.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

// Installs the build into a temporary prefix and uses it as a new user would.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void firstRunCopiesTheInstalledDatabase();
    void installedProgramStarts();
    void completionOffersWhatTheToolTakes_data();
    void completionOffersWhatTheToolTakes();
    void infoOptionsNeedNoDisplay_data();
    void infoOptionsNeedNoDisplay();

private:
    // Joins a path relative to the install prefix, such as "bin", onto the prefix folder.
    QString prefixPath(const QString &relative) const { return QDir(m_prefix.path()).filePath(relative); }
    // Created empty with the test object and removed with it, so each run installs into a fresh
    // folder.
    QTemporaryDir m_prefix;
};

namespace {

// Returns the SHA-256 of the file's bytes, or an empty array when the file can't be opened.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Whether the process has the file open, from its descriptors in /proc.
bool holdsOpen(qint64 pid, const QString &path)
{
    // Each entry under /proc/<pid>/fd is a link to a file the process has open. The targets are
    // resolved absolute paths, so the caller passes a canonical path for the comparison to match.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            return true;
    return false;
}

} // namespace

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    // Runs cmake --install on the build folder with the temporary folder as prefix and waits up to
    // 120 seconds. A non-zero exit fails with cmake's error output.
    install.start(QStringLiteral(QM_CMAKE_COMMAND),
                  {"--install", QStringLiteral(QM_BUILD_DIR), "--prefix", m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

void TestInstall::layout_data()
{
    // Each row is a path, relative to the prefix, of a file the install must produce; each must be
    // a non-empty regular file.
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << "bin/quillmark";
    QTest::newRow("command line") << "bin/quillmark-cli";
    QTest::newRow("command line manual") << "share/man/man1/quillmark-cli.1.gz";
    QTest::newRow("command line completion") << "share/bash-completion/completions/quillmark-cli";
    QTest::newRow("delivered database") << "share/quillmark/Databases/CCounts.DB";
    QTest::newRow("help file") << "share/quillmark/QUILLMARK.rcc";
    QTest::newRow("menu entry") << "share/applications/org.quillmark.Quillmark.desktop";
    QTest::newRow("metainfo") << "share/metainfo/org.quillmark.Quillmark.metainfo.xml";
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/org.quillmark.Quillmark.svg";
    QTest::newRow("small icon") << "share/icons/hicolor/16x16/apps/org.quillmark.Quillmark.png";
    QTest::newRow("menu icon") << "share/icons/hicolor/48x48/apps/org.quillmark.Quillmark.png";
    QTest::newRow("large icon") << "share/icons/hicolor/256x256/apps/org.quillmark.Quillmark.png";
}

void TestInstall::layout()
{
    QFETCH(QString, path);
    const QFileInfo info(prefixPath(path));
    QVERIFY2(info.isFile() && info.size() > 0, qPrintable(path));
    if (path.endsWith(".png")) {
        // The icon size comes from the fourth path part: "share/icons/hicolor/16x16/apps/..."
        // gives "16x16", and the text before 'x' gives 16.
        const int size = path.section('/', 3, 3).section('x', 0, 0).toInt();
        const QImage icon(info.filePath());
        QCOMPARE(icon.size(), QSize(size, size));
        // Drawn, not blank: the tile's colour reaches the centre.
        QVERIFY(qAlpha(icon.pixel(size / 2, size / 2)) > 0);
    }
}

void TestInstall::firstRunCopiesTheInstalledDatabase()
{
    const QString programDir = prefixPath("bin");
    // The bin folder must be recognised as an installed layout, with its delivered files under
    // share in the prefix.
    QVERIFY(IsInstalledLayout(programDir));
    QCOMPARE(DeliveredFilesDirectory(programDir), prefixPath("share/quillmark"));

    const QString delivered = prefixPath("share/quillmark/Databases");
    // Hashes the delivered database before the first run, to compare with its hash after it.
    const QByteArray before = fileHash(QDir(delivered).filePath(kDatabaseFileName));
    QTemporaryDir home;
    const QString target = QDir(home.path()).filePath("Counts");
    QVERIFY(QDir().mkpath(target));

    SettingsEntry settings(QDir(home.path()).filePath("quillmark.ini"));
    // The scripted dialogs answer the expected folder prompt with target, and any other dialog is
    // recorded in unexpected().
    test::ScriptedDialogs dialogs;
    dialogs.queueDirectory(target);
    {
        // The module lives only inside this block, so it is destroyed before its results are
        // checked.
        DataModule dm(dialogs, settings, {delivered, "/", {}, {}, IsInstalledLayout(programDir)});
        QVERIFY(dm.start());
    }
    QVERIFY2(dialogs.unexpected().isEmpty(), qPrintable(dialogs.unexpected()));
    QVERIFY(DatabaseLocator::HoldsDatabase(target));
    // The copy must be writable in its new folder, and the settings must now name that folder.
    QVERIFY(QFileInfo(QDir(target).filePath(kDatabaseFileName)).isWritable());
    // The installation keeps its delivered database for the next user.
    QCOMPARE(fileHash(QDir(delivered).filePath(kDatabaseFileName)), before);
    QCOMPARE(settings.readDirectory(), target);
}

void TestInstall::installedProgramStarts()
{
    // A user whose settings name a database folder: the installed program
    // finds its libraries, its help and that database, and keeps running.
    QTemporaryDir home;
    const QString data = QDir(home.path()).filePath("Counts");
    QVERIFY(QDir().mkpath(data));
    // The user's folder gets its own copy of the delivered database, and the settings file in the
    // config folder points at it.
    QVERIFY(QFile::copy(prefixPath("share/quillmark/Databases/CCounts.DB"), QDir(data).filePath(kDatabaseFileName)));
    QVERIFY(QDir(home.path()).mkpath("config"));
    QVERIFY(QDir(home.path()).mkpath("runtime"));
    // The runtime folder is made owner-only, as the XDG base directory rules require for
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(QDir(home.path()).filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SettingsEntry(QDir(home.path()).filePath("config/quillmark.ini")).writeDirectory(data);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display, and the config and runtime
    // folders point into the temporary home.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
    env.insert("XDG_RUNTIME_DIR", QDir(home.path()).filePath("runtime"));
    program.setProcessEnvironment(env);
    program.start(prefixPath("bin/quillmark"), {});
    QVERIFY(program.waitForStarted());
    // The program holds the database open once it has found and connected
    // it; a message box about a missing one would leave it waiting instead.
    const QString database = QFileInfo(QDir(data).filePath(kDatabaseFileName)).canonicalFilePath();
    // Polls for up to 15 seconds. The program must then still be running and must not have written
    // an error log in the data folder.
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(program.processId(), database), 15000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(QDir(data).filePath("errorlog.txt")));
    program.kill();
    program.waitForFinished();
}

void TestInstall::completionOffersWhatTheToolTakes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("offered");
    // Each line is what the user typed before pressing Tab. The expected words are compared
    // sorted, because completion may offer them in any order.
    QTest::newRow("command") << "quillmark-cli sh" << QStringList{"show"};
    QTest::newRow("every command") << "quillmark-cli "
                                   << QStringList{"backup", "check", "export", "help", "import",
                                                  "list",   "report", "restore", "show"};
    QTest::newRow("options of the command") << "quillmark-cli show C1 --"
                                            << QStringList{"--db", "--help", "--json", "--level", "--mode"};
    // A global option with its value may come before the command, and --paper is completed with
    // its allowed values.
    QTest::newRow("value after --db") << "quillmark-cli --db /tmp report C1 --paper "
                                      << QStringList{"a4", "letter"};
}

// The installed script, run as bash runs it on a Tab at the end of the line.
void TestInstall::completionOffersWhatTheToolTakes()
{
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    // The system bash-completion framework must be present, because it is sourced before the
    // installed script.
    const QString framework = QStringLiteral("/usr/share/bash-completion/bash_completion");
    QVERIFY2(QFileInfo::exists(framework), "bash-completion is not installed (scripts/install-deps.sh installs it)");
    // The script takes the framework as $1, the installed completion as $2 and the typed line as
    // $3. It splits the line into COMP_WORDS and adds an empty word when the line ends in a space,
    // so that the next word is completed. It then points COMP_CWORD at the last word, calls the
    // completion function and prints COMPREPLY one entry per line. A command name followed by a
    // space gives two words, the name and an empty one, with COMP_CWORD 1.
    const QString complete = QStringLiteral(R"(source "$1"; source "$2"
read -ra COMP_WORDS <<< "$3"
[[ $3 == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$3 COMP_POINT=${#3}
_quillmark_cli
printf '%s\n' "${COMPREPLY[@]}")");
    QProcess bash;
    // After -c and the script, the next argument "bash" becomes $0, so the framework, the script
    // and the line land in $1 to $3.
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), complete, QStringLiteral("bash"), framework,
                                        prefixPath("share/bash-completion/completions/quillmark-cli"), line});
    QVERIFY(bash.waitForFinished(15000));
    QStringList shown = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    shown.sort();
    QCOMPARE(shown, offered);
}

void TestInstall::infoOptionsNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("help") << "--help" << "Usage: quillmark [-debug] [FILE]";
    QTest::newRow("short help") << "-h" << "Usage: quillmark [-debug] [FILE]";
    QTest::newRow("version") << "--version" << QStringLiteral("quillmark " QM_VERSION);
}

// Over ssh or in a script there is no display: the answer must not need one.
void TestInstall::infoOptionsNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, firstLine);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display variables and no platform set, there is no display to connect to, so these
    // options must answer without one.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    program.setProcessEnvironment(env);
    program.start(prefixPath("bin/quillmark"), {option});
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // After a normal exit with code 0, only the first line of standard output is compared.
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).section('\n', 0, 0), firstLine);
}

// No widgets are created in this process; the program under test runs in processes of its own.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
