#pragma once
// At most `limit` events in any rolling `window` seconds. A refused event is
// not counted.

#include <QtCore/QList>

namespace tolvane {

struct HangRateLimiter {
    int limit = 30;
    double window = 60;
    /// Times of the events allowed within the current window, oldest first.
    QList<double> stamps;

    HangRateLimiter(int limit, double window) : limit(limit), window(window) {}

    /// Whether one more event is allowed at `now` (seconds); if so, counts it.
    bool allow(double now);
};

} // namespace tolvane
