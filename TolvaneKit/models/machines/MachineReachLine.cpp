/*
 * Turns the reach map of a fleet search into lines for offline and slow machines. lines counts
 * back from the `now` it is given to find when a state began; isOffline compares that moment with
 * a later `now`, so a line can come to count as offline without another search.
 */
#include "TolvaneKit/models/machines/MachineReachLine.h"

#include "TolvaneKit/models/MachineID.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

/// A reported elapsed time as whole milliseconds; beyond a few centuries it is
/// capped so that no outside number overflows the date arithmetic.
qint64 elapsedMilliseconds(double elapsedMs)
{
    constexpr double cap = 1e13;
    // The cap comes before the rounding, because llround has no dependable result beyond the
    // integer range. The caller rules out NaN and negative values.
    return qint64(std::llround(std::min(elapsedMs, cap)));
}

} // namespace

bool MachineReachLine::isOffline(const QDateTime& now) const
{
    return !slow && since.msecsTo(now) > offlineAfterMs;
}

QList<MachineReachLine> MachineReachLine::lines(const std::optional<QMap<QString, FleetMachineReach>>& machines,
                                                const QDateTime& now, const QSet<QString>& disconnected)
{
    if (!machines) return {};
    QList<QString> keys = machines->keys();
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    QList<MachineReachLine> out;
    for (const QString& key : keys) {
        if (!MachineID(key).isServer() && disconnected.contains(key)) continue;
        const FleetMachineReach& reach = machines->value(key);
        const bool slow = reach.state == QLatin1String("slow");
        if (!slow && reach.state != QLatin1String("offline")) continue;
        QDateTime since = now;
        // Without a usable elapsed time the state begins at `now`, so an offline line waits the
        // full minute.
        if (reach.elapsedMs && std::isfinite(*reach.elapsedMs) && *reach.elapsedMs >= 0)
            since = now.addMSecs(-elapsedMilliseconds(*reach.elapsedMs));
        out.append(MachineReachLine{key, slow, since});
    }
    return out;
}

} // namespace tolvane
