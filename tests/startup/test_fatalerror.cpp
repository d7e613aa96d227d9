/*
 * Runs the fatal_child program as a separate process and judges it only from outside: its exit
 * status and code, the lines its printing dialog service wrote to standard output, and the
 * errorlog.txt left in the folder named on its command line. The first test seeds that log with a
 * line to show that a report appends to it. The second test points the child at a folder that does
 * not exist, so logging cannot succeed.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestFatalError : public QObject
{
    Q_OBJECT

private slots:
    void exceptionInHandlerIsLoggedShownAndEnds_data();
    void exceptionInHandlerIsLoggedShownAndEnds();
    void unwritableLogKeepsProgramRunning();
};

void TestFatalError::exceptionInHandlerIsLoggedShownAndEnds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("message");
    // A StoreError is expected under the component TDatabase, a standard exception under its class
    // name runtime_error.
    QTest::newRow("store error") << "store" << "TDatabase" << "no such table: CTrans";
    QTest::newRow("standard exception") << "std" << "runtime_error" << "disk full";
}

void TestFatalError::exceptionInHandlerIsLoggedShownAndEnds()
{
    QFETCH(QString, kind);
    QFETCH(QString, component);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile old(dir.filePath("errorlog.txt"));
    // The line written here must survive, so the checks below expect exactly two lines: this one,
    // then the new entry.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier line\n");
    old.close();

    QProcess child;
    child.start(QStringLiteral(QM_FATAL_CHILD), {dir.path(), kind});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The child's own fallback return is 3, so code 1 shows that the reporter's terminate callback
    // ended the process.
    QCOMPARE(child.exitCode(), 1);
    // The shown text joins component and message with a colon, e.g. "TDatabase:no such table:
    // CTrans".
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             QStringLiteral("message: %1:%2").arg(component, message));

    QFile log(dir.filePath("errorlog.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("earlier line"));
    // Date and time (in the system's formats), the component, the message.
    const QRegularExpression form(QStringLiteral("^\\S+ \\S.* %1 %2$")
                                      .arg(QRegularExpression::escape(component), QRegularExpression::escape(message)));
    QVERIFY2(form.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
}

void TestFatalError::unwritableLogKeepsProgramRunning()
{
    QTemporaryDir dir;
    QProcess child;
    // The folder "missing" is never created, so errorlog.txt cannot be appended inside it.
    child.start(QStringLiteral(QM_FATAL_CHILD), {dir.filePath("missing"), "store"});
    QVERIFY(child.waitForFinished(30000));
    // The handler reports the error, and that it was not logged; the
    // program runs on until the child's own later timer ends it normally.
    QCOMPARE(child.exitCode(), 3);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             "message: TDatabase:no such table: CTrans\n\nThis could not be written to "
                 + dir.filePath("missing/errorlog.txt") + ".");
}

QTEST_GUILESS_MAIN(TestFatalError)
#include "test_fatalerror.moc"
