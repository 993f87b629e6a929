// The session's working state as the conversation shows it: the activity
// read of each poll, the state, status and working time it gives, and the
// live strip's gate, phrase and waiting flag.
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/chat/SessionChatStopWindow.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"

namespace tolvane {

// ---- Working state --------------------------------------------------------------------------------------

QCoro::Task<void> SessionConversationStore::readActivity(QUuid generation)
{
    // The store may be deleted while the coroutine waits, so the members are touched again only
    // after this pointer is checked.
    QPointer<SessionConversationStore> self(this);
    std::optional<SessionChatActivity> reading;
    std::exception_ptr failure;
    try {
        SessionChatActivity answer = co_await SessionChatAPI::activity(m_client, m_target, m_lifetime);
        reading = std::move(answer);
    } catch (...) {
        // Kept for after the try block, so that an answer and a failure both first pass the check
        // for a deleted store or a cancelled lifetime.
        failure = std::current_exception();
    }
    if (!self || m_lifetime.isCancelled()) co_return;
    if (reading) {
        // An answer asked for under an earlier stream generation is dropped, so it cannot
        // overwrite the state of the current one.
        if (m_streamGeneration == generation) observeActivity(*reading, now());
        co_return;
    }
    if (APIError::from(failure).kind() == APIError::Case::cancelled || m_streamGeneration != generation) co_return;
    // A failure replaces the activity, its state and its status, but does not go through
    // observeActivity: working time, strip, phrase and waiting flag stay as the last reading left
    // them.
    const SessionChatActivity failed = SessionChatActivityStore::failure(failure);
    assign(m_activity, std::optional<SessionChatActivity>(failed), Field::activity);
    noteActivityChange(failed);
    assign(m_activityReceivedAt, now(), Field::activityReceivedAt);
    Log::failure(QStringLiteral("chat live-strip activity read failed: ") + APIError::from(failure).errorDescription());
}

void SessionConversationStore::observeActivity(const SessionChatActivity& reading, const QDateTime& at)
{
    using State = SessionChatActivity::State;
    std::optional<SessionChatStopWindow::Send> send;
    if (m_list.metadata.latestOwnerSend)
        send = SessionChatStopWindow::Send{m_list.metadata.latestOwnerSend->id, m_list.metadata.latestOwnerSendSeconds};
    SessionChatStopWindow::cacheLatestSend(m_target, m_contentRevision, send);
    SessionChatStopWindow::recordActivity(m_target, m_list.events, m_contentRevision, reading.state, at);

    assign(m_activity, std::optional<SessionChatActivity>(reading), Field::activity);
    noteActivityChange(reading);
    // The time moves in steps: with a step of N ms, a reading N-1 ms away leaves the stored time
    // and one N ms away replaces it. The distance is absolute, so a clock set back counts too.
    if (m_activityReceivedAt == distantPast() || std::abs(m_activityReceivedAt.msecsTo(at)) >= activityReceivedStepMs)
        assign(m_activityReceivedAt, at, Field::activityReceivedAt);
    switch (reading.state) {
    case State::working:
        // Only the first working reading sets the start: readings at 10:00:00 and 10:00:05 keep
        // 10:00:00.
        if (!m_workingSince) assign(m_workingSince, std::optional<QDateTime>(at), Field::workingSince);
        break;
    case State::idle:
    case State::waiting:
    case State::waiting_on_helpers:
    case State::disconnected:
        assign(m_workingSince, std::optional<QDateTime>(), Field::workingSince);
        break;
    // Neither state tells that work stopped, so the start is kept: working at 10:00, error at
    // 10:05 and working at 10:10 still count from 10:00.
    case State::unknown:
    case State::error:
        break;
    }
    observeStrip(LiveStripGate::reading(reading.state), at);
    if (reading.state == State::working || reading.state == State::waiting)
        assign(m_liveStripPhrase, std::optional<QString>(reading.displayText()), Field::liveStripPhrase);
    // Waiting on helpers gives false here, as only the plain waiting state raises the flag;
    // unknown and error leave it as it was.
    if (reading.state != State::unknown && reading.state != State::error)
        assign(m_liveStripWaiting, reading.state == State::waiting, Field::liveStripWaiting);
    // Has to follow observeStrip, which decides the visibility. A phrase outlives an idle reading
    // for as long as the gate keeps the strip visible.
    if (!m_liveStrip.isVisible && m_liveStripPhrase) assign(m_liveStripPhrase, std::optional<QString>(), Field::liveStripPhrase);
}

void SessionConversationStore::noteActivityChange(const std::optional<SessionChatActivity>& reading)
{
    if (reading) {
        assign(m_activityState, std::optional<SessionChatActivity::State>(reading->state), Field::activityState);
        assign(m_activityStatus, std::optional<SessionActivity>(SessionActivity::fromChat(*reading)), Field::activityStatus);
    } else {
        // Without a reading both derived fields are emptied together, so state and status never
        // describe different readings.
        assign(m_activityState, std::optional<SessionChatActivity::State>(), Field::activityState);
        assign(m_activityStatus, std::optional<SessionActivity>(), Field::activityStatus);
    }
}

void SessionConversationStore::observeStrip(LiveStripGate::Reading reading, const QDateTime& at)
{
    LiveStripGate gate = m_liveStrip;
    gate.observe(reading, at);
    assign(m_liveStrip, gate, Field::liveStrip);
}

} // namespace tolvane
