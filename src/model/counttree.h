#pragma once

// The open count's trees as data: nodes with their records, the key index,
// rippled values and sibling order, built by the same builder as the tree
// the editor shows, without widgets.

#include "model/treebuilder.h"

#include <QHash>

#include <deque>
#include <functional>
#include <vector>

namespace qm {

class Database;
class StoreQuery;

struct CountNode
{
    TNodeInfo info;
    CountNode *parent = nullptr;
    std::vector<CountNode *> children;
    // In a list of the tree: the top level (parent null) or parent's children.
    bool attached = false;
    // A group row, or an owner that items were put under: shown open.
    bool isBranch = false;
    // Where the node stands in its list; -1 while in none.
    int row = -1;
    // The picture a view chose for the node; -1: the view's own choice from
    // the record. The view's to set.
    int image = -1;
};

class CountTree
{
public:
    CountTree() = default;
    CountTree(CountTree &&) noexcept = default;
    CountTree &operator=(CountTree &&) noexcept = default;

    // Builds anew from the sources; parents may be null (a flat list).
    // Siblings are ordered by their texts. On failure the tree is empty.
    // progress is called once a node and once at the end; sizeHint, the
    // size the tree is expected to reach, spares the index its rehashing.
    void Load(Database &db, const TreeConfig &config, const StoreQuery *parents, const StoreQuery &items,
              const std::function<void()> &progress = {}, qsizetype sizeHint = 0);
    // Every node goes; the configuration stays.
    void Clear();

    const TreeConfig &config() const { return m_config; }
    TreeConfig &config() { return m_config; }
    const std::vector<CountNode *> &topLevel() const { return m_topLevel; }
    // parent's children, or the top level for null.
    const std::vector<CountNode *> &ListOf(const CountNode *parent) const
    {
        return parent ? parent->children : m_topLevel;
    }
    // Nodes alive, in the tree or not.
    qsizetype size() const { return m_live; }
    qsizetype indexedCount() const { return m_index.size(); }
    CountNode *FindNode(const QString &key) const;
    CountNode *Find(qint64 key) const { return m_index.value(key); }
    QString Text(const CountNode &node) const { return NodeText(node.info, m_config.valShow, m_config.units); }

    // Pre-order, children in their order, depth 0 at the top level (or at
    // start's depth, over start's subtree only). Where visit returns false
    // the node's subtree is left out. Iterative: a hierarchy from damaged
    // data may be deeper than the call stack.
    void Walk(const std::function<bool(const CountNode &node, int depth)> &visit,
              const CountNode *start = nullptr) const;
    static int Depth(const CountNode &node);

    // --- Single changes, for a view that follows the records one at a time.
    // A node not in any list and not indexed.
    CountNode *Create(const TNodeInfo &info);
    // Under its key; key 0 stands for no key. The first node entered for a
    // key keeps it: false when another node holds the key.
    bool Index(CountNode *node, qint64 key);
    bool Index(CountNode *node);
    void Unindex(CountNode *node);
    // parent's children (the top level for null) become children, in that
    // order: each leaves the list it was in, and a former child not among
    // them is left out of every list.
    void SetChildren(CountNode *parent, std::vector<CountNode *> children);
    // The node leaves its list and goes into parent's children (the top
    // level for null) at pos, or at the end when pos is out of range.
    void Insert(CountNode *parent, int pos, CountNode *node);
    // The node leaves its list, and every node of its subtree is freed.
    // visit sees each node before it goes.
    void DestroySubtree(CountNode *root, const std::function<void(CountNode *)> &visit = {});
    // The node leaves its list and the index and is freed; its children are
    // left out of every list, for the caller to destroy or place again.
    void Destroy(CountNode *node);

private:
    struct Ops;
    std::vector<CountNode *> &listOf(CountNode *parent) { return parent ? parent->children : m_topLevel; }
    void detach(CountNode *node);
    static void renumber(std::vector<CountNode *> &list, size_t from = 0);

    TreeConfig m_config;
    // Nodes live in blocks rather than one allocation each; a freed node is
    // reused by the next Create.
    std::deque<CountNode> m_pool;
    std::vector<CountNode *> m_free;
    qsizetype m_live = 0;
    std::vector<CountNode *> m_topLevel;
    QHash<qint64, CountNode *> m_index;
};

// The editor's two trees over the working tables: their sources (with the
// filter's condition line, if any) and fields.
TreeConfig TransactionTreeConfig();
TreeConfig FileTreeConfig();
void SetTransactionTreeSources(StoreQuery &parents, StoreQuery &items);
void SetFileTreeSource(StoreQuery &items);
// The same over the saved tables when prefix is "C".
void SetTransactionTreeSources(StoreQuery &parents, StoreQuery &items, const QString &prefix);
void SetFileTreeSource(StoreQuery &items, const QString &prefix);

// The count's trees as the editor shows them. With the filter on, the
// condition line narrows the items and only the groups they need are added.
CountTree TransactionTree(Database &db, int countId, bool filterOn = false, const QString &condition = {});
CountTree FileTree(Database &db, int countId, bool filterOn = false, const QString &condition = {});
// Where a count is read: the open count's working tables, or where it is
// saved (nothing is then written, and no working copy is made).
enum class CountTables { Working, Saved };

// A saved count's trees, read where it is stored, as the editor shows them
// once it is opened; nothing is written.
CountTree SavedTransactionTree(Database &db, int countId);
CountTree SavedFileTree(Database &db, int countId);

} // namespace qm
