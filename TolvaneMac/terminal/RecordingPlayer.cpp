/*
 * Loads a recording through a replaceable loader and replays it from a coroutine that hands each
 * event's data to `onFeed`. Until `load` has succeeded, `play` does nothing. `play` starts
 * `runLoop` with a new cancellation token, `pause` cancels that token, and `restart` pauses,
 * rewinds and calls `onClear`. `m_index` is the next event to feed and survives a pause, so
 * playback resumes there. Callbacks and waits may outlast the player, hence the repeated QPointer
 * checks.
 */
#include "TolvaneMac/terminal/RecordingPlayer.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneMac/auth/FleetError.h"

#include <qcoro/qcorotimer.h>

#include <QtCore/QElapsedTimer>

#include <cmath>

namespace tolvane {

namespace {

// Rethrows to recover the concrete type: a `FleetError` supplies its own text, and anything else
// is first converted by `APIError::from`.
QString userText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FleetError& error) {
        return error.errorDescription();
    } catch (...) {
        return APIError::from(std::current_exception()).errorDescription();
    }
}

} // namespace

RecordingPlayer::RecordingPlayer(Recording recording, Clock* clock, Loader loader, QObject* parent)
    : QObject(parent), m_recording(std::move(recording)), m_clock(clock ? clock : Clock::system()),
      m_loader(loader ? std::move(loader) : Loader([](QString file) { return RecordingAPI::recordingCast(file); }))
{
}

RecordingPlayer::~RecordingPlayer()
{
    // The loop holds only a QPointer and can still be waiting when the player goes, so its token
    // is cancelled here.
    if (m_task) m_task->cancel();
}

QString RecordingPlayer::status() const
{
    if (m_loading) return QStringLiteral("Loading\u2026");
    if (!m_cast) return QString();
    const auto seconds = static_cast<long long>(std::llround(m_cast->recordedSeconds()));
    return QStringLiteral("%1/%2 events \u00b7 %3s recorded").arg(m_index).arg(m_cast->events.size()).arg(seconds);
}

QCoro::Task<void> RecordingPlayer::load()
{
    // Repeat calls return at once while loading or after success. A failure leaves both conditions
    // false, so a later call tries again.
    if (m_cast || m_loading) co_return;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    QPointer<RecordingPlayer> self(this);
    // Loader and file name are copied to locals because the player may be destroyed during the
    // await, and the loader must live as long as its coroutine.
    const Loader loader = m_loader;
    const QString file = m_recording.file;
    std::optional<Asciicast> cast;
    std::optional<QString> failure;
    try {
        QCoro::Task<Asciicast> task = loader(file);
        Asciicast loaded = co_await task;
        cast = std::move(loaded);
    } catch (...) {
        failure = userText(std::current_exception());
    }
    if (!self) co_return;
    if (cast) self->m_cast = std::move(cast);
    if (failure) self->m_error = failure;
    self->m_loading = false;
    Q_EMIT self->changed();
}

void RecordingPlayer::play()
{
    if (!m_cast || m_cast->events.isEmpty() || m_playing) return;
    // A finished replay starts over. This must come before `m_playing` is set, since `restart`
    // calls `pause`, which clears it.
    if (m_index >= m_cast->events.size()) restart();
    m_playing = true;
    if (m_task) m_task->cancel();
    m_task = CancellationToken();
    Q_EMIT changed();
    // QCoro tasks start at once, so the first event is fed before `play` returns; the dropped task
    // keeps running by itself.
    runLoop(QPointer<RecordingPlayer>(this), *m_task);
}

void RecordingPlayer::pause()
{
    // Remembered so that pausing an idle player emits nothing.
    const bool was = m_playing;
    m_playing = false;
    if (m_task) {
        m_task->cancel();
        m_task.reset();
    }
    if (was) Q_EMIT changed();
}

void RecordingPlayer::restart()
{
    pause();
    m_index = 0;
    if (onClear) onClear();
    Q_EMIT changed();
}

QCoro::Task<void> RecordingPlayer::runLoop(QPointer<RecordingPlayer> self, CancellationToken token)
{
    try {
        QElapsedTimer busy;
        busy.start();
        while (self && self->m_playing && !token.isCancelled() && self->m_cast &&
               self->m_index < self->m_cast->events.size()) {
            const int i = self->m_index;
            const QList<Asciicast::Event>& events = self->m_cast->events;
            // Copied so the text stays valid even if `onFeed` destroys the player.
            const QString data = events[i].data;
            double wait = 0;
            // Times 10.0 and 14.0 give min(4.0, 1.2) = 1.2 s; a time that runs backwards gives 0.
            if (i + 1 < events.size())
                wait = std::min(std::max(events[i + 1].time - events[i].time, 0.0), longestWaitSeconds);
            if (self->onFeed) self->onFeed(data);
            if (!self) co_return;
            self->m_index = i + 1;
            Q_EMIT self->changed();
            if (!self) co_return;
            if (i + 1 >= self->m_cast->events.size()) break;
            // Gaps under half a millisecond round to 0 and skip the sleep.
            const qint64 ms = std::llround(wait * 1000.0);
            if (ms > 0) {
                Clock* clock = self->m_clock;
                try {
                    QCoro::Task<void> sleep = clock->sleepFor(ms, token);
                    co_await sleep;
                } catch (...) {
                    // A cut-short wait ends nothing by itself; the loop checks again.
                }
                // The budget counts feeding since the last wait, so every wait starts it afresh.
                busy.restart();
            } else if (busy.elapsed() >= feedBudgetMs) {
                // A zero-length sleep still goes back through the event loop, letting input and
                // painting run in between.
                QCoro::Task<void> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await turn;
                busy.restart();
            }
        }
        // Only a natural end resets the state. After a cancel, `m_playing` and `m_task` may
        // already belong to a newer loop.
        if (self && !token.isCancelled() && (!self->m_cast || self->m_index >= self->m_cast->events.size())) {
            self->m_playing = false;
            self->m_task.reset();
            Q_EMIT self->changed();
        }
    } catch (...) {
        // Feeding never throws; nothing to undo.
    }
}

} // namespace tolvane
