// Times the catalogue window on a large database: 5,000 counts in families
// of derived counts across 50 systems. Measures the tree shown from the
// window's activation, a full reload, and switching the system filter.
// Run by hand; prints its figures.
//
//   bench_catalogue [--rounds N] [--counts N] [--systems N] [--scale N] [--server URI]
//
// --scale multiplies the number of counts. --server copies the counts into
// the given empty server database and times the catalogue on it.

#include "catalogue/firstform.h"
#include "store/appstate.h"
#include "store/database.h"
#include "store/datamodule.h"
#include "store/repositorycopy.h"
#include "store/schema.h"
#include "store/settingsentry.h"
#include "views/dbtreeview.h"
#include "views/widgetdialogservice.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include "benchsupport.h"

using namespace qm;

namespace {

// Stream on stdout that main prints every figure to.
QTextStream out(stdout);

using bench::Expect;

// Takes the timings by value and hands them to bench::Spread with the unit "s" and 3, then appends
// the limit as text, so a limit of "0.500" ends the line with " (limit 0.500 s)".
QString summary(std::vector<double> t, const QString &limit)
{
    return bench::Spread(std::move(t), QStringLiteral("s"), 3) + QStringLiteral(" (limit %1 s)").arg(limit);
}

// Families of ten to thirty counts: a base count and counts derived from
// any earlier member, now and then from a count of another system.
void fillCatalogue(Database &db, int counts, int systems)
{
    // Fixed seed: the same --counts and --systems always insert the same families, types and
    // values, so runs on different builds time the same database.
    QRandomGenerator rng(20240611);
    // All inserts go through one transaction, committed after the last row.
    Transaction tx(db);
    // Prepared once and bound afresh for each row; the eight placeholders are bound in order
    // below: Id, System, Description, Type, Copy_Count_Id, Status, FP_Val, Ext_Id.
    QSqlQuery insert = db.prepare(QStringLiteral(
        "INSERT INTO CCounts (Id, System, Description, LastUpd_Time, LastUpd_Date, Created_Time, Created_Date, "
        "Created_By, Type, Version, Copy_Count_Id, Status, Notes, Old_VAF, FP_Val, Ext_Id) "
        "VALUES (?, ?, ?, '10:00:00', '2024-06-11', '09:00:00', '2024-01-15', ' ', ?, 1.0, ?, ?, ' ', 1.0, ?, ?)"));
    // familyEnd starts at 0, so id 1 always opens the first family.
    int familyStart = 1;
    int familyEnd = 0;
    for (int id = 1; id <= counts; ++id) {
        if (id > familyEnd) {
            familyStart = id;
            // bounded(21) gives 0 to 20, so a family spans ten to thirty ids; with id 1 and a draw
            // of 5 the family is ids 1 to 15.
            familyEnd = id + 9 + int(rng.bounded(21));
        }
        const bool root = id == familyStart;
        // A root has parent 0; any other member derives from an earlier member, familyStart to id
        // - 1, and bounded gets at least 1 here because id > familyStart.
        int parent = root ? 0 : familyStart + int(rng.bounded(id - familyStart));
        // About one in forty non-root counts past id 100 instead derives from any earlier count,
        // which may belong to another family and system.
        if (!root && id > 100 && rng.bounded(40) == 0)
            parent = 1 + int(rng.bounded(id - 1));
        // The system depends only on the family's first id, so a whole family shares one; with 50
        // systems, familyStart 16 gives 112 % 50 = 12, named "SYS12".
        const int system = (familyStart * 7) % systems;
        insert.addBindValue(id);
        insert.addBindValue(QStringLiteral("SYS%1").arg(system, 2, 10, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("%1 count %2").arg(root ? "Baseline" : "Project").arg(id));
        // Roots are always "B"; because of the short-circuit, rng.bounded(5) is drawn only for
        // non-roots, which then get "B" one time in five and "E" otherwise.
        insert.addBindValue(root || rng.bounded(5) == 0 ? "B" : "E");
        insert.addBindValue(parent);
        insert.addBindValue(rng.bounded(10) == 0 ? "R" : "U");
        insert.addBindValue(int(rng.bounded(2000)));
        insert.addBindValue(id);
        Database::execPrepared(insert);
    }
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is built, so offscreen has to be set before it; a
    // platform the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"rounds", "Timed rounds of each measurement.", "N", "7"});
    parser.addOption({"counts", "Counts in the database.", "N", "5000"});
    parser.addOption({"systems", "Systems the counts belong to.", "N", "50"});
    bench::AddScaleOption(parser);
    parser.addOption({"server", "An empty PostgreSQL database (postgresql://...) to time instead.", "URI"});
    parser.process(app);
    // toInt gives 0 for a missing or non-numeric value, and std::max raises that to 1.
    const int rounds = std::max(1, parser.value("rounds").toInt());
    // --counts 5000 with --scale 4 gives 20,000 counts.
    const int counts = std::max(1, parser.value("counts").toInt()) * bench::Scale(parser);
    const int systems = std::max(1, parser.value("systems").toInt());

    QTemporaryDir dir;
    Expect(dir.isValid(), "a temporary folder");
    CreateEmptyDatabaseFile(dir.filePath(QStringLiteral("CCounts.DB")));
    {
        // Filled in its own block, so this connection's lifetime ends before the copy and the data
        // module open the folder.
        Database db(QStringLiteral("bench_fill"));
        db.open(dir.path());
        fillCatalogue(db, counts, systems);
    }

    const QString server = parser.value("server");
    if (!server.isEmpty()) {
        Database folder(QStringLiteral("bench_folder"));
        folder.open(dir.path());
        Database target(QStringLiteral("bench_server"));
        target.openServer(server);
        // The schema is created only on an empty server database, and the counts are then copied
        // into it.
        if (IsEmptyServerDatabase(target))
            CreateServerSchema(target);
        CopyRepository(folder, target, CopyMode::IntoEmpty);
    }
    WidgetDialogService dialogs;
    SettingsEntry settings(dir.filePath(QStringLiteral("quillmark.ini")));
    // The data module reads this directory, so every timing below runs on the folder or on the
    // server, whichever was chosen.
    settings.writeDirectory(server.isEmpty() ? dir.path() : server);
    DataModule data(dialogs, settings, DataModule::Options{{}, {}, [] {}, [](int code) { std::exit(code); }});
    Expect(data.start(), "the database connects");

    QElapsedTimer timer;
    std::vector<double> shown;
    for (int r = 0; r < rounds; ++r) {
        // A new form each round, so every timing covers a first build from activation;
        // processEvents lets queued work finish before the clock is read.
        TFirstForm form(data, settings);
        timer.start();
        form.show();
        form.FormActivate();
        QCoreApplication::processEvents();
        shown.push_back(double(timer.nsecsElapsed()) / 1e9);
        Expect(form.countTree()->IndexedKeyCount() == counts, "every count has a node");
    }
    out << QStringLiteral("%1 counts, %2 systems, %3").arg(counts).arg(systems).arg(server.isEmpty() ? QStringLiteral("folder") : QStringLiteral("server")) << Qt::endl;
    out << "Tree shown from activation: " << summary(shown, "0.500") << Qt::endl;

    // One form for the reload and filter rounds, shown and settled first so that its first load
    // stays out of those timings.
    TFirstForm form(data, settings);
    form.show();
    QCoreApplication::processEvents();
    std::vector<double> reloads;
    for (int r = 0; r < rounds; ++r) {
        timer.start();
        form.LoadCountTree();
        QCoreApplication::processEvents();
        reloads.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    out << "Reload of the whole tree:   " << summary(reloads, "0.500") << Qt::endl;

    std::vector<double> toSystem;
    std::vector<double> toAll;
    for (int r = 0; r < rounds; ++r) {
        // Round 0 filters to "SYS00", round 1 to "SYS07", round 2 to "SYS14", wrapping modulo the
        // number of systems.
        const QString system = QStringLiteral("SYS%1").arg(r * 7 % systems, 2, 10, QLatin1Char('0'));
        timer.start();
        form.ApplySystemFilter(system);
        QCoreApplication::processEvents();
        toSystem.push_back(double(timer.nsecsElapsed()) / 1e9);
        Expect(form.countTree()->topLevelNodeCount() > 0, "the filtered tree has nodes");
        timer.start();
        // An empty system clears the filter; the way back to all counts is timed on its own.
        form.ApplySystemFilter(QString());
        QCoreApplication::processEvents();
        toAll.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    out << "Filter to one system:       " << summary(toSystem, "0.200") << Qt::endl;
    out << "Filter back to all counts:  " << summary(toAll, "0.200") << Qt::endl;
    return 0;
}
