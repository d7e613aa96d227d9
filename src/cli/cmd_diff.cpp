// Two saved counts compared: what changed and how many function points it
// moved.

#include "analysis/comparisonreport.h"
#include "analysis/countcomparison.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "counting/codes.h"
#include "store/apperror.h"
#include "store/database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPageSize>

namespace qm::cli {

namespace {

QJsonArray Strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonObject CountJson(const ComparedCount &c)
{
    QJsonArray characteristics;
    for (int v : c.characteristics)
        characteristics.append(v);
    return {{QStringLiteral("number"), ExtIdText(c.extId)},
            {QStringLiteral("description"), c.name},
            {QStringLiteral("system"), c.system.trimmed()},
            {QStringLiteral("type"), CountTypeText(c.type)},
            {QStringLiteral("characteristics"), characteristics},
            {QStringLiteral("vafAfter"), QString::number(c.vaf, 'f', 2)},
            {QStringLiteral("vafBefore"), QString::number(c.oldVaf, 'f', 2)},
            {QStringLiteral("totals"), TotalsJson(c.totals)}};
}

// An absent side becomes JSON null, so every item object still has both "before" and "after" keys.
// The type text comes from FileTypeText for File items and from TransTypeText for every other
// kind.
QJsonValue SideJson(const std::optional<CompareSide> &side, CompareKind kind)
{
    if (!side)
        return QJsonValue();
    const CompareSide &s = *side;
    QJsonObject o{{QStringLiteral("tag"), s.tag},
                  {QStringLiteral("name"), s.name},
                  {QStringLiteral("groups"), Strings(s.groups)},
                  {QStringLiteral("type"), kind == CompareKind::File ? FileTypeText(s.type) : TransTypeText(s.type)}};
    // Group items stop at tag, name, groups and type. Only File items and the remaining kinds get
    // complexity, function points and their counting fields.
    if (kind == CompareKind::Group)
        return o;
    o.insert(QStringLiteral("changeType"), ChangeTypeText(s.changeType));
    o.insert(QStringLiteral("complexity"), ComplexityText(s.complexity));
    o.insert(QStringLiteral("functionPoints"), s.fpVal);
    if (kind == CompareKind::File) {
        o.insert(QStringLiteral("rets"), s.rets);
        o.insert(QStringLiteral("dets"), s.dets);
    } else {
        o.insert(QStringLiteral("inputDets"), s.inDets);
        o.insert(QStringLiteral("inputFtrs"), s.inFtrs);
        o.insert(QStringLiteral("outputDets"), s.outDets);
        o.insert(QStringLiteral("outputFtrs"), s.outFtrs);
        o.insert(QStringLiteral("inputFiles"), Strings(s.inFiles));
        o.insert(QStringLiteral("outputFiles"), Strings(s.outFiles));
    }
    return o;
}

// Assembles the whole comparison document. Each function type's difference is after minus before,
// so before 12 and after 15 gives 3, and a decrease gives a negative number.
QJsonObject ComparisonJson(const CountComparison &c)
{
    QJsonArray types;
    for (const CompareTypeTotals &t : c.types)
        types.append(QJsonObject{{QStringLiteral("type"), t.functionType},
                                 {QStringLiteral("added"), t.added},
                                 {QStringLiteral("removed"), t.removed},
                                 {QStringLiteral("changed"), t.changed},
                                 {QStringLiteral("before"), t.before},
                                 {QStringLiteral("after"), t.after},
                                 {QStringLiteral("difference"), t.after - t.before}});
    QJsonArray characteristics;
    const QStringList captions = CharacteristicCaptions();
    // The changed characteristics are 1-based numbers, so number 3 reads the caption and both
    // values at index 2.
    for (int i : c.changedCharacteristics)
        characteristics.append(QJsonObject{{QStringLiteral("number"), i},
                                           {QStringLiteral("name"), captions.value(i - 1)},
                                           {QStringLiteral("before"), c.before.characteristics[size_t(i - 1)]},
                                           {QStringLiteral("after"), c.after.characteristics[size_t(i - 1)]}});
    QJsonArray items;
    for (const ComparedItem &item : c.items) {
        QJsonArray changes;
        for (const CompareField &f : item.changes)
            changes.append(QJsonObject{{QStringLiteral("field"), f.field},
                                       {QStringLiteral("before"), f.before},
                                       {QStringLiteral("after"), f.after}});
        // Status and kind are lowercased for the JSON, unlike the text output.
        items.append(QJsonObject{{QStringLiteral("status"), CompareStatusText(item.status).toLower()},
                                 {QStringLiteral("kind"), CompareKindText(item.kind).toLower()},
                                 {QStringLiteral("functionType"), item.functionType()},
                                 {QStringLiteral("parent"), item.parent},
                                 {QStringLiteral("before"), SideJson(item.before, item.kind)},
                                 {QStringLiteral("after"), SideJson(item.after, item.kind)},
                                 {QStringLiteral("changes"), changes}});
    }
    // "matching" is "tag" for ByTag and "name" for any other matching.
    return {{QStringLiteral("before"), CountJson(c.before)},
            {QStringLiteral("after"), CountJson(c.after)},
            {QStringLiteral("matching"), c.matching == CompareMatching::ByTag ? QStringLiteral("tag") : QStringLiteral("name")},
            {QStringLiteral("matchingText"), c.matchingText},
            {QStringLiteral("ambiguities"), Strings(c.ambiguities)},
            {QStringLiteral("equal"), c.equal()},
            {QStringLiteral("differences"), c.differences()},
            {QStringLiteral("functionTypes"), types},
            {QStringLiteral("changedCharacteristics"), characteristics},
            {QStringLiteral("items"), items}};
}

} // namespace

// Exactly two positional words are read, the "before" count first and the "after" count second.
// --json and --all are only tested with has(); -o, --output and --paper are read as values.
int RunDiff(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("diff"), words,
                    {{QStringLiteral("--json"), QStringLiteral("--all")},
                     {QStringLiteral("-o"), QStringLiteral("--output"), QStringLiteral("--paper")},
                     2,
                     2});
    // -o takes precedence over --output; with neither given the result is empty, and the
    // comparison is printed as text or JSON instead of a PDF.
    const QString output = args.value(QStringLiteral("-o"), args.value(QStringLiteral("--output")));
    const QPageSize paper = PaperOption(args.value(QStringLiteral("--paper"), QStringLiteral("a4")));
    const QString folder = DatabaseFolder(db);
    // "-" stands for standard output, so only a real path is checked against the database folder.
    if (!output.isEmpty() && output != QLatin1String("-"))
        RefuseDatabaseTarget(output, folder);

    Session session(folder);
    CountComparison c;
    {
        // Both counts as they stand at one moment, whatever another program
        // saves meanwhile; the snapshot ends before anything is printed.
        const ReadTransaction snapshot(session.db());
        // Both arguments are resolved inside the snapshot, so the ids and the comparison come from
        // the same state of the database.
        const CountRow before = session.ResolveArgument(args.positional().at(0));
        const CountRow after = session.ResolveArgument(args.positional().at(1));
        try {
            // A store error is rethrown through ThrowStoreFailure with a message saying the
            // comparison failed.
            c = CompareCounts(session.db(), before.id, after.id);
        } catch (const AppError &e) {
            ThrowStoreFailure(QStringLiteral("The counts could not be compared"), e.message());
        }
    }
    // The exit code only tells whether the counts are equal: ExitOk when they are, ExitRefused
    // when anything differs. It is fixed before any output and returned on the PDF path and on the
    // text and JSON paths alike.
    const int result = c.equal() ? ExitOk : ExitRefused;
    const bool all = args.has(QStringLiteral("--all"));
    // A PDF is written whenever an output is given, so --json is ignored in that case.
    if (!output.isEmpty()) {
        // The same layout is given to the report and to WriteReportPdf, so the pages are drawn on
        // the paper they were laid out for.
        const QPageLayout layout = report::ReportPageLayout(paper);
        TComparisonReport report(c, all, layout);
        const QList<report::ReportPage> pages = report.LayoutAll();
        SavePdf(
            output, folder,
            [&](QIODevice *device) { return report::WriteReportPdf(device, layout, report.ReportTitle(), pages); },
            int(pages.size()), QStringLiteral("comparison"), QStringLiteral("Comparison"));
        return result;
    }
    if (args.has(QStringLiteral("--json")))
        PrintJson(ComparisonJson(c));
    else
        Print(ComparisonText(c, all));
    return result;
}

} // namespace qm::cli
