/*
 * Builds the editor window's toolbars, menu bar and menus, and keeps each command's QAction in a
 * table keyed by its Id. Most commands start out pending: they stay disabled until Implement
 * attaches a handler, and SetEnabled cannot switch a pending command on. Every handler runs
 * through RunAction, which lets an optional wrapper surround it and then emits ActionFinished.
 * Each of the summary mode and level choices lives in two radio groups, one in the View menu and
 * one behind a toolbar drop-down. The Show and Checked methods set and read both groups by
 * position.
 */
#include "editor/editorcommands.h"

#include "pictures/editoricons.h"
#include "pictures/iconpainter.h"
#include "views/dockpanel.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace qm {

namespace {

// Entries are indexed by mode number 0 to 3. The menu list carries mnemonics and the button list
// has the same words without them. Both lists must keep the same length, because one loop walks
// both of them.
const QStringList kModeMenuCaptions = {QStringLiteral("Type &/ Change Type"), QStringLiteral("Transaction &Breakdown"),
                                       QStringLiteral("&Type"), QStringLiteral("&Change Type")};
const QStringList kModeButtonCaptions = {QStringLiteral("Type / Change Type"), QStringLiteral("Transaction Breakdown"),
                                         QStringLiteral("Type"), QStringLiteral("Change Type")};
// Index 0 holds level 1, since the level loop reads entry level - 1.
const QStringList kLevelMenuCaptions = {QStringLiteral("+ &1 Level"), QStringLiteral("+ &2 Level"),
                                        QStringLiteral("+ &3 Level")};
const QStringList kLevelButtonCaptions = {QStringLiteral("+ 1 Level"), QStringLiteral("+ 2 Level"),
                                          QStringLiteral("+ 3 Level")};

} // namespace

// The toolbars must exist before the menus, because buildFileMenu, buildEditMenu and buildViewMenu
// add actions to them. Only top-level menus are collected in m_menus, which is what menu()
// searches. The window is this object's QObject parent.
TEditorCommands::TEditorCommands(QMainWindow *window, TDockPanel *transPanel, TDockPanel *filesPanel)
    : QObject(window), m_window(window)
{
    buildToolBars(window);
    QMenuBar *bar = window->menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    m_menus << file << edit << view;
    buildFileMenu(file);
    buildEditMenu(edit);
    buildViewMenu(view, transPanel, filesPanel);
    buildOtherMenus(window);
}

// Creates an action parented to the window and records it under id, replacing any action already
// stored for that id. The object name carries the numeric id: MenuCut, ninth in the enum, becomes
// "Command8". A null menu leaves the action in no menu, which is how toolbar-only buttons are
// made. A pending action is disabled and listed in m_pending until Implement removes it.
QAction *TEditorCommands::add(Id id, QMenu *menu, const QString &caption, bool pending)
{
    auto *a = new QAction(caption, m_window);
    a->setObjectName(QStringLiteral("Command%1").arg(int(id)));
    if (menu)
        menu->addAction(a);
    m_actions.insert(id, a);
    if (pending) {
        m_pending.insert(id);
        a->setEnabled(false);
    }
    return a;
}

// The hint serves as both caption and tooltip. The action goes into no menu, so the caller places
// it on a toolbar.
QAction *TEditorCommands::tool(Id id, const QString &hint, const QIcon &icon, bool pending)
{
    QAction *a = add(id, nullptr, hint, pending);
    a->setToolTip(hint);
    a->setIcon(icon);
    return a;
}

// An id with no built action, such as IdCount, is ignored. Otherwise the handler is connected
// through RunAction, and the command leaves the pending set and is enabled.
void TEditorCommands::Implement(Id id, std::function<void()> handler)
{
    QAction *a = action(id);
    if (!a)
        return;
    // The handler is moved into the lambda, which holds it for as long as the connection lives.
    connect(a, &QAction::triggered, this, [this, id, handler = std::move(handler)] { RunAction(id, handler); });
    m_pending.remove(id);
    // Commands under the enabling rules are set again at the next update.
    a->setEnabled(true);
}

void TEditorCommands::RunAction(int id, const std::function<void()> &fn)
{
    // When a wrapper is set, it decides how fn runs. ActionFinished is emitted after it returns in
    // either case.
    if (m_wrapper)
        m_wrapper(id, fn);
    else
        fn();
    emit ActionFinished(id);
}

void TEditorCommands::SetEnabled(Id id, bool on)
{
    // A pending command stays disabled even when on is true, and an id without an action is
    // ignored.
    if (QAction *a = action(id))
        a->setEnabled(on && !m_pending.contains(id));
}

// Only top-level menus are searched, by exact title including the & mnemonic: menu("&Edit") finds
// the Edit menu but "Edit" finds nothing. Submenus such as Toolbars or Copy Graph to Clipboard are
// never returned.
QMenu *TEditorCommands::menu(const QString &caption) const
{
    for (QMenu *m : m_menus)
        if (m->title() == caption)
            return m;
    return nullptr;
}

// Save, Print and Print Preview are single actions shown both in the menu and on the main toolbar.
// The cut, copy, paste, insert, delete, navigation and filter buttons after them are separate Tool
// ids that belong to no menu, so they are enabled apart from the Edit menu items.
void TEditorCommands::buildFileMenu(QMenu *menu)
{
    QAction *save = add(Save, menu, QStringLiteral("&Save"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setToolTip(QStringLiteral("Save"));
    save->setIcon(toolicons::Save());
    add(SaveAsBase, menu, QStringLiteral("Save As New &Base Count"));
    add(SaveAsEnhancement, menu, QStringLiteral("Save As New &Enhancement Count"));
    menu->addSeparator();
    QAction *print = add(Print, menu, QStringLiteral("&Print"));
    print->setToolTip(QStringLiteral("Print Count"));
    print->setIcon(toolicons::Print());
    QAction *preview = add(PrintPreview, menu, QStringLiteral("Print Pre&view"));
    preview->setToolTip(QStringLiteral("Print Preview"));
    preview->setIcon(toolicons::PrintPreview());
    add(PageSetup, menu, QStringLiteral("Page Set&up"));
    menu->addSeparator();
    // The keys every desktop program closes a document and quits with.
    add(Close, menu, QStringLiteral("&Close"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    add(Exit, menu, QStringLiteral("E&xit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // buildEditMenu appends Read Only after the last separator of this group, so the constructor's
    // call order decides the button order.
    m_mainBar->addAction(save);
    m_mainBar->addAction(print);
    m_mainBar->addAction(preview);
    m_mainBar->addSeparator();
    m_mainBar->addAction(tool(ToolCut, QStringLiteral("Cut Transaction "), toolicons::Cut()));
    m_mainBar->addAction(tool(ToolCopy, QStringLiteral("Copy Transaction"), toolicons::Copy()));
    m_mainBar->addAction(tool(ToolPaste, QStringLiteral("Paste Transaction"), toolicons::Paste()));
    m_mainBar->addSeparator();
    m_mainBar->addAction(tool(ToolInsertTrans, QStringLiteral("New Transaction"), toolicons::InsertTransaction()));
    m_mainBar->addAction(
        tool(ToolInsertChild, QStringLiteral("New Child Transaction "), toolicons::InsertChildTransaction()));
    m_mainBar->addAction(
        tool(ToolDeleteTrans, QStringLiteral("Delete Transaction"), toolicons::DeleteTransaction()));
    m_mainBar->addAction(
        tool(ToolTransComplexity, QStringLiteral("Transaction Complexity"), toolicons::LinkFiles()));
    m_mainBar->addSeparator();
    m_mainBar->addAction(tool(ToolInsertFile, QStringLiteral("New File"), toolicons::InsertFile()));
    m_mainBar->addAction(tool(ToolDeleteFile, QStringLiteral("Delete File"), toolicons::DeleteFile()));
    m_mainBar->addSeparator();
    m_mainBar->addAction(
        tool(ToolPrevious, QStringLiteral("Previous Transaction/File"), toolicons::Previous()));
    m_mainBar->addAction(tool(ToolNext, QStringLiteral("Next Transaction/File"), toolicons::Next()));
    m_mainBar->addSeparator();
    m_mainBar->addAction(tool(ToolFilter, QStringLiteral("Filter"), toolicons::Filter()));
    m_mainBar->addAction(tool(ToolFilterOff, QStringLiteral("Filter Off"), toolicons::FilterOff()));
    m_mainBar->addSeparator();
}

void TEditorCommands::buildEditMenu(QMenu *menu)
{
    // Every item here is pending until implemented.
    add(Undo, menu, QStringLiteral("&Undo"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo answers both Ctrl+Shift+Z and Ctrl+Y.
    add(Redo, menu, QStringLiteral("&Redo"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    menu->addSeparator();
    add(MenuCut, menu, QStringLiteral("Cu&t"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    add(MenuCopy, menu, QStringLiteral("&Copy"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    add(MenuPaste, menu, QStringLiteral("&Paste"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    menu->addSeparator();
    add(MenuInsertTrans, menu, QStringLiteral("&Insert Transaction"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    add(MenuInsertChild, menu, QStringLiteral("Insert C&hild Transaction"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    add(MenuDeleteTrans, menu, QStringLiteral("&Delete Transaction"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    add(MenuTransComplexity, menu, QStringLiteral("Transaction Comple&xity..."))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    menu->addSeparator();
    add(MenuInsertFile, menu, QStringLiteral("I&nsert File"))->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    add(MenuDeleteFile, menu, QStringLiteral("D&elete File"))->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    menu->addSeparator();
    // Read Only is one checkable action shared by the menu and the main toolbar, so both always
    // show the same check.
    QAction *readOnly = add(ReadOnly, menu, QStringLiteral("Read &Only"));
    readOnly->setCheckable(true);
    readOnly->setToolTip(QStringLiteral("Set Read Only"));
    readOnly->setIcon(toolicons::ReadOnly());
    m_mainBar->addAction(readOnly);
}

void TEditorCommands::addToolbarToggle(QMenu *menu, Id id, const QString &caption, QToolBar *bar)
{
    // Toggles are created with pending false, so they work without Implement. They start checked
    // because the bars start visible.
    QAction *a = add(id, menu, caption, false);
    a->setCheckable(true);
    a->setChecked(true);
    // Shows or hides the bar to match the new check, asks the window to repaint, and signals
    // listeners to lay out again.
    connect(a, &QAction::triggered, this, [this, bar](bool checked) {
        bar->setVisible(checked);
        m_window->update();
        emit ToolbarsChanged();
    });
    // Each time the submenu opens, the check is taken from the bar itself, so a bar hidden by
    // other means shows unchecked. isHidden looks only at the bar's own state, not at whether the
    // window is on screen.
    connect(menu, &QMenu::aboutToShow, a, [a, bar] { a->setChecked(!bar->isHidden()); });
}

void TEditorCommands::buildViewMenu(QMenu *menu, TDockPanel *transPanel, TDockPanel *filesPanel)
{
    QMenu *bars = menu->addMenu(QStringLiteral("Toolba&rs"));
    addToolbarToggle(bars, ShowMainToolbar, QStringLiteral("&Main Toolbar"), m_mainBar);
    addToolbarToggle(bars, ShowHierarchyToolbar, QStringLiteral("&Hierarchy Toolbar"), m_hierarchyBar);
    addToolbarToggle(bars, ShowSummaryToolbar, QStringLiteral("&Summary Toolbar"), m_summaryBar);
    menu->addSeparator();
    // These two actions come from AddPanelCheckItem rather than add, so they never enter
    // m_pending: SetEnabled can enable them and IsImplemented reports true for them.
    m_actions.insert(TransProperties, AddPanelCheckItem(menu, QStringLiteral("&Transaction Properties"), transPanel));
    m_actions.insert(FileProperties, AddPanelCheckItem(menu, QStringLiteral("&File Properties"), filesPanel));
    menu->addSeparator();

    QMenu *hierarchy = menu->addMenu(QStringLiteral("Transaction &Hierarchy"));
    using iconpaint::Reach;
    // Describes one hierarchy command: expand and reach choose the picture that
    // iconpaint::Hierarchy paints for it.
    struct Item
    {
        Id id;
        QString caption;
        QString hint;
        bool expand;
        Reach reach;
    };
    const Item items[] = {
        {ExpandAll, QStringLiteral("&Expand All (Full)"), QStringLiteral("Expand All"), true, Reach::All},
        {CollapseAll, QStringLiteral("&Collapse All (Full)"), QStringLiteral("Collapse All"), false, Reach::All},
        {ExpandAllOneLevel, QStringLiteral("E&xpand All (+1 Level)"), QStringLiteral("Expand All (+1)"), true,
         Reach::AllOneLevel},
        {CollapseAllOneLevel, QStringLiteral("C&ollapse All (-1 Level)"), QStringLiteral("Collapse All (-1)"), false,
         Reach::AllOneLevel},
        {ExpandSelectedOneLevel, QStringLiteral("Ex&pand Selected (+1 Level)"), QStringLiteral("Expand Selected (+1)"),
         true, Reach::SelectedOneLevel},
        {CollapseSelectedOneLevel, QStringLiteral("Co&llapse Selected (-1 Level)"),
         QStringLiteral("Collapse Selected (-1)"), false, Reach::SelectedOneLevel},
    };
    // Each hierarchy command is a single pending action, shown both in the submenu and on the
    // hierarchy toolbar.
    for (const Item &item : items) {
        QAction *a = add(item.id, hierarchy, item.caption);
        a->setToolTip(item.hint);
        a->setIcon(iconpaint::Hierarchy(item.expand, item.reach));
        m_hierarchyBar->addAction(a);
    }
    // buildSummaryMenus fills this submenu and also builds the summary toolbar's two buttons.
    buildSummaryMenus(menu->addMenu(QStringLiteral("&Summary Option")));
}

void TEditorCommands::buildSummaryMenus(QMenu *viewSubmenu)
{
    // The drop-down menus are parented to the window and the four action groups to this object. A
    // QActionGroup is exclusive by default, so checking one choice in a group unchecks the rest.
    auto *modeDrop = new QMenu(m_window);
    auto *levelDrop = new QMenu(m_window);
    m_menuModes = new QActionGroup(this);
    m_buttonModes = new QActionGroup(this);
    m_menuLevels = new QActionGroup(this);
    m_buttonLevels = new QActionGroup(this);

    // Adds a checkable choice to menu and group. Choosing it emits signal, a pointer to one of
    // this class's signals, with the fixed value. These actions have no Id, are not in m_actions
    // and are never pending.
    const auto radio = [this](QMenu *menu, QActionGroup *group, const QString &caption, auto signal, int value) {
        QAction *a = menu->addAction(caption);
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, signal, value] { emit(this->*signal)(value); });
    };
    // Each mode gets one action in the View submenu and one in the button's drop-down, and both
    // emit the same number; for example, the second caption pair emits SummaryModeChosen(1).
    for (int mode = 0; mode < kModeMenuCaptions.size(); ++mode) {
        radio(viewSubmenu, m_menuModes, kModeMenuCaptions[mode], &TEditorCommands::SummaryModeChosen, mode);
        radio(modeDrop, m_buttonModes, kModeButtonCaptions[mode], &TEditorCommands::SummaryModeChosen, mode);
    }
    viewSubmenu->addSeparator();
    // Levels are numbered from 1: level 2 sits at index 1 in each group and emits
    // SummaryLevelChosen(2).
    for (int level = 1; level <= kLevelMenuCaptions.size(); ++level) {
        radio(viewSubmenu, m_menuLevels, kLevelMenuCaptions[level - 1], &TEditorCommands::SummaryLevelChosen, level);
        radio(levelDrop, m_buttonLevels, kLevelButtonCaptions[level - 1], &TEditorCommands::SummaryLevelChosen,
              level);
    }
    // Checking an action in code does not emit triggered, so these starting choices, mode 0 and
    // level 1, send no signals.
    ShowSummaryMode(0);
    ShowSummaryLevel(1);

    // A click on the button's body emits SummaryModeCycled, while its arrow opens the mode
    // drop-down.
    m_summaryButton = new QToolButton(m_summaryBar);
    m_summaryButton->setObjectName(QStringLiteral("ToolButtonSummary"));
    m_summaryButton->setToolTip(QStringLiteral("Summary Display Mode"));
    // A picture alone says nothing to a screen reader.
    m_summaryButton->setAccessibleName(m_summaryButton->toolTip());
    m_summaryButton->setIcon(toolicons::SummaryMode());
    m_summaryButton->setMenu(modeDrop);
    m_summaryButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_summaryButton, &QToolButton::clicked, this, &TEditorCommands::SummaryModeCycled);
    m_summaryBar->addWidget(m_summaryButton);

    // Built the same way as the mode button: a click on the body emits SummaryLevelCycled, and the
    // arrow offers the level drop-down.
    m_levelButton = new QToolButton(m_summaryBar);
    m_levelButton->setObjectName(QStringLiteral("ToolButtonSummaryLevel"));
    m_levelButton->setToolTip(QStringLiteral("Breakdown Level"));
    m_levelButton->setAccessibleName(m_levelButton->toolTip());
    m_levelButton->setIcon(toolicons::SummaryLevel());
    m_levelButton->setMenu(levelDrop);
    m_levelButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_levelButton, &QToolButton::clicked, this, &TEditorCommands::SummaryLevelCycled);
    m_summaryBar->addWidget(m_levelButton);
}

// Adds the Search, Export, Help and Debug menus after View, with every command pending. All four
// menus join m_menus for menu(), and the Debug menu is also kept for debugMenu().
void TEditorCommands::buildOtherMenus(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    QMenu *search = bar->addMenu(QStringLiteral("&Search"));
    add(Find, search, QStringLiteral("&Find..."))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    add(RepeatFind, search, QStringLiteral("&Repeat Find"))->setShortcut(QKeySequence(Qt::Key_F3));
    search->addSeparator();
    add(Filter, search, QStringLiteral("Fi&lter..."));
    search->addSeparator();
    add(CheckCount, search, QStringLiteral("&Check Count..."));

    QMenu *exportMenu = bar->addMenu(QStringLiteral("E&xport"));
    add(ExportData, exportMenu, QStringLiteral("Export &Data..."));
    add(ExportWorkbook, exportMenu, QStringLiteral("Export &Workbook..."));
    add(ExportGraph, exportMenu, QStringLiteral("Export &Graph..."));
    // This submenu is not in m_menus, so menu() cannot find it.
    QMenu *copyGraph = exportMenu->addMenu(QStringLiteral("Copy Graph to &Clipboard"));
    add(CopyGraphBitmap, copyGraph, QStringLiteral("As &Bitmap"));
    add(CopyGraphMetafile, copyGraph, QStringLiteral("As &MetaFile"));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    add(HelpTopics, help, QStringLiteral("&Help Topics"));
    add(About, help, QStringLiteral("About..."));

    m_debugMenu = bar->addMenu(QStringLiteral("Debug"));
    add(DebugGoThrough, m_debugMenu, QStringLiteral("Go through 10 Transactions"));
    m_menus << search << exportMenu << help << m_debugMenu;
}

void TEditorCommands::buildToolBars(QMainWindow *window)
{
    // Object names give each bar a fixed identity, which QMainWindow::saveState and restoreState
    // rely on.
    m_mainBar = window->addToolBar(QStringLiteral("Main Toolbar"));
    m_mainBar->setObjectName(QStringLiteral("ToolBarMain"));
    m_hierarchyBar = window->addToolBar(QStringLiteral("Hierarchy Toolbar"));
    m_hierarchyBar->setObjectName(QStringLiteral("ToolBarHierarchy"));
    m_summaryBar = window->addToolBar(QStringLiteral("Summary Toolbar"));
    m_summaryBar->setObjectName(QStringLiteral("ToolBarSummary"));
    // Bars are fixed in place and use 16 by 16 icons.
    for (QToolBar *bar : {m_mainBar, m_hierarchyBar, m_summaryBar}) {
        bar->setMovable(false);
        bar->setIconSize(QSize(16, 16));
    }
}

// Returns the position, in the group's action order, of the first checked action, or -1 when none
// is checked.
int TEditorCommands::checkedIndex(const QActionGroup *group)
{
    const QList<QAction *> actions = group->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked())
            return i;
    return -1;
}

void TEditorCommands::checkIndex(QActionGroup *group, int index)
{
    const QList<QAction *> actions = group->actions();
    // Out-of-range indexes are ignored. In an exclusive group, the newly checked action unchecks
    // the previous one.
    if (index >= 0 && index < actions.size())
        actions[index]->setChecked(true);
}

void TEditorCommands::ShowSummaryMode(int mode)
{
    // Both groups are set so the menu and the button drop-down agree.
    checkIndex(m_menuModes, mode);
    checkIndex(m_buttonModes, mode);
}

void TEditorCommands::ShowSummaryLevel(int level)
{
    // Converts the 1-based level to an index: level 3 checks index 2, and level 0 gives -1, which
    // changes nothing.
    checkIndex(m_menuLevels, level - 1);
    checkIndex(m_buttonLevels, level - 1);
}

int TEditorCommands::CheckedMenuMode() const
{
    // Returns -1 when no mode is checked.
    return checkedIndex(m_menuModes);
}

int TEditorCommands::CheckedButtonMode() const
{
    return checkedIndex(m_buttonModes);
}

int TEditorCommands::CheckedMenuLevel() const
{
    // Adds 1 back to give the level, so with no level checked this returns 0.
    return checkedIndex(m_menuLevels) + 1;
}

int TEditorCommands::CheckedButtonLevel() const
{
    return checkedIndex(m_buttonLevels) + 1;
}

} // namespace qm
