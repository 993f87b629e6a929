#pragma once
// Notices when the main thread stops answering. A thread of its own posts a
// ping to the main thread every `interval`; when no ping has been answered
// for `threshold`, a hang begins, and it ends (reported with its length) at
// the next answered ping. `HangDetector` is the rule, free of threads.

#include <QtCore/QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tolvane {

class HangDetector {
public:
    explicit HangDetector(qint64 thresholdMs) : m_thresholdMs(thresholdMs) {}
    /// One look at `nowMs` with the main thread's last answer at
    /// `lastAnswerMs`; gives the length of a hang that has just ended.
    std::optional<qint64> observe(qint64 nowMs, qint64 lastAnswerMs);
    bool inHang() const { return m_hangStartedMs.has_value(); }

private:
    qint64 m_thresholdMs;
    std::optional<qint64> m_hangStartedMs;
};

class HangWatchdog {
public:
    /// Runs on the watchdog thread at every tick of every watchdog (after its
    /// ping is posted), so other probes of the main thread share its thread.
    /// Must be quick and thread-safe. Returns an id for `removeTickListener`.
    static int addTickListener(std::function<void()> listener);
    static void removeTickListener(int id);

    /// `onHang` runs on the watchdog thread with the hang's length in ms.
    HangWatchdog(QObject* mainThreadObject, std::chrono::milliseconds interval, std::chrono::milliseconds threshold,
                 std::function<void(qint64)> onHang);
    ~HangWatchdog();

private:
    static qint64 steadyMs();
    static void notifyTickListeners();
    void run();

    QObject* m_target;
    std::chrono::milliseconds m_interval;
    HangDetector m_detector;
    std::function<void(qint64)> m_onHang;
    std::shared_ptr<std::atomic<qint64>> m_lastAnswerMs;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace tolvane
