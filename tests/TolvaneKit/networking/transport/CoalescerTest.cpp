/*
 * Checks how concurrent calls share one running operation by key and epoch, and how cancellation
 * and errors spread between them. Each test starts calls through call(), which writes the result
 * into an Outcome, while a Gate holds the operations until releaseAll(). No event loop is run, so
 * calls must start and finish synchronously for the checks to hold.
 */
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/transport/SingleFlightRequestCoalescer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tolvane;

namespace {

/// An operation that waits until the test releases it.
struct Gate {
    // Counts operations that really ran, so a call that joined an existing flight does not raise
    // it.
    int started = 0;
    int cancelled = 0;
    QList<std::shared_ptr<Waker>> releases;
    bool fail = false;

    // The captures live in the function object and not in the coroutine frame, so whoever runs the
    // operation must keep that object until the coroutine has finished.
    SingleFlightRequestCoalescer::Operation operation(QByteArray body)
    {
        return [this, body](CancellationToken token) -> QCoro::Task<CoalescedResponse> {
            ++started;
            auto release = std::make_shared<Waker>();
            releases.append(release);
            QObject ctx;
            // The context object lives in the coroutine frame, so the connection ends with the
            // operation and a later cancel is not counted. Waking the release lets the coroutine
            // go on to the cancellation check instead of staying suspended.
            QObject::connect(token.state(), &CancellationState::cancelled, &ctx, [this, release] {
                ++cancelled;
                release->wake();
            });
            co_await release->wait();
            token.throwIfCancelled();
            if (fail) throw std::runtime_error("boom");
            co_return CoalescedResponse{body, HTTPResponseHead{200, QUrl("http://127.0.0.1/x"), {}}, 5};
        };
    }
    void releaseAll()
    {
        // Iterates over a copy because a woken coroutine runs other code that may start an
        // operation and append to the list.
        const auto copy = releases;
        for (const auto& r : copy) r->wake();
    }
};

struct Outcome {
    std::optional<CoalescedResponse> response;
    QString error;
    bool done = false;
};

// Turns the end of a run into plain data. The key, operation and token are taken by value because
// the coroutine outlives the call expression; the coalescer and the Outcome are not copied and
// must outlive the task.
QCoro::Task<void> call(SingleFlightRequestCoalescer& c, QString key, qint64 epoch, SingleFlightRequestCoalescer::Operation op,
                       CancellationToken token, Outcome* out)
{
    try {
        out->response = co_await c.run(key, epoch, op, token);
    } catch (const CancelledError&) {
        out->error = "cancelled";
    } catch (const std::exception& e) {
        out->error = e.what();
    }
    out->done = true;
}

} // namespace

TEST(SingleFlightRequestCoalescer, JoinsIdenticalFlightsAndSplitsEpochs)
{
    SingleFlightRequestCoalescer c;
    Gate gate;
    Outcome a, b, other;
    auto t1 = call(c, "GET /x", 1, gate.operation("one"), CancellationToken(), &a);
    auto t2 = call(c, "GET /x", 1, gate.operation("two"), CancellationToken(), &b);
    auto t3 = call(c, "GET /x", 2, gate.operation("three"), CancellationToken(), &other);
    // Three calls start two operations: the second joins the first, while the third has the same
    // key but epoch 2.
    EXPECT_EQ(gate.started, 2);
    EXPECT_EQ(c.flightCount(), 2);
    gate.releaseAll();
    ASSERT_TRUE(a.done && b.done && other.done);
    EXPECT_EQ(a.response->data, "one");
    // The joined caller's own operation never ran, so it receives "one" and not "two".
    EXPECT_EQ(b.response->data, "one");
    EXPECT_EQ(other.response->data, "three");
    EXPECT_EQ(c.flightCount(), 0);
}

TEST(SingleFlightRequestCoalescer, ErrorsReachEveryWaiter)
{
    SingleFlightRequestCoalescer c;
    Gate gate;
    gate.fail = true;
    Outcome a, b;
    auto t1 = call(c, "k", 1, gate.operation("x"), CancellationToken(), &a);
    auto t2 = call(c, "k", 1, gate.operation("x"), CancellationToken(), &b);
    gate.releaseAll();
    EXPECT_EQ(a.error, "boom");
    EXPECT_EQ(b.error, "boom");
}

TEST(SingleFlightRequestCoalescer, OneWaiterGivingUpLeavesTheOthersTheirAnswer)
{
    SingleFlightRequestCoalescer c;
    Gate gate;
    CancellationToken first;
    Outcome a, b;
    auto t1 = call(c, "k", 1, gate.operation("x"), first, &a);
    auto t2 = call(c, "k", 1, gate.operation("x"), CancellationToken(), &b);
    first.cancel();
    EXPECT_EQ(a.error, "cancelled");
    // The shared operation keeps running as long as one waiter remains; only the caller that
    // cancelled is told.
    EXPECT_EQ(gate.cancelled, 0);
    gate.releaseAll();
    ASSERT_TRUE(b.response);
    EXPECT_EQ(b.response->data, "x");
}

TEST(SingleFlightRequestCoalescer, AllWaitersGivingUpCancelsTheOperation)
{
    SingleFlightRequestCoalescer c;
    Gate gate;
    CancellationToken t1, t2;
    Outcome a, b, again;
    auto c1 = call(c, "k", 1, gate.operation("x"), t1, &a);
    auto c2 = call(c, "k", 1, gate.operation("x"), t2, &b);
    t1.cancel();
    t2.cancel();
    // The first cancel leaves the operation alone and the second, from the last waiter, ends it,
    // so the count is exactly one.
    EXPECT_EQ(gate.cancelled, 1);
    EXPECT_EQ(c.flightCount(), 0);
    // Same key and epoch as before: the call must start a new operation and not join the cancelled
    // one.
    auto c3 = call(c, "k", 1, gate.operation("y"), CancellationToken(), &again);
    EXPECT_EQ(gate.started, 2);
    gate.releaseAll();
    EXPECT_EQ(again.response->data, "y");

    CancellationToken already;
    already.cancel();
    Outcome pre;
    // A token cancelled beforehand neither starts an operation nor joins one, so the started count
    // stays at 2.
    auto c4 = call(c, "k", 1, gate.operation("z"), already, &pre);
    EXPECT_EQ(pre.error, "cancelled");
    EXPECT_EQ(gate.started, 2);
}

TEST(SingleFlightRequestCoalescer, CancelAllEndsEveryFlight)
{
    SingleFlightRequestCoalescer c;
    Gate gate;
    Outcome a, b, fresh;
    auto c1 = call(c, "a", 1, gate.operation("x"), CancellationToken(), &a);
    auto c2 = call(c, "b", 1, gate.operation("x"), CancellationToken(), &b);
    // Ends both flights although no caller's token was cancelled. The coalescer stays usable, as
    // the next call with key "a" shows.
    c.cancelAll();
    EXPECT_EQ(a.error, "cancelled");
    EXPECT_EQ(b.error, "cancelled");
    EXPECT_EQ(gate.cancelled, 2);
    EXPECT_EQ(c.flightCount(), 0);
    auto c3 = call(c, "a", 1, gate.operation("new"), CancellationToken(), &fresh);
    EXPECT_EQ(gate.started, 3);
    gate.releaseAll();
    EXPECT_EQ(fresh.response->data, "new");
}
