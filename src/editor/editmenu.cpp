/*
 * Keeps the Edit menu's clipboard, insert and delete items enabled and captioned to match what the
 * user can act on at the moment. The textclip helpers answer selection, read-only and clipboard
 * questions for a line edit or a plain-text memo, and they carry out cut, copy and paste on them.
 * TEditMenu recomputes everything in Update. ResetItems first turns the nine edit items off and
 * restores the plain captions. Then the shown page, the focused widget, the session's read-only
 * flag and its EditorState flags switch items back on. Update runs when the menu opens, when the
 * commands are updated, when the focus moves, when the clipboard changes and when the selection in
 * a text control changes.
 */
#include "editor/editmenu.h"

#include "editor/countpage.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "model/editingsession.h"
#include "editor/transclipboard.h"
#include "editor/transpage.h"
#include "views/dbtreeview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace qm {

// --- Text controls ---

namespace textclip {

// Any other widget type, or null, matches neither cast and so reports no selection.
bool HasSelectedText(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->hasSelectedText();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memo->textCursor().hasSelection();
    return false;
}

// Unknown widget types and null count as read-only, which makes Cut and Paste leave them alone.
bool IsReadOnly(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memo->isReadOnly();
    return true;
}

void Cut(QWidget *control)
{
    // A protected field gives its text away only by a copy.
    if (IsReadOnly(control))
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->cut();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->cut();
}

// There is no read-only check here, so text in a protected field can still be copied out.
void Copy(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->copy();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->copy();
}

// A read-only control or an empty clipboard text makes this return at once, so a paste can never
// replace a selection with nothing.
void Paste(QWidget *control)
{
    if (IsReadOnly(control) || !ClipboardHasText())
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->paste();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        // As the comment boxes take a paste by key: plain text, without
        // Qt's reading of the clipboard's formats.
        memo->insertPlainText(QGuiApplication::clipboard()->text());
}

bool ClipboardHasText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // A missing clipboard counts as holding no text.
    return clipboard && !clipboard->text().isEmpty();
}

} // namespace textclip

// --- The menu ---

namespace {

// These are the plain captions that ResetItems puts back before Update picks a more specific one,
// such as "&Copy Text" or "&Paste Transaction".
const QString kCopy = QStringLiteral("&Copy");
const QString kCut = QStringLiteral("Cu&t");
const QString kPaste = QStringLiteral("&Paste");

} // namespace

TEditMenu::TEditMenu(const EditorPages &pages, TEditorCommands &commands, const EditingSession &session,
                     TTransClipboard &clipboard, QObject *parent)
    : QObject(parent), m_pages(pages), m_commands(commands), m_session(session), m_clipboard(clipboard)
{
    // The menu is looked up by its exact title, mnemonic included; if no menu has that title,
    // opening the menu triggers no update.
    if (QMenu *menu = commands.menu(QStringLiteral("&Edit")))
        connect(menu, &QMenu::aboutToShow, this, &TEditMenu::Update);
    connect(&commands, &TEditorCommands::CommandsUpdated, this, &TEditMenu::Update);
    // Focus moves are ignored while the pages' window is hidden; its visibility is checked on each
    // change.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_pages.window->isVisible())
            Update();
    });
    // A change of clipboard contents can turn Paste on or off.
    if (QClipboard *system = QGuiApplication::clipboard())
        connect(system, &QClipboard::dataChanged, this, &TEditMenu::Update);
    // Selecting text changes what the menu offers.
    for (QWidget *control : TextControls()) {
        // Null entries and other widget types match neither cast and get no connection.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            connect(edit, &QLineEdit::selectionChanged, this, &TEditMenu::Update);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            connect(memo, &QPlainTextEdit::selectionChanged, this, &TEditMenu::Update);
    }
    // Sets the items once, so they are already right before any signal arrives.
    Update();
}

QList<QWidget *> TEditMenu::TextControls() const
{
    return {m_pages.trans->memo(),     m_pages.trans->nameEdit(),     m_pages.files->memo(),
            m_pages.files->nameEdit(), m_pages.count->notesMemo(), m_pages.count->nameEdit()};
}

QWidget *TEditMenu::ShownPage() const
{
    return m_pages.tabs->currentWidget();
}

QWidget *TEditMenu::FocusedTextControl() const
{
    // Null entries are skipped, and the first focused control in TextControls order wins.
    for (QWidget *control : TextControls())
        if (control && control->hasFocus())
            return control;
    return nullptr;
}

// Every Update starts from this baseline of all nine items off with plain captions, so nothing
// from the previous page or focus lingers.
void TEditMenu::ResetItems()
{
    using C = TEditorCommands;
    TEditorCommands &c = m_commands;
    for (C::Id id : {C::MenuInsertFile, C::MenuDeleteFile, C::MenuInsertTrans, C::MenuInsertChild,
                     C::MenuDeleteTrans, C::MenuPaste, C::MenuCut, C::MenuCopy, C::MenuTransComplexity})
        c.SetEnabled(id, false);
    c.action(C::MenuCopy)->setText(kCopy);
    c.action(C::MenuCut)->setText(kCut);
    c.action(C::MenuPaste)->setText(kPaste);
}

// Each call handles one item: with paste true it may enable Paste, and with paste false it may
// enable Cut, which is why Update calls it twice. The first focused control decides, and the loop
// stops there whether or not it enabled anything.
void TEditMenu::EnableTextItems(const QList<QWidget *> &controls, bool paste)
{
    // Only the control with the focus counts, the first of the list first.
    TEditorCommands &c = m_commands;
    for (QWidget *control : controls) {
        if (!control->hasFocus())
            continue;
        if (paste && textclip::ClipboardHasText()) {
            c.SetEnabled(TEditorCommands::MenuPaste, true);
            c.action(TEditorCommands::MenuPaste)->setText(QStringLiteral("&Paste Text"));
        }
        if (!paste && textclip::HasSelectedText(control)) {
            c.SetEnabled(TEditorCommands::MenuCut, true);
            c.action(TEditorCommands::MenuCut)->setText(QStringLiteral("Cu&t Text"));
        }
        return;
    }
}

// Example: on the transactions page with a node selected in the focused tree, a transaction mark
// held and a writable session, no text control is focused, so Copy stays off in the copy loop.
// UpdateTransactionItems then enables Cut, Copy and Paste with "Transaction" captions, and the
// text passes are skipped.
void TEditMenu::Update()
{
    using C = TEditorCommands;
    TEditorCommands &c = m_commands;
    ResetItems();
    const QWidget *page = ShownPage();
    // Pages are compared by pointer with the tab's current widget. A null current widget matches
    // no page and leaves only the reset state.
    const bool general = page && page == m_pages.count;
    const bool files = page && page == m_pages.files;
    const bool transactions = page && page == m_pages.trans;
    QList<QWidget *> pageControls;
    if (general)
        pageControls = {m_pages.count->nameEdit(), m_pages.count->notesMemo()};
    else if (transactions)
        pageControls = {m_pages.trans->nameEdit(), m_pages.trans->memo()};
    else if (files)
        pageControls = {m_pages.files->nameEdit(), m_pages.files->memo()};

    // Copying text is open to any count.
    for (QWidget *control : pageControls) {
        // Only a focused control with a selection enables Copy; the first such control ends the
        // loop.
        if (control->hasFocus() && textclip::HasSelectedText(control)) {
            c.SetEnabled(C::MenuCopy, true);
            c.action(C::MenuCopy)->setText(QStringLiteral("&Copy Text"));
            break;
        }
    }
    // A read-only session stops here, so at most Copy can be enabled, and cut, paste, insert and
    // delete all stay off.
    if (m_session.isReadOnly())
        return;

    const EditorState &e = m_session.state();
    if (general) {
        EnableTextItems(pageControls, true);
        EnableTextItems(pageControls, false);
    } else if (files) {
        c.SetEnabled(C::MenuInsertFile, e.canInsertFile);
        // Delete File needs a selected node in the files tree as well as the session flag.
        if (m_pages.files->tree()->SelectedNode())
            c.SetEnabled(C::MenuDeleteFile, e.canDeleteFile);
        EnableTextItems(pageControls, true);
        EnableTextItems(pageControls, false);
    } else if (transactions) {
        UpdateTransactionItems();
        // With the tree focused, the transaction captions set just above stand, and the text
        // passes are not run.
        if (!m_pages.trans->tree()->hasFocus()) {
            EnableTextItems(pageControls, true);
            EnableTextItems(pageControls, false);
        }
    }
}

// Insert, child insert, complexity and delete (the last only with a node selected) follow the
// session flags wherever the focus is. The clipboard items are enabled only while the tree itself
// has the focus.
void TEditMenu::UpdateTransactionItems()
{
    using C = TEditorCommands;
    TEditorCommands &c = m_commands;
    const EditorState &e = m_session.state();
    TDBTreeView *tree = m_pages.trans->tree();
    const bool selected = tree->SelectedNode() != nullptr;
    c.SetEnabled(C::MenuTransComplexity, e.canLinkFiles);
    c.SetEnabled(C::MenuInsertTrans, e.canInsertTrans);
    c.SetEnabled(C::MenuInsertChild, e.canInsertChild);
    if (selected)
        c.SetEnabled(C::MenuDeleteTrans, e.canDeleteTrans);
    if (!tree->hasFocus())
        return;
    // A transaction held by the transaction clipboard is what enables Paste here, not the system
    // clipboard's text.
    if (m_clipboard.HasMark()) {
        c.SetEnabled(C::MenuPaste, true);
        c.action(C::MenuPaste)->setText(QStringLiteral("&Paste Transaction"));
    }
    // Cut and Copy of a transaction need only a selected node, not any session flag.
    if (selected) {
        c.SetEnabled(C::MenuCut, true);
        c.action(C::MenuCut)->setText(QStringLiteral("Cu&t Transaction"));
        c.SetEnabled(C::MenuCopy, true);
        c.action(C::MenuCopy)->setText(QStringLiteral("&Copy Transaction"));
    }
}

} // namespace qm
