#pragma once

// The comparison of two counts in a window of its own: the totals at the
// top, the items below in the counts' hierarchy, each marked and coloured
// by what happened to it; only the differences or all, a find, and a
// double-click that opens the count at the item. It prints, saves a PDF
// through the report engine, and copies or saves the rows as delimited
// text.

#include "analysis/countcomparison.h"

#include <QMainWindow>

#include <functional>

class QCheckBox;
class QIODevice;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class Database;
class DialogService;

class TCompareForm : public QMainWindow
{
    Q_OBJECT

public:
    TCompareForm(Database &db, DialogService &dialogs, QWidget *parent = nullptr);

    // Compares and fills the window; a failure is said, and false returned.
    bool Compare(int beforeId, int afterId);
    const CountComparison &comparison() const { return m_comparison; }

    // Opens a count at one of its items (the catalogue's to do).
    using OpenAt = std::function<void(int countId, bool file, qint64 tag)>;
    void setOpenAt(OpenAt open) { m_openAt = std::move(open); }

    QTreeWidget *totals() const { return m_totals; }
    QTreeWidget *items() const { return m_items; }
    QCheckBox *onlyDifferences() const { return m_onlyDifferences; }
    QLineEdit *findEdit() const { return m_find; }

    void FindNext();
    void Print();
    void SavePdf();
    void CopyRows();
    void SaveRows();

private:
    void fillTotals();
    void fillItems();
    void applyFilter();
    void open(QTreeWidgetItem *row);
    bool allItems() const;
    QString proposedName(const QString &suffix) const;
    QString chooseFolderFile(const QString &title, const QString &suffix, const QStringList &filters);
    bool writeFile(const QString &path, const std::function<bool(QIODevice *)> &write);

    Database &m_db;
    DialogService &m_dialogs;
    CountComparison m_comparison;
    OpenAt m_openAt;
    QLabel *m_heading = nullptr;
    QTreeWidget *m_totals = nullptr;
    QCheckBox *m_onlyDifferences = nullptr;
    QLineEdit *m_find = nullptr;
    QLabel *m_findResult = nullptr;
    QTreeWidget *m_items = nullptr;
    QString m_lastFolder;
};

} // namespace qm
