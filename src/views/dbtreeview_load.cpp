// Building a TDBTreeView: its count tree from the parent and item sources,
// then an item for each node.

#include "views/dbtreeview.h"
#include "views/dbtreeview_p.h"

#include "model/treebuilder.h"
#include "store/database.h"
#include "views/updatesource.h"

#include <vector>

namespace qm {

namespace {

// Sorts the lists and every list below them. With a list of its own of the
// nodes still to sort: a hierarchy from damaged data may be deeper than the
// call stack.
void sortDetached(QList<QTreeWidgetItem *> &items)
{
    // Node texts are made on each request: once per node here.
    const auto textOf = [](const QTreeWidgetItem *item) { return item->text(0); };
    SortSiblings(items, textOf);
    std::vector<QTreeWidgetItem *> pending(items.cbegin(), items.cend());
    while (!pending.empty()) {
        QTreeWidgetItem *item = pending.back();
        pending.pop_back();
        QList<QTreeWidgetItem *> children;
        for (int c = 0; c < item->childCount(); ++c)
            children.append(item->child(c));
        // Putting children back walks their subtrees: only when reordered.
        if (SortSiblings(children, textOf)) {
            item->takeChildren();
            item->addChildren(children);
        }
        pending.insert(pending.end(), children.cbegin(), children.cend());
    }
}

} // namespace

qint64 TDBTreeView::itemValue(const SourceRow &row) const
{
    return TreeItemValue(m_config, row);
}

TNodeInfo TDBTreeView::itemInfo(const SourceRow &row) const
{
    return TreeItemInfo(m_config, row);
}

void TDBTreeView::advanceNotify()
{
    ++m_notifyCounter;
    if (m_notifyOn && m_notifyCounter >= m_notifyCount) {
        m_notifyCounter = 0;
        emit OnNotify(this);
    }
}

void TDBTreeView::LoadTree()
{
    if (!m_iSource || !m_db || !m_db->isOpen())
        return;

    const qsizetype previousSize = m_tree.indexedCount();
    m_notifyCounter = 0;
    UpdateLock updates(*this);
    ChangeLock changes(*this);
    ClearTree();

    // A rebuild is sized by the tree it replaces, so that the index is not
    // rehashed as it grows.
    m_tree.Load(*m_db, m_config, m_pSource, *m_iSource, [this] { advanceNotify(); }, previousSize);

    // The items, made outside the view and put in at once, each level in
    // the tree's order.
    LoadContext ctx;
    m_building = true;
    std::vector<std::pair<const CountNode *, TTreeNode *>> pending;
    for (CountNode *node : m_tree.topLevel()) {
        TTreeNode *item = createItem(node);
        ctx.topLevel.append(item);
        pending.emplace_back(node, item);
    }
    while (!pending.empty()) {
        const auto [node, item] = pending.back();
        pending.pop_back();
        if (node->isBranch)
            ctx.branches.push_back(item);
        if (node->children.empty())
            continue;
        QList<QTreeWidgetItem *> children;
        children.reserve(qsizetype(node->children.size()));
        for (CountNode *child : node->children) {
            TTreeNode *childItem = createItem(child);
            children.append(childItem);
            pending.emplace_back(child, childItem);
        }
        item->addChildren(children);
    }
    m_building = false;
    finishBuild(ctx);
}

void TDBTreeView::finishBuild(LoadContext &ctx)
{
    addTopLevelItems(ctx.topLevel);
    openBranches(ctx.branches);
    // Laid out now, as callers may ask where rows are right after a build.
    executeDelayedItemsLayout();
    if (topLevelItemCount() > 0)
        selectQuietly(topLevelItem(0));
}

TTreeNode *TDBTreeView::NewDetachedNode(const UpdateSource &row)
{
    if (!row.hasCurrentRow())
        return nullptr;
    return createNode(itemInfo(rowOf(row)));
}

void TDBTreeView::AddSubtree(TTreeNode *root)
{
    if (!root)
        return;
    UpdateLock updates(*this);
    ChangeLock changes(*this);
    QList<QTreeWidgetItem *> children = root->takeChildren();
    sortDetached(children);
    root->addChildren(children);
    // One insertion for the whole subtree, whatever its size.
    placeNewNode(root);
    WalkSubtree(root, 0, [this](QTreeWidgetItem *item, int) {
        if (TTreeNode *node = NodeOf(item))
            indexNode(node);
        if (item->childCount() > 0)
            syncChildren(item);
        return true;
    });
}

} // namespace qm
