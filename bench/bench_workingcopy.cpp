// Times opening, saving, deriving and deleting a large count in a database
// that holds many others. Run by hand; prints its figures.
//
//   bench_workingcopy [--rounds N] [--others N] [--dir FOLDER] [--scale N]
//                     [--server postgresql://...] [--against M]
//
// With --against M a second database with the large count at scale M is
// built beside the first, the rounds run on both in turn, and each step's
// medians are set side by side with their ratio, together with SQLite's own
// floors for the same rows: reading them, inserting them (into the same
// indexed tables, in one transaction) and deleting them again.
//
// With --server (an empty repository: quillmark-cli init) the same database
// is copied there and the rounds run on the folder and on the server in
// turn, each step's medians set side by side with their ratio, and the
// catalogue (every count's row, as the catalogue and "list" read it) too.

#include "datagen.h"
#include "benchsupport.h"

#include "store/appstate.h"
#include "store/database.h"
#include "store/repositorycopy.h"
#include "store/schema.h"
#include "store/tablecopy.h"
#include "store/workingcopy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace qm;

namespace {

QTextStream out(stdout);

int rowsOf(Database &db, int id)
{
    int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CCounts WHERE Id = ?"), {id}).toInt();
    for (const char *t : {"CTrans", "CFiles", "CFilesLink"})
        n += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Count_Id = ?").arg(t), {id}).toInt();
    return n;
}

// The timed step must have done its work, or the figure means nothing.
void expect(bool ok, const QString &what)
{
    if (!ok) {
        out << "FAILED: " << what << Qt::endl;
        std::exit(1);
    }
}

double seconds(QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

using Timings = std::map<QString, std::vector<double>>;

// One round: open the large count, save it, derive an enhancement from it
// and delete that again, so every round starts from the same database.
int runRound(Database &db, WorkingCopy &wc, AppState &state, int large, int largeRows, Timings &times)
{
    QElapsedTimer timer;
    const auto timed = [&](const QString &name, const auto &step) {
        timer.start();
        step();
        times[name].push_back(seconds(timer));
    };
    state = AppState{};
    state.currentCountId = large;
    timed("LoadWorkingCopy", [&] { wc.LoadWorkingCopy(large); });
    expect(db.scalar("SELECT COUNT(*) FROM Counts WHERE Id = ?", {large}).toInt() == 1, "load");
    timed("SaveWorkingCopy", [&] { expect(wc.SaveWorkingCopy().saved(), "save"); });
    expect(rowsOf(db, large) == 0 && rowsOf(db, state.currentCountId) == largeRows, "save rows");
    large = state.currentCountId;
    // Every derived count gets a name of its own.
    const QString name = QStringLiteral("Benchmark copy %1").arg(times["SaveWorkingCopyAs"].size() + 1);
    timed("SaveWorkingCopyAs", [&] { expect(wc.SaveWorkingCopyAs(QStringLiteral("E"), name).saved(), "save as"); });
    const int derived = state.currentCountId;
    expect(rowsOf(db, derived) == largeRows && rowsOf(db, large) == largeRows, "save as rows");
    timed("DeleteCount", [&] { wc.DeleteCount(derived); });
    expect(rowsOf(db, derived) == 0, "delete");
    return large;
}

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void readCatalogue(Database &db, Timings &times)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, Ext_Id, System, Type, Status, Description, FP_Val, Copy_Count_Id, "
                                         "Created_Date, Created_Time, LastUpd_Date, LastUpd_Time, Created_By "
                                         "FROM CCounts ORDER BY Ext_Id, Id"));
    int rows = 0;
    while (q.next())
        rows += q.value(0).toInt() > 0;
    times["Catalogue"].push_back(seconds(timer));
    expect(rows > 0, "catalogue");
}

// SQLite's own work on the large count's rows, in the same run: the floors
// load and save are measured against.
void timeFloors(Database &db, int large, Timings &times)
{
    const QStringList tables = {QStringLiteral("CTrans"), QStringLiteral("CFiles"), QStringLiteral("CFilesLink")};
    QElapsedTimer timer;
    timer.start();
    qint64 values = 0;
    for (const QString &table : tables) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE Count_Id = ?").arg(table), {large});
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                values += q.value(c).isValid();
    }
    times["Floor read"].push_back(seconds(timer));
    expect(values > 0, "floor read");
    const int spare = db.scalar(QStringLiteral("SELECT MAX(Count_Id) FROM CTrans")).toInt() + 1000;
    timer.start();
    {
        Transaction tx(db);
        for (const QString &table : tables) {
            QStringList names, picked;
            QSqlQuery info = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (info.next()) {
                const QString name = info.value(1).toString();
                names << name;
                picked << (name == QStringLiteral("Count_Id") ? QString::number(spare) : name);
            }
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE Count_Id = ?")
                        .arg(table, names.join(','), picked.join(',')),
                    {large});
        }
        tx.commit();
    }
    times["Floor insert"].push_back(seconds(timer));
    expect(rowsOf(db, spare) + 1 == rowsOf(db, large), "floor insert");
    timer.start();
    {
        Transaction tx(db);
        for (const QString &table : tables)
            db.exec(QStringLiteral("DELETE FROM %1 WHERE Count_Id = ?").arg(table), {spare});
        tx.commit();
    }
    times["Floor delete"].push_back(seconds(timer));
    expect(rowsOf(db, spare) == 0, "floor delete");
}

// One database with its large count, for runs at two scales side by side.
struct Setup
{
    QTemporaryDir folder;
    Database db;
    AppState state;
    std::unique_ptr<WorkingCopy> wc;
    int large = 0;
    int largeRows = 0;
    Timings times;

    Setup(int scale, int others, const QString &name) : db(name)
    {
        CreateEmptyDatabaseFile(QDir(folder.path()).filePath(kDatabaseFileName));
        db.open(folder.path());
        bench::DatabaseShape shape = bench::DatabaseShape::withLarge(scale);
        shape.otherCounts = others;
        large = bench::FillDatabase(db, shape);
        largeRows = rowsOf(db, large);
        wc = std::make_unique<WorkingCopy>(db, state);
    }
    void round()
    {
        large = runRound(db, *wc, state, large, largeRows, times);
        timeFloors(db, large, times);
    }
};

int runAgainst(int against, int scale, int others, int rounds)
{
    Setup small(against, others, QStringLiteral("bench_small"));
    Setup big(scale, others, QStringLiteral("bench_big"));
    // In turn, so a busy moment of the machine falls on both alike.
    for (int round = 0; round < rounds; ++round) {
        small.round();
        big.round();
    }
    out << QStringLiteral("%1 %2 %3 %4")
               .arg("median ms", -18)
               .arg(QStringLiteral("at %1x").arg(against), 9)
               .arg(QStringLiteral("at %1x").arg(scale), 9)
               .arg("ratio", 7)
        << Qt::endl;
    const QStringList steps = {"LoadWorkingCopy", "SaveWorkingCopy", "SaveWorkingCopyAs", "DeleteCount",
                               "Floor read",      "Floor insert",    "Floor delete"};
    for (const QString &name : steps) {
        const double a = median(small.times.at(name)) * 1000;
        const double b = median(big.times.at(name)) * 1000;
        out << QStringLiteral("%1 %2 %3 %4").arg(name, -18).arg(a, 9, 'f', 1).arg(b, 9, 'f', 1).arg(b / a, 7, 'f', 2)
            << Qt::endl;
    }
    // A floor of two steps is the sum of their medians.
    const auto toFloor = [&](const char *what, const char *step, QStringList floors) {
        const auto ratio = [&](const Timings &t) {
            double floor = 0;
            for (const QString &f : floors)
                floor += median(t.at(f));
            return median(t.at(step)) / floor;
        };
        out << QStringLiteral("%1 %2 %3").arg(QLatin1String(what), -18).arg(ratio(small.times), 9, 'f', 2)
                   .arg(ratio(big.times), 9, 'f', 2)
            << Qt::endl;
    };
    toFloor("load / read", "LoadWorkingCopy", {"Floor read"});
    toFloor("save / insert", "SaveWorkingCopy", {"Floor insert"});
    // A save gives the count a new number and removes the old copy: its
    // writes are the insert and the delete of the same rows.
    toFloor("save / ins+del", "SaveWorkingCopy", {"Floor insert", "Floor delete"});
    toFloor("save as / insert", "SaveWorkingCopyAs", {"Floor insert"});
    toFloor("delete / delete", "DeleteCount", {"Floor delete"});
    return 0;
}

void report(const Timings &times)
{
    const std::map<QString, double> limits = {
        {"LoadWorkingCopy", 0.5}, {"SaveWorkingCopy", 0.5}, {"SaveWorkingCopyAs", 0.5}, {"DeleteCount", 0.2}};
    for (const QString name : {"LoadWorkingCopy", "SaveWorkingCopy", "SaveWorkingCopyAs", "DeleteCount"}) {
        std::vector<double> t = times.at(name);
        QStringList each;
        for (double s : t)
            each << QString::number(s, 'f', 3);
        std::sort(t.begin(), t.end());
        out << QStringLiteral("%1 best %2 s, median %3 s, worst %4 s (limit %5 s): %6")
                   .arg(name, -18)
                   .arg(t.front(), 0, 'f', 3)
                   .arg(t[t.size() / 2], 0, 'f', 3)
                   .arg(t.back(), 0, 'f', 3)
                   .arg(limits.at(name), 0, 'f', 1)
                   .arg(each.join(' '))
            << Qt::endl;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"rounds", "Timed rounds.", "n", "5"});
    parser.addOption({"others", "Counts of 500 items beside the large one.", "n", "200"});
    parser.addOption({"dir", "Empty folder to build the database in (kept).", "folder"});
    parser.addOption({"server", "An empty server repository to time beside the folder.", "uri"});
    parser.addOption({"against", "Time the large count at this scale and at --scale in turn.", "M"});
    bench::AddScaleOption(parser);
    parser.process(app);
    if (parser.isSet("against")) {
        bool ok = false;
        const int against = parser.value("against").toInt(&ok);
        if (!ok || against < 1 || against > 64) {
            QTextStream(stderr) << "--against takes a whole number from 1 to 64" << Qt::endl;
            return 1;
        }
        return runAgainst(against, bench::Scale(parser), parser.value("others").toInt(),
                          std::max(1, parser.value("rounds").toInt()));
    }

    QTemporaryDir temp;
    const QString dir = parser.isSet("dir") ? parser.value("dir") : temp.path();
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(kDatabaseFileName);
    CreateEmptyDatabaseFile(file);
    Database db;
    db.open(dir);

    bench::DatabaseShape shape = bench::DatabaseShape::withLarge(bench::Scale(parser));
    shape.otherCounts = parser.value("others").toInt();
    QElapsedTimer timer;
    timer.start();
    int large = bench::FillDatabase(db, shape);
    const int largeRows = rowsOf(db, large);
    out << "Generated " << shape.otherCounts << " counts of " << shape.other.items() << " items and one of "
        << shape.large.transactions << " transactions in " << shape.large.groups << " groups, "
        << shape.large.files << " files and "
        << db.scalar("SELECT COUNT(*) FROM CFilesLink WHERE Count_Id = ?", {large}).toInt() << " links in "
        << QString::number(seconds(timer), 'f', 1) << " s (" << QFileInfo(file).size() / (1024 * 1024) << " MB)"
        << Qt::endl;

    AppState state;
    WorkingCopy wc(db, state);
    Timings times;
    const int rounds = std::max(1, parser.value("rounds").toInt());
    if (!parser.isSet("server")) {
        for (int round = 0; round < rounds; ++round)
            large = runRound(db, wc, state, large, largeRows, times);
        report(times);
        db.close();
        return 0;
    }

    Database server(QStringLiteral("bench_server"));
    server.openServer(parser.value("server"));
    RequireServerRepository(server);
    timer.start();
    CopyRepository(db, server, CopyMode::Replace);
    out << "Copied to the server in " << QString::number(seconds(timer), 'f', 1) << " s" << Qt::endl;
    MakeWorkingTablesPrivate(server);
    AppState serverState;
    WorkingCopy serverWc(server, serverState);
    Timings serverTimes;
    int serverLarge = large;
    // In turn, so a busy moment of the machine falls on both alike.
    for (int round = 0; round < rounds; ++round) {
        large = runRound(db, wc, state, large, largeRows, times);
        readCatalogue(db, times);
        serverLarge = runRound(server, serverWc, serverState, serverLarge, largeRows, serverTimes);
        readCatalogue(server, serverTimes);
    }
    out << QStringLiteral("%1 %2 %3 %4").arg("median ms", -18).arg("folder", 9).arg("server", 9).arg("ratio", 7)
        << Qt::endl;
    for (const QString name : {"LoadWorkingCopy", "SaveWorkingCopy", "SaveWorkingCopyAs", "DeleteCount", "Catalogue"}) {
        const double folder = median(times.at(name)) * 1000;
        const double onServer = median(serverTimes.at(name)) * 1000;
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(name, -18)
                   .arg(folder, 9, 'f', 1)
                   .arg(onServer, 9, 'f', 1)
                   .arg(onServer / folder, 7, 'f', 2)
            << Qt::endl;
    }
    server.close();
    db.close();
    return 0;
}
