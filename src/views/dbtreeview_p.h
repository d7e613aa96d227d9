#pragma once

// Types shared by the parts of TDBTreeView's implementation.

#include "views/dbtreeview.h"

#include <QAbstractItemModel>

#include <vector>

namespace qm {

// The view's model: one column over the view's count tree, each index
// carrying its node. It holds nothing of its own; the view changes the tree
// and tells the model around each change.
class TDBTreeView::Model : public QAbstractItemModel
{
public:
    explicit Model(TDBTreeView &view) : QAbstractItemModel(&view), m_view(view) {}

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (column != 0 || row < 0 || (parent.isValid() && parent.model() != this))
            return {};
        const std::vector<CountNode *> &list = listOf(parent);
        return size_t(row) < list.size() ? createIndex(row, 0, list[size_t(row)]) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        const CountNode *node = nodeOf(child);
        return node && node->parent ? indexOf(node->parent) : QModelIndex();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.column() > 0 ? 0 : int(listOf(parent).size());
    }
    int columnCount(const QModelIndex & = {}) const override { return 1; }
    bool hasChildren(const QModelIndex &parent = {}) const override { return rowCount(parent) > 0; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const CountNode *node = nodeOf(index);
        return node ? m_view.nodeData(*node, role) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
    }

    static CountNode *nodeOf(const QModelIndex &index) { return static_cast<CountNode *>(index.internalPointer()); }
    // For a node known to be shown.
    QModelIndex indexOf(const CountNode *node) const
    {
        return node ? createIndex(node->row, 0, const_cast<CountNode *>(node)) : QModelIndex();
    }

    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::changePersistentIndexList;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    using QAbstractItemModel::persistentIndexList;

private:
    const std::vector<CountNode *> &listOf(const QModelIndex &parent) const
    {
        return m_view.m_tree.ListOf(parent.isValid() ? nodeOf(parent) : nullptr);
    }

    TDBTreeView &m_view;
};

// Holds back screen updates; nestable.
class TDBTreeView::UpdateLock
{
public:
    explicit UpdateLock(TDBTreeView &view) : m_view(view)
    {
        if (m_view.m_updateLock++ == 0) {
            m_view.m_updatesWereEnabled = m_view.updatesEnabled();
            m_view.setUpdatesEnabled(false);
        }
    }
    ~UpdateLock()
    {
        if (--m_view.m_updateLock == 0)
            m_view.setUpdatesEnabled(m_view.m_updatesWereEnabled);
    }
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    TDBTreeView &m_view;
};

// Holds back the selection-change handling (not the bold mark); nestable.
class TDBTreeView::ChangeLock
{
public:
    explicit ChangeLock(TDBTreeView &view) : m_view(view) { ++m_view.m_changeLock; }
    ~ChangeLock() { --m_view.m_changeLock; }
    ChangeLock(const ChangeLock &) = delete;
    ChangeLock &operator=(const ChangeLock &) = delete;

private:
    TDBTreeView &m_view;
};

} // namespace qm
