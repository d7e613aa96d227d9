/*
 * Builds the count page by hand and keeps it in step with the count table's cursor. The strip with
 * name, system and type sits above a tab control holding the summary with its totals, the
 * characteristics with the VAF, and the creation details with the comments. The builders only
 * create widgets and fill the member pointers, and BindControls then ties the editable ones to the
 * cursor's fields. ShowRecord fills the read-only fields from the current row, and UpdateButtons
 * enables "OK" and "Cancel" only while the row is in edit. The summary tab's boxes and both
 * buttons have no layout: LayoutPage places them, and minimumSizeHint repeats its sums.
 */
#include "editor/countpage.h"

#include "analysis/summarylistview.h"
#include "counting/rules.h"
#include "store/cursor.h"
#include "views/boundcontrols.h"
#include "views/inputguards.h"
#include "views/readername.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// kMargin is shared by LayoutPage and minimumSizeHint, so the page's placement and its least size
// stay in agreement; kSystemLength is the longest system name that may be typed.
constexpr int kMargin = 8;
constexpr int kSystemLength = 8;

// The edit is created without a parent; the layout it is added to gives it one.
QLineEdit *readOnlyEdit(const QString &name, int width)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFixedWidth(width);
    return edit;
}

// Without a buddy the caption stands alone; with one, the caption is tied to that control.
QLabel *label(const QString &text, QWidget *buddy = nullptr)
{
    auto *caption = new QLabel(text);
    caption->setBuddy(buddy);
    return caption;
}

} // namespace

// BuildDetails and the tab builders must run before the Enter handlers and BindControls, since
// both use m_name, m_system, m_characteristics and m_notes, which the builders set.
TCountPage::TCountPage(TableCursor &countTbl, QWidget *parent) : QWidget(parent), m_count(countTbl)
{
    setObjectName(QStringLiteral("GeneralPage"));
    m_details = BuildDetails();
    m_details->setParent(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("CountPageControl"));
    m_tabs->addTab(BuildSummaryTab(), QStringLiteral("Count Summary"));
    m_tabs->addTab(BuildVafTab(), QStringLiteral("Value Adjustment Factor"));
    m_tabs->addTab(BuildDetailsTab(), QStringLiteral("Details"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("CountOkButton"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CountCancelButton"));
    connect(m_ok, &QPushButton::clicked, this, &TCountPage::OkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TCountPage::CancelClicked);
    // Enter in the name or the system stores the row, as "OK" does.
    for (QLineEdit *edit : {m_name, m_system->lineEdit()})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            // Enter outside an edit does nothing, because "OK" is enabled only while the row is in
            // edit.
            if (m_ok->isEnabled())
                m_ok->click();
        });

    // UpdateButtons runs once here because stateChanged only reports later changes, so without
    // this call the buttons would not match the cursor's first state.
    BindControls();
    UpdateButtons();
    // The tab's own size settles only once the page control has laid out.
    m_summaryTab->installEventFilter(this);
    LayoutPage();
}

bool TCountPage::eventFilter(QObject *watched, QEvent *event)
{
    // LayoutPage reads the summary tab's width and height, so each resize of that tab places its
    // boxes again; the event still goes on to the base class.
    if (watched == m_summaryTab && event->type() == QEvent::Resize)
        LayoutPage();
    return QWidget::eventFilter(watched, event);
}

QGroupBox *TCountPage::BuildDetails()
{
    auto *box = new QGroupBox(QStringLiteral("Details"));
    box->setObjectName(QStringLiteral("DetailsGroupBox"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("DescriptionEdit"));
    m_name->setMinimumWidth(320);
    m_system = new QComboBox;
    m_system->setObjectName(QStringLiteral("SystemComboBox"));
    // With NoInsert, a typed name is never added to the list, which comes only from FillSystems.
    m_system->setEditable(true);
    m_system->setInsertPolicy(QComboBox::NoInsert);
    KeepSingleLine(m_system->lineEdit());
    m_system->setMinimumWidth(110);
    m_countType = new QLabel;
    m_countType->setObjectName(QStringLiteral("CountTypeText"));
    m_countType->setMinimumWidth(90);
    NameForReaders(m_name, QStringLiteral("Name:"));

    auto *row = new QHBoxLayout(box);
    row->addWidget(label(QStringLiteral("Name:")));
    // The name edit has stretch 3 against the trailing stretch of 1, so it takes three quarters of
    // any spare width.
    row->addWidget(m_name, 3);
    row->addSpacing(12);
    // A combo box is read by its value; its caption comes from its buddy.
    row->addWidget(label(QStringLiteral("System:"), m_system));
    row->addWidget(m_system);
    row->addSpacing(12);
    row->addWidget(label(QStringLiteral("CountType:")));
    row->addWidget(m_countType);
    row->addStretch(1);
    return box;
}

// A figure is a read-only, right-aligned edit 70 pixels wide.
QLineEdit *TCountPage::Figure(const QString &name)
{
    QLineEdit *edit = readOnlyEdit(name, 70);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Each grid row reads as a sum: unadjusted added and changed times VAF after gives the adjusted
// figure, deleted times VAF before gives the adjusted deleted, a sunken line spans all seven
// columns, and the last row holds both totals.
QGroupBox *TCountPage::BuildTotals()
{
    auto *box = new QGroupBox(QStringLiteral("Totals"));
    box->setObjectName(QStringLiteral("TotalsGroupBox"));
    m_unAddChange = Figure(QStringLiteral("TotalUnAddChangeEdit"));
    m_unDelete = Figure(QStringLiteral("TotalUnDeleteEdit"));
    m_unTotal = Figure(QStringLiteral("TotalUnAEdit"));
    m_addChange = Figure(QStringLiteral("TotalAddChangeEdit"));
    m_delete = Figure(QStringLiteral("TotalDeleteEdit"));
    m_total = Figure(QStringLiteral("TotalEdit"));
    m_vafAfter = Figure(QStringLiteral("VAFAfterEdit"));
    m_oldVaf = Figure(QStringLiteral("VAFBeforeEdit"));
    NameForReaders(m_unAddChange, caption::TotalAddedChanged);
    NameForReaders(m_vafAfter, caption::VafAfter);
    NameForReaders(m_addChange, QStringLiteral("Adjusted Added + Changed"));
    NameForReaders(m_unDelete, caption::TotalDeleted);
    NameForReaders(m_oldVaf, caption::VafBefore);
    NameForReaders(m_delete, QStringLiteral("Adjusted Deleted"));
    NameForReaders(m_unTotal, caption::TotalUnadjusted);
    NameForReaders(m_total, caption::TotalAdjusted);

    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->addWidget(label(caption::TotalAddedChanged), 0, 0);
    grid->addWidget(m_unAddChange, 0, 1);
    grid->addWidget(label(caption::Times), 0, 2);
    grid->addWidget(label(caption::VafAfter), 0, 3);
    grid->addWidget(m_vafAfter, 0, 4);
    grid->addWidget(label(caption::Equals), 0, 5);
    grid->addWidget(m_addChange, 0, 6);
    grid->addWidget(label(caption::TotalDeleted), 1, 0);
    grid->addWidget(m_unDelete, 1, 1);
    grid->addWidget(label(caption::Times), 1, 2);
    grid->addWidget(label(caption::VafBefore), 1, 3);
    grid->addWidget(m_oldVaf, 1, 4);
    grid->addWidget(label(caption::Equals), 1, 5);
    grid->addWidget(m_delete, 1, 6);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 7);
    grid->addWidget(label(caption::TotalUnadjusted), 3, 0);
    grid->addWidget(m_unTotal, 3, 1);
    grid->addWidget(label(caption::TotalAdjusted), 3, 3, 1, 3);
    grid->addWidget(m_total, 3, 6);
    // The box is placed by hand rather than by a layout, so it is given its hint's size here;
    // LayoutPage and minimumSizeHint read the same sizeHint.
    box->resize(box->sizeHint());
    return box;
}

// The summary box, totals and early-sizing box are children of the tab with no layout of their
// own, so they sit where LayoutPage puts them; only the list inside the summary box is laid out.
QWidget *TCountPage::BuildSummaryTab()
{
    m_summaryTab = new QWidget;
    m_summaryBox = new QGroupBox(QStringLiteral("Summary"), m_summaryTab);
    m_summaryBox->setObjectName(QStringLiteral("GroupBoxSummary"));
    m_summaryList = new TSummaryListView(TSummaryListView::Captions::Long, TSummaryListView::ClickRule::Alternate);
    m_summaryList->setObjectName(QStringLiteral("SummaryListView"));
    NameForReaders(m_summaryList, QStringLiteral("Summary"));
    m_summaryList->setBusyWhileSorting(true);
    auto *inner = new QVBoxLayout(m_summaryBox);
    inner->addWidget(m_summaryList);
    m_totals = BuildTotals();
    m_totals->setParent(m_summaryTab);
    m_early = new QGroupBox(QStringLiteral("Early Sizing"), m_summaryTab);
    m_early->setObjectName(QStringLiteral("EarlySizingBox"));
    m_earlyText = new QLabel(m_early);
    m_earlyText->setObjectName(QStringLiteral("EarlySizingText"));
    // Rich text lets the early-sizing label show formatted text rather than plain characters.
    m_earlyText->setTextFormat(Qt::RichText);
    auto *earlyLayout = new QVBoxLayout(m_early);
    earlyLayout->setContentsMargins(8, 2, 8, 2);
    earlyLayout->addWidget(m_earlyText);
    return m_summaryTab;
}

// A new grid starts at each multiple of seven, so i = 9 lands in row 2 of the second grid as
// VAF_10ComboBox. Each box lists 0 to 5, so an item's index equals its value.
QWidget *TCountPage::BuildVafTab()
{
    auto *tab = new QWidget;
    auto *characteristics = new QGroupBox(QStringLiteral("General System Characteristics"));
    characteristics->setObjectName(QStringLiteral("CharacteristicsGroupBox"));
    // VAF_1..VAF_7 down the left, VAF_8..VAF_14 down the right: two
    // columns, each read (and tabbed through) top to bottom.
    auto *columns = new QHBoxLayout(characteristics);
    QGridLayout *grid = nullptr;
    const QStringList captions = CharacteristicCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        if (i % 7 == 0) {
            if (grid)
                columns->addSpacing(40);
            grid = new QGridLayout;
            columns->addLayout(grid);
        }
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("VAF_%1ComboBox").arg(i + 1));
        for (int v = 0; v <= 5; ++v)
            box->addItem(QString::number(v));
        box->setFixedWidth(55);
        // The list's order follows the captions, and BindControls ties box i to field VAF_(i+1) by
        // this order.
        m_characteristics << box;
        grid->addWidget(label(captions[i], box), i % 7, 0);
        grid->addWidget(box, i % 7, 1);
    }
    columns->addStretch(1);

    auto *vafBox = new QGroupBox(QStringLiteral("VAF"));
    vafBox->setObjectName(QStringLiteral("VAFGroupBox"));
    m_vafTab = readOnlyEdit(QStringLiteral("VAFEdit"), 70);
    m_vafTab->setAlignment(Qt::AlignRight);
    auto *vafRow = new QHBoxLayout(vafBox);
    vafRow->addWidget(label(QStringLiteral("Value Adjustment Factor")));
    vafRow->addWidget(m_vafTab);
    vafRow->addStretch(1);

    auto *column = new QVBoxLayout(tab);
    column->addWidget(characteristics);
    column->addWidget(vafBox);
    column->addStretch(1);
    return tab;
}

// The comments box takes stretch 1, so it gets the height the creation details leave.
QWidget *TCountPage::BuildDetailsTab()
{
    auto *tab = new QWidget;
    auto *creation = new QGroupBox(QStringLiteral("Creation Details"));
    m_created = readOnlyEdit(QStringLiteral("CreatedDateEdit"), 90);
    m_ownerSystem = readOnlyEdit(QStringLiteral("OwnerSystemEdit"), 90);
    m_ownerDescription = readOnlyEdit(QStringLiteral("OwnerDescriptionEdit"), 380);
    auto *form = new QFormLayout(creation);
    form->addRow(QStringLiteral("Date Created:"), m_created);
    form->addRow(QStringLiteral("Count Copied From -System:"), m_ownerSystem);
    form->addRow(QStringLiteral("Description:"), m_ownerDescription);

    auto *comments = new QGroupBox(QStringLiteral("Comments"));
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("NotesMemo"));
    NameForReaders(m_notes, QStringLiteral("Comments"));
    // Tab goes on to the next control rather than into the comment.
    m_notes->setTabChangesFocus(true);
    GuardTextPaste(m_notes);
    auto *memoLayout = new QVBoxLayout(comments);
    memoLayout->addWidget(m_notes);

    auto *column = new QVBoxLayout(tab);
    column->addWidget(creation);
    column->addWidget(comments, 1);
    return tab;
}

// Old_VAF is shown by ShowRecord rather than by a link, so a change to that field alone, matched
// without regard to case, shows the record again. m_systemLink is also kept on its own so
// FillSystems can refresh it.
void TCountPage::BindControls()
{
    // Before the links, so the length limit is set before the box shows a
    // stored name longer than a typed one may be.
    connect(&m_count, &TableCursor::recordChanged, this, &TCountPage::ShowRecord);
    connect(&m_count, &TableCursor::stateChanged, this, &TCountPage::UpdateButtons);
    connect(&m_count, &TableCursor::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QStringLiteral("Old_VAF"), Qt::CaseInsensitive) == 0)
            ShowRecord();
    });

    m_links << new LineEditLink(m_count, QStringLiteral("Description"), m_name);
    m_systemLink = new ComboBoxLink(m_count, QStringLiteral("System"), m_system);
    m_links << m_systemLink;
    for (int i = 0; i < m_characteristics.size(); ++i)
        m_links << new ComboBoxLink(m_count, QStringLiteral("VAF_%1").arg(i + 1), m_characteristics[i]);
    m_links << new MemoLink(m_count, QStringLiteral("Notes"), m_notes);
}

// A row exists when the cursor is open and either stands on a row or is in edit; otherwise every
// field below is cleared. For example, a stored system "ACCOUNTING" of 10 characters raises the
// limit to max(8, 10) = 10, while a 6-character name leaves it at 8.
void TCountPage::ShowRecord()
{
    const bool hasRow = m_count.isOpen() && (m_count.position() >= 0 || m_count.isEditing());
    const QString system = hasRow ? m_count.text(QStringLiteral("System")) : QString();
    // New names are at most eight characters; a longer stored one is shown
    // whole rather than cut on screen.
    m_system->lineEdit()->setMaxLength(std::max<int>(kSystemLength, int(system.size())));
    m_countType->setText(hasRow ? m_count.text(QStringLiteral("TypeValue")) : QString());
    // The date is stored as ISO text; an empty or unreadable value gives an invalid date, which
    // shows as an empty box.
    const QDate created = hasRow ? QDate::fromString(m_count.text(QStringLiteral("Created_Date")), Qt::ISODate)
                                 : QDate();
    m_created->setText(created.isValid() ? created.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    // Old_VAF is shown with two decimals, so 1.1 appears as "1.10".
    m_oldVaf->setText(hasRow ? QString::number(m_count.floatValue(QStringLiteral("Old_VAF")), 'f', 2) : QString());
}

// This runs on each stateChanged, so both buttons are live only while the row is in edit.
void TCountPage::UpdateButtons()
{
    const bool editing = m_count.isEditing();
    m_ok->setEnabled(editing);
    m_cancel->setEnabled(editing);
    m_ok->setDefault(editing);
}

// The VAF after the characteristics goes to two edits, the one in the totals and the one on the
// VAF tab, so both show the same figure. Old VAF is not handed over because ShowRecord fills it.
SummaryDisplays TCountPage::Displays() const
{
    SummaryDisplays d;
    d.summaryList = m_summaryList;
    d.summaryGroup = m_summaryBox;
    d.totalUnadjusted = m_unTotal;
    d.totalAddedChanged = m_unAddChange;
    d.totalDeleted = m_unDelete;
    d.adjustedAddChanged = m_addChange;
    d.adjustedDeleted = m_delete;
    d.totalAdjusted = m_total;
    d.vafAfter = {m_vafAfter, m_vafTab};
    d.ownerSystem = m_ownerSystem;
    d.ownerDescription = m_ownerDescription;
    d.earlySizing = m_earlyText;
    return d;
}

// The first, empty entry allows no system at all. Clearing the list wipes the edit text, so the
// link is refreshed afterwards to show the row's stored system again.
void TCountPage::FillSystems(const QStringList &systems)
{
    {
        // Refilling changes the edit text; that is no edit of the row.
        const QSignalBlocker block(m_system);
        m_system->clear();
        m_system->addItem(QString());
        m_system->addItems(systems);
        m_system->setCurrentIndex(-1);
    }
    m_systemLink->refresh();
}

// Each link is set read-only, and the system and characteristic boxes are disabled as well.
void TCountPage::SetReadOnly(bool on)
{
    for (FieldLink *link : m_links)
        link->setReadOnly(on);
    // Drop-down lists have no read-only look of their own.
    m_system->setEnabled(!on);
    for (QComboBox *box : m_characteristics)
        box->setEnabled(!on);
}

// Only the Text role changes, so the figures and the list are recoloured while their captions keep
// their colour.
void TCountPage::ApplyFilterColour(bool filtered)
{
    const QColor colour = filtered ? QColor(Qt::blue) : palette().color(QPalette::WindowText);
    QList<QWidget *> widgets = {m_summaryList, m_unAddChange, m_unDelete, m_unTotal, m_addChange,
                                m_delete,      m_total,       m_vafAfter, m_oldVaf};
    for (QWidget *w : widgets) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, colour);
        w->setPalette(p);
    }
}

void TCountPage::SetTotalsVisible(bool on)
{
    m_totals->setVisible(on);
    m_early->setVisible(on);
}

// Index 0 is the summary tab, the first tab the constructor adds.
void TCountPage::ShowSummaryTab()
{
    m_tabs->setCurrentIndex(0);
}

void TCountPage::FocusName()
{
    m_name->setFocus();
}

// The base handler runs first, so width() and height() already hold the new size when LayoutPage
// reads them.
void TCountPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPage();
}

// The sums follow LayoutPage. The height is tabsTop, the tab bar, 5 above the summary, at least 60
// for it, a gap, the totals and 10 below. The width is the larger of the details strip with both
// margins and the buttons' right edge. For example, totals 500 wide and buttons 80 wide give 500 +
// 40 + 160 = 700, so the width is at least 708.
QSize TCountPage::minimumSizeHint() const
{
    constexpr int kSummaryMinimum = 60;
    const QSize details = m_details->minimumSizeHint();
    const QSize totals = m_totals->sizeHint();
    const QSize button = m_ok->sizeHint();
    const int tabsTop = kMargin + m_details->sizeHint().height() + 6;
    // The tab control's bar and its frame around the summary tab.
    const int tabChromeHeight = m_tabs->tabBar()->sizeHint().height() + 4;
    // "OK" and "Cancel" stand right of the totals, placed by LayoutPage.
    const int buttonsRight = totals.width() + 40 + 2 * button.width();
    const int width = std::max(details.width() + 2 * kMargin, buttonsRight + kMargin);
    const int height = tabsTop + tabChromeHeight + 5 + kSummaryMinimum + 11 + totals.height() + 10;
    return {width, height};
}

// geometry().bottom() is the last pixel row, so +1 is the first row below; the tab control starts
// 5 below the details strip and keeps the same side margins.
void TCountPage::LayoutPage()
{
    const int detailsHeight = m_details->sizeHint().height();
    m_details->setGeometry(kMargin, kMargin, width() - 2 * kMargin, detailsHeight);
    const int tabsTop = m_details->geometry().bottom() + 1 + 5;
    m_tabs->setGeometry(m_details->x(), tabsTop, width() - 2 * m_details->x(), std::max(0, height() - tabsTop));

    const QSize totalsSize = m_totals->sizeHint();
    const int tabHeight = m_summaryTab->height();
    // The summary's first height comes from the page, at least 60, and is then capped by what the
    // tab can hold. For example, with a tab 400 high and totals 150 high, a first guess of 300
    // fails 300 + 150 + 20 > 400 and becomes 400 − 150 − 20 = 230.
    int summaryHeight = std::max(60, height() - tabsTop - totalsSize.height() - 40);
    // The summary box starts 5 below the tab's top and the totals keep 5
    // above its foot, so both margins come off besides the gap of 10.
    if (summaryHeight + totalsSize.height() + 10 + 2 * 5 > tabHeight)
        summaryHeight = tabHeight - totalsSize.height() - 10 - 2 * 5;
    summaryHeight = std::max(0, summaryHeight);
    m_summaryBox->setGeometry(5, 5, std::max(0, m_summaryTab->width() - 10), summaryHeight);
    // The totals sit 10 below the summary box, at their hinted size.
    m_totals->setGeometry(5, m_summaryBox->geometry().bottom() + 1 + 10, totalsSize.width(), totalsSize.height());

    // The buttons belong to the page, not the tab, so tabsTop turns the totals' tab-relative y
    // into page terms. For example, totals at y 245 under tabsTop 60 put the buttons at 335.
    // Raising them keeps them drawn above the tab control they overlap.
    const int buttonsTop = m_totals->y() + tabsTop + 30;
    const QSize button = m_ok->sizeHint();
    m_ok->setGeometry(m_totals->width() + 20, buttonsTop, button.width(), button.height());
    m_cancel->setGeometry(m_totals->width() + m_ok->width() + 40, buttonsTop, button.width(), button.height());
    m_ok->raise();
    m_cancel->raise();
    // Beside the totals, below the buttons, at the foot of the tab.
    const int earlyTop = buttonsTop - tabsTop + button.height() + 6;
    const int earlyHeight = std::max(0, m_totals->geometry().bottom() + 1 - earlyTop);
    // The box stands 15 right of the totals, and its width is what the tab leaves beside them less
    // 30, kept between 0 and 420.
    m_early->setGeometry(m_totals->geometry().right() + 15, earlyTop,
                         std::clamp(m_summaryTab->width() - m_totals->width() - 30, 0, 420), earlyHeight);
}

} // namespace qm
