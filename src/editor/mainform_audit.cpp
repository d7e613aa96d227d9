// The count audit: "Check Count..." and the panel of its findings.

#include "editor/mainform.h"

#include "analysis/countaudit.h"
#include "counting/codes.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "editor/transpage.h"
#include "store/apperror.h"
#include "store/appstate.h"
#include "views/cursorguard.h"
#include "views/dbtreeview.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Column 0 of each finding row carries these two values, and the double-click handler reads them
// back to pass to SelectItem.
constexpr int kFileRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;

} // namespace

// Switches the tab first, so an item that cannot be found still leaves its page shown with the old
// selection.
void TMainForm::SelectItem(bool file, qint64 tag)
{
    TItemPage *page = file ? static_cast<TItemPage *>(m_filesPage) : static_cast<TItemPage *>(m_transPage);
    m_pages->setCurrentIndex(file ? FilesPage : TransactionsPage);
    // The tree is searched by the tag's decimal text: tag 42 is looked up as node id "42".
    if (CountNode *node = page->tree()->FindNodeById(QString::number(tag)))
        page->tree()->SelectNode(node);
}

void TMainForm::CheckCount()
{
    // What the panels hold is part of the count.
    if (!PostPendingEdits())
        return;
    // Declared outside the try so the findings outlive the wait cursor; on an AppError the panel
    // is neither built nor changed.
    QList<AuditFinding> findings;
    try {
        WaitCursor wait;
        findings = AuditCount(m_db, m_state.currentCountId, CountTables::Working);
    } catch (const AppError &e) {
        message(MessageKind::Error, QStringLiteral("The count could not be checked:\n") + e.message(), MessageButtons::Ok);
        return;
    }
    // The panel is built on the first check only; later checks, including Check Again, reuse it
    // and refill the same tree.
    if (!m_checkPanel) {
        m_checkPanel = new QDockWidget(QStringLiteral("Check Count"), this);
        m_checkPanel->setObjectName(QStringLiteral("CheckCountPanel"));
        auto *body = new QWidget(m_checkPanel);
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(4, 4, 4, 4);
        auto *top = new QHBoxLayout;
        m_checkSummary = new QLabel(body);
        top->addWidget(m_checkSummary, 1);
        auto *again = new QPushButton(QStringLiteral("Check &Again"), body);
        top->addWidget(again);
        layout->addLayout(top);
        m_checkFindings = new QTreeWidget(body);
        m_checkFindings->setObjectName(QStringLiteral("CheckCountFindings"));
        m_checkFindings->setRootIsDecorated(false);
        m_checkFindings->setHeaderLabels({QStringLiteral("Rule"), QStringLiteral("Kind"), QStringLiteral("Item"),
                                          QStringLiteral("Finding")});
        m_checkFindings->setColumnWidth(0, 60);
        m_checkFindings->setColumnWidth(1, 70);
        m_checkFindings->setColumnWidth(2, 100);
        layout->addWidget(m_checkFindings);
        m_checkPanel->setWidget(body);
        addDockWidget(Qt::BottomDockWidgetArea, m_checkPanel);
        // A strip below the pages, not half the window.
        resizeDocks({m_checkPanel}, {std::max(140, height() / 4)}, Qt::Vertical);
        connect(again, &QPushButton::clicked, this, &TMainForm::CheckCount);
        connect(m_checkFindings, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) {
            SelectItem(row->data(0, kFileRole).toBool(), row->data(0, kTagRole).toLongLong());
        });
    }
    // Cleared first so a rerun replaces the earlier findings instead of adding to them.
    m_checkFindings->clear();
    int warnings = 0;
    QList<QTreeWidgetItem *> rows;
    for (const AuditFinding &f : findings) {
        // The Item column shows the tag as file text or transaction text, according to the
        // finding's file flag.
        auto *row = new QTreeWidgetItem({f.rule, AuditSeverityText(f.severity),
                                         f.file ? FileTagText(f.tag) : TransTagText(f.tag), f.text});
        row->setData(0, kFileRole, f.file);
        row->setData(0, kTagRole, f.tag);
        row->setToolTip(3, f.text);
        // Only warnings are counted and coloured; every other severity counts as a note, so 5
        // findings with 2 warnings read "2 warning(s), 3 note(s)".
        if (f.severity == AuditSeverity::Warning) {
            ++warnings;
            row->setForeground(1, QColor(0xa0, 0x50, 0x00));
        }
        rows << row;
    }
    // The rows are gathered in the loop and added in one call, not one at a time.
    m_checkFindings->addTopLevelItems(rows);
    m_checkSummary->setText(findings.isEmpty()
                                ? QStringLiteral("Nothing found: the count keeps every rule of the check.")
                                : QStringLiteral("%1 warning(s), %2 note(s). Double-click a finding to go to its item; "
                                                 "Help explains each rule.")
                                      .arg(warnings)
                                      .arg(findings.size() - warnings));
    // Both calls are needed: show brings back a panel the user closed, and raise brings a tabbed
    // panel to the front.
    m_checkPanel->show();
    m_checkPanel->raise();
}

} // namespace qm
