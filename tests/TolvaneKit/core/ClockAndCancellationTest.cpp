#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Clock.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tolvane;

namespace {
QCoro::Task<void> sleeper(Clock* clock, qint64 ms, QList<qint64>* log, CancellationToken token = CancellationToken::none())
{
    co_await clock->sleepFor(ms, token);
    log->append(clock->uptimeMs());
}
} // namespace

TEST(ManualClock, WakesSleepersInDeadlineOrderAtTheirDeadlines)
{
    ManualClock clock;
    const qint64 start = clock.uptimeMs();
    QList<qint64> woke;
    auto a = sleeper(&clock, 300, &woke);
    auto b = sleeper(&clock, 100, &woke);
    auto c = sleeper(&clock, 200, &woke);
    EXPECT_EQ(clock.pendingSleepers(), 3);
    clock.advance(150);
    EXPECT_EQ(woke, (QList<qint64>{start + 100}));
    clock.advance(1000);
    EXPECT_EQ(woke, (QList<qint64>{start + 100, start + 200, start + 300}));
    EXPECT_EQ(clock.uptimeMs(), start + 1150);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(ManualClock, WallTimeMovesWithUptimeAndAloneInSleep)
{
    ManualClock clock;
    const QDateTime wall = clock.now();
    const qint64 up = clock.uptimeMs();
    clock.advance(1000);
    clock.advanceWallOnly(60'000);
    EXPECT_EQ(clock.now(), wall.addMSecs(61'000));
    EXPECT_EQ(clock.uptimeMs(), up + 1000);
}

TEST(ManualClock, ASleepOnAClockThatGoesAwayEndsAsCancelledAndItsTaskFinishes)
{
    auto clock = std::make_unique<ManualClock>();
    bool cancelled = false;
    bool woke = false;
    // Named, so the closure the coroutine reads lives as long as the task.
    const auto sleeping = [&clock, &cancelled, &woke]() -> QCoro::Task<void> {
        Clock* c = clock.get();
        try {
            co_await c->sleepFor(60'000, CancellationToken::none());
            woke = true;
        } catch (const CancelledError&) {
            cancelled = true;
        }
    };
    auto task = sleeping();
    EXPECT_FALSE(task.isReady());
    clock.reset();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(woke);
    EXPECT_TRUE(task.isReady());
}

TEST(Cancellation, CancellingWakesASleepWithCancelledError)
{
    ManualClock clock;
    CancellationToken token;
    QList<qint64> woke;
    bool cancelled = false;
    // Named, so the closure the coroutine reads lives as long as the task.
    const auto sleeper = [&]() -> QCoro::Task<void> {
        try {
            co_await clock.sleepFor(10'000, token);
            woke.append(1);
        } catch (const CancelledError&) {
            cancelled = true;
        }
    };
    auto task = sleeper();
    token.cancel();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(woke.isEmpty());
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_THROW(token.throwIfCancelled(), CancelledError);
}

TEST(Cancellation, SystemClockSleepIsCancellable)
{
    CancellationToken token;
    QTimer::singleShot(20, [token] { token.cancel(); });
    EXPECT_THROW(test::runTask(Clock::system()->sleepFor(60'000, token)), CancelledError);
    EXPECT_NO_THROW(test::runTask(Clock::system()->sleepFor(5)));
}

// Both clocks end a cancelled sleep inside `cancel()`: the sleeper has thrown
// and finished before it returns, with no event loop run. A sleeper left for
// the event loop stays suspended for good when none runs again (a closing
// application), keeping its frame and whatever it holds.
TEST(Cancellation, ACancelledSleepEndsInsideTheCancelOnEitherClock)
{
    ManualClock manual;
    for (Clock* clock : {static_cast<Clock*>(&manual), Clock::system()}) {
        SCOPED_TRACE(clock == &manual ? "manual clock" : "system clock");
        CancellationToken token;
        bool cancelled = false;
        bool woke = false;
        const auto sleeper = [&]() -> QCoro::Task<void> {
            try {
                co_await clock->sleepFor(60'000, token);
                woke = true;
            } catch (const CancelledError&) {
                cancelled = true;
            }
        };
        auto task = sleeper();
        ASSERT_FALSE(task.isReady());
        token.cancel();
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(woke);
        EXPECT_TRUE(task.isReady());
    }
}
