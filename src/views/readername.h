#pragma once

#include <QString>
#include <QWidget>

namespace qm {

// The name a screen reader announces for a field, taken from the caption
// shown beside it: "&Name:" is read as "Name". Fields without a label of
// their own would otherwise be announced by their value or their box.
inline void NameForReaders(QWidget *field, QString caption)
{
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    field->setAccessibleName(caption.trimmed());
}

} // namespace qm
