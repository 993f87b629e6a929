#pragma once
// The server's answer to a kill.
//
// Answer shape: {"ok": bool, "machine"?: text, "cli"?: text, "id"?: text,
// "name"?: text, "preservedHistory"?: bool, "error"?: text, "code"?: text}.

#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionKillRequest;

struct SessionKillResponse {
    bool ok = false;
    std::optional<MachineID> machine;
    std::optional<CLIKind> cli;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<bool> preservedHistory;
    std::optional<QString> error;
    std::optional<QString> code;

    /// "ok" required; the others may be missing or null, else of their type
    /// (a non-text "machine" gives the empty key).
    static SessionKillResponse fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// Whether the answer confirms the kill of exactly this request: it
    /// echoes the request's machine, CLI and id and says the resumable
    /// history was kept. (`ok` and the HTTP status are judged before.)
    bool confirms(const SessionKillRequest& request) const;
};

} // namespace tolvane
