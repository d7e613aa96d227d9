/*
 * A modal dialog for linking files to one transaction on an input side and an output side, setting
 * each side's number of data element types (DETs), and showing the complexity and function points
 * that follow from them. Each Side bundles an available list, a linked list, the move buttons, a
 * DET box with arrow buttons and a matrix group; BuildSideTab creates these widgets and
 * ConnectSide wires them and binds the lists to their queries. Execute runs Prepare, which clears
 * both sides, reads the transaction row, shows and loads only the sides its type uses, and then
 * the dialog is centred and run. Each link, unlink or DET change that takes effect ends in
 * Recompute, which marks the links changed once the dialog is shown. OK writes the result only
 * when something changed and the dialog is not read-only, and done empties the lists however the
 * dialog closes.
 */
#include "editor/linkfilesform.h"

#include "counting/codes.h"
#include "editor/fileediting.h"
#include "editor/matrixgroup.h"
#include "model/editrules.h"
#include "pictures/editoricons.h"
#include "store/countedits.h"
#include "store/database.h"
#include "store/dialogservice.h"
#include "views/cursorguard.h"
#include "views/dblistview.h"
#include "views/inputguards.h"
#include "views/windowmodal.h"
#include "views/readername.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Highest DET count a box takes: GuardCountEdit refuses typing past it, DetsTyped ignores any
// count CountOfText does not accept within it, and StepDets stops the up arrow there.
constexpr int kMaxDets = 99;

// Builds one of a side's two file lists. Each row's icon is asked for through OnGetImage: image 0
// for internal files and 1 for any other type. The minimum width is the two column widths plus 8,
// so both columns fit. multiSelect picks extended selection; both linked lists get it, but of the
// available lists only the output one does.
TDBListView *fileList(const QString &name, bool multiSelect)
{
    auto *list = new TDBListView;
    list->setObjectName(name);
    list->setWidthCol1(180);
    list->setWidthCol2(80);
    list->setImages(FileTreeImages());
    list->setFieldName(QStringLiteral("Description"));
    list->setFieldType(QStringLiteral("Change_Type"));
    list->setFieldIType(QStringLiteral("Type"));
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setMinimumWidth(180 + 80 + 8);
    QObject::connect(list, &TDBListView::OnGetImage, list, [](TDBListView *l, TListItem *item) {
        l->SetItemImage(item, item->info.type == code::FileInternal ? 0 : 1);
    });
    return list;
}

// The first selected item in list order: what the buttons act on.
TListItem *firstSelected(TDBListView *list)
{
    // Scans top-level rows in display order, so when several rows are selected only the topmost is
    // moved by one click of a move button or a double-click.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            return TDBListView::ItemOf(list->topLevelItem(i));
    return nullptr;
}

bool hasSelection(TDBListView *list)
{
    // Drives the enabling of the link and unlink buttons in SetButtons.
    return firstSelected(list) != nullptr;
}

QStringList itemIds(TDBListView *list)
{
    // Takes every row's id in display order, selected or not; WriteResult uses this to send a
    // side's whole linked list.
    QStringList ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ids << TDBListView::ItemId(list->topLevelItem(i));
    return ids;
}

QToolButton *arrowButton(const QString &name, Qt::ArrowType arrow)
{
    // Auto-repeat makes a held arrow emit clicked again and again, so each repeat steps the count
    // once more through StepDets.
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setFixedSize(16, 11);
    button->setAutoRepeat(true);
    // As a spin box's arrows: Tab passes them by and a click leaves the
    // focus in the box.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The side flags are set before the tabs are built because BuildSideTab takes each side's
// object-name prefix from its flag and ConnectSide picks its queries by it.
TFormAddIt::TFormAddIt(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    MakeWindowModal(*this);
    setObjectName(QStringLiteral("TFormAddIt"));
    setModal(true);
    m_input.flag = code::LinkInput;
    m_output.flag = code::LinkOutput;

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("AddItPageControl"));
    // The input side's available list allows a single selection only, while the output side's
    // allows several.
    m_pages->addTab(BuildSideTab(m_input, Matrix::Input, QStringLiteral("Input Complexity"), false),
                    QStringLiteral("Input Complexity"));
    m_pages->addTab(BuildSideTab(m_output, Matrix::Output, QStringLiteral("Output Complexity"), true),
                    QStringLiteral("Output Complexity"));

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("AddItOkButton"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("AddItCancelButton"));
    connect(m_ok, &QPushButton::clicked, this, &TFormAddIt::OkClicked);
    // Cancel rejects without writing anything; only OkClicked can write.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *lower = new QHBoxLayout;
    lower->addStretch(1);
    // The transaction's complexity and function points sit below the tabs, pushed to the right by
    // the stretch.
    lower->addWidget(BuildResultBox());

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_pages);
    column->addLayout(lower);
    column->addLayout(buttons);
    // The dialog keeps the size its contents give it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Wiring waits until both tabs exist, since ConnectSide uses the lists, buttons and DET box
    // that BuildSideTab created.
    for (Side *side : {&m_input, &m_output})
        ConnectSide(*side);
}

// Lays out one side's tab: available files in grid column 0, the three move buttons stacked and
// centred in column 1, linked files in column 2, with the DET box and the complexity matrix
// beneath.
QWidget *TFormAddIt::BuildSideTab(Side &side, Matrix matrix, const QString &boxTitle, bool multiAvailable)
{
    const QString prefix = side.flag == code::LinkInput ? QStringLiteral("Input") : QStringLiteral("Output");
    side.tab = new QWidget;
    side.tab->setObjectName(prefix + QStringLiteral("Tab"));

    side.available = fileList(prefix + QStringLiteral("AvailableListView"), multiAvailable);
    side.linked = fileList(prefix + QStringLiteral("LinkedListView"), true);
    NameForReaders(side.available, prefix + QStringLiteral(" Available Files"));
    NameForReaders(side.linked, prefix + QStringLiteral(" Linked Files"));
    side.link = new QPushButton(QStringLiteral("->"));
    side.link->setObjectName(prefix + QStringLiteral("LinkButton"));
    side.unlink = new QPushButton(QStringLiteral("<-"));
    side.unlink->setObjectName(prefix + QStringLiteral("UnlinkButton"));
    side.unlinkAll = new QPushButton(QStringLiteral("<<-"));
    side.unlinkAll->setObjectName(prefix + QStringLiteral("UnlinkAllButton"));

    auto *filesBox = new QGroupBox(QStringLiteral("File Types Referenced"));
    auto *grid = new QGridLayout(filesBox);
    grid->addWidget(new QLabel(QStringLiteral("Available Files:")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Linked Files:")), 0, 2);
    grid->addWidget(side.available, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton *b : {side.link, side.unlink, side.unlinkAll}) {
        b->setFixedWidth(40);
        // Without auto-default a focused move button would become the default and take the Enter
        // key, which Prepare gives to OK.
        b->setAutoDefault(false);
        moves->addWidget(b);
    }
    moves->addStretch(1);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(side.linked, 1, 2);

    auto *complexityBox = new QGroupBox(boxTitle);
    complexityBox->setObjectName(prefix + QStringLiteral("ComplexityBox"));
    side.matrix = new TMatrixGroup(matrix);
    side.matrix->setObjectName(prefix + QStringLiteral("MatrixRadioGroup"));
    (new QVBoxLayout(complexityBox))->addWidget(side.matrix);

    auto *lower = new QHBoxLayout;
    lower->addWidget(BuildDetBox(side, prefix), 0, Qt::AlignTop);
    lower->addWidget(complexityBox);
    auto *column = new QVBoxLayout(side.tab);
    column->addWidget(filesBox);
    column->addLayout(lower);
    return side.tab;
}

// The line edit and two arrow buttons act together as a spin box; the count itself is kept in
// side.detCount and the edit only shows it.
QWidget *TFormAddIt::BuildDetBox(Side &side, const QString &prefix)
{
    auto *detBox = new QGroupBox(QStringLiteral("Data Element Types (DETs)"));
    side.dets = new QLineEdit;
    side.dets->setObjectName(prefix + QStringLiteral("DetEdit"));
    side.dets->setFixedWidth(40);
    side.detsUp = arrowButton(prefix + QStringLiteral("DetUp"), Qt::UpArrow);
    side.detsDown = arrowButton(prefix + QStringLiteral("DetDown"), Qt::DownArrow);
    auto *captions = new QVBoxLayout;
    captions->addWidget(new QLabel(QStringLiteral("Number of ")));
    captions->addWidget(new QLabel(QStringLiteral("Data Elements:")));
    auto *upDown = new QVBoxLayout;
    upDown->setSpacing(0);
    upDown->addWidget(side.detsUp);
    upDown->addWidget(side.detsDown);
    auto *detRow = new QHBoxLayout(detBox);
    detRow->addLayout(captions);
    detRow->addWidget(side.dets);
    detRow->addLayout(upDown);
    detRow->addStretch(1);
    return detBox;
}

QWidget *TFormAddIt::BuildResultBox()
{
    // The complexity radios are disabled so they only display; each radio's id in the button group
    // is its index in the captions list, and Recompute checks one of them through
    // m_complexityGroup.
    auto *box = new QWidget;
    auto *complexity = new QGroupBox(QStringLiteral("Transaction Complexity"));
    complexity->setObjectName(QStringLiteral("TransComplexityRadioGroup"));
    complexity->setEnabled(false);
    m_complexityGroup = new QButtonGroup(this);
    auto *choices = new QVBoxLayout(complexity);
    const QStringList captions = LinkComplexityChoices();
    for (int i = 0; i < captions.size(); ++i) {
        auto *radio = new QRadioButton(captions[i]);
        m_complexityGroup->addButton(radio, i);
        choices->addWidget(radio);
    }

    auto *fps = new QGroupBox(QStringLiteral("Transaction FPs"));
    m_fpEdit = new QLineEdit;
    m_fpEdit->setObjectName(QStringLiteral("TransFPEdit"));
    // The function points are computed by Recompute and only displayed here.
    m_fpEdit->setReadOnly(true);
    m_fpEdit->setFixedWidth(60);
    auto *fpRow = new QHBoxLayout(fps);
    fpRow->addWidget(new QLabel(QStringLiteral("Function Points:")));
    fpRow->addWidget(m_fpEdit);

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(complexity);
    row->addWidget(fps, 0, Qt::AlignBottom);
    return box;
}

void TFormAddIt::ConnectSide(Side &side)
{
    // The lambdas capture a pointer to the side, which is a member of this dialog and so lasts as
    // long as the connections do.
    Side *s = &side;
    connect(side.link, &QPushButton::clicked, this, [this, s] { LinkSelected(*s); });
    connect(side.unlink, &QPushButton::clicked, this, [this, s] { UnlinkSelected(*s); });
    connect(side.unlinkAll, &QPushButton::clicked, this, [this, s] { UnlinkAll(*s); });
    // A double-click on an available row links it and on a linked row unlinks it, the same as the
    // arrow buttons.
    connect(side.available, &QTreeWidget::itemDoubleClicked, this, [this, s] { LinkSelected(*s); });
    connect(side.linked, &QTreeWidget::itemDoubleClicked, this, [this, s] { UnlinkSelected(*s); });
    connect(side.available, &TDBListView::OnChange, this, [this, s] { SetButtons(*s); });
    connect(side.linked, &TDBListView::OnChange, this, [this, s] { SetButtons(*s); });
    GuardCountEdit(side.dets, kMaxDets, [this] {
        if (m_messages)
            m_messages->error(text::DetsRefused);
    });
    // textEdited fires only for the user's own edits, so the count follows typing but not text set
    // by code.
    connect(side.dets, &QLineEdit::textEdited, this, [this, s](const QString &text) { DetsTyped(*s, text); });
    // A box left empty shows the 0 it stands for.
    connect(side.dets, &QLineEdit::editingFinished, this, [s] {
        if (s->dets->text().isEmpty())
            ShowCountText(s->dets, 0);
    });
    connect(side.detsUp, &QToolButton::clicked, this, [this, s] { StepDets(*s, +1); });
    connect(side.detsDown, &QToolButton::clicked, this, [this, s] { StepDets(*s, -1); });
    for (TDBListView *list : {side.available, side.linked})
        list->setDatabase(&m_db);
    // Available rows are identified by their Tag and linked rows by File_Tag; these are the ids
    // that itemIds later collects.
    side.available->setFieldId(QStringLiteral("Tag"));
    side.linked->setFieldId(QStringLiteral("File_Tag"));
    // The queries are stored in the side so the data sources given to the lists point at members
    // that outlive this call.
    side.linkedQuery = FilesLinkSideQuery(side.flag);
    side.availableQuery = FilesTransSideQuery(side.flag);
    side.linked->setIDataSource(&side.linkedQuery);
    side.available->setIDataSource(&side.availableQuery);
}

int TFormAddIt::Execute(int countId, int transTag, bool readOnly)
{
    // When the row cannot be read or the transaction is a group, the dialog is not shown and
    // Rejected is returned.
    if (!Prepare(countId, transTag, readOnly))
        return Rejected;
    CentreOverOwner();
    return exec();
}

// Over the editor every time, wherever the dialog was last moved to.
void TFormAddIt::CentreOverOwner()
{
    // Centres on the parent's top-level window; with no parent the dialog keeps its position.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner)
        return;
    // Before its first showing the dialog does not know its size yet.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    // frameGeometry includes the window decoration, so the whole framed dialog is centred, not
    // just its client area.
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
}

bool TFormAddIt::Prepare(int countId, int transTag, bool readOnly)
{
    // The order matters: m_readOnly is set before ReadRow, which uses it for the title, and
    // m_shown stays false through loading so that Recompute does not count the initial values as a
    // change.
    WaitCursor busy;
    Clear();
    m_countId = countId;
    m_transTag = transTag;
    m_readOnly = readOnly;
    m_resultWritten = false;
    m_shown = false;
    // A group transaction is never opened here.
    if (!ReadRow(countId, transTag) || m_type == code::TransGroup)
        return false;

    // Only the sides the transaction type uses are shown and loaded; the dialog opens on the input
    // page when there is one, otherwise on the output page.
    const TransSides sides = SidesOfTransType(m_type);
    ShowSide(m_input, sides.input);
    ShowSide(m_output, sides.output);
    m_pages->setCurrentWidget(sides.input ? m_input.tab : m_output.tab);

    for (Side *side : {&m_input, &m_output}) {
        side->dets->setReadOnly(readOnly);
        side->detsUp->setEnabled(!readOnly);
        side->detsDown->setEnabled(!readOnly);
        // Shows the DET count that ReadRow stored for this side.
        ShowCountText(side->dets, side->detCount);
        SetButtons(*side);
    }
    // Recompute runs while m_shown is still false; m_linksChanged is then reset anyway, and only
    // after that does m_shown make later changes count.
    Recompute();
    m_linksChanged = false;
    m_shown = true;
    // With OK as the default button, Enter accepts the dialog.
    m_ok->setDefault(true);
    m_ok->setFocus();
    return true;
}

bool TFormAddIt::ReadRow(int countId, int transTag)
{
    // With no row for this count and transaction the dialog stops here and Prepare returns false.
    const std::optional<TransLinkRow> row = ReadTransLinkRow(m_db, countId, transTag);
    if (!row)
        return false;
    m_type = row->type;
    QString caption = QStringLiteral("Determine Complexity - ") + row->description;
    if (m_readOnly)
        caption += QStringLiteral("  (Read-Only)");
    setWindowTitle(caption);
    // The change type is only read here and written back unchanged by WriteResult.
    m_changeType = row->changeType;
    m_input.detCount = row->inputDets;
    m_output.detCount = row->outputDets;
    return true;
}

void TFormAddIt::ShowSide(Side &side, bool shown)
{
    // loaded records whether this side was shown; WriteResult sends file lists only for loaded
    // sides, so a hidden side's files are left out of the result.
    side.loaded = shown;
    m_pages->setTabVisible(m_pages->indexOf(side.tab), shown);
    if (shown)
        LoadSide(side);
}

void TFormAddIt::LoadSide(Side &side)
{
    // Both queries take the same count and transaction parameters, which must be set before the
    // lists load.
    for (StoreQuery *q : {&side.linkedQuery, &side.availableQuery}) {
        q->setParam(QStringLiteral("Count_Id"), m_countId);
        q->setParam(QStringLiteral("Trans_Tag"), m_transTag);
    }
    side.linked->Load();
    side.available->Load();
}

void TFormAddIt::LinkSelected(Side &side)
{
    // In read-only mode the selection is treated as empty, so nothing moves even though the
    // double-click signal still arrives.
    TListItem *item = m_readOnly ? nullptr : firstSelected(side.available);
    if (!item)
        return;
    // The row is copied before it is removed, since the copy still reads from the item; sorting
    // keeps the target list in caption order.
    side.linked->CopyItem(item);
    side.linked->SortByCaption();
    side.available->RemoveItem(item);
    SetButtons(side);
    Recompute();
}

void TFormAddIt::UnlinkSelected(Side &side)
{
    TListItem *item = m_readOnly ? nullptr : firstSelected(side.linked);
    if (!item)
        return;
    side.available->CopyItem(item);
    side.available->SortByCaption();
    side.linked->RemoveItem(item);
    SetButtons(side);
    Recompute();
}

// Copies each linked row back to the available list, sorts once, and then empties the linked list.
void TFormAddIt::UnlinkAll(Side &side)
{
    if (m_readOnly || side.linked->topLevelItemCount() == 0)
        return;
    for (int i = 0; i < side.linked->topLevelItemCount(); ++i)
        side.available->CopyItem(TDBListView::ItemOf(side.linked->topLevelItem(i)));
    side.available->SortByCaption();
    side.linked->Clear();
    SetButtons(side);
    Recompute();
}

void TFormAddIt::SetButtons(Side &side)
{
    // Unlink all needs at least one linked row, while the single moves need a selection in their
    // source list; read-only disables all three.
    side.unlinkAll->setEnabled(!m_readOnly && side.linked->topLevelItemCount() > 0);
    side.unlink->setEnabled(!m_readOnly && hasSelection(side.linked));
    side.link->setEnabled(!m_readOnly && hasSelection(side.available));
}

void TFormAddIt::DetsTyped(Side &side, const QString &text)
{
    int value = 0;
    // When CountOfText does not accept the text, detCount keeps its last value and nothing is
    // recomputed.
    if (m_readOnly || !CountOfText(text, kMaxDets, &value))
        return;
    side.detCount = value;
    Recompute();
}

void TFormAddIt::StepDets(Side &side, int delta)
{
    if (m_readOnly)
        return;
    // Steps stop at both ends: from 0, −1 gives −1 and is refused; at 99, +1 is refused. Between
    // them the new count is shown in the box and recomputed.
    const int value = side.detCount + delta;
    if (value < 0 || (delta > 0 && side.detCount >= kMaxDets))
        return;
    side.detCount = value;
    ShowCountText(side.dets, value);
    Recompute();
}

// Each side's matrix cell comes from its number of linked files and its DET count; the
// transaction's complexity comes from both cells and the type, and its weight from the complexity
// and the type.
void TFormAddIt::Recompute()
{
    const int inputCell = InputCell(m_input.linked->topLevelItemCount(), m_input.detCount);
    const int outputCell = OutputCell(m_output.linked->topLevelItemCount(), m_output.detCount);
    m_input.matrix->ShowCell(inputCell);
    m_output.matrix->ShowCell(outputCell);
    m_complexity = TransComplexity(inputCell, outputCell, m_type);
    CheckOnly(m_complexityGroup, m_complexity);
    m_value = TransWeight(m_complexity, m_type);
    m_fpEdit->setText(QString::number(m_value));
    // Changes count only after Prepare has finished, so loading a transaction does not make OK
    // write.
    if (m_shown)
        m_linksChanged = true;
}

void TFormAddIt::OkClicked()
{
    {
        // The wait cursor goes out of scope before accept, so it is gone before the dialog closes.
        WaitCursor busy;
        if (!m_readOnly && m_linksChanged)
            WriteResult();
    }
    accept();
}

// Only loaded sides contribute file ids; the DET counts, complexity, value and change type are
// always sent.
void TFormAddIt::WriteResult()
{
    TransLinkResult result;
    if (m_input.loaded)
        result.inputFiles = itemIds(m_input.linked);
    if (m_output.loaded)
        result.outputFiles = itemIds(m_output.linked);
    result.inputDets = m_input.detCount;
    result.outputDets = m_output.detCount;
    result.complexity = m_complexity;
    result.value = m_value;
    result.changeType = m_changeType;
    WriteTransLinkResult(m_db, m_countId, m_transTag, result);
    // Records that a result was written during this showing.
    m_resultWritten = true;
}

void TFormAddIt::done(int result)
{
    // The lists are emptied whether the dialog was accepted or rejected, so the next Execute
    // starts from empty lists.
    Clear();
    QDialog::done(result);
}

// Empties both sides' lists and marks them unloaded; m_shown goes false so Recompute stops marking
// changes.
void TFormAddIt::Clear()
{
    for (Side *side : {&m_input, &m_output}) {
        side->available->Clear();
        side->linked->Clear();
        side->loaded = false;
    }
    m_shown = false;
}

} // namespace qm
