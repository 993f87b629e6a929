// The usage store's watch on a ManualClock: reads at once, then 10 s after
// each read ends; failures keep the figures and log once; a newer watch or
// clear() drops a late answer; a cancel during the wait empties the store.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <variant>

using namespace tolvane;

namespace {

// The id "s-1" is also the default id in figures(), so an answer built without an id belongs to
// this target. An answer for "s-2" does not, and the store refuses it.
const SessionConversationTarget kTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-1")};

/// Answers the store's reads in order; each read takes `delayMs` on its own clock.
struct FakeUsageServer {
    // Kept apart from the clock the store waits on, so a test can end a read without moving the
    // ten-second wait, and the other way round.
    ManualClock network;
    QList<std::variant<SessionUsageResponse, APIError>> answers;
    int reads = 0;
    qint64 delayMs = 0;
};

// Counts the read before suspending, so a test can see that a read has begun while its answer is
// held back. The answer is taken after the delay, so of two open reads the one that resumes first
// gets the first answer. The coroutine keeps a raw pointer, so the server must outlive it.
QCoro::Task<SessionUsageResponse> fakeUsageRead(FakeUsageServer* server)
{
    ++server->reads;
    if (server->delayMs > 0) {
        QCoro::Task<void> wait = server->network.sleepFor(server->delayMs, CancellationToken::none());
        co_await std::move(wait);
    }
    if (server->answers.isEmpty()) {
        const APIError none = APIError::transport(QStringLiteral("no scripted answer"));
        throw none;
    }
    auto next = server->answers.takeFirst();
    if (auto* error = std::get_if<APIError>(&next)) {
        const APIError copy = *error;
        throw copy;
    }
    co_return std::get<SessionUsageResponse>(next);
}

SessionUsageResponse figures(qint64 total, QString id = "s-1")
{
    SessionUsageResponse r;
    r.ok = true;
    r.machine = MachineID("server");
    r.cli = CLIKind("claude");
    r.id = std::move(id);
    r.totalTokens = total;
    return r;
}

// One pass of the event loop may resume a coroutine that posts more work, hence several passes.
// Five is a fixed bound, not a wait until the loop is idle.
void settle()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class SessionUsageStoreTest : public ::testing::Test {
protected:
    // Declared before the store, which is built with this clock's address; members are destroyed
    // in reverse order, so the clock outlives the store.
    ManualClock clock;
    FakeUsageServer server;
    SessionUsageStore store{&clock};
    SessionUsageStore::Load load() { return [this] { return fakeUsageRead(&server); }; }
};

TEST_F(SessionUsageStoreTest, FirstReadAtOnceThenTenSecondsAfterEachAnswer)
{
    server.answers = {figures(5), figures(5), figures(9)};
    server.delayMs = 2'000;
    QSignalSpy changed(&store, &SessionUsageStore::usageChanged);
    CancellationToken token;
    QCoro::Task<void> watch = store.run(kTarget, load(), token);
    settle();
    EXPECT_EQ(server.reads, 1);
    server.network.advance(2'000);
    settle();
    ASSERT_TRUE(store.usage());
    EXPECT_EQ(store.usage()->totalTokens, 5);

    // The store's clock stood still during the 2,000 ms read, so the wait starts at the answer:
    // 9,999 ms leave the count at one read, and one more millisecond starts the second.
    clock.advance(9'999);
    settle();
    EXPECT_EQ(server.reads, 1);
    clock.advance(1);
    settle();
    EXPECT_EQ(server.reads, 2);
    server.network.advance(2'000);
    settle();
    EXPECT_EQ(changed.count(), 1); // the same figures twice tell nobody

    clock.advance(10'000);
    settle();
    server.network.advance(2'000);
    settle();
    EXPECT_EQ(store.usage()->totalTokens, 9);
    EXPECT_EQ(changed.count(), 2);

    // The watch repeats until its token is cancelled, so the cancel has to come before the task is
    // run to its end.
    token.cancel();
    test::runTask(std::move(watch));
    EXPECT_FALSE(store.usage());
}

// Four reads, ten seconds apart: 5 is stored, the transport error and the figures for "s-2" both
// leave 5 in place and log a line each, and the unsupported answer empties the store without a
// line, so the log total stays at two.
TEST_F(SessionUsageStoreTest, FailedAndRefusedReadsKeepFiguresAndLogOnceEach)
{
    Log::Capture capture;
    SessionUsageResponse unsupported = figures(7);
    unsupported.supported = false;
    server.answers = {figures(5), APIError::transport("offline"), figures(8, "s-2"), unsupported};
    CancellationToken token;
    QCoro::Task<void> watch = store.run(kTarget, load(), token);
    settle();
    EXPECT_EQ(store.usage()->totalTokens, 5);

    clock.advance(10'000);
    settle();
    EXPECT_EQ(store.usage()->totalTokens, 5);
    EXPECT_EQ(capture.lines().filter("session usage unavailable: Network error: offline").size(), 1);

    clock.advance(10'000);
    settle();
    EXPECT_EQ(store.usage()->totalTokens, 5);
    EXPECT_EQ(capture.lines().filter("session usage unavailable: Unexpected response shape from session usage.").size(), 1);

    clock.advance(10'000);
    settle();
    EXPECT_FALSE(store.usage());
    EXPECT_EQ(capture.lines().filter("session usage unavailable").size(), 2);
    EXPECT_EQ(server.reads, 4);

    token.cancel();
    test::runTask(std::move(watch));
}

TEST_F(SessionUsageStoreTest, ASecondWatchDropsTheFirstReadsLateAnswer)
{
    server.delayMs = 1'000;
    server.answers = {figures(111), figures(222)};
    CancellationToken first;
    QCoro::Task<void> watchA = store.run(kTarget, load(), first);
    settle();
    EXPECT_EQ(server.reads, 1);

    CancellationToken second;
    QCoro::Task<void> watchB = store.run(kTarget, load(), second);
    settle();
    EXPECT_FALSE(store.usage());
    EXPECT_EQ(server.reads, 2);

    // Both reads answer: the first watch's answer (111) is dropped.
    server.network.advance(1'000);
    settle();
    ASSERT_TRUE(store.usage());
    EXPECT_EQ(store.usage()->totalTokens, 222);
    test::runTask(std::move(watchA)); // ended on its own, without clearing
    EXPECT_EQ(store.usage()->totalTokens, 222);
    // The one sleeper is the second watch's wait; two would mean that the first watch had gone on
    // polling.
    EXPECT_EQ(clock.pendingSleepers(), 1);

    second.cancel();
    test::runTask(std::move(watchB));
    EXPECT_FALSE(store.usage());
}

// The token is not cancelled here: clear() alone makes the watch end after its open read, so
// runTask returns and no wait for another read is left.
TEST_F(SessionUsageStoreTest, ClearMidReadStaysEmpty)
{
    server.delayMs = 1'000;
    server.answers = {figures(5)};
    CancellationToken token;
    QCoro::Task<void> watch = store.run(kTarget, load(), token);
    settle();
    store.clear();
    server.network.advance(1'000);
    settle();
    EXPECT_FALSE(store.usage());
    test::runTask(std::move(watch));
    EXPECT_FALSE(store.usage());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

// The clock does not move in this test, so the watch can end only because the cancel breaks off
// the wait.
TEST_F(SessionUsageStoreTest, CancelDuringTheWaitEmptiesAtOnce)
{
    server.answers = {figures(5)};
    CancellationToken token;
    QCoro::Task<void> watch = store.run(kTarget, load(), token);
    settle();
    ASSERT_TRUE(store.usage());
    EXPECT_EQ(clock.pendingSleepers(), 1);
    token.cancel();
    test::runTask(std::move(watch));
    EXPECT_FALSE(store.usage());
    EXPECT_EQ(server.reads, 1);
}

} // namespace
