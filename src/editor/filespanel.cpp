/*
 * Connects the Files page's widgets to the file cursor and to TFilesEditing. Name, memo, type and
 * change type are bound through link objects. Typed RETs and DETs, and clicks on their arrows, go
 * to the editing's methods, while the shown counts are written back from the cursor by ShowValues.
 * Cursor signals drive the display: a record change reshows the values and the linked
 * transactions, a field change reshows the values, and a state change reshows them and sets OK and
 * Cancel. The linked list reloads only while its tab is current, and the enhancement flag saved
 * there picks its pictures.
 */
#include "editor/filespanel.h"

#include "counting/codes.h"
#include "model/editingsession.h"
#include "editor/fileediting.h"
#include "editor/filespage.h"
#include "editor/matrixgroup.h"
#include "editor/panelhelpers.h"
#include "store/appstate.h"
#include "store/countedits.h"
#include "store/cursor.h"
#include "store/database.h"
#include "views/boundcontrols.h"
#include "views/cursorguard.h"
#include "views/dblistview.h"
#include "views/dbtreeview.h"
#include "views/inputguards.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace qm {

namespace {

// Field names of the two counts, read by ShowValues through ShowCount.
const QString kRets = QStringLiteral("RET_Count");
const QString kDets = QStringLiteral("DET_Count");

// Button id i gets the code of choice i, which matches the ids radioBox gives; an id with no
// button is skipped.
RadioGroupLink *bindChoices(TableCursor &cursor, const QString &field, QButtonGroup *group,
                            const QList<CodeChoice> &choices)
{
    auto *link = new RadioGroupLink(cursor, field, group);
    for (int i = 0; i < choices.size(); ++i)
        if (QAbstractButton *button = group->button(i))
            link->addChoice(button, choices[i].code);
    return link;
}

} // namespace

TFilesPanelBinding::TFilesPanelBinding(TFilesPage &page, TFilesEditing &editing, TableCursor &filesTbl,
                                       Database &db, AppState &app, EditingSession &session)
    : QObject(&page), m_page(page), m_editing(editing), m_files(filesTbl), m_db(db), m_app(app), m_session(session)
{
    // The query is assigned before the list is pointed at it, and it keeps the parameters
    // RefreshLinkedTransactions sets on each reload.
    m_linkQuery = TransLinkQuery();
    TDBListView *linked = m_page.linkedTransactions();
    linked->setDatabase(&m_db);
    linked->setIDataSource(&m_linkQuery);
    linked->setFieldId(QStringLiteral("Tag"));
    linked->setFieldName(QStringLiteral("Description"));
    linked->setFieldType(QStringLiteral("Change_Type"));
    linked->setFieldIType(QStringLiteral("Type"));
    connect(linked, &TDBListView::OnGetImage, this, &TFilesPanelBinding::ItemImage);
    // The fields are bound and the signals connected before RecordChanged and UpdateButtons, so
    // the panel shows the current row and the right buttons at once, before any cursor signal
    // arrives.
    BindFields();
    ConnectEditing();
    RecordChanged();
    UpdateButtons();
}

void TFilesPanelBinding::BindFields()
{
    new LineEditLink(m_files, QStringLiteral("Description"), m_page.nameEdit());
    new MemoLink(m_files, QStringLiteral("Memo"), m_page.memo());
    m_typeLink = bindChoices(m_files, QStringLiteral("Type"), m_page.typeGroup(), FileTypeChoices());
    m_typeLink->setShowOnly(true); // what a type choice does is the editing's
    bindChoices(m_files, QStringLiteral("Change_Type"), m_page.changeGroup(), ChangeTypeChoices());
    // A new record refreshes the values and the linked list; a field change only the values.
    connect(&m_files, &TableCursor::recordChanged, this, &TFilesPanelBinding::RecordChanged);
    connect(&m_files, &TableCursor::fieldChanged, this, &TFilesPanelBinding::ShowValues);
    connect(&m_files, &TableCursor::stateChanged, this, [this] {
        ShowValues();
        UpdateButtons();
    });
}

void TFilesPanelBinding::ConnectEditing()
{
    TFilesEditing *editing = &m_editing;
    // The click has checked its button already: the group shows the row's
    // type again, and the choice shows only once the row takes it.
    connect(m_page.typeGroup(), &QButtonGroup::idClicked, editing, [this, editing](int index) {
        m_typeLink->refresh();
        editing->TypeChosen(index);
    });
    // The button ignores StoreRow's result; a refused row stays in edit.
    connect(m_page.okButton(), &QPushButton::clicked, editing, &TFilesEditing::StoreRow);
    connect(m_page.cancelButton(), &QPushButton::clicked, editing, &TFilesEditing::CancelRow);
    // Called on every tab change; RefreshLinkedTransactions returns early unless the Transactions
    // tab became current.
    connect(m_page.panelTabs(), &QTabWidget::currentChanged, this, &TFilesPanelBinding::RefreshLinkedTransactions);
    ConnectCounts(m_page.retEdit(), true);
    ConnectCounts(m_page.detEdit(), false);

    // Shows the panel only when it is hidden.
    connect(editing, &TFilesEditing::PanelRequested, this, [this] {
        if (!m_page.panel()->IsPanelVisible())
            m_page.panel()->SetPanelVisible(true);
    });
    // For a new row the General tab is brought forward before the name edit takes the focus.
    connect(editing, &TFilesEditing::NameFocusRequested, this, [this](bool newRow) {
        if (newRow)
            m_page.ShowGeneralTab();
        m_page.nameEdit()->setFocus();
    });
    // A new row or a new type reshows the values and the linked list at once.
    connect(editing, &TFilesEditing::RowStarted, this, &TFilesPanelBinding::RecordChanged);
    connect(editing, &TFilesEditing::SyncRequested, &m_page, &TFilesPage::SyncSelection);
    connect(editing, &TFilesEditing::CommandsChanged, this, &TFilesPanelBinding::CommandsChanged);

    // The tree asks LeaveRow before its selection moves, so a row that cannot be stored keeps the
    // selection.
    new TLeaveGuard(m_page.tree(), [editing](const CountNode *target) { return editing->LeaveRow(target); });
    NameFollowsTree(m_page.nameEdit(), m_page.tree());
    // The memo's right-click editing is refused while the session is read-only.
    EditOnRightClick(m_page.memo(), m_files, [this] { return m_session.isReadOnly(); });
}

void TFilesPanelBinding::ConnectCounts(QLineEdit *edit, bool rets)
{
    TFilesEditing *editing = &m_editing;
    // Text the guard refuses reaches CountRefused, which explains it with the RETs or DETs
    // message.
    GuardCountEdit(edit, TFilesEditing::MaxCount, [editing, rets] { editing->CountRefused(rets); });
    // textEdited fires only for the user's typing, not for setText, so the values ShowCount writes
    // never loop back into the editing.
    connect(edit, &QLineEdit::textEdited, editing, rets ? &TFilesEditing::RetsTyped : &TFilesEditing::DetsTyped);
    // A box left empty shows the 0 it stands for.
    connect(edit, &QLineEdit::editingFinished, this, &TFilesPanelBinding::ShowValues);
    QToolButton *up = m_page.arrow(rets, true);
    QToolButton *down = m_page.arrow(rets, false);
    // rets is fixed when connecting, so each arrow always steps the same count by one; the editing
    // keeps it between 0 and 99.
    connect(up, &QToolButton::clicked, editing, [editing, rets] { rets ? editing->StepRets(1) : editing->StepDets(1); });
    connect(down, &QToolButton::clicked, editing,
            [editing, rets] { rets ? editing->StepRets(-1) : editing->StepDets(-1); });
}

// Runs at construction, on each record change and when a row is started.
void TFilesPanelBinding::RecordChanged()
{
    ShowValues();
    RefreshLinkedTransactions();
}

void TFilesPanelBinding::ShowValues()
{
    // A position below 0 means the cursor is on no row; a row being edited still counts, so a new
    // row's values show.
    const bool hasRow = m_files.isOpen() && (m_files.position() >= 0 || m_files.isEditing());
    m_page.tagText()->setText(hasRow ? FileTagText(m_files.intValue(QStringLiteral("Tag"))) : QString());
    m_page.fpText()->setText(hasRow ? QString::number(m_files.floatValue(QStringLiteral("FP_Val"))) : QString());
    m_page.complexityText()->setText(hasRow ? m_files.text(QStringLiteral("ComplexityLong")) : QString());
    QPalette palette = m_page.fpText()->palette();
    // An unchanged file shows its function points in the disabled text colour, any other in the
    // normal colour.
    const bool unchanged = hasRow && m_files.text(QStringLiteral("Change_Type")) == code::ChangeNone;
    palette.setColor(QPalette::WindowText, unchanged ? m_page.palette().color(QPalette::Disabled, QPalette::WindowText)
                                                     : m_page.palette().color(QPalette::WindowText));
    m_page.fpText()->setPalette(palette);
    ShowCount(m_page.retEdit(), kRets);
    ShowCount(m_page.detEdit(), kDets);
    // CurrentCell gives -1 without DETs, and the matrix is then left with no button checked for
    // that cell.
    CheckOnly(m_page.matrixGroup(), m_editing.CurrentCell());
}

// A box that already reads the stored value and is not empty is left as it is; an empty box is
// left empty only while the user types in it during an edit. Otherwise ShowCountText writes the
// stored value, so a box left empty shows 0 once editing is finished.
void TFilesPanelBinding::ShowCount(QLineEdit *edit, const QString &field)
{
    const bool hasRow = m_files.isOpen() && (m_files.position() >= 0 || m_files.isEditing());
    if (!hasRow) {
        edit->clear();
        return;
    }
    const qint64 value = m_files.intValue(field);
    int shown = -1;
    // An edit the user has just emptied while typing stays empty.
    const bool typing = edit->hasFocus() && m_files.isEditing();
    if (CountOfText(edit->text(), TFilesEditing::MaxCount, &shown) && shown == value
        && (typing || !edit->text().isEmpty()))
        return;
    ShowCountText(edit, value);
}

// OK and Cancel are usable only while the cursor edits, and OK is the default button then.
void TFilesPanelBinding::UpdateButtons()
{
    const bool editing = m_files.isEditing();
    m_page.okButton()->setEnabled(editing);
    m_page.cancelButton()->setEnabled(editing);
    m_page.okButton()->setDefault(editing);
}

// Reads the working count's type from the database on each call.
bool TFilesPanelBinding::IsEnhancement()
{
    return WorkingCountType(m_db, m_app.currentCountId) == code::CountEnhancement;
}

void TFilesPanelBinding::RefreshLinkedTransactions()
{
    if (m_page.panelTabs()->currentWidget() != m_page.transactionsTab())
        return;
    WaitCursor busy;
    // Unlike ShowValues, a row being edited does not count, so the list shows no file then.
    const bool hasRow = m_files.isOpen() && m_files.position() >= 0 && !m_files.isEditing();
    m_linkQuery.setParam(QStringLiteral("Count_Id"), m_app.currentCountId);
    // With no stored row current, the file tag 0 is passed.
    m_linkQuery.setParam(QStringLiteral("File_Tag"), hasRow ? m_files.intValue(QStringLiteral("Tag")) : 0);
    // Saved before Load so ItemImage picks pictures for the count just loaded.
    m_enhancement = IsEnhancement();
    m_page.linkedTransactions()->Load();
}

// Inputs take picture 0, outputs 1, anything else 2; an unchanged transaction in an enhancement
// count moves four on. For example, an unchanged output in an enhancement count gets 1 + 4 = 5.
void TFilesPanelBinding::ItemImage(TDBListView *list, TListItem *item)
{
    int image = 2;
    if (item->info.type == code::TransInput)
        image = 0;
    else if (item->info.type == code::TransOutput)
        image = 1;
    if (m_enhancement && item->info.changeType == code::ChangeNone)
        image += 4;
    list->SetItemImage(item, image);
}

} // namespace qm
