/*
 * Runs a caller's load and repeats it after a wait for as long as the caller's check asks for it,
 * checking the token after each await so that a cancelled run calls neither callback again.
 */
#include "TolvaneKit/stores/skills/SkillsRetry.h"

#include "TolvaneKit/core/Clock.h"

namespace tolvane {

QCoro::Task<void> SkillsRetry::loadWhileUnavailable(std::function<QCoro::Task<void>()> load, std::function<bool()> unavailable,
                                                    Clock* clock, qint64 retryMs, CancellationToken token)
{
    auto loading = load();
    co_await std::move(loading);
    token.throwIfCancelled();
    // Without a clock the load runs just once.
    while (clock != nullptr && unavailable()) {
        auto sleeping = clock->sleepFor(retryMs, token);
        co_await std::move(sleeping);
        token.throwIfCancelled();
        auto again = load();
        co_await std::move(again);
        token.throwIfCancelled();
    }
}

} // namespace tolvane
