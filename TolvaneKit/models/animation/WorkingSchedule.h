#pragma once
// The clock of frame-by-frame working animations: a schedule that ticks at a
// fixed interval aligned to the wall clock (every schedule with the same
// interval ticks at the same instants) or stands still on one frame, the
// frame-rate constants, and the timing of the shimmer band that sweeps over
// working words. Times are seconds since the 2001 reference date. Pure.

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <optional>

namespace tolvane {

namespace WorkingClock {
inline constexpr double maxFramesPerSecond = 5;
inline constexpr double shimmerFramesPerSecond = 30;
inline constexpr double minimumInterval = 0.2;

/// Seconds since 1 January 2001, 00:00 UTC.
double referenceSeconds(const QDateTime& at);
} // namespace WorkingClock

struct WorkingSchedule {
    /// Seconds between entries; positive and finite.
    double interval = WorkingClock::minimumInterval;
    bool paused = false;

    /// The first `count` entries from `start` (reference seconds): paused, the
    /// start alone; running, floor(start / interval) × interval and on.
    QList<double> entries(double start, int count) const;
    /// The entry after `after` (running schedules); none when paused.
    std::optional<double> nextAfter(double after) const;
};

namespace WorkingShimmer {
inline constexpr double sweepSeconds = 2.0;
inline constexpr double pauseSeconds = 0.6;
inline constexpr double bandFraction = 0.4;
inline constexpr double minimumBand = 28;
inline double restingOpacity(bool dark) { return dark ? 0.8 : 1.0; }
inline double peakOpacity(bool) { return 0.55; }
/// The band's progress (0 to below 1) at `t`, none during the pause.
std::optional<double> progress(double t);
} // namespace WorkingShimmer

} // namespace tolvane
