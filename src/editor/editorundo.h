#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace qm {

class EditHistory;
class TMainForm;
struct EditStepEffect;

// The editor's Undo and Redo: the open count's history, the two commands
// and bringing every page back in step with the tables after a step.
class TEditorUndo : public QObject
{
    Q_OBJECT

public:
    explicit TEditorUndo(TMainForm &form);
    ~TEditorUndo() override;

    EditHistory &history() { return *m_history; }

    // The working tables were just loaded: an empty history.
    void Start();
    // The editor closes: the history goes.
    void Stop();
    // The count was saved: its state is the clean one. A save as moves the
    // editor to another count, whose history starts empty.
    void Saved(bool asNewCount);

    // The two commands' enabling and captions.
    void UpdateCommands();
    void Undo();
    void Redo();

private:
    void Step(bool undoing);
    bool CancelPendingEdits();
    void ShowEffect(const EditStepEffect &effect);
    void ArmSeal();

    TMainForm &m_form;
    std::unique_ptr<EditHistory> m_history;
    QTimer m_sealTimer;
};

} // namespace qm
