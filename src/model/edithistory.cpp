/*
 * Records every stored change to the working tables through an EditLog and turns the changes of
 * one user action into a named step on a QUndoStack. Action scopes keep a nesting depth in the
 * history, and the outermost scope seals the log's changes into one step when it ends. Sealing
 * also happens as a new outermost action starts, and before an undo, a redo or a save. An undo or
 * redo has the log revert the step's changes and keeps what the revert returns, so the same step
 * can later flip back the other way. StepName and EffectOf read a step's changes to give its menu
 * name and the parts of the window it touched.
 */
#include "model/edithistory.h"

#include "counting/codes.h"
#include "store/database.h"

#include <QSet>
#include <QUndoCommand>

namespace qm {

namespace {

using Table = EditLog::Table;
using Op = EditLog::Op;

// Reads one column of a change as an integer: Tag by default, Owner_Tag or Trans_Tag where callers
// ask for them; a value that does not convert gives 0.
qint64 TagOf(const EditLog::Change &c, const QString &column = QStringLiteral("Tag"))
{
    return EditLog::Value(c, column).toLongLong();
}

QString Quoted(const QString &name)
{
    // Trimmed, so a padded description such as "Payslip  " shows as 'Payslip'.
    return QLatin1Char('\'') + name.trimmed() + QLatin1Char('\'');
}

// The first row added or removed whose owner was not added or removed with
// it: the root of a subtree that came or went.
const EditLog::Change *SubtreeRoot(const EditLog::Changes &changes, Op op)
{
    // First pass: the tags of every transaction row with this op, so the second pass can tell
    // whether a row's owner came or went with it.
    QSet<qint64> tags;
    for (const EditLog::Change &c : changes)
        if (c.table == Table::Trans && c.op == op)
            tags.insert(TagOf(c));
    const EditLog::Change *first = nullptr;
    for (const EditLog::Change &c : changes) {
        if (c.table != Table::Trans || c.op != op)
            continue;
        if (!first)
            first = &c;
        // Example: rows 5 (owner 2) and 6 (owner 5) were added, giving tags {5, 6}; row 5's owner
        // 2 is not among them, so row 5 is the root.
        if (!tags.contains(TagOf(c, QStringLiteral("Owner_Tag"))))
            return &c;
    }
    // Reached when every matching row's owner is in the set; gives the first matching row, or null
    // when the step has no such row.
    return first;
}

// The first change, in log order, of the table with any of the listed ops; null when there is
// none.
const EditLog::Change *FirstOf(const EditLog::Changes &changes, Table table, std::initializer_list<Op> ops)
{
    for (const EditLog::Change &c : changes)
        if (c.table == table && std::find(ops.begin(), ops.end(), c.op) != ops.end())
            return &c;
    return nullptr;
}

QString TransNoun(const EditLog::Change &c)
{
    // A type starting with the group code names a Group; any other type, an empty one included,
    // names a Transaction.
    return EditLog::Value(c, QStringLiteral("Type")).toString().startsWith(code::TransGroup)
               ? QStringLiteral("Group")
               : QStringLiteral("Transaction");
}

} // namespace

// The table work of an undo or redo is done by the history before it moves
// the stack's index, so that a failure leaves both where they were; the
// stack keeps the order, the names and the clean state.
class EditHistory::Step : public QUndoCommand
{
public:
    // undo and redo are empty because flip does the table work itself before moving the index.
    // QUndoStack::push also calls redo, and the empty body keeps push from applying again changes
    // the tables already hold.
    Step(const QString &text, EditLog::Changes changes) : QUndoCommand(text), changes(std::move(changes)) {}
    void undo() override {}
    void redo() override {}

    // What undoing the step puts back; after an undo, what redoing it does.
    EditLog::Changes changes;
};

EditHistory::EditHistory(Database &db, QObject *parent) : QObject(parent), m_db(db), m_log(db) {}

EditHistory::~EditHistory() = default;

void EditHistory::start()
{
    // Clearing drops the steps of the previous count and leaves the stack clean at index 0.
    m_stack.clear();
    m_log.start();
    emit historyChanged();
}

void EditHistory::stop()
{
    m_stack.clear();
    m_log.stop();
    emit historyChanged();
}

EditHistory::Action::Action(EditHistory &history, const QString &hint) : m_history(history)
{
    if (m_history.m_depth == 0) {
        // What was stored before the action belongs to the action before.
        m_history.seal();
        // Only the outermost scope's hint names the step; hints of nested scopes are ignored.
        m_history.m_hint = hint;
    }
    ++m_history.m_depth;
}

EditHistory::Action::~Action()
{
    // Nested scopes only count down; the outermost one is the one that reaches 0.
    if (--m_history.m_depth > 0)
        return;
    // The hint is taken out before sealing, so a later seal outside any scope does not reuse it.
    const QString hint = std::exchange(m_history.m_hint, QString());
    // A destructor must not throw: a failed seal leaves the changes for the
    // next seal to take.
    try {
        m_history.seal(hint);
    } catch (const std::exception &) {
    }
}

bool EditHistory::hasUnsealed()
{
    return m_log.hasChanges();
}

void EditHistory::seal(const QString &hint)
{
    if (m_depth == 0)
        sealNow(hint);
}

void EditHistory::sealNow(const QString &hint)
{
    // Before start or after stop, nothing is taken from the log.
    if (!m_log.isRecording())
        return;
    EditLog::Changes changes = m_log.take();
    // An action that stored nothing pushes no empty step.
    if (!changes.empty())
        push(std::move(changes), hint);
}

void EditHistory::push(EditLog::Changes changes, const QString &hint)
{
    // The name is worked out before the changes are moved into the step.
    const QString name = StepName(changes, hint, [this](qint64 tag) { return transName(tag); });
    // The stack owns the new step, and pushing it discards any steps above the index that could
    // have been redone.
    m_stack.push(new Step(name, std::move(changes)));
    emit historyChanged();
}

QString EditHistory::transName(qint64 tag)
{
    return m_db.scalar(QStringLiteral("SELECT Description FROM Trans WHERE Tag = ?"), {tag}).toString();
}

bool EditHistory::canUndo()
{
    // Unsealed changes count as undoable, because undo seals them into a step first.
    return m_stack.canUndo() || hasUnsealed();
}

QString EditHistory::undoText()
{
    // Named as the step they will become, without sealing them: the action
    // that stored them may not be over yet.
    if (m_depth == 0 && hasUnsealed())
        return StepName(m_log.peek(), QString(), [this](qint64 tag) { return transName(tag); });
    return m_stack.undoText();
}

EditStepEffect EditHistory::undo(int countId)
{
    seal();
    // With nothing to undo, the effect is all false with every tag 0.
    return m_stack.canUndo() ? flip(true, countId) : EditStepEffect();
}

EditStepEffect EditHistory::redo(int countId)
{
    seal();
    return m_stack.canRedo() ? flip(false, countId) : EditStepEffect();
}

EditStepEffect EditHistory::flip(bool undoing, int countId)
{
    // Undo takes the step below the index and redo the step at it; with the index at 3, undo flips
    // step 2 and redo flips step 3.
    const int at = undoing ? m_stack.index() - 1 : m_stack.index();
    auto *step = static_cast<Step *>(const_cast<QUndoCommand *>(m_stack.command(at)));
    // If the revert throws, this happens before the step or the index change, so both stay where
    // they were.
    EditLog::Changes again = m_log.revert(step->changes, countId);
    // The effect is read from the changes that were just reverted, before they are replaced.
    const EditStepEffect effect = EffectOf(step->changes);
    // The step now holds what flipping it again will do, so the next flip of this step goes the
    // other way.
    step->changes = std::move(again);
    // Step::undo and Step::redo are empty, so these calls only move the index and the clean state.
    if (undoing)
        m_stack.undo();
    else
        m_stack.redo();
    emit historyChanged();
    return effect;
}

void EditHistory::setClean()
{
    // Also inside the save's own action: what the save stored is saved.
    sealNow(QString());
    // The clean index becomes the current one, so isClean stays true until the next stored change.
    m_stack.setClean();
}

bool EditHistory::isClean()
{
    // Unsealed changes make the history dirty even when the stack's index is at the clean one.
    return m_stack.isClean() && !hasUnsealed();
}

QString EditHistory::StepName(const EditLog::Changes &changes, const QString &hint,
                              const std::function<QString(qint64)> &lookupTrans)
{
    // A hint replaces only the verb: hint "Paste", noun Group and name "Totals" give "Paste Group
    // 'Totals'".
    auto named = [&](const QString &verb, const QString &noun, const QString &name) {
        return (hint.isEmpty() ? verb : hint) + QLatin1Char(' ') + noun + QLatin1Char(' ') + Quoted(name);
    };
    const EditLog::Change *added = SubtreeRoot(changes, Op::Added);
    const EditLog::Change *removed = SubtreeRoot(changes, Op::Removed);
    // Transaction rows added or removed decide the name before any other table is looked at.
    if (added || removed) {
        const EditLog::Change &c = added ? *added : *removed;
        // When rows were both added and removed, the step is an Edit named after the added root.
        const QString verb = added && removed ? QStringLiteral("Edit")
                             : added          ? QStringLiteral("Insert")
                                              : QStringLiteral("Delete");
        return named(verb, TransNoun(c), EditLog::Value(c, QStringLiteral("Description")).toString());
    }
    if (const EditLog::Change *file = FirstOf(changes, Table::Files, {Op::Added, Op::Removed}))
        return named(file->op == Op::Added ? QStringLiteral("Insert") : QStringLiteral("Delete"),
                     QStringLiteral("File"), EditLog::Value(*file, QStringLiteral("Description")).toString());
    const EditLog::Change *link = FirstOf(changes, Table::FilesLink, {Op::Added, Op::Removed, Op::Changed});
    if (const EditLog::Change *trans = FirstOf(changes, Table::Trans, {Op::Changed})) {
        const QString name = EditLog::Value(*trans, QStringLiteral("Description")).toString();
        bool allMoved = true;
        // Move is chosen only when every change in the step is a moved transaction row; a single
        // link or file row rules it out.
        for (const EditLog::Change &c : changes)
            allMoved = allMoved && c.table == Table::Trans && c.moved;
        if (allMoved)
            return named(QStringLiteral("Move"), TransNoun(*trans), name);
        // A changed transaction together with link changes, and with no changed file, is named as
        // linking files for that transaction.
        if (link && !FirstOf(changes, Table::Files, {Op::Changed}))
            return (hint.isEmpty() ? QStringLiteral("Link Files for") : hint) + QLatin1Char(' ') + Quoted(name);
        return named(QStringLiteral("Edit"), TransNoun(*trans), name);
    }
    if (const EditLog::Change *file = FirstOf(changes, Table::Files, {Op::Changed}))
        return named(QStringLiteral("Edit"), QStringLiteral("File"),
                     EditLog::Value(*file, QStringLiteral("Description")).toString());
    // With only link changes there is no transaction row to read, so the name comes from
    // lookupTrans by the link's Trans_Tag; without lookupTrans it shows as ''.
    if (link)
        return (hint.isEmpty() ? QStringLiteral("Link Files for") : hint) + QLatin1Char(' ')
               + Quoted(lookupTrans ? lookupTrans(TagOf(*link, QStringLiteral("Trans_Tag"))) : QString());
    // The last resort, also reached for an empty list of changes: Edit Count, named by the first
    // changed count row, or '' when there is none.
    const EditLog::Change *count = FirstOf(changes, Table::Counts, {Op::Changed});
    return named(QStringLiteral("Edit"), QStringLiteral("Count"),
                 count ? EditLog::Value(*count, QStringLiteral("Description")).toString() : QString());
}

EditStepEffect EditHistory::EffectOf(const EditLog::Changes &changes)
{
    EditStepEffect e;
    // Each flag is set once any change touches its table, and it stays set.
    for (const EditLog::Change &c : changes) {
        e.transactions = e.transactions || c.table == Table::Trans;
        e.files = e.files || c.table == Table::Files;
        e.links = e.links || c.table == Table::FilesLink;
        e.count = e.count || c.table == Table::Counts;
    }
    // The same order StepName uses: added root, then removed root, then the first changed
    // transaction.
    const EditLog::Change *trans = SubtreeRoot(changes, Op::Added);
    if (!trans)
        trans = SubtreeRoot(changes, Op::Removed);
    if (!trans)
        trans = FirstOf(changes, Table::Trans, {Op::Changed});
    if (trans) {
        e.transTag = TagOf(*trans);
        e.transOwnerTag = TagOf(*trans, QStringLiteral("Owner_Tag"));
    } else if (const EditLog::Change *link = FirstOf(changes, Table::FilesLink, {Op::Added, Op::Removed, Op::Changed})) {
        e.transTag = TagOf(*link, QStringLiteral("Trans_Tag"));
    }
    // The file tag is set apart from the transaction tags, so a step can give both.
    if (const EditLog::Change *file = FirstOf(changes, Table::Files, {Op::Added, Op::Removed, Op::Changed}))
        e.fileTag = TagOf(*file);
    return e;
}

} // namespace qm
