/*
 * A two-column list of the rows one source query returns: each item shows a name and the caption
 * of its change-type code, and keeps the row's id, type and other type code. Load runs the source
 * query against the database, finds the four fields by name, rebuilds every item with sorting
 * switched off, and then sorts once by the name column. m_changeLock is a counter: OnChange is
 * only emitted while it is zero, so a rebuild, a clear or teardown never reports a selection
 * change.
 */
#include "views/dblistview.h"
#include "model/sourcefields.h"

#include "store/collation.h"

#include "counting/codes.h"
#include "store/apperror.h"
#include "store/database.h"
#include "store/query.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qm {

namespace {

} // namespace

TListItem::TListItem(const TListNodeInfo &nodeInfo) : QTreeWidgetItem(ItemType), info(nodeInfo)
{
    setText(0, info.name);
    setText(1, TDBListView::ChangeTypeCaption(info.changeType));
}

bool TListItem::operator<(const QTreeWidgetItem &other) const
{
    // sortColumn() is -1 when the widget has no sort column; both that case and an item outside a
    // tree fall back to column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return CompareText(text(column < 0 ? 0 : column), other.text(column < 0 ? 0 : column)) < 0;
}

TDBListView::TDBListView(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The columns keep the widths they are given.
    header()->setStretchLastSection(false);
    resetColumns();
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_changeLock == 0)
            emit OnChange(this);
    });
}

TDBListView::~TDBListView()
{
    // Raised and never lowered, so items cleared while the widget is destroyed emit no OnChange.
    ++m_changeLock;
}

TListItem *TDBListView::ItemOf(QTreeWidgetItem *item)
{
    // Items of any other type give null, so callers must check the result.
    return item && item->type() == TListItem::ItemType ? static_cast<TListItem *>(item) : nullptr;
}

QString TDBListView::ChangeTypeCaption(const QString &code)
{
    if (code == code::ChangeAdded)
        return QStringLiteral("Add");
    if (code == code::ChangeModified)
        return QStringLiteral("Modify");
    if (code == code::ChangeDeleted)
        return QStringLiteral("Delete");
    // Any other code, including an empty one, shows "None".
    return QStringLiteral("None");
}

void TDBListView::resetColumns()
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Change Type")});
    setColumnWidth(0, m_widthCol1);
    setColumnWidth(1, m_widthCol2);
}

void TDBListView::Load()
{
    if (!m_iSource || !m_db || !m_db->isOpen())
        return;
    QSqlQuery q = m_iSource->exec(*m_db);
    const QSqlRecord rec = q.record();
    const int iId = SourceFieldIndex(rec, m_fieldId, QStringLiteral("TDBListView"));
    const int iName = SourceFieldIndex(rec, m_fieldName, QStringLiteral("TDBListView"));
    const int iType = SourceFieldIndex(rec, m_fieldType, QStringLiteral("TDBListView"));
    const int iIType = SourceFieldIndex(rec, m_fieldIType, QStringLiteral("TDBListView"));

    // Load raises the lock and Clear raises it again, to 2 and back down, so selection changes
    // during the rebuild stay silent.
    ++m_changeLock;
    const bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    // Items are appended unsorted and sorted once at the end.
    setSortingEnabled(false);
    Clear();
    resetColumns();
    while (q.next()) {
        // The fields go in the order id, type, other type, name; the constructor sets both
        // columns' text from them.
        auto *item = new TListItem({SourceText(q, iId), SourceText(q, iType), SourceText(q, iIType), SourceText(q, iName)});
        addTopLevelItem(item);
        // Every item starts with image 0, and OnGetImage lets a listener pick another one.
        SetItemImage(item, 0);
        emit OnGetImage(this, item);
    }
    SortByCaption();
    setSortingEnabled(true);
    // Restores the earlier update state rather than forcing updates back on.
    setUpdatesEnabled(wasEnabled);
    --m_changeLock;
}

void TDBListView::Clear()
{
    ++m_changeLock;
    clear();
    --m_changeLock;
}

TListItem *TDBListView::CopyItem(const TListItem *source)
{
    if (!source)
        return nullptr;
    auto *item = new TListItem(source->info);
    // The current texts and icon are copied over the ones the constructor set, so changes made to
    // the source item after it was built carry across.
    item->setText(0, source->text(0));
    item->setText(1, source->text(1));
    item->m_image = source->m_image;
    item->setIcon(0, source->icon(0));
    addTopLevelItem(item);
    return item;
}

void TDBListView::RemoveItem(TListItem *item)
{
    delete item;
}

QString TDBListView::ItemId(const QTreeWidgetItem *item)
{
    return item && item->type() == TListItem::ItemType ? static_cast<const TListItem *>(item)->info.id : QString();
}

void TDBListView::SortByCaption()
{
    sortItems(0, Qt::AscendingOrder);
}

void TDBListView::SetItemImage(TListItem *item, int imageIndex)
{
    if (!item)
        return;
    item->m_image = imageIndex;
    // An index outside the image list, negative ones included, is still recorded in m_image, but
    // the item shows no icon.
    item->setIcon(0, imageIndex >= 0 && imageIndex < m_images.size() ? m_images.at(imageIndex) : QIcon());
}

} // namespace qm
