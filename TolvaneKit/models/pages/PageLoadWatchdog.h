#pragma once
// How long an open of a page may take before it paints, and what comes next:
// 6 s for the first attempt, then one retry with a fresh ticket watched for
// 8 s, then the error view. A page has painted when the load the viewer
// follows commits (`commit`); the end of that load is `finish`. Pure value.

#include <QtCore/QtGlobal>

namespace tolvane {

struct PageLoadWatchdog {
    enum class Decision { retry, fail };

    static constexpr qint64 firstDeadlineMs = 6000;
    static constexpr qint64 retryDeadlineMs = 8000;

    qint64 attempt = 0;
    bool committed = false;

    void reset()
    {
        attempt = 0;
        committed = false;
    }
    /// Starts the next attempt and answers its deadline in milliseconds.
    qint64 begin()
    {
        committed = false;
        ++attempt;
        return attempt == 1 ? firstDeadlineMs : retryDeadlineMs;
    }
    void commit() { committed = true; }
    void finish()
    {
        committed = true;
        attempt = 0;
    }
    bool isWatching() const { return attempt > 0 && !committed; }
    Decision timeout() const { return committed || attempt > 1 ? Decision::fail : Decision::retry; }
    bool operator==(const PageLoadWatchdog&) const = default;
};

} // namespace tolvane
