/*
 * Compares two counts in a window of its own. Compare runs CompareCounts on the database and keeps
 * the result in m_comparison. It then fills an HTML heading, a totals table and an item tree from
 * it, and applies the "Only differences" filter. Each item row stores its index into
 * m_comparison.items under kIndexRole. The filter, opening on a double click and the find bar use
 * that index to get back to the compared item, so the tree must be rebuilt whenever m_comparison
 * is replaced. Printing, PDF, text files and the clipboard all read m_comparison, with allItems()
 * deciding whether unchanged items go along.
 */
#include "analysis/compareform.h"

#include "analysis/comparisonreport.h"
#include "counting/codes.h"
#include "store/apperror.h"
#include "store/database.h"
#include "store/dialogservice.h"
#include "store/outputfile.h"
#include "views/cursorguard.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// The order of the header labels set for m_items in the constructor.
enum Column { ItemColumn, StatusColumn, FunctionColumn, BeforeColumn, AfterColumn, ChangesColumn };
// Holds the row's index into m_comparison.items.
constexpr int kIndexRole = Qt::UserRole + 1;

// Unchanged gives an invalid colour; fillItems checks for that and leaves such rows with the
// tree's own background.
QColor StatusColour(CompareStatus status)
{
    switch (status) {
    case CompareStatus::Added:
        return QColor(0xdf, 0xf2, 0xdf);
    case CompareStatus::Removed:
        return QColor(0xf6, 0xdc, 0xdc);
    case CompareStatus::Changed:
        return QColor(0xfb, 0xee, 0xcf);
    case CompareStatus::Unchanged:
        break;
    }
    return {};
}

// A mark that says the status without its colour.
QString StatusMark(CompareStatus status)
{
    // Unchanged gives an empty mark, so the Status column is blank for it.
    switch (status) {
    case CompareStatus::Added:
        return QStringLiteral("+ Added");
    case CompareStatus::Removed:
        return QStringLiteral("- Removed");
    case CompareStatus::Changed:
        return QStringLiteral("~ Changed");
    case CompareStatus::Unchanged:
        break;
    }
    return {};
}

// Group rows and the missing side of an added or removed item are blank. The 'g' format with 12
// significant digits shows 3.5 as "3.5" and 12 as "12".
QString Points(const std::optional<CompareSide> &side, CompareKind kind)
{
    if (!side || kind == CompareKind::Group)
        return {};
    return QString::number(side->fpVal, 'g', 12);
}

} // namespace

TCompareForm::TCompareForm(Database &db, DialogService &dialogs, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_db(db), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TCompareForm"));
    // Closing only hides the window, so the object and its comparison remain for a later Compare.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    m_heading = new QLabel(central);
    m_heading->setObjectName(QStringLiteral("CompareHeading"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_heading);

    m_totals = new QTreeWidget(central);
    m_totals->setObjectName(QStringLiteral("CompareTotals"));
    m_totals->setRootIsDecorated(false);
    m_totals->setHeaderLabels({QStringLiteral("Function"), QStringLiteral("Added"), QStringLiteral("Removed"),
                               QStringLiteral("Changed"), QStringLiteral("FP Before"), QStringLiteral("FP After"),
                               QStringLiteral("Difference")});
    m_totals->setSelectionMode(QAbstractItemView::NoSelection);
    m_totals->header()->setStretchLastSection(false);
    layout->addWidget(m_totals);

    auto *bar = new QHBoxLayout;
    m_onlyDifferences = new QCheckBox(QStringLiteral("&Only differences"), central);
    m_onlyDifferences->setChecked(true);
    bar->addWidget(m_onlyDifferences);
    bar->addSpacing(24);
    auto *findLabel = new QLabel(QStringLiteral("&Find:"), central);
    m_find = new QLineEdit(central);
    m_find->setObjectName(QStringLiteral("CompareFind"));
    m_find->setClearButtonEnabled(true);
    findLabel->setBuddy(m_find);
    bar->addWidget(findLabel);
    bar->addWidget(m_find, 1);
    m_findResult = new QLabel(central);
    bar->addWidget(m_findResult);
    layout->addLayout(bar);

    m_items = new QTreeWidget(central);
    m_items->setObjectName(QStringLiteral("CompareItems"));
    m_items->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Status"), QStringLiteral("Function"),
                              QStringLiteral("FP Before"), QStringLiteral("FP After"), QStringLiteral("Changes")});
    m_items->setUniformRowHeights(true);
    m_items->setAlternatingRowColors(false);
    layout->addWidget(m_items, 3);
    setCentralWidget(central);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    // Adds a File menu action with the given shortcut that runs the given member function.
    const auto command = [this, file](const QString &caption, const QKeySequence &keys, void (TCompareForm::*run)()) {
        QAction *a = file->addAction(caption);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    command(QStringLiteral("&Print..."), QKeySequence::Print, &TCompareForm::Print);
    command(QStringLiteral("Save as P&DF..."), QKeySequence(), &TCompareForm::SavePdf);
    command(QStringLiteral("Save as &Text..."), QKeySequence::Save, &TCompareForm::SaveRows);
    file->addSeparator();
    QAction *close = file->addAction(QStringLiteral("&Close"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction *copy = edit->addAction(QStringLiteral("&Copy Rows"));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &TCompareForm::CopyRows);
    QAction *findNext = edit->addAction(QStringLiteral("Find &Next"));
    findNext->setShortcut(QKeySequence::FindNext);
    connect(findNext, &QAction::triggered, this, &TCompareForm::FindNext);
    QAction *find = edit->addAction(QStringLiteral("&Find..."));
    find->setShortcut(QKeySequence::Find);
    // m_find is the context object, so the connection ends when the line edit is destroyed.
    connect(find, &QAction::triggered, m_find, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });

    // Switching the check box re-runs the filter over the existing rows without rebuilding them.
    connect(m_onlyDifferences, &QCheckBox::toggled, this, &TCompareForm::applyFilter);
    connect(m_find, &QLineEdit::returnPressed, this, &TCompareForm::FindNext);
    // Any edit of the search text clears an earlier "not found" message.
    connect(m_find, &QLineEdit::textChanged, m_findResult, &QLabel::clear);
    connect(m_items, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) { open(row); });
    resize(1000, 700);
}

bool TCompareForm::Compare(int beforeId, int afterId)
{
    // The WaitCursor ends with the try block, so the normal cursor is back before the error dialog
    // shows.
    try {
        WaitCursor wait;
        // If CompareCounts throws, m_comparison is not assigned, and the window keeps what it
        // showed before.
        m_comparison = CompareCounts(m_db, beforeId, afterId);
    } catch (const AppError &e) {
        m_dialogs.error(QStringLiteral("The counts could not be compared:\n") + e.message());
        return false;
    }
    const CountComparison &c = m_comparison;
    setWindowTitle(QStringLiteral("Compare %1 with %2").arg(ComparedCountText(c.before), ComparedCountText(c.after)));
    // Count texts, the matching text and notes are HTML-escaped, because the label shows this
    // string as rich text.
    QString heading = QStringLiteral("<b>Before:</b> %1<br><b>After:</b> %2<br>%3")
                          .arg(ComparedCountText(c.before).toHtmlEscaped(), ComparedCountText(c.after).toHtmlEscaped(),
                               c.matchingText.toHtmlEscaped());
    for (const QString &a : c.ambiguities)
        heading += QStringLiteral("<br>Note: %1.").arg(a.toHtmlEscaped());
    m_heading->setText(heading);
    // The totals and items are filled before the filter, because the filter reads the kIndexRole
    // data that fillItems sets.
    fillTotals();
    fillItems();
    applyFilter();
    const int differing = c.differingItems();
    // "Equal" needs both no differing items and c.equal(). Otherwise the count is shown, for
    // example "3 of 40 items differ.", or "0 of 40 items differ." when only the totals differ.
    statusBar()->showMessage(differing == 0 && c.equal()
                                 ? QStringLiteral("The counts are equal.")
                                 : QStringLiteral("%1 of %2 items differ.").arg(differing).arg(c.items.size()));
    return true;
}

void TCompareForm::fillTotals()
{
    const CountComparison &c = m_comparison;
    m_totals->clear();
    // Every cell after the first is right-aligned; a bold row is bold in every cell.
    const auto row = [this](const QStringList &cells, bool bold = false) {
        auto *item = new QTreeWidgetItem(m_totals, cells);
        for (int col = 1; col < cells.size(); ++col)
            item->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        if (bold)
            for (int col = 0; col < cells.size(); ++col) {
                QFont f = item->font(col);
                f.setBold(true);
                item->setFont(col, f);
            }
    };
    const auto typeRow = [&row](const CompareTypeTotals &t, bool bold) {
        row({t.functionType, QString::number(t.added), QString::number(t.removed), QString::number(t.changed),
             QString::number(t.before), QString::number(t.after), SignedDifference(t.before, t.after)},
            bold);
    };
    for (const CompareTypeTotals &t : c.types)
        typeRow(t, false);
    // The sum of the function-type rows, shown in bold below them.
    typeRow(c.typesTotal(), true);
    const CountTotalFigures &b = c.before.totals;
    const CountTotalFigures &a = c.after.totals;
    row({QStringLiteral("Unadjusted FPs"), {}, {}, {}, QString::number(b.unadjusted), QString::number(a.unadjusted),
         SignedDifference(b.unadjusted, a.unadjusted)});
    // VAF shows two decimals and has no difference column.
    row({QStringLiteral("VAF"), {}, {}, {}, QString::number(c.before.vaf, 'f', 2), QString::number(c.after.vaf, 'f', 2), {}});
    row({QStringLiteral("Adjusted FPs"), {}, {}, {}, QString::number(b.totalAdjusted), QString::number(a.totalAdjusted),
         SignedDifference(b.totalAdjusted, a.totalAdjusted)},
        true);
    const QStringList captions = CharacteristicCaptions();
    // Characteristic numbers start at 1, so 1 reads captions[0] and characteristics[0]; value()
    // gives an empty caption for a number it does not have.
    for (int i : c.changedCharacteristics)
        row({captions.value(i - 1), {}, {}, {}, QString::number(c.before.characteristics[size_t(i - 1)]),
             QString::number(c.after.characteristics[size_t(i - 1)]), {}});
    for (int col = 0; col < m_totals->columnCount(); ++col)
        m_totals->resizeColumnToContents(col);
    // Tall enough for every row, so the items get the rest.
    const int rows = m_totals->topLevelItemCount();
    // The height is the header plus one row height per row plus 6 pixels. For example, a 24-pixel
    // header and 12 rows of 20 pixels give 270, so the table does not scroll and the item tree
    // takes the rest of the window.
    m_totals->setFixedHeight(m_totals->header()->sizeHint().height() + rows * m_totals->sizeHintForRow(0) + 6);
}

void TCompareForm::fillItems()
{
    const std::vector<ComparedItem> &items = m_comparison.items;
    // Painting is off while the rows are rebuilt and is turned back on at the end.
    m_items->setUpdatesEnabled(false);
    m_items->clear();
    // Indexed like items, so a row finds its parent's tree item by index. A parent must come
    // earlier in items to be found; otherwise, or with parent -1, the row becomes top-level.
    std::vector<QTreeWidgetItem *> rows(items.size(), nullptr);
    QList<QTreeWidgetItem *> top;
    for (size_t i = 0; i < items.size(); ++i) {
        const ComparedItem &item = items[i];
        QStringList changes;
        // Each change reads "field: before → after", with "-" for an empty value. The same texts
        // fill the column joined by "; " and the tooltip one per line.
        for (const CompareField &f : item.changes)
            changes << QStringLiteral("%1: %2 \u2192 %3")
                           .arg(f.field, f.before.isEmpty() ? QStringLiteral("-") : f.before,
                                f.after.isEmpty() ? QStringLiteral("-") : f.after);
        const QString type = item.functionType();
        // The Function column falls back to the kind's text when the item has no function type.
        auto *row = new QTreeWidgetItem({item.side().name, StatusMark(item.status),
                                         type.isEmpty() ? CompareKindText(item.kind) : type,
                                         Points(item.before, item.kind), Points(item.after, item.kind),
                                         changes.join(QStringLiteral("; "))});
        row->setData(ItemColumn, kIndexRole, int(i));
        row->setToolTip(ChangesColumn, changes.join(QLatin1Char('\n')));
        row->setTextAlignment(BeforeColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(AfterColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (const QColor colour = StatusColour(item.status); colour.isValid())
            for (int col = 0; col <= ChangesColumn; ++col)
                row->setBackground(col, colour);
        // A removed item is also struck out, so it reads as removed without its colour.
        if (item.status == CompareStatus::Removed) {
            QFont f = row->font(ItemColumn);
            f.setStrikeOut(true);
            row->setFont(ItemColumn, f);
        }
        rows[i] = row;
        if (item.parent >= 0 && rows[size_t(item.parent)])
            rows[size_t(item.parent)]->addChild(row);
        else
            top << row;
    }
    // The top-level rows are added in one call, after all children have been attached.
    m_items->addTopLevelItems(top);
    m_items->expandAll();
    m_items->setColumnWidth(ItemColumn, 300);
    m_items->setColumnWidth(StatusColumn, 100);
    m_items->setColumnWidth(FunctionColumn, 80);
    m_items->setColumnWidth(BeforeColumn, 80);
    m_items->setColumnWidth(AfterColumn, 80);
    m_items->setUpdatesEnabled(true);
}

// An unchanged row stays while something below it differs: the
// differences keep their place in the hierarchy.
void TCompareForm::applyFilter()
{
    const bool only = m_onlyDifferences->isChecked();
    // std::function lets the lambda call itself. show(child) is placed before || so that every
    // child is visited and its own visibility set even once differs is already true. A row is
    // hidden only when the filter is on and neither the row nor anything below it differs.
    const std::function<bool(QTreeWidgetItem *)> show = [&](QTreeWidgetItem *row) {
        bool differs = m_comparison.items[size_t(row->data(ItemColumn, kIndexRole).toInt())].status
                       != CompareStatus::Unchanged;
        for (int c = 0; c < row->childCount(); ++c)
            differs = show(row->child(c)) || differs;
        row->setHidden(only && !differs);
        return differs;
    };
    m_items->setUpdatesEnabled(false);
    for (int i = 0; i < m_items->topLevelItemCount(); ++i)
        show(m_items->topLevelItem(i));
    m_items->setUpdatesEnabled(true);
}

bool TCompareForm::allItems() const
{
    return !m_onlyDifferences->isChecked();
}

// The next shown row after the current one whose name holds the text,
// from the top again after the last.
void TCompareForm::FindNext()
{
    // Surrounding spaces are ignored, and an empty search does nothing.
    const QString text = m_find->text().trimmed();
    if (text.isEmpty())
        return;
    std::vector<QTreeWidgetItem *> order;
    // Only rows that are not hidden are searched, in the order the tree shows them.
    for (QTreeWidgetItemIterator it(m_items, QTreeWidgetItemIterator::NotHidden); *it; ++it)
        order.push_back(*it);
    const auto current = std::find(order.begin(), order.end(), m_items->currentItem());
    // The search starts after the current row, or at the first row when no shown row is current.
    // With 5 rows and the current one at position 3, it checks 4, 0, 1, 2 and then 3 itself.
    const size_t start = current == order.end() ? 0 : size_t(current - order.begin()) + 1;
    for (size_t k = 0; k < order.size(); ++k) {
        QTreeWidgetItem *row = order[(start + k) % order.size()];
        // Only the Item column is matched, without regard to case.
        if (row->text(ItemColumn).contains(text, Qt::CaseInsensitive)) {
            m_items->setCurrentItem(row);
            m_items->scrollToItem(row);
            m_findResult->clear();
            return;
        }
    }
    m_findResult->setText(QStringLiteral("\"%1\" not found").arg(text));
}

void TCompareForm::open(QTreeWidgetItem *row)
{
    // Does nothing until a handler is set in m_openAt.
    if (!row || !m_openAt)
        return;
    const ComparedItem &item = m_comparison.items[size_t(row->data(ItemColumn, kIndexRole).toInt())];
    // A removed item is only in the count before.
    const bool before = item.status == CompareStatus::Removed;
    // Passes the count's id, whether the item is a file, and the item's tag.
    m_openAt(before ? m_comparison.before.id : m_comparison.after.id, item.kind == CompareKind::File,
             item.side().tag);
}

QString TCompareForm::proposedName(const QString &suffix) const
{
    // The proposed file name joins both counts' ExtIdText and the suffix.
    return QStringLiteral("Comparison %1 %2.%3")
        .arg(ExtIdText(m_comparison.before.extId), ExtIdText(m_comparison.after.extId), suffix);
}

// Opens the dialog in the folder of the last chosen file; a cancelled dialog returns an empty path
// and leaves that folder as it was.
QString TCompareForm::chooseFolderFile(const QString &title, const QString &suffix, const QStringList &filters)
{
    FileDialogRequest request;
    request.title = title;
    request.purpose = QStringLiteral("comparison");
    request.directory = m_lastFolder;
    request.fileName = proposedName(suffix);
    request.filters = filters;
    request.selectedFilter = filters.value(0);
    request.defaultSuffix = suffix;
    const QString path = m_dialogs.saveFile(request);
    if (!path.isEmpty())
        m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

void TCompareForm::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_dialogs.printDialog(printer))
        return;
    WaitCursor wait;
    // The report is laid out for the printer's page size, and the printer then takes the report's
    // page layout, so the pages fit what the printer prints.
    TComparisonReport report(m_comparison, allItems(), report::ReportPageLayout(printer.pageLayout().pageSize()));
    printer.setDocName(report.ReportTitle());
    printer.setFullPage(false);
    printer.setPageLayout(report::ReportPageLayout(printer.pageLayout().pageSize()));
    const QList<report::ReportPage> pages = report.LayoutAll();
    report::TDevicePainter painter;
    // A failed Begin, or a failed End after the pages are painted, both lead to the one error
    // message.
    bool printed = painter.Begin(&printer);
    if (printed) {
        for (const report::ReportPage &page : pages)
            painter.Paint(page);
        printed = painter.End();
    }
    if (!printed)
        m_dialogs.error(QStringLiteral("The comparison could not be printed."));
    else
        statusBar()->showMessage(QStringLiteral("Printed %1 page(s).").arg(pages.size()));
}

void TCompareForm::SavePdf()
{
    const QString path = chooseFolderFile(QStringLiteral("Save Comparison as PDF"), QStringLiteral("pdf"),
                                          {QStringLiteral("PDF files (*.pdf)")});
    if (path.isEmpty())
        return;
    WaitCursor wait;
    // The PDF uses ReportPageLayout's default page, not a printer's.
    const QPageLayout layout = report::ReportPageLayout();
    TComparisonReport report(m_comparison, allItems(), layout);
    const QList<report::ReportPage> pages = report.LayoutAll();
    // writeFile shows its own error, so a failure here only returns.
    if (!writeFile(path, [&](QIODevice *device) {
            return report::WriteReportPdf(device, layout, report.ReportTitle(), pages);
        }))
        return;
    statusBar()->showMessage(QStringLiteral("Saved %1 (%2 page(s)).").arg(QDir::toNativeSeparators(path)).arg(pages.size()));
}

// Whole or not at all: an earlier file of the name stays until the new one
// is complete. A file of the database folder is refused.
bool TCompareForm::writeFile(const QString &path, const std::function<bool(QIODevice *)> &write)
{
    // Against a server database no folder is refused; otherwise files in the database's directory
    // are.
    OutputFile file(path, m_db.isServer() ? QString() : m_db.directory());
    // Short-circuiting writes only into an opened file and commits only after the write succeeds.
    if (file.open() && write(file.device()) && file.commit())
        return true;
    // The error text is taken before cancel, so it is still the text of the failing step.
    const QString why = file.errorString();
    file.cancel();
    m_dialogs.error(QStringLiteral("The comparison could not be saved as \"%1\":\n%2")
                        .arg(QDir::toNativeSeparators(path), why));
    return false;
}

void TCompareForm::CopyRows()
{
    // The clipboard always gets tab-separated rows, whatever the save format.
    QApplication::clipboard()->setText(ComparisonDelimited(m_comparison, QLatin1Char('\t'), allItems()));
    statusBar()->showMessage(QStringLiteral("The rows are on the clipboard, separated by tabs."));
}

void TCompareForm::SaveRows()
{
    const QString path = chooseFolderFile(QStringLiteral("Save Comparison as Text"), QStringLiteral("csv"),
                                          {QStringLiteral("Comma-separated text (*.csv)"),
                                           QStringLiteral("Tab-separated text (*.txt)")});
    if (path.isEmpty())
        return;
    // A ".txt" name in any case gets tabs; any other name, including ".csv", gets commas.
    const QChar delimiter = path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? QLatin1Char('\t')
                                                                                       : QLatin1Char(',');
    const QByteArray text = ComparisonDelimited(m_comparison, delimiter, allItems()).toUtf8();
    // The write counts only if every byte of the UTF-8 text was written.
    if (!writeFile(path, [&text](QIODevice *device) { return device->write(text) == text.size(); }))
        return;
    statusBar()->showMessage(QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(path)));
}

} // namespace qm
