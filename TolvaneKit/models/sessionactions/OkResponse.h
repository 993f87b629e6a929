#pragma once
// The small reply several simple operations decode: stopping a turn, the
// continuity posts, OpenCode controls, kill and rename.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct OkResponse {
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<QString> message;
    /// Whether the running turn was stopped; read only when stopping a turn.
    std::optional<bool> stopped;

    /// Every key may be missing or null (no defaults); a present key of the
    /// wrong JSON type fails the whole reply.
    static OkResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// Stopping a turn: the failure text when `ok` is not true (`error`, else
    /// `message`, else "The session did not stop."); none on success.
    std::optional<QString> stopFailure() const;
    /// Stopping a turn that succeeded: "Stopped" unless `stopped` is false.
    std::optional<QString> stopNotice() const;

    bool operator==(const OkResponse&) const = default;
};

} // namespace tolvane
