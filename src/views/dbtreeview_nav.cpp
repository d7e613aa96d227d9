// Ordering, expanding, collapsing, searching and repainting a TDBTreeView.

#include "views/dbtreeview.h"
#include "views/dbtreeview_p.h"

#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace qm {

void TDBTreeView::SortAll()
{
    // The lists that change order, found before the view is told: a sort
    // that changes nothing (the common case, after an edit) costs the view
    // nothing.
    std::vector<std::pair<CountNode *, std::vector<CountNode *>>> reordered;
    const auto consider = [&](CountNode *parent) {
        std::vector<CountNode *> list;
        if (sortedList(parent, list))
            reordered.emplace_back(parent, std::move(list));
    };
    consider(nullptr);
    for (CountNode *top : m_tree.topLevel())
        WalkSubtree(top, 0, [&](CountNode *node, int) {
            if (!node->children.empty())
                consider(node);
            return true;
        });
    if (reordered.empty())
        return;
    // What was open stays open: rearranging keeps it by node.
    rearrange([&] {
        for (auto &[parent, list] : reordered)
            m_tree.SetChildren(parent, std::move(list));
    });
}

void TDBTreeView::WalkSubtree(CountNode *root, int depth, const std::function<bool(CountNode *, int)> &visit)
{
    if (!root)
        return;
    std::vector<std::pair<CountNode *, int>> pending{{root, depth}};
    while (!pending.empty()) {
        const auto [node, d] = pending.back();
        pending.pop_back();
        if (!visit(node, d))
            continue;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.emplace_back(*it, d + 1);
    }
}

// --- Nodes as the user sees them ---

CountNode *TDBTreeView::topLevelNode(int i) const
{
    const std::vector<CountNode *> &list = m_tree.topLevel();
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : nullptr;
}

CountNode *TDBTreeView::nodeAbove(const CountNode *node) const
{
    const QModelIndex index = IndexOf(node);
    return index.isValid() ? NodeOf(indexAbove(index)) : nullptr;
}

CountNode *TDBTreeView::nodeBelow(const CountNode *node) const
{
    const QModelIndex index = IndexOf(node);
    return index.isValid() ? NodeOf(indexBelow(index)) : nullptr;
}

CountNode *TDBTreeView::nodeAt(const QPoint &viewportPos) const
{
    return NodeOf(indexAt(viewportPos));
}

QRect TDBTreeView::nodeRect(const CountNode *node) const
{
    const QModelIndex index = IndexOf(node);
    return index.isValid() ? visualRect(index) : QRect();
}

void TDBTreeView::scrollToNode(const CountNode *node, ScrollHint hint)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        scrollTo(index, hint);
}

bool TDBTreeView::isNodeExpanded(const CountNode *node) const
{
    const QModelIndex index = IndexOf(node);
    return index.isValid() && isExpanded(index);
}

void TDBTreeView::setNodeExpanded(const CountNode *node, bool expanded)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        setExpanded(index, expanded);
}

std::vector<CountNode *> TDBTreeView::visibleSubtree(CountNode *node) const
{
    // Depth-first in display order: a node, then (when expanded) its children.
    std::vector<CountNode *> out;
    std::vector<CountNode *> stack;
    if (node)
        stack.push_back(node);
    else
        stack.assign(m_tree.topLevel().rbegin(), m_tree.topLevel().rend());
    while (!stack.empty()) {
        CountNode *n = stack.back();
        stack.pop_back();
        out.push_back(n);
        if (!n->children.empty() && isNodeExpanded(n))
            stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

CountNode *TDBTreeView::topVisibleNode() const
{
    return nodeAt(QPoint(1, 1));
}

// The node the user sees for a node: the node itself, or the outermost
// collapsed node that hides it.
CountNode *TDBTreeView::shownFor(CountNode *node) const
{
    CountNode *shown = node;
    for (CountNode *p = node ? node->parent : nullptr; p; p = p->parent)
        if (!isNodeExpanded(p))
            shown = p;
    return shown;
}

void TDBTreeView::keepTopVisible(CountNode *top)
{
    if (CountNode *shown = shownFor(top))
        scrollToNode(shown, QAbstractItemView::PositionAtTop);
}

void TDBTreeView::ExpandOneLevel(CountNode *node)
{
    if (m_tree.topLevel().empty())
        return;
    UpdateLock updates(*this);
    CountNode *top = topVisibleNode();
    // Only nodes visible before the walk open, so each opens by one level.
    std::vector<CountNode *> closed;
    for (CountNode *n : visibleSubtree(node))
        if (!n->children.empty() && !isNodeExpanded(n))
            closed.push_back(n);
    openBranches(closed);
    keepTopVisible(top);
}

void TDBTreeView::collapseFully(CountNode *node)
{
    WalkSubtree(node, 0, [this](CountNode *n, int) {
        if (isNodeExpanded(n))
            setNodeExpanded(n, false);
        return true;
    });
}

void TDBTreeView::moveSelectionOutOfCollapsed()
{
    CountNode *current = SelectedNode();
    CountNode *shown = shownFor(current);
    if (shown != current)
        selectQuietly(shown);
}

void TDBTreeView::CollapseOneLevel(CountNode *node)
{
    if (m_tree.topLevel().empty())
        return;
    {
        UpdateLock updates(*this);
        CountNode *top = topVisibleNode();
        const std::vector<CountNode *> visible = visibleSubtree(node);
        int deepest = 0;
        for (const CountNode *n : visible)
            deepest = std::max(deepest, CountTree::Depth(*n));
        // Laid out once afterwards, rather than once a node.
        scheduleDelayedItemsLayout();
        for (CountNode *n : visible)
            if (!n->children.empty() && CountTree::Depth(*n) == deepest - 1)
                collapseFully(n);
        moveSelectionOutOfCollapsed();
        keepTopVisible(top);
    }
    runChangeHandling();
}

// Only nodes that hold or may hold others are opened.
void TDBTreeView::openBranches(const std::vector<CountNode *> &branches)
{
    // The view lays open rows out by recursing once per open level: a tree
    // from damaged data opened to its full depth would overflow the stack.
    // No count made in the editor comes near this many levels.
    constexpr int kMaxOpenDepth = 1000;
    // With a layout pending, opening a node only records it; otherwise each
    // would lay out the rows below it at once.
    scheduleDelayedItemsLayout();
    // Each node's depth is found once, from its nearest ancestor known.
    QHash<const CountNode *, int> depths;
    std::vector<const CountNode *> unknown;
    for (CountNode *branch : branches) {
        int depth = -1;
        unknown.clear();
        for (const CountNode *p = branch; p; p = p->parent) {
            if (const auto it = depths.constFind(p); it != depths.constEnd()) {
                depth = *it;
                break;
            }
            unknown.push_back(p);
        }
        for (auto it = unknown.rbegin(); it != unknown.rend(); ++it)
            depths.insert(*it, ++depth);
        if (depths.value(branch) < kMaxOpenDepth)
            setNodeExpanded(branch, true);
    }
}

void TDBTreeView::ExpandAll()
{
    UpdateLock updates(*this);
    CountNode *top = topVisibleNode();
    std::vector<CountNode *> branches;
    for (CountNode *n = topLevelNode(0); n; n = nextInTreeOrder(n))
        if (!n->children.empty())
            branches.push_back(n);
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

CountNode *TDBTreeView::nextInTreeOrder(CountNode *node) const
{
    if (!node)
        return nullptr;
    if (!node->children.empty())
        return node->children.front();
    for (CountNode *n = node; n; n = n->parent) {
        const std::vector<CountNode *> &siblings = m_tree.ListOf(n->parent);
        if (size_t(n->row) + 1 < siblings.size())
            return siblings[size_t(n->row) + 1];
    }
    return nullptr;
}

CountNode *TDBTreeView::previousInTreeOrder(CountNode *node) const
{
    if (!node || node->row < 0)
        return nullptr;
    if (node->row == 0)
        return node->parent;
    CountNode *n = m_tree.ListOf(node->parent)[size_t(node->row - 1)];
    while (!n->children.empty())
        n = n->children.back();
    return n;
}

CountNode *TDBTreeView::FindText(const QString &text, bool backwards, bool matchCase)
{
    CountNode *start = SelectedNode() ? SelectedNode() : topLevelNode(0);
    if (!start)
        return nullptr;
    const QString needle = matchCase ? text : text.toUpper();
    const auto step = [this, backwards](CountNode *n) {
        return backwards ? previousInTreeOrder(n) : nextInTreeOrder(n);
    };
    for (CountNode *n = step(start); n; n = step(n)) {
        const QString t = matchCase ? DisplayText(n) : DisplayText(n).toUpper();
        if (t.contains(needle))
            return n;
    }
    return nullptr;
}

void TDBTreeView::RepaintNode(CountNode *node)
{
    if (CountNode *shown = shownFor(node))
        viewport()->update(nodeRect(shown));
}

} // namespace qm
