/*
 * Measures how long the main thread goes without handling queued events. On each tick the
 * watchdog's own thread queues a ping that stores the time when it is run, gives the newest stored
 * time to HangDetector, reports a hang that has ended and calls the tick listeners. The listeners
 * are shared by all watchdogs under a lock of their own, while m_lock guards the stop flag and is
 * released during a tick's work.
 */
#include "TolvaneMac/diagnostics/HangWatchdog.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>

#include <utility>

namespace tolvane {

namespace {

struct HangTickListeners {
    std::mutex lock;
    // Shared pointers keep a listener alive while a pass calls it, even if it is removed
    // meanwhile.
    QList<std::pair<int, std::shared_ptr<std::function<void()>>>> listeners;
    int nextID = 0;
};

HangTickListeners& hangTickListeners()
{
    static HangTickListeners listeners;
    return listeners;
}

} // namespace

int HangWatchdog::addTickListener(std::function<void()> listener)
{
    HangTickListeners& all = hangTickListeners();
    std::lock_guard guard(all.lock);
    const int id = ++all.nextID;
    all.listeners.append({id, std::make_shared<std::function<void()>>(std::move(listener))});
    return id;
}

// A pass that has already copied the list may still call the listener after this returns.
void HangWatchdog::removeTickListener(int id)
{
    HangTickListeners& all = hangTickListeners();
    std::lock_guard guard(all.lock);
    all.listeners.removeIf([id](const auto& entry) { return entry.first == id; });
}

void HangWatchdog::notifyTickListeners()
{
    QList<std::shared_ptr<std::function<void()>>> listeners;
    {
        HangTickListeners& all = hangTickListeners();
        std::lock_guard guard(all.lock);
        for (const auto& entry : all.listeners) listeners.append(entry.second);
    }
    // Called without the lock, so a listener may add or remove listeners.
    for (const auto& listener : listeners) (*listener)();
}

std::optional<qint64> HangDetector::observe(qint64 nowMs, qint64 lastAnswerMs)
{
    const qint64 silent = nowMs - lastAnswerMs;
    if (!m_hangStartedMs) {
        // The hang is dated from the last answer, not from its discovery. With a threshold of
        // 2000, an answer at 1000 and a look at 3000 start it at 1000; an answer at 4500 seen at
        // 4600 ends it with length 3500.
        if (silent >= m_thresholdMs) m_hangStartedMs = lastAnswerMs;
        return std::nullopt;
    }
    // A newer answer that is itself too old means the thread has gone quiet again, so the hang
    // goes on.
    if (lastAnswerMs > *m_hangStartedMs && silent < m_thresholdMs) {
        const qint64 length = lastAnswerMs - *m_hangStartedMs;
        m_hangStartedMs.reset();
        return length;
    }
    return std::nullopt;
}

HangWatchdog::HangWatchdog(QObject* mainThreadObject, std::chrono::milliseconds interval,
                           std::chrono::milliseconds threshold, std::function<void(qint64)> onHang)
    : m_target(mainThreadObject)
    , m_interval(interval)
    , m_detector(threshold.count())
    , m_onHang(std::move(onHang))
    , m_lastAnswerMs(std::make_shared<std::atomic<qint64>>(steadyMs()))
{
    // Started last, when the members that run uses are set.
    m_thread = std::thread([this] { run(); });
}

HangWatchdog::~HangWatchdog()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread uses this object's members, so it must end before they are destroyed.
    if (m_thread.joinable()) m_thread.join();
}

qint64 HangWatchdog::steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void HangWatchdog::run()
{
    std::unique_lock guard(m_lock);
    while (!m_stop) {
        guard.unlock();
        // The ping holds the shared time and not the watchdog, as it may run after the watchdog is
        // gone.
        const std::shared_ptr<std::atomic<qint64>> last = m_lastAnswerMs;
        QMetaObject::invokeMethod(m_target, [last] { last->store(steadyMs()); }, Qt::QueuedConnection);
        if (const std::optional<qint64> length = m_detector.observe(steadyMs(), m_lastAnswerMs->load()); length && m_onHang)
            m_onHang(*length);
        notifyTickListeners();
        guard.lock();
        m_wake.wait_for(guard, m_interval, [this] { return m_stop; });
    }
}

} // namespace tolvane
