/*
 * Compares two saved counts item by item. ReadCount turns each count's trees, figures and file
 * links into Entry records, and CompareCounts chooses from the counts' derivation lineage whether
 * to pair entries by tag or by name. Comparer then pairs the entries, builds one ComparedItem per
 * pair or unpaired entry, diffs the pairs and reorders the items into a pre-order walk. AddTotals
 * runs last, because it reads the statuses that build() sets. The Comparer writes back into both
 * CountItems (pair indexes, name keys), so they and the result must outlive it.
 */
#include "analysis/countcomparison.h"

#include "counting/codes.h"
#include "model/counttree.h"
#include "store/apperror.h"
#include "store/collation.h"
#include "store/database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

// One item of one count as read, before pairing.
struct Entry
{
    CompareKind kind = CompareKind::Transaction;
    CompareSide side;
    // Index into the same side's entries vector; -1 for an item at the top of its tree.
    int parent = -1; // the owning group's entry on the same side
    QList<qint64> inFileTags, outFileTags;
    // Stays -1 until pairing or build() gives the entry an item. build() needs every entry set,
    // because it and diffLinks look up parents and files through it. It indexes the item list
    // before order() moves the items.
    int compared = -1; // its item in the result
    // Handed to each child as its groups, so a whole subtree shares one path list.
    QStringList inside;       // a group's: the groups its items sit in
    QString nameKey, pathKey; // when pairing by name
    bool read = false;        // its figures read
};

// Transactions and groups share one tag map and files have another, so a file and a transaction
// with the same tag are not confused.
struct CountItems
{
    ComparedCount count;
    std::vector<Entry> entries;
    QHash<qint64, int> transByTag; // groups and transactions
    QHash<qint64, int> fileByTag;
};

// Columns 0 to 4 are the named fields and the characteristics follow from column 5, so VAF_1 is
// read at 5 and VAF_n at 4 + n. A missing row throws rather than returning an empty count.
ComparedCount ReadCountRow(Database &db, int id)
{
    QStringList columns{QStringLiteral("Ext_Id"), QStringLiteral("Description"), QStringLiteral("System"),
                        QStringLiteral("Type"), QStringLiteral("Old_VAF")};
    for (int i = 1; i <= CharacteristicCount; ++i)
        columns << QStringLiteral("VAF_%1").arg(i);
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM CCounts WHERE Id = ?").arg(columns.join(QStringLiteral(", "))),
                          {id});
    if (!q.next())
        throw StoreError(QStringLiteral("There is no count numbered %1 in the database.").arg(id));
    ComparedCount c;
    c.id = id;
    c.extId = q.value(0).toLongLong();
    c.name = q.value(1).toString();
    c.system = q.value(2).toString();
    c.type = q.value(3).toString();
    c.oldVaf = q.value(4).toDouble();
    for (int i = 0; i < CharacteristicCount; ++i)
        c.characteristics[size_t(i)] = q.value(5 + i).toInt();
    // Recomputed from the characteristics rather than read from a stored column.
    c.vaf = ValueAdjustmentFactor(c.characteristics);
    return c;
}

// The trees give the hierarchy exactly as the editor shows it (owners
// missing or looping put at the top, a tag met twice kept once); the rows
// give the rest of each item.
CountItems ReadCount(Database &db, int id)
{
    CountItems out;
    out.count = ReadCountRow(db, id);
    // Transactions are walked first, so every file entry comes after every transaction entry and
    // files keep the file tree's order. FileNames relies on that order.
    const CountTree trans = SavedTransactionTree(db, id);
    const CountTree files = SavedFileTree(db, id);
    out.entries.reserve(size_t(trans.size() + files.size()));

    // Shared by both walks. The resize at depth 0 empties it, so the file walk starts clean.
    std::vector<int> openGroups; // entry of each depth's group on the walk
    const auto walk = [&](const CountTree &tree, bool isFiles) {
        tree.Walk([&](const CountNode &node, int depth) {
            // Uncommitted nodes get no entry and no tag, so their rows and links are dropped
            // below.
            if (node.info.uncommitted)
                return false;
            // Drops every entry deeper than this node's parent. At depth 2 two entries remain, and
            // back() is the depth-1 owner.
            openGroups.resize(size_t(depth));
            Entry e;
            // A key that is not a number reads as tag 0.
            e.side.tag = node.info.key.toLongLong();
            e.side.name = node.info.name;
            e.side.type = node.info.type.trimmed();
            e.side.changeType = node.info.type2.trimmed();
            e.side.complexity = node.info.type3.trimmed();
            e.kind = isFiles ? CompareKind::File
                             : (e.side.type == code::TransGroup ? CompareKind::Group : CompareKind::Transaction);
            e.parent = depth > 0 ? openGroups.back() : -1;
            // Shared with the siblings, not copied for each item.
            if (e.parent >= 0)
                e.side.groups = out.entries[size_t(e.parent)].inside;
            if (e.kind == CompareKind::Group)
                e.inside = e.side.groups + QStringList{e.side.name};
            const int index = int(out.entries.size());
            (isFiles ? out.fileByTag : out.transByTag).insert(e.side.tag, index);
            out.entries.push_back(std::move(e));
            openGroups.push_back(index);
            return true;
        });
    };
    walk(trans, false);
    walk(files, true);

    // The trees hold the codes; the figures are read beside them. A tag
    // met twice keeps its first row, as its node does.
    QSqlQuery t = db.exec(QStringLiteral("SELECT Tag, FP_Val, Input_Det_Count, Input_File_Count, Output_Det_Count, "
                                         "Output_File_Count FROM CTrans WHERE Count_Id = ?"),
                          {id});
    while (t.next()) {
        const auto it = out.transByTag.constFind(t.value(0).toLongLong());
        // std::exchange marks the entry read and returns its old flag, so a second row with the
        // same tag is skipped. Rows with no entry are skipped too.
        if (it == out.transByTag.cend() || std::exchange(out.entries[size_t(*it)].read, true))
            continue;
        CompareSide &s = out.entries[size_t(*it)].side;
        s.fpVal = t.value(1).toDouble();
        s.inDets = t.value(2).toInt();
        s.inFtrs = t.value(3).toInt();
        s.outDets = t.value(4).toInt();
        s.outFtrs = t.value(5).toInt();
    }
    QSqlQuery f = db.exec(QStringLiteral("SELECT Tag, FP_Val, RET_Count, DET_Count FROM CFiles WHERE Count_Id = ?"), {id});
    while (f.next()) {
        const auto it = out.fileByTag.constFind(f.value(0).toLongLong());
        if (it == out.fileByTag.cend() || std::exchange(out.entries[size_t(*it)].read, true))
            continue;
        CompareSide &s = out.entries[size_t(*it)].side;
        s.fpVal = f.value(1).toDouble();
        s.rets = f.value(2).toInt();
        s.dets = f.value(3).toInt();
    }
    QSqlQuery l = db.exec(QStringLiteral("SELECT Trans_Tag, File_Tag, Input_Output_Flag FROM CFilesLink "
                                         "WHERE Count_Id = ?"),
                          {id});
    while (l.next()) {
        const auto t = out.transByTag.constFind(l.value(0).toLongLong());
        const qint64 fileTag = l.value(1).toLongLong();
        // A link to an item that is gone links nothing.
        if (t == out.transByTag.cend() || !out.fileByTag.contains(fileTag))
            continue;
        Entry &e = out.entries[size_t(*t)];
        // Only the output code selects the output list; any other flag counts as an input link.
        QList<qint64> &tags = l.value(2).toString().trimmed() == code::LinkOutput ? e.outFileTags : e.inFileTags;
        // A duplicate link row adds nothing.
        if (!tags.contains(fileTag))
            tags << fileTag;
    }
    return out;
}

// The counts' ancestors through the count each was derived from, nearest
// first, the count itself included. A loop in damaged rows ends the walk.
QList<int> Lineage(Database &db, int id)
{
    QList<int> line;
    QSet<int> seen;
    // Stops at an id of 0 or below, at a count with no row, or at an id already seen. Count 7
    // copied from 4, itself copied from no count, gives [7, 4].
    for (int at = id; at > 0 && !seen.contains(at);) {
        seen.insert(at);
        line << at;
        QSqlQuery q = db.exec(QStringLiteral("SELECT Copy_Count_Id FROM CCounts WHERE Id = ?"), {at});
        at = q.next() ? q.value(0).toInt() : 0;
    }
    return line;
}

QString Number(const ComparedCount &c)
{
    return ExtIdText(c.extId);
}

// Names equal as the tree orders them are equal here: one Unicode form.
QString NameKey(const QString &name)
{
    // Canonical composition makes a name typed with a precomposed accent and one typed with a
    // combining accent give the same key.
    return name.normalized(QString::NormalizationForm_C);
}

QString PathKey(const QStringList &groups)
{
    QStringList keys;
    for (const QString &g : groups)
        keys << NameKey(g);
    // The record-separator character joins the path, so ["A", "B"] gives a different key from a
    // single group whose name is "A B".
    return keys.join(QChar(0x1e));
}

QString KindKey(CompareKind kind)
{
    return kind == CompareKind::File ? QStringLiteral("F") : kind == CompareKind::Group ? QStringLiteral("G")
                                                                                         : QStringLiteral("T");
}

QString TypeText(CompareKind kind, const QString &code)
{
    return kind == CompareKind::File ? FileTypeText(code) : TransTypeText(code);
}

QString Points(double v)
{
    // Twelve significant digits: 3.5 gives "3.5" and 1.0 / 3 gives "0.333333333333".
    return QString::number(v, 'g', 12);
}

// In the file tree's order, which is the order of the files' entries.
QStringList FileNames(const QList<qint64> &tags, const QHash<qint64, int> &byTag, const std::vector<Entry> &entries)
{
    // Link tags were checked against the file map when they were read. Sorting the entry indexes
    // therefore puts the names in file-tree order, whatever order the link rows came in.
    std::vector<int> at;
    at.reserve(size_t(tags.size()));
    for (qint64 tag : tags)
        at.push_back(byTag.value(tag));
    std::sort(at.begin(), at.end());
    QStringList names;
    names.reserve(qsizetype(at.size()));
    for (int i : at)
        names << entries[size_t(i)].side.name;
    return names;
}

QString FileList(const QList<qint64> &tags, const QHash<qint64, int> &byTag, const std::vector<Entry> &entries)
{
    return FileNames(tags, byTag, entries).join(QStringLiteral(", "));
}

QString FunctionTypeOf(CompareKind kind, const QString &type)
{
    // An empty result marks an item with no function type, such as a group or an unknown code.
    // AddTotals skips those items.
    if (kind == CompareKind::File)
        return type == code::FileInternal ? QStringLiteral("ILF") : type == code::FileExternal ? QStringLiteral("EIF") : QString();
    if (kind == CompareKind::Transaction)
        return type == code::TransInput     ? QStringLiteral("EI")
               : type == code::TransOutput  ? QStringLiteral("EO")
               : type == code::TransInquiry ? QStringLiteral("EQ")
                                            : QString();
    return {};
}

// m_a is the before count and m_b the after count. Call reserve, then one pairing method, then
// build. m_from keeps raw pointers into both entries vectors, which nothing resizes after reading.
class Comparer
{
public:
    Comparer(CountItems &a, CountItems &b, CountComparison &out) : m_a(a), m_b(b), m_out(out) {}

    void reserve()
    {
        // Each item takes at least one entry, so there are never more items than entries on both
        // sides together.
        const size_t most = m_a.entries.size() + m_b.entries.size();
        m_out.items.reserve(most);
        m_from.reserve(most);
    }

    void pairByTag()
    {
        for (Entry &e : m_b.entries) {
            // Groups and transactions share a map, so a group can pair with a transaction of the
            // same tag. diff then reports the kind change as a Type change.
            const QHash<qint64, int> &index = e.kind == CompareKind::File ? m_a.fileByTag : m_a.transByTag;
            const auto it = index.constFind(e.side.tag);
            if (it != index.cend())
                pair(m_a.entries[size_t(*it)], e);
        }
    }

    // Passes from the strictest key to the loosest: in the same place and
    // of the same type; moved; of another type; both. Within a key, items
    // pair in the order of the trees.
    void pairByName()
    {
        for (std::vector<Entry> *entries : {&m_a.entries, &m_b.entries})
            for (Entry &e : *entries) {
                // Every entry gets its keys, including entries that pairing does not need, because
                // pass() computes keys from them on every pass.
                e.nameKey = NameKey(e.side.name);
                e.pathKey = PathKey(e.side.groups);
            }
        // Fields are separated by the unit-separator character. A transaction "Add order" moved
        // from group Sales to group Orders with the same type misses here and pairs in the moved
        // pass.
        const auto strict = [](const Entry &e) {
            return KindKey(e.kind) + e.side.type + u'\x1f' + e.pathKey + u'\x1f' + e.nameKey;
        };
        const auto moved = [](const Entry &e) { return KindKey(e.kind) + e.side.type + u'\x1f' + e.nameKey; };
        const auto retyped = [](const Entry &e) {
            return KindKey(e.kind) + (u'\x1f' + e.pathKey) + u'\x1f' + e.nameKey;
        };
        const auto named = [](const Entry &e) { return KindKey(e.kind) + (u'\x1f' + e.nameKey); };
        pass(strict);
        pass(moved);
        pass(retyped);
        pass(named);
    }

    void build()
    {
        // The after count's items in its order, then what only the before
        // count has.
        for (Entry &e : m_b.entries)
            if (e.compared < 0)
                add(nullptr, &e);
        for (Entry &e : m_a.entries)
            if (e.compared < 0)
                add(&e, nullptr);
        std::vector<ComparedItem> &items = m_out.items;
        for (size_t i = 0; i < items.size(); ++i) {
            const Entry *a = m_from[i].first;
            const Entry *b = m_from[i].second;
            // A paired item hangs where the after count puts it. Only a removed item uses the
            // before tree's parent, whose entry has its item by now.
            if (b)
                items[i].parent = b->parent < 0 ? -1 : m_b.entries[size_t(b->parent)].compared;
            else
                items[i].parent = a->parent < 0 ? -1 : m_a.entries[size_t(a->parent)].compared;
            // Runs only after every entry has an item, because diffLinks compares linked files
            // through their items.
            if (a && b)
                diff(*a, *b, items[i]);
            items[i].status = !a ? CompareStatus::Added
                              : !b ? CompareStatus::Removed
                              : items[i].changes.isEmpty() ? CompareStatus::Unchanged
                                                           : CompareStatus::Changed;
        }
        order();
    }

private:
    template <class KeyOf>
    void pass(KeyOf keyOf)
    {
        // One bucket per key: the unpaired before entries in tree order, the next one to hand out,
        // and how many after entries asked for the key.
        struct Bucket
        {
            std::vector<Entry *> before;
            size_t next = 0;
            int after = 0;
        };
        QHash<QString, Bucket> buckets;
        // Buckets are rebuilt on every pass and their addresses can recur, so last pass's notes
        // must not silence this pass's.
        m_ambiguous.clear();
        for (Entry &e : m_a.entries)
            if (e.compared < 0)
                buckets[keyOf(e)].before.push_back(&e);
        std::vector<std::pair<Entry *, Bucket *>> waiting;
        for (Entry &e : m_b.entries) {
            if (e.compared >= 0)
                continue;
            // Nothing is inserted into buckets after this loop, so the bucket pointers kept in
            // waiting stay valid.
            const auto it = buckets.find(keyOf(e));
            if (it == buckets.end())
                continue;
            ++it->after;
            waiting.emplace_back(&e, &*it);
        }
        for (auto &[e, bucket] : waiting) {
            // Once a bucket's before entries are used up, later after entries with that key stay
            // unpaired for the looser passes or for build().
            if (bucket->next == bucket->before.size())
                continue;
            // Two "Report" transactions before and one after give one note. The after entry takes
            // the first "Report", and the second is left for the later passes.
            if ((bucket->before.size() > 1 || bucket->after > 1) && !m_ambiguous.contains(bucket)) {
                m_ambiguous.insert(bucket);
                m_out.ambiguities << QStringLiteral("%1 \"%2\" occurs more than once; paired in the order of the trees")
                                         .arg(CompareKindText(e->kind), e->side.name);
            }
            pair(*bucket->before[bucket->next++], *e);
        }
    }

    void pair(Entry &a, Entry &b)
    {
        // Leaves an entry that already has an item alone, so every entry ends in exactly one item.
        if (a.compared >= 0 || b.compared >= 0)
            return;
        add(&a, &b);
    }

    void add(Entry *a, Entry *b)
    {
        const int index = int(m_out.items.size());
        ComparedItem item;
        // A pair takes the after side's kind, so group and transaction splits follow the after
        // count.
        item.kind = b ? b->kind : a->kind;
        if (a) {
            item.before = a->side;
            // Link tags are turned into names within each side's own count, because the two
            // counts' tags need not agree.
            item.before->inFiles = FileNames(a->inFileTags, m_a.fileByTag, m_a.entries);
            item.before->outFiles = FileNames(a->outFileTags, m_a.fileByTag, m_a.entries);
            a->compared = index;
        }
        if (b) {
            item.after = b->side;
            item.after->inFiles = FileNames(b->inFileTags, m_b.fileByTag, m_b.entries);
            item.after->outFiles = FileNames(b->outFileTags, m_b.fileByTag, m_b.entries);
            b->compared = index;
        }
        m_out.items.push_back(std::move(item));
        m_from.emplace_back(a, b);
    }

    // Linked files are compared as the files they are paired with, so a
    // renamed file stays linked; those only one side has are named.
    void diffLinks(const QList<qint64> &before, const QList<qint64> &after, const QString &direction,
                   ComparedItem &item)
    {
        // Mostly the same files in the same order.
        if (before.size() == after.size()
            && std::equal(before.cbegin(), before.cend(), after.cbegin(), [this](qint64 x, qint64 y) {
                   // Files are equal when they went into the same result item, so a renamed but
                   // paired file still counts as the same link.
                   return m_a.entries[size_t(m_a.fileByTag.value(x))].compared
                          == m_b.entries[size_t(m_b.fileByTag.value(y))].compared;
               }))
            return;
        // When the lists differ in size or order, only membership is reported; a new order alone
        // adds no field. Before {F1, F2} and after {F2', F3}, with F2' paired with F2, give F1
        // unlinked and F3 linked.
        QSet<int> beforeFiles, afterFiles;
        for (qint64 tag : before)
            beforeFiles.insert(m_a.entries[size_t(m_a.fileByTag.value(tag))].compared);
        for (qint64 tag : after)
            afterFiles.insert(m_b.entries[size_t(m_b.fileByTag.value(tag))].compared);
        QList<qint64> unlinked, linked;
        for (qint64 tag : before)
            if (!afterFiles.contains(m_a.entries[size_t(m_a.fileByTag.value(tag))].compared))
                unlinked << tag;
        for (qint64 tag : after)
            if (!beforeFiles.contains(m_b.entries[size_t(m_b.fileByTag.value(tag))].compared))
                linked << tag;
        if (!unlinked.isEmpty())
            item.changes << CompareField{QStringLiteral("Files unlinked (%1)").arg(direction),
                                         FileList(unlinked, m_a.fileByTag, m_a.entries), QString()};
        if (!linked.isEmpty())
            item.changes << CompareField{QStringLiteral("Files linked (%1)").arg(direction), QString(),
                                         FileList(linked, m_b.fileByTag, m_b.entries)};
    }

    void diff(const Entry &a, const Entry &b, ComparedItem &item)
    {
        const CompareSide &x = a.side;
        const CompareSide &y = b.side;
        QList<CompareField> &c = item.changes;
        // Each helper adds a field only when the two values differ, so an unchanged item ends with
        // no fields and build() marks it Unchanged.
        const auto field = [&c](const QString &name, const QString &before, const QString &after) {
            if (before != after)
                c << CompareField{name, before, after};
        };
        // Texts are made only for what differs: most items of a derived
        // count are as they were.
        const auto number = [&c](const QString &name, int before, int after) {
            if (before != after)
                c << CompareField{name, QString::number(before), QString::number(after)};
        };
        const auto coded = [&c](const QString &name, const QString &before, const QString &after,
                                QString (*text)(const QString &)) {
            if (before != after)
                c << CompareField{name, text(before), text(after)};
        };
        field(QStringLiteral("Name"), x.name, y.name);
        if (x.groups != y.groups)
            c << CompareField{QStringLiteral("Group"), x.groups.join(QStringLiteral(" / ")), y.groups.join(QStringLiteral(" / "))};
        // A kind change with an equal code still shows, because the code reads differently for
        // each kind.
        if (x.type != y.type || a.kind != b.kind)
            c << CompareField{QStringLiteral("Type"), TypeText(a.kind, x.type), TypeText(b.kind, y.type)};
        // Groups carry only a name, a place and a type.
        if (item.kind == CompareKind::Group)
            return;
        coded(QStringLiteral("Change type"), x.changeType, y.changeType, ChangeTypeText);
        if (item.kind == CompareKind::File) {
            number(QStringLiteral("RETs"), x.rets, y.rets);
            number(QStringLiteral("DETs"), x.dets, y.dets);
        } else {
            number(QStringLiteral("Input DETs"), x.inDets, y.inDets);
            number(QStringLiteral("Input FTRs"), x.inFtrs, y.inFtrs);
            number(QStringLiteral("Output DETs"), x.outDets, y.outDets);
            number(QStringLiteral("Output FTRs"), x.outFtrs, y.outFtrs);
            diffLinks(a.inFileTags, b.inFileTags, QStringLiteral("input"), item);
            diffLinks(a.outFileTags, b.outFileTags, QStringLiteral("output"), item);
        }
        coded(QStringLiteral("Complexity"), x.complexity, y.complexity, ComplexityText);
        // Compared exactly as stored, with no rounding.
        if (x.fpVal != y.fpVal)
            c << CompareField{QStringLiteral("Function points"), Points(x.fpVal), Points(y.fpVal)};
    }

    // Pre-order over the result's hierarchy, transactions before files,
    // siblings by name as the trees order them.
    void order()
    {
        std::vector<ComparedItem> &items = m_out.items;
        const int n = int(items.size());
        // Slot n is a root standing for the top of the hierarchy.
        std::vector<std::vector<int>> children(size_t(n) + 1);
        for (int i = 0; i < n; ++i)
            children[size_t(items[size_t(i)].parent < 0 ? n : items[size_t(i)].parent)].push_back(i);
        // The after count's items keep the order of its trees (pairs were
        // made before the added items, so that order is restored); a list
        // that removed items joined is ordered by name, transactions before
        // files as the trees stand.
        const QCollator &collator = TextCollator();
        // The pointer difference gives the after entry's place in its count's tree order. It is
        // used only for lists without removed items, so every item in those lists has an after
        // side.
        const auto afterPlace = [&](int i) { return m_from[size_t(i)].second - m_b.entries.data(); };
        for (std::vector<int> &list : children) {
            if (std::none_of(list.cbegin(), list.cend(),
                             [&](int i) { return items[size_t(i)].status == CompareStatus::Removed; })) {
                std::sort(list.begin(), list.end(), [&](int l, int r) { return afterPlace(l) < afterPlace(r); });
                continue;
            }
            std::vector<std::pair<QCollatorSortKey, int>> keyed;
            keyed.reserve(list.size());
            for (int i : list)
                keyed.emplace_back(collator.sortKey(items[size_t(i)].side().name), i);
            // Files sort after transactions and names follow the collator's order. The stable sort
            // keeps build()'s order for names that compare equal.
            std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &l, const auto &r) {
                const bool lf = items[size_t(l.second)].kind == CompareKind::File;
                const bool rf = items[size_t(r.second)].kind == CompareKind::File;
                if (lf != rf)
                    return rf;
                return l.first.compare(r.first) < 0;
            });
            for (size_t k = 0; k < list.size(); ++k)
                list[k] = keyed[k].second;
        }
        std::vector<int> newIndex(size_t(n), -1);
        std::vector<ComparedItem> ordered;
        ordered.reserve(size_t(n));
        // Each frame holds a parent slot and its next child to visit. The root frame starts at
        // slot n.
        std::vector<std::pair<int, size_t>> stack{{n, 0}};
        while (!stack.empty()) {
            // The binding to stack.back() is used only before emplace_back, which may reallocate
            // the stack.
            auto &[at, next] = stack.back();
            if (next == children[size_t(at)].size()) {
                stack.pop_back();
                continue;
            }
            const int i = children[size_t(at)][next++];
            newIndex[size_t(i)] = int(ordered.size());
            ordered.push_back(std::move(items[size_t(i)]));
            stack.emplace_back(i, 0);
        }
        // Parents are visited before their children, so each parent index has its new position
        // before it is used here.
        for (ComparedItem &item : ordered)
            item.parent = item.parent < 0 ? -1 : newIndex[size_t(item.parent)];
        items = std::move(ordered);
    }

    CountItems &m_a;
    CountItems &m_b;
    CountComparison &m_out;
    std::vector<std::pair<Entry *, Entry *>> m_from;
    // Holds bucket addresses only to test whether a note was already made; nothing reads through
    // them.
    QSet<const void *> m_ambiguous; // buckets said once each pass
};

void AddTotals(CountComparison &out, const CountItems &a, const CountItems &b)
{
    // This order fixes the order of the rows in the result.
    const QStringList types = {QStringLiteral("EI"), QStringLiteral("EO"), QStringLiteral("EQ"), QStringLiteral("ILF"),
                               QStringLiteral("EIF")};
    for (const QString &t : types)
        out.types.push_back({t});
    const auto slot = [&](const QString &type) -> CompareTypeTotals * {
        const qsizetype i = types.indexOf(type);
        return i < 0 ? nullptr : &out.types[size_t(i)];
    };
    for (const ComparedItem &item : out.items) {
        // Each item counts once under its function type; a bool adds 1 when true and 0 when false.
        CompareTypeTotals *t = slot(item.functionType());
        if (!t)
            continue;
        t->added += item.status == CompareStatus::Added;
        t->removed += item.status == CompareStatus::Removed;
        t->changed += item.status == CompareStatus::Changed;
    }
    // What each item adds to its own count's unadjusted total.
    const auto sum = [&](const CountItems &count, bool before) {
        ChangeSums all;
        for (const Entry &e : count.entries) {
            // The group flag is passed with every entry so that the count totals can treat groups
            // apart from the others.
            all.add(e.side.changeType, e.kind == CompareKind::Group, e.side.fpVal);
            if (CompareTypeTotals *t = slot(FunctionTypeOf(e.kind, e.side.type))) {
                // A fresh ChangeSums for each entry isolates what that single entry adds under its
                // change type, and that amount goes to its function type's side.
                ChangeSums one;
                one.add(e.side.changeType, false, e.side.fpVal);
                (before ? t->before : t->after) += one.added + one.modified + one.deleted;
            }
        }
        return all;
    };
    out.before.totals = CountTotals(sum(a, true), out.before.vaf, out.before.oldVaf);
    out.after.totals = CountTotals(sum(b, false), out.after.vaf, out.after.oldVaf);
    // Characteristics are reported by number from 1, so the third one differing adds 3.
    for (int i = 0; i < CharacteristicCount; ++i)
        if (out.before.characteristics[size_t(i)] != out.after.characteristics[size_t(i)])
            out.changedCharacteristics << i + 1;
}

} // namespace

QString ComparedItem::functionType() const
{
    return FunctionTypeOf(kind, side().type);
}

int CountComparison::differences() const
{
    // A changed old VAF counts as one difference only when it differs after rounding to two
    // decimals.
    int n = int(changedCharacteristics.size()) + differingItems();
    if (RoundVafTwoDecimals(before.oldVaf) != RoundVafTwoDecimals(after.oldVaf))
        ++n;
    return n;
}

int CountComparison::differingItems() const
{
    // Added, removed and changed items each count once.
    return int(std::count_if(items.cbegin(), items.cend(),
                             [](const ComparedItem &i) { return i.status != CompareStatus::Unchanged; }));
}

CompareTypeTotals CountComparison::typesTotal() const
{
    CompareTypeTotals sum{QStringLiteral("Total")};
    for (const CompareTypeTotals &t : types) {
        sum.added += t.added;
        sum.removed += t.removed;
        sum.changed += t.changed;
        sum.before += t.before;
        sum.after += t.after;
    }
    return sum;
}

QString CompareStatusText(CompareStatus status)
{
    switch (status) {
    case CompareStatus::Added:
        return QStringLiteral("Added");
    case CompareStatus::Removed:
        return QStringLiteral("Removed");
    case CompareStatus::Changed:
        return QStringLiteral("Changed");
    case CompareStatus::Unchanged:
        break;
    }
    return QStringLiteral("Unchanged");
}

QString CompareKindText(CompareKind kind)
{
    return kind == CompareKind::File ? QStringLiteral("File") : kind == CompareKind::Group ? QStringLiteral("Group")
                                                                                            : QStringLiteral("Transaction");
}

CountComparison CompareCounts(Database &db, int beforeId, int afterId)
{
    CountItems a = ReadCount(db, beforeId);
    // Comparing a count with itself copies the first reading instead of reading the count again.
    CountItems b = beforeId == afterId ? a : ReadCount(db, afterId);
    CountComparison out;
    out.before = a.count;
    out.after = b.count;
    // One family when one derives from the other or both from one count:
    // derived counts keep their items' tags.
    const QList<int> up = Lineage(db, beforeId);
    const QList<int> down = Lineage(db, afterId);
    int common = 0;
    // Takes the after count's nearest ancestor that the before count also has. Before 5 copied
    // from 3 and after 8 copied from 3 give [5, 3] and [8, 3], so the common count is 3 and both
    // derive from it.
    for (int id : down)
        if (up.contains(id)) {
            common = id;
            break;
        }
    Comparer comparer(a, b, out);
    comparer.reserve();
    if (common != 0) {
        out.matching = CompareMatching::ByTag;
        // Counts are named by their external ids, not their row ids; the common ancestor's
        // external id is looked up only when neither count is that ancestor.
        const QString family = beforeId == afterId ? QStringLiteral("it is the same count")
                               : common == beforeId ? QStringLiteral("%1 derives from %2").arg(Number(out.after), Number(out.before))
                               : common == afterId  ? QStringLiteral("%1 derives from %2").arg(Number(out.before), Number(out.after))
                                                    : QStringLiteral("both derive from %1").arg(ExtIdText(
                                                          db.scalar(QStringLiteral("SELECT Ext_Id FROM CCounts WHERE Id = ?"), {common}).toLongLong()));
        out.matchingText = QStringLiteral("Items matched by tag: %1.").arg(family);
        comparer.pairByTag();
    } else {
        out.matching = CompareMatching::ByName;
        out.matchingText = QStringLiteral("Items matched by kind, type, group and name: the counts are not derived "
                                          "from one another.");
        // Unrelated counts share no tags, so pairing falls back to kind, type, group and name.
        comparer.pairByName();
    }
    comparer.build();
    AddTotals(out, a, b);
    return out;
}

} // namespace qm
