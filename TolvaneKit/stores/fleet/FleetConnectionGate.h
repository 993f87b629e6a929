#pragma once
// Which connection failures of the fleet store the owner sees: one failure
// policy per request family ("fleet:health", "fleet:serverCatalog",
// "fleet:search", "machine:<id>"). A first failure is hidden; one 8 s or more
// later is shown as "Couldn't reach <subject>: …"; a sign-in failure or a
// time-out ("<subject> didn't answer in 15 s.") shows at once; a
// cancellation changes nothing. Every shown failure goes to the throttled
// reporter. Main thread.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/rail/RailErrorPolicy.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QMap>

#include <exception>
#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class RailConnectionErrorReporter;

class FleetConnectionGate {
public:
    static constexpr double requestBudgetSeconds = 15.0;
    static inline const QString healthKey = QStringLiteral("fleet:health");
    static inline const QString serverCatalogKey = QStringLiteral("fleet:serverCatalog");
    static inline const QString searchKey = QStringLiteral("fleet:search");
    static QString machineKey(const MachineID& machine) { return QStringLiteral("machine:") + machine.rawValue; }

    struct Parts {
        Clock* clock = nullptr;
        /// Sends shown failures; none sends nothing.
        RailConnectionErrorReporter* reporter = nullptr;
        APIClient client;
        /// The owner's name of a machine ("server" for the home server).
        std::function<QString(const MachineID&)> displayName;
        /// "foreground" once the first pass ended, else "launching".
        std::function<bool()> launched;
        /// Uptime at which the store was made.
        qint64 createdAt = 0;
    };

    explicit FleetConnectionGate(Parts parts);

    /// Records the outcome of one request (`error` null: it succeeded) and
    /// returns the text to show for the key now.
    std::optional<QString> gate(std::exception_ptr error, const QString& policyID, const QString& endpoint,
                                std::optional<MachineID> machine, qint64 sinceUptimeMs);

    const QMap<QString, RailErrorPolicy>& policies() const { return m_policies; }
    /// The shown texts of health, server catalog and search, in that order,
    /// without repeats, joined with " · "; none when nothing is shown.
    std::optional<QString> railNotice() const;
    std::optional<QString> machineNotice(const MachineID& machine) const;

private:
    Parts m_parts;
    QMap<QString, RailErrorPolicy> m_policies;
};

} // namespace tolvane
