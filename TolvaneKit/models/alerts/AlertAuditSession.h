#pragma once
// The session an alert was about. Every field is optional and read
// tolerantly (a wrong type reads as absent).

#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct AlertAuditSession {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> title;

    /// Throws JsonError only when `value` is not an object.
    static AlertAuditSession fromJson(const QJsonValue& value, const QString& path);
    /// "Machine · CLI": the machine's name from `machines` (the id itself when
    /// unknown), the CLI's display name; the parts that are not empty joined
    /// by " · ".
    QString machineAndCLI(const QMap<QString, QString>& machines) const;
    /// The same over the process-wide machine registry (defined with the stores).
    QString machineAndCLI() const;
    bool operator==(const AlertAuditSession&) const = default;
};

namespace AlertAuditNames {
/// "claude" -> "Claude", "codex" -> "Codex", "gemini" -> "Gemini",
/// "opencode" -> "OpenCode"; any other key capitalised word by word.
QString cliName(const QString& cli);
} // namespace AlertAuditNames

} // namespace tolvane
