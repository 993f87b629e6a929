/*
 * Computes a breathing opacity from the wall clock alone.
 */
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"

#include <QtCore/QEasingCurve>

namespace tolvane {

double WorkingOpacityPulse::opacity(double lowOpacity, qint64 durationMs, qint64 wallMs)
{
    if (durationMs <= 0) return 1;
    const qint64 period = 2 * durationMs;
    qint64 at = wallMs % period;
    if (at < 0) at += period;
    // The second half runs backwards: with 1400 ms each way, at = 2100 gives 0.5, hence 0.675 for
    // a low of 0.35.
    const double way = at <= durationMs ? double(at) / double(durationMs) : double(period - at) / double(durationMs);
    const double eased = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(way);
    return 1.0 - (1.0 - lowOpacity) * eased;
}

} // namespace tolvane
