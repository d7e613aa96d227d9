#pragma once

// The one way a tree of records is built from a parent source and an item
// source: owners added with their chains (loops cut), a key met twice keeping
// its first node, runs of items with one owner rippled in one step, unchanged
// items counting nothing, and under a filter only the owners the items need.
// What a node is and how it is attached is the caller's (Ops below); the
// count tree is the one caller, and the editor's views show count trees.

#include "model/nodeinfo.h"
#include "store/collation.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace qm {

class Database;
class StoreQuery;

// Reads a source's rows one at a time, so that a large source need not be
// held in memory whole. A configured field the source lacks is an error
// naming who asked.
class TreeRowReader
{
public:
    TreeRowReader(Database &db, const TreeConfig &config, const StoreQuery &query, bool withParent,
                  const QString &who);
    bool next(TreeSourceRow &row);

private:
    QSqlQuery m_query;
    int m_id = -1, m_parent = -1, m_name = -1, m_val = -1, m_type = -1, m_type2 = -1, m_type3 = -1;
    QString m_lastParent;
};

// Keys as the tree reads them: integer text, or a whole float ("12.0");
// anything else is no key (0).
qint64 TreeKeyValue(const QString &key);
bool IsTopLevelKey(const QString &key);
// Halves away from zero, as item values are rounded wherever they are summed.
qint64 RoundTreeValue(double v);
// An item's value: nothing for the change type that counts nothing.
qint64 TreeItemValue(const TreeConfig &config, const TreeSourceRow &row);
TNodeInfo TreeItemInfo(const TreeConfig &config, const TreeSourceRow &row);
// A parent row always shows its own value.
TNodeInfo TreeParentInfo(const TreeConfig &config, const TreeSourceRow &row);

// Orders one list of siblings by their texts with the project's collation,
// each text collated once, unless already in order. True when the order
// changed.
template <class List, class TextOf>
bool SortSiblings(List &items, TextOf textOf)
{
    const size_t n = size_t(items.size());
    if (n < 2)
        return false;
    const QCollator &collator = TextCollator();
    std::vector<QString> texts;
    texts.reserve(n);
    for (const auto &item : items)
        texts.push_back(textOf(item));
    // The rows mostly come in name order already; checking that costs one
    // comparison a node, where sorting costs a key and several comparisons.
    if (std::is_sorted(texts.cbegin(), texts.cend(),
                       [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; }))
        return false;
    using Item = std::decay_t<decltype(items[0])>;
    std::vector<std::pair<QCollatorSortKey, Item>> keyed;
    keyed.reserve(n);
    for (size_t i = 0; i < n; ++i)
        keyed.emplace_back(collator.sortKey(texts[i]), items[i]);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    for (size_t i = 0; i < n; ++i)
        items[i] = keyed[i].second;
    return true;
}

// Builds a tree through Ops, which provides:
//   using Node = ...;
//   Node *make(const TNodeInfo &info);        a node not yet in the tree
//   void attach(Node *node, Node *parent);    under parent, or at the top level
//   bool index(Node *node, qint64 key);       false when another node holds key
//   Node *find(qint64 key);                   the indexed node, or null
//   void discard(Node *node);                 a node never attached
//   TNodeInfo &info(Node *node);
//   Node *parentOf(Node *node);
//   void opened(Node *node);                  a node that gets children
//   void progress();                          one more node (and once at the end)
//   void reserve(qsizetype parentRows);       sizes the index before nodes go in
// A failure (the sources' errors) propagates; what was made is the Ops' to free.
template <class Ops>
class TreeBuilder
{
public:
    using Node = typename Ops::Node;

    TreeBuilder(Ops &ops, const TreeConfig &config) : m_ops(ops), m_config(config) {}

    void build(Database &db, const StoreQuery *parentSource, const StoreQuery &itemSource, const QString &who)
    {
        const bool hierarchical = !m_config.fieldParentId.isEmpty();
        if (hierarchical && parentSource) {
            TreeRowReader reader(db, m_config, *parentSource, true, who);
            TreeSourceRow row;
            while (reader.next(row))
                m_parentRows.push_back(row);
            for (int i = 0; i < int(m_parentRows.size()); ++i) {
                const qint64 k = TreeKeyValue(m_parentRows[size_t(i)].key);
                if (k != 0 && !m_parentRowOfKey.contains(k))
                    m_parentRowOfKey.insert(k, i);
            }
        }
        // The items are not counted before they are read.
        m_ops.reserve(qsizetype(m_parentRows.size()));
        if (hierarchical && parentSource) {
            if (!m_config.filterOn)
                for (const TreeSourceRow &parent : m_parentRows)
                    addParent(parent);
        }

        // One run per stretch of rows with the same parent key: the parent is
        // looked up once and the run's values ripple up in one step.
        TreeRowReader items(db, m_config, itemSource, hierarchical, who);
        TreeSourceRow row;
        bool more = items.next(row);
        while (more) {
            const QString runParent = row.parentKey;
            Node *parent = parentForItem(row);
            qint64 sum = 0;
            do {
                if (Node *node = addItem(row, parent))
                    sum += m_ops.info(node).value;
                more = items.next(row);
            } while (more && (!hierarchical || row.parentKey == runParent));
            if (parent) {
                m_ops.opened(parent);
                if (m_config.ripple)
                    for (Node *n = parent; n; n = m_ops.parentOf(n))
                        m_ops.info(n).value += sum;
            }
        }
        m_ops.progress();
    }

private:
    Node *find(const QString &key)
    {
        const qint64 k = TreeKeyValue(key);
        return k == 0 ? nullptr : m_ops.find(k);
    }

    Node *addItem(const TreeSourceRow &row, Node *parent)
    {
        Node *node = m_ops.make(TreeItemInfo(m_config, row));
        // A key met twice keeps its first node.
        if (!m_ops.index(node, TreeKeyValue(row.key))) {
            m_ops.discard(node);
            return nullptr;
        }
        m_ops.attach(node, parent);
        m_ops.progress();
        return node;
    }

    // The row and the owners it needs that are not in the tree yet, upwards;
    // followed with a list of their own, as an owner chain from damaged data
    // may be deeper than the call stack. A chain that comes back to one of
    // its rows would never end: its last row goes to the top level instead.
    Node *addParent(const TreeSourceRow &row)
    {
        const qint64 k = TreeKeyValue(row.key);
        if (k != 0)
            if (Node *existing = m_ops.find(k))
                return existing;
        std::vector<const TreeSourceRow *> chain{&row};
        QSet<qint64> inChain;
        Node *parent = nullptr;
        for (;;) {
            const TreeSourceRow &current = *chain.back();
            if (IsTopLevelKey(current.parentKey))
                break;
            parent = find(current.parentKey);
            if (parent)
                break;
            const qint64 pk = TreeKeyValue(current.parentKey);
            inChain.insert(TreeKeyValue(current.key));
            const auto it = m_parentRowOfKey.constFind(pk);
            if (it == m_parentRowOfKey.constEnd() || inChain.contains(pk))
                break;
            chain.push_back(&m_parentRows[size_t(*it)]);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            Node *node = m_ops.make(TreeParentInfo(m_config, **it));
            m_ops.attach(node, parent);
            // A group opens even while empty, so that what is put into it shows.
            m_ops.opened(node);
            m_ops.index(node, TreeKeyValue((*it)->key));
            m_ops.progress();
            parent = node;
        }
        return parent;
    }

    Node *parentForItem(const TreeSourceRow &row)
    {
        if (m_config.fieldParentId.isEmpty() || IsTopLevelKey(row.parentKey))
            return nullptr;
        if (Node *node = find(row.parentKey))
            return node;
        const auto it = m_parentRowOfKey.constFind(TreeKeyValue(row.parentKey));
        return it == m_parentRowOfKey.constEnd() ? nullptr : addParent(m_parentRows[size_t(*it)]);
    }

    Ops &m_ops;
    const TreeConfig &m_config;
    std::vector<TreeSourceRow> m_parentRows;
    QHash<qint64, int> m_parentRowOfKey;
};

} // namespace qm
