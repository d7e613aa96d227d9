#pragma once

// The open count's trees as data: nodes with their records, the key index,
// rippled values and sibling order, built by the same builder as the tree
// the editor shows, without widgets.

#include "model/treebuilder.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class Database;
class StoreQuery;

struct CountNode
{
    TNodeInfo info;
    CountNode *parent = nullptr;
    std::vector<CountNode *> children;
};

class CountTree
{
public:
    CountTree() = default;
    CountTree(CountTree &&) noexcept = default;
    CountTree &operator=(CountTree &&) noexcept = default;

    // Builds anew from the sources; parents may be null (a flat list).
    // Siblings are ordered by their texts. On failure the tree is empty.
    void Load(Database &db, const TreeConfig &config, const StoreQuery *parents, const StoreQuery &items);

    const TreeConfig &config() const { return m_config; }
    const std::vector<CountNode *> &topLevel() const { return m_topLevel; }
    qsizetype size() const { return qsizetype(m_nodes.size()); }
    CountNode *FindNode(const QString &key) const;
    QString Text(const CountNode &node) const { return NodeText(node.info, m_config.valShow, m_config.units); }

    // Pre-order, children in their order, depth 0 at the top level. Where
    // visit returns false the node's subtree is left out. Iterative: a
    // hierarchy from damaged data may be deeper than the call stack.
    void Walk(const std::function<bool(const CountNode &node, int depth)> &visit) const;

private:
    struct Ops;

    TreeConfig m_config;
    std::vector<std::unique_ptr<CountNode>> m_nodes;
    std::vector<CountNode *> m_topLevel;
    QHash<qint64, CountNode *> m_index;
};

// The editor's two trees over the working tables: their sources (with the
// filter's condition line, if any) and fields.
TreeConfig TransactionTreeConfig();
TreeConfig FileTreeConfig();
void SetTransactionTreeSources(StoreQuery &parents, StoreQuery &items);
void SetFileTreeSource(StoreQuery &items);

// The count's trees as the editor shows them. With the filter on, the
// condition line narrows the items and only the groups they need are added.
CountTree TransactionTree(Database &db, int countId, bool filterOn = false, const QString &condition = {});
CountTree FileTree(Database &db, int countId, bool filterOn = false, const QString &condition = {});

} // namespace qm
