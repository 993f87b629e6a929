// The conversation store's creation and lifecycle: what it is given, how it
// starts (the saved copy, the activity poll and the stream task) and stops,
// and the dictation words read through its client. The other jobs of the
// store live beside it: SessionConversationEvents.cpp (the list and its
// merges), SessionConversationHistory.cpp (reading pages),
// SessionConversationStreaming.cpp (the event stream and its typing hold),
// SessionConversationSavedCopy.cpp, SessionConversationActivity.cpp,
// SessionConversationLocalRows.cpp (the outbox's rows), and the sending and
// recovery files.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/dictation/DictationWordsAPI.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameSequence.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

namespace tolvane {

// Gives a valid time earlier than any real reading, so m_activityReceivedAt can start with it and
// be compared as a date without a separate "nothing received yet" case.
QDateTime SessionConversationStore::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// ---- Creation -------------------------------------------------------------------

SessionConversationStore::SessionConversationStore(APIClient client, SessionConversationTarget target,
                                                   Services services, QObject* parent)
    : QObject(parent),
      m_client(std::move(client)),
      m_target(std::move(target)),
      m_services(std::move(services)),
      m_clock(m_services.clock ? m_services.clock : Clock::system())
{
    m_createdAt = now();
    m_activityReceivedAt = distantPast();
}

// The returned function holds its own copy of the services, so it can go on making stores after
// the caller's copy has gone.
SessionConversationWorkspaceRegistry::StoreFactory SessionConversationStore::factory(Services services)
{
    return [services](const APIClient& client, const SessionConversationTarget& target)
               -> std::shared_ptr<ConversationWorkspaceStore> {
        // The captured services are const inside the lambda, so the outbox is cleared on a copy.
        // Each store then starts with none, and outbox() looks up the one for its own target.
        Services forStore = services;
        forStore.outbox.reset(); // each session has its own outbox
        return std::make_shared<SessionConversationStore>(client, target, forStore);
    };
}

SessionConversationStore::~SessionConversationStore()
{
    // Unlike stop(), this ends m_lifetime too, which cancels the token handed to the dictation
    // requests and makes any later start() return at once.
    m_lifetime.cancel();
    resetHeldStreamState();
    if (m_streamTask) m_streamTask->cancel();
    if (m_activityTask) m_activityTask->cancel();
    if (m_savedCopyRestoreTask) m_savedCopyRestoreTask->cancel();
    // The stream's reader ends now, while this store is whole: the event
    // loop that would resume it later may never run again (the window or
    // the application closing), which would keep its frame and queue.
    if (m_openStream) m_openStream->cancelNow();
    // The member is emptied before the wake, so code that runs in response finds no waker left and
    // the same one is not woken twice.
    if (const std::shared_ptr<Waker> waker = std::exchange(m_restoreEnded, {})) waker->wake();
}

// The QPointer turns null when its clock is destroyed, so timing falls back to the system clock
// instead of following a dangling pointer.
Clock* SessionConversationStore::liveClock(const QPointer<Clock>& clock)
{
    return clock ? clock.data() : Clock::system();
}

QDateTime SessionConversationStore::now() const
{
    return liveClock(m_clock)->now();
}

qint64 SessionConversationStore::uptime() const
{
    return liveClock(m_clock)->uptimeMs();
}

// Looked up on first use and then kept in m_services, which holds it for later calls. An outbox
// supplied with the services is used as it is.
SessionConversationOutbox& SessionConversationStore::outbox()
{
    if (!m_services.outbox) m_services.outbox = SessionConversationOutbox::retained(m_target);
    return *m_services.outbox;
}

// ---- Lifecycle ---------------------------------------------------------------------------------------

ConnectionTraceBus& SessionConversationStore::traces() const
{
    return m_services.traces ? *m_services.traces : ConnectionTraceBus::shared();
}

QString SessionConversationStore::traceKey() const
{
    return ConnectionTraceBus::key(m_target.machine, m_target.cli, m_target.id);
}

// Launches the poll, the restore and the stream without awaiting any of them, so completion means
// they were begun, not that anything has loaded. A second call while m_streamTask is set does
// nothing; stop() clears it, so a stopped store can start again.
QCoro::Task<void> SessionConversationStore::start()
{
    if (m_streamTask || m_lifetime.isCancelled()) co_return;
    m_tracedInitialHistory = false;
    traces().beginOpen(traceKey(), ConnectionTrace::Target{m_target.machine, m_target.cli});
    // Marks this run. After stop() and another start() the value differs, so a poll left from the
    // earlier run sees the mismatch and leaves its loop.
    const QUuid generation = QUuid::createUuid();
    assign(m_streamGeneration, generation, Field::streamGeneration);

    QPointer<SessionConversationStore> self(this);
    const QPointer<Clock> clock = m_clock;
    CancellationToken activity;
    // Kept so that stop() and the destructor can cancel the poll through the same token the task
    // receives.
    m_activityTask = activity;
    OwnedTask::start(
        this, QStringLiteral("chat activity poll"),
        [self, generation, clock](CancellationToken token) -> QCoro::Task<void> {
            while (self && !token.isCancelled() && self->m_streamGeneration == generation) {
                co_await self->readActivity(generation);
                // The store may have been destroyed, stopped or restarted during the read, so
                // everything is checked again before the wait. The pause begins after the read
                // ends: a read of 300 ms puts the next one activityIntervalMs + 300 ms after this
                // one began.
                if (!self || token.isCancelled() || self->m_streamGeneration != generation) break;
                try {
                    co_await liveClock(clock)->sleepFor(activityIntervalMs, token);
                } catch (const CancelledError&) {
                    break;
                }
            }
        },
        activity);
    beginSavedCopyRestore();
    runStreamTask(generation);
    co_return;
}

// Ends the current run but leaves m_lifetime alone, so the store can be started again and
// dictation requests carry on.
void SessionConversationStore::stop()
{
    // Comes before the save so that the copy is taken from the state the flush leaves, and both
    // happen while the generation is still the current one.
    flushHeldStreamFrames(false);
    saveCopy(true, true);
    assign(m_streamGeneration, QUuid::createUuid(), Field::streamGeneration);
    // A new token lets a restore that began earlier be told apart from the current state, even if
    // it resumes after its cancellation.
    m_savedCopyRestoreToken = QUuid::createUuid();
    if (m_savedCopyRestoreTask) {
        m_savedCopyRestoreTask->cancel();
        m_savedCopyRestoreTask.reset();
    }
    assign(m_isRestoringSavedCopy, false, Field::isRestoringSavedCopy);
    if (m_streamTask) {
        m_streamTask->cancel();
        m_streamTask.reset();
    }
    if (m_activityTask) {
        m_activityTask->cancel();
        m_activityTask.reset();
    }
    if (m_openStream) m_openStream->cancel();
    // Releases whatever waits for the restore to end, since the cancelled restore may not get to
    // do so.
    if (const std::shared_ptr<Waker> waker = std::exchange(m_restoreEnded, {})) waker->wake();
    assign(m_liveStrip, LiveStripGate{}, Field::liveStrip);
    assign(m_liveStripPhrase, std::optional<QString>(), Field::liveStripPhrase);
    assign(m_liveStripWaiting, false, Field::liveStripWaiting);
    assign(m_loadingID, std::optional<QUuid>(), Field::loadingID);
    assign(m_isLoading, false, Field::isLoading);
    assign(m_isStreaming, false, Field::isStreaming);
    // Progress is reset on a copy and put back through assign, so the change is made under its
    // Field like the others; progress that is not running is left untouched.
    if (m_loadProgress.isRunning()) {
        RequestProgress progress = m_loadProgress;
        progress.reset();
        assign(m_loadProgress, progress, Field::loadProgress);
    }
}

// ---- Dictation words ------------------------------------------------------------------------------------

QCoro::Task<QList<DictationWord>> SessionConversationStore::loadDictationWords()
{
    // Tied to m_lifetime rather than to a run, so stop() does not interrupt the load but
    // destroying the store cancels it.
    QList<DictationWord> words = co_await DictationWordsAPI(m_client).load(m_lifetime);
    co_return words;
}

QCoro::Task<DictationWordsCache::RefreshResult>
SessionConversationStore::refreshDictationWords(DictationWordsCache* cache, InteractionRecorder* recorder)
{
    // The cache is used without a null check, so callers must pass a real one and keep it alive
    // until the task finishes.
    DictationWordsCache::RefreshResult result = co_await cache->refresh(m_client, recorder, m_lifetime);
    co_return result;
}

} // namespace tolvane
