/*
 * Builds the transaction and file trees directly from the Trans and Files tables as flat pre-order
 * node lists. Rows are read into Row. Builder places group rows under their owners and puts items
 * under their group (transactions) or at the top (files). It adds each item's value to every group
 * above it, sorts siblings by their displayed text, then walks the result. keyValue matches keys
 * as integers, so "12" and "12.0" name the same row. A key of 0 is never indexed, and the first
 * node of any key keeps the index. SummaryWalkOf converts the result into the nodes a SummaryTable
 * walks.
 */
#include "analysis/counttree.h"

#include "counting/codes.h"
#include "store/collation.h"
#include "store/database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qm {

namespace {

// Owner_Tag is the third column, where readRows reads it when withParent is true.
const QString kTransColumns =
    QStringLiteral("SELECT Tag, Description, Owner_Tag, Type, FP_Val, Change_Type, Complexity FROM Trans ");
// Ordering by owner makes each group's items one consecutive run, and build adds up values once
// per run.
const QString kTransOrder = QStringLiteral(" ORDER BY Owner_Tag, Description");

struct Row
{
    QString key;
    QString parentKey;
    QString name;
    double val = 0.0;
    QString type;
    QString type2;
    QString type3;
};

struct Node
{
    Row row;
    qint64 value = 0;
    qint64 rippled = 0; // item values of runs under this node and its subtree
    Node *parent = nullptr;
    std::vector<Node *> children;
};

// Halves away from zero, as item values are rounded wherever they are summed.
qint64 roundValue(double v)
{
    // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN or infinity
    // counts as 0.
    return std::isfinite(v) ? std::llround(v) : 0;
}

// Keys as the tree reads them: integer text, or a whole float ("12.0");
// anything else is no key (0).
qint64 keyValue(const QString &key)
{
    const QString t = key.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    // "12.0" gives 12, while "12.5" or "abc" gives 0, which every caller treats as no key.
    return ok && d == double(qint64(d)) ? qint64(d) : 0;
}

bool isTopLevelKey(const QString &key)
{
    const QString t = key.trimmed();
    // An empty or "0" owner key places the row at the top level; other text is looked up as a key.
    return t.isEmpty() || t == QLatin1String("0");
}

std::vector<Row> readRows(Database &db, const QString &sql, int countId, bool withParent)
{
    QSqlQuery q = db.exec(sql, {countId});
    std::vector<Row> rows;
    while (q.next()) {
        Row r;
        r.key = q.value(0).toString();
        r.name = q.value(1).toString();
        int c = 2;
        if (withParent)
            r.parentKey = q.value(c++).toString();
        // Each code keeps only its first character, so a longer stored code compares by its
        // initial.
        r.type = q.value(c++).toString().left(1);
        r.val = q.value(c++).toDouble();
        r.type2 = q.value(c++).toString().left(1);
        r.type3 = q.value(c++).toString().left(1);
        rows.push_back(std::move(r));
    }
    return rows;
}

class Builder
{
public:
    explicit Builder(bool hierarchical) : m_hierarchical(hierarchical) {}

    void build(const std::vector<Row> &parents, const std::vector<Row> &items)
    {
        for (int i = 0; i < int(parents.size()); ++i) {
            const qint64 k = keyValue(parents[size_t(i)].key);
            // The first row of a key is the one owner chains follow. A later row with the same key
            // finds that node in addParent and is not added again.
            if (k != 0 && !m_parentRowOfKey.contains(k))
                m_parentRowOfKey.insert(k, i);
        }
        m_parents = &parents;
        for (const Row &row : parents)
            addParent(row);
        // Values ripple up once per run of rows with the same owner.
        size_t i = 0;
        while (i < items.size()) {
            const QString runParent = items[i].parentKey;
            // Looked up once per run; a group not yet in the tree is created with its owners here.
            Node *parent = parentForItem(items[i]);
            qint64 sum = 0;
            // For files, every item joins one run with no parent, so nothing ripples.
            for (; i < items.size() && (!m_hierarchical || items[i].parentKey == runParent); ++i)
                if (Node *node = addItem(items[i], parent))
                    sum += node->value;
            if (parent)
                parent->rippled += sum;
        }
        rippleUp();
    }

    QList<CountTreeNode> walk()
    {
        QList<CountTreeNode> out;
        out.reserve(qsizetype(m_nodes.size()));
        // Sorting waits until now because the sort text includes the value, which is final only
        // after rippleUp.
        sortSiblings();
        // Pre-order with a stack of its own: a hierarchy from damaged data
        // may be deeper than the call stack.
        std::vector<std::pair<const Node *, int>> pending;
        // Pushed in reverse, so the first sibling is popped first and the output follows the
        // sorted order.
        for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it)
            pending.emplace_back(*it, 0);
        while (!pending.empty()) {
            const auto [node, depth] = pending.back();
            pending.pop_back();
            append(out, node, depth);
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
                pending.emplace_back(*it, depth + 1);
        }
        return out;
    }

private:
    Node *newNode(const Row &row, qint64 value, Node *parent)
    {
        // m_nodes owns every node. The raw pointers in parents, children, m_index and m_topLevel
        // stay valid because each node lives in its own allocation.
        m_nodes.push_back(std::make_unique<Node>());
        Node *node = m_nodes.back().get();
        node->row = row;
        node->value = value;
        node->parent = parent;
        (parent ? parent->children : m_topLevel).push_back(node);
        const qint64 k = keyValue(row.key);
        if (k != 0 && !m_index.contains(k))
            m_index.insert(k, node);
        return node;
    }

    Node *findNode(const QString &key) const
    {
        const qint64 k = keyValue(key);
        return k == 0 ? nullptr : m_index.value(k);
    }

    // Adds a parent row under its owner, adding first the owners not yet in
    // the tree, top-most first. An owner chain that comes back to a row of
    // the chain ends at the top level instead of going round for ever.
    Node *addParent(const Row &row)
    {
        const qint64 k = keyValue(row.key);
        if (k != 0)
            if (Node *existing = m_index.value(k))
                return existing;
        // For example, row C owned by B owned by A, none in the tree yet: the chain collects C, B,
        // A, and the nodes are created as A, then B under A, then C under B.
        std::vector<const Row *> chain{&row};
        QSet<qint64> inChain;
        Node *owner = nullptr;
        for (;;) {
            const Row &current = *chain.back();
            if (isTopLevelKey(current.parentKey))
                break;
            owner = findNode(current.parentKey);
            if (owner)
                break;
            const qint64 pk = keyValue(current.parentKey);
            // inChain holds the keys already met, so a loop such as A owned by B owned by A stops,
            // and the last row collected goes to the top level.
            inChain.insert(keyValue(current.key));
            const auto it = m_parentRowOfKey.constFind(pk);
            // An owner key with no group row also ends the chain, and the rows collected then
            // start at the top level.
            if (it == m_parentRowOfKey.constEnd() || inChain.contains(pk))
                break;
            chain.push_back(&(*m_parents)[size_t(*it)]);
        }
        // A parent row always shows its own value.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            owner = newNode(**it, roundValue((*it)->val), owner);
        return owner;
    }

    Node *parentForItem(const Row &row)
    {
        // An item whose owner key matches neither a node nor a group row also returns null and is
        // placed at the top level.
        if (!m_hierarchical || isTopLevelKey(row.parentKey))
            return nullptr;
        if (Node *node = findNode(row.parentKey))
            return node;
        const auto it = m_parentRowOfKey.constFind(keyValue(row.parentKey));
        return it == m_parentRowOfKey.constEnd() ? nullptr : addParent((*m_parents)[size_t(*it)]);
    }

    Node *addItem(const Row &row, Node *parent)
    {
        const qint64 k = keyValue(row.key);
        if (k != 0 && m_index.contains(k))
            return nullptr;
        // Unchanged items count nothing.
        const qint64 value = row.type2 == code::ChangeNone ? 0 : roundValue(row.val);
        return newNode(row, value, m_hierarchical ? parent : nullptr);
    }

    static QString nodeText(const Node *node)
    {
        // Siblings are sorted on the name followed by the value in braces, so siblings with the
        // same name are ordered by their value's text.
        return node->row.name + QStringLiteral(" {") + QString::number(node->value) + QLatin1Char(' ') + FpUnits
               + QLatin1Char('}');
    }

    static void sortNodes(std::vector<Node *> &nodes)
    {
        if (nodes.size() < 2)
            return;
        const QCollator &collator = TextCollator();
        std::vector<std::pair<QCollatorSortKey, Node *>> keyed;
        keyed.reserve(nodes.size());
        for (Node *node : nodes)
            keyed.emplace_back(collator.sortKey(nodeText(node)), node);
        // The stable sort keeps the read order (by owner, then description) for keys the collator
        // finds equal.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i] = keyed[i].second;
    }

    void sortSiblings()
    {
        sortNodes(m_topLevel);
        for (const auto &node : m_nodes)
            sortNodes(node->children);
    }

    // Every node was made after its parent: walked backwards, a subtree's
    // sums are complete before they reach its root.
    void rippleUp()
    {
        // For example, items worth 3 and 5 under G, and G under H: G gets value += 8 and passes 8
        // to H.rippled; H, made earlier and so visited later, then gets value += 8 as well.
        for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
            Node *node = it->get();
            node->value += node->rippled;
            if (node->parent)
                node->parent->rippled += node->rippled;
        }
    }

    static void append(QList<CountTreeNode> &out, const Node *node, int depth)
    {
        CountTreeNode n;
        n.tag = node->row.key.toLongLong();
        n.depth = depth;
        n.description = node->row.name;
        n.type = node->row.type;
        n.changeType = node->row.type2;
        n.complexity = node->row.type3;
        n.value = node->value;
        n.hasChildren = !node->children.empty();
        out.append(std::move(n));
    }

    bool m_hierarchical;
    const std::vector<Row> *m_parents = nullptr;
    QHash<qint64, int> m_parentRowOfKey;
    QHash<qint64, Node *> m_index;
    std::vector<std::unique_ptr<Node>> m_nodes;
    std::vector<Node *> m_topLevel;
};

} // namespace

QList<CountTreeNode> TransactionTreeNodes(Database &db, int countId)
{
    // Groups are the 'G' rows; items are the I, O and Q rows. Both lists are ordered by owner,
    // then description.
    const std::vector<Row> parents =
        readRows(db, kTransColumns + QStringLiteral("WHERE Type = 'G' AND Count_Id = ?") + kTransOrder, countId, true);
    const std::vector<Row> items = readRows(
        db, kTransColumns + QStringLiteral("WHERE Type IN ('I', 'O', 'Q') AND Count_Id = ?") + kTransOrder, countId,
        true);
    Builder builder(true);
    builder.build(parents, items);
    return builder.walk();
}

QList<CountTreeNode> FileTreeNodes(Database &db, int countId)
{
    const std::vector<Row> items = readRows(
        db,
        QStringLiteral("SELECT Tag, Description, Type, FP_Val, Change_Type, Complexity FROM Files WHERE Count_Id = ?"),
        countId, false);
    Builder builder(false);
    // The file tree has no group rows: every file sits at the top level, sorted by its text.
    builder.build({}, items);
    return builder.walk();
}

QList<WalkNode> SummaryWalkOf(const QList<CountTreeNode> &nodes)
{
    QList<WalkNode> walk;
    walk.reserve(nodes.size());
    for (const CountTreeNode &n : nodes) {
        WalkNode w;
        w.type = n.type;
        w.changeType = n.changeType;
        w.value = n.value;
        w.description = n.description;
        w.depth = n.depth;
        w.hasChildren = n.hasChildren;
        walk.append(std::move(w));
    }
    return walk;
}

} // namespace qm
