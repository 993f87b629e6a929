#pragma once
// The answer of POST "/api/home/machines/<key>/reconnect". Read only.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct MachineReconnectResult {
    /// The server ran the request.
    bool ok = false;
    /// "online" (connected again), "restarting" (a reconnect is under way);
    /// any other value or none means not connected.
    std::optional<QString> state;
    /// The server's explanation of the state.
    std::optional<QString> reason;
    /// The server's reason when it did not run the request.
    std::optional<QString> error;

    /// "ok" required; the rest may be missing or null.
    static MachineReconnectResult fromJson(const QJsonValue& value, const QString& path);

    friend bool operator==(const MachineReconnectResult&, const MachineReconnectResult&) = default;
};

} // namespace tolvane
