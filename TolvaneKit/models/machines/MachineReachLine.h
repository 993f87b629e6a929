#pragma once
// One line under the session list for a machine that the fleet search found
// offline or slow, made from the search answer's reach map.

#include "TolvaneKit/models/sessions/FleetMachineReach.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct MachineReachLine {
    /// The machine's raw key (the key of the reach map); also the line's id.
    QString owner;
    /// True for a slow machine, false for an offline one.
    bool slow = false;
    /// When the state began.
    QDateTime since;

    /// How long an offline line waits before it counts as offline.
    static constexpr qint64 offlineAfterMs = 60'000;

    const QString& id() const { return owner; }
    /// Not slow, and more than `offlineAfterMs` passed from `since` to `now`.
    bool isOffline(const QDateTime& now) const;

    /// One line per key whose state is "offline" or "slow", in ascending key
    /// order; machines the owner disconnected (`disconnected`: their raw keys,
    /// read by the caller from the registry) give none ("server" is never
    /// filtered). `since` is `now` less a non-negative "elapsedMs".
    static QList<MachineReachLine> lines(const std::optional<QMap<QString, FleetMachineReach>>& machines,
                                         const QDateTime& now, const QSet<QString>& disconnected);

    friend bool operator==(const MachineReachLine&, const MachineReachLine&) = default;
};

} // namespace tolvane
