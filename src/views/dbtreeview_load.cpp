// Building a TDBTreeView: its count tree from the parent and item sources,
// shown at once through the view's model.

#include "views/dbtreeview.h"
#include "views/dbtreeview_p.h"

#include "model/treebuilder.h"
#include "store/database.h"
#include "views/updatesource.h"

#include <vector>

namespace qm {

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

    // A rebuild is sized by the tree it replaces, so that the index is not
    // rehashed as it grows.
    const qsizetype previousSize = m_tree.indexedCount();
    m_notifyCounter = 0;
    UpdateLock updates(*this);
    ChangeLock changes(*this);
    m_model->beginResetModel();
    forgetMarks();
    try {
        m_tree.Load(*m_db, m_config, m_pSource, *m_iSource, [this] { advanceNotify(); }, previousSize);
    } catch (...) {
        m_model->endResetModel();
        throw;
    }
    m_model->endResetModel();

    std::vector<CountNode *> branches;
    m_tree.Walk([&branches](const CountNode &node, int) {
        if (node.isBranch)
            branches.push_back(const_cast<CountNode *>(&node));
        return true;
    });
    openBranches(branches);
    // Laid out now, as callers may ask where rows are right after a build.
    executeDelayedItemsLayout();
    if (!m_tree.topLevel().empty())
        selectQuietly(m_tree.topLevel().front());
}

CountNode *TDBTreeView::NewDetachedNode(const UpdateSource &row)
{
    if (!row.hasCurrentRow())
        return nullptr;
    return createNode(itemInfo(rowOf(row)));
}

void TDBTreeView::AddDetachedChild(CountNode *parent, CountNode *child)
{
    if (parent && child && !isShown(parent))
        m_tree.Insert(parent, -1, child);
}

void TDBTreeView::DiscardDetached(CountNode *root)
{
    if (root && !isShown(root))
        m_tree.DestroySubtree(root);
}

void TDBTreeView::AddSubtree(CountNode *root)
{
    if (!root || isShown(root))
        return;
    UpdateLock updates(*this);
    ChangeLock changes(*this);
    // Each level in the tree's order before it is shown, so that nothing
    // shown moves afterwards.
    std::vector<CountNode *> list;
    WalkSubtree(root, 0, [&](CountNode *node, int) {
        if (sortedList(node, list))
            m_tree.SetChildren(node, std::move(list));
        return true;
    });
    // One insertion for the whole subtree, whatever its size.
    placeNewNode(root);
    WalkSubtree(root, 0, [this](CountNode *node, int) {
        indexNode(node);
        return true;
    });
}

} // namespace qm
