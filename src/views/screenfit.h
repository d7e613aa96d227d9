#pragma once

#include <QScreen>
#include <QWidget>

namespace qm {

// A window opens at the size it prefers, but never larger than the screen it
// is on (a small screen or a large scale factor): its edges would otherwise
// lie beyond the screen's, out of reach.
inline void ResizeWithinScreen(QWidget &window, QSize preferred)
{
    if (const QScreen *screen = window.screen())
        preferred = preferred.boundedTo(screen->availableGeometry().size());
    window.resize(preferred);
}

} // namespace qm
