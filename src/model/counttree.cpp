/*
 * Builds and changes the count's trees held as plain data. Load gives a TreeBuilder an Ops adapter
 * whose calls create, attach, index and free nodes in this tree, then sorts every sibling list by
 * node text. Nodes live in a deque pool with a free list, so pointers stay valid while the pool
 * grows and Create reuses freed slots. A node's row must equal its position in its parent's list
 * (or the top level); detach, Insert, SetChildren and renumber keep the two in step. The free
 * functions at the end set the StoreQuery sources for the transaction and file trees, over the
 * working tables or, with the "C" prefix, the saved ones.
 */
#include "model/counttree.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "store/query.h"

#include <algorithm>

namespace qm {

// The adapter TreeBuilder calls back into; it holds references to the tree and to the progress
// callback, so it must not outlive the Load call that makes it.
struct CountTree::Ops
{
    using Node = CountNode;
    CountTree &tree;
    const std::function<void()> &onProgress;
    qsizetype sizeHint;

    CountNode *make(const TNodeInfo &info) { return tree.Create(info); }
    // Appends at the end of the parent's list, so row is the list size before the push: the third
    // child gets row 2.
    void attach(CountNode *node, CountNode *parent)
    {
        node->parent = parent;
        node->attached = true;
        std::vector<CountNode *> &list = tree.listOf(parent);
        node->row = int(list.size());
        list.push_back(node);
    }
    bool index(CountNode *node, qint64 key) { return tree.Index(node, key); }
    // QHash::value gives null for a key not in the index.
    CountNode *find(qint64 key) { return tree.m_index.value(key); }
    void discard(CountNode *node) { tree.Destroy(node); }
    TNodeInfo &info(CountNode *node) { return node->info; }
    CountNode *parentOf(CountNode *node) { return node->parent; }
    void opened(CountNode *node) { node->isBranch = true; }
    void progress()
    {
        if (onProgress)
            onProgress();
    }
    // Sized for the larger of the builder's parent row count and the caller's hint: 40 parents and
    // a hint of 500 reserve 500.
    void reserve(qsizetype parentRows) { tree.m_index.reserve(std::max(parentRows, sizeHint)); }
};

void CountTree::Load(Database &db, const TreeConfig &config, const StoreQuery *parents, const StoreQuery &items,
                     const std::function<void()> &progress, qsizetype sizeHint)
{
    m_config = config;
    // Drops the nodes and index entries of an earlier load before building.
    Clear();
    try {
        Ops ops{*this, progress, sizeHint};
        TreeBuilder<Ops> builder(ops, m_config);
        builder.build(db, parents, items, QStringLiteral("CountTree"));
    } catch (...) {
        Clear();
        throw;
    }
    const auto textOf = [this](const CountNode *node) { return Text(*node); };
    // Rows are refreshed only when SortSiblings returns true for a list.
    if (SortSiblings(m_topLevel, textOf))
        renumber(m_topLevel);
    // Freed nodes in the pool were reset by Destroy and have no children, so visiting them changes
    // nothing.
    for (CountNode &node : m_pool)
        if (SortSiblings(node.children, textOf))
            renumber(node.children);
}

// Only rows from 'from' on are rewritten; after an erase or insert at i, the rows before i are
// unchanged.
void CountTree::renumber(std::vector<CountNode *> &list, size_t from)
{
    for (size_t i = from; i < list.size(); ++i)
        list[i]->row = int(i);
}

// Clearing the pool frees every node, so any CountNode pointer held outside the tree is dangling
// afterwards.
void CountTree::Clear()
{
    m_topLevel.clear();
    m_index.clear();
    m_free.clear();
    m_pool.clear();
    m_live = 0;
}

CountNode *CountTree::FindNode(const QString &key) const
{
    // A key that TreeKeyValue turns into 0 counts as no key and finds nothing.
    const qint64 k = TreeKeyValue(key);
    return k == 0 ? nullptr : m_index.value(k);
}

void CountTree::Walk(const std::function<bool(const CountNode &, int)> &visit, const CountNode *start) const
{
    std::vector<std::pair<const CountNode *, int>> pending;
    if (start) {
        pending.emplace_back(start, Depth(*start));
    } else {
        // The top level is pushed in reverse so that its first node is popped first.
        for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it)
            pending.emplace_back(*it, 0);
    }
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // Only this node's subtree is skipped; its siblings are still visited.
        if (!visit(*node, depth))
            continue;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.emplace_back(*it, depth + 1);
    }
}

int CountTree::Depth(const CountNode &node)
{
    int depth = 0;
    // Counts parent links: a top-level node is at 0, its grandchild at 2.
    for (const CountNode *p = node.parent; p; p = p->parent)
        ++depth;
    return depth;
}

CountNode *CountTree::Create(const TNodeInfo &info)
{
    CountNode *node;
    // A freed slot is taken before the pool grows.
    if (!m_free.empty()) {
        node = m_free.back();
        m_free.pop_back();
    } else {
        node = &m_pool.emplace_back();
    }
    node->info = info;
    ++m_live;
    return node;
}

bool CountTree::Index(CountNode *node, qint64 key)
{
    if (key == 0)
        return true;
    // operator[] adds an empty slot for a new key; it is filled just below.
    CountNode *&slot = m_index[key];
    // Indexing the same node again under its own key succeeds.
    if (slot)
        return slot == node;
    slot = node;
    return true;
}

bool CountTree::Index(CountNode *node)
{
    return Index(node, TreeKeyValue(node->info.key));
}

void CountTree::Unindex(CountNode *node)
{
    const auto it = m_index.constFind(TreeKeyValue(node->info.key));
    // The entry goes only if it points at this node, so a key held by another node stays with that
    // node.
    if (it != m_index.constEnd() && *it == node)
        m_index.erase(it);
}

void CountTree::detach(CountNode *node)
{
    if (!node->attached)
        return;
    std::vector<CountNode *> &list = listOf(node->parent);
    // The row is known; a list changed behind the tree's back is searched.
    auto it = node->row >= 0 && size_t(node->row) < list.size() && list[size_t(node->row)] == node
        ? list.begin() + node->row
        : std::find(list.begin(), list.end(), node);
    // Rows from the erased position on move up by one.
    if (it != list.end())
        renumber(list, size_t(list.erase(it) - list.begin()));
    node->attached = false;
    node->parent = nullptr;
    node->row = -1;
}

void CountTree::SetChildren(CountNode *parent, std::vector<CountNode *> children)
{
    std::vector<CountNode *> &list = listOf(parent);
    // Clearing the mark on every current child first lets the loop below tell which nodes sit in
    // some other list.
    for (CountNode *old : list)
        old->attached = false;
    // Still attached now means: in another list.
    for (CountNode *node : children) {
        // detach also renumbers the list the node leaves.
        if (node->attached)
            detach(node);
        node->parent = parent;
        node->attached = true;
    }
    // Former children that the new list did not mark again lose their parent and row.
    for (CountNode *old : list)
        if (!old->attached) {
            old->parent = nullptr;
            old->row = -1;
        }
    list = std::move(children);
    renumber(list);
}

void CountTree::Insert(CountNode *parent, int pos, CountNode *node)
{
    // Detaching first means a move within the same list takes out the old place before pos is
    // applied, so pos counts positions without the node.
    detach(node);
    std::vector<CountNode *> &list = listOf(parent);
    // An out-of-range pos, such as -1 or 5 in a list of 3, puts the node at index 3.
    if (pos < 0 || size_t(pos) > list.size())
        pos = int(list.size());
    list.insert(list.begin() + pos, node);
    node->parent = parent;
    node->attached = true;
    renumber(list, size_t(pos));
}

void CountTree::DestroySubtree(CountNode *root, const std::function<void(CountNode *)> &visit)
{
    if (!root)
        return;
    // Only the root leaves a list here; the children lists below it are emptied as each node is
    // destroyed.
    detach(root);
    // With a list of its own: a hierarchy from damaged data may be deeper
    // than the call stack.
    std::vector<CountNode *> pending{root};
    while (!pending.empty()) {
        CountNode *node = pending.back();
        pending.pop_back();
        if (visit)
            visit(node);
        // Children are queued and then cleared, so Destroy finds no children to release; visit
        // sees each parent before its children.
        pending.insert(pending.end(), node->children.cbegin(), node->children.cend());
        node->children.clear();
        Destroy(node);
    }
}

void CountTree::Destroy(CountNode *node)
{
    detach(node);
    Unindex(node);
    // The children are released, not freed.
    for (CountNode *child : node->children) {
        child->parent = nullptr;
        child->attached = false;
        child->row = -1;
    }
    *node = CountNode();
    m_free.push_back(node);
    --m_live;
}

namespace {

// Over the working tables, or the saved ones ("C" before the name).
QString TransColumns(const QString &prefix = {})
{
    // The prefix goes before the table name: empty reads Trans, "C" reads CTrans.
    return QStringLiteral("SELECT Tag, Description, Owner_Tag, Type, FP_Val, Change_Type, Complexity FROM %1Trans ")
        .arg(prefix);
}
const QString kTransOrder = QStringLiteral("ORDER BY Owner_Tag, Description");

TreeConfig ItemTreeConfig()
{
    TreeConfig c;
    c.fieldId = QStringLiteral("Tag");
    c.fieldName = QStringLiteral("Description");
    c.fieldVal = QStringLiteral("FP_Val");
    c.fieldType = QStringLiteral("Type");
    c.fieldType2 = QStringLiteral("Change_Type");
    c.fieldType3 = QStringLiteral("Complexity");
    c.nullVal = code::ChangeNone;
    c.valShow = true;
    c.units = FpUnits;
    c.ripple = true;
    return c;
}

} // namespace

TreeConfig TransactionTreeConfig()
{
    TreeConfig c = ItemTreeConfig();
    // Only the transaction tree has an owner field; the file tree stays a flat list.
    c.fieldParentId = QStringLiteral("Owner_Tag");
    return c;
}

TreeConfig FileTreeConfig()
{
    return ItemTreeConfig();
}

void SetTransactionTreeSources(StoreQuery &parents, StoreQuery &items)
{
    SetTransactionTreeSources(parents, items, {});
}

void SetTransactionTreeSources(StoreQuery &parents, StoreQuery &items, const QString &prefix)
{
    // Groups are the rows of type G and items those of type I, O or Q, both for the one count
    // bound to :Count_Id.
    parents.setSql(TransColumns(prefix) + QStringLiteral("WHERE Type = 'G' AND Count_Id = :Count_Id"), kTransOrder);
    items.setSql(TransColumns(prefix) + QStringLiteral("WHERE Type IN ('I', 'O', 'Q') AND Count_Id = :Count_Id"),
                 kTransOrder);
}

void SetFileTreeSource(StoreQuery &items)
{
    SetFileTreeSource(items, {});
}

void SetFileTreeSource(StoreQuery &items, const QString &prefix)
{
    // This source has no owner field and no order; Load's sibling sort still orders the list by
    // text.
    items.setSql(QStringLiteral("SELECT Tag, Description, Type, FP_Val, Change_Type, Complexity FROM %1Files "
                                "WHERE Count_Id = :Count_Id")
                     .arg(prefix));
}

namespace {

CountTree TransactionTreeFrom(Database &db, const QString &prefix, int countId, bool filterOn,
                              const QString &condition)
{
    StoreQuery parents, items;
    SetTransactionTreeSources(parents, items, prefix);
    parents.setParam(QStringLiteral("Count_Id"), countId);
    items.setParam(QStringLiteral("Count_Id"), countId);
    // With the filter off, any condition text passed in is ignored.
    items.setConditionLine(filterOn ? condition : QString());
    TreeConfig config = TransactionTreeConfig();
    config.filterOn = filterOn;
    CountTree tree;
    // Load rethrows a failure from the builder, so these helpers pass it on to their caller.
    tree.Load(db, config, &parents, items);
    return tree;
}

CountTree FileTreeFrom(Database &db, const QString &prefix, int countId, bool filterOn, const QString &condition)
{
    StoreQuery items;
    SetFileTreeSource(items, prefix);
    items.setParam(QStringLiteral("Count_Id"), countId);
    items.setConditionLine(filterOn ? condition : QString());
    TreeConfig config = FileTreeConfig();
    config.filterOn = filterOn;
    CountTree tree;
    tree.Load(db, config, nullptr, items);
    return tree;
}

const QString kSavedPrefix = QStringLiteral("C");

} // namespace

CountTree TransactionTree(Database &db, int countId, bool filterOn, const QString &condition)
{
    return TransactionTreeFrom(db, {}, countId, filterOn, condition);
}

CountTree FileTree(Database &db, int countId, bool filterOn, const QString &condition)
{
    return FileTreeFrom(db, {}, countId, filterOn, condition);
}

CountTree SavedTransactionTree(Database &db, int countId)
{
    // Saved trees are always read unfiltered.
    return TransactionTreeFrom(db, kSavedPrefix, countId, false, {});
}

CountTree SavedFileTree(Database &db, int countId)
{
    return FileTreeFrom(db, kSavedPrefix, countId, false, {});
}

} // namespace qm
