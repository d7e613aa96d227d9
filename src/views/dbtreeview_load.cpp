// Building a TDBTreeView from its parent and item sources, through the
// model's tree builder with widget items for nodes.

#include "views/dbtreeview.h"
#include "views/dbtreeview_p.h"

#include "model/treebuilder.h"
#include "store/database.h"
#include "views/updatesource.h"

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

// The builder's nodes are the view's items, kept out of the view until
// the whole tree is made.
struct TDBTreeView::BuildOps
{
    using Node = TTreeNode;
    TDBTreeView &view;
    LoadContext &ctx;
    qsizetype previousSize;

    TTreeNode *make(const TNodeInfo &info) { return view.createNode(info); }
    void attach(TTreeNode *node, TTreeNode *parent)
    {
        if (parent)
            parent->addChild(node);
        else
            ctx.topLevel.append(node);
    }
    bool index(TTreeNode *node, qint64 key) { return view.indexNode(node, key); }
    TTreeNode *find(qint64 key) { return view.m_index.value(key); }
    void discard(TTreeNode *node) { delete node; }
    TNodeInfo &info(TTreeNode *node) { return node->info; }
    TTreeNode *parentOf(TTreeNode *node) { return node->parentNode(); }
    void opened(TTreeNode *node) { ctx.branches.push_back(node); }
    void progress() { view.advanceNotify(); }
    // A rebuild is sized by the tree it replaces, so that the index is not
    // rehashed as it grows.
    void reserve(qsizetype parentRows) { view.m_index.reserve(std::max(parentRows, previousSize)); }
};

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

    const qsizetype previousSize = m_index.size();
    m_index.clear();
    m_notifyCounter = 0;
    UpdateLock updates(*this);
    ChangeLock changes(*this);
    ClearTree();

    LoadContext ctx;
    m_building = true;
    try {
        BuildOps ops{*this, ctx, previousSize};
        TreeBuilder<BuildOps> builder(ops, m_config);
        builder.build(*m_db, m_pSource, *m_iSource, QStringLiteral("TDBTreeView"));
    } catch (...) {
        m_building = false;
        qDeleteAll(ctx.topLevel);
        m_index.clear();
        throw;
    }
    m_building = false;
    finishBuild(ctx);
}

void TDBTreeView::finishBuild(LoadContext &ctx)
{
    sortDetached(ctx.topLevel);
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
    QList<QTreeWidgetItem *> pending{root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (TTreeNode *node = NodeOf(item))
            indexNode(node);
        for (int c = 0; c < item->childCount(); ++c)
            pending.append(item->child(c));
    }
}

} // namespace qm
