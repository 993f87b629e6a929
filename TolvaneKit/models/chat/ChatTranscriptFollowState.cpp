/*
 * Separates asking for a scroll from doing it: requests raise a sequence number and refill the
 * settle countdown, and the tick loop scrolls when it sees either. Several requests within one
 * tick therefore cause a single scroll.
 */
#include "TolvaneKit/models/chat/ChatTranscriptFollowState.h"

#include "TolvaneKit/core/Clock.h"

namespace tolvane {

ChatTranscriptFollowState::ChatTranscriptFollowState(Clock* clock)
    : m_clock(clock ? clock : Clock::system())
{
}

std::optional<qint64> ChatTranscriptFollowState::requestFollow(bool jump)
{
    if (!isVisible || followSuspended) return std::nullopt;
    // A jump turns following back on; an ordinary request never does.
    if (jump) policy.followsLatest = true;
    else if (!policy.followsLatest) return std::nullopt;
    ++requestSequence;
    settleTicks = settleTicksPerRequest;
    return requestSequence;
}

void ChatTranscriptFollowState::beginPresentation()
{
    userScrolling = false;
    isVisible = true;
    policy = ChatScrollPolicy();
    if (!followSuspended) {
        ++requestSequence;
        settleTicks = settleTicksPerRequest;
    }
}

QCoro::Task<void> ChatTranscriptFollowState::run(std::function<void()> scrollToNewest, CancellationToken token)
{
    for (;;) {
        if (token.isCancelled() || !isVisible) co_return;
        try {
            co_await m_clock->sleepFor(tickMs, token);
        } catch (const CancelledError&) {
            co_return;
        }
        // Checked again because the view may have been hidden during the sleep.
        if (token.isCancelled() || !isVisible) co_return;
        const int t = settleTicks;
        // The countdown is read before it drops, so it is 8 on the first tick and 6, 2 and 1 on
        // the 3rd, 7th and 8th.
        const bool settle = t == 6 || t == 2 || t == 1;
        if (t >= 1) settleTicks = t - 1;
        if (requestSequence != completedSequence || settle) {
            // Marked done even if following has stopped, so a stale request is not replayed later.
            completedSequence = requestSequence;
            if (policy.followsLatest && !followSuspended && scrollToNewest) scrollToNewest();
        }
    }
}

} // namespace tolvane
