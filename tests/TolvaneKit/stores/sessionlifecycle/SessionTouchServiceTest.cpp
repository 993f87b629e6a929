// The touch service on a ManualClock: one touch per session per 30 seconds,
// the mark set before sending and forgotten on failure, and the delivery
// through the client against the stand-in server.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"

#include "TolvaneKit/networking/sessionlifecycle/LifecycleTestSupport.h"


using namespace tolvane;

namespace {

/// A delivery that records every touch and succeeds.
struct RecordingDelivery {
    // Skipped touches never reach the delivery, so the size of this list counts real sends.
    QList<SessionTouchRequest> sent;

    // The closure keeps a pointer to this struct, so the struct must stay in place and outlive the
    // service that holds the closure.
    SessionTouchService::Send send()
    {
        return [this](SessionTouchRequest request) -> QCoro::Task<void> {
            sent.append(request);
            co_return;
        };
    }
};

// The title has a default because it plays no part in telling sessions apart.
SessionAccessTarget target(const char* machine, const char* cli, const char* id, const char* title = "T")
{
    return SessionAccessTarget{MachineID(machine), CLIKind(cli), id, title};
}

TEST(SessionTouchService, OnePerSessionPerThirtySecondsOnTheMonotonicClock)
{
    ManualClock clock;
    // Declared before the service, and so destroyed after it.
    RecordingDelivery delivery;
    SessionTouchService touches(delivery.send(), &clock);
    const SessionAccessTarget s = target("server", "claude", "s1");

    EXPECT_TRUE(test::runTask(touches.touch(s)));
    clock.advance(10'000);
    EXPECT_FALSE(test::runTask(touches.touch(s))) << "10 s later: skipped";
    EXPECT_EQ(delivery.sent.size(), 1);
    clock.advance(20'000);
    // The interval includes its end: 10 s + 20 s = 30 s is enough. It also shows that the skipped
    // touch at 10 s did not restart the wait, or only 20 s would have passed.
    EXPECT_TRUE(test::runTask(touches.touch(s))) << "30 s after the first: sent";
    EXPECT_EQ(delivery.sent.size(), 2);

    // A wall clock set back moves nothing: the interval is measured on uptime.
    clock.setNow(clock.now().addDays(-1));
    // The last send was at 30 s of uptime and this makes it 60 s. Measured on the wall clock, the
    // gap would be almost a day negative and the touch would be skipped.
    clock.advance(30'000);
    EXPECT_TRUE(test::runTask(touches.touch(s)));

    // Other machines, other CLIs: other keys. The title never matters.
    EXPECT_TRUE(test::runTask(touches.touch(target("workstation", "claude", "s1"))));
    EXPECT_TRUE(test::runTask(touches.touch(target("server", "codex", "s1"))));
    EXPECT_FALSE(test::runTask(touches.touch(target("server", "codex", "s1", "Another title"))));
    // The request carries machine, CLI and id but no title, and the skipped call before it added
    // nothing to the list.
    EXPECT_EQ(delivery.sent.last(), (SessionTouchRequest{MachineID("server"), CLIKind("codex"), "s1"}));
}

TEST(SessionTouchService, ATouchWhileOneIsOutIsSkippedAndAFailureIsForgotten)
{
    ManualClock clock;
    int sends = 0;
    bool failFirst = true;
    SessionTouchService touches(
        [&](SessionTouchRequest) -> QCoro::Task<void> {
            ++sends;
            // The flag is copied and cleared before the coroutine suspends, so the first send
            // fails and a later one succeeds, whichever finishes first.
            const bool fail = failFirst;
            failFirst = false;
            if (fail) {
                // Held out until the second touch has been tried.
                QCoro::Task<void> wait = clock.sleepFor(1, CancellationToken::none());
                // Suspends until the clock moves by 1 ms, which leaves the first touch out while
                // the test tries a second one.
                co_await std::move(wait);
                throw APIError::transport(QStringLiteral("offline"));
            }
            co_return;
        },
        &clock);
    const SessionAccessTarget s = target("server", "claude", "s1");

    Log::Capture log;
    // The task is kept, not run to its end. It has already reached the sleep in the delivery,
    // which is why the count is 1 on the next line.
    auto first = touches.touch(s);
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(touches.hasMark(s.id())) << "the mark is set before sending";
    EXPECT_FALSE(test::runTask(touches.touch(s))) << "one touch is already out";
    EXPECT_EQ(sends, 1);

    // Wakes the delivery, which then throws. The service turns the exception into a false result
    // and a log line instead of passing it on.
    clock.advance(1);
    EXPECT_FALSE(test::runTask(std::move(first)));
    EXPECT_FALSE(touches.hasMark(s.id()));
    EXPECT_TRUE(log.contains("DROVANIX session touch failed for server|claude|s1: Network error: offline"));

    // Only 1 ms has passed since the first touch, so a mark left behind would have blocked this
    // one.
    EXPECT_TRUE(test::runTask(touches.touch(s))) << "after a failure the next touch goes out at once";
    EXPECT_EQ(sends, 2);
}

class SessionTouchDelivery : public test::LifecycleTest {};

TEST_F(SessionTouchDelivery, TheServersAnswerDecidesTheResult)
{
    ManualClock clock;
    // Built from a client here, not from a send function, so the request really goes over HTTP.
    SessionTouchService touches(client(), &clock);
    EXPECT_TRUE(test::runTask(touches.touch(target("server", "claude", "s1", "Title"))));
    // The title given above is absent from the body.
    EXPECT_EQ(lastBody("/api/home/sessions/touch"), (QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "s1"}}));

    Log::Capture log;
    scriptJson("POST", "/api/home/sessions/touch", R"({"ok": false})");
    // A new session id keeps the mark that the successful s1 touch left from causing the false
    // result.
    EXPECT_FALSE(test::runTask(touches.touch(target("server", "claude", "s2"))));
    EXPECT_TRUE(log.contains("session touch failed for server|claude|s2: Unexpected response shape from /api/home/sessions/touch."));
    EXPECT_FALSE(touches.hasMark("server|claude|s2"));

    // An answer without "ok" counts as a failure, even with another plausible field in it.
    scriptJson("POST", "/api/home/sessions/touch", R"({"lastUsedAt": "now"})");
    EXPECT_FALSE(test::runTask(touches.touch(target("server", "claude", "s3"))));
    scriptJson("POST", "/api/home/sessions/touch", R"({"ok": true})");
    // The same session goes out again although the clock has not moved, because the failure left
    // no mark.
    EXPECT_TRUE(test::runTask(touches.touch(target("server", "claude", "s3"))));
}

} // namespace
