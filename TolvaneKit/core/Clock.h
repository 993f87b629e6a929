#pragma once
// Injectable clocks. `uptimeMs()` is the monotonic uptime that stands still
// while the machine sleeps (CLOCK_MONOTONIC); `now()` is wall time in UTC.
// `sleepFor` is the only way code waits on time, so a ManualClock lets tests
// move time by hand without real sleeps.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace tolvane {

class Clock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual qint64 uptimeMs() const = 0;
    virtual QDateTime now() const = 0;

    /// Waits `ms` milliseconds of this clock. Throws CancelledError when
    /// `token` is cancelled before or during the wait.
    virtual QCoro::Task<void> sleepFor(qint64 ms, CancellationToken token = CancellationToken::none()) = 0;

    /// The process-wide system clock (main thread for sleeps).
    static Clock* system();
};

class SystemClock final : public Clock {
    Q_OBJECT
public:
    using Clock::Clock;
    qint64 uptimeMs() const override;
    QDateTime now() const override;
    QCoro::Task<void> sleepFor(qint64 ms, CancellationToken token) override;
};

/// A clock for tests: time moves only through `advance` / `setNow`.
class ManualClock final : public Clock {
    Q_OBJECT
public:
    explicit ManualClock(QObject* parent = nullptr);
    /// Ends every sleep still pending as cancelled: a coroutine sleeping on a
    /// clock that goes away finishes instead of waiting forever.
    ~ManualClock() override;
    qint64 uptimeMs() const override { return m_uptime; }
    QDateTime now() const override { return m_wall; }
    QCoro::Task<void> sleepFor(qint64 ms, CancellationToken token) override;

    /// Moves uptime and wall time on, waking every sleeper whose deadline passed
    /// (in deadline order), and lets the woken coroutines run.
    void advance(qint64 ms);
    /// Moves only wall time (a machine sleep leaves uptime where it was).
    void advanceWallOnly(qint64 ms);
    void setNow(const QDateTime& wall) { m_wall = wall; }
    int pendingSleepers() const;

Q_SIGNALS:
    void tick();

private:
    struct Sleeper;
    qint64 m_uptime = 1'000'000;
    QDateTime m_wall;
    QList<std::shared_ptr<Sleeper>> m_sleepers;
};

} // namespace tolvane
