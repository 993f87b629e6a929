#pragma once
// An approval card as the home server keeps it: a tool that changes one
// exact session, waiting for the owner to approve and run it or deny it.
// Read strictly; every text kept exactly as sent (no timestamp is parsed).

#include "TolvaneKit/models/supervisor/SupervisorActionArgs.h"
#include "TolvaneKit/models/supervisor/SupervisorSession.h"

#include <optional>

namespace tolvane {

struct SupervisorApprovalCard {
    QString id;
    QString tool;
    SupervisorSession session;
    QString actor;
    QString detail;
    SupervisorActionArgs args;
    QString createdAt;
    std::optional<QString> approvedAt;
    std::optional<QString> approvedBy;
    std::optional<QString> consumedAt;
    std::optional<QString> deniedAt;
    /// Required on every card, also on cards never denied.
    QString denialReason;
    std::optional<QString> title;

    /// Neither carried out nor denied (an approved card not yet run is).
    bool isActionable() const { return !consumedAt && !deniedAt; }
    bool isFinished() const { return !isActionable(); }

    /// Strict: a missing required key or a wrong-typed value fails the card;
    /// optional keys missing or null are absent.
    static SupervisorApprovalCard fromJson(const QJsonValue& value, const QString& path = {});
    /// Required members, then the present optional ones, in field order.
    QJsonObject toJson() const;

    friend bool operator==(const SupervisorApprovalCard&, const SupervisorApprovalCard&) = default;
};

} // namespace tolvane
