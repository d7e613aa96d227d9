/*
 * A modal dialog that sets the filter for the current count: three groups of check boxes (change
 * type, complexity, transaction type), each with its own "Show All", and a combo of file
 * descriptions loaded through m_fileSource. The click handlers keep every group consistent:
 * ticking a code clears its Show All, and clearing the last tick restores it. Every user change
 * sets m_filter.filterChanged. When the dialog closes, done() turns the ticks and the chosen file
 * into texts through qm::BuildFilterTexts, stores them in m_filter and sets m_state.filterActive.
 * A pending reset flag makes the next show reset everything first.
 */
#include "analysis/formfilter.h"

#include "store/appstate.h"
#include "store/database.h"
#include "store/query.h"
#include "store/collation.h"
#include "views/windowmodal.h"
#include "views/readername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

const QString kShowAll = QStringLiteral("Show All");
// Always item 0 of the file combo; FileChosen treats index 0 or below as no file chosen.
const QString kShowAllFiles = QStringLiteral("**Show All**");

// A bold caption with a sunken horizontal rule that stretches over the rest of the row.
QWidget *SectionCaption(const QString &caption)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(label);
    layout->addWidget(line, 1);
    return row;
}

// "Show All" is a program tick too: it counts as a click only when it
// changes the box.
bool SetTick(QCheckBox *box, bool on)
{
    if (box->isChecked() == on)
        return false;
    box->setChecked(on);
    return true;
}

// Looks only at the group's codes; Show All is not among them.
bool AnyTicked(const TFormFilter::Group &group)
{
    return std::any_of(group.codes.begin(), group.codes.end(), [](const QCheckBox *b) { return b->isChecked(); });
}

} // namespace

TFormFilter::TFormFilter(Database &db, AppState &state, StoreQuery &fileSource, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_db(db),
      m_state(state),
      m_fileSource(fileSource)
{
    MakeWindowModal(*this);
    setObjectName(QStringLiteral("TFormFilter"));
    setWindowTitle(QStringLiteral("Filter Details"));
    setModal(true);

    auto *both = new QHBoxLayout;
    // BuildGroup appends codes in caption order, and Choices reads them by that index. This group
    // and complexity get four codes each.
    both->addWidget(BuildGroup(m_change, QStringLiteral("Filter Change Type"), QStringLiteral("ChangeType"),
                               {QStringLiteral("Add"), QStringLiteral("Modify"), QStringLiteral("Delete"),
                                QStringLiteral("None")}));
    both->addWidget(BuildGroup(m_complexity, QStringLiteral("Filter Complexity"), QStringLiteral("Complexity"),
                               {QStringLiteral("Not Assigned"), QStringLiteral("Low"), QStringLiteral("Average"),
                                QStringLiteral("High")}));
    auto *transOnly = new QHBoxLayout;
    // Three codes, matching the three indexes Choices reads for transaction types.
    transOnly->addWidget(BuildGroup(m_type, QStringLiteral("Filter Transaction Type"), QStringLiteral("TransType"),
                                    {QStringLiteral("Input"), QStringLiteral("Output"), QStringLiteral("Inquiry")}));
    transOnly->addWidget(BuildFileGroup(), 1);

    m_debugLabel = new QLabel;
    m_debugLabel->setObjectName(QStringLiteral("DebugLabel"));
    m_debugLabel->setWordWrap(true);
    m_debugLabel->setVisible(false);

    m_reset = new QPushButton(QStringLiteral("Reset"));
    m_reset->setObjectName(QStringLiteral("ResetButton"));
    // Without this, Reset would become the default button whenever it has focus, and Enter would
    // reset instead of pressing OK.
    m_reset->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_reset);
    buttons->addWidget(m_ok);

    auto *column = new QVBoxLayout(this);
    column->addWidget(SectionCaption(QStringLiteral("Transaction / File Filters")));
    column->addLayout(both);
    column->addWidget(SectionCaption(QStringLiteral("Transaction Only Filters")));
    column->addLayout(transOnly);
    column->addWidget(m_debugLabel);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_reset, &QPushButton::clicked, this, &TFormFilter::Reset);
    // A first opening without a count shows a usable dialog.
    for (Group *group : {&m_change, &m_complexity, &m_type})
        group->showAll->setChecked(true);
    // Until FillFileList runs on a reset, the combo holds only this entry.
    m_files->addItem(kShowAllFiles);
}

QWidget *TFormFilter::BuildGroup(Group &group, const QString &title, const QString &name, const QStringList &captions)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(name + QStringLiteral("GroupBox"));
    auto *column = new QVBoxLayout(box);
    for (const QString &caption : captions) {
        auto *check = new QCheckBox(caption);
        check->setObjectName(name + QString(caption).remove(QLatin1Char(' ')) + QStringLiteral("CheckBox"));
        column->addWidget(check);
        group.codes << check;
        // QCheckBox::clicked fires only on user action, not on setChecked, so the ticks SetTick
        // makes never re-enter these handlers. The group is a member, so the captured reference
        // lives as long as the dialog.
        connect(check, &QCheckBox::clicked, this, [this, &group, check] { CodeClicked(group, check); });
    }
    group.showAll = new QCheckBox(kShowAll);
    group.showAll->setObjectName(name + QStringLiteral("ShowAllCheckBox"));
    // Every group has its "Show All"; a reader hears which one.
    NameForReaders(group.showAll, kShowAll + QStringLiteral(", ") + QString(title).remove(QStringLiteral("Filter ")));
    column->addWidget(group.showAll);
    column->addStretch(1);
    connect(group.showAll, &QCheckBox::clicked, this, [this, &group] { ShowAllClicked(group); });
    return box;
}

QWidget *TFormFilter::BuildFileGroup()
{
    auto *box = new QGroupBox(QStringLiteral("Filter Files Referenced"));
    box->setObjectName(QStringLiteral("FilesReferencedGroupBox"));
    m_files = new QComboBox;
    m_files->setObjectName(QStringLiteral("FilesComboBox"));
    m_files->setEditable(false);
    // The minimum width is forty 'x' characters in the combo's font.
    m_files->setMinimumWidth(m_files->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *column = new QVBoxLayout(box);
    column->addWidget(m_files);
    column->addStretch(1);
    // activated fires only on a user choice, so clear and setCurrentIndex in FillFileList do not
    // reach FileChosen.
    connect(m_files, &QComboBox::activated, this, &TFormFilter::FileChosen);
    return box;
}

// The box already holds its new state. Ticking Add while Show All is ticked clears Show All;
// unticking the only ticked code ticks Show All again, so a group is never left with nothing
// ticked.
void TFormFilter::CodeClicked(Group &group, QCheckBox *box)
{
    m_filter.filterChanged = true;
    if (box->isChecked())
        SetTick(group.showAll, false);
    else if (!AnyTicked(group))
        SetTick(group.showAll, true);
}

// Ticking Show All clears every code. Unticking it while no code is ticked ticks every code
// instead, so the group still selects everything.
void TFormFilter::ShowAllClicked(Group &group)
{
    m_filter.filterChanged = true;
    if (group.showAll->isChecked()) {
        for (QCheckBox *code : group.codes)
            SetTick(code, false);
    } else if (!AnyTicked(group)) {
        for (QCheckBox *code : group.codes)
            SetTick(code, true);
    }
}

void TFormFilter::FileChosen(int index)
{
    m_filter.filterChanged = true;
    // Index 0 is the Show All entry and -1 means no selection; both clear the name, which later
    // gives a file tag of 0.
    m_filter.filterFileName = index <= 0 ? QString() : m_files->itemText(index);
}

void TFormFilter::FillFileList()
{
    QStringList names;
    // Runs with the condition line and the Count_Id parameter that ResetFilterDialog set just
    // before calling this.
    QSqlQuery q = m_fileSource.exec(m_db);
    while (q.next())
        names << q.value(QStringLiteral("Description")).toString();
    const QCollator &collator = TextCollator();
    // Sorting puts equal descriptions side by side, which std::unique on the next line needs,
    // because it removes only adjacent duplicates.
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // Two files of one name filter alike: one entry is enough.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    m_files->clear();
    m_files->addItem(kShowAllFiles);
    m_files->addItems(names);
    // Selects Show All again, which matches the filterFileName cleared before this call.
    m_files->setCurrentIndex(0);
}

void TFormFilter::ResetFilterDialog()
{
    // The query settings must be in place before FillFileList runs the query.
    m_fileSource.setConditionLine(QString());
    m_fileSource.setParam(QStringLiteral("Count_Id"), m_state.currentCountId);
    m_filter.filterFileName.clear();
    FillFileList();
    m_filter.filterFileTag = 0;
    m_state.filterActive = false;
    // ShowAllClicked runs only for a group whose Show All this call actually ticked. It clears
    // that group's codes and also sets filterChanged.
    for (Group *group : {&m_change, &m_complexity, &m_type})
        if (SetTick(group->showAll, true))
            ShowAllClicked(*group);
}

void TFormFilter::Reset()
{
    // Read before ResetFilterDialog clears it, so filterChanged is forced only when an active
    // filter is dropped.
    const bool wasActive = m_state.filterActive;
    ResetFilterDialog();
    if (wasActive)
        m_filter.filterChanged = true;
}

int TFormFilter::FileTagOf(const QString &description)
{
    // Bound, never joined into the statement: the description was typed.
    const QVariant tag = m_db.scalar(
        QStringLiteral("SELECT Tag FROM Files WHERE Count_Id = ? AND Description = ? ORDER BY rowid LIMIT 1"),
        {m_state.currentCountId, description});
    // No match gives tag 0, the same tag as having no file at all.
    return tag.isValid() ? tag.toInt() : 0;
}

FilterChoices TFormFilter::Choices() const
{
    FilterChoices choices;
    // Index order follows the captions: Add, Modify, Delete, None, and Not Assigned, Low, Average,
    // High.
    for (int i = 0; i < 4; ++i) {
        choices.changeTypes[size_t(i)] = m_change.codes[i]->isChecked();
        choices.complexities[size_t(i)] = m_complexity.codes[i]->isChecked();
    }
    for (int i = 0; i < 3; ++i)
        choices.transTypes[size_t(i)] = m_type.codes[i]->isChecked();
    return choices;
}

void TFormFilter::BuildFilterTexts()
{
    // The tag is looked up fresh from the description each time, because the combo holds only
    // descriptions.
    m_filter.filterFileTag = m_filter.filterFileName.isEmpty() ? 0 : FileTagOf(m_filter.filterFileName);
    const FilterTexts texts = qm::BuildFilterTexts(Choices(), m_state.currentCountId, m_filter.filterFileTag);
    m_filter.fileFilterText = texts.fileText;
    m_filter.transFilterText = texts.transText;
    // Only a non-empty transaction text marks the filter active; the file text alone does not.
    m_state.filterActive = !texts.transText.isEmpty();
    if (m_state.debug && m_state.filterActive)
        m_debugLabel->setText(texts.transText);
}

// Rebuilds the texts for the current count but reuses the stored file tag. It does no lookup and
// leaves filterActive untouched.
void TFormFilter::RenumberCount()
{
    const FilterTexts texts = qm::BuildFilterTexts(Choices(), m_state.currentCountId, m_filter.filterFileTag);
    m_filter.fileFilterText = texts.fileText;
    m_filter.transFilterText = texts.transText;
}

void TFormFilter::done(int result)
{
    // "OK" applies the choices even when nothing was touched.
    if (result == QDialog::Accepted)
        m_filter.filterChanged = true;
    // Runs on reject as well, so closing the dialog any other way still applies the current ticks;
    // only filterChanged differs between the two cases.
    BuildFilterTexts();
    QDialog::done(result);
}

void TFormFilter::showEvent(QShowEvent *event)
{
    // Checked on every show, so turning debug mode on or off takes effect the next time the dialog
    // opens.
    m_debugLabel->setVisible(m_state.debug);
    if (m_filter.filterResetPending) {
        // The flag is cleared first so the reset happens once. filterChanged is forced so the
        // caller reapplies the filter even if nothing else changes.
        m_filter.filterResetPending = false;
        m_filter.filterChanged = true;
        ResetFilterDialog();
    }
    QDialog::showEvent(event);
    // This centres the dialog on the primary screen's available area, the same way the find dialog
    // does.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace qm
