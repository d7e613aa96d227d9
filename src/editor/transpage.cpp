/*
 * Builds the transaction page around the shared tree, cursor and panel of TItemPage. The tree
 * reads the same sources as the count model's transaction tree, linked through Owner_Tag, and
 * picks a picture for each node from its type and value. The panel adds a Totals tab with a
 * summary list, a Details tab with input and output boxes showing FTRs, DETs, complexity and
 * referenced files, and hidden fields for the raw tag and owner. Reload sets the count before the
 * base class reloads, pictures are chosen again after a load or up a node's chain of owners, and
 * SelectionFollowed passes the current row to the session's commands.
 */
#include "editor/transpage.h"

#include "analysis/summarylistview.h"
#include "counting/codes.h"
#include "model/editingsession.h"
#include "model/counttree.h"
#include "pictures/editoricons.h"
#include "store/cursor.h"
#include "views/dbtreeview.h"
#include "views/readername.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

TTransPage::TTransPage(Database &db, TableCursor &transTbl, AppState &app, EditingSession &session,
                       DialogService &messages, QWidget *parent)
    : TItemPage(db, transTbl, app, session, messages, QStringLiteral("Trans"), QStringLiteral("Trans"),
                QStringLiteral("Transaction"), parent)
{
    // The same rows as the count model's transaction tree.
    SetTransactionTreeSources(m_parents, m_items);
    m_tree->setPDataSource(&m_parents);
    m_tree->setFieldParentId(QStringLiteral("Owner_Tag"));
    m_tree->setImages(TransTreeImages());
    m_tree->setOnGetImage([this](const TNodeInfo &info) { return NodeImage(info); });

    m_totalsTab = BuildTotalsTab();
    m_detailsTab = BuildDetailsTab();
    BuildPanel(TransTypeChoices(), BuildDebugFields(),
               {{m_totalsTab, QStringLiteral("Totals")}, {m_detailsTab, QStringLiteral("Details")}});
}

int TTransPage::NodeImage(const TNodeInfo &info) const
{
    // Images 0 to 2 are input, output and inquiry, and 3 is a group; the images from 4 to 7 are
    // the greyed forms of the same four.
    int image = 3;
    if (info.type == code::TransInput)
        image = 0;
    else if (info.type == code::TransOutput)
        image = 1;
    else if (info.type == code::TransInquiry)
        image = 2;
    // Unchanged items of an enhancement count, and groups holding nothing
    // that counts, are drawn greyed.
    const bool elementary = image < 3;
    // For example, an unchanged output in an enhancement count gets 1 + 4 = 5, and a group whose
    // value is 0 gets 3 + 4 = 7. Outside an enhancement count nothing is greyed.
    if (m_enhancement && ((elementary && info.type2 == code::ChangeNone) || (!elementary && info.value == 0)))
        image += 4;
    return image;
}

QWidget *TTransPage::BuildTotalsTab()
{
    auto *tab = new QWidget;
    // The list uses short captions, and a click toggles a column.
    m_totalsList = new TSummaryListView(TSummaryListView::Captions::Short, TSummaryListView::ClickRule::ToggleColumn);
    m_totalsList->setObjectName(QStringLiteral("TransTotalListView"));
    NameForReaders(m_totalsList, QStringLiteral("Group Totals"));
    (new QVBoxLayout(tab))->addWidget(m_totalsList);
    return tab;
}

QWidget *TTransPage::BuildDebugFields()
{
    // Raw keys, shown only to those tracing a problem.
    m_debugFields = new QWidget;
    auto *debugForm = new QFormLayout(m_debugFields);
    debugForm->setContentsMargins(0, 0, 0, 0);
    m_tagDebug = new QLineEdit;
    m_tagDebug->setObjectName(QStringLiteral("TransTagDebugEdit"));
    m_tagDebug->setReadOnly(true);
    m_ownerDebug = new QLineEdit;
    m_ownerDebug->setObjectName(QStringLiteral("TransOwnerTagDebugEdit"));
    m_ownerDebug->setReadOnly(true);
    debugForm->addRow(QStringLiteral("Tag:"), m_tagDebug);
    debugForm->addRow(QStringLiteral("Owner_Tag:"), m_ownerDebug);
    m_debugFields->setVisible(false);
    return m_debugFields;
}

// Fills the SideBox passed in. The prefix keeps the object names of the two boxes apart, for
// example InputFtrEdit and OutputFtrEdit.
QGroupBox *TTransPage::BuildSideBox(SideBox &side, const QString &title, const QString &prefix)
{
    side.box = new QGroupBox(title);
    side.box->setObjectName(prefix + QStringLiteral("ComplexityGroupBox"));
    side.ftrs = new QLineEdit;
    side.ftrs->setObjectName(prefix + QStringLiteral("FtrEdit"));
    side.ftrs->setReadOnly(true);
    side.dets = new QLineEdit;
    side.dets->setObjectName(prefix + QStringLiteral("DetEdit"));
    side.dets->setReadOnly(true);
    side.complexity = new QLabel;
    side.complexity->setObjectName(prefix + QStringLiteral("ComplexityText"));
    side.files = new QTreeWidget;
    side.files->setObjectName(prefix + QStringLiteral("FilesGrid"));
    side.files->setRootIsDecorated(false);
    side.files->setHeaderLabels({QStringLiteral("Files Referenced...")});
    // A few rows; the grid scrolls for a transaction with many files.
    side.files->setMaximumHeight(side.files->fontMetrics().height() * 7);
    auto *form = new QFormLayout(side.box);
    form->addRow(QStringLiteral("FTRs:"), side.ftrs);
    form->addRow(QStringLiteral("DETs:"), side.dets);
    form->addRow(QStringLiteral("Complexity:"), side.complexity);
    form->addRow(side.files);
    // Both sides show the same captions; a reader needs the side too.
    NameForReaders(side.ftrs, prefix + QStringLiteral(" FTRs"));
    NameForReaders(side.dets, prefix + QStringLiteral(" DETs"));
    NameForReaders(side.files, prefix + QStringLiteral(" Files Referenced"));
    return side.box;
}

QWidget *TTransPage::BuildDetailsTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->addWidget(BuildSideBox(m_inputBox, QStringLiteral("Input Complexity"), QStringLiteral("Input")));
    column->addWidget(BuildSideBox(m_outputBox, QStringLiteral("Output Complexity"), QStringLiteral("Output")));
    return tab;
}

void TTransPage::Reload(int countId, bool filtered)
{
    // The parent source's count parameter is set before the base reload so that the tree reads the
    // rows of this count.
    m_parents.setParam(QStringLiteral("Count_Id"), countId);
    TItemPage::Reload(countId, filtered);
    // The totals belong to the count loaded before, so they are cleared.
    m_totalsList->Clear();
}

void TTransPage::TreeLoaded()
{
    RefreshImages();
    emit TreeReloaded();
}

void TTransPage::RefreshImages()
{
    // A group's picture depends on its value: chosen from the record as it
    // is shown, once the values of its items have rippled up.
    m_tree->ChooseImages();
}

void TTransPage::RefreshImagesUp(CountNode *node)
{
    // SetNodeImage is called with -1 on the node and on every owner up to the root, because a
    // group's picture depends on the values of its items.
    for (CountNode *n = node; n; n = n->parent)
        m_tree->SetNodeImage(n, -1);
}

void TTransPage::SelectionFollowed(bool found, int tag, bool hasPrev, bool hasNext)
{
    // A child may be inserted only in a writable session, and only under a group row or when no
    // row is shown. The current tag becomes 0 when no row was found.
    m_session.setTransNeighbours(hasPrev, hasNext);
    // With no row shown a first group can still be made.
    const bool group = !found || m_cursor.text(QStringLiteral("Type")) == code::TransGroup;
    m_session.setCanInsertChild(!m_session.isReadOnly() && group);
    m_session.setCurrentTransTag(found ? tag : 0);
}

void TTransPage::ApplyReadOnly(bool readOnly, const QString &countType)
{
    TItemPage::ApplyReadOnly(readOnly, countType);
    // Where a drop lands is decided by the move command, never by the view.
    m_tree->setDragEnabled(!readOnly);
}

void TTransPage::SetDebugFieldsVisible(bool on)
{
    m_debugFields->setVisible(on);
}

bool TTransPage::TotalsTabActive() const
{
    // True only while the Totals tab is the one in front.
    return m_tabs->currentWidget() == m_totalsTab;
}

void TTransPage::Clear()
{
    // Both the tree and the totals list are emptied; the cursor is left as it is.
    m_tree->ClearTree();
    m_totalsList->Clear();
}

} // namespace qm
