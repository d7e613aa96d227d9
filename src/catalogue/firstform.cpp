/*
 * The "Select Count" main window: a dock site whose centre is the count tree, with a docked panel
 * for the selected count's details, surrounded by menus, two toolbars and a status bar. Each
 * action is stored in m_actions under its plain caption. Menus, toolbars and the tree's context
 * menu therefore share one QAction per command, and later steps look actions up by that caption.
 * The constructor must build the view before the menus, because the View menu needs m_panel, and
 * the menus before the toolbars, because the toolbars reuse and decorate menu actions. A change to
 * the counts in the data module restarts a 300 ms single-shot timer; its timeout reloads the tree
 * and the system list while keeping the selection and the filter.
 */
#include "catalogue/firstform.h"

#include "backup/backupfile.h"
#include "backup/databasebackup.h"
#include "catalogue/catalogueicons.h"
#include "catalogue/countdetails.h"
#include "store/databasecheck.h"
#include "counting/codes.h"
#include "store/appstate.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "store/serverlocation.h"
#include "views/dbtreeview.h"
#include "views/dockpanel.h"
#include "views/readername.h"
#include "views/screenfit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace qm {

TFirstForm::TFirstForm(DataModule &data, SettingsEntry &settings, QWidget *parent)
    : QMainWindow(parent),
      m_data(data),
      m_settings(settings),
      m_state(data.state()),
      m_dialogs(data.dialogs()),
      m_workingCopy(data.workingCopy()),
      m_backupFile(std::make_unique<TBackupFile>(&data.dialogs()))
{
    setObjectName(QStringLiteral("TFirstForm"));
    setWindowTitle(QStringLiteral("Select Count"));
    // Commands run the editor through m_editorRunner, so setEditorRunner can swap it. Until then
    // the default stands in.
    m_editorRunner = [this] { runDefaultEditor(); };
    buildCountView();
    buildMenus();
    buildToolBars();
    buildStatusBar();
    configureTree();
    // A restored database file replaces the current one only when IsQuillmarkDatabaseFile accepts
    // the temporary copy.
    ConfigureDatabaseBackup(*m_backupFile, IsQuillmarkDatabaseFile);
    installArchiveHandlers();
    ResizeWithinScreen(*this, {900, 640});
    m_liveRefresh = new QTimer(this);
    // start() restarts a running timer, so a burst of change notices leads to one reload, 300 ms
    // after the last.
    m_liveRefresh->setSingleShot(true);
    m_liveRefresh->setInterval(300);
    connect(m_liveRefresh, &QTimer::timeout, this, &TFirstForm::RefreshFromServer);
    // The hook captures this; the destructor clears it before the window goes away.
    m_data.setCountsChangedHook([this] { m_liveRefresh->start(); });
}

TFirstForm::~TFirstForm()
{
    m_data.setCountsChangedHook({});
}

void TFirstForm::RefreshFromServer()
{
    // Not under an open editor, box or menu: the cursor may be on the row
    // a command is about to act on.
    if (m_editorRunning || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        // Tries again one interval later, until nothing modal, no popup and no editor is open.
        m_liveRefresh->start();
        return;
    }
    // The selected Id and the filter's system are saved first, because LoadCountTree and
    // LoadSystemList rebuild the tree and the list.
    const QString selected = m_tree->ActiveId();
    const QString system = m_systemFilter->currentData().toString();
    LoadCountTree();
    // The old selection is restored only if that count still exists after the reload.
    if (CountNode *node = selected.isEmpty() ? nullptr : m_tree->FindNodeById(selected))
        selectAndScroll(node);
    LoadSystemList();
    const int at = m_systemFilter->findData(system);
    // Index 0 is the blank "no filter" entry added in buildToolBars. A system that has gone (-1),
    // or the blank entry, leaves the combo box as LoadSystemList left it.
    if (at > 0) {
        // The blocker stops index-change signals while the filter is restored; activated is
        // emitted only for the user's own choice.
        const QSignalBlocker quiet(m_systemFilter);
        m_systemFilter->setCurrentIndex(at);
    }
}

void TFirstForm::setEditorRunner(EditorRunner runner)
{
    m_editorRunner = runner ? std::move(runner) : EditorRunner([this] { runDefaultEditor(); });
}

// Until the count editor is wired in, an empty modal window stands in for
// it and leaves the flags the editor leaves when it closes.
void TFirstForm::runDefaultEditor()
{
    QDialog editor(this);
    editor.setWindowTitle(QStringLiteral("Quillmark"));
    editor.resize(800, 600);
    editor.exec();
    m_state.editorJustClosed = true;
}

// --- Actions ---

QAction *TFirstForm::newAction(const QString &caption, const QIcon &icon)
{
    // A reference into the map: the first call for a caption creates the action and sets its name
    // and tooltip, and later calls return the same one. A menu item and a toolbar button with the
    // same caption are therefore one QAction. A null icon leaves any earlier icon in place.
    QAction *&a = m_actions[caption];
    if (!a) {
        a = new QAction(caption, this);
        a->setObjectName(caption);
        a->setToolTip(caption);
    }
    if (!icon.isNull())
        a->setIcon(icon);
    return a;
}

QAction *TFirstForm::addItem(QMenu *menu, const QString &caption)
{
    QAction *a = newAction(caption);
    menu->addAction(a);
    return a;
}

QAction *TFirstForm::action(const QString &caption) const
{
    // Gives nullptr for a caption never passed to newAction. Captions must match exactly, "&"
    // included, as with "&Open...".
    return m_actions.value(caption);
}

// --- Menus ---

void TFirstForm::buildMenus()
{
    buildFileMenu();
    buildViewMenu();
    buildDatabaseMenu();

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(addItem(help, QStringLiteral("&Help Topics")), &QAction::triggered, this,
            &TFirstForm::helpTopicsRequested);
    connect(addItem(help, QStringLiteral("About...")), &QAction::triggered, this, &TFirstForm::aboutRequested);

    // Hidden: its shortcut works, its menu is never shown.
    QMenu *debug = menuBar()->addMenu(QStringLiteral("Debug"));
    // Only the menu's own entry in the menu bar is hidden; its action stays reachable through the
    // window.
    debug->menuAction()->setVisible(false);
    QAction *toggle = addItem(debug, QStringLiteral("Debug"));
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    toggle->setShortcutContext(Qt::ApplicationShortcut);
    // Added to the window so the ApplicationShortcut works although its menu can't be opened.
    addAction(toggle);
    connect(toggle, &QAction::triggered, this, [this] { m_state.debug = !m_state.debug; });
    // Runs after every menu item exists. It looks actions up by caption and skips any it doesn't
    // find.
    addMnemonics();
}

// Keys for keyboard users. The actions keep their plain captions as names,
// shared with the toolbar buttons; only the menu text gains its "&".
void TFirstForm::addMnemonics()
{
    static const QList<std::pair<QString, QString>> marked = {
        {QStringLiteral("New Base Count..."), QStringLiteral("New &Base Count...")},
        {QStringLiteral("New Enhancement Count..."), QStringLiteral("New &Enhancement Count...")},
        {QStringLiteral("Import..."), QStringLiteral("&Import...")},
        {QStringLiteral("Delete Count"), QStringLiteral("&Delete Count")},
        {QStringLiteral("Compare Counts..."), QStringLiteral("Co&mpare Counts...")},
        {QStringLiteral("Main Toolbar"), QStringLiteral("&Main Toolbar")},
        {QStringLiteral("Hierarchy Toolbar"), QStringLiteral("&Hierarchy Toolbar")},
        {QStringLiteral("Count Properties"), QStringLiteral("Count &Properties")},
        {QStringLiteral("Expand All"), QStringLiteral("&Expand All")},
        {QStringLiteral("Collapse All"), QStringLiteral("&Collapse All")},
        {QStringLiteral("Expand All (+1 Level)"), QStringLiteral("E&xpand All (+1 Level)")},
        {QStringLiteral("Collapse All (-1 Level)"), QStringLiteral("C&ollapse All (-1 Level)")},
        {QStringLiteral("Expand Selected (+1 Level)"), QStringLiteral("Expand &Selected (+1 Level)")},
        {QStringLiteral("Collapse Selected (-1 Level)"), QStringLiteral("Co&llapse Selected (-1 Level)")},
        {QStringLiteral("Database Location..."), QStringLiteral("Database &Location...")},
        {QStringLiteral("Server Repository..."), QStringLiteral("&Server Repository...")},
        {QStringLiteral("Compact Database"), QStringLiteral("&Compact Database")},
        {QStringLiteral("Copy Database To..."), QStringLiteral("Co&py Database To...")},
        {QStringLiteral("Backup Database..."), QStringLiteral("&Backup Database...")},
        {QStringLiteral("Restore Database..."), QStringLiteral("&Restore Database...")},
        {QStringLiteral("About..."), QStringLiteral("&About...")},
    };
    // Only the shown text gains the "&". The key in m_actions and the tooltip keep the plain
    // caption, so action(caption) still finds the action afterwards.
    for (const auto &[caption, text] : marked)
        if (QAction *a = action(caption))
            a->setText(text);
}

void TFirstForm::buildFileMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(addItem(file, QStringLiteral("New Base Count...")), &QAction::triggered, this,
            [this] { NewCount(code::CountBase); });
    connect(addItem(file, QStringLiteral("New Enhancement Count...")), &QAction::triggered, this,
            [this] { NewCount(code::CountEnhancement); });
    connect(addItem(file, QStringLiteral("&Open...")), &QAction::triggered, this, &TFirstForm::OpenCount);
    connect(addItem(file, QStringLiteral("Compare Counts...")), &QAction::triggered, this, &TFirstForm::CompareCounts);
    // Offered once the program hands in the import wizard.
    QAction *import = addItem(file, QStringLiteral("Import..."));
    import->setEnabled(false);
    connect(import, &QAction::triggered, this, [this] { ImportCount(); });
    file->addSeparator();
    QAction *del = addItem(file, QStringLiteral("Delete Count"));
    del->setIcon(icons::DeleteCount());
    connect(del, &QAction::triggered, this, &TFirstForm::DeleteSelectedCount);
    file->addSeparator();
    // This caption carries its own "&", and so does the key under which newAction stores it.
    QAction *exit = addItem(file, QStringLiteral("E&xit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void TFirstForm::buildViewMenu()
{
    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    QMenu *bars = view->addMenu(QStringLiteral("&ToolBars"));
    QAction *mainBar = addItem(bars, QStringLiteral("Main Toolbar"));
    QAction *hierarchyBar = addItem(bars, QStringLiteral("Hierarchy Toolbar"));
    // Both start checked because both toolbars are visible when built.
    for (QAction *a : {mainBar, hierarchyBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    connect(mainBar, &QAction::toggled, this, [this](bool on) {
        m_mainBar->setVisible(on);
        update();
    });
    connect(hierarchyBar, &QAction::toggled, this, [this](bool on) {
        m_hierarchyBar->setVisible(on);
        update();
    });
    view->addSeparator();
    QAction *props = AddPanelCheckItem(view, QStringLiteral("Count Properties"), m_panel);
    props->setObjectName(props->text());
    // Registered by its text, so addMnemonics and action() find the panel item like any other.
    m_actions.insert(props->text(), props);
    view->addSeparator();

    QMenu *hier = view->addMenu(QStringLiteral("Count &Hierarchy"));
    const auto command = [this](QMenu *menu, const QString &caption, std::function<void()> run) {
        QAction *a = addItem(menu, caption);
        // Every hierarchy command goes through runHierarchyCommand, whether started from the menu
        // or from a toolbar button.
        connect(a, &QAction::triggered, this, [this, run] { runHierarchyCommand(run); });
    };
    // Reads the selection when the command runs, not when the menu is built.
    const auto selected = [this] { return m_tree->SelectedNode(); };
    command(hier, QStringLiteral("Expand All"), [this] { m_tree->ExpandAll(); });
    command(hier, QStringLiteral("Collapse All"), [this] { m_tree->CollapseAll(); });
    hier->addSeparator();
    command(hier, QStringLiteral("Expand All (+1 Level)"), [this] { m_tree->ExpandOneLevel(nullptr); });
    command(hier, QStringLiteral("Collapse All (-1 Level)"), [this] { m_tree->CollapseOneLevel(nullptr); });
    hier->addSeparator();
    command(hier, QStringLiteral("Expand Selected (+1 Level)"),
            [this, selected] { m_tree->ExpandOneLevel(selected()); });
    command(hier, QStringLiteral("Collapse Selected (-1 Level)"),
            [this, selected] { m_tree->CollapseOneLevel(selected()); });
}

void TFirstForm::buildDatabaseMenu()
{
    QMenu *db = menuBar()->addMenu(QStringLiteral("&Database"));
    connect(addItem(db, QStringLiteral("Database Location...")), &QAction::triggered, this,
            &TFirstForm::ChangeDatabaseLocation);
    connect(addItem(db, QStringLiteral("Server Repository...")), &QAction::triggered, this,
            &TFirstForm::OpenServerRepository);
    // The folders used lately, but the one open, filled as the menu opens.
    m_recentMenu = db->addMenu(QStringLiteral("&Open Recent"));
    m_recentMenu->setObjectName(QStringLiteral("RecentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &TFirstForm::FillRecentMenu);
    // Filled once now, then again each time the menu is about to show, so it follows the folders
    // used since.
    FillRecentMenu();
    connect(addItem(db, QStringLiteral("Compact Database")), &QAction::triggered, this,
            &TFirstForm::CompactDatabase);
    connect(addItem(db, QStringLiteral("Copy Database To...")), &QAction::triggered, this,
            &TFirstForm::CopyDatabaseTo);
    db->addSeparator();
    connect(addItem(db, QStringLiteral("Backup Database...")), &QAction::triggered, this,
            &TFirstForm::BackupDatabase);
    db->addSeparator();
    connect(addItem(db, QStringLiteral("Restore Database...")), &QAction::triggered, this,
            [this] { RestoreDatabase(); });
}

// --- Toolbars and status bar ---

void TFirstForm::buildToolBars()
{
    const auto prepare = [this](const QString &title, const QString &name) {
        QToolBar *bar = addToolBar(title);
        bar->setObjectName(name);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        // Its visibility belongs to the View menu alone.
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
        return bar;
    };
    m_mainBar = prepare(QStringLiteral("Main Toolbar"), QStringLiteral("MainToolBar"));
    QAction *newBase = newAction(QStringLiteral("New Base Count"), icons::NewBaseCount());
    QAction *newEnh = newAction(QStringLiteral("New Enhancement Count"), icons::NewEnhancementCount());
    connect(newBase, &QAction::triggered, this, [this] { NewCount(code::CountBase); });
    connect(newEnh, &QAction::triggered, this, [this] { NewCount(code::CountEnhancement); });
    m_mainBar->addAction(newBase);
    m_mainBar->addAction(newEnh);
    m_mainBar->addSeparator();
    m_mainBar->addAction(action(QStringLiteral("Delete Count")));
    m_mainBar->addSeparator();
    QAction *prev = newAction(QStringLiteral("Previous Count"), icons::PreviousCount());
    QAction *next = newAction(QStringLiteral("Next Count"), icons::NextCount());
    connect(prev, &QAction::triggered, this, &TFirstForm::selectPrevious);
    connect(next, &QAction::triggered, this, &TFirstForm::selectNext);
    m_mainBar->addAction(prev);
    m_mainBar->addAction(next);
    m_mainBar->addSeparator();
    m_systemFilter = new QComboBox(m_mainBar);
    m_systemFilter->setObjectName(QStringLiteral("SystemFilter"));
    m_systemFilter->setToolTip(QStringLiteral("Filter System"));
    m_systemFilter->setFixedWidth(145);
    // This blank entry with empty data is index 0 and means no filter. RefreshFromServer's at > 0
    // test relies on it being first.
    m_systemFilter->addItem(QString(), QString());
    connect(m_systemFilter, &QComboBox::activated, this, &TFirstForm::onSystemChosen);
    // The caption also names the filter for a screen reader, which reads a
    // combo box by its value and its caption by its buddy.
    auto *systemCaption = new QLabel(QStringLiteral(" System: "), m_mainBar);
    systemCaption->setObjectName(QStringLiteral("SystemFilterCaption"));
    systemCaption->setBuddy(m_systemFilter);
    m_mainBar->addWidget(systemCaption);
    m_mainBar->addWidget(m_systemFilter);

    // The hierarchy buttons share the menu's commands; the four one-level
    // buttons carry shorter captions of their own.
    m_hierarchyBar = prepare(QStringLiteral("Hierarchy Toolbar"), QStringLiteral("HierarchyToolBar"));
    // The menu already made "Expand All" and "Collapse All", so these calls return the menu
    // actions and only add their icons.
    m_hierarchyBar->addAction(newAction(QStringLiteral("Expand All"), icons::ExpandAll()));
    m_hierarchyBar->addAction(newAction(QStringLiteral("Collapse All"), icons::CollapseAll()));
    // The toolbar buttons are separate actions with shorter captions. Each one triggers the menu
    // action, so both run the same command.
    const std::pair<QString, QString> sameCommand[] = {
        {QStringLiteral("Expand All (+1)"), QStringLiteral("Expand All (+1 Level)")},
        {QStringLiteral("Collapse All (-1)"), QStringLiteral("Collapse All (-1 Level)")},
        {QStringLiteral("Expand Selected (+1)"), QStringLiteral("Expand Selected (+1 Level)")},
        {QStringLiteral("Collapse Selected (-1)"), QStringLiteral("Collapse Selected (-1 Level)")},
    };
    const QIcon pictures[] = {icons::ExpandAllOneLevel(), icons::CollapseAllOneLevel(), icons::ExpandSelected(),
                              icons::CollapseSelected()};
    // 4 is the length of both sameCommand and pictures, which are matched by index.
    for (int i = 0; i < 4; ++i) {
        QAction *button = newAction(sameCommand[i].first, pictures[i]);
        // Must be found, since its icon is set next: buildViewMenu has to run before this.
        QAction *menuItem = action(sameCommand[i].second);
        menuItem->setIcon(pictures[i]);
        connect(button, &QAction::triggered, menuItem, &QAction::trigger);
        m_hierarchyBar->addAction(button);
    }
}

void TFirstForm::buildStatusBar()
{
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("ProgressPanel"));
    m_progress->setMinimumWidth(100);
    m_filterText = new QLabel(this);
    m_filterText->setObjectName(QStringLiteral("FilterPanel"));
    m_filterText->setMinimumWidth(50);
    statusBar()->addWidget(m_progress);
    // The filter text takes whatever width the progress label leaves.
    statusBar()->addWidget(m_filterText, 1);
    // Which database the counts come from, with the folder at the right.
    m_location = new QLabel(this);
    m_location->setObjectName(QStringLiteral("DatabasePanel"));
    statusBar()->addPermanentWidget(m_location);
}

void TFirstForm::showDatabaseLocation()
{
    // A server location is shown as it is written; a local folder is shown with native separators,
    // for example C:/Data as C:\Data on Windows.
    const bool server = IsServerLocation(m_state.databaseDir);
    const QString folder = server ? m_state.databaseDir : QDir::toNativeSeparators(m_state.databaseDir);
    m_location->setText(folder.isEmpty() ? QString() : QStringLiteral("Database: %1").arg(folder));
    // The tooltip is empty with no location, a repository note for a server, or the full path of
    // the database file in the local folder.
    m_location->setToolTip(folder.isEmpty() ? QString()
                           : server     ? QStringLiteral("A shared repository on a PostgreSQL server")
                                        : QDir(m_state.databaseDir).filePath(kDatabaseFileName));
}

void TFirstForm::showProgress(const QString &text)
{
    m_progress->setText(text);
    // Long commands run without returning to the event loop: paint now.
    m_progress->repaint();
}

// --- The tree and its properties panel ---

void TFirstForm::buildCountView()
{
    m_site = new TDockSite(QStringLiteral("CountPanel"), this);
    m_site->setObjectName(QStringLiteral("CountDockPanel"));
    m_tree = new TDBTreeView(m_site);
    m_tree->setObjectName(QStringLiteral("DBTreeViewCount"));
    NameForReaders(m_tree, QStringLiteral("Counts"));
    m_site->setCentralWidget(m_tree);
    setCentralWidget(m_site);
    // The selected count's commands, on the count under the mouse.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click first selects the count under the mouse, so the shared actions act on it.
    // Empty space gives no menu.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        CountNode *node = m_tree->nodeAt(at);
        if (!node)
            return;
        m_tree->SelectNode(node);
        QMenu menu(this);
        menu.addAction(action(QStringLiteral("&Open...")));
        menu.addAction(action(QStringLiteral("Compare Counts...")));
        menu.addSeparator();
        menu.addAction(action(QStringLiteral("Delete Count")));
        // The position arrives in the viewport's coordinates, so it is mapped to the screen from
        // there.
        menu.exec(m_tree->viewport()->mapToGlobal(at));
    });

    m_panel = new TDockPanel(QStringLiteral("CountPanel"), QStringLiteral("Count Properties"), m_site);
    // The panel follows the catalogue cursor; its button and Enter key both open the selected
    // count.
    m_details = new CountDetails(m_data.catalogueCursor(), m_panel);
    m_panel->setWidget(m_details);
    m_panel->setReferenceButton(m_details->openButton());
    m_site->AttachPanel(m_panel);
    connect(m_details, &CountDetails::openRequested, this, &TFirstForm::OpenCount);
    // Docked, the panel is only as tall as its content; floating, the
    // panel's own rule sets the window's height.
    connect(m_panel, &QDockWidget::topLevelChanged, this, [this] { fitDockedPanel(); });
}

void TFirstForm::fitDockedPanel()
{
    // Floating, any earlier cap is lifted so the panel's own rule decides.
    if (m_panel->isFloating()) {
        m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Docked, the panel ends 10 pixels below its "Open Count..." button; the
    // content's own bottom margin already makes part of that gap.
    const int bottomMargin = m_details->layout()->contentsMargins().bottom();
    // CountDetails has a bottom margin of 5, so a height hint of 200 gives a cap of 200 - 5 + 10 =
    // 205.
    m_panel->setMaximumHeight(m_panel->sizeHint().height() - bottomMargin + 10);
}

void TFirstForm::redockPanel()
{
    // Only a visible, docked panel is docked again; a hidden or floating one is left as it is.
    if (m_panel->IsPanelVisible() && !m_panel->isFloating())
        m_site->DockPanel(m_panel);
}

void TFirstForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown makes firstShow run once; showing the window again after hiding it does not reload.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void TFirstForm::firstShow()
{
    LoadCountTree();
    // Activation fills the list too, but a window may be shown without
    // ever being activated (no window manager, another program in front).
    LoadSystemList();
    // The splash's hourglass ends once the tree is there.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    m_site->ShowPanelDocked();
    // The panel gets its hinted width before the height is capped next.
    m_site->resizeDocks({m_panel}, {m_panel->sizeHint().width()}, Qt::Horizontal);
    fitDockedPanel();
}

void TFirstForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // FormActivate runs on each activation, not only the first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFirstForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The cap is worked out again on each resize of the window.
    fitDockedPanel();
}

} // namespace qm
