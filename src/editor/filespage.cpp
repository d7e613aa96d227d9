/*
 * Builds the page for logical files on top of TItemPage. The constructor points the tree at the
 * file list and its pictures, builds a Complexity tab and a Transactions tab, and hands both to
 * BuildPanel, which places them between General and Comments. The Complexity tab holds the RETs
 * and DETs edits, an arrow pair beside each, and a disabled matrix of radio buttons; the
 * Transactions tab holds a list view. Nothing is filled or reacted to here: TFilesPanelBinding
 * reaches the widgets through the accessors. ApplyReadOnly locks the counts and arrows, and the
 * enhancement flag it sets through TItemPage chooses the tree's pictures.
 */
#include "editor/filespage.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "model/editingsession.h"
#include "model/counttree.h"
#include "pictures/editoricons.h"
#include "views/dblistview.h"
#include "views/dbtreeview.h"
#include "views/readername.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

TFilesPage::TFilesPage(Database &db, TableCursor &filesTbl, AppState &app, EditingSession &session,
                       DialogService &messages, QWidget *parent)
    : TItemPage(db, filesTbl, app, session, messages, QStringLiteral("Files"), QStringLiteral("File"),
                QStringLiteral("File"), parent)
{
    // m_items is the query TItemPage gave the tree as its item source; Reload later sets its
    // Count_Id and loads the tree from it.
    SetFileTreeSource(m_items);
    m_tree->setImages(FileTreeImages());
    // Each node's picture comes from NodeImage, so it follows the file type and, in an enhancement
    // count, the change type.
    m_tree->setOnGetImage([this](const TNodeInfo &info) { return NodeImage(info); });

    // The two tabs must exist before BuildPanel, which adds them and sizes the tab widget from
    // every page it holds at that moment.
    m_complexityTab = BuildComplexityTab();
    m_transactionsTab = BuildTransactionsTab();
    BuildPanel(FileTypeChoices(), nullptr,
               {{m_complexityTab, QStringLiteral("Complexity")}, {m_transactionsTab, QStringLiteral("Transactions")}});
    // m_complexityButton is created in BuildGeneralTab, which BuildPanel calls, so this connection
    // can only come after BuildPanel.
    connect(m_complexityButton, &QPushButton::clicked, this, [this] { m_tabs->setCurrentWidget(m_complexityTab); });
}

// Internal files take picture 0 and any other type takes 1; an unchanged file in an enhancement
// count moves two pictures on. For example, an external file with no change in an enhancement
// count gets 1 + 2 = 3.
int TFilesPage::NodeImage(const TNodeInfo &info) const
{
    const int image = info.type == code::FileInternal ? 0 : 1;
    return m_enhancement && info.type2 == code::ChangeNone ? image + 2 : image;
}

// The list view is created bare; the binding later gives it its database, query, field names and
// picture callback.
QWidget *TFilesPage::BuildTransactionsTab()
{
    auto *tab = new QWidget;
    auto *linkedBox = new QGroupBox(QStringLiteral("Linked Transactions"));
    m_linked = new TDBListView;
    m_linked->setObjectName(QStringLiteral("LinkTransDBListView"));
    NameForReaders(m_linked, QStringLiteral("Linked Transactions"));
    m_linked->setWidthCol1(210);
    m_linked->setWidthCol2(80);
    m_linked->setImages(TransTreeImages());
    (new QVBoxLayout(linkedBox))->addWidget(m_linked);
    (new QVBoxLayout(tab))->addWidget(linkedBox);
    return tab;
}

// The two buttons are named name + "Up" and name + "Down", and arrow() finds them by those names,
// so renaming either side breaks the lookup.
QWidget *TFilesPage::UpDown(const QString &name)
{
    auto *pair = new QWidget;
    pair->setObjectName(name);
    auto *column = new QVBoxLayout(pair);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto *button = new QToolButton;
        button->setArrowType(arrow);
        button->setFixedSize(16, 11);
        // As a spin box's arrows: Tab passes them by and a click leaves the
        // focus in the box.
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(name + (arrow == Qt::UpArrow ? QStringLiteral("Up") : QStringLiteral("Down")));
        column->addWidget(button);
    }
    // The arrows sit together beside their edit.
    pair->setFixedSize(16, 22);
    return pair;
}

// Searches the chosen pair's children by name; findChild returns null when no button carries that
// name.
QToolButton *TFilesPage::arrow(bool rets, bool up) const
{
    const QWidget *pair = rets ? m_retUpDown : m_detUpDown;
    return pair->findChild<QToolButton *>(pair->objectName() + (up ? QStringLiteral("Up") : QStringLiteral("Down")));
}

QWidget *TFilesPage::BuildComplexityTab()
{
    auto *tab = new QWidget;
    auto *box = new QGroupBox(QStringLiteral("Complexity"));
    m_rets = new QLineEdit;
    m_rets->setObjectName(QStringLiteral("RetEdit"));
    // Two characters allow at most two digits, which matches MaxCount of 99.
    m_rets->setMaxLength(2);
    m_rets->setFixedWidth(40);
    m_dets = new QLineEdit;
    m_dets->setObjectName(QStringLiteral("DetEdit"));
    m_dets->setMaxLength(2);
    m_dets->setFixedWidth(40);
    NameForReaders(m_rets, QStringLiteral("RETs"));
    NameForReaders(m_dets, QStringLiteral("DETs"));
    m_retUpDown = UpDown(QStringLiteral("RetUpDown"));
    m_detUpDown = UpDown(QStringLiteral("DetUpDown"));
    auto *counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("RETs:")));
    counts->addWidget(m_rets);
    counts->addWidget(m_retUpDown);
    counts->addSpacing(16);
    counts->addWidget(new QLabel(QStringLiteral("DETs:")));
    counts->addWidget(m_dets);
    counts->addWidget(m_detUpDown);
    counts->addStretch(1);

    // The matrix only shows the cell; the counts choose it.
    auto *matrix = new QGroupBox(MatrixColumnHeading(Matrix::File));
    matrix->setObjectName(QStringLiteral("FilesCompRadioGroup"));
    // Disabled, so a click cannot change the cell; the binding checks the button that CurrentCell
    // names.
    matrix->setEnabled(false);
    m_matrixGroup = new QButtonGroup(this);
    auto *grid = new QGridLayout(matrix);
    const QStringList rows = MatrixRowCaptions(Matrix::File);
    // Row captions fill column 0, and the radio buttons go in the columns after it.
    for (int r = 0; r < rows.size(); ++r)
        grid->addWidget(new QLabel(rows[r]), r, 0);
    const QStringList cells = CellChoiceCaptions();
    // Each button's id is its cell index, which is the number CurrentCell returns. Cells run down
    // three rows and then across, so cell 4 lands in row 4 % 3 = 1 and column 1 + 4 / 3 = 2.
    for (int cell = 0; cell < cells.size(); ++cell) {
        auto *radio = new QRadioButton(cells[cell]);
        m_matrixGroup->addButton(radio, cell);
        grid->addWidget(radio, cell % 3, 1 + cell / 3);
    }

    auto *inner = new QVBoxLayout(box);
    inner->addLayout(counts);
    inner->addWidget(matrix);
    (new QVBoxLayout(tab))->addWidget(box);
    return tab;
}

// Only the neighbour flags are used here; they go to the session as the files' previous and next
// state.
void TFilesPage::SelectionFollowed(bool, int, bool hasPrev, bool hasNext)
{
    m_session.setFileNeighbours(hasPrev, hasNext);
}

// The base call sets the name, memo, type and change boxes and the enhancement flag; the counts
// and their arrows follow the same read-only state.
void TFilesPage::ApplyReadOnly(bool readOnly, const QString &countType)
{
    TItemPage::ApplyReadOnly(readOnly, countType);
    m_rets->setReadOnly(readOnly);
    m_dets->setReadOnly(readOnly);
    m_retUpDown->setEnabled(!readOnly);
    m_detUpDown->setEnabled(!readOnly);
}

// Empties the tree and the linked transactions without touching the cursor.
void TFilesPage::Clear()
{
    m_tree->ClearTree();
    m_linked->Clear();
}

} // namespace qm
