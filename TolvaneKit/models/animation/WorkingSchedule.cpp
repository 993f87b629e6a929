/*
 * Computes tick times on a grid of whole multiples of the interval, and the shimmer's place in its
 * sweep-and-pause cycle, without keeping state.
 */
#include "TolvaneKit/models/animation/WorkingSchedule.h"

#include "TolvaneKit/models/animation/WorkingHue.h"

#include <cmath>

namespace tolvane {

double WorkingClock::referenceSeconds(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch()) / 1000.0 - double(WorkingHue::referenceDateEpochSeconds);
}

QList<double> WorkingSchedule::entries(double start, int count) const
{
    QList<double> out;
    if (count <= 0) return out;
    if (paused || !(interval > 0) || !std::isfinite(interval)) {
        out.append(start);
        return out;
    }
    // Rounding down can put the first entry before `start`: with interval 0.5, start 10.3 gives
    // 10.0, 10.5 and on.
    const double first = std::floor(start / interval) * interval;
    out.reserve(count);
    for (int i = 0; i < count; ++i) out.append(first + double(i) * interval);
    return out;
}

std::optional<double> WorkingSchedule::nextAfter(double after) const
{
    if (paused || !(interval > 0) || !std::isfinite(interval)) return std::nullopt;
    // The result lies past `after` even when that is itself a tick.
    return (std::floor(after / interval) + 1) * interval;
}

std::optional<double> WorkingShimmer::progress(double t)
{
    const double cycle = sweepSeconds + pauseSeconds;
    // Adding a cycle keeps times before 2001 positive: -0.1 becomes 2.5, inside the pause.
    const double c = std::fmod(std::fmod(t, cycle) + cycle, cycle);
    if (c < sweepSeconds) return c / sweepSeconds;
    return std::nullopt;
}

} // namespace tolvane
