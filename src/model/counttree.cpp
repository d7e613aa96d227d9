#include "model/counttree.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "store/query.h"

namespace qm {

struct CountTree::Ops
{
    using Node = CountNode;
    CountTree &tree;

    CountNode *make(const TNodeInfo &info)
    {
        auto node = std::make_unique<CountNode>();
        node->info = info;
        tree.m_nodes.push_back(std::move(node));
        return tree.m_nodes.back().get();
    }
    void attach(CountNode *node, CountNode *parent)
    {
        node->parent = parent;
        (parent ? parent->children : tree.m_topLevel).push_back(node);
    }
    bool index(CountNode *node, qint64 key)
    {
        if (key == 0)
            return true;
        CountNode *&slot = tree.m_index[key];
        if (slot)
            return slot == node;
        slot = node;
        return true;
    }
    CountNode *find(qint64 key) { return tree.m_index.value(key); }
    // Only the node made last is ever discarded.
    void discard(CountNode *) { tree.m_nodes.pop_back(); }
    TNodeInfo &info(CountNode *node) { return node->info; }
    CountNode *parentOf(CountNode *node) { return node->parent; }
    void opened(CountNode *) {}
    void progress() {}
    void reserve(qsizetype parentRows) { tree.m_index.reserve(parentRows); }
};

void CountTree::Load(Database &db, const TreeConfig &config, const StoreQuery *parents, const StoreQuery &items)
{
    m_config = config;
    m_nodes.clear();
    m_topLevel.clear();
    m_index.clear();
    try {
        Ops ops{*this};
        TreeBuilder<Ops> builder(ops, m_config);
        builder.build(db, parents, items, QStringLiteral("CountTree"));
    } catch (...) {
        m_topLevel.clear();
        m_index.clear();
        m_nodes.clear();
        throw;
    }
    const auto textOf = [this](const CountNode *node) { return Text(*node); };
    SortSiblings(m_topLevel, textOf);
    for (const auto &node : m_nodes)
        SortSiblings(node->children, textOf);
}

CountNode *CountTree::FindNode(const QString &key) const
{
    const qint64 k = TreeKeyValue(key);
    return k == 0 ? nullptr : m_index.value(k);
}

void CountTree::Walk(const std::function<bool(const CountNode &, int)> &visit) const
{
    std::vector<std::pair<const CountNode *, int>> pending;
    for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it)
        pending.emplace_back(*it, 0);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!visit(*node, depth))
            continue;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.emplace_back(*it, depth + 1);
    }
}

namespace {

const QString kTransColumns =
    QStringLiteral("SELECT Tag, Description, Owner_Tag, Type, FP_Val, Change_Type, Complexity FROM Trans ");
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
    c.fieldParentId = QStringLiteral("Owner_Tag");
    return c;
}

TreeConfig FileTreeConfig()
{
    return ItemTreeConfig();
}

void SetTransactionTreeSources(StoreQuery &parents, StoreQuery &items)
{
    parents.setSql(kTransColumns + QStringLiteral("WHERE Type = 'G' AND Count_Id = :Count_Id"), kTransOrder);
    items.setSql(kTransColumns + QStringLiteral("WHERE Type IN ('I', 'O', 'Q') AND Count_Id = :Count_Id"),
                 kTransOrder);
}

void SetFileTreeSource(StoreQuery &items)
{
    items.setSql(QStringLiteral("SELECT Tag, Description, Type, FP_Val, Change_Type, Complexity FROM Files "
                                "WHERE Count_Id = :Count_Id"));
}

CountTree TransactionTree(Database &db, int countId, bool filterOn, const QString &condition)
{
    StoreQuery parents, items;
    SetTransactionTreeSources(parents, items);
    parents.setParam(QStringLiteral("Count_Id"), countId);
    items.setParam(QStringLiteral("Count_Id"), countId);
    items.setConditionLine(filterOn ? condition : QString());
    TreeConfig config = TransactionTreeConfig();
    config.filterOn = filterOn;
    CountTree tree;
    tree.Load(db, config, &parents, items);
    return tree;
}

CountTree FileTree(Database &db, int countId, bool filterOn, const QString &condition)
{
    StoreQuery items;
    SetFileTreeSource(items);
    items.setParam(QStringLiteral("Count_Id"), countId);
    items.setConditionLine(filterOn ? condition : QString());
    TreeConfig config = FileTreeConfig();
    config.filterOn = filterOn;
    CountTree tree;
    tree.Load(db, config, nullptr, items);
    return tree;
}

} // namespace qm
