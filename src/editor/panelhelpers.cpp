/*
 * Event filters that keep the editor's trees and memos in step with the row being edited.
 * TLeaveGuard watches a tree's viewport for mouse presses and the tree itself for keys, asks its
 * leave function whether the pending edit may be left, and stops the event when the answer is
 * Refused. NameFollowsTree copies each typed name into the selected node. EditOnRightClick starts
 * an edit on a right press. Each helper is made a child of the widget it watches, so Qt deletes it
 * with that widget.
 */
#include "editor/panelhelpers.h"

#include "store/cursor.h"
#include "views/dbtreeview.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace qm {

// The guard is parented to the tree, so it lives as long as the tree does and needs no owner of
// its own.
TLeaveGuard::TLeaveGuard(TDBTreeView *tree, LeaveFunction leave) : QObject(tree), m_tree(tree), m_leave(std::move(leave))
{
    m_viewport = tree->viewport();
    tree->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

// Presses arrive at the viewport and keys at the tree, so each kind of event is checked only on
// its own object; every other event passes through.
bool TLeaveGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        return MousePressed(event);
    if (watched == m_tree && event->type() == QEvent::KeyPress)
        return KeyPressed(event);
    return false;
}

bool TLeaveGuard::MousePressed(QEvent *event)
{
    const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
    CountNode *target = m_tree->nodeAt(pos);
    // Clicks on the node itself, on empty space or on an expand mark do not
    // move the selection.
    if (!target || target == m_tree->SelectedNode() || pos.x() < m_tree->nodeRect(target).left())
        return false;
    // NothingPending lets the click select as usual, Refused stops it, and Stored stops it too
    // because the node is selected by hand below.
    switch (m_leave(target)) {
    case LeaveResult::NothingPending:
        return false;
    case LeaveResult::Refused:
        return true;
    case LeaveResult::Stored:
        // Storing may have re-sorted the nodes under the mouse: go to the
        // node that was clicked rather than to what lies there now.
        m_tree->SelectNode(target);
        return true;
    }
    return false;
}

bool TLeaveGuard::KeyPressed(QEvent *event)
{
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        // A key cannot name its target, so the leave function gets null; only a refusal stops the
        // key. Modifier keys pressed alone never ask.
        return m_leave(nullptr) == LeaveResult::Refused;
    }
}

void NameFollowsTree(QLineEdit *nameEdit, TDBTreeView *tree)
{
    QObject::connect(nameEdit, &QLineEdit::textEdited, tree, [tree](const QString &text) {
        if (CountNode *node = tree->SelectedNode())
            tree->SetTypedText(node, text);
    });
}

namespace {

class RightClickEdit : public QObject
{
public:
    RightClickEdit(QPlainTextEdit *memo, TableCursor &cursor, std::function<bool()> readOnly)
        : QObject(memo), m_cursor(cursor), m_readOnly(std::move(readOnly))
    {
        memo->viewport()->installEventFilter(this);
    }

protected:
    // Always returns false, so the memo still gets the press and opens its menu. The edit starts
    // only when the cursor is open, browsing, writable and on a row, and the panel is not
    // read-only.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton && m_cursor.isOpen()
            && m_cursor.state() == CursorState::Browse && !m_cursor.isReadOnly() && m_cursor.position() >= 0
            && !m_readOnly())
            m_cursor.edit();
        return false;
    }

private:
    TableCursor &m_cursor;
    std::function<bool()> m_readOnly;
};

} // namespace

void EditOnRightClick(QPlainTextEdit *memo, TableCursor &cursor, std::function<bool()> readOnly)
{
    new RightClickEdit(memo, cursor, std::move(readOnly));
}

} // namespace qm
