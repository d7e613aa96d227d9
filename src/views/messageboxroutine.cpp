/*
 * Wraps another dialog service so that each dialog runs with the registered dock panels released
 * from the always-on-top layer. Every method makes a PanelsLowered guard, which releases the
 * panels when created and restores them when destroyed, so they come back however the call ends.
 * Panels are held by QPointer, so one destroyed after being added is skipped.
 */
#include "views/messageboxroutine.h"

#include "views/dockpanel.h"

namespace qm {

void MessageBoxRoutine::ReleasePanels()
{
    // A panel deleted since addPanel reads as null here and is passed over.
    for (const QPointer<TDockPanel> &panel : m_panels)
        if (panel)
            panel->ReleaseStayOnTop();
}

void MessageBoxRoutine::RestorePanels()
{
    for (const QPointer<TDockPanel> &panel : m_panels)
        if (panel)
            panel->RestoreStayOnTop();
}

MessageAnswer MessageBoxRoutine::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    PanelsLowered lowered(*this);
    // The guard is destroyed after the wrapped call has returned its answer, so the panels rise
    // again only once the dialog has closed.
    return m_dialogs.message(kind, text, buttons);
}

QString MessageBoxRoutine::chooseDirectory(const QString &caption, const QString &start, DirectoryMode mode)
{
    PanelsLowered lowered(*this);
    return m_dialogs.chooseDirectory(caption, start, mode);
}

QString MessageBoxRoutine::askOpenFile(const FileDialogRequest &request)
{
    PanelsLowered lowered(*this);
    return m_dialogs.openFile(request);
}

QString MessageBoxRoutine::askSaveFile(const FileDialogRequest &request)
{
    PanelsLowered lowered(*this);
    return m_dialogs.saveFile(request);
}

bool MessageBoxRoutine::printDialog(QPrinter &printer)
{
    PanelsLowered lowered(*this);
    return m_dialogs.printDialog(printer);
}

bool MessageBoxRoutine::pageSetupDialog(QPrinter &printer)
{
    PanelsLowered lowered(*this);
    return m_dialogs.pageSetupDialog(printer);
}

QString MessageBoxRoutine::askText(const QString &caption, const QString &label, const QString &initial, bool secret)
{
    PanelsLowered lowered(*this);
    return m_dialogs.askText(caption, label, initial, secret);
}

} // namespace qm
