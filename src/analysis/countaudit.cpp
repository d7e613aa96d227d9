/*
 * Two analyses of one count, read directly from its tables, saved or not. Early sizing counts
 * added or changed and deleted files and transactions by kind, estimates a size from fixed
 * weights, and compares that estimate with the detailed function points. The audit loads every
 * transaction, file and link, checks them against rules QA01 to QA09, and returns the findings
 * sorted by rule and then by item name.
 */
#include "analysis/countaudit.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "store/collation.h"
#include "store/database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

// Saved tables carry a 'C' prefix; e.g. "Files" becomes "CFiles".
QString Table(CountTables tables, const QString &name)
{
    return tables == CountTables::Saved ? QLatin1Char('C') + name : name;
}

// Only added, modified and deleted items enter the early counts. Items with any other change type
// are still summed but not counted.
bool Counts(const QString &changeType)
{
    return changeType == code::ChangeAdded || changeType == code::ChangeModified || changeType == code::ChangeDeleted;
}

} // namespace

// 35 per internal file and 15 per external file; transactions are not included. E.g. 4 and 2 give
// 170. Values are widened to 64 bits before multiplying.
qint64 EarlySizePart::indicative() const
{
    return 35 * qint64(ilf) + 15 * qint64(eif);
}

// Files use the rules' Low weights and transactions use the Average weights, each multiplied by
// the number of items of that kind.
qint64 EarlySizePart::estimated() const
{
    return qint64(ilf) * FileWeight(Low, code::FileInternal) + qint64(eif) * FileWeight(Low, code::FileExternal)
           + qint64(ei) * TransWeight(Average, code::TransInput) + qint64(eo) * TransWeight(Average, code::TransOutput)
           + qint64(eq) * TransWeight(Average, code::TransInquiry);
}

void EarlySizePart::add(const EarlySizePart &other)
{
    ilf += other.ilf;
    eif += other.eif;
    ei += other.ei;
    eo += other.eo;
    eq += other.eq;
}

EarlySizePart EarlySizing::total() const
{
    EarlySizePart all = addedChanged;
    all.add(deleted);
    return all;
}

// Returns 0 instead of dividing by a zero estimate. EarlySizingRatio then shows that 0 as "-".
double EarlySizing::indicativeRatio() const
{
    const qint64 estimate = total().indicative();
    return estimate == 0 ? 0.0 : double(detailed()) / double(estimate);
}

double EarlySizing::estimatedRatio() const
{
    const qint64 estimate = total().estimated();
    return estimate == 0 ? 0.0 : double(detailed()) / double(estimate);
}

EarlySizing ComputeEarlySizing(Database &db, int countId, CountTables tables)
{
    EarlySizing out;
    out.enhancement = db.scalar(QStringLiteral("SELECT Type FROM %1 WHERE Id = ?").arg(Table(tables, QStringLiteral("Counts"))),
                                {countId})
                          .toString()
                      == code::CountEnhancement;
    // The detailed figures are summed as the totals sum them: each item's
    // value rounded, unchanged items and groups left out.
    ChangeSums sums;
    // Group rows among transactions are skipped before summing. Any file whose type is not
    // internal is counted as external, and a transaction of an unlisted type is summed but placed
    // in no bucket.
    const auto read = [&](const QString &table, bool files) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Type, Change_Type, FP_Val FROM %1 WHERE Count_Id = ?")
                                  .arg(Table(tables, table)),
                              {countId});
        while (q.next()) {
            const QString type = q.value(0).toString().trimmed();
            const QString change = q.value(1).toString().trimmed();
            if (!files && type == code::TransGroup)
                continue;
            sums.add(change, false, q.value(2).toDouble());
            if (!Counts(change))
                continue;
            EarlySizePart &part = change == code::ChangeDeleted ? out.deleted : out.addedChanged;
            if (files)
                ++(type == code::FileInternal ? part.ilf : part.eif);
            else if (type == code::TransInput)
                ++part.ei;
            else if (type == code::TransOutput)
                ++part.eo;
            else if (type == code::TransInquiry)
                ++part.eq;
        }
    };
    read(QStringLiteral("Files"), true);
    read(QStringLiteral("Trans"), false);
    out.detailedAddedChanged = sums.added + sums.modified;
    out.detailedDeleted = sums.deleted;
    return out;
}

// estimate selects indicative or estimated. An enhancement shows its split, e.g. "120 + 30 = 150";
// otherwise only the total is shown.
QString EarlySizingFigure(const EarlySizing &s, qint64 (EarlySizePart::*estimate)() const)
{
    const qint64 addedChanged = (s.addedChanged.*estimate)();
    const qint64 deleted = (s.deleted.*estimate)();
    return s.enhancement ? QStringLiteral("%1 + %2 = %3").arg(addedChanged).arg(deleted).arg(addedChanged + deleted)
                         : QString::number(addedChanged + deleted);
}

QString EarlySizingRatio(double ratio)
{
    return ratio == 0.0 ? QStringLiteral("-") : QString::number(ratio, 'f', 2);
}

// Built once. find in AuditCount looks a rule's severity up here by id.
const QList<AuditRule> &AuditRules()
{
    static const QList<AuditRule> rules = {
        {QStringLiteral("QA01"), AuditSeverity::Warning, QStringLiteral("Internal logical file maintained by no external input")},
        {QStringLiteral("QA02"), AuditSeverity::Warning, QStringLiteral("File referenced by no transaction")},
        {QStringLiteral("QA03"), AuditSeverity::Warning, QStringLiteral("Transaction referencing no file")},
        {QStringLiteral("QA04"), AuditSeverity::Warning, QStringLiteral("Transaction side with files but no DETs, or DETs but no file")},
        {QStringLiteral("QA05"), AuditSeverity::Note, QStringLiteral("Two items of one kind with one name")},
        {QStringLiteral("QA06"), AuditSeverity::Note, QStringLiteral("Empty group")},
        {QStringLiteral("QA07"), AuditSeverity::Warning, QStringLiteral("Changed or deleted item in a base count")},
        {QStringLiteral("QA08"), AuditSeverity::Warning, QStringLiteral("Deleted file linked to a transaction that stays")},
        {QStringLiteral("QA09"), AuditSeverity::Warning, QStringLiteral("Stored complexity or value not the rules' own")},
    };
    return rules;
}

QString AuditSeverityText(AuditSeverity severity)
{
    return severity == AuditSeverity::Warning ? QStringLiteral("warning") : QStringLiteral("note");
}

QList<AuditFinding> AuditCount(Database &db, int countId, CountTables tables)
{
    // Used for both transactions and files. Each kind fills only its own fields, and the link
    // counts and flags are set later from the link table.
    struct Item
    {
        qint64 tag = 0;
        QString name, type, change, complexity;
        double fp = 0;
        qint64 owner = 0;
        int inDets = 0, outDets = 0, rets = 0, dets = 0;
        int inFiles = 0, outFiles = 0; // links
        bool fromInput = false;        // a file an external input references
        bool referenced = false;       // a file any transaction references
        bool hasItems = false;         // a group that holds something
    };
    // Any count type other than enhancement is treated as a base count.
    const bool base = db.scalar(QStringLiteral("SELECT Type FROM %1 WHERE Id = ?").arg(Table(tables, QStringLiteral("Counts"))),
                                {countId})
                          .toString()
                      != code::CountEnhancement;
    std::vector<Item> trans, files;
    // These map a tag to its index in the vectors. If a tag appears twice, the later row wins.
    // Both vectors are complete before any index is used.
    QHash<qint64, size_t> transAt, fileAt;
    QSqlQuery t = db.exec(QStringLiteral("SELECT Tag, Description, Type, Change_Type, Complexity, FP_Val, Owner_Tag, "
                                         "Input_Det_Count, Output_Det_Count FROM %1 WHERE Count_Id = ?")
                              .arg(Table(tables, QStringLiteral("Trans"))),
                          {countId});
    while (t.next()) {
        Item i;
        i.tag = t.value(0).toLongLong();
        i.name = t.value(1).toString();
        i.type = t.value(2).toString().trimmed();
        i.change = t.value(3).toString().trimmed();
        i.complexity = t.value(4).toString().trimmed();
        i.fp = t.value(5).toDouble();
        i.owner = t.value(6).toLongLong();
        i.inDets = t.value(7).toInt();
        i.outDets = t.value(8).toInt();
        transAt.insert(i.tag, trans.size());
        trans.push_back(std::move(i));
    }
    QSqlQuery f = db.exec(QStringLiteral("SELECT Tag, Description, Type, Change_Type, Complexity, FP_Val, RET_Count, "
                                         "DET_Count FROM %1 WHERE Count_Id = ?")
                              .arg(Table(tables, QStringLiteral("Files"))),
                          {countId});
    while (f.next()) {
        Item i;
        i.tag = f.value(0).toLongLong();
        i.name = f.value(1).toString();
        i.type = f.value(2).toString().trimmed();
        i.change = f.value(3).toString().trimmed();
        i.complexity = f.value(4).toString().trimmed();
        i.fp = f.value(5).toDouble();
        i.rets = f.value(6).toInt();
        i.dets = f.value(7).toInt();
        fileAt.insert(i.tag, files.size());
        files.push_back(std::move(i));
    }
    // A group is marked as holding something when any transaction names it as owner. Files are
    // never counted as held.
    for (Item &i : trans)
        if (const auto owner = transAt.constFind(i.owner); owner != transAt.cend())
            trans[*owner].hasItems = true;

    QList<AuditFinding> out;
    // Dereferences the find_if result directly, so every rule id passed in must exist in
    // AuditRules.
    const auto find = [&out](const QString &rule, const Item &item, bool file, const QString &text) {
        const AuditRule &r = *std::find_if(AuditRules().cbegin(), AuditRules().cend(),
                                            [&rule](const AuditRule &a) { return a.id == rule; });
        out.append({rule, r.severity, text, file, item.tag});
    };
    const auto transName = [](const Item &i) {
        return QStringLiteral("%1 \"%2\"").arg(TransTypeText(i.type), i.name);
    };
    const auto fileName = [](const Item &i) { return QStringLiteral("%1 file \"%2\"").arg(FileTypeText(i.type), i.name); };

    QSqlQuery l = db.exec(QStringLiteral("SELECT Trans_Tag, File_Tag, Input_Output_Flag FROM %1 WHERE Count_Id = ?")
                              .arg(Table(tables, QStringLiteral("FilesLink"))),
                          {countId});
    // Keyed as "transTag:fileTag", so a pair that is linked more than once yields only one QA08.
    QSet<QString> deletedLinks; // QA08, once a pair
    while (l.next()) {
        const auto ti = transAt.constFind(l.value(0).toLongLong());
        const auto fi = fileAt.constFind(l.value(1).toLongLong());
        // Links whose transaction or file tag is not in this count are ignored.
        if (ti == transAt.cend() || fi == fileAt.cend())
            continue;
        // A link flagged as output adds to outFiles; any other flag adds to inFiles. These counts
        // feed QA03, QA04 and the transaction complexity used by QA09, so this loop must finish
        // before those checks.
        Item &tr = trans[*ti];
        Item &file = files[*fi];
        (l.value(2).toString().trimmed() == code::LinkOutput ? tr.outFiles : tr.inFiles) += 1;
        file.referenced = true;
        file.fromInput = file.fromInput || tr.type == code::TransInput;
        // QA08 applies only to enhancement counts.
        if (!base && file.change == code::ChangeDeleted && tr.change != code::ChangeDeleted
            && !deletedLinks.contains(QString::number(tr.tag) + u':' + QString::number(file.tag))) {
            deletedLinks.insert(QString::number(tr.tag) + u':' + QString::number(file.tag));
            find(QStringLiteral("QA08"), file, true,
                 QStringLiteral("Deleted %1 is still linked to %2, which is not deleted").arg(fileName(file), transName(tr)));
        }
    }

    for (const Item &file : files) {
        // QA01 checks internal files only, while QA02 checks every file.
        if (file.type == code::FileInternal && !file.fromInput)
            find(QStringLiteral("QA01"), file, true,
                 QStringLiteral("%1 is maintained by no external input").arg(fileName(file)));
        if (!file.referenced)
            find(QStringLiteral("QA02"), file, true, QStringLiteral("%1 is referenced by no transaction").arg(fileName(file)));
    }
    for (const Item &tr : trans) {
        // A group is checked only for QA06 and is skipped by all other transaction checks.
        if (tr.type == code::TransGroup) {
            if (!tr.hasItems)
                find(QStringLiteral("QA06"), tr, false, QStringLiteral("Group \"%1\" holds nothing").arg(tr.name));
            continue;
        }
        if (tr.inFiles + tr.outFiles == 0)
            find(QStringLiteral("QA03"), tr, false, QStringLiteral("%1 references no file").arg(transName(tr)));
        // Both sides are checked separately, so one transaction can raise two QA04 findings.
        for (const auto &[side, filesOn, detsOn] : {std::tuple{QStringLiteral("input"), tr.inFiles, tr.inDets},
                                                   std::tuple{QStringLiteral("output"), tr.outFiles, tr.outDets}}) {
            if (filesOn > 0 && detsOn == 0)
                find(QStringLiteral("QA04"), tr, false,
                     QStringLiteral("%1: the %2 side references %3 file(s) but counts no DETs").arg(transName(tr), side).arg(filesOn));
            else if (filesOn == 0 && detsOn > 0)
                find(QStringLiteral("QA04"), tr, false,
                     QStringLiteral("%1: the %2 side counts %3 DETs but references no file").arg(transName(tr), side).arg(detsOn));
        }
    }
    // Names as the tree orders them, one Unicode form.
    for (const auto &[items, isFile] : {std::pair{&trans, false}, std::pair{&files, true}}) {
        // Names are counted per kind. The finding is raised on the second occurrence, against that
        // second item, so a third item with the same name adds nothing. Names are compared in NFC,
        // so composed and decomposed spellings match.
        QHash<QString, int> seen;
        for (const Item &i : *items) {
            if (!isFile && i.type == code::TransGroup)
                continue;
            const QString key = i.name.normalized(QString::NormalizationForm_C);
            if (++seen[key] == 2)
                find(QStringLiteral("QA05"), i, isFile,
                     QStringLiteral("Two %1 are named \"%2\"").arg(isFile ? QStringLiteral("files") : QStringLiteral("transactions"), i.name));
        }
    }
    // QA07 applies only to base counts, and groups are exempt.
    if (base)
        for (const auto &[items, isFile] : {std::pair{&trans, false}, std::pair{&files, true}})
            for (const Item &i : *items)
                if ((i.change == code::ChangeModified || i.change == code::ChangeDeleted)
                    && (isFile || i.type != code::TransGroup))
                    find(QStringLiteral("QA07"), i, isFile,
                         QStringLiteral("%1 is marked %2 in a base count")
                             .arg(isFile ? fileName(i) : transName(i), ChangeTypeText(i.change)));
    // What the check of the database finds, for this count's items: the
    // complexity and value its counts give under the rules.
    const auto figures = [&](const Item &i, bool isFile, int complexity, int weight) {
        // A complexity mismatch takes precedence. The value is checked only when the complexity
        // matches, so each item gets at most one QA09. A non-finite stored value always counts as
        // a mismatch.
        if (i.complexity != ComplexityCode(complexity))
            find(QStringLiteral("QA09"), i, isFile,
                 QStringLiteral("%1 is stored as %2; its counts give %3")
                     .arg(isFile ? fileName(i) : transName(i), ComplexityText(i.complexity),
                          ComplexityText(ComplexityCode(complexity))));
        else if (!std::isfinite(i.fp) || i.fp != double(weight))
            find(QStringLiteral("QA09"), i, isFile,
                 QStringLiteral("%1 is stored with %2 function points; its complexity gives %3")
                     .arg(isFile ? fileName(i) : transName(i), QString::number(i.fp))
                     .arg(weight));
    };
    for (const Item &i : files) {
        const int complexity = CellComplexity(FileCell(i.rets, i.dets));
        figures(i, true, complexity, FileWeight(complexity, i.type));
    }
    for (const Item &i : trans) {
        if (i.type == code::TransGroup)
            continue;
        // Transaction complexity comes from the input and output cells, using the link counts
        // gathered in the link loop.
        const int complexity = TransComplexity(InputCell(i.inFiles, i.inDets), OutputCell(i.outFiles, i.outDets), i.type);
        figures(i, false, complexity, TransWeight(complexity, i.type));
    }

    // By rule, then by the item's name as the trees order names.
    const QCollator &collator = TextCollator();
    QHash<qint64, QString> transNames, fileNames;
    for (const Item &i : trans)
        transNames.insert(i.tag, i.name);
    for (const Item &i : files)
        fileNames.insert(i.tag, i.name);
    // Rule ids compare as strings, which works because all have two digits. Within one rule, names
    // are compared by the collator. The sort is stable, so findings that tie keep the order they
    // were raised in.
    std::stable_sort(out.begin(), out.end(), [&](const AuditFinding &a, const AuditFinding &b) {
        if (a.rule != b.rule)
            return a.rule < b.rule;
        return collator.compare((a.file ? fileNames : transNames).value(a.tag),
                                (b.file ? fileNames : transNames).value(b.tag))
               < 0;
    });
    return out;
}

} // namespace qm
