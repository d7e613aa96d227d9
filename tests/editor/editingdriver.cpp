/*
 * Drives the editor as a user would, with key and mouse events sent through QtTest and with
 * registered actions triggered directly. Type, Click, ClickNode and DragNode each act on one
 * widget. The page helpers first make the Transactions or Files page, or the tab that holds a
 * control, current. NewTrans and NewFile chain these into one whole insertion. LinkFiles answers
 * the modal link dialog through a ModalWatch that is set up before the command that opens it.
 */
#include "editingdriver.h"

#include "modalwatch.h"

#include "editor/editing.h"
#include "editor/filespage.h"
#include "editor/linkfilesform.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "views/dblistview.h"
#include "views/dbtreeview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace qm::test {

// Both references point into the fixture's editor, so a driver must not be used once its fixture
// is gone.
EditingDriver::EditingDriver(EditorFixture &fx) : editor(fx.editor()), editing(fx.editor().editing()) {}

void EditingDriver::Command(TEditorCommands::Id id)
{
    // What the event loop does between two gestures of a user.
    editor.session().flushCommandUpdate();
    editor.commands().action(id)->trigger();
}

void EditingDriver::ShowTransactions()
{
    editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
}

void EditingDriver::ShowFiles()
{
    editor.pageControl()->setCurrentIndex(TMainForm::FilesPage);
}

void EditingDriver::Type(QLineEdit *edit, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text. An empty string would
    // send no keys at all, so a Backspace deletes the selection instead.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// The x is min(8, width / 2), so a 100-pixel button is hit at x 8 and a 10-pixel one at its
// middle, x 5. The y is always the vertical centre.
void EditingDriver::Click(QAbstractButton *button)
{
    // Near the left edge: a radio button takes clicks on its mark and caption only.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

void EditingDriver::ClickNode(TDBTreeView *tree, CountNode *node)
{
    // The click goes to the viewport at the centre of nodeRect, so the node is scrolled into view
    // first.
    tree->scrollToNode(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->nodeRect(node).center());
}

void EditingDriver::DragNode(TDBTreeView *tree, CountNode *from, const QPoint &to)
{
    QWidget *viewport = tree->viewport();
    tree->scrollToNode(from);
    const QPoint start = tree->nodeRect(from).center();
    // With a drag distance of 10, away is start + (14, 0). The first move already lands at start +
    // (12, 0), past the threshold, so the drag has begun before the pointer heads for the target
    // by way of the midpoint.
    const QPoint away = start + QPoint(QApplication::startDragDistance() + 4, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, away - QPoint(2, 0));
    QTest::mouseMove(viewport, away);
    QTest::mouseMove(viewport, (away + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // The drop is handled once the mouse event is over.
    QTest::qWait(20);
}

CountNode *EditingDriver::Node(TDBTreeView *tree, const QString &name)
{
    CountNode *found = nullptr;
    // Each top-level subtree is walked in turn. Once found is set, the callback returns false and
    // never overwrites it, so with duplicate names the first match wins. nullptr comes back when
    // no node matches.
    for (CountNode *top : tree->countTree().topLevel())
        TDBTreeView::WalkSubtree(top, 0, [&](CountNode *node, int) {
            if (!found && node->info.name == name)
                found = node;
            return !found;
        });
    return found;
}

TDBTreeView *EditingDriver::transTree() const
{
    return editor.transPage()->tree();
}

TDBTreeView *EditingDriver::filesTree() const
{
    return editor.filesPage()->tree();
}

void EditingDriver::SelectTrans(const QString &name)
{
    ShowTransactions();
    ClickNode(transTree(), Trans(name));
}

void EditingDriver::SelectFile(const QString &name)
{
    ShowFiles();
    ClickNode(filesTree(), File(name));
}

void EditingDriver::TransName(const QString &name)
{
    Type(editor.transPage()->nameEdit(), name);
}

void EditingDriver::TransType(int index)
{
    // The type buttons sit on the General tab, which is made current first. index is looked up as
    // the button's id in the group.
    editor.transPage()->ShowGeneralTab();
    Click(editor.transPage()->typeGroup()->button(index));
}

void EditingDriver::TransOk()
{
    Click(editor.transPage()->okButton());
}

void EditingDriver::FileName(const QString &name)
{
    Type(editor.filesPage()->nameEdit(), name);
}

void EditingDriver::FileType(int index)
{
    editor.filesPage()->ShowGeneralTab();
    Click(editor.filesPage()->typeGroup()->button(index));
}

void EditingDriver::FileCounts(const QString &rets, const QString &dets)
{
    TFilesPage *page = editor.filesPage();
    // The RET and DET edits sit on the complexity tab, so that tab is made current before typing.
    page->panelTabs()->setCurrentWidget(page->complexityTab());
    Type(page->retEdit(), rets);
    Type(page->detEdit(), dets);
}

void EditingDriver::FileOk()
{
    Click(editor.filesPage()->okButton());
}

void EditingDriver::NewTrans(TEditorCommands::Id command, const QString &name, int typeIndex)
{
    ShowTransactions();
    Command(command);
    TransName(name);
    TransType(typeIndex);
    TransOk();
}

void EditingDriver::NewFile(const QString &name, int typeIndex, int rets, int dets)
{
    ShowFiles();
    Command(TEditorCommands::ToolInsertFile);
    FileName(name);
    FileType(typeIndex);
    FileCounts(QString::number(rets), QString::number(dets));
    FileOk();
}

void EditingDriver::LinkFiles(const SideLinks &input, const SideLinks &output)
{
    // The watch is matched by the class name TFormAddIt and started before the command that opens
    // the dialog. Its callback receives the dialog widget, and the two sides' links are captured
    // by value.
    auto watch = ModalWatch::Start(
        [input, output](QWidget *modal) {
            auto *form = static_cast<TFormAddIt *>(modal);
            for (const auto &[side, links] :
                 {std::pair{&form->inputSide(), input}, std::pair{&form->outputSide(), output}}) {
                // A side that is not loaded is skipped, together with any files or DETs planned
                // for it.
                if (!side->loaded)
                    continue;
                form->pageControl()->setCurrentWidget(side->tab);
                for (const QString &name : links.files) {
                    // Each file is linked on its own: the selection is cleared, the item whose
                    // text matches exactly is selected, and the link button is pressed. A name
                    // with no match leaves nothing selected before the press.
                    side->available->clearSelection();
                    if (QTreeWidgetItem *item = side->available->findItems(name, Qt::MatchExactly).value(0))
                        item->setSelected(true);
                    Click(side->link);
                }
                if (links.dets >= 0)
                    Type(side->dets, QString::number(links.dets));
            }
            Click(form->okButton());
        },
        QStringLiteral("TFormAddIt"));
    Command(TEditorCommands::ToolTransComplexity);
    QVERIFY(watch->fired());
}

} // namespace qm::test
