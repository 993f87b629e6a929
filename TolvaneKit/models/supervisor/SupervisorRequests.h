#pragma once
// The request bodies of the supervisor routes that name one exact session:
// the hand-off preflight, an approval card request, the approval and the
// run. Written only, members in the order the server reads them.

#include "TolvaneKit/models/supervisor/SupervisorActionArgs.h"
#include "TolvaneKit/models/supervisor/SupervisorSession.h"

#include <QtCore/QByteArray>

#include <optional>

namespace tolvane {

struct SupervisorPreflightRequest {
    SupervisorSession session;
    std::optional<QString> targetCLI;
    /// {"session", "targetCli" (only when given)}.
    QByteArray toJsonBytes() const;
};

struct SupervisorApprovalRequest {
    QString tool;
    SupervisorSession session;
    SupervisorActionArgs args;
    /// {"tool", "session", "args"}.
    QByteArray toJsonBytes() const;
};

struct SupervisorApproveRequest {
    QString approvalID;
    QString tool;
    SupervisorSession session;
    /// {"tool", "session", "approvalId"}.
    QByteArray toJsonBytes() const;
};

struct SupervisorExecuteRequest {
    QString tool;
    SupervisorSession session;
    QString approvalID;
    SupervisorActionArgs args;
    /// {"tool", "session", "args", "approvalId"}.
    QByteArray toJsonBytes() const;
};

struct SupervisorDenyRequest {
    QString approvalID;
    QString tool;
    SupervisorSession session;
    std::optional<QString> reason;
    /// {"tool", "session", "reason" (only when given), "approvalId"}.
    QByteArray toJsonBytes() const;
};

} // namespace tolvane
