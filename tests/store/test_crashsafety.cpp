// Kills processes that write the database at random moments: after every
// kill the file opens, passes SQLite's integrity check, shows no problem
// the database did not have, and holds every count either wholly as before
// the operation or wholly as after it. QM_KILLS sets the number of kills
// (40 by default). Then starts several writers at once on one database:
// what each reports as stored is there whole, what each refused is not
// (QM_WRITER_ROUNDS rounds, 4 by default). A long run by hand outlasts QtTest's five minutes for
// one test function on a busy machine: raise QTEST_FUNCTION_TIMEOUT (ms).

#include "datagen.h"
#include "scripteddialogs.h"

#include "backup/backupfile.h"
#include "backup/databasebackup.h"
#include "interchange/exporter.h"
#include "store/appstate.h"
#include "store/countcheck.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/programlock.h"
#include "store/databasecheck.h"
#include "store/recovery.h"
#include "store/schema.h"
#include "store/settingsentry.h"
#include "store/tablecopy.h"
#include "store/workingcopy.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>

using namespace qm;

namespace {

QString BinPath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Each count as a line: its row without the times, its item counts and
// sums. Ordered by Id.
QStringList Snapshot(const QString &folder)
{
    Database db(QStringLiteral("snapshot"));
    db.open(folder);
    QStringList counts;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT c.Id, c.Ext_Id, c.Description, c.Type, c.FP_Val, c.Copy_Count_Id, c.Old_VAF, "
        "(SELECT COUNT(*) || '/' || TOTAL(FP_Val) || '/' || TOTAL(Input_File_Count) FROM CTrans t WHERE t.Count_Id = c.Id), "
        "(SELECT COUNT(*) || '/' || TOTAL(FP_Val) FROM CFiles f WHERE f.Count_Id = c.Id), "
        "(SELECT COUNT(*) FROM CFilesLink l WHERE l.Count_Id = c.Id) FROM CCounts c ORDER BY c.Id"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 10; ++i)
            cells << q.value(i).toString();
        counts << cells.join(QLatin1Char('|'));
    }
    return counts;
}

QStringList Problems(const QString &folder, bool *integrityOk)
{
    Database db(QStringLiteral("problems"));
    db.open(folder);
    const CheckResult r = CheckDatabase(db);
    *integrityOk = r.integrityOk;
    QStringList out;
    for (const CheckProblem &p : r.problems)
        out << QString::number(p.countId) + QLatin1Char(' ') + p.text;
    return out;
}

void CopyDatabase(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QFile::remove(QDir(to).filePath(kDatabaseFileName));
    QFile::remove(QDir(to).filePath(kDatabaseFileName + QStringLiteral("-journal")));
    QVERIFY(QFile::copy(QDir(from).filePath(kDatabaseFileName), QDir(to).filePath(kDatabaseFileName)));
}

struct Operation
{
    Operation(const QString &n, const QString &p, const QStringList &a) : name(n), program(p), args(a) {}
    QString name;
    QString program;
    QStringList args; // "%DIR%" stands for the database folder
    QStringList before, after;
    QStringList problemsBefore, problemsAfter;
    double ms = 0;
};

QStringList Expand(const QStringList &args, const QString &folder)
{
    QStringList out;
    for (const QString &a : args)
        out << QString(a).replace(QStringLiteral("%DIR%"), folder);
    return out;
}

// A new database in folder, filled by the benchmarks' generator and left
// open in db; returns the large count's Id.
int FillFolder(Database &db, const QString &folder, int otherCounts, const bench::CountShape &other,
               const bench::CountShape &large)
{
    QDir().mkpath(folder);
    CreateEmptyDatabaseFile(QDir(folder).filePath(kDatabaseFileName));
    db.open(folder);
    bench::DatabaseShape shape;
    shape.otherCounts = otherCounts;
    shape.other = other;
    shape.large = large;
    return bench::FillDatabase(db, shape);
}

// Each count by its name: what it holds, without its numbers and times.
QMap<QString, QStringList> Contents(const QString &folder)
{
    Database db(QStringLiteral("contents"));
    db.open(folder);
    QMap<QString, QStringList> byName;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT c.Description, c.Type || '|' || c.FP_Val || '|' || "
        "(SELECT COUNT(*) || '/' || TOTAL(FP_Val) || '/' || TOTAL(Input_File_Count) FROM CTrans t WHERE t.Count_Id = c.Id) "
        "|| '|' || (SELECT COUNT(*) || '/' || TOTAL(FP_Val) FROM CFiles f WHERE f.Count_Id = c.Id) "
        "|| '|' || (SELECT COUNT(*) FROM CFilesLink l WHERE l.Count_Id = c.Id) FROM CCounts c"));
    while (q.next())
        byName[q.value(0).toString()] << q.value(1).toString();
    return byName;
}

struct Writer
{
    QString program;
    QStringList args; // "%DIR%" stands for the database folder
    QString name;     // of the count it stores
    bool byExtId;     // prints the stored count's external number, not its Id
};

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWritersLeaveWholeCounts();
    void concurrentWritersKeepEveryCount();
    void killedEditorLeavesItsWorkToRecover();

private:
    QTemporaryDir m_work;
    QString m_pristine;
    int m_large = 0;
    std::vector<Operation> m_ops;
};

void TestCrashSafety::initTestCase()
{
    // A key of our own, inherited by the writers: the restore's check for a
    // running program then never meets the user's program, and the lock
    // files that kills leave behind are not in its way either.
    qputenv(kProgramKeyVariable, QStringLiteral("QuillmarkCrashTest%1").arg(QCoreApplication::applicationPid()).toLatin1());
    m_pristine = m_work.filePath(QStringLiteral("pristine"));
    int &large = m_large;
    QString importText = m_work.filePath(QStringLiteral("import.txt"));
    QString archive = m_work.filePath(QStringLiteral("smaller.bck"));
    {
        Database db(QStringLiteral("fill"));
        large = FillFolder(db, m_pristine, 30, {40, 5, 2, 10, 60, QStringLiteral("B")},
                           {4000, 200, 4, 800, 8000, QStringLiteral("B")});
        AppState state;
        state.currentCountId = large;
        WorkingCopy(db, state).LoadWorkingCopy(large);
        QStringList lines = CollectExportLines(db, ExportOptions{});
        lines[0].replace(QStringLiteral("\"COUNT\",\""), QStringLiteral("\"COUNT\",\"Imported "));
        WriteInterchangeFile(importText, lines, QString());
    }
    // The archive holds the database without its first count.
    const QString smaller = m_work.filePath(QStringLiteral("smaller"));
    CopyDatabase(m_pristine, smaller);
    {
        Database db(QStringLiteral("smaller"));
        db.open(smaller);
        const int first = db.scalar("SELECT MIN(Id) FROM CCounts").toInt();
        WorkingCopy(db, *std::make_unique<AppState>()).DeleteCount(first);
    }
    TBackupFile component;
    ConfigureDatabaseBackup(component, IsQuillmarkDatabaseFile);
    component.setBackupTitle(QStringLiteral("crash test"));
    QVERIFY(component.Backup({QDir(smaller).filePath(kDatabaseFileName)}, archive));

    const QString child = BinPath(QStringLiteral("crash_child"));
    const QString cli = BinPath(QStringLiteral("quillmark-cli"));
    const QString id = QString::number(large);
    m_ops = {
        {"save", child, {"%DIR%", "save", id}},
        {"save as", child, {"%DIR%", "saveas", id}},
        {"delete", child, {"%DIR%", "delete", id}},
        {"compact", child, {"%DIR%", "compact", id}},
        {"import", cli, {"--db", "%DIR%", "import", importText}},
        {"restore", cli, {"--db", "%DIR%", "restore", archive}},
    };
    bool ok = false;
    const QStringList pristineProblems = Problems(m_pristine, &ok);
    QVERIFY(ok);
    QCOMPARE(pristineProblems, QStringList());
    for (Operation &op : m_ops) {
        const QString ref = m_work.filePath(QStringLiteral("ref-") + QString(op.name).replace(' ', '-'));
        CopyDatabase(m_pristine, ref);
        op.before = Snapshot(ref);
        op.problemsBefore = pristineProblems;
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(op.program, Expand(op.args, ref));
        QVERIFY(p.waitForFinished(120000));
        op.ms = double(clock.elapsed());
        QVERIFY2(p.exitCode() == 0, qPrintable(op.name + QLatin1Char(' ') + p.readAllStandardError()));
        op.after = Snapshot(ref);
        op.problemsAfter = Problems(ref, &ok);
        QVERIFY(ok);
        // A finished operation leaves no problem behind, the stored totals
        // included.
        QCOMPARE(op.problemsAfter, QStringList());
        // Compaction changes where rows lie, not what they say.
        QVERIFY2(op.name == QLatin1String("compact") || op.after != op.before, qPrintable(op.name));
    }
}

void TestCrashSafety::killedWritersLeaveWholeCounts()
{
    const int kills = qEnvironmentVariableIsSet("QM_KILLS") ? qEnvironmentVariableIntValue("QM_KILLS") : 40;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    const QString dir = m_work.filePath(QStringLiteral("victim"));
    std::map<QString, int> endings; // how each kill found the database
    for (int k = 0; k < kills; ++k) {
        const Operation &op = m_ops[size_t(k) % m_ops.size()];
        CopyDatabase(m_pristine, dir);
        QProcess p;
        p.start(op.program, Expand(op.args, dir));
        QVERIFY(p.waitForStarted());
        // Anywhere from before the first write to just after the last.
        QTest::qSleep(int(rng.bounded(op.ms * 1.1 + 1)));
        p.kill();
        p.waitForFinished();

        bool ok = false;
        const QStringList problems = Problems(dir, &ok);
        QVERIFY2(ok, qPrintable(QStringLiteral("%1, kill %2: integrity check failed").arg(op.name).arg(k)));
        const QStringList now = Snapshot(dir);
        const bool before = now == op.before;
        const bool after = now == op.after;
        QVERIFY2(before || after, qPrintable(QStringLiteral("%1, kill %2: counts neither as before nor as after")
                                                 .arg(op.name)
                                                 .arg(k)));
        QCOMPARE(problems, before ? op.problemsBefore : op.problemsAfter);
        ++endings[op.name + (before ? QStringLiteral(" before") : QStringLiteral(" after"))];
    }
    QString summary;
    for (const auto &[name, n] : endings)
        summary += QStringLiteral("%1: %2  ").arg(name).arg(n);
    qInfo("%d kills survived. %s", kills, qPrintable(summary));
}

void TestCrashSafety::concurrentWritersKeepEveryCount()
{
    const QString pristine = m_work.filePath(QStringLiteral("writers"));
    QList<int> ids;
    QMap<QString, QString> names; // by Id
    {
        Database db(QStringLiteral("writers"));
        const int large = FillFolder(db, pristine, 4, {60, 6, 2, 15, 100, QStringLiteral("B")},
                                     {800, 40, 3, 160, 1600, QStringLiteral("B")});
        QSqlQuery q = db.exec(QStringLiteral("SELECT Id, Description FROM CCounts ORDER BY Id"));
        while (q.next()) {
            ids << q.value(0).toInt();
            names.insert(q.value(0).toString(), q.value(1).toString());
        }
        AppState state;
        state.currentCountId = large;
        WorkingCopy(db, state).LoadWorkingCopy(large);
        const QStringList lines = CollectExportLines(db, ExportOptions{});
        for (const QString &text : {QStringLiteral("A"), QStringLiteral("B")}) {
            QStringList renamed = lines;
            renamed[0].replace(QStringLiteral("\"COUNT\",\""), QStringLiteral("\"COUNT\",\"Import %1 ").arg(text));
            WriteInterchangeFile(m_work.filePath(QStringLiteral("import-%1.txt").arg(text)), renamed, QString());
        }
    }
    const QString child = BinPath(QStringLiteral("crash_child"));
    const QString cli = BinPath(QStringLiteral("quillmark-cli"));
    const QString large = names.value(QString::number(ids.last()));
    const auto import = [&](const QString &text) {
        return Writer{cli, {"--db", "%DIR%", "import", m_work.filePath(QStringLiteral("import-%1.txt").arg(text))},
                      QStringLiteral("Import %1 %2").arg(text, large), true};
    };
    const auto save = [&](int at, const QStringList &extra) {
        const QString id = QString::number(ids[at]);
        return Writer{child, QStringList{"%DIR%", "save", id} + extra, names[id], false};
    };
    // Rivals store the same name: one of them may succeed, never both.
    const std::vector<Writer> writers = {
        import("A"), import("A"), import("B"),
        save(0, {}), // the program's own working tables
        save(1, {"--private"}), save(1, {"--private"}),
        {child, {"%DIR%", "saveas", QString::number(ids[2]), "--private", "--name", "Copy two"}, "Copy two", false},
    };
    const QList<QPair<int, int>> rivals = {{0, 1}, {4, 5}};

    // What each writer stores when it runs alone.
    QMap<QString, QStringList> expected = Contents(pristine);
    const QString alone = m_work.filePath(QStringLiteral("alone"));
    for (const Writer &w : writers) {
        CopyDatabase(pristine, alone);
        QProcess p;
        p.start(w.program, Expand(w.args, alone));
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, qPrintable(p.readAllStandardError()));
        const QMap<QString, QStringList> after = Contents(alone);
        QVERIFY2(after.contains(w.name), qPrintable(w.name));
        expected[w.name] = after.value(w.name);
    }

    const int rounds = qEnvironmentVariableIsSet("QM_WRITER_ROUNDS") ? qEnvironmentVariableIntValue("QM_WRITER_ROUNDS") : 4;
    const QString dir = m_work.filePath(QStringLiteral("shared"));
    for (int round = 0; round < rounds; ++round) {
        CopyDatabase(pristine, dir);
        std::vector<std::unique_ptr<QProcess>> running;
        for (const Writer &w : writers) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(w.program, Expand(w.args, dir));
        }
        QSet<QString> stored;
        QList<bool> succeeded;
        Database db(QStringLiteral("shared"));
        for (size_t i = 0; i < writers.size(); ++i) {
            QProcess &p = *running[i];
            QVERIFY(p.waitForFinished(180000));
            const QString where = QStringLiteral("round %1, writer %2").arg(round).arg(i);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            // Refused (a name already stored, its count gone) or busy, never a crash.
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() >= 0 && p.exitCode() <= 3 && p.exitCode() != 1,
                     qPrintable(where + QLatin1Char(' ') + err));
            succeeded << (p.exitCode() == 0);
            if (p.exitCode() != 0)
                continue;
            const QString reported = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n').last();
            if (!db.isOpen())
                db.open(dir);
            const QVariant name = writers[i].byExtId
                                      ? db.scalar("SELECT Description FROM CCounts WHERE Ext_Id = ?",
                                                  {reported.mid(1).toLongLong()})
                                      : db.scalar("SELECT Description FROM CCounts WHERE Id = ?", {reported.toInt()});
            QVERIFY2(name.toString() == writers[i].name, qPrintable(where + " reported " + reported));
            stored << writers[i].name;
        }
        db.close();
        for (const auto &[a, b] : rivals)
            QVERIFY2(!(succeeded[a] && succeeded[b]), qPrintable(QStringLiteral("round %1: both rivals stored").arg(round)));

        // Every name once, with what its writer stores alone; nothing else.
        const QMap<QString, QStringList> now = Contents(dir);
        for (const auto &[name, contents] : now.asKeyValueRange()) {
            QVERIFY2(contents.size() == 1, qPrintable(QStringLiteral("round %1: %2 counts named %3")
                                                          .arg(round).arg(contents.size()).arg(name)));
            const bool fromPristine = names.values().contains(name);
            QVERIFY2(stored.contains(name) || fromPristine, qPrintable(name));
            QCOMPARE(contents, expected.value(name));
        }
        for (const Writer &w : writers)
            QVERIFY2(stored.contains(w.name) == now.contains(w.name) || names.values().contains(w.name),
                     qPrintable(w.name));
        bool ok = false;
        QCOMPARE(Problems(dir, &ok), QStringList());
        QVERIFY(ok);
        Database ext(QStringLiteral("ext"));
        ext.open(dir);
        QCOMPARE(ext.scalar("SELECT COUNT(DISTINCT Ext_Id) = COUNT(*) FROM CCounts").toInt(), 1);
    }
}

// A program killed with a count open leaves its edits in the working
// tables. While it runs they are its own: the next program to connect finds
// the folder in use and keeps its own working copy apart. Once it is dead, that program is alone and finds them.
void TestCrashSafety::killedEditorLeavesItsWorkToRecover()
{
    const QString dir = m_work.filePath(QStringLiteral("editor"));
    CopyDatabase(m_pristine, dir);
    QProcess editor;
    editor.start(BinPath(QStringLiteral("crash_child")), {dir, QStringLiteral("edit"), QString::number(m_large)});
    QVERIFY(editor.waitForReadyRead(60000));
    QCOMPARE(editor.readLine().trimmed(), QByteArray("ready"));

    QTemporaryDir config;
    SettingsEntry settings(config.filePath(QStringLiteral("quillmark.ini")));
    test::ScriptedDialogs dialogs;
    DataModule::Options options;
    options.restoreCursor = [] {};
    options.terminate = [](int) {};
    const auto connect = [&](const std::function<void(DataModule &)> &check) {
        DataModule data(dialogs, settings, options);
        data.ConnectDatabase(dir);
        check(data);
    };
    // ... and its working copy goes into tables of its own connection.
    connect([](DataModule &data) {
        QVERIFY(!data.aloneAtConnect());
        QVERIFY(IsPrivateTable(data.database(), QStringLiteral("Trans")));
    });

    editor.kill(); // SIGKILL
    QVERIFY(editor.waitForFinished());
    connect([&](DataModule &data) {
        QVERIFY(data.aloneAtConnect());
        const std::optional<UnsavedWork> work = FindUnsavedWork(data.database());
        QVERIFY(work);
        QCOMPARE(work->countId, m_large);
        QVERIFY(!work->neverSaved);
        QCOMPARE(data.database().scalar("SELECT COUNT(*) FROM Trans WHERE Description = 'Unsaved edit'").toInt(), 1);
    });
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crashsafety.moc"
