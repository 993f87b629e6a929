#pragma once
// Records a `hang` telemetry event whenever the main thread took 250 ms or
// more to answer a ping, at most 30 in any 60 seconds. The pings come from
// the crash reporter's `HangWatchdog` thread (one tick every 100 ms): at each
// tick, while the application is active and no ping is outstanding, one ping
// is posted to the main thread; its answer measures the wait. A long block
// therefore gives one measurement, not many. Each event carries
// "durationMs", "composerFocused" (a text input had the focus) and
// "keyboardUp" (an on-screen keyboard, never up on the desktop).
//
// The fields are shared with the watchdog thread under one lock, which is
// never held while recording or while waiting for the main thread.

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace tolvane {

class InteractionRecorder;

class MainThreadHangReporter : public QObject {
    Q_OBJECT
public:
    /// Monotonic nanoseconds; none means the steady clock.
    using NowNs = std::function<qint64()>;

    explicit MainThreadHangReporter(InteractionRecorder* recorder, NowNs now = {}, QObject* parent = nullptr);
    ~MainThreadHangReporter() override;

    /// Starts listening to the watchdog's ticks, to the application's state
    /// and to the keyboard focus. Idempotent.
    void start();
    bool isStarted() const;
    /// The application became active (true) or resigned (false): an answer
    /// still in flight then belongs to an earlier period and is dropped.
    void setActive(bool active);
    /// One tick (any thread): posts a ping unless one is outstanding or the
    /// application is not active.
    void ping();
    /// A text input holds the keyboard focus.
    void setComposerFocused(bool focused);

private:
    struct Shared;
    static void sendPing(const std::shared_ptr<Shared>& shared);
    void pong(qint64 sent, qint64 epoch);

    InteractionRecorder* m_recorder;
    std::shared_ptr<Shared> m_shared;
    int m_listener = 0;
};

} // namespace tolvane
