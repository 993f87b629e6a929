/*
 * Times how long the main thread takes to answer a message from the watchdog thread. start()
 * registers a tick that runs sendPing(), which marks a ping as outstanding and queues its send
 * time and epoch; pong() checks both on the main thread, computes the wait and records it if it is
 * long enough and the rate limit allows. The two threads meet in Shared, under its lock. Nothing
 * is sent until setActive(true).
 */
#include "TolvaneMac/telemetry/MainThreadHangReporter.h"

#include "TolvaneKit/telemetry/HangRateLimiter.h"
#include "TolvaneKit/telemetry/HangTelemetryRule.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneMac/diagnostics/HangWatchdog.h"
#include "TolvaneMac/telemetry/MacTelemetryTagRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <chrono>
#include <mutex>
#include <optional>

namespace tolvane {

// The tick and the queued answer hold only weak pointers to this, so either can arrive after the
// reporter is gone and do nothing.
struct MainThreadHangReporter::Shared {
    std::mutex lock;
    NowNs now;
    /// Main thread only: cleared when the reporter goes.
    MainThreadHangReporter* owner = nullptr;
    bool started = false;
    bool active = false;
    // Raised by each setActive() call and copied into each ping: one sent in epoch 3 and answered
    // in epoch 4 is ignored.
    qint64 epoch = 0;
    std::optional<qint64> outstandingSince;
    HangRateLimiter limiter{30, 60};
    bool composerFocused = false;
    bool keyboardUp = false;
};

MainThreadHangReporter::MainThreadHangReporter(InteractionRecorder* recorder, NowNs now, QObject* parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_shared->now = now ? std::move(now) : [] {
        return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    };
}

MainThreadHangReporter::~MainThreadHangReporter()
{
    // m_listener is 0 until start() registers the tick. It is removed before the lock is taken, as
    // a running tick takes that same lock in sendPing().
    if (m_listener) HangWatchdog::removeTickListener(m_listener);
    std::lock_guard guard(m_shared->lock);
    m_shared->owner = nullptr;
}

void MainThreadHangReporter::start()
{
    {
        std::lock_guard guard(m_shared->lock);
        if (m_shared->started) return;
        m_shared->started = true;
    }
    const std::weak_ptr<Shared> weak = m_shared;
    // The tick touches only the shared state, which outlives the reporter
    // while a tick is still running.
    m_listener = HangWatchdog::addTickListener([weak] {
        if (const std::shared_ptr<Shared> shared = weak.lock()) sendPing(shared);
    });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setActive(state == Qt::ApplicationActive); });
        // The signal reports changes only, so an application that is already active is taken up
        // here; otherwise no ping would go out until it was next activated.
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) setActive(true);
    }
    if (auto* widgets = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(widgets, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { setComposerFocused(MacTelemetryTagRegistry::isTextInput(now)); });
        setComposerFocused(MacTelemetryTagRegistry::isTextInput(QApplication::focusWidget()));
    }
}

bool MainThreadHangReporter::isStarted() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->started;
}

void MainThreadHangReporter::setActive(bool active)
{
    std::lock_guard guard(m_shared->lock);
    ++m_shared->epoch;
    // Forgetting the ping lets the next tick send a fresh one without waiting for an answer that
    // pong() will drop.
    m_shared->outstandingSince.reset();
    m_shared->active = active;
}

void MainThreadHangReporter::setComposerFocused(bool focused)
{
    std::lock_guard guard(m_shared->lock);
    m_shared->composerFocused = focused;
}

void MainThreadHangReporter::ping()
{
    sendPing(m_shared);
}

void MainThreadHangReporter::sendPing(const std::shared_ptr<Shared>& shared)
{
    qint64 sent = 0;
    qint64 epoch = 0;
    {
        std::lock_guard guard(shared->lock);
        // The test and the mark share one lock, so two ticks cannot both post. During a 2 s block
        // the ticks after the first ping return here.
        if (!shared->owner || !shared->active || shared->outstandingSince) return;
        sent = shared->now();
        epoch = shared->epoch;
        shared->outstandingSince = sent;
    }
    const std::weak_ptr<Shared> weak = shared;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, sent, epoch] {
            const std::shared_ptr<Shared> alive = weak.lock();
            // On the main thread, where the reporter is destroyed: `owner` is current.
            if (alive && alive->owner) alive->owner->pong(sent, epoch);
        },
        Qt::QueuedConnection);
}

void MainThreadHangReporter::pong(qint64 sent, qint64 epoch)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const qint64 now = m_shared->now();
    const qint64 elapsedNs = now - sent;
    // Whole milliseconds, rounded down: sent at 1,000,000,000 and answered at 1,312,900,000 gives
    // 312.
    const qint64 durationMs = elapsedNs / 1'000'000;
    bool allowed = false;
    bool composerFocused = false;
    bool keyboardUp = false;
    {
        std::lock_guard guard(m_shared->lock);
        // An empty outstandingSince also differs from `sent`, so a late answer stops here and
        // leaves a newer ping's mark alone.
        if (epoch != m_shared->epoch || m_shared->outstandingSince != sent) return;
        m_shared->outstandingSince.reset();
        // The limiter is asked only about real hangs, so short waits use up none of its allowance.
        // It is given seconds, hence the division.
        if (HangTelemetryRule::isHang(durationMs)) allowed = m_shared->limiter.allow(double(now) / 1e9);
        composerFocused = m_shared->composerFocused;
        keyboardUp = m_shared->keyboardUp;
    }
    if (!allowed || !m_recorder) return;
    InteractionDetail detail;
    detail.insert(QStringLiteral("durationMs"), durationMs);
    detail.insert(QStringLiteral("composerFocused"), composerFocused);
    detail.insert(QStringLiteral("keyboardUp"), keyboardUp);
    m_recorder->record(InteractionKind::hang, std::nullopt, std::nullopt, std::nullopt, durationMs, detail);
}

} // namespace tolvane
