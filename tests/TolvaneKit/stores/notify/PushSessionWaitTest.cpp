// Waiting for a tapped session to show up in a session list: found at once,
// after a refresh, never within two refreshes, waited out while another
// refresh runs, past the limit, and cancelled; on a manual clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/notify/PushSessionWait.h"
#include "tests/support/FakeFleetSessionSource.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace tolvane;

namespace {

// Machine and CLI match kWaitedRef, so the session ID and the terminal name alone decide whether a
// row is the one waited for.
MergedSession waitedSession(const QString& id, std::optional<QString> tmux = std::nullopt)
{
    MergedSession s;
    s.machine = MachineID(QStringLiteral("studio"));
    s.cli = CLIKind(QStringLiteral("claude"));
    s.sessionID = id;
    s.tmuxName = std::move(tmux);
    return s;
}

const PushSessionRef kWaitedRef{"studio", "claude", "s-7"};

// The outer optional is empty while the wait runs. Once it has ended, the inner one holds the
// session, or nothing if none was found. The tests therefore check has_value() on the outer level
// before they look at the inner one.
struct WaitRun {
    std::optional<std::optional<MergedSession>> result;
};

/// Starts the wait; the clock is moved on by the test.
std::shared_ptr<WaitRun> startWait(PushSessionRef ref, test::FakeFleetSessionSource* source, qint64 limit, ManualClock* clock,
                                   CancellationToken token = CancellationToken::none())
{
    auto run = std::make_shared<WaitRun>();
    // The lambda captures nothing and takes its state as parameters. Parameters are copied into
    // the coroutine's frame, while captures would stay in the local closure, which is gone once
    // startWait returns with the wait still suspended.
    auto body = [](std::shared_ptr<WaitRun> r, PushSessionRef ref, test::FakeFleetSessionSource* source, qint64 limit,
                   ManualClock* clock, CancellationToken token) -> QCoro::Task<void> {
        r->result = co_await PushSessionWait::find(ref, source, limit, clock, token);
    };
    QCoro::connect(body(run, ref, source, limit, clock, token), clock, [] {});
    return run;
}

} // namespace

TEST(PushSessionWait, FindsListedSessionsAndRefreshesAtMostTwice)
{
    // Shared by the four cases and not advanced in them, so each result comes from a look or a
    // refresh and not from time passing.
    ManualClock clock;
    {
        test::FakeFleetSessionSource source;
        source.all = {waitedSession("other"), waitedSession("x", "s-7")};
        const auto run = startWait(kWaitedRef, &source, 0, &clock);
        // Checked without waitUntil: the wait ran to its end inside startWait.
        ASSERT_TRUE(run->result.has_value()) << "a listed session comes back at once, also with no time left";
        ASSERT_TRUE(run->result->has_value());
        EXPECT_EQ((*run->result)->sessionID, "x") << "known by its terminal session name";
        EXPECT_EQ(source.refreshes, 0);
    }
    {
        test::FakeFleetSessionSource source;
        const auto run = startWait(kWaitedRef, &source, 0, &clock);
        ASSERT_TRUE(run->result.has_value());
        EXPECT_FALSE(run->result->has_value()) << "no time: one look, no refresh";
        EXPECT_EQ(source.refreshes, 0);
    }
    {
        test::FakeFleetSessionSource source;
        // Here the row matches by its session ID "s-7", where the first case matched the same
        // reference by terminal name.
        source.onRefresh = [&source](int) { source.all.append(waitedSession("s-7")); };
        const auto run = startWait(kWaitedRef, &source, PushSessionWait::limitMs, &clock);
        ASSERT_TRUE(test::waitUntil([&] { return run->result.has_value(); }));
        ASSERT_TRUE(run->result->has_value()) << "the first refresh brings it";
        EXPECT_EQ(source.refreshes, 1);
    }
    {
        test::FakeFleetSessionSource source;
        const auto run = startWait(kWaitedRef, &source, PushSessionWait::limitMs, &clock);
        ASSERT_TRUE(test::waitUntil([&] { return run->result.has_value(); }));
        EXPECT_FALSE(run->result->has_value());
        EXPECT_EQ(source.refreshes, 2) << "an idle list that never gets it: two refreshes, then none";
    }
}

TEST(PushSessionWait, WaitsOutAnotherRefreshUntilTheLimitOrCancel)
{
    ManualClock clock;
    test::FakeFleetSessionSource source;
    // The list counts as refreshing for the whole test, which keeps the wait in its steps and away
    // from a refresh of its own.
    source.refreshingForever = true;
    const auto run = startWait(kWaitedRef, &source, 1'000, &clock);
    // With a limit of 1000 ms, three steps leave the wait running and the fourth ends it. A change
    // of stepMs has to keep that relation or this loop count must change too.
    for (int step = 0; step < 3; ++step) {
        clock.advance(PushSessionWait::stepMs);
        ASSERT_FALSE(run->result.has_value()) << "still within the limit after step " << step;
    }
    clock.advance(PushSessionWait::stepMs);
    ASSERT_TRUE(test::waitUntil([&] { return run->result.has_value(); }));
    EXPECT_FALSE(run->result->has_value()) << "none at the first look past the limit";
    EXPECT_EQ(source.refreshes, 0) << "someone else's refresh is waited out, not joined";

    // The source is still refreshing, so this second wait is also between two steps when it is
    // cancelled.
    CancellationToken token;
    const auto cancelled = startWait(kWaitedRef, &source, PushSessionWait::limitMs, &clock, token);
    clock.advance(PushSessionWait::stepMs);
    EXPECT_FALSE(cancelled->result.has_value());
    // The clock is not moved after this, so the cancel itself has to end the sleep.
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return cancelled->result.has_value(); }));
    // A cancelled wait returns "no session" and does not throw. An exception would leave the outer
    // optional empty, and the waitUntil above would not be met.
    EXPECT_FALSE(cancelled->result->has_value());
    EXPECT_EQ(source.refreshes, 0);
}
