#pragma once

// Types shared by the parts of TDBTreeView's implementation.

#include "views/dbtreeview.h"

#include <vector>

namespace qm {

// The state of one LoadTree: the nodes waiting to be put into the view and
// the nodes to open once the tree is in the view.
struct TDBTreeView::LoadContext
{
    QList<QTreeWidgetItem *> topLevel;
    std::vector<QTreeWidgetItem *> branches;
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
