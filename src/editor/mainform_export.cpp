// "Export &Data...": the open count, edits and all, as interchange text;
// "Export &Workbook...": the same count as an .xlsx workbook.

#include "editor/mainform.h"

#include "analysis/countsummary.h"
#include "analysis/countworkbook.h"
#include "interchange/ui/exportform.h"
#include "store/appstate.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/workingcopy.h"
#include "views/cursorguard.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

// Both exports read the working tables: a pending edit is stored first, as
// saving does, and one that is refused stops the export. Until the trees
// are built there is nothing to export.
bool TMainForm::PostEditsForExport()
{
    if (m_pendingStep != LoadStep::None)
        return false;
    const bool countEdited = countTbl().isOpen() && countTbl().isEditing();
    if (!PostPendingEdits())
        return false;
    if (countEdited)
        m_summary->MarkVafStale();
    return true;
}

void TMainForm::ExportData()
{
    if (!PostEditsForExport())
        return;
    {
        // The figures on screen follow the stored edit, as the COUNT line does.
        WaitCursor busy;
        m_summary->RefreshSummary();
    }
    MessageBoxRoutine::PanelsLowered lowered(m_messages);
    // The whole count's total, as the rows exported give it, even while a
    // filter narrows the total box.
    m_exportForm->Execute(m_wc.WorkingTotal().value_or(0));
}

QString TMainForm::AskWorkbookFileName()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Workbook");
    request.purpose = QStringLiteral("workbook");
    // Empty at first: the folder last used for workbooks, kept in the
    // settings, is then offered.
    request.directory = m_workbookDirectory;
    request.fileName = WorkbookFileName(countTbl().isOpen() ? countTbl().text(QStringLiteral("Description")) : QString());
    request.filters = {QStringLiteral("Excel Workbook (*.xlsx)"), QStringLiteral("All Files (*)")};
    request.defaultSuffix = QStringLiteral("xlsx");
    QString path = m_messages.saveFile(request);
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    m_workbookDirectory = QFileInfo(path).absolutePath();
    return path;
}

void TMainForm::ExportWorkbook()
{
    // As Export Data: the workbook holds what the editor shows, saved or
    // not, and the whole count even while a filter narrows the trees.
    if (!PostEditsForExport())
        return;
    MessageBoxRoutine::PanelsLowered lowered(m_messages);
    const QString path = AskWorkbookFileName();
    if (path.isEmpty())
        return;
    WorkbookOutcome outcome;
    {
        WaitCursor busy;
        SetStatusText(QStringLiteral("Exporting workbook..."));
        outcome = ExportCountWorkbook(m_db, m_state.currentCountId, CountTables::Working, path, m_db.directory());
        SetStatusText(QString());
    }
    if (!outcome.written())
        m_messages.message(MessageKind::Error,
                           QStringLiteral("The workbook was not exported to %1.\n%2\nThe file was left as it was.")
                               .arg(QDir::toNativeSeparators(path), outcome.message),
                           MessageButtons::Ok);
}

} // namespace qm
