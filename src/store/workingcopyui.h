#pragma once

#include "store/dialogservice.h"

#include <QString>
#include <optional>

namespace qm {

// The questions only a user can answer while a count is derived: the
// editor implements them with its message box routine and name dialog.
class WorkingCopyUi
{
public:
    virtual ~WorkingCopyUi() = default;

    virtual MessageAnswer message(MessageKind kind, const QString &text, MessageButtons buttons) = 0;
    // "Enter New Count Name"; empty when the user cancelled.
    virtual std::optional<QString> askNewCountName() = 0;
};

} // namespace qm
