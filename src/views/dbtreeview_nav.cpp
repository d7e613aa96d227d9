// Ordering, expanding, collapsing, searching and repainting a TDBTreeView.

#include "views/dbtreeview.h"
#include "views/dbtreeview_p.h"

#include <QScrollBar>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <vector>

namespace qm {

void TDBTreeView::SortAll()
{
    // The model's sort keeps expanded nodes expanded; nodes compare through
    // TTreeNode::operator<.
    sortItems(0, Qt::AscendingOrder);
    syncSubtree(nullptr);
}

void TDBTreeView::WalkSubtree(QTreeWidgetItem *root, int depth,
                              const std::function<bool(QTreeWidgetItem *, int)> &visit)
{
    if (!root)
        return;
    std::vector<std::pair<QTreeWidgetItem *, int>> pending{{root, depth}};
    while (!pending.empty()) {
        const auto [item, d] = pending.back();
        pending.pop_back();
        if (!visit(item, d))
            continue;
        for (int c = item->childCount() - 1; c >= 0; --c)
            pending.emplace_back(item->child(c), d + 1);
    }
}

int TDBTreeView::depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

QList<QTreeWidgetItem *> TDBTreeView::visibleSubtree(QTreeWidgetItem *node) const
{
    // Depth-first in display order: a node, then (when expanded) its children.
    QList<QTreeWidgetItem *> out;
    QList<QTreeWidgetItem *> stack;
    if (node) {
        stack.append(node);
    } else {
        for (int i = topLevelItemCount() - 1; i >= 0; --i)
            stack.append(topLevelItem(i));
    }
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        if (item->isHidden())
            continue;
        out.append(item);
        if (item->childCount() > 0 && item->isExpanded())
            for (int c = item->childCount() - 1; c >= 0; --c)
                stack.append(item->child(c));
    }
    return out;
}

QTreeWidgetItem *TDBTreeView::topVisibleItem() const
{
    return itemAt(QPoint(1, 1));
}

namespace {

// The node the user sees for an item: the item itself, or the outermost
// collapsed node that hides it.
QTreeWidgetItem *shownFor(QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> chain;
    for (QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        chain.prepend(p);
    for (QTreeWidgetItem *p : chain)
        if (!p->isExpanded())
            return p;
    return item;
}

} // namespace

void TDBTreeView::keepTopVisible(QTreeWidgetItem *top)
{
    if (QTreeWidgetItem *shown = shownFor(top))
        scrollToItem(shown, QAbstractItemView::PositionAtTop);
}

void TDBTreeView::ExpandOneLevel(TTreeNode *node)
{
    if (topLevelItemCount() == 0)
        return;
    UpdateLock updates(*this);
    QTreeWidgetItem *top = topVisibleItem();
    // Only nodes visible before the walk open, so each opens by one level.
    const QList<QTreeWidgetItem *> visible = visibleSubtree(node);
    for (QTreeWidgetItem *item : visible)
        if (item->childCount() > 0 && !item->isExpanded())
            item->setExpanded(true);
    keepTopVisible(top);
}

void TDBTreeView::collapseFully(QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> pending{item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *i = pending.takeLast();
        if (i->isExpanded())
            i->setExpanded(false);
        for (int c = 0; c < i->childCount(); ++c)
            pending.append(i->child(c));
    }
}

void TDBTreeView::moveSelectionOutOfCollapsed()
{
    QTreeWidgetItem *current = currentItem();
    QTreeWidgetItem *shown = shownFor(current);
    if (shown != current)
        selectQuietly(shown);
}

void TDBTreeView::CollapseOneLevel(TTreeNode *node)
{
    if (topLevelItemCount() == 0)
        return;
    {
        UpdateLock updates(*this);
        QTreeWidgetItem *top = topVisibleItem();
        const QList<QTreeWidgetItem *> visible = visibleSubtree(node);
        int deepest = 0;
        for (QTreeWidgetItem *item : visible)
            deepest = std::max(deepest, depthOf(item));
        for (QTreeWidgetItem *item : visible)
            if (item->childCount() > 0 && depthOf(item) == deepest - 1)
                collapseFully(item);
        moveSelectionOutOfCollapsed();
        keepTopVisible(top);
    }
    runChangeHandling();
}

// Only nodes that hold or may hold others are opened. expandAll() marks
// every leaf open too, a persistent index each, which the model then keeps
// up to date on every later insertion and removal.
void TDBTreeView::openBranches(const std::vector<QTreeWidgetItem *> &branches)
{
    // The view lays open rows out by recursing once per open level: a tree
    // from damaged data opened to its full depth would overflow the stack.
    // No count made in the editor comes near this many levels.
    constexpr int kMaxOpenDepth = 1000;
    // With a layout pending, opening a node only records it; otherwise each
    // would lay out the rows below it at once.
    scheduleDelayedItemsLayout();
    // Each node's depth is found once, from its nearest ancestor known.
    QHash<const QTreeWidgetItem *, int> depths;
    std::vector<const QTreeWidgetItem *> unknown;
    for (QTreeWidgetItem *branch : branches) {
        int depth = -1;
        unknown.clear();
        for (const QTreeWidgetItem *p = branch; p; p = p->parent()) {
            if (const auto it = depths.constFind(p); it != depths.constEnd()) {
                depth = *it;
                break;
            }
            unknown.push_back(p);
        }
        for (auto it = unknown.rbegin(); it != unknown.rend(); ++it)
            depths.insert(*it, ++depth);
        if (depths.value(branch) < kMaxOpenDepth)
            branch->setExpanded(true);
    }
}

void TDBTreeView::ExpandAll()
{
    UpdateLock updates(*this);
    QTreeWidgetItem *top = topVisibleItem();
    std::vector<QTreeWidgetItem *> branches;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->childCount() > 0)
            branches.push_back(*it);
    openBranches(branches);
    keepTopVisible(top);
}

void TDBTreeView::CollapseAll()
{
    {
        UpdateLock updates(*this);
        collapseAll();
        moveSelectionOutOfCollapsed();
    }
    runChangeHandling();
}

QTreeWidgetItem *TDBTreeView::previousInTreeOrder(QTreeWidgetItem *item) const
{
    QTreeWidgetItemIterator it(item);
    return *(--it);
}

TTreeNode *TDBTreeView::FindText(const QString &text, bool backwards, bool matchCase)
{
    QTreeWidgetItem *start = currentItem() ? currentItem() : topLevelItem(0);
    if (!start)
        return nullptr;
    const QString needle = matchCase ? text : text.toUpper();
    QTreeWidgetItemIterator it(start);
    for (backwards ? --it : ++it; *it; backwards ? --it : ++it) {
        const QString t = matchCase ? (*it)->text(0) : (*it)->text(0).toUpper();
        if (t.contains(needle))
            return NodeOf(*it);
    }
    return nullptr;
}

void TDBTreeView::RepaintNode(TTreeNode *node)
{
    if (QTreeWidgetItem *shown = shownFor(node))
        viewport()->update(visualItemRect(shown));
}

} // namespace qm
