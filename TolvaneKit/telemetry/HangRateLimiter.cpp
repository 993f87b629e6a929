/*
 * Forgets stamps aged `window` or more, then admits and records `now` if room remains.
 */
#include "TolvaneKit/telemetry/HangRateLimiter.h"

namespace tolvane {

bool HangRateLimiter::allow(double now)
{
    stamps.removeIf([&](double stamp) { return now - stamp >= window; });
    if (stamps.size() >= limit) return false;
    stamps.append(now);
    return true;
}

} // namespace tolvane
