/*
 * Keeps the count page's summary in step with the open count. TCountSummary reads the two factors
 * and, from the saved count the working one was copied from, its system and description. It walks
 * the transaction and file tree views into a SummaryTable of the current mode and level. It then
 * writes the rows, totals, tooltips and early-sizing text into the displays given by setDisplays.
 * Each full refresh stores a stamp of mode, level and the state's change counter, and
 * RefreshSummaryIfStale repeats the work only when that stamp differs or was forgotten. Trees and
 * displays are held by QPointer, so any that is unset or destroyed is skipped.
 */
#include "analysis/countsummary.h"

#include "analysis/countaudit.h"
#include "analysis/countfigures.h"

#include "analysis/summarylistview.h"
#include "counting/codes.h"
#include "store/appstate.h"
#include "store/database.h"
#include "store/dialogservice.h"
#include "views/dbtreeview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTime>

namespace qm {

namespace {

// A QPointer turns null once its widget is deleted, so writes to a destroyed or never-set display
// are dropped.
void setText(const QPointer<QLineEdit> &edit, const QString &text)
{
    if (edit)
        edit->setText(text);
}

void setToolTip(const QPointer<QLineEdit> &edit, const QString &text)
{
    if (edit)
        edit->setToolTip(text);
}

// Holds back the list's drawing on every way out.
class NoRedraw
{
public:
    // Drawing is turned off on construction and back on in the destructor, so an early return from
    // a refresh cannot leave the list frozen.
    explicit NoRedraw(QWidget *widget) : m_widget(widget)
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~NoRedraw()
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(true);
    }
    NoRedraw(const NoRedraw &) = delete;
    NoRedraw &operator=(const NoRedraw &) = delete;

private:
    // A QPointer, so the destructor does not touch a widget destroyed while updates were held.
    QPointer<QWidget> m_widget;
};

} // namespace

TCountSummary::TCountSummary(Database &db, AppState &state, DialogService &messages, QObject *parent)
    : QObject(parent), m_db(db), m_state(state), m_messages(messages)
{
    // Finds the saved count named by the working row's Copy_Count_Id; the query returns no row
    // when there is none.
    m_ownerQuery.setSql(QStringLiteral("SELECT System AS system, Description AS description FROM CCounts "
                                       "WHERE Id = (SELECT Copy_Count_Id FROM Counts WHERE Id = :Id)"));
}

void TCountSummary::setTrees(TDBTreeView *trans, TDBTreeView *files)
{
    m_transTree = trans;
    m_filesTree = files;
}

TCountSummary::Stamp TCountSummary::CurrentStamp() const
{
    // Mode and level pass through the same conversions the refresh uses, so raw state values that
    // convert alike count as no change.
    return {int(SummaryModeFrom(m_state.summaryMode)), SummaryLevelFrom(m_state.summaryLevel), m_state.changeCount};
}

bool TCountSummary::IsStale() const
{
    // Without a stamp (never refreshed, or after ClearDisplays or Invalidate), the summary is
    // stale whatever the state holds.
    return !m_hasStamp || !(m_stamp == CurrentStamp());
}

void TCountSummary::ReadFactors()
{
    m_vafAfter = WorkingVafAfter(m_db, m_state.currentCountId);
    m_vafBefore = WorkingVafBefore(m_db, m_state.currentCountId);
    // Publishes the factor to the shared state as well as to the displays.
    m_state.currentVaf = m_vafAfter;
    m_vafStale = false;
    for (const QPointer<QLineEdit> &edit : m_displays.vafAfter)
        setText(edit, QString::number(m_vafAfter, 'f', 2));
}

void TCountSummary::ReadOwnerCount()
{
    m_ownerQuery.setParam(QStringLiteral("Id"), m_state.currentCountId);
    QSqlQuery owner = m_ownerQuery.exec(m_db);
    const bool found = owner.next();
    // With no source count, both fields are emptied, so an earlier count's owner is not left on
    // screen.
    setText(m_displays.ownerSystem, found ? owner.value(0).toString() : QString());
    setText(m_displays.ownerDescription, found ? owner.value(1).toString() : QString());
}

bool TCountSummary::WalkTree(SummaryTable &table, const TDBTreeView *tree, const QString &category,
                             const CountNode *start)
{
    // A tree view that is unset or destroyed adds nothing and does not count as a failure.
    if (!tree)
        return true;
    switch (table.Walk(SummaryWalkOf(tree->countTree(), start), category)) {
    case SummaryTable::WalkResult::Complete:
        return true;
    case SummaryTable::WalkResult::Overflow:
        // Overflow is reported, but the walk counts as done, so the caller goes on with the rows
        // kept up to the capacity. Abandoned falls through to return false.
        m_messages.message(MessageKind::Error, kSummaryOverflowMessage, MessageButtons::Ok);
        return true;
    case SummaryTable::WalkResult::Abandoned:
        break;
    }
    return false;
}

void TCountSummary::WriteTotals(const CountTotalFigures &t, const ChangeSums &sums)
{
    m_totals = t;
    setText(m_displays.totalUnadjusted, QString::number(t.unadjusted));
    setText(m_displays.totalAddedChanged, QString::number(t.addedChanged));
    setText(m_displays.totalDeleted, QString::number(t.deleted));
    setText(m_displays.adjustedAddChanged, QString::number(t.adjustedAddedChanged));
    setText(m_displays.adjustedDeleted, QString::number(t.adjustedDeleted));
    setText(m_displays.totalAdjusted, QString::number(t.totalAdjusted));
    // Each tooltip shows how its figure was derived: added and changed points with the factor
    // after, deleted points with the factor before.
    setToolTip(m_displays.adjustedAddChanged, AdjustedProductText(t.addedChanged, m_vafAfter));
    setToolTip(m_displays.adjustedDeleted, AdjustedProductText(t.deleted, m_vafBefore));
    setToolTip(m_displays.totalAdjusted, AdjustedTotalText(sums, m_vafAfter, m_vafBefore));
}

// The whole count's, whatever the filter shows: the estimates and the
// detailed figure they are set against come from the same rows.
void TCountSummary::WriteEarlySizing()
{
    if (!m_displays.earlySizing)
        return;
    // Working tables with no filter, whatever the trees currently show.
    const EarlySizing e = ComputeEarlySizing(m_db, m_state.currentCountId, CountTables::Working);
    m_displays.earlySizing->setText(
        QStringLiteral("<table cellspacing=2><tr><td>Indicative size:</td><td align=right>%1</td>"
                       "<td>&nbsp;&nbsp;Detailed / indicative:</td><td align=right>%3</td></tr>"
                       "<tr><td>Estimated size:</td><td align=right>%2</td>"
                       "<td>&nbsp;&nbsp;Detailed / estimated:</td><td align=right>%4</td></tr></table>")
            .arg(EarlySizingFigure(e, &EarlySizePart::indicative), EarlySizingFigure(e, &EarlySizePart::estimated),
                 EarlySizingRatio(e.indicativeRatio()), EarlySizingRatio(e.estimatedRatio())));
    m_displays.earlySizing->setToolTip(
        QStringLiteral("Indicative: 35 per internal logical file and 15 per external interface file.\n"
                       "Estimated: files rated Low, transactions Average.%1\nDetailed: %2 unadjusted function points.")
            .arg(e.enhancement ? QStringLiteral("\nAn enhancement's: added and changed + deleted items.") : QString())
            .arg(e.detailed()));
}

void TCountSummary::RefreshSummary()
{
    const QTime started = QTime::currentTime();
    {
        // Scoped to this block, so drawing is back on before the signal and the debug message.
        NoRedraw hold(m_displays.summaryList);
        if (m_vafStale)
            ReadFactors();
        ReadOwnerCount();

        const SummaryMode mode = SummaryModeFrom(m_state.summaryMode);
        const int level = SummaryLevelFrom(m_state.summaryLevel);
        // An abandoned walk returns before the stamp is set and without SummaryRefreshed, so the
        // displays keep their earlier contents and the next stale check asks for a refresh again.
        SummaryTable table(mode, level, m_vafAfter, m_vafBefore);
        // The file tree is walked even after the transaction tree overflowed.
        if (!WalkTree(table, m_transTree, code::SummaryTrans, nullptr)
            || !WalkTree(table, m_filesTree, code::SummaryFiles, nullptr))
            return;
        if (m_displays.summaryList)
            m_displays.summaryList->Fill(mode, table.entries());
        if (m_displays.summaryGroup)
            m_displays.summaryGroup->setTitle(SummaryGroupCaption(mode, level));
        // The same sums feed the totals and the adjusted-total tooltip.
        WriteTotals(CountTotals(table.Sums(), m_vafAfter, m_vafBefore), table.Sums());
        WriteEarlySizing();
    }
    // Stamped only after everything was written, so a refresh cut short stays stale.
    m_stamp = CurrentStamp();
    m_hasStamp = true;
    emit SummaryRefreshed();
    if (m_state.debug) {
        // Elapsed seconds with three decimals, reported only in debug mode.
        const double seconds = started.msecsTo(QTime::currentTime()) / 1000.0;
        m_messages.message(MessageKind::Information,
                           QStringLiteral("Sheet Count Duration:") + QString::number(seconds, 'f', 3),
                           MessageButtons::Ok);
    }
}

void TCountSummary::RefreshSummaryIfStale()
{
    if (IsStale())
        RefreshSummary();
}

void TCountSummary::RefreshTransTotals(const CountNode *node)
{
    if (!node || !m_transTree)
        return;
    const SummaryMode mode = SummaryModeFrom(m_state.summaryMode);
    // Uses the factors from the last ReadFactors without rereading them, even when they are marked
    // stale.
    SummaryTable table(mode, SummaryLevelFrom(m_state.summaryLevel), m_vafAfter, m_vafBefore);
    NoRedraw hold(m_displays.transTotalsList);
    // Walks only node's subtree. If it is abandoned, the group totals list keeps its previous
    // rows.
    if (!WalkTree(table, m_transTree, code::SummaryTrans, node))
        return;
    if (m_displays.transTotalsList)
        m_displays.transTotalsList->Fill(mode, table.entries());
}

void TCountSummary::ClearDisplays()
{
    if (m_displays.summaryList)
        m_displays.summaryList->Clear();
    if (m_displays.transTotalsList)
        m_displays.transTotalsList->Clear();
    // Forgetting the stamp forces the next refresh even when mode, level and counter are
    // unchanged.
    m_hasStamp = false;
}

} // namespace qm
