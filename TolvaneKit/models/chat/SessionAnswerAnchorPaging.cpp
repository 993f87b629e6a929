/*
 * Runs a coroutine that asks for one older page after another until the target shows up or no
 * progress is possible. Every pass tests the target before cancellation, so a target already
 * loaded gives true even on a cancelled token.
 */
#include "TolvaneKit/models/chat/SessionAnswerAnchorPaging.h"

#include "TolvaneKit/core/Clock.h"

namespace tolvane::SessionAnswerAnchorPaging {

QCoro::Task<bool> loadUntilTarget(Callbacks cb, CancellationToken token, Clock* clock)
{
    Clock* c = clock ? clock : Clock::system();
    auto wait = [&]() -> QCoro::Task<void> {
        if (cb.waitForPage) {
            co_await cb.waitForPage();
            co_return;
        }
        // Cancellation is swallowed here because the loop tests the token itself and then returns
        // false.
        try {
            co_await c->sleepFor(40, token);
        } catch (const CancelledError&) {
            // An interrupted sleep just ends the wait.
        }
    };
    for (;;) {
        if (cb.isTargetLoaded()) co_return true;
        if (token.isCancelled()) co_return false;
        if (cb.isLoadingOlder()) {
            co_await wait();
            continue;
        }
        if (!cb.hasOlderPage()) co_return false;
        const qint64 before = cb.progressRevision();
        co_await cb.loadOlder();
        if (cb.isTargetLoaded()) co_return true;
        if (cb.isLoadingOlder()) {
            co_await wait();
            continue;
        }
        // An unchanged revision means the load added nothing; stopping here keeps the loop from
        // asking for the same page forever.
        if (cb.progressRevision() == before) co_return false;
    }
}

} // namespace tolvane::SessionAnswerAnchorPaging
