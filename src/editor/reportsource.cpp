#include "editor/reportsource.h"

#include "analysis/countreport.h"
#include "analysis/summarylistview.h"
#include "editor/countpage.h"
#include "editor/filespage.h"
#include "editor/mainform.h"
#include "editor/transpage.h"
#include "pictures/editoricons.h"
#include "store/appstate.h"
#include "store/cursor.h"

namespace qm {

CountReportRequest EditorReportRequest(TMainForm &editor)
{
    const AppState &state = editor.appState();
    CountReportRequest request;
    request.countId = state.currentCountId;
    request.caption = editor.windowTitle();
    // The count page holds its edits until they are confirmed: the report
    // shows them, the factor line stays the stored row's.
    if (TableCursor &count = editor.countTbl(); count.isOpen() && !count.isEmpty()) {
        HeldCountRow held;
        held.countType = count.text(QStringLiteral("Type"));
        held.description = count.text(QStringLiteral("Description"));
        held.system = count.text(QStringLiteral("System"));
        held.notes = count.text(QStringLiteral("Notes"));
        for (int i = 0; i < CharacteristicCount; ++i)
            held.characteristics[size_t(i)] = count.value(QStringLiteral("VAF_%1").arg(i + 1)).toInt();
        request.held = held;
    }
    request.mode = SummaryModeFrom(state.summaryMode);
    request.level = SummaryLevelFrom(state.summaryLevel);
    // The list keeps its sort across refills of the same mode.
    if (const TSummaryListView *list = editor.countPage()->summaryList(); list && list->mode() == request.mode) {
        request.sortColumn = list->sortColumn();
        request.sortOrder = list->sortOrder();
    }
    request.filterActive = state.filterActive;
    request.transCondition = editor.transPage()->itemSource().conditionLine();
    request.fileCondition = editor.filesPage()->itemSource().conditionLine();
    return request;
}

report::CountReportData ReportDataFromEditor(TMainForm &editor, Database &db, bool *abandoned)
{
    report::CountReportData data = CountReportDataOf(db, EditorReportRequest(editor), abandoned);
    data.transPictures = TransTreeImages();
    data.filePictures = FileTreeImages();
    return data;
}

} // namespace qm
