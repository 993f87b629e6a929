#pragma once
// The desktop's own records (beside the kit's) of its agent and machine calls: the machine key of a
// call and the answer of a headless agent run ("/api/agent/run").

#include <QtCore/QHashFunctions>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane::FleetAPI {

/// The machine key of a desktop call; "server" is the home server itself.
struct FleetMachine {
    QString rawValue;
    static FleetMachine server() { return FleetMachine{QStringLiteral("server")}; }
    friend bool operator==(const FleetMachine&, const FleetMachine&) = default;
};

inline size_t qHash(const FleetMachine& machine, size_t seed = 0) { return qHash(machine.rawValue, seed); }

struct AgentRunResult {
    struct Usage {
        std::optional<qint64> inputTokens;
        std::optional<qint64> outputTokens;
        std::optional<qint64> cacheReadTokens;
        static Usage fromJson(const QJsonValue& value, const QString& path);
        friend bool operator==(const Usage&, const Usage&) = default;
    };

    bool ok = false;
    std::optional<QString> machine;
    std::optional<QString> text;
    std::optional<QString> error;
    std::optional<bool> timedOut;
    std::optional<Usage> usage;

    /// "ok" required; every other member optional (null counts as absent).
    static AgentRunResult fromJson(const QJsonValue& value, const QString& path);
    friend bool operator==(const AgentRunResult&, const AgentRunResult&) = default;
};

} // namespace tolvane::FleetAPI
