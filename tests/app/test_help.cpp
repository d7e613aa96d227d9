/*
 * Tests the help binding end to end. It covers the diagnostics log, which a command-line switch or
 * a marker file turns on, and where that log goes when the program folder can't take it. It checks
 * that help fails silently without a usable help file, and covers the help window with its
 * navigation, reuse, closing and F1 key. A last test opens the built help resource directly and
 * checks that every page has a title and every local link resolves. Each test builds its own
 * HelpBinding over a temporary program folder and copies the built help file in where one is
 * needed.
 */
#include "app/help.h"
#include "app/helpwindow.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using qm::HelpBinding;
using qm::THelpWindow;

namespace {

// A failed open records a test failure and returns from this helper only, so the caller keeps
// running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// Locates the help file produced by the build, in the folder given as QM_BUILT_HELP_DIR, under the
// name the binding itself looks for.
QString builtHelpFile()
{
    return QDir(QStringLiteral(QM_BUILT_HELP_DIR)).filePath(HelpBinding::helpFileName());
}

// Takes a snapshot of the shown top-level widgets, so a test can compare before and after an
// action to see that no window or message box appeared.
QList<QWidget *> visibleTopLevels()
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.append(w);
    return shown;
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before all tests, because the later tests need installed fonts and the built
        // help file; each message says what is missing.
        QVERIFY2(!QFontDatabase::families().isEmpty(), "no fonts installed (install fonts-dejavu-core)");
        QVERIFY2(QFile::exists(builtHelpFile()), qPrintable(builtHelpFile()));
    }

    void diagnostics_data()
    {
        // The first argument is the program name, as in argv. A switch turns diagnostics on only
        // when it is exactly "debug" after a "/" or "-", in any letter case and anywhere in the
        // list. A "debug.debug" file in the program folder turns them on as well.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("markerFile");
        QTest::addColumn<bool>("expectLog");

        const QString exe = QStringLiteral("quillmark");
        QTest::newRow("/debug") << QStringList{exe, "/debug"} << false << true;
        QTest::newRow("-DEBUG") << QStringList{exe, "-DEBUG"} << false << true;
        QTest::newRow("/DeBuG after others") << QStringList{exe, "counts.txt", "/DeBuG"} << false << true;
        QTest::newRow("debug without switch sign") << QStringList{exe, "debug"} << false << false;
        QTest::newRow("longer switch") << QStringList{exe, "/debugging"} << false << false;
        QTest::newRow("no arguments") << QStringList{exe} << false << false;
        QTest::newRow("debug.debug present") << QStringList{exe} << true << true;
        QTest::newRow("both") << QStringList{exe, "-debug"} << true << true;
    }

    void diagnostics()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, markerFile);
        QFETCH(bool, expectLog);

        QTemporaryDir programDir;
        QVERIFY(programDir.isValid());
        // An old log is written first, so the checks below show that it is replaced when
        // diagnostics are on and removed when they are off.
        const QString log = programDir.filePath(QStringLiteral("HHDebug.txt"));
        writeFile(log, "report of an earlier run\n");
        if (markerFile)
            writeFile(programDir.filePath(QStringLiteral("debug.debug")), "");

        HelpBinding help(programDir.path(), arguments);
        QCOMPARE(help.diagnosticsOn(), expectLog);
        QCOMPARE(help.logDirectory(), QDir::cleanPath(programDir.path()));
        // The named scratch file must not be left behind in the program folder.
        QVERIFY(!QFile::exists(programDir.filePath(QStringLiteral("$_Temp_$.$$$"))));
        QCOMPARE(QFile::exists(log), expectLog);
        if (!expectLog)
            return;

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.contains(QStringLiteral("report of an earlier run")));
        // Every line must be either a "!" field or a rule of exactly 80 '-' or '=' characters, and
        // both kinds of rule must appear.
        QVERIFY(lines.contains(QString(80, u'-')));
        QVERIFY(lines.contains(QString(80, u'=')));
        static const QRegularExpression rule(QStringLiteral("^(-+|=+)$"));
        for (const QString &line : lines) {
            QVERIFY2(line.startsWith(u'!') || rule.match(line).hasMatch(), qPrintable(line));
            if (rule.match(line).hasMatch())
                QCOMPARE(line.size(), 80);
        }
        // The field labels are padded with spaces to fixed widths, so these checks compare whole
        // lines. The EXE path joins the program folder with the first argument.
        QVERIFY(lines.contains(QStringLiteral("!Filename:             ") + log));
        QVERIFY(lines.contains(QStringLiteral("!EXE Path =          ") + programDir.filePath(QStringLiteral("quillmark"))));
        const QString decimal = QStringLiteral("!DecimalSeparator:      ");
        // Date and decimal separator vary by machine and locale, so only a non-empty value is
        // required.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(decimal) && l.size() > decimal.size(); }));
        const QString date = QStringLiteral("!Date:                 ");
        QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(date) && l.size() > date.size(); }));
    }

    void logGoesToTheStateFolderWhenProgramFolderIsNotWritable()
    {
        QTemporaryDir scratch;
        QTemporaryDir temp;
        QTemporaryDir state;
        QVERIFY(scratch.isValid() && temp.isValid() && state.isValid());
        // TMPDIR and XDG_STATE_HOME point at temporary folders only while the binding is
        // constructed and are put back right after. The log folder must therefore be chosen during
        // construction.
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const QByteArray savedState = qgetenv("XDG_STATE_HOME");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        // Another user's file in the shared temporary folder is left alone.
        const QString sharedLog = temp.filePath(QStringLiteral("HHDebug.txt"));
        writeFile(sharedLog, "someone else's\n");
        const QString stateLog = state.filePath(QStringLiteral("quillmark/HHDebug.txt"));

        // A folder that does not exist takes no test file, even for root.
        HelpBinding help(scratch.filePath(QStringLiteral("gone")), {QStringLiteral("quillmark"), QStringLiteral("/debug")});
        qputenv("TMPDIR", savedTmp);
        if (savedState.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", savedState);
        // The log falls back to a subfolder named after the program inside the state folder. The
        // existing log in the shared temporary folder must stay byte for byte the same.
        QCOMPARE(help.logDirectory(), QDir::cleanPath(state.filePath(QStringLiteral("quillmark"))));
        QFile shared(sharedLog);
        QVERIFY(shared.open(QIODevice::ReadOnly));
        QCOMPARE(shared.readAll(), QByteArray("someone else's\n"));
        QFile file(stateLog);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The new log names its own path in its Filename field.
        QVERIFY(file.readAll().contains(("!Filename:             " + stateLog).toUtf8()));
    }

    void helpUnavailableIsSilent_data()
    {
        // Three ways the help file can be unusable: absent, filled with bytes that are no help
        // file, or replaced by a folder with its name.
        QTest::addColumn<QString>("kind");
        QTest::newRow("no help file") << QStringLiteral("missing");
        QTest::newRow("damaged help file") << QStringLiteral("garbage");
        QTest::newRow("folder in its place") << QStringLiteral("folder");
    }

    void helpUnavailableIsSilent()
    {
        QFETCH(QString, kind);
        QTemporaryDir programDir;
        const QString path = programDir.filePath(HelpBinding::helpFileName());
        if (kind == QLatin1String("garbage"))
            writeFile(path, QByteArray(4096, '\x5a'));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));

        HelpBinding help(programDir.path(), {QStringLiteral("quillmark")});
        const QList<QWidget *> before = visibleTopLevels();
        help.ShowHelpTopics();
        // The short wait lets queued events run, so a window or message box shown a little later
        // would still be caught. After it, no help window, new top-level widget or modal widget
        // may exist.
        QTest::qWait(50);
        QVERIFY(help.helpWindows().isEmpty());
        QCOMPARE(visibleTopLevels(), before);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void helpShowsDefaultTopic()
    {
        QTemporaryDir programDir;
        // Puts a working copy of the built help file in a fresh program folder.
        QVERIFY(QFile::copy(builtHelpFile(), programDir.filePath(HelpBinding::helpFileName())));
        HelpBinding help(programDir.path(), {QStringLiteral("quillmark")});

        help.ShowHelpTopics();
        QCOMPARE(help.helpWindows().size(), 1);
        // QPointer turns null once the window is deleted, which the last check of this test relies
        // on.
        QPointer<THelpWindow> window = help.helpWindows().first();
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QVERIFY(!window->parentWidget());
        QCOMPARE(window->documentTitle(), QStringLiteral("Quillmark Help"));
        QVERIFY(window->windowTitle().contains(QStringLiteral("Quillmark Help")));

        // Follow a page and come back with the Back button.
        window->showPage(window->homePage().resolved(QUrl(QStringLiteral("rules.html"))));
        QCOMPARE(window->documentTitle(), QStringLiteral("How Quillmark Rates and Totals"));
        // The Back button is found by its object name, so that name must not change.
        auto *back = window->findChild<QToolButton *>(QStringLiteral("HelpBackButton"));
        QVERIFY(back && back->isEnabled());
        back->click();
        QCOMPARE(window->documentTitle(), QStringLiteral("Quillmark Help"));

        // Asking again reuses the window; closing all of them leaves none.
        help.ShowHelpTopics();
        QCOMPARE(help.helpWindows().size(), 1);
        help.CloseAllHelpWindows();
        QVERIFY(help.helpWindows().isEmpty());
        // The window may be deleted only once pending events run, so this check polls until the
        // pointer clears.
        QTRY_VERIFY(window.isNull());
    }

    void f1ShowsHelpFromAnyWindow()
    {
        QTemporaryDir programDir;
        QVERIFY(QFile::copy(builtHelpFile(), programDir.filePath(HelpBinding::helpFileName())));
        HelpBinding help(programDir.path(), {QStringLiteral("quillmark")});
        // The key is installed before any window exists; the presses below then bring up help from
        // a line edit in an ordinary window.
        help.InstallHelpKey();

        QWidget window;
        auto *edit = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Shift+F1 is not help; plain F1 is, even in a text box.
        QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(help.helpWindows().isEmpty());
        QTest::keyClick(edit, Qt::Key_F1);
        QCOMPARE(help.helpWindows().size(), 1);
        help.CloseAllHelpWindows();
        QTRY_VERIFY(help.helpWindows().isEmpty());

        // In a modal dialog too.
        QDialog dialog(&window);
        bool shownInDialog = false;
        // exec() blocks in the dialog's own event loop, so the key press runs from a zero-delay
        // timer inside that loop. The timer records whether one help window opened, then rejects
        // the dialog to end exec().
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClick(&dialog, Qt::Key_F1);
            shownInDialog = help.helpWindows().size() == 1;
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(shownInDialog);
        help.CloseAllHelpWindows();
    }

    void helpPagesAreComplete()
    {
        const QString root = QStringLiteral("/help-under-test");
        // The built file is a Qt resource file, registered under a test root so its pages can be
        // read through ":" paths.
        QVERIFY(QResource::registerResource(builtHelpFile(), root));
        static const QRegularExpression title(QStringLiteral("<title>([^<]+)</title>"));
        // Captures href targets up to any '#', so "rules.html#top" checks rules.html, and a link
        // made only of "#top" is not matched at all.
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
        int pages = 0;
        for (QDirIterator it(QLatin1Char(':') + root, {QStringLiteral("*.html")}); it.hasNext();) {
            const QString page = it.next();
            QFile file(page);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            QVERIFY2(title.match(html).hasMatch(), qPrintable(page + QStringLiteral(" has no title")));
            for (auto m = link.globalMatch(html); m.hasNext();) {
                const QString target = m.next().captured(1);
                if (target.contains(u':'))
                    continue; // an outside address
                // Local targets are looked up from the resource root, so links must be written
                // relative to that root.
                QVERIFY2(QFile::exists(QLatin1Char(':') + root + u'/' + target),
                         qPrintable(page + QStringLiteral(" links to missing ") + target));
            }
            ++pages;
        }
        // The index page must exist and at least five pages must have been checked. The resource
        // is then unregistered so the registration does not outlast this test.
        QVERIFY(QFile::exists(QLatin1Char(':') + root + QStringLiteral("/index.html")));
        QVERIFY(pages >= 5);
        QVERIFY(QResource::unregisterResource(builtHelpFile(), root));
    }
};

// QTEST_MAIN creates a full QApplication, which the help windows and key presses need.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
