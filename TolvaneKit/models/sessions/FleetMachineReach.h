#pragma once
// One machine's reachability in the fleet session search answer ("machines").
// Kept beside the search answer that decodes it; the reach lines
// (MachineReachLine) and offline hides (OfflineMachineHides) read it.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct FleetMachineReach {
    std::optional<QString> machine;
    std::optional<QString> label;
    /// "offline", "slow", "ok" or another text.
    QString state;
    /// Milliseconds, may have a fraction.
    std::optional<double> elapsedMs;
    std::optional<QString> since;

    /// Strict: "state" required text; the others optional of their type.
    static FleetMachineReach fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    bool operator==(const FleetMachineReach&) const = default;
};

} // namespace tolvane
