#pragma once
// Answer of POST "/api/agent/run".

#include "TolvaneKit/models/cli/AgentRunUsage.h"

namespace tolvane {

struct AgentRunResult {
    bool ok = false;
    std::optional<QString> machine;
    std::optional<QString> text;
    std::optional<QString> error;
    std::optional<AgentRunUsage> usage;
    std::optional<qint64> elapsedMs;

    /// Strict: "ok" required; a value of the wrong type fails the result.
    static AgentRunResult fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace tolvane
