// The commands that read counts: list, show and check.

#include "analysis/countaudit.h"
#include "analysis/countfigures.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "counting/codes.h"
#include "model/counttree.h"
#include "store/apperror.h"
#include "store/countcheck.h"
#include "store/database.h"
#include "store/repositorycopy.h"
#include "store/schema.h"
#include "store/serverlocation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qm::cli {

// Gives each of the six total figures its JSON key; the text view prints the same figures in
// ShowText.
QJsonObject TotalsJson(const CountTotalFigures &t)
{
    return {{QStringLiteral("unadjusted"), t.unadjusted},
            {QStringLiteral("addedChanged"), t.addedChanged},
            {QStringLiteral("adjustedAddedChanged"), t.adjustedAddedChanged},
            {QStringLiteral("deleted"), t.deleted},
            {QStringLiteral("adjustedDeleted"), t.adjustedDeleted},
            {QStringLiteral("totalAdjusted"), t.totalAdjusted}};
}

void PrintJson(const QJsonValue &value)
{
    // An array is written as an array document and every other value as an object, so a non-object
    // scalar would print as an empty object.
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    PrintBytes(doc.toJson(QJsonDocument::Indented));
}

namespace {

QString Padded(const QString &text, int width)
{
    // Padding only: leftJustified does not cut longer text, so a long value pushes the later
    // columns to the right.
    return text.leftJustified(width);
}

QString Number(qint64 value, int width)
{
    // Right-aligns a figure; a number wider than the column is printed whole.
    return QString::number(value).rightJustified(width);
}

QJsonValue NumberOf(const QHash<int, qint64> &extIds, int id)
{
    // A parent id of 0 means the count has none, and a parent missing from the map also gives
    // null; in the text listing a null prints as an empty column.
    return id != 0 && extIds.contains(id) ? QJsonValue(ExtIdText(extIds.value(id))) : QJsonValue();
}

} // namespace

void Print(const QString &text)
{
    // Text goes out as UTF-8, whatever the terminal's locale.
    PrintBytes(text.toUtf8());
}

void PrintBytes(const QByteArray &bytes)
{
    // A short write or a set error flag on stdout ends the command with a failure exit, so a
    // closed pipe or full disk is reported instead of leaving output cut short without notice.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) || std::ferror(stdout))
        throw CliError{ExitFailure, StandardOutputFailure(errno)};
}

QString StandardOutputFailure(int error)
{
    // The system's message for the error number is decoded from the local 8-bit encoding.
    return QStringLiteral("Cannot write to standard output: %1. The output is incomplete.")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

int RunInit(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("init"), words, {{}, {}, 0, 0});
    // Only a server location is accepted; a folder gets a usage error, because init has nothing to
    // do there.
    if (!IsServerLocation(db))
        throw CliError{ExitUsage, QStringLiteral("init prepares a server database: give it with --db "
                                                 "postgresql://host:port/database. A folder gets its database "
                                                 "when Quillmark first starts.")};
    Database server(QStringLiteral("QMCLI_INIT"));
    try {
        server.openServer(db);
        CreateServerSchema(server);
    } catch (const StoreError &e) {
        // Any store failure while connecting or creating the schema becomes a failure exit with
        // the store's own message.
        throw CliError{ExitFailure, e.message()};
    }
    Print(QStringLiteral("%1 is now a Quillmark repository (schema version %2).\n")
              .arg(server.serverLocation())
              .arg(kServerSchemaVersion));
    return ExitOk;
}

// The --db location is ignored: both ends come from --from and --to.
int RunCopy(const QString &, const QStringList &words)
{
    const Args args(QStringLiteral("copy"), words,
                    {{QStringLiteral("--merge")}, {QStringLiteral("--from"), QStringLiteral("--to")}, 0, 0});
    const QString from = args.value(QStringLiteral("--from"));
    const QString to = args.value(QStringLiteral("--to"));
    if (from.isEmpty() || to.isEmpty())
        throw CliError{ExitUsage, QStringLiteral("copy needs --from LOCATION and --to LOCATION.")};
    const auto same = [](const QString &a, const QString &b) {
        // Server locations are compared as written; folders by canonical path, so two spellings of
        // one existing folder count as the same.
        return IsServerLocation(a) ? a == b : QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    };
    // A server and a folder are never the same location, so only two of one kind are compared.
    if (IsServerLocation(from) == IsServerLocation(to) && same(from, to))
        throw CliError{ExitUsage, QStringLiteral("copy needs two different locations.")};
    Database source(QStringLiteral("QMCLI_FROM"));
    Database target(QStringLiteral("QMCLI_TO"));
    OpenLocation(source, from, false);
    OpenLocation(target, to, true);
    RepositoryCopyResult result;
    try {
        // Without --merge the target must be empty; with it the counts are merged in, and any
        // count renamed on the way is reported below.
        result = CopyRepository(source, target, args.has(QStringLiteral("--merge")) ? CopyMode::Merge : CopyMode::IntoEmpty);
    } catch (const StoreError &e) {
        throw CliError{ExitFailure, e.message()};
    }
    QString text;
    for (const QString &renamed : result.renamed)
        text += QStringLiteral("Renamed: %1\n").arg(renamed);
    text += QStringLiteral("Copied %1 count(s) from %2 to %3.\n")
                .arg(result.counts)
                .arg(LocationWithoutPassword(from), LocationWithoutPassword(to));
    Print(text);
    return ExitOk;
}

int RunList(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("list"), words, {{QStringLiteral("--json")}, {}, 0, 0});
    Session session(DatabaseFolder(db));
    const QList<CountRow> counts = session.Counts();
    // The row-id-to-number map is filled from every count before any output, so a parent is found
    // even when it is listed after the count derived from it.
    QHash<int, qint64> extIds;
    for (const CountRow &c : counts)
        extIds.insert(c.id, c.extId);

    if (args.has(QStringLiteral("--json"))) {
        QJsonArray out;
        for (const CountRow &c : counts)
            out.append(QJsonObject{{QStringLiteral("number"), ExtIdText(c.extId)},
                                   {QStringLiteral("system"), c.system.trimmed()},
                                   {QStringLiteral("type"), CountTypeText(c.type)},
                                   {QStringLiteral("status"), StatusText(c.status)},
                                   {QStringLiteral("description"), c.description},
                                   {QStringLiteral("adjustedFP"), c.adjustedTotal},
                                   {QStringLiteral("derivedFrom"), NumberOf(extIds, c.parentId)}});
        PrintJson(out);
        return ExitOk;
    }
    // The header uses the same column widths as the rows: "Adj. FP" is 7 characters, matching the
    // 7-wide figure column.
    QString text = QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                       .arg(Padded(QStringLiteral("Number"), 9), Padded(QStringLiteral("System"), 9),
                            Padded(QStringLiteral("Type"), 11), Padded(QStringLiteral("Status"), 9),
                            QStringLiteral("Adj. FP"), Padded(QStringLiteral("From"), 9),
                            QStringLiteral("Description"));
    for (const CountRow &c : counts)
        text += QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                    .arg(ExtIdText(c.extId), Padded(c.system.trimmed(), 9), Padded(CountTypeText(c.type), 11),
                         Padded(StatusText(c.status), 9), Number(c.adjustedTotal, 7),
                         Padded(NumberOf(extIds, c.parentId).toString(), 9), c.description);
    Print(text);
    return ExitOk;
}

namespace {

// Everything show prints for one count, gathered under a single read snapshot and formatted
// afterwards.
struct ShownCount
{
    CountRow row;
    QString parent;
    QString notes;
    Characteristics characteristics{};
    CountFigures figures;
    EarlySizing early;
};

// Read where the count is saved: showing writes nothing, not even a working
// copy, so it also works on a database this user may only read.
ShownCount ReadShown(Session &session, const CountRow &row, SummaryMode mode, int level)
{
    ShownCount shown;
    shown.row = row;
    Database &db = session.db();
    QStringList columns;
    // Builds the characteristic column list from CharacteristicCount: with 3 it would read "SELECT
    // Notes, VAF_1, VAF_2, VAF_3 FROM CCounts WHERE Id = ?".
    for (int i = 1; i <= CharacteristicCount; ++i)
        columns << QStringLiteral("VAF_%1").arg(i);
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT Notes, %1 FROM CCounts WHERE Id = ?").arg(columns.join(QStringLiteral(", "))), {row.id});
    // If the row is not found, the notes stay empty and every characteristic stays 0 from the
    // value-initialised array.
    if (q.next()) {
        shown.notes = q.value(0).toString();
        for (int i = 0; i < CharacteristicCount; ++i)
            shown.characteristics[size_t(i)] = q.value(1 + i).toInt();
    }
    // A parent id of 0 means none; a parent whose row is gone yields an invalid value, and the
    // parent is then shown as none.
    if (row.parentId != 0) {
        const QVariant ext = db.scalar(QStringLiteral("SELECT Ext_Id FROM CCounts WHERE Id = ?"), {row.parentId});
        shown.parent = ext.isValid() ? ExtIdText(ext.toLongLong()) : QString();
    }
    // Figures and trees come from the saved tables, never from a working copy.
    shown.figures = ComputeCountFigures(db, row.id, mode, level, SavedTransactionTree(db, row.id),
                                        SavedFileTree(db, row.id), CountTables::Saved);
    shown.early = ComputeEarlySizing(db, row.id, CountTables::Saved);
    return shown;
}

QJsonObject EarlySizingJson(const EarlySizing &e)
{
    // The member-function pointer lets one lambda take the same estimate (indicative or estimated)
    // from the added/changed part, the deleted part and their total.
    const auto parts = [&e](qint64 (EarlySizePart::*figure)() const) {
        return QJsonObject{{QStringLiteral("addedChanged"), (e.addedChanged.*figure)()},
                           {QStringLiteral("deleted"), (e.deleted.*figure)()},
                           {QStringLiteral("total"), (e.total().*figure)()}};
    };
    // The function counts by type are those of the whole count, added/changed and deleted
    // together.
    const EarlySizePart all = e.total();
    return {{QStringLiteral("indicative"), parts(&EarlySizePart::indicative)},
            {QStringLiteral("estimated"), parts(&EarlySizePart::estimated)},
            {QStringLiteral("detailed"),
             QJsonObject{{QStringLiteral("addedChanged"), e.detailedAddedChanged},
                         {QStringLiteral("deleted"), e.detailedDeleted},
                         {QStringLiteral("total"), e.detailed()}}},
            {QStringLiteral("detailedToIndicative"), e.indicativeRatio()},
            {QStringLiteral("detailedToEstimated"), e.estimatedRatio()},
            {QStringLiteral("functions"),
             QJsonObject{{QStringLiteral("ilf"), all.ilf},
                         {QStringLiteral("eif"), all.eif},
                         {QStringLiteral("ei"), all.ei},
                         {QStringLiteral("eo"), all.eo},
                         {QStringLiteral("eq"), all.eq}}}};
}

// The early estimates beside the detailed total; an enhancement count's
// in the parts of its totals.
QString EarlySizingText(const EarlySizing &e)
{
    QString text = QStringLiteral("\nEarly sizing\n");
    // An enhancement count gets three columns, added/changed, deleted and total; any other count
    // gets its total only.
    if (e.enhancement) {
        text += QStringLiteral("  %1 %2 %3 %4\n")
                    .arg(QString().leftJustified(34), QStringLiteral("Added+Changed"), QStringLiteral("Deleted"),
                         QStringLiteral("  Total"));
        // The widths 13, 7 and 7 equal the header captions "Added+Changed", "Deleted" and "
        // Total", so figures line up under them.
        const auto row = [&](const QString &caption, qint64 a, qint64 d, qint64 t) {
            text += QStringLiteral("  %1 %2 %3 %4\n")
                        .arg(caption.leftJustified(34))
                        .arg(a, 13)
                        .arg(d, 7)
                        .arg(t, 7);
        };
        row(QStringLiteral("Indicative (35 x ILF + 15 x EIF)"), e.addedChanged.indicative(), e.deleted.indicative(),
            e.total().indicative());
        row(QStringLiteral("Estimated (Low files, Avg. trans.)"), e.addedChanged.estimated(), e.deleted.estimated(),
            e.total().estimated());
        row(QStringLiteral("Detailed unadjusted"), e.detailedAddedChanged, e.detailedDeleted, e.detailed());
    } else {
        text += QStringLiteral("  %1 %2\n").arg(QStringLiteral("Indicative (35 x ILF + 15 x EIF)").leftJustified(34)).arg(e.total().indicative(), 7);
        text += QStringLiteral("  %1 %2\n").arg(QStringLiteral("Estimated (Low files, Avg. trans.)").leftJustified(34)).arg(e.total().estimated(), 7);
        text += QStringLiteral("  %1 %2\n").arg(QStringLiteral("Detailed unadjusted").leftJustified(34)).arg(e.detailed(), 7);
    }
    // Under the totals: an enhancement's stand in the last of three columns.
    const int width = e.enhancement ? 13 + 1 + 7 + 1 + 7 : 7;
    text += QStringLiteral("  %1 %2\n  %3 %4\n")
                .arg(QStringLiteral("Detailed / indicative").leftJustified(34), EarlySizingRatio(e.indicativeRatio()).rightJustified(width),
                     QStringLiteral("Detailed / estimated").leftJustified(34), EarlySizingRatio(e.estimatedRatio()).rightJustified(width));
    return text;
}

QJsonObject ShowJson(const ShownCount &s)
{
    const CountFigures &f = s.figures;
    QJsonArray characteristics;
    const QStringList captions = CharacteristicCaptions();
    for (int i = 0; i < CharacteristicCount; ++i)
        characteristics.append(
            QJsonObject{{QStringLiteral("name"), captions.value(i)}, {QStringLiteral("value"), s.characteristics[size_t(i)]}});
    QJsonArray columns;
    for (const QString &c : SummaryColumnCaptions(f.mode, true))
        columns.append(c);
    QJsonArray rows;
    // The summary is given twice: as the sorted display rows with their column captions, and as
    // the raw entries with numeric figures.
    for (const QStringList &cells : SortedSummaryRows(f.mode, f.entries, true))
        rows.append(QJsonArray::fromStringList(cells));
    QJsonArray entries;
    for (const SummaryEntry &e : f.entries)
        entries.append(QJsonObject{{QStringLiteral("category"), e.category},
                                   {QStringLiteral("type"), e.type},
                                   {QStringLiteral("changeType"), e.changeType},
                                   {QStringLiteral("description"), e.description},
                                   {QStringLiteral("depth"), e.depth},
                                   {QStringLiteral("count"), e.itemCount},
                                   {QStringLiteral("unadjustedFP"), qint64(e.unadjusted)},
                                   {QStringLiteral("adjustedFP"), e.adjusted}});
    const CountTotalFigures &t = f.totals;
    return QJsonObject{
        {QStringLiteral("number"), ExtIdText(s.row.extId)},
        {QStringLiteral("description"), s.row.description},
        {QStringLiteral("system"), s.row.system.trimmed()},
        {QStringLiteral("type"), CountTypeText(s.row.type)},
        {QStringLiteral("status"), StatusText(s.row.status)},
        {QStringLiteral("created"), s.row.created},
        {QStringLiteral("createdBy"), s.row.createdBy},
        {QStringLiteral("updated"), s.row.updated},
        {QStringLiteral("derivedFrom"), s.parent.isEmpty() ? QJsonValue() : QJsonValue(s.parent)},
        {QStringLiteral("notes"), s.notes.trimmed()},
        {QStringLiteral("characteristics"), characteristics},
        {QStringLiteral("vafAfter"), QString::number(f.vafAfter, 'f', 2)},
        {QStringLiteral("vafBefore"), QString::number(f.vafBefore, 'f', 2)},
        {QStringLiteral("totals"), TotalsJson(t)},
        {QStringLiteral("earlySizing"), EarlySizingJson(s.early)},
        {QStringLiteral("summary"),
         QJsonObject{{QStringLiteral("mode"), int(f.mode)},
                     {QStringLiteral("level"), f.level},
                     {QStringLiteral("caption"), SummaryGroupCaption(f.mode, f.level)},
                     {QStringLiteral("columns"), columns},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("entries"), entries}}},
    };
}

QString SummaryTableText(const CountFigures &f)
{
    const QStringList captions = SummaryColumnCaptions(f.mode, true);
    const QList<QStringList> rows = SortedSummaryRows(f.mode, f.entries, true);
    // Each column is as wide as its widest cell or caption.
    QList<int> widths;
    for (const QString &c : captions)
        widths << int(c.size());
    for (const QStringList &r : rows)
        for (int i = 0; i < r.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], int(r[i].size()));
    // The last three columns are right-aligned and the earlier ones left-aligned: with 5 captions,
    // columns 0 and 1 are text and 2 to 4 are figures.
    const qsizetype figures = captions.size() - 3;
    const auto line = [&](const QStringList &cells) {
        QStringList parts;
        // Cells beyond the caption count are dropped, since there is no width for them.
        for (int i = 0; i < cells.size() && i < widths.size(); ++i)
            parts << (i < figures ? cells[i].leftJustified(widths[i]) : cells[i].rightJustified(widths[i]));
        // Trimming drops the padding at the line's end before the two-space indent is added.
        return QStringLiteral("  ") + parts.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    };
    QString text = line(captions);
    for (const QStringList &r : rows)
        text += line(r);
    return text;
}

QString ShowText(const ShownCount &s)
{
    const CountFigures &f = s.figures;
    const CountTotalFigures &t = f.totals;
    QString text = QStringLiteral("Count %1: %2\n").arg(ExtIdText(s.row.extId), s.row.description);
    // Captions with their colon are padded to 14, so every value starts at column 17.
    const auto field = [&text](const QString &caption, const QString &value) {
        text += QStringLiteral("  %1 %2\n").arg((caption + QLatin1Char(':')).leftJustified(14), value);
    };
    field(QStringLiteral("System"), s.row.system.trimmed());
    field(QStringLiteral("Type"), CountTypeText(s.row.type));
    // The Status line is left out when the status has no text.
    if (!StatusText(s.row.status).isEmpty())
        field(QStringLiteral("Status"), StatusText(s.row.status));
    field(QStringLiteral("Created"), s.row.created + (s.row.createdBy.isEmpty() ? QString() : QStringLiteral(" by ") + s.row.createdBy));
    field(QStringLiteral("Updated"), s.row.updated);
    if (!s.parent.isEmpty())
        field(QStringLiteral("Derived from"), s.parent);
    if (!s.notes.trimmed().isEmpty())
        field(QStringLiteral("Notes"), s.notes.trimmed().replace(QLatin1Char('\n'), QStringLiteral("\n                 ")));

    text += QStringLiteral("\nGeneral system characteristics\n");
    const QStringList captions = CharacteristicCaptions();
    for (int i = 0; i < CharacteristicCount; ++i)
        text += QStringLiteral("  %1 %2\n").arg(captions.value(i).leftJustified(34)).arg(s.characteristics[size_t(i)]);
    const QString after = QString::number(f.vafAfter, 'f', 2);
    const QString before = QString::number(f.vafBefore, 'f', 2);
    text += QStringLiteral("  %1 %2\n  %3 %4\n").arg(caption::VafAfter.leftJustified(34), after,
                                                       caption::VafBefore.leftJustified(34), before);

    text += QStringLiteral("\nTotals\n");
    // One width fits the widest of the three figures: an unadjusted 250 and an adjusted 1234 give
    // w = 4, so all totals right-align.
    const int w = int(std::max({QString::number(t.unadjusted).size(), QString::number(t.totalAdjusted).size(),
                                QString::number(t.adjustedAddedChanged).size()}));
    const auto total = [&](const QString &caption, qint64 value, const QString &factor, qint64 adjusted) {
        text += QStringLiteral("  %1 %2").arg(caption.leftJustified(30), Number(value, w));
        // Without a factor only the figure is printed; with one, the line adds the factor and the
        // adjusted result.
        if (!factor.isEmpty())
            text += QStringLiteral(" %1 %2 %3 %4").arg(caption::Times, factor, caption::Equals, Number(adjusted, w));
        text += QLatin1Char('\n');
    };
    total(caption::TotalUnadjusted, t.unadjusted, {}, 0);
    // Added/changed functions are adjusted by the after factor and deleted ones by the before
    // factor.
    total(caption::TotalAddedChanged, t.addedChanged, after, t.adjustedAddedChanged);
    total(caption::TotalDeleted, t.deleted, before, t.adjustedDeleted);
    total(caption::TotalAdjusted, t.totalAdjusted, {}, 0);
    text += EarlySizingText(s.early);

    text += QStringLiteral("\n%1\n").arg(SummaryGroupCaption(f.mode, f.level));
    text += SummaryTableText(f);
    return text;
}

} // namespace

int RunShow(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("show"), words,
                    {{QStringLiteral("--json")}, {QStringLiteral("--mode"), QStringLiteral("--level")}, 1, 1});
    // The mode defaults to 0 and must lie from 0 to kSummaryModeCount - 1; the level defaults to
    // the lowest allowed.
    const auto mode = SummaryMode(args.number(QStringLiteral("--mode"), 0, 0, kSummaryModeCount - 1));
    const int level = int(args.number(QStringLiteral("--level"), kSummaryMinLevel, kSummaryMinLevel, kSummaryMaxLevel));
    Session session(DatabaseFolder(db));
    ShownCount shown;
    {
        // One snapshot for every read; it ends before anything is printed,
        // so a slow reader of the output never holds up a writer.
        const ReadTransaction snapshot(session.db());
        shown = ReadShown(session, session.Resolve(args.positional().first()), mode, level);
    }
    // An abandoned summary ends the command with nothing printed; an overflow only warns on stderr
    // and the count is still shown.
    if (shown.figures.abandoned)
        throw CliError{ExitRefused, kSummaryOverflowMessage};
    if (shown.figures.overflow)
        std::fprintf(stderr, "%s\n", qPrintable(kSummaryOverflowMessage));
    if (args.has(QStringLiteral("--json")))
        PrintJson(ShowJson(shown));
    else
        Print(ShowText(shown));
    return ExitOk;
}

int RunAudit(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("audit"), words, {{QStringLiteral("--json")}, {}, 1, 1});
    Session session(DatabaseFolder(db));
    CountRow row;
    QList<AuditFinding> findings;
    {
        const ReadTransaction snapshot(session.db());
        row = session.ResolveArgument(args.positional().first());
        try {
            findings = AuditCount(session.db(), row.id, CountTables::Saved);
        } catch (const AppError &e) {
            ThrowStoreFailure(QStringLiteral("Cannot read count %1").arg(ExtIdText(row.extId)), e.message());
        }
    }
    // Each finding names a file or a transaction, and its tag is written the way that kind of item
    // is written.
    const auto itemText = [](const AuditFinding &f) { return f.file ? FileTagText(f.tag) : TransTagText(f.tag); };
    if (args.has(QStringLiteral("--json"))) {
        QJsonArray list;
        for (const AuditFinding &f : findings)
            list.append(QJsonObject{{QStringLiteral("rule"), f.rule},
                                    {QStringLiteral("severity"), AuditSeverityText(f.severity)},
                                    {QStringLiteral("item"), itemText(f)},
                                    {QStringLiteral("text"), f.text}});
        PrintJson(QJsonObject{{QStringLiteral("count"), ExtIdText(row.extId)}, {QStringLiteral("findings"), list}});
    } else {
        QString text = QStringLiteral("Audit of %1 %2\n").arg(ExtIdText(row.extId), row.description);
        int warnings = 0;
        for (const AuditFinding &f : findings) {
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(f.rule, AuditSeverityText(f.severity).leftJustified(7), itemText(f), f.text);
            // Adds 1 for each warning; every other finding counts as a note.
            warnings += f.severity == AuditSeverity::Warning;
        }
        text += findings.isEmpty() ? QStringLiteral("Nothing found.\n")
                                   : QStringLiteral("%1 warning(s), %2 note(s).\n").arg(warnings).arg(findings.size() - warnings);
        Print(text);
    }
    // Any finding ends the audit with the refused exit code, so a script can tell a clean count by
    // its status alone.
    return findings.isEmpty() ? ExitOk : ExitRefused;
}

int RunCheck(const QString &db, const QStringList &words)
{
    const Args args(QStringLiteral("check"), words, {{QStringLiteral("--json")}, {}, 0, 0});
    // The check reads a damaged database too: reporting it is its purpose.
    Session session(DatabaseFolder(db), 30000, Session::Schema::MayBeDamaged);
    CheckResult result;
    QHash<int, CountRow> counts;
    try {
        result = CheckDatabase(session.db());
        // Counts are loaded only when the schema has no problems; otherwise the map stays empty
        // and problems name counts by row id.
        if (session.schemaProblems().isEmpty())
            for (const CountRow &c : session.Counts())
                counts.insert(c.id, c);
    } catch (const AppError &e) {
        ThrowStoreFailure(QStringLiteral("The check could not read the database"), e.message());
    }
    const auto countText = [&counts](int id) {
        if (id == 0)
            return QString();
        // A count without its number is named by its row.
        const qint64 extId = counts.value(id).extId;
        // A count whose number is not positive is named by its row, as in "Id 7".
        return extId > 0 ? ExtIdText(extId) : QStringLiteral("Id %1").arg(id);
    };
    if (args.has(QStringLiteral("--json"))) {
        QJsonArray problems;
        for (const CheckProblem &p : result.problems)
            problems.append(QJsonObject{{QStringLiteral("count"), p.countId == 0 ? QJsonValue() : QJsonValue(countText(p.countId))},
                                        {QStringLiteral("problem"), p.text}});
        PrintJson(QJsonObject{{QStringLiteral("integrity"), result.integrityOk ? QStringLiteral("ok") : QStringLiteral("failed")},
                              {QStringLiteral("countsChecked"), result.countsChecked},
                              {QStringLiteral("problems"), problems}});
    } else {
        QString text = QStringLiteral("Integrity check: %1\n")
                           .arg(result.integrityOk ? QStringLiteral("ok") : QStringLiteral("FAILED"));
        for (const CheckProblem &p : result.problems)
            text += p.countId == 0 ? p.text + QLatin1Char('\n')
                                   : QStringLiteral("%1 %2: %3\n").arg(countText(p.countId), counts.value(p.countId).description, p.text);
        text += QStringLiteral("%1 counts checked, %2 problems found.\n").arg(result.countsChecked).arg(result.problems.size());
        Print(text);
    }
    // Any problem ends the check with the refused exit code.
    return result.problems.isEmpty() ? ExitOk : ExitRefused;
}

} // namespace qm::cli
