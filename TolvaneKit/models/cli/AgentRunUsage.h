#pragma once
// Token usage of a one-shot agent run.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct AgentRunUsage {
    std::optional<qint64> outputTokens;
    std::optional<qint64> inputTokens;

    /// Strict types; both counts optional.
    static AgentRunUsage fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
