#pragma once
// Asks for the rename of one OpenCode conversation, or the deletion of its
// saved copy: the sheet's input and its presentation identity.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

namespace tolvane {

struct MacOpenCodeManagementRequest {
    enum class Operation { rename, deleteSaved };

    SessionAccessTarget target;
    Operation operation = Operation::rename;
    /// The session is running now.
    bool isLive = false;

    /// "rename" or "delete".
    static QString rawValue(Operation operation)
    {
        return operation == Operation::rename ? QStringLiteral("rename") : QStringLiteral("delete");
    }
    /// machine|cli|id + "|" + the operation's raw value (`isLive` takes no part).
    QString id() const { return target.id() + QLatin1Char('|') + rawValue(operation); }
    bool operator==(const MacOpenCodeManagementRequest&) const = default;
};

} // namespace tolvane
