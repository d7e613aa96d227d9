#pragma once

#include "editor/editorpages.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace qm {

class DialogService;
class EditHistory;
class EditingSession;
class TCountEditing;
class TCountSummary;
class TEditorCommands;
struct EditStepEffect;

// The editor's Undo and Redo: the open count's history, the two commands
// and bringing every page back in step with the tables after a step.
class TEditorUndo : public QObject
{
    Q_OBJECT

public:
    TEditorUndo(EditingSession &session, const EditorPages &pages, TEditorCommands &commands, TCountEditing &editing,
                TCountSummary &summary, DialogService &messages, QObject *parent);
    ~TEditorUndo() override;

    EditHistory &history() { return *m_history; }

    // The working tables were just loaded: an empty history.
    void Start();
    // The editor closes: the history goes.
    void Stop();
    // The count was saved: its state is the clean one. A save as moves the
    // editor to another count, whose history starts empty.
    void Saved(bool asNewCount);

    // The two commands' enabling and captions; neither while the window is
    // loading or printing.
    void UpdateCommands(bool windowBusy);
    void Undo();
    void Redo();

signals:
    // A step was undone or redone and the pages show it: the window brings
    // what it shows beyond them (totals panel, title) up to date.
    void StepShown();

private:
    void Step(bool undoing);
    bool CancelPendingEdits();
    void ShowEffect(const EditStepEffect &effect);
    void ArmSeal();

    EditingSession &m_session;
    EditorPages m_pages;
    TEditorCommands &m_commands;
    TCountEditing &m_editing;
    TCountSummary &m_summary;
    DialogService &m_messages;
    std::unique_ptr<EditHistory> m_history;
    QTimer m_sealTimer;
};

} // namespace qm
