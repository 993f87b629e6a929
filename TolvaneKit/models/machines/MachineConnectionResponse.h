#pragma once
// The answer of POST "/api/home/machines/<key>/connection". Read only.

#include "TolvaneKit/models/machines/MachineConnectionState.h"

#include <optional>

namespace tolvane {

struct MachineConnectionResponse {
    bool ok = false;
    /// The machine's state after the change.
    std::optional<MachineConnectionState> machine;
    /// The server's reason when it did not apply the change.
    std::optional<QString> error;

    /// "ok" required; "machine" may be missing or null, but a present object
    /// that does not read fails the answer; "error" may be missing or null.
    static MachineConnectionResponse fromJson(const QJsonValue& value, const QString& path);

    friend bool operator==(const MachineConnectionResponse&, const MachineConnectionResponse&) = default;
};

} // namespace tolvane
