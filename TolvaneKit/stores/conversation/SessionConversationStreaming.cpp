// Following the conversation live: the stream task's passes (a read while
// history is incomplete or out of step, otherwise the event stream), the
// frames of the stream, the burst of frames held back while the owner types,
// and the OpenCode resume a server session needs before it is followed.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/models/sessionactions/TriggerRequest.h"
#include "TolvaneKit/models/sessionactions/TriggerResponse.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameSequence.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace tolvane {

// ---- Typing hold and the stream cursor --------------------------------------------------------

std::optional<QString> SessionConversationStore::streamReadCursor() const
{
    // While frames are held, their cursor is ahead of `m_cursor`. A stream reopened during the
    // hold must start there, or the server would send the held rows a second time.
    if (m_held.hasHeldFrames && m_held.cursor) return m_held.cursor;
    return m_cursor;
}

// Adds one frame to the hold: rows are appended in arrival order, while cursor, live output and
// warning are replaced by this frame's values, even when those are empty. `batch` is emptied
// because the caller goes on filling it with the next frame's rows.
void SessionConversationStore::takeFrameIntoHold(QList<SessionConversationEvent>& batch,
                                                 const std::optional<QString>& next, bool hasMore,
                                                 const std::optional<SessionLiveOutput>& output,
                                                 const std::optional<SessionOwnerWarning>& warning)
{
    // The position before this frame: the hold's own cursor, or the store's when this is the first
    // held frame. It is copied here because the hold's cursor is overwritten below.
    const std::optional<QString> base = m_held.cursor ? m_held.cursor : m_cursor;
    if (!batch.isEmpty()) {
        m_held.events.append(batch);
        batch.clear();
    }
    // More history is announced only when the cursor moves. With base "c7", a frame with `hasMore`
    // and next "c8" gives true, but next "c7" gives false, so a cursor that stands still cannot
    // keep the reader asking for more.
    if (next && hasMore) {
        m_held.moreHistory = !base || *base != *next;
        m_held.cursor = next;
    } else {
        m_held.moreHistory = false;
        m_held.cursor = next ? next : base;
    }
    m_held.liveOutput = output;
    m_held.ownerWarning = warning;
}

// Decides whether a cursor frame is applied now or later. True means the frame was taken over
// here, into the hold or through a flush; false leaves `batch` untouched and the caller applies
// the frame itself.
bool SessionConversationStore::holdStreamCursorIfTyping(QList<SessionConversationEvent>& batch,
                                                        const std::optional<QString>& next, bool hasMore,
                                                        const std::optional<SessionLiveOutput>& output,
                                                        const std::optional<SessionOwnerWarning>& warning)
{
    WorkingAnimationGate* gate = m_services.gate;
    const bool typing = gate && gate->isTyping();
    if (!typing) {
        // Typing has ended but older frames are still held. The new frame joins them before the
        // flush, so its rows and cursor land after theirs and the list is written in one burst.
        if (!m_held.hasHeldFrames) return false;
        takeFrameIntoHold(batch, next, hasMore, output, warning);
        flushHeldStreamFrames(true);
        return true;
    }
    // Later frames do not extend the deadline, so steady typing cannot postpone rows without end.
    // A hold begun at uptime 10000 is due at 11600; a frame at 11700 flushes it here if the timer
    // has not done so yet.
    if (m_held.hasHeldFrames) {
        takeFrameIntoHold(batch, next, hasMore, output, warning);
        if (m_held.burstDeadline && uptime() >= *m_held.burstDeadline) flushHeldStreamFrames(true);
        return true;
    }
    // A hold starts only for a frame that would alter something on show. A frame with no rows, the
    // same cursor and the same outputs goes down the direct path and starts no timer.
    const bool wouldChange = !batch.isEmpty() || (next && (!m_cursor || *m_cursor != *next))
                             || ConversationMerge::announcesMore(next, hasMore, m_cursor) != m_hasMoreHistory
                             || output != m_liveOutput || warning != m_ownerWarning || m_error.has_value();
    if (!wouldChange) return false;

    // Ties the timer and the typing observer to this one hold. A callback left over from an
    // earlier hold finds another id and does nothing.
    const QUuid burst = QUuid::createUuid();
    m_held.burstID = burst;
    m_held.burstDeadline = uptime() + maximumTypingStreamDeferralMs;
    m_held.hasHeldFrames = true;
    takeFrameIntoHold(batch, next, hasMore, output, warning);

    QPointer<SessionConversationStore> self(this);
    const auto applyBurst = [self, burst] {
        if (self && self->m_held.hasHeldFrames && self->m_held.burstID == burst) self->flushHeldStreamFrames(true);
    };
    const QPointer<Clock> clock = m_clock;
    CancellationToken deadline;
    // Stored before the task starts, so that a flush during the start can already cancel it.
    m_held.deadlineTask = deadline;
    OwnedTask::start(
        this, QStringLiteral("typing hold deadline"),
        [applyBurst, clock](CancellationToken token) -> QCoro::Task<void> {
            co_await liveClock(clock)->sleepFor(maximumTypingStreamDeferralMs, token);
            if (token.isCancelled()) co_return;
            applyBurst();
        },
        deadline);
    // The burst may have been applied while the deadline task started.
    if (m_held.hasHeldFrames && m_held.burstID == burst) m_held.gateObserverID = gate->addTypingEndObserver(applyBurst);
    return true;
}

// Ends the hold and hands its content to the caller, who may drop it. The fresh state is in place
// before the timer and observer are released, so a callback running meanwhile finds nothing held
// and a different burst id.
TypingHeldStreamState SessionConversationStore::resetHeldStreamState()
{
    TypingHeldStreamState old = std::exchange(m_held, TypingHeldStreamState{});
    if (old.deadlineTask) old.deadlineTask->cancel();
    if (old.gateObserverID && m_services.gate) m_services.gate->removeTypingEndObserver(*old.gateObserverID);
    return old;
}

// Applies all held frames as if they were one. The hold is emptied first, so a nested call caused
// by the writes below returns at once instead of applying the rows twice.
void SessionConversationStore::flushHeldStreamFrames(bool saveCopyOnCommit)
{
    if (!m_held.hasHeldFrames) return;
    const TypingHeldStreamState held = resetHeldStreamState();
    if (!held.events.isEmpty()) merge(held.events);
    writePollResult(held.moreHistory, held.liveOutput, held.ownerWarning);
    // Moved after the merge, so the cursor does not pass rows that are not yet in the list. A hold
    // without a cursor leaves the current one.
    assign(m_cursor, held.cursor ? held.cursor : m_cursor, Field::cursor);
    if (saveCopyOnCommit) saveCopyIfNeededInBackground();
}

// ---- Live stream ---------------------------------------------------------------------------------

bool SessionConversationStore::handleStreamFrame(const SessionConversationStreamFrame& frame,
                                                 QList<SessionConversationEvent>& batch)
{
    // Rows wait in `batch` until a cursor frame commits them. If the stream ends first, they are
    // dropped with the batch, and since the cursor has not moved, the next stream starts before
    // them again.
    if (const auto* event = std::get_if<SessionConversationEvent>(&frame)) {
        batch.append(*event);
        return true;
    }
    const auto& cursorFrame = std::get<SessionConversationCursorFrame>(frame);
    // The server's position no longer fits ours, so uncommitted and held rows are both discarded.
    // `needsResync` makes the next pass of the stream task a read instead of a stream, and
    // returning false leaves this one.
    if (cursorFrame.reset) {
        batch.clear();
        resetHeldStreamState();
        assign(m_replaceOnNextRead, true, Field::replaceOnNextRead);
        assign(m_needsResync, true, Field::needsResync);
        return false;
    }
    if (holdStreamCursorIfTyping(batch, cursorFrame.next, cursorFrame.hasMore, cursorFrame.liveOutput,
                                 cursorFrame.ownerWarning))
        return true;
    if (!batch.isEmpty()) {
        const QList<SessionConversationEvent> events = std::exchange(batch, {});
        merge(events);
    }
    // Compared with the cursor as it was before this frame, so this must stay ahead of the
    // assignment of `m_cursor` below.
    const bool more = ConversationMerge::announcesMore(cursorFrame.next, cursorFrame.hasMore, m_cursor);
    writePollResult(more, cursorFrame.liveOutput, cursorFrame.ownerWarning);
    if (cursorFrame.next) assign(m_cursor, cursorFrame.next, Field::cursor);
    saveCopy(false, true);
    return true;
}

// Runs one stream until it ends, fails, asks for a reset or belongs to an old generation. A plain
// end sets no resync, so the stream task can open the next stream after its pause; a failure
// forces a read first.
QCoro::Task<void> SessionConversationStore::receiveStream(QUuid generation,
                                                          std::unique_ptr<SessionConversationFrameSequence> frames)
{
    if (m_lifetime.isCancelled() || m_streamGeneration != generation) co_return;
    QPointer<SessionConversationStore> self(this);
    assign(m_isStreaming, true, Field::isStreaming);
    if (!frames) {
        SessionConversationFrameStream stream(m_client);
        stream.setWarmStreamBatch([](const QList<SessionConversationEvent>& batch, const QString& machine) {
            SessionConversationPrewarm::warmStreamBatch(batch, machine);
        });
        frames = stream.frames(m_target, streamReadCursor());
    }
    // A non-owning reference: the sequence belongs to this coroutine and goes when it finishes.
    m_openStream = frames.get();
    QList<SessionConversationEvent> batch;
    std::exception_ptr failure;
    try {
        while (true) {
            std::optional<SessionConversationStreamFrame> frame = co_await frames->next();
            // The store may have been destroyed or restarted during the await, so `self` is tested
            // before any member is touched and a late frame is dropped.
            if (!self || self->m_lifetime.isCancelled() || self->m_streamGeneration != generation) break;
            if (!frame) break;
            if (!self->handleStreamFrame(*frame, batch)) break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_lifetime.isCancelled()) co_return; // gone, or ending the stream from its destructor
    // Cleared only if it still points at this stream; a restarted run may already have put its own
    // here.
    if (m_openStream == frames.get()) m_openStream = nullptr;
    // After a restart `isStreaming` belongs to the newer run, so an old one leaves without
    // resetting it.
    if (m_streamGeneration != generation) co_return;
    if (failure && !m_lifetime.isCancelled() && APIError::from(failure).kind() != APIError::Case::cancelled) {
        assign(m_needsResync, true, Field::needsResync);
        const APIError mapped = APIError::from(failure);
        const QString detail = mapped.kind() == APIError::Case::decoding && !mapped.detail().isEmpty()
                                   ? QStringLiteral(" (") + mapped.detail() + QLatin1Char(')')
                                   : QString();
        Log::failure(QStringLiteral("conversation stream failed: ") + mapped.errorDescription() + detail);
    }
    assign(m_isStreaming, false, Field::isStreaming);
}

// The back-off counts only once it exceeds the base pause. At a back-off of 750 an OpenCode
// session waits 750 instead of 500, while other sessions see no difference until it reaches 1500.
qint64 SessionConversationStore::passPauseMs() const
{
    const qint64 base = m_target.cli == QLatin1String("opencode") ? 500 : 750;
    return std::max(base, m_repeatedFailureBackoffMs);
}

void SessionConversationStore::noteReadOutcome()
{
    // A read that keeps failing with the same text (a page the server will
    // always refuse, say) waits longer each time instead of hammering it.
    if (!m_error) {
        m_repeatedFailureText.reset();
        m_repeatedFailureBackoffMs = 0;
        return;
    }
    // The first failure with a given text adds no delay. Repeats then give 750, 1500, 3000, 6000,
    // 12000, 24000 and 30000 ms, where the cap holds; a different text starts over at 0.
    if (m_repeatedFailureText == m_error) {
        m_repeatedFailureBackoffMs = m_repeatedFailureBackoffMs == 0
                                         ? repeatedFailureFirstMs
                                         : std::min(m_repeatedFailureBackoffMs * 2, repeatedFailureMaxMs);
    } else {
        m_repeatedFailureText = m_error;
        m_repeatedFailureBackoffMs = 0;
    }
}

// Drives the conversation for one generation: saved copy, outbox, OpenCode resume where needed,
// then passes that either read a page or follow the stream. The token is stored before the task
// starts, so `isStarted()` is true at once.
void SessionConversationStore::runStreamTask(QUuid generation)
{
    QPointer<SessionConversationStore> self(this);
    const QPointer<Clock> clock = m_clock;
    CancellationToken task;
    m_streamTask = task;
    OwnedTask::start(
        this, QStringLiteral("conversation stream"),
        [self, generation, clock](CancellationToken token) -> QCoro::Task<void> {
            // Asked again after awaits, because a stop, a restart or the store's destruction can
            // happen during any of them.
            const auto current = [&] {
                return self && !token.isCancelled() && self->m_streamGeneration == generation;
            };
            if (!self) co_return;
            self->beginSavedCopyRestore();
            // The first read waits until the restore has ended, so the two do not compete to fill
            // the list. The local pointer keeps the waker alive even if the store drops it
            // meanwhile.
            if (self->m_savedCopyRestoreTask && self->m_restoreEnded) {
                const std::shared_ptr<Waker> waker = self->m_restoreEnded;
                co_await waker->wait();
            }
            if (current() && !self->m_outboxResumed) {
                // Set before the task is launched, so a restart cannot post the outbox twice. The
                // resume runs as its own task and does not hold up the first read.
                self->assign(self->m_outboxResumed, true, Field::outboxResumed);
                OwnedTask::start(self, QStringLiteral("outbox resume"), [self](CancellationToken) -> QCoro::Task<void> {
                    if (self) co_await self->resumeOutbox();
                });
            }
            bool open = current();
            if (open && self->m_target.machine == QLatin1String("server") && self->m_target.cli == QLatin1String("opencode")
                && !self->m_hasRequestedOpenCodeResume) {
                self->assign(self->m_hasRequestedOpenCodeResume, true, Field::hasRequestedOpenCodeResume);
                const bool resumed = co_await self->requestOpenCodeResume(generation);
                open = resumed;
            }
            while (open && current()) {
                // Following needs complete history and no outstanding failure or resync; anything
                // else makes this pass a read.
                const bool follow = self->m_hasLoadedHistory && !self->m_hasMoreHistory && !self->m_error
                                    && !self->m_needsResync && !self->m_loadProgress.failureMessage;
                if (follow) co_await self->receiveStream(generation);
                else {
                    co_await self->refresh();
                    if (self) self->noteReadOutcome();
                }
                if (!current()) break;
                // With more pages waiting the next pass follows without the usual pause. The
                // zero-length sleep still returns to the event loop, so a long history does not
                // block the main thread.
                if (self->m_hasMoreHistory && !self->m_isLoading) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                    continue;
                }
                try {
                    co_await liveClock(clock)->sleepFor(self->passPauseMs(), token);
                } catch (const CancelledError&) {
                    break;
                }
            }
            // A newer generation has stored its own token here, which an old run must not clear.
            if (self && self->m_streamGeneration == generation && self->m_streamTask) self->m_streamTask.reset();
        },
        task);
}

// Asks the server to resume the session and returns true only when the answer confirms a live
// runtime for exactly this session. On false the stream task skips its passes.
QCoro::Task<bool> SessionConversationStore::requestOpenCodeResume(QUuid generation)
{
    QPointer<SessionConversationStore> self(this);
    TriggerRequest request;
    request.machine = MachineID(QStringLiteral("server"));
    request.action = TriggerRequest::Action::resume;
    request.cli = CLIKind(QStringLiteral("opencode"));
    request.id = m_target.id;
    request.surface = TriggerRequest::Surface::app;
    // Copied because the store may be gone when the answer arrives, and the check below still
    // needs the id.
    const QString sessionID = m_target.id;
    std::exception_ptr failure;
    try {
        const TriggerResponse answer =
            co_await m_client.post<TriggerResponse>(Endpoint::homeTrigger(), request.toJsonBytes(), m_lifetime);
        // `ok` alone is not enough: an answer with `ok` true but another session's id counts as a
        // refusal. Refusals are thrown so that they share the failure path with transport errors.
        const bool confirmed = answer.ok == true && answer.liveRuntime == true && answer.id == sessionID
                               && answer.machine == QStringLiteral("server") && answer.cli == QStringLiteral("opencode");
        if (confirmed) co_return true;
        if (answer.ok == true)
            throw APIError::transport(QStringLiteral("Resume refused: owner did not confirm fresh live runtime for session ")
                                      + sessionID + QLatin1Char('.'));
        throw APIError::transport(answer.error.value_or(answer.message.value_or(QStringLiteral("trigger refused"))));
    } catch (...) {
        failure = std::current_exception();
    }
    // A stopped or restarted store gets no error from an outdated request.
    if (!self || self->m_lifetime.isCancelled() || self->m_streamGeneration != generation) co_return false;
    const QString text = APIError::from(failure).errorDescription();
    assign(m_error, std::optional<QString>(QStringLiteral("Could not open this OpenCode session: ") + text), Field::error);
    // The stream will not be followed after this failure, so the working-state poll is ended too.
    if (m_activityTask) m_activityTask->cancel();
    Log::failure(QStringLiteral("OpenCode resume failed: ") + text);
    co_return false;
}

} // namespace tolvane
