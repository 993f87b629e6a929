#pragma once
// The reply of "/api/home/trigger" (and of the transfer-resume route), and the
// one rule by which every sender of a trigger request accepts or refuses it.

#include "TolvaneKit/models/sessionactions/TriggerRequest.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct TriggerResponse {
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<QString> message;
    /// The echoed identity, as plain texts compared with the raw values sent.
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    /// The server confirms the session now runs in a fresh live runtime.
    std::optional<bool> liveRuntime;

    /// Every key may be missing or null (no defaults); a present key of the
    /// wrong JSON type fails the whole reply.
    static TriggerResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const TriggerResponse&) const = default;
};

namespace TriggerAcceptance {

/// The refusal text of `response` to `request`, or none when it is accepted:
/// `ok` not true refuses with `error`, else `message`, else "trigger refused";
/// a resume with an id also needs `liveRuntime` true and the exact id,
/// machine and CLI echoed, else the resume refusal text.
std::optional<QString> refusal(const TriggerRequest& request, const TriggerResponse& response);
/// "Resume refused: owner did not confirm fresh live runtime for session <id>."
QString resumeRefusal(const QString& id);
/// Returns `response` when accepted; otherwise throws the refusal as
/// `APIError::transport`.
TriggerResponse accept(const TriggerRequest& request, TriggerResponse response);

} // namespace TriggerAcceptance
} // namespace tolvane
