// Comparing two counts of 10,000 transactions: an enhancement derived from
// its base with a tenth of its items changed (paired by tag), and two
// unrelated counts (paired by name); and the audit and early sizing of the
// large count. N times as large with --scale N.
// Run on a Release build: build-release/bin/bench_compare --rounds 7 [--scale 4]

#include "benchsupport.h"
#include "datagen.h"

#include "analysis/countcomparison.h"
#include "analysis/compareform.h"
#include "analysis/countaudit.h"
#include "model/counttree.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace qm;

namespace {

// Every row of count from in table, under count to.
void CopyRows(Database &db, const QString &table, int from, int to)
{
    QStringList columns;
    QSqlQuery info = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next())
        columns << info.value(1).toString();
    QStringList select = columns;
    // Only a column named exactly Count_Id becomes the literal target id, so with columns
    // Count_Id, Tag, Description and to = 2 the select list is "2,Tag,Description".
    select.replaceInStrings(QRegularExpression(QStringLiteral("^Count_Id$")), QString::number(to));
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE Count_Id = %4")
                .arg(table, columns.join(u','), select.join(u','))
                .arg(from));
}

// The derived count: the base's rows with one item in ten changed, moved,
// renamed, relinked, deleted or added.
void Derive(Database &db, int base, int derived)
{
    // The derived count points back at its base through Copy_Count_Id and has type 'E'.
    db.exec(QStringLiteral("INSERT INTO CCounts (Id, Ext_Id, System, Description, Type, Copy_Count_Id, Status, Old_VAF) "
                           "VALUES (?, ?, 'BENCH', 'Derived', 'E', ?, 'U', 1.0)"),
            {derived, derived, base});
    for (const QString &table : {QStringLiteral("CTrans"), QStringLiteral("CFiles"), QStringLiteral("CFilesLink")})
        CopyRows(db, table, base, derived);
    // Non-group rows of the derived count whose tag leaves a given remainder modulo 50; %1 is
    // filled here and each statement below fills %2, so each change hits a different one-in-fifty
    // slice.
    const QString where = QStringLiteral("Count_Id = %1 AND Type <> 'G' AND Tag % 50 = %2").arg(derived);
    // Remainder 1: tag 151 gets three more input DETs and Change_Type 'M'.
    db.exec(QStringLiteral("UPDATE CTrans SET Input_Det_Count = Input_Det_Count + 3, Change_Type = 'M' WHERE ") + where.arg(1));
    db.exec(QStringLiteral("UPDATE CTrans SET Description = Description || ' v2' WHERE ") + where.arg(2));
    // Remainder 3 is moved under the derived count's group with the lowest tag.
    db.exec(QStringLiteral("UPDATE CTrans SET Owner_Tag = (SELECT MIN(Tag) FROM CTrans WHERE Count_Id = ? AND Type = 'G') "
                           "WHERE ") + where.arg(3), {derived});
    db.exec(QStringLiteral("DELETE FROM CTrans WHERE ") + where.arg(4));
    db.exec(QStringLiteral("UPDATE CTrans SET Type = 'Q' WHERE ") + where.arg(5));
    // Links from transactions with remainder 6 are dropped, and files whose tag ends in 7 gain one
    // DET.
    db.exec(QStringLiteral("DELETE FROM CFilesLink WHERE Count_Id = %1 AND Trans_Tag % 50 = 6").arg(derived));
    db.exec(QStringLiteral("UPDATE CFiles SET DET_Count = DET_Count + 1 WHERE Count_Id = %1 AND Tag % 10 = 7").arg(derived));
    // The largest tag of any count; adding it to the remainder-8 items' tags gives the new items
    // tags above every existing one.
    const int top = db.scalar(QStringLiteral("SELECT MAX(Tag) FROM CTrans")).toInt();
    db.exec(QStringLiteral("INSERT INTO CTrans (Count_Id, Tag, Description, FP_Val, Complexity, Type, Change_Type, Owner_Tag) "
                           "SELECT Count_Id, Tag + ?, Description || ' new', FP_Val, Complexity, Type, 'A', Owner_Tag "
                           "FROM CTrans WHERE ") + where.arg(8), {top});
}

} // namespace

int main(int argc, char **argv)
{
    bench::PreferOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const int rounds = bench::ParseRounds(parser, app, QStringLiteral("7"));
    const int scale = bench::Scale(parser);
    QTextStream out(stdout);

    bench::ScratchDatabase scratch;
    Database &db = scratch.db;
    const bench::CountShape shape = bench::DatabaseShape::withLarge(scale).large;
    QRandomGenerator rng(20241214);
    // One explicit transaction around generating both counts and deriving the second.
    db.exec(QStringLiteral("BEGIN"));
    // Count 3 starts its tags at the value count 1's generation returned.
    const int next = bench::GenerateCount(db, 1, shape, 1, rng);
    Derive(db, 1, 2);
    bench::GenerateCount(db, 3, shape, next, rng);
    db.exec(QStringLiteral("COMMIT"));

    std::vector<double> family, unrelated;
    int differing = 0;
    for (int r = 0; r < rounds; ++r) {
        CountComparison c;
        // Each round also checks that the derived count is paired by tag and the unrelated one by
        // name.
        family.push_back(bench::Time([&] { c = CompareCounts(db, 1, 2); }));
        bench::Expect(c.matching == CompareMatching::ByTag, QStringLiteral("the derived count paired by tag"));
        // The difference count of the last round is the one printed.
        differing = c.differences();
        unrelated.push_back(bench::Time([&] { c = CompareCounts(db, 1, 3); }));
        bench::Expect(c.matching == CompareMatching::ByName, QStringLiteral("unrelated counts paired by name"));
    }
    out << "Comparison at scale " << scale << " (" << shape.transactions << " transactions, " << shape.files
        << " files, " << shape.links << " links a count):\n";
    // The limit holds at scale 1; larger scales show the growth.
    out << "  derived, by tag (" << differing << " differences)  " << bench::Spread(family)
        << (scale == 1 ? " (limit 300 ms)\n" : "\n");
    out << "  unrelated, by name              " << bench::Spread(unrelated) << "\n";
    // The window: compared, filled and shown, as after the chooser's OK.
    std::vector<double> window;
    bench::AnsweringDialogs dialogs;
    for (int r = 0; r < rounds; ++r) {
        // A new window each round; Compare, show and the events that follow are timed together.
        TCompareForm form(db, dialogs);
        window.push_back(bench::Time([&] {
            bench::Expect(form.Compare(1, 2), QStringLiteral("the window compares"));
            form.show();
            QApplication::processEvents();
        }));
    }
    out << "  the window, shown               " << bench::Spread(window)
        << (scale == 1 ? " (limit 1000 ms)\n" : "\n");
    std::vector<double> audit, early;
    qsizetype findings = 0;
    for (int r = 0; r < rounds; ++r) {
        // The number of findings from the last round is printed.
        audit.push_back(bench::Time([&] { findings = AuditCount(db, 1, CountTables::Saved).size(); }));
        early.push_back(bench::Time([&] { ComputeEarlySizing(db, 1, CountTables::Saved); }));
    }
    out << "  audit of the count (" << findings << " findings)  " << bench::Spread(audit)
        << (scale == 1 ? " (limit 200 ms)\n" : "\n");
    out << "  early sizing of the count       " << bench::Spread(early) << "\n";
    std::vector<double> trees;
    // The two trees of count 1 alone, printed as part of the audit and sizing times.
    for (int r = 0; r < rounds; ++r)
        trees.push_back(bench::Time([&] {
            SavedTransactionTree(db, 1);
            SavedFileTree(db, 1);
        }));
    out << "  of which the trees of one count  " << bench::Spread(trees) << "\n";
    out << "  peak memory " << bench::PeakMemoryMiB() << " MiB\n";
    return 0;
}
