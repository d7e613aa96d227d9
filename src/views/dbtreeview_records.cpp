// Single-record operations of TDBTreeView: following the edited table's
// current row without rebuilding the tree.

#include "views/dbtreeview.h"
#include "views/dbtreeview_p.h"
#include "views/updatesource.h"

namespace qm {

TDBTreeView::SourceRow TDBTreeView::updateRow() const
{
    return rowOf(*m_uSource);
}

TDBTreeView::SourceRow TDBTreeView::rowOf(const UpdateSource &source) const
{
    auto text = [&source](const QString &field) {
        return field.isEmpty() ? QString() : source.value(field).toString();
    };
    SourceRow row;
    row.key = text(m_config.fieldId);
    row.parentKey = text(m_config.fieldParentId);
    row.name = text(m_config.fieldName);
    row.val = m_config.fieldVal.isEmpty() ? 0.0 : source.value(m_config.fieldVal).toDouble();
    row.type = text(m_config.fieldType).left(1);
    row.type2 = text(m_config.fieldType2).left(1);
    row.type3 = text(m_config.fieldType3).left(1);
    return row;
}

CountNode *TDBTreeView::AddUncommittedNode(const QString &key, const QString &parentKey, const QString &type)
{
    UpdateLock updates(*this);
    ChangeLock changes(*this);

    CountNode *parent = nullptr;
    if (!isTopLevelKey(parentKey)) {
        parent = FindNodeById(parentKey);
        if (!parent) {
            showInformation(QStringLiteral("Adduncommited error1"));
            return nullptr;
        }
    }
    // Only one row is inserted at a time: an earlier placeholder that was
    // never committed or discarded must not stay behind as a stray node.
    DiscardUncommittedNode();

    TNodeInfo info;
    info.key = key;
    info.parentKey = m_config.fieldParentId.isEmpty() ? QString() : parentKey;
    info.type = type.left(1);
    info.type2 = QStringLiteral("X");
    info.type3 = QStringLiteral("0");
    info.uncommitted = true;

    CountNode *node = createNode(info);
    if (parent && !m_config.fieldParentId.isEmpty()) {
        insertNode(parent, -1, node);
        setNodeExpanded(parent, true);
    } else {
        insertNode(nullptr, -1, node);
    }
    indexNode(node);
    m_placeholder = node;
    setCurrentNode(node);
    scrollToNode(node);
    return node;
}

void TDBTreeView::DiscardUncommittedNode()
{
    CountNode *placeholder = m_placeholder;
    if (!placeholder)
        return;
    ChangeLock changes(*this);
    CountNode *next = SelectedNode();
    if (!next || next == placeholder) {
        next = nodeAbove(placeholder);
        if (!next)
            next = nodeBelow(placeholder);
        if (!next && topLevelNode(0) != placeholder)
            next = topLevelNode(0);
    }
    if (isShown(placeholder))
        removeNode(placeholder); // leaves the index and forgets itself
    else
        m_tree.DestroySubtree(placeholder);
    m_placeholder = nullptr;
    selectQuietly(next);
}

void TDBTreeView::RefreshNodeFromUpdateSource()
{
    if (!m_uSource || !m_uSource->hasCurrentRow())
        return;
    const SourceRow row = updateRow();
    CountNode *node = FindNodeById(row.key);
    if (!node)
        return;

    const bool hierarchical = !m_config.fieldParentId.isEmpty();
    TNodeInfo &info = node->info;
    const bool typeChanged = row.type != info.type;
    info.name = row.name;
    info.type = row.type;
    if (hierarchical)
        info.parentKey = row.parentKey;
    const bool committed = node == m_placeholder;
    if (committed) {
        info.uncommitted = false;
        m_placeholder = nullptr;
    }

    // A group's value is the sum of what it holds, not its row's value; a
    // group just stored takes its row whole, as a reload would.
    qint64 newValue = info.value;
    if (!(hierarchical && m_config.ripple && info.type == m_groupType && !typeChanged && !committed)) {
        info.type2 = row.type2;
        newValue = itemValue(row);
    }
    info.type3 = row.type3;

    const qint64 delta = newValue - info.value;
    info.value = newValue;
    updateNodeText(node);
    chooseImage(node);

    if (!hierarchical) {
        SortAll();
        return;
    }
    // The values ripple through the groups the node actually hangs under.
    if (CountNode *parent = node->parent) {
        if (m_config.ripple)
            AddToNodeValue(delta, parent);
        sortChildrenOf(parent);
    }
}

void TDBTreeView::sortChildrenOf(CountNode *parent)
{
    if (parent)
        SortChildren(parent);
}

void TDBTreeView::SortChildren(CountNode *parent)
{
    // One level only, unlike sorting the whole view.
    if (parent && !isShown(parent))
        return;
    std::vector<CountNode *> list;
    if (!sortedList(parent, list))
        return; // in order already: nothing for the view to redo
    rearrange([&] { m_tree.SetChildren(parent, std::move(list)); });
}

CountNode *TDBTreeView::AddNodeFromUpdateSource()
{
    if (!m_uSource)
        return nullptr;
    return AddNodeFromRow(*m_uSource);
}

CountNode *TDBTreeView::AddNodeFromRow(const UpdateSource &source)
{
    UpdateLock updates(*this);
    ChangeLock changes(*this);
    if (!source.hasCurrentRow())
        return nullptr;
    const SourceRow row = rowOf(source);
    if (CountNode *existing = FindNodeById(row.key))
        return existing;

    CountNode *node = createNode(itemInfo(row));
    placeNewNode(node);
    indexNode(node);
    setCurrentNode(node);
    return node;
}

void TDBTreeView::placeNewNode(CountNode *node)
{
    // Placement compares texts by character codes, not by collation.
    const QString text = DisplayText(node);
    CountNode *selected = SelectedNode();

    if (!m_config.fieldParentId.isEmpty()) {
        CountNode *parent = isTopLevelKey(node->info.parentKey) ? nullptr : FindNodeById(node->info.parentKey);
        if (!parent) {
            if (selected)
                insertNode(selected->parent, selected->row, node);
            else
                insertNode(nullptr, -1, node);
            return;
        }
        const std::vector<CountNode *> &siblings = parent->children;
        int pos = int(siblings.size());
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (QString::compare(DisplayText(siblings[i]), text) > 0) {
                pos = int(i);
                break;
            }
        }
        insertNode(parent, pos, node);
        if (m_config.ripple)
            AddToNodeValue(node->info.value, parent);
        return;
    }

    static const QString limit(34, QLatin1Char('z'));
    CountNode *best = nullptr;
    QString bestText;
    for (CountNode *n = topLevelNode(0); n; n = nextInTreeOrder(n)) {
        const QString t = DisplayText(n);
        if (t > text && t < limit && (!best || t < bestText)) {
            best = n;
            bestText = t;
        }
    }
    if (best)
        insertNode(best->parent, best->row, node);
    else
        insertNode(selected ? selected->parent : nullptr, -1, node);
}

void TDBTreeView::DeleteSelectedNode()
{
    CountNode *node = SelectedNode();
    if (!node)
        return;
    if (m_onBefDelete) {
        bool allow = false;
        m_onBefDelete(this, node->info.key, allow);
        if (!allow)
            return;
    }
    // The record goes first: if the store refuses, the tree is unchanged.
    if (m_uSource)
        m_uSource->deleteCurrentRow();
    if (!m_config.fieldParentId.isEmpty() && m_config.ripple)
        if (CountNode *parent = node->parent)
            AddToNodeValue(-node->info.value, parent);

    // The node before it in tree order, else the first one after its
    // subtree: never one of its own children, which go with it.
    CountNode *next = previousInTreeOrder(node);
    if (!next) {
        for (CountNode *n = node; n && !next; n = n->parent) {
            const std::vector<CountNode *> &list = m_tree.ListOf(n->parent);
            if (size_t(n->row) + 1 < list.size())
                next = list[size_t(n->row) + 1];
        }
    }
    {
        ChangeLock changes(*this);
        setCurrentNode(nullptr);
        removeNode(node); // with its children, their records and index entries
    }
    if (next)
        SelectNode(next);
    else
        runChangeHandling();
}

void TDBTreeView::ReparentNode(CountNode *node, const QString &newParentKey)
{
    if (!node) {
        showError(QStringLiteral("Refresh Item Error - No Node Passed"));
        return;
    }
    if (!m_config.fieldParentId.isEmpty())
        node->info.parentKey = newParentKey;

    WalkSubtree(node, 0, [this](CountNode *n, int) {
        unindexNode(n);
        indexNode(n);
        return true;
    });

    if (m_config.fieldParentId.isEmpty())
        SortAll();
    else if (!isTopLevelKey(newParentKey))
        sortChildrenOf(FindNodeById(newParentKey));
}

void TDBTreeView::MoveNode(CountNode *node, CountNode *target, bool intoTarget)
{
    if (!node || !target || node == target || !isShown(node) || !isShown(target))
        return;
    // Never into its own subtree: the nodes would leave the tree.
    for (const CountNode *p = target; p; p = p->parent)
        if (p == node)
            return;
    UpdateLock updates(*this);
    ChangeLock changes(*this);
    const bool wasCurrent = SelectedNode() == node;
    // Right after the target, counted once the node has left its list.
    const int after = target->row + (node->parent == target->parent && node->row < target->row ? 0 : 1);
    rearrange([&] { m_tree.Insert(intoTarget ? target : target->parent, intoTarget ? 0 : after, node); });
    if (intoTarget)
        setNodeExpanded(target, true);
    if (wasCurrent)
        setCurrentNode(node);
}

} // namespace qm
