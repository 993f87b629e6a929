/*
 * Loads the list of recordings, fetches and parses a chosen one, and plays its text events back
 * with their timing. Server answers are matched against a generation counter, so a late answer to
 * an older request cannot replace newer state. Playback is one coroutine over the shared event
 * index and output text; stopping cancels its token and leaves the index in place, which lets a
 * later toggle carry on. After a suspension the code looks at the token before it touches a
 * member, because a cancelled token can mean the store is gone.
 */
#include "TolvaneKit/stores/recordings/RecordingsStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/recordings/RecordingRoute.h"
#include "TolvaneKit/stores/settings/IntegrationFailure.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tolvane {

namespace {

const QString recordingsFeature = QStringLiteral("Recordings");

} // namespace

/// One playback run. The store cancels a run's token when it pauses,
/// restarts or opens (and clears the run's flag and handle itself at once),
/// and the token is cancelled too when the store goes away: either way the
/// cancelled run touches nothing, so it never clears a newer run's state.
struct RecordingsStore::PlayRun {
    // The run is held by both m_playback and its coroutine, so dropping the store's pointer does
    // not free it under a coroutine that has yet to stop.
    CancellationToken token;
};

RecordingsStore::RecordingsStore(APIClient client, ErrorOutbox* errors, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
    , m_clock(clock ? clock : Clock::system())
{
}

// Publishes the error text before it awaits the report, so the owner sees it without waiting for
// that. For action "load" the report name is "settings_recordings_load_error".
QCoro::Task<void> RecordingsStore::fail(std::exception_ptr error, QString action)
{
    const QString text = IntegrationFailure::userText(error, {});
    m_error = text;
    Q_EMIT listChanged();
    Q_EMIT changed();
    auto reporting = IntegrationFailure::logAndReport(m_errors, recordingsFeature, action,
                                                      QStringLiteral("settings_recordings_") + action + QStringLiteral("_error"), text);
    co_await std::move(reporting);
}

void RecordingsStore::load()
{
    OwnedTask::start(this, QStringLiteral("recordings load"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto loading = loadNow(token);
        co_await std::move(loading);
    });
}

// Loads may overlap. If load 1 answers after load 2 has begun, its list or error is ignored but
// its end is still counted: with two running, m_loadsRunning goes 2, 1, 0 and the loading flag
// falls at 0.
QCoro::Task<void> RecordingsStore::loadNow(CancellationToken token)
{
    const quint64 generation = ++m_loadGeneration;
    ++m_loadsRunning;
    m_isLoading = true;
    m_error.reset();
    Q_EMIT listChanged();
    Q_EMIT changed();
    const APIClient client = m_client;
    // Kept for later because C++ allows no co_await inside a catch handler, and fail has to be
    // awaited.
    std::exception_ptr failure;
    try {
        auto reading = client.get<RecordingsResponse>(Endpoint::recordings(), token);
        RecordingsResponse answer = co_await std::move(reading);
        token.throwIfCancelled();
        if (generation == m_loadGeneration) m_recordings = std::move(answer.recordings);
    } catch (...) {
        if (token.isCancelled()) co_return;
        failure = std::current_exception();
    }
    if (failure && generation == m_loadGeneration) {
        auto failing = fail(failure, QStringLiteral("load"));
        co_await std::move(failing);
        if (token.isCancelled()) co_return;
    }
    if (--m_loadsRunning == 0) m_isLoading = false;
    Q_EMIT listChanged();
    Q_EMIT changed();
}

void RecordingsStore::open(const Recording& recording)
{
    OwnedTask::start(this, QStringLiteral("recording open"), [this, recording](CancellationToken token) -> QCoro::Task<void> {
        auto opening = openNow(recording, token);
        co_await std::move(opening);
    });
}

QCoro::Task<void> RecordingsStore::openNow(Recording recording, CancellationToken token)
{
    const quint64 generation = ++m_openGeneration;
    m_selectedFile = recording.file;
    stopPlayback();
    m_eventIndex = 0;
    m_events.clear();
    m_error.reset();
    clearOutput();
    Q_EMIT listChanged();
    Q_EMIT changed();

    const APIClient client = m_client;
    std::exception_ptr failure;
    QList<OutputEvent> events;
    try {
        const Endpoint route = RecordingRoute::content(recording.file);
        auto reading = client.getText(route, token);
        const QString text = co_await std::move(reading);
        token.throwIfCancelled();
        // A long recording is read on a worker so the window keeps drawing.
        QFuture<QList<OutputEvent>> parsing = QtConcurrent::run([text] { return RecordingOutputEvents::fromText(text); });
        events = co_await std::move(parsing);
        // The parse is not given the token, so it runs to its end and a cancellation is noticed
        // only here.
        token.throwIfCancelled();
    } catch (...) {
        if (token.isCancelled()) co_return;
        failure = std::current_exception();
    }
    // Another recording was opened meanwhile: this answer is no longer wanted.
    if (generation != m_openGeneration) co_return;
    if (failure) {
        auto failing = fail(failure, QStringLiteral("open"));
        co_await std::move(failing);
        co_return;
    }
    m_events = std::move(events);
    Q_EMIT listChanged();
    Q_EMIT changed();
}

// Emits nothing and keeps m_eventIndex; callers signal once their own changes are complete.
void RecordingsStore::stopPlayback()
{
    if (m_playback) {
        m_playback->token.cancel();
        m_playback.reset();
    }
    m_isPlaying = false;
}

void RecordingsStore::clearOutput()
{
    m_output.clear();
    Q_EMIT outputCleared();
}

void RecordingsStore::togglePlayback()
{
    if (m_isPlaying) {
        stopPlayback();
        Q_EMIT changed();
        return;
    }
    if (m_events.isEmpty()) return;
    auto run = std::make_shared<PlayRun>();
    m_playback = run;
    m_isPlaying = true;
    Q_EMIT changed();
    OwnedTask::start(
        this, QStringLiteral("recording playback"),
        [this, run](CancellationToken token) -> QCoro::Task<void> {
            auto playing = playRemainingEvents(run, token);
            co_await std::move(playing);
        },
        run->token);
}

QCoro::Task<void> RecordingsStore::playRemainingEvents(std::shared_ptr<PlayRun> run, CancellationToken token)
{
    for (;;) {
        // Stopped by the store (which cleared its own state) or the store is gone: touch nothing.
        if (token.isCancelled()) co_return;
        if (m_eventIndex >= m_events.size()) {
            if (m_playback == run) {
                m_playback.reset();
                m_isPlaying = false;
                Q_EMIT changed();
            }
            co_return;
        }
        const OutputEvent& event = m_events.at(m_eventIndex);
        const double time = event.time;
        // The last event has no successor and uses its own time, so its gap is 0; with times 1.0
        // and 1.5 the first event passes both to waitMs.
        const double next = m_eventIndex + 1 < m_events.size() ? m_events.at(m_eventIndex + 1).time : time;
        m_output += event.text;
        // Moves on before the signals and the wait: a slot that rewinds to 0 is not overwritten,
        // and a run paused during the wait resumes with the next event at once.
        ++m_eventIndex;
        Q_EMIT appended(event.text);
        Q_EMIT changed();
        const qint64 wait = RecordingOutputEvents::waitMs(time, next);
        if (wait <= 0) continue;
        try {
            auto sleeping = m_clock->sleepFor(wait, token);
            co_await std::move(sleeping);
        } catch (const CancelledError&) {
            co_return;
        }
    }
}

// Rewinds and leaves playback stopped with the events kept; togglePlayback then starts from the
// first one.
void RecordingsStore::restartPlayback()
{
    stopPlayback();
    m_eventIndex = 0;
    clearOutput();
    Q_EMIT changed();
}

} // namespace tolvane
