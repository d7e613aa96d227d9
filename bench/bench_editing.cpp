// Times editing the large count in the editor: inserting, editing and
// deleting a transaction (each with its tree and summary updates), deleting
// a file that 1,000 transactions reference, and undoing and redoing that
// deletion and the paste of a group of 1,000 transactions with 2,000 links.
// Run by hand, offscreen or on a display; prints its figures.
//
//   bench_editing [--rounds N] [--scale N]

#include "datagen.h"

#include "counting/codes.h"
#include "editor/editorcommands.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/datamodule.h"
#include "store/database.h"
#include "store/schema.h"
#include "views/dbtreeview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "benchsupport.h"

using namespace qm;
using C = TEditorCommands;

namespace {

QTextStream out(stdout);

using bench::AnsweringDialogs;
using bench::Spread;

using bench::Time;

// A file of the large count that 1,000 of its transactions reference on
// one of their sides, with their FTR counts to match.
int AddWidelyLinkedFile(Database &db, int countId)
{
    // The file's tag is set 1,000 above the highest transaction tag. For example, a highest tag of
    // 40,000 gives the file 41,000. An empty CTrans yields NULL, which reads as 0, so the tag
    // would be 1,000.
    const int tag = db.scalar("SELECT MAX(Tag) FROM CTrans").toInt() + 1000;
    db.exec("INSERT INTO CFiles VALUES (?, ?, 'Widely used file', 10, '2', 2, 20, 'I', 'A', ' ')", {countId, tag});
    // Group rows (type G) are left out. A count with fewer than 1,000 other transactions links all
    // of them and no more.
    QSqlQuery trans = db.exec("SELECT Tag, Type FROM CTrans WHERE Count_Id = ? AND Type <> 'G' LIMIT 1000",
                              {countId});
    // All rows are read before any write, so the updates to CTrans below never run while this
    // select over CTrans is still being stepped.
    QList<std::pair<int, QString>> rows;
    while (trans.next())
        rows.append({trans.value(0).toInt(), trans.value(1).toString() == "O" ? "O" : "I"});
    for (const auto &[transTag, side] : rows) {
        db.exec("INSERT INTO CFilesLink VALUES (?, ?, ?, ?, ' ')", {countId, tag, transTag, side});
        // Each new link raises the matching file count by one, so the counts on each transaction
        // agree with its links.
        db.exec(side == "O" ? "UPDATE CTrans SET Output_File_Count = Output_File_Count + 1 WHERE Tag = ?"
                            : "UPDATE CTrans SET Input_File_Count = Input_File_Count + 1 WHERE Tag = ?",
                {transTag});
    }
    // EditOnce finds the file's node again through this tag, passed as QString::number(wideFile).
    return tag;
}

// Returns the first node, in walk order across the top-level subtrees, that has a parent and is
// not a group, or nullptr if there is none. The !found test keeps the first match, and the lambda
// returns false once it is found.
CountNode *FirstItemInGroup(TDBTreeView *tree)
{
    CountNode *found = nullptr;
    for (CountNode *top : tree->countTree().topLevel())
        TDBTreeView::WalkSubtree(top, 0, [&](CountNode *node, int) {
            if (!found && node->parent && node->info.type != "G")
                found = node;
            return !found;
        });
    return found;
}

// QLineEdit::setText does not emit textEdited, which fires only on user edits, so it is emitted
// here by hand to make the page react as if the name had been typed.
void TypeName(QLineEdit *edit, const QString &name)
{
    edit->setText(name);
    emit edit->textEdited(name);
}

// A group of 1,000 transactions, each referencing two files, at the top
// of the large count.
int AddLinkedGroup(Database &db, int countId)
{
    // This reads the same highest transaction tag as AddWidelyLinkedFile, because that function
    // only wrote to CFiles. With a highest tag of 40,000, the file is 41,000, the group 45,000 and
    // its members 45,001 to 46,000.
    const int group = db.scalar("SELECT MAX(Tag) FROM CTrans").toInt() + 5000;
    // A count with fewer than two files gives each member fewer links than the two the printed
    // figures assume.
    QSqlQuery files = db.exec("SELECT Tag FROM CFiles WHERE Count_Id = ? LIMIT 2", {countId});
    QList<int> fileTags;
    while (files.next())
        fileTags << files.value(0).toInt();
    // The group, its members and their links are committed together at tx.commit().
    Transaction tx(db);
    // The group row has type G and owner tag 0.
    db.exec("INSERT INTO CTrans (Count_Id, Tag, Description, FP_Val, Complexity, Type, Change_Type, Owner_Tag, "
            "Input_Det_Count, Input_File_Count, Output_Det_Count, Output_File_Count, Memo) "
            "VALUES (?, ?, 'Linked group', 0, '0', 'G', 'A', 0, 0, 0, 0, 0, ' ')",
            {countId, group});
    // Each member row is owned by the group and carries an input file count of 2, matching its two
    // links. It is prepared once and bound again for each member.
    QSqlQuery trans = db.prepare("INSERT INTO CTrans VALUES (?, ?, ?, 4, '2', 'I', 'A', ?, 10, 2, 0, 0, ' ')");
    QSqlQuery link = db.prepare("INSERT INTO CFilesLink VALUES (?, ?, ?, 'I', ' ')");
    for (int i = 1; i <= 1000; ++i) {
        for (const QVariant &v : QVariantList{countId, group + i, QStringLiteral("Linked %1").arg(i), group})
            trans.addBindValue(v);
        Database::execPrepared(trans);
        // One input link is written per file. Two files give 2,000 links, which with the 1,000
        // members and the group make the 3,001 rows named in the undo line.
        for (int f : fileTags) {
            for (const QVariant &v : QVariantList{countId, f, group + i})
                link.addBindValue(v);
            Database::execPrepared(link);
        }
    }
    tx.commit();
    return group;
}

// The vectors get one entry per round. The file and paste figures are single values because those
// steps run once.
struct Timings
{
    std::vector<double> insert, edit, remove, summary;
    double fileDelete = 0;
    // The number of changes the file delete made, beyond the one taken as the file's own.
    int recounted = 0;
    double fileDeleteUndo = 0, fileDeleteRedo = 0;
    double paste = 0, pasteUndo = 0, pasteRedo = 0;
};

// Undo and redo as the Edit menu runs them, each with what the window then
// shows (trees, panels, summary).
void TimeUndoRedo(TMainForm &editor, double &undo, double &redo)
{
    undo = Time([&] { editor.commands().action(C::Undo)->trigger(); });
    redo = Time([&] { editor.commands().action(C::Redo)->trigger(); });
}

// The insert's id is saved before the selection moves, so that the delete can find the inserted
// node again.
void EditOnce(TMainForm &editor, int round, int wideFile, Timings &t)
{
    TTransPage *page = editor.transPage();
    TDBTreeView *tree = page->tree();
    editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
    tree->SelectNode(FirstItemInGroup(tree));

    // Each step ends with what the window shows after it: the tree, the
    // panel, and the count's summary.
    t.insert.push_back(Time([&] {
        editor.commands().action(C::MenuInsertTrans)->trigger();
        TypeName(page->nameEdit(), QStringLiteral("Benchmark transaction %1").arg(round));
        page->okButton()->click();
        editor.RefreshSummary();
    }));
    const QString inserted = tree->ActiveId();
    tree->SelectNode(FirstItemInGroup(tree));
    t.edit.push_back(Time([&] {
        TypeName(page->nameEdit(), QStringLiteral("Edited transaction %1").arg(round));
        // Even rounds click button 2 and odd rounds button 1, so consecutive rounds set different
        // types.
        page->typeGroup()->button(round % 2 == 0 ? 2 : 1)->click();
        page->okButton()->click();
        editor.RefreshSummary();
    }));
    tree->SelectNode(tree->FindNodeById(inserted));
    t.remove.push_back(Time([&] {
        editor.commands().action(C::ToolDeleteTrans)->trigger();
        editor.RefreshSummary();
    }));
    // This is timed apart from the steps, so the summary's share of each step can be seen.
    t.summary.push_back(Time([&] { editor.RefreshSummary(); }));

    // Only the first round deletes the file. After the redo below it is deleted again, so later
    // rounds would find no node for it.
    if (round == 0) {
        editor.pageControl()->setCurrentIndex(TMainForm::FilesPage);
        TDBTreeView *files = editor.filesPage()->tree();
        files->SelectNode(files->FindNodeById(QString::number(wideFile)));
        const int before = editor.appState().changeCount;
        t.fileDelete = Time([&] {
            editor.commands().action(C::ToolDeleteFile)->trigger();
            editor.RefreshSummary();
        });
        // For example, a change count of 5 before and 1,006 after reports 1,000 recounted.
        t.recounted = editor.appState().changeCount - before - 1;
        TimeUndoRedo(editor, t.fileDeleteUndo, t.fileDeleteRedo);
    }
}

void PasteLinkedGroup(TMainForm &editor, int group, Timings &t)
{
    editor.pageControl()->setCurrentIndex(TMainForm::TransactionsPage);
    TDBTreeView *tree = editor.transPage()->tree();
    tree->setFocus();
    tree->SelectNode(tree->FindNodeById(QString::number(group)));
    // The copy is not timed. Only the paste with its summary, and then its undo and redo, are
    // measured.
    editor.commands().action(C::MenuCopy)->trigger();
    t.paste = Time([&] {
        editor.commands().action(C::MenuPaste)->trigger();
        editor.RefreshSummary();
    });
    TimeUndoRedo(editor, t.pasteUndo, t.pasteRedo);
}

} // namespace

int main(int argc, char **argv)
{
    // This comes before QApplication is built, because the Qt platform is chosen at that point.
    bench::PreferOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const int rounds = bench::ParseRounds(parser, app, QStringLiteral("10"));

    bench::Workspace work;
    DataModule &dm = work.dm;
    bench::AnsweringDialogs &dialogs = work.dialogs;
    bench::DatabaseShape shape = bench::DatabaseShape::withLarge(bench::Scale(parser));
    shape.otherCounts = 10;
    const int large = bench::FillDatabase(dm.database(), shape);
    // The file is added before the group. Both tags derive from the same highest transaction tag,
    // so the group's tag lies 4,000 above the file's.
    const int wideFile = AddWidelyLinkedFile(dm.database(), large);
    const int linkedGroup = AddLinkedGroup(dm.database(), large);
    // The +1 and +1000 are the widely linked file and its links. The group's links are not
    // included in this line.
    out << "Count of " << shape.large.transactions << " transactions, " << shape.large.groups << " groups, "
        << shape.large.files + 1 << " files, " << shape.large.links + 1000 << " links" << Qt::endl;
    dm.openCatalogueCursor();

    TMainForm editor(dm);
    editor.setLoadPause(0);
    bench::OpenSaved(dm.state(), large);

    Timings t;
    // The timed work waits for LoadFinished, and singleShot(0) defers it until the finished load
    // step has returned.
    QObject::connect(&editor, &TMainForm::LoadFinished, &editor, [&] {
        QTimer::singleShot(0, &editor, [&] {
            for (int round = 0; round < rounds; ++round)
                EditOnce(editor, round, wideFile, t);
            PasteLinkedGroup(editor, linkedGroup, t);
            editor.hide();
        });
    });
    editor.RunModal();

    out << "Each step with its tree, panel and summary updates (" << rounds << " rounds):" << Qt::endl;
    out << "  insert a transaction:  " << Spread(t.insert) << Qt::endl;
    out << "  edit a transaction:    " << Spread(t.edit) << Qt::endl;
    out << "  delete a transaction:  " << Spread(t.remove) << Qt::endl;
    out << "  the summary alone:     " << Spread(t.summary) << Qt::endl;
    out << "Deleting a file linked to 1,000 transactions: " << QString::number(t.fileDelete, 'f', 1) << " ms ("
        << t.recounted << " transactions recounted)" << Qt::endl;
    out << "  undo: " << QString::number(t.fileDeleteUndo, 'f', 1) << " ms, redo: "
        << QString::number(t.fileDeleteRedo, 'f', 1) << " ms" << Qt::endl;
    out << "Pasting a copy of a group of 1,000 transactions with 2,000 links: " << QString::number(t.paste, 'f', 1)
        << " ms" << Qt::endl;
    out << "  undo (its 3,001 rows go): " << QString::number(t.pasteUndo, 'f', 1)
        << " ms, redo (they come back): " << QString::number(t.pasteRedo, 'f', 1) << " ms" << Qt::endl;
    out << "Message boxes answered: " << dialogs.messages << Qt::endl;
    return 0;
}
