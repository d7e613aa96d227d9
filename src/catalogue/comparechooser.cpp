/*
 * Runs a modal dialog that lists every row of CCounts as a tree, built from Copy_Count_Id, and
 * returns the Id the user picks. The rows are read once into a vector. A hash from Id to row index
 * is then used to hang each item under its parent, to find the selected count and to walk up
 * chains of parents. The selected count is shown but disabled, so it can't be picked. The OK
 * button, a double click and the return value all go by the current item.
 */
#include "catalogue/comparechooser.h"

#include "counting/codes.h"
#include "store/database.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace qm {

int ChooseCountToCompare(QWidget *parent, Database &db, int selectedId)
{
    // parent holds Copy_Count_Id; 0, or an Id that isn't in the table, leaves the count at the
    // top.
    struct Row
    {
        int id = 0;
        int parent = 0;
        QString text;
    };
    std::vector<Row> rows;
    // Maps each Id to its index in rows. Items use the same index.
    QHash<int, int> rowOf;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, Ext_Id, Description, Copy_Count_Id FROM CCounts "
                                         "ORDER BY Description, Id"));
    while (q.next()) {
        rowOf.insert(q.value(0).toInt(), int(rows.size()));
        rows.push_back({q.value(0).toInt(), q.value(3).toInt(),
                        ExtIdText(q.value(1).toLongLong()) + QStringLiteral("  ") + q.value(2).toString()});
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CompareChooser"));
    dialog.setWindowTitle(QStringLiteral("Compare Counts"));
    auto *layout = new QVBoxLayout(&dialog);
    // The index is -1 when selectedId isn't in the table; the caption then names no count.
    const int selectedRow = rowOf.value(selectedId, -1);
    layout->addWidget(new QLabel(QStringLiteral("Compare %1 with:").arg(selectedRow < 0 ? QString() : rows[size_t(selectedRow)].text),
                                 &dialog));
    auto *tree = new QTreeWidget(&dialog);
    tree->setObjectName(QStringLiteral("CompareCounts"));
    tree->setHeaderHidden(true);
    layout->addWidget(tree);
    std::vector<QTreeWidgetItem *> items(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        items[i] = new QTreeWidgetItem({rows[i].text});
        items[i]->setData(0, Qt::UserRole, rows[i].id);
        if (rows[i].id == selectedId)
            items[i]->setFlags(items[i]->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
    // The family tree, as the catalogue shows it; a count whose line of
    // parents loops back stands at the top.
    for (size_t i = 0; i < rows.size(); ++i) {
        // Walks up from the row, with seen starting at its own Id. For A -> B -> A, starting at A:
        // B is added, then A is already seen, so loops is set. A count hanging below such a loop
        // (C -> A -> B -> A) is also set at the top. The walk stops at parent 0 or an unknown Id.
        QSet<int> seen{rows[i].id};
        bool loops = false;
        for (int p = rows[i].parent; p != 0 && rowOf.contains(p); p = rows[size_t(rowOf.value(p))].parent) {
            if (seen.contains(p)) {
                loops = true;
                break;
            }
            seen.insert(p);
        }
        const auto parentRow = rowOf.constFind(rows[i].parent);
        if (!loops && parentRow != rowOf.cend())
            items[size_t(*parentRow)]->addChild(items[i]);
        else
            tree->addTopLevelItem(items[i]);
    }
    tree->expandAll();
    // The count it derives from first, else one derived from it, else any.
    QTreeWidgetItem *offered = nullptr;
    // Prefer the selected count's parent; failing that, its first child in the tree.
    if (selectedRow >= 0) {
        const auto parentRow = rowOf.constFind(rows[size_t(selectedRow)].parent);
        if (parentRow != rowOf.cend())
            offered = items[size_t(*parentRow)];
        else if (items[size_t(selectedRow)]->childCount() > 0)
            offered = items[size_t(selectedRow)]->child(0);
    }
    // Otherwise, the first other count in Description order.
    for (size_t i = 0; !offered && i < rows.size(); ++i)
        if (rows[i].id != selectedId)
            offered = items[i];
    if (offered) {
        tree->setCurrentItem(offered);
        tree->scrollToItem(offered);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click accepts only on an enabled item, so the selected count itself is never
    // returned this way.
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &dialog, [&dialog](QTreeWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled)
            dialog.accept();
    });
    const auto enableOk = [tree, buttons] {
        QTreeWidgetItem *item = tree->currentItem();
        buttons->button(QDialogButtonBox::Ok)->setEnabled(item && (item->flags() & Qt::ItemIsEnabled));
    };
    QObject::connect(tree, &QTreeWidget::currentItemChanged, &dialog, enableOk);
    // Run once now so the button matches the initial current item, which may be none.
    enableOk();
    dialog.resize(480, 420);
    // Cancel, or no current item, gives 0.
    if (dialog.exec() != QDialog::Accepted || !tree->currentItem())
        return 0;
    return tree->currentItem()->data(0, Qt::UserRole).toInt();
}

} // namespace qm
