// "Export &Data...": the open count, edits and all, as interchange text.

#include "editor/mainform.h"

#include "analysis/countsummary.h"
#include "interchange/ui/exportform.h"
#include "store/cursor.h"
#include "store/workingcopy.h"
#include "views/cursorguard.h"

namespace qm {

void TMainForm::ExportData()
{
    // Until the trees are built the total box has nothing to show.
    if (m_pendingStep != LoadStep::None)
        return;
    // The export reads the working tables: a pending edit is stored first,
    // as saving does, and one that is refused stops the export.
    const bool countEdited = countTbl().isOpen() && countTbl().isEditing();
    if (!PostPendingEdits())
        return;
    if (countEdited)
        m_summary->MarkVafStale();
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

} // namespace qm
