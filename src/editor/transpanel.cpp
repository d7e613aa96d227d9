/*
 * Binds the transaction page's controls to the transaction cursor and passes their commands on to
 * the transaction editing. The constructor binds the fields, wires the page's buttons, tree and
 * tabs to the editing and back, then shows the current record once and sets the buttons. After
 * that, cursor signals drive everything. A new record adapts the panel to its type, shows its
 * values, stores its tag in the session and refreshes the Details tab. A field change shows the
 * values again, and a state change also enables or disables OK and Cancel. The Details tab is
 * filled only while it is the current tab, and again each time it becomes current.
 */
#include "editor/transpanel.h"

#include "counting/codes.h"
#include "counting/rules.h"
#include "model/editingsession.h"
#include "editor/panelhelpers.h"
#include "editor/transediting.h"
#include "editor/transpage.h"
#include "store/appstate.h"
#include "store/countedits.h"
#include "store/cursor.h"
#include "store/database.h"
#include "views/boundcontrols.h"
#include "views/dbtreeview.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace qm {

namespace {

// The type field name, shared by the type binding, AdaptToType and RefreshDetails.
const QString kType = QStringLiteral("Type");

// Pairs the button with id i to choices[i].code, so the group's button ids must follow the order
// of the choice list; an id with no button is skipped.
RadioGroupLink *bindChoices(TableCursor &cursor, const QString &field, QButtonGroup *group,
                            const QList<CodeChoice> &choices)
{
    auto *link = new RadioGroupLink(cursor, field, group);
    for (int i = 0; i < choices.size(); ++i)
        if (QAbstractButton *button = group->button(i))
            link->addChoice(button, choices[i].code);
    return link;
}

// If the tab being hidden is the current one, the widget first moves to tab 0, so it is never left
// showing a hidden tab.
void setTabShown(QTabWidget *tabs, QWidget *tab, bool shown)
{
    const int index = tabs->indexOf(tab);
    if (!shown && tabs->currentIndex() == index)
        tabs->setCurrentIndex(0); // "General"
    tabs->setTabVisible(index, shown);
}

} // namespace

// The order matters: RecordChanged needs the type link that BindFields creates, and the direct
// call shows the row the cursor already stands on, for which no recordChanged signal will come.
TTransPanelBinding::TTransPanelBinding(TTransPage &page, TTransEditing &editing, TableCursor &transTbl,
                                       Database &db, AppState &app, EditingSession &session)
    : QObject(&page), m_page(page), m_editing(editing), m_trans(transTbl), m_db(db), m_app(app), m_session(session)
{
    BindFields();
    ConnectEditing();
    RecordChanged();
    UpdateButtons();
}

void TTransPanelBinding::BindFields()
{
    new LineEditLink(m_trans, QStringLiteral("Description"), m_page.nameEdit());
    new MemoLink(m_trans, QStringLiteral("Memo"), m_page.memo());
    m_typeLink = bindChoices(m_trans, kType, m_page.typeGroup(), TransTypeChoices());
    m_typeLink->setShowOnly(true); // what a type choice does is the editing's
    bindChoices(m_trans, QStringLiteral("Change_Type"), m_page.changeGroup(), ChangeTypeChoices());
    (new LineEditLink(m_trans, QStringLiteral("Tag"), m_page.tagDebugEdit()))->setReadOnly(true);
    (new LineEditLink(m_trans, QStringLiteral("Owner_Tag"), m_page.ownerDebugEdit()))->setReadOnly(true);

    // A new record gets the full refresh; a changed field only needs its values shown again.
    connect(&m_trans, &TableCursor::recordChanged, this, &TTransPanelBinding::RecordChanged);
    connect(&m_trans, &TableCursor::fieldChanged, this, &TTransPanelBinding::ShowValues);
    // Starting or ending an edit changes whether there is a row to show (see isEditing in
    // ShowValues), and it changes whether OK and Cancel apply.
    connect(&m_trans, &TableCursor::stateChanged, this, [this] {
        ShowValues();
        UpdateButtons();
    });
}

void TTransPanelBinding::ConnectEditing()
{
    TTransEditing *editing = &m_editing;
    // The click has checked its button already: the group shows the row's
    // type again, and the choice shows only once the row takes it.
    connect(m_page.typeGroup(), &QButtonGroup::idClicked, editing, [this, editing](int index) {
        // The index is the button id, which bindChoices made the position in TransTypeChoices; if
        // the row takes the type, TypeChanged runs AdaptToType.
        m_typeLink->refresh();
        editing->TypeChosen(index);
    });
    // OK and Cancel act on the editing directly; UpdateButtons keeps them enabled only while the
    // cursor is editing.
    connect(m_page.okButton(), &QPushButton::clicked, editing, &TTransEditing::StoreRow);
    connect(m_page.cancelButton(), &QPushButton::clicked, editing, &TTransEditing::CancelRow);
    // Both the button and a double click in the tree only emit LinkFilesRequested; opening the
    // dialog is up to whoever listens.
    connect(m_page.complexityButton(), &QPushButton::clicked, this, &TTransPanelBinding::LinkFilesRequested);
    connect(m_page.tree(), &QAbstractItemView::doubleClicked, this, &TTransPanelBinding::LinkFilesRequested);
    // Switching tabs refills Details, because RefreshDetails does nothing while another tab is
    // current.
    connect(m_page.panelTabs(), &QTabWidget::currentChanged, this, &TTransPanelBinding::RefreshDetails);

    connect(editing, &TTransEditing::PanelRequested, this, [this] {
        if (!m_page.panel()->IsPanelVisible())
            m_page.panel()->SetPanelVisible(true);
    });
    // A new row switches to the General tab first, so that the name field being focused is on
    // screen.
    connect(editing, &TTransEditing::NameFocusRequested, this, [this](bool newRow) {
        if (newRow)
            m_page.ShowGeneralTab();
        m_page.nameEdit()->setFocus();
    });
    connect(editing, &TTransEditing::RowStarted, this, &TTransPanelBinding::RecordChanged);
    connect(editing, &TTransEditing::TypeChanged, this, &TTransPanelBinding::AdaptToType);
    connect(editing, &TTransEditing::SyncRequested, &m_page, &TTransPage::SyncSelection);
    connect(editing, &TTransEditing::CommandsChanged, this, &TTransPanelBinding::CommandsChanged);

    // LeaveRow's answer decides whether the tree may move its selection to target.
    new TLeaveGuard(m_page.tree(), [editing](const CountNode *target) { return editing->LeaveRow(target); });
    NameFollowsTree(m_page.nameEdit(), m_page.tree());
    // A right click starts editing the memo only when the session is not read-only.
    EditOnRightClick(m_page.memo(), m_trans, [this] { return m_session.isReadOnly(); });
}

void TTransPanelBinding::RecordChanged()
{
    AdaptToType();
    ShowValues();
    // A row exists when the open cursor stands on a record (position >= 0) or is editing one; only
    // then does its Tag become the session's current transaction.
    if (m_trans.isOpen() && (m_trans.position() >= 0 || m_trans.isEditing()))
        m_session.setCurrentTransTag(int(m_trans.intValue(QStringLiteral("Tag"))));
    // This runs after setCurrentTransTag because RefreshSide lists linked files by the session's
    // current transaction tag.
    RefreshDetails();
}

void TTransPanelBinding::ShowValues()
{
    // Without a row, the tag, function point and complexity labels are cleared.
    const bool hasRow = m_trans.isOpen() && (m_trans.position() >= 0 || m_trans.isEditing());
    m_page.tagText()->setText(hasRow ? TransTagText(m_trans.intValue(QStringLiteral("Tag"))) : QString());
    m_page.fpText()->setText(hasRow ? QString::number(m_trans.floatValue(QStringLiteral("FP_Val"))) : QString());
    m_page.complexityText()->setText(hasRow ? m_trans.text(QStringLiteral("ComplexityLong")) : QString());
    // An unchanged item's value does not count: it is shown greyed.
    QPalette palette = m_page.fpText()->palette();
    const bool unchanged = hasRow && m_trans.text(QStringLiteral("Change_Type")) == code::ChangeNone;
    palette.setColor(QPalette::WindowText, unchanged ? m_page.palette().color(QPalette::Disabled, QPalette::WindowText)
                                                     : m_page.palette().color(QPalette::WindowText));
    m_page.fpText()->setPalette(palette);
}

void TTransPanelBinding::AdaptToType()
{
    // The checked button takes priority over the stored Type. With no button checked (checkedId is
    // -1), the cursor's Type, trimmed, is used.
    const int index = m_page.typeGroup()->checkedId();
    const QString type = index >= 0 ? TTransEditing::TypeOfIndex(index) : m_trans.text(kType).trimmed();
    // Input, output and inquiry are elementary. Any other type shows Totals instead of Details and
    // hides the complexity, function point and change parts.
    const bool elementary = type == code::TransInput || type == code::TransOutput || type == code::TransInquiry;
    m_page.complexityBox()->setVisible(elementary);
    // A blank caption rather than a hidden one: a form drops the room of a
    // hidden row, and the controls below would move up for a group.
    m_page.fpCaption()->setText(elementary ? QStringLiteral("Function Points:") : QStringLiteral(" "));
    m_page.fpText()->setVisible(elementary);
    m_page.changeBox()->setVisible(elementary);
    // An output hides the input box and an input hides the output box, while an inquiry shows
    // both.
    m_page.inputBox().box->setVisible(elementary && type != code::TransOutput);
    m_page.outputBox().box->setVisible(elementary && type != code::TransInput);
    QTabWidget *tabs = m_page.panelTabs();
    setTabShown(tabs, m_page.detailsTab(), elementary);
    setTabShown(tabs, m_page.totalsTab(), !elementary);
    // The session learns whether files can be linked, and CommandsChanged lets the commands that
    // depend on it update.
    m_session.setCanLinkFiles(elementary);
    emit CommandsChanged();
}

void TTransPanelBinding::UpdateButtons()
{
    const bool editing = m_trans.isEditing();
    m_page.okButton()->setEnabled(editing);
    m_page.cancelButton()->setEnabled(editing);
    // OK is the default button only while editing, so Enter stores the row only then.
    m_page.okButton()->setDefault(editing);
}

void TTransPanelBinding::RefreshDetails()
{
    // Filling is skipped while Details is hidden; the currentChanged connection fills it when the
    // tab is shown.
    if (m_page.panelTabs()->currentWidget() != m_page.detailsTab())
        return;
    const bool hasRow = m_trans.isOpen() && (m_trans.position() >= 0 || m_trans.isEditing());
    const QString type = hasRow ? m_trans.text(kType).trimmed() : QString();
    // Every type except input fills the output side, and every type except output fills the input
    // side. An inquiry fills both; with no row the type is empty, so both sides are filled.
    if (type != code::TransInput)
        RefreshSide(false, OutputCell(int(m_trans.intValue(QStringLiteral("Output_File_Count"))),
                                         int(m_trans.intValue(QStringLiteral("Output_Det_Count")))));
    if (type != code::TransOutput)
        RefreshSide(true, InputCell(int(m_trans.intValue(QStringLiteral("Input_File_Count"))),
                                       int(m_trans.intValue(QStringLiteral("Input_Det_Count")))));
}

// Shows the side's stored counts as text and the complexity of the given matrix cell. It then
// rebuilds the file list from the links of the current count and transaction that carry this
// side's flag.
void TTransPanelBinding::RefreshSide(bool input, int cell)
{
    const TTransPage::SideBox &side = input ? m_page.inputBox() : m_page.outputBox();
    side.ftrs->setText(m_trans.text(input ? QStringLiteral("Input_File_Count") : QStringLiteral("Output_File_Count")));
    side.dets->setText(m_trans.text(input ? QStringLiteral("Input_Det_Count") : QStringLiteral("Output_Det_Count")));
    side.complexity->setText(ComplexityDetailText(ComplexityCode(CellComplexity(cell))));
    // The list is cleared first, so that repeated refreshes do not pile up items.
    side.files->clear();
    const QString flag = input ? code::LinkInput : code::LinkOutput;
    // Each item is created with the tree as its parent, which adds it as a top-level row the tree
    // owns.
    for (const QString &name : LinkedFileNames(m_db, m_app.currentCountId, m_session.state().currentTransTag, flag))
        new QTreeWidgetItem(side.files, {name});
}

} // namespace qm
