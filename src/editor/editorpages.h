#pragma once

class QTabWidget;
class QWidget;

namespace qm {

class TCountPage;
class TFilesPage;
class TTransPage;

// The editor window's pages, for the helpers that work on them. Which page
// is shown is asked of the tabs, by widget, not of the window.
struct EditorPages
{
    QWidget *window = nullptr;
    QTabWidget *tabs = nullptr;
    TCountPage *count = nullptr;
    TFilesPage *files = nullptr;
    TTransPage *trans = nullptr;
};

} // namespace qm
