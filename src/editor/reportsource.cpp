/*
 * Gathers what the count report needs from the editor. The request takes the current count id, the
 * window title as its caption, the count row's fields as the count page holds them, the summary
 * mode and level, the list's sort when it shows the same mode, and the filter with both trees'
 * condition lines. ReportDataFromEditor passes that request to CountReportDataOf and adds the tree
 * pictures.
 */
#include "editor/reportsource.h"

#include "analysis/countreport.h"
#include "analysis/summarylistview.h"
#include "editor/countpage.h"
#include "editor/filespage.h"
#include "editor/transpage.h"
#include "model/editingsession.h"
#include "pictures/editoricons.h"
#include "store/appstate.h"
#include "store/cursor.h"

#include <QWidget>

namespace qm {

CountReportRequest EditorReportRequest(EditingSession &session, const EditorPages &pages)
{
    const AppState &state = session.appState();
    CountReportRequest request;
    request.countId = state.currentCountId;
    request.caption = pages.window->windowTitle();
    // The count page holds its edits until they are confirmed: the report
    // shows them, the factor line stays the stored row's.
    if (TableCursor &count = session.countTbl(); count.isOpen() && !count.isEmpty()) {
        HeldCountRow held;
        held.countType = count.text(QStringLiteral("Type"));
        held.description = count.text(QStringLiteral("Description"));
        held.system = count.text(QStringLiteral("System"));
        held.notes = count.text(QStringLiteral("Notes"));
        // Field names count from one: for i = 0 the field read is "VAF_1".
        for (int i = 0; i < CharacteristicCount; ++i)
            held.characteristics[size_t(i)] = count.value(QStringLiteral("VAF_%1").arg(i + 1)).toInt();
        request.held = held;
    }
    request.mode = SummaryModeFrom(state.summaryMode);
    request.level = SummaryLevelFrom(state.summaryLevel);
    // The list keeps its sort across refills of the same mode.
    if (const TSummaryListView *list = pages.count->summaryList(); list && list->mode() == request.mode) {
        request.sortColumn = list->sortColumn();
        request.sortOrder = list->sortOrder();
    }
    request.filterActive = state.filterActive;
    request.transCondition = pages.trans->itemSource().conditionLine();
    request.fileCondition = pages.files->itemSource().conditionLine();
    return request;
}

report::CountReportData ReportDataFromEditor(EditingSession &session, const EditorPages &pages, bool *abandoned)
{
    // abandoned is passed through unchanged and may be null.
    report::CountReportData data = CountReportDataOf(session.database(), EditorReportRequest(session, pages), abandoned);
    data.transPictures = TransTreeImages();
    data.filePictures = FileTreeImages();
    return data;
}

} // namespace qm
