#pragma once

#include <QWidget>

namespace qm {

// A dialog of this program blocks only the window it belongs to, and that
// window's owners, while it runs: never the help window or another
// top-level window. One with no owner stays modal to the whole program, as
// there is no window of its own to block.
inline void MakeWindowModal(QWidget &dialog)
{
    if (dialog.parentWidget())
        dialog.setWindowModality(Qt::WindowModal);
}

} // namespace qm
