#pragma once

#include "analysis/countreport.h"
#include "editor/editorpages.h"

namespace qm {

class EditingSession;

// What only the editor knows of the report: its caption, the count row as
// the count page holds it, the summary mode, level and list order shown, and
// its filter.
CountReportRequest EditorReportRequest(EditingSession &session, const EditorPages &pages);

// What the count report prints for the open count: the trees and figures
// from the working tables (the trees show what is stored), the count row as
// held.
report::CountReportData ReportDataFromEditor(EditingSession &session, const EditorPages &pages,
                                             bool *abandoned = nullptr);

} // namespace qm
