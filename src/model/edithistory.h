#pragma once

#include "store/editlog.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace qm {

class Database;

// What an undo or redo changed, so the windows can show it.
struct EditStepEffect
{
    bool transactions = false;
    bool files = false;
    bool links = false;
    bool count = false;
    // The item the step was about (its first transaction or file), or 0.
    qint64 transTag = 0;
    qint64 fileTag = 0;
    // Where a transaction put back or taken away sits: its owner.
    qint64 transOwnerTag = 0;
};

// The open count's undo history. Every stored change to the working tables
// is recorded (EditLog); the changes of one user action become one step on
// a QUndoStack, named by what it did ("Move Transaction 'Payslip'").
//
// A user action is whatever runs inside an Action scope (a command, a drag);
// changes stored outside any scope (a panel's row stored on OK, a field of
// the count page) are sealed into a step of their own when the caller says
// so, at the latest before the next action, an undo or a save.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    explicit EditHistory(Database &db, QObject *parent = nullptr);
    ~EditHistory() override;

    // Starts an empty history for the count just loaded into the working
    // tables; its state is the clean one.
    void start();
    void stop();
    bool isRecording() const { return m_log.isRecording(); }

    // One user action. Scopes nest; the outermost one seals its changes
    // into one step, its hint (a verb such as "Paste") naming it.
    class Action
    {
    public:
        explicit Action(EditHistory &history, const QString &hint = {});
        ~Action();
        Action(const Action &) = delete;
        Action &operator=(const Action &) = delete;

    private:
        EditHistory &m_history;
    };
    bool inAction() const { return m_depth > 0; }

    // Changes stored since the last step become a step. Does nothing
    // inside an action (the action seals them as it ends).
    void seal(const QString &hint = {});
    bool hasUnsealed();

    bool canUndo();
    bool canRedo() const { return m_stack.canRedo(); }
    // The step's name, with unsealed changes counted as a step.
    QString undoText();
    QString redoText() const { return m_stack.redoText(); }
    // Both seal first. countId goes into rows put back. Throw StoreError
    // with nothing changed when the tables cannot be written.
    EditStepEffect undo(int countId);
    EditStepEffect redo(int countId);

    // The tables now hold what was saved (or loaded).
    void setClean();
    bool isClean();
    int count() const { return m_stack.count(); }
    int index() const { return m_stack.index(); }

    // The name of a step: a verb for what it did and the item it did it to.
    // lookupTrans gives a transaction's name by tag (for links whose
    // transaction the step did not change).
    static QString StepName(const EditLog::Changes &changes, const QString &hint,
                            const std::function<QString(qint64)> &lookupTrans);
    static EditStepEffect EffectOf(const EditLog::Changes &changes);

signals:
    // A step was added, undone or redone, or the history was cleared.
    void historyChanged();

private:
    class Step;
    void sealNow(const QString &hint);
    void push(EditLog::Changes changes, const QString &hint);
    EditStepEffect flip(bool undoing, int countId);
    QString transName(qint64 tag);

    Database &m_db;
    EditLog m_log;
    QUndoStack m_stack;
    int m_depth = 0;
    QString m_hint;
};

} // namespace qm
