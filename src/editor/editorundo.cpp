#include "editor/editorundo.h"

#include "analysis/countsummary.h"
#include "editor/countpage.h"
#include "editor/editing.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "editor/transclipboard.h"
#include "editor/transediting.h"
#include "editor/fileediting.h"
#include "editor/transpage.h"
#include "model/edithistory.h"
#include "model/editingsession.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/dialogservice.h"
#include "views/cursorguard.h"
#include "views/dbtreeview.h"

#include <QAction>
#include <QSet>
#include <QTabWidget>

namespace qm {

namespace {

const QString kUndo = QStringLiteral("&Undo");
const QString kRedo = QStringLiteral("&Redo");
// A row being edited and not yet stored: Undo drops the edit.
const QString kTyping = QStringLiteral("Typing");

// The groups shown closed, so a rebuild can close them again.
QSet<QString> CollapsedKeys(TDBTreeView &tree)
{
    QSet<QString> keys;
    for (int i = 0; i < tree.topLevelNodeCount(); ++i)
        TDBTreeView::WalkSubtree(tree.topLevelNode(i), 0, [&](CountNode *node, int) {
            if (!node->children.empty() && !tree.isNodeExpanded(node))
                keys.insert(node->info.key);
            return true;
        });
    return keys;
}

// Selects the first of the keys that has a node; false when none has.
bool SelectFirstOf(TDBTreeView &tree, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (key.isEmpty() || key == QLatin1String("0"))
            continue;
        if (CountNode *node = tree.FindNodeById(key)) {
            tree.SelectNode(node);
            tree.scrollToNode(node);
            return true;
        }
    }
    return false;
}

QString Tag(qint64 tag)
{
    return tag == 0 ? QString() : QString::number(tag);
}

} // namespace

TEditorUndo::TEditorUndo(EditingSession &session, const EditorPages &pages, TEditorCommands &commands,
                         TCountEditing &editing, TCountSummary &summary, DialogService &messages, QObject *parent)
    : QObject(parent), m_session(session), m_pages(pages), m_commands(commands), m_editing(editing),
      m_summary(summary), m_messages(messages), m_history(std::make_unique<EditHistory>(session.database()))
{
    m_sealTimer.setSingleShot(true);
    m_sealTimer.setInterval(0);
    connect(&m_sealTimer, &QTimer::timeout, this, [this] {
        if (m_history->inAction())
            return;
        try {
            m_history->seal();
        } catch (const StoreError &e) {
            m_messages.message(MessageKind::Error, e.message(), MessageButtons::Ok);
        }
        m_session.requestCommandUpdate();
    });
    // A step sealed at the end of an action names the commands anew.
    connect(m_history.get(), &EditHistory::historyChanged, &m_session, &EditingSession::requestCommandUpdate);
    // A row stored from a panel or the count page, outside any command, is
    // a step of its own once the storing is over.
    for (TableCursor *cursor : {&session.countTbl(), &session.transTbl(), &session.filesTbl(), &session.filesLinkTbl()})
        connect(cursor, &TableCursor::afterPost, this, [this] { ArmSeal(); });

    TEditorCommands &c = commands;
    c.Implement(TEditorCommands::Undo, [this] { Undo(); });
    c.Implement(TEditorCommands::Redo, [this] { Redo(); });
    c.setActionWrapper([this](int id, const std::function<void()> &run) {
        if (id == TEditorCommands::Undo || id == TEditorCommands::Redo || !m_history->isRecording()) {
            run();
            return;
        }
        const bool paste = id == TEditorCommands::MenuPaste || id == TEditorCommands::ToolPaste;
        EditHistory::Action action(*m_history, paste ? QStringLiteral("Paste") : QString());
        run();
    });
}

TEditorUndo::~TEditorUndo() = default;

void TEditorUndo::ArmSeal()
{
    if (m_history->isRecording() && !m_history->inAction())
        m_sealTimer.start();
}

void TEditorUndo::Start()
{
    m_history->start();
    m_session.requestCommandUpdate();
}

void TEditorUndo::Stop()
{
    m_sealTimer.stop();
    m_history->stop();
}

void TEditorUndo::Saved(bool asNewCount)
{
    if (!m_history->isRecording())
        return;
    if (asNewCount)
        m_history->start();
    else
        m_history->setClean();
}

void TEditorUndo::UpdateCommands(bool windowBusy)
{
    TEditorCommands &c = m_commands;
    QAction *undo = c.action(TEditorCommands::Undo);
    QAction *redo = c.action(TEditorCommands::Redo);
    const bool editing = m_session.hasPendingEdit();
    const bool allowed = m_history->isRecording() && !m_session.isReadOnly() && !windowBusy;
    QString undoName;
    bool canUndo = false;
    if (allowed) {
        try {
            canUndo = editing || m_history->canUndo();
            undoName = editing ? kTyping : m_history->undoText();
        } catch (const StoreError &) {
            canUndo = false; // the next action reports what is wrong
        }
    }
    const bool canRedo = allowed && !editing && m_history->canRedo();
    c.SetEnabled(TEditorCommands::Undo, canUndo);
    c.SetEnabled(TEditorCommands::Redo, canRedo);
    undo->setText(canUndo && !undoName.isEmpty() ? kUndo + QLatin1Char(' ') + undoName : kUndo);
    redo->setText(canRedo ? kRedo + QLatin1Char(' ') + m_history->redoText() : kRedo);
    if (allowed && !editing && m_history->inAction() == false && m_history->hasUnsealed())
        ArmSeal();
}

void TEditorUndo::Undo()
{
    Step(true);
}

void TEditorUndo::Redo()
{
    Step(false);
}

bool TEditorUndo::CancelPendingEdits()
{
    bool any = false;
    TCountEditing &editing = m_editing;
    if (m_session.transTbl().isOpen() && m_session.transTbl().isEditing()) {
        editing.transactions().CancelRow();
        any = true;
    }
    if (m_session.filesTbl().isOpen() && m_session.filesTbl().isEditing()) {
        editing.files().CancelRow();
        any = true;
    }
    if (m_session.countTbl().isOpen() && m_session.countTbl().isEditing()) {
        m_session.countTbl().cancel();
        any = true;
    }
    return any;
}

void TEditorUndo::Step(bool undoing)
{
    // The cancelled edit ends the cursor's edit state: the commands follow.
    if (CancelPendingEdits())
        return;
    if (!m_history->isRecording() || m_session.isReadOnly())
        return;
    EditStepEffect effect;
    try {
        WaitCursor busy;
        const int countId = m_session.appState().currentCountId;
        effect = undoing ? m_history->undo(countId) : m_history->redo(countId);
    } catch (const StoreError &e) {
        m_messages.message(MessageKind::Error, e.message(), MessageButtons::Ok);
        m_session.requestCommandUpdate();
        return;
    }
    ShowEffect(effect);
}

// Every page is brought back to what reopening the same rows would show,
// keeping what the user had closed and selected where it still exists.
void TEditorUndo::ShowEffect(const EditStepEffect &effect)
{
    const AppState &app = m_session.appState();
    EditingSession &session = m_session;
    // Back at the saved state the count is unchanged for the close
    // question; a new count still has to be saved.
    session.setChanges(m_history->isClean() && !app.unsavedWhenOpened() ? 0 : session.changes() + 1);

    WaitCursor busy;
    // Only what the step touched is read again: a tree rebuild is most of
    // the time an undo takes.
    const std::pair<TableCursor *, bool> cursors[] = {{&session.countTbl(), effect.count},
                                                      {&session.transTbl(), effect.transactions},
                                                      {&session.filesTbl(), effect.files},
                                                      {&session.filesLinkTbl(), effect.links}};
    for (const auto &[cursor, touched] : cursors)
        if (touched && cursor->isOpen())
            cursor->refresh();
    // A marked transaction may have gone.
    m_editing.clipboard().ClearMark();
    session.setClipboardMode(ClipboardMode::None);

    TDBTreeView &trans = *m_pages.trans->tree();
    TDBTreeView &files = *m_pages.files->tree();
    const int countId = app.currentCountId;
    if (effect.transactions) {
        const QString selected = trans.ActiveId();
        const QSet<QString> collapsed = CollapsedKeys(trans);
        m_pages.trans->Reload(countId, app.filterActive);
        for (const QString &key : collapsed)
            if (CountNode *node = trans.FindNodeById(key))
                trans.setNodeExpanded(node, false);
        SelectFirstOf(trans, {Tag(effect.transTag), Tag(effect.transOwnerTag), selected});
    } else if (effect.links) {
        SelectFirstOf(trans, {Tag(effect.transTag)});
    }
    if (effect.files) {
        const QString selected = files.ActiveId();
        m_pages.files->Reload(countId, app.filterActive);
        SelectFirstOf(files, {Tag(effect.fileTag), selected});
    }
    m_pages.trans->SyncSelection();
    m_pages.files->SyncSelection();
    m_summary.MarkVafStale();
    m_summary.Invalidate();
    m_summary.RefreshSummary();
    emit StepShown();

    // The page where the step's item is, so the user sees what came back.
    // Only a file's own step changes file rows; the transactions it touches
    // (links gone, complexity recounted) follow from it.
    QTabWidget *pages = m_pages.tabs;
    if (effect.files)
        pages->setCurrentWidget(m_pages.files);
    else if (effect.transactions || effect.links)
        pages->setCurrentWidget(m_pages.trans);
    else if (effect.count)
        pages->setCurrentWidget(m_pages.count);
    session.requestCommandUpdate();
}

} // namespace qm
