#pragma once
// Body of POST "/api/agent/run": one prompt for one CLI on one machine.

#include "TolvaneKit/core/Json.h"

#include <optional>

namespace tolvane {

struct AgentRunRequest {
    QString machine;
    /// The CLI key (`CLIKind::rawValue`); the body carries it as plain text.
    QString cli;
    QString prompt;
    std::optional<QString> cwd;
    std::optional<qint64> timeoutMs;

    /// Members "machine", "cli", "prompt", then "cwd" and "timeoutMs" only
    /// when present.
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }
    QByteArray toJsonBytes() const { return toWriter().toOrderedBytes(); }
};

} // namespace tolvane
