/*
 * Shows the catalogue cursor's current row in a read-only "Count Details" tab of line edits and
 * offers an "Open Count..." button that emits openRequested. The constructor builds the fields. It
 * then sizes the type and status fields, connects the cursor's recordChanged and stateChanged to
 * showCurrentRow and fills the fields once. changeEvent repeats the sizing when the font changes,
 * because the widths depend on font metrics.
 */
#include "catalogue/countdetails.h"

#include "counting/codes.h"
#include "store/cursor.h"
#include "views/readername.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

// The cursor is held by reference and read on every change, so it must outlive this widget.
CountDetails::CountDetails(TableCursor &cursor, QWidget *parent) : QWidget(parent), m_cursor(cursor)
{
    setObjectName(QStringLiteral("CountDetails"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("CountPages"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("CountDetailsPage"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    m_system = addField(grid, 0, QStringLiteral("System:"), QStringLiteral("SystemText"));
    m_description = addField(grid, 1, QStringLiteral("Description:"), QStringLiteral("DescriptionText"));
    m_countId = addField(grid, 2, QStringLiteral("Count Id:"), QStringLiteral("CountIdText"));

    // The type and, beside it, the read-only mark.
    m_type = addField(grid, 3, QStringLiteral("Type:"), QStringLiteral("TypeText"));
    // addField put the type field in column 1 of row 3. It is taken out so the type and status
    // fields can share that cell through typeRow; the "Type:" label keeps the type field as its
    // buddy.
    grid->removeWidget(m_type);
    m_status = new QLineEdit(page);
    m_status->setObjectName(QStringLiteral("StatusText"));
    NameForReaders(m_status, QStringLiteral("Status"));
    m_status->setReadOnly(true);
    m_status->setFrame(false);
    auto *typeRow = new QHBoxLayout;
    typeRow->setSpacing(4);
    typeRow->addWidget(m_type, 3);
    // Stretch factors 3 and 2 split any extra width between the type and the status.
    typeRow->addWidget(m_status, 2);
    grid->addLayout(typeRow, 3, 1);

    m_total = addField(grid, 4, QStringLiteral("Total FPs:"), QStringLiteral("TotalText"));
    m_created = addField(grid, 5, QStringLiteral("Date Created:"), QStringLiteral("CreatedText"));
    m_updated = addField(grid, 6, QStringLiteral("Last Updated:"), QStringLiteral("UpdatedText"));
    grid->setColumnStretch(1, 1);
    m_pages->addTab(page, QStringLiteral("Count Details"));

    m_open = new QPushButton(QStringLiteral("Open Count..."), this);
    m_open->setObjectName(QStringLiteral("OpenCountButton"));
    m_open->setDefault(true);
    connect(m_open, &QPushButton::clicked, this, &CountDetails::openRequested);
    // The panel is no dialog, so Enter reaches its default button this way.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetWithChildrenShortcut fires only while focus is within this panel, so Enter
        // elsewhere in the window is not taken.
        auto *enter = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        // click() goes through the button's clicked signal, so Enter and a mouse click both end in
        // openRequested.
        connect(enter, &QShortcut::activated, m_open, &QPushButton::click);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    // The trailing stretch keeps the page and button at the top when the panel is taller than its
    // content.
    layout->addStretch(1);

    keepRoomForTexts();
    connect(&m_cursor, &TableCursor::recordChanged, this, &CountDetails::showCurrentRow);
    connect(&m_cursor, &TableCursor::stateChanged, this, &CountDetails::showCurrentRow);
    showCurrentRow();
}

void CountDetails::keepRoomForTexts()
{
    const auto roomFor = [](QLineEdit *field, const QStringList &texts) {
        int widest = 0;
        // The width needed is measured in the field's own current font, which is why a font change
        // calls this again.
        for (const QString &text : texts)
            widest = std::max(widest, field->fontMetrics().horizontalAdvance(text));
        // The line edit's own margins and cursor come on top of the text.
        field->setMinimumWidth(widest + 8);
    };
    // Both catalogue type texts are measured, so the width does not jump as the cursor moves
    // between base and enhancement counts.
    roomFor(m_type, {CatalogueCountTypeText(code::CountBase), CatalogueCountTypeText(code::CountEnhancement)});
    roomFor(m_status, {StatusText(code::StatusReadOnly)});
}

void CountDetails::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        keepRoomForTexts();
}

QLineEdit *CountDetails::addField(QGridLayout *grid, int row, const QString &caption, const QString &name)
{
    // The label and field have no parent until the grid puts them on the page it belongs to.
    auto *label = new QLabel(caption);
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFrame(false);
    // ClickFocus keeps Tab from stopping on read-only fields, while a click still focuses one so
    // its text can be selected.
    field->setFocusPolicy(Qt::ClickFocus);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return field;
}

QSize CountDetails::sizeHint() const
{
    // At least 300 wide, or wider when the content's minimum size needs it; the height is
    // unchanged.
    return {std::max(300, minimumSizeHint().width()), QWidget::sizeHint().height()};
}

QString CountDetails::DisplayDate(const QVariant &stored)
{
    // A QDate value is used as it is. Anything else is read as trimmed ISO text, so "2004-03-08"
    // shows as "08/03/2004", while "08/03/2004" or a null value gives an empty string.
    const QDate date = stored.typeId() == QMetaType::QDate
                           ? stored.toDate()
                           : QDate::fromString(stored.toString().trimmed(), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void CountDetails::showCurrentRow()
{
    // A row is shown only when the cursor is open, has rows and stands on one (position 0 or
    // more).
    const bool hasRow = m_cursor.isOpen() && !m_cursor.isEmpty() && m_cursor.position() >= 0;
    auto show = [](QLineEdit *field, const QString &text) {
        field->setText(text);
        // Putting the cursor at 0 shows the start of a long text rather than its end.
        field->setCursorPosition(0);
    };
    if (!hasRow) {
        // With no row, all eight fields are cleared, status included.
        for (QLineEdit *f : {m_system, m_description, m_countId, m_type, m_status, m_total, m_created, m_updated})
            show(f, QString());
        return;
    }
    show(m_system, m_cursor.text(QStringLiteral("System")));
    show(m_description, m_cursor.text(QStringLiteral("Description")));
    // Ext_Id is shown through ExtIdText, the same form the compare dialog uses.
    show(m_countId, ExtIdText(m_cursor.intValue(QStringLiteral("Ext_Id"))));
    show(m_type, m_cursor.text(QStringLiteral("TypeValue")));
    show(m_status, m_cursor.text(QStringLiteral("StatusValue")));
    show(m_total, QString::number(m_cursor.intValue(QStringLiteral("FP_Val"))));
    show(m_created, DisplayDate(m_cursor.value(QStringLiteral("Created_Date"))));
    show(m_updated, DisplayDate(m_cursor.value(QStringLiteral("LastUpd_Date"))));
}

} // namespace qm
