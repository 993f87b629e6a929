#include "TolvaneKit/core/Clock.h"

#include "TolvaneKit/core/Waker.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>


#include <algorithm>
#include <utility>
#include <time.h>

namespace tolvane {

Clock* Clock::system()
{
    static SystemClock* clock = new SystemClock();
    return clock;
}

qint64 SystemClock::uptimeMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> SystemClock::sleepFor(qint64 ms, CancellationToken token)
{
    token.throwIfCancelled();
    if (ms > 0) {
        Waker waker;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        // The timeout is queued, so the timer is not destroyed inside its own
        // signal. A cancel wakes the sleeper inside `cancel()`, as the manual
        // clock does: an owner that cancels while it goes (and a closing
        // application's event loop may never run again) leaves no sleeper
        // behind. The timer is only the connection's scope, not its sender.
        QObject::connect(&timer, &QTimer::timeout, &timer, [&waker] { waker.wake(); }, Qt::QueuedConnection);
        QObject::connect(token.state(), &CancellationState::cancelled, &timer, [&waker] { waker.wake(); });
        timer.start(std::chrono::milliseconds(ms));
        co_await waker.wait();
    }
    token.throwIfCancelled();
}

struct ManualClock::Sleeper {
    qint64 deadline = 0;
    quint64 order = 0;
    Waker waker;
    bool clockGone = false;
    QObject context; // scope of the cancellation connection
};

ManualClock::ManualClock(QObject* parent)
    : Clock(parent)
    , m_wall(QDateTime::fromString(QStringLiteral("2026-01-01T12:00:00Z"), Qt::ISODate))
{
}

QCoro::Task<void> ManualClock::sleepFor(qint64 ms, CancellationToken token)
{
    token.throwIfCancelled();
    if (ms > 0) {
        static quint64 counter = 0;
        auto sleeper = std::make_shared<Sleeper>();
        sleeper->deadline = m_uptime + ms;
        sleeper->order = ++counter;
        m_sleepers.append(sleeper);
        QPointer<ManualClock> self(this);
        std::weak_ptr<Sleeper> weak = sleeper;
        QObject::connect(token.state(), &CancellationState::cancelled, &sleeper->context, [self, weak] {
            auto s = weak.lock();
            if (!s) return;
            if (self) self->m_sleepers.removeAll(s);
            s->waker.wake();
        });
        co_await sleeper->waker.wait();
        // The clock may be gone: nothing of it is read after the wait.
        if (sleeper->clockGone) throw CancelledError();
    }
    token.throwIfCancelled();
}

ManualClock::~ManualClock()
{
    const QList<std::shared_ptr<Sleeper>> sleepers = std::exchange(m_sleepers, {});
    for (const std::shared_ptr<Sleeper>& sleeper : sleepers) {
        sleeper->clockGone = true;
        sleeper->waker.wake();
    }
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_uptime + std::max<qint64>(ms, 0);
    for (;;) {
        auto due = std::min_element(m_sleepers.begin(), m_sleepers.end(), [](const auto& a, const auto& b) {
            return a->deadline != b->deadline ? a->deadline < b->deadline : a->order < b->order;
        });
        if (due == m_sleepers.end() || (*due)->deadline > target) break;
        std::shared_ptr<Sleeper> s = *due;
        m_sleepers.erase(due);
        if (s->deadline > m_uptime) {
            m_wall = m_wall.addMSecs(s->deadline - m_uptime);
            m_uptime = s->deadline;
        }
        s->waker.wake();
    }
    m_wall = m_wall.addMSecs(target - m_uptime);
    m_uptime = target;
    Q_EMIT tick();
}

void ManualClock::advanceWallOnly(qint64 ms)
{
    m_wall = m_wall.addMSecs(ms);
}

int ManualClock::pendingSleepers() const
{
    return int(m_sleepers.size());
}

} // namespace tolvane
