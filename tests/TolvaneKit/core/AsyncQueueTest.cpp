#include "TolvaneKit/core/AsyncQueue.h"

#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <stdexcept>

using namespace tolvane;

namespace {

/// Takes values until the end; "end" or the error's text closes the list.
QStringList drainAsyncQueue(AsyncQueue<int>& queue)
{
    return test::runTask([&queue]() -> QCoro::Task<QStringList> {
        QStringList out;
        try {
            while (const std::optional<int> value = co_await queue.next()) out << QString::number(*value);
            out << QStringLiteral("end");
        } catch (const std::exception& error) {
            out << QString::fromUtf8(error.what());
        }
        co_return out;
    }());
}

QStringList drainAsyncQueueOf(AsyncQueue<QString>& queue)
{
    auto draining = [&queue]() -> QCoro::Task<QStringList> {
        QStringList out;
        while (const std::optional<QString> value = co_await queue.next()) out << *value;
        out << QStringLiteral("end");
        co_return out;
    };
    return test::runTask(draining());
}

} // namespace

TEST(AsyncQueue, KeepsOrderRefusesPastItsBoundAndEndsOnce)
{
    AsyncQueue<int> queue(3);
    EXPECT_EQ(queue.push(1), AsyncQueue<int>::Push::queued);
    EXPECT_EQ(queue.push(2), AsyncQueue<int>::Push::queued);
    EXPECT_EQ(queue.push(3), AsyncQueue<int>::Push::queued);
    EXPECT_EQ(queue.push(4), AsyncQueue<int>::Push::full);
    EXPECT_EQ(queue.size(), 3);
    EXPECT_TRUE(queue.finish(std::make_exception_ptr(std::runtime_error("broken"))));
    EXPECT_FALSE(queue.finish()); // the first end stands
    EXPECT_EQ(queue.push(5), AsyncQueue<int>::Push::ended);
    EXPECT_TRUE(queue.isFinished());
    // The values before the error, then the error, and the error again after it.
    EXPECT_EQ(drainAsyncQueue(queue), (QStringList{"1", "2", "3", "broken"}));
    EXPECT_EQ(drainAsyncQueue(queue), QStringList{"broken"});

    AsyncQueue<int> cleared(2);
    cleared.push(7);
    cleared.clear();
    cleared.push(8);
    cleared.finish();
    EXPECT_EQ(drainAsyncQueue(cleared), (QStringList{"8", "end"}));
    EXPECT_EQ(drainAsyncQueue(cleared), QStringList{"end"});
}

// A producer is never re-entered by its reader: the waiting reader runs from
// the event loop, not inside `push` or `finish`.
TEST(AsyncQueue, AWaitingReaderResumesFromTheEventLoop)
{
    AsyncQueue<int> queue(8);
    QList<int> taken;
    bool ended = false;
    auto reader = [&]() -> QCoro::Task<void> {
        while (true) {
            const std::optional<int> value = co_await queue.next();
            if (!value) break;
            taken << *value;
        }
        ended = true;
    };
    auto running = reader();
    queue.push(1);
    queue.push(2);
    queue.push(3);
    EXPECT_TRUE(taken.isEmpty()); // not inside push
    ASSERT_TRUE(test::waitUntil([&] { return taken.size() == 3; }));
    queue.finish();
    EXPECT_FALSE(ended); // not inside finish
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    EXPECT_EQ(taken, (QList<int>{1, 2, 3}));
}

TEST(AsyncQueue, DestroyingTheQueueCancelsAWaitingReader)
{
    auto queue = std::make_unique<AsyncQueue<int>>(4);
    std::exception_ptr failure;
    bool ended = false;
    auto reader = [&](AsyncQueue<int>* q) -> QCoro::Task<void> {
        try {
            (void)co_await q->next();
            (void)co_await q->next();
        } catch (...) {
            failure = std::current_exception();
        }
        ended = true;
    };
    queue->push(1);
    auto running = reader(queue.get()); // takes 1, then waits
    EXPECT_FALSE(ended);
    queue->push(2);
    queue->finish(); // a value and the end are still queued...
    queue.reset();   // ...but the queue went before the reader woke
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), CancelledError);
}

// An owner that goes away ends its reader at once: the reader's coroutine has
// thrown and finished before `cancelNow` returns, with no event loop run, and
// the values still queued are dropped (a later read throws too). The reader
// may destroy the queue while it ends, as a stream's reader destroys its
// stream.
TEST(AsyncQueue, CancelNowEndsAWaitingReaderInsideTheCall)
{
    auto queue = std::make_unique<AsyncQueue<int>>(4);
    std::exception_ptr failure;
    bool ended = false;
    auto reader = [&]() -> QCoro::Task<void> {
        try {
            while (co_await queue->next()) {
            }
        } catch (...) {
            failure = std::current_exception();
        }
        queue.reset(); // the reader owns the queue, as a stream's reader does
        ended = true;
    };
    queue->push(1);
    auto running = reader(); // takes 1, then waits
    ASSERT_FALSE(ended);
    queue->push(2);
    ASSERT_TRUE(test::waitUntil([&] { return queue->size() == 0; })); // takes 2, waits again
    queue->push(3);
    queue->cancelNow();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(queue);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), CancelledError);

    // With no reader waiting: nothing to resume, and the next read is refused.
    AsyncQueue<int> idle(4);
    idle.push(1);
    idle.cancelNow();
    EXPECT_TRUE(idle.isFinished());
    EXPECT_EQ(idle.size(), 0);
    EXPECT_EQ(idle.push(2), AsyncQueue<int>::Push::ended);
    EXPECT_EQ(drainAsyncQueue(idle), QStringList{"cancelled"});
}

// Values wait in a ring of slots that grows and wraps around: the order holds
// through growth while the ring is wrapped, a burst far past the kept size,
// and values pushed as copies or moved in.
TEST(AsyncQueue, OrderHoldsThroughGrowthWrapAndBursts)
{
    AsyncQueue<QString> queue(5000);
    int pushed = 0;
    int expected = 0;
    QStringList wrong;
    auto push = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const QString value = QStringLiteral("value %1").arg(pushed++);
            EXPECT_EQ(i % 2 ? queue.push(value) : queue.push(QString(value)), AsyncQueue<QString>::Push::queued);
        }
    };
    auto taking = [&](int n) -> QCoro::Task<void> {
        for (int i = 0; i < n; ++i) {
            const std::optional<QString> value = co_await queue.next();
            const QString want = QStringLiteral("value %1").arg(expected++);
            if (value != want) wrong << value.value_or(QStringLiteral("<none>")) + QStringLiteral(" for ") + want;
        }
    };
    auto take = [&](int n) { test::runTask(taking(n)); };
    push(10);
    take(7); // the oldest value now sits in the middle of the ring
    push(30); // grows while wrapped
    take(20);
    push(4000); // a burst past the kept ring
    EXPECT_EQ(queue.size(), 4013);
    take(4013);
    EXPECT_EQ(queue.size(), 0);
    push(3);
    take(3);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
    queue.finish();
    EXPECT_EQ(drainAsyncQueueOf(queue), QStringList{QStringLiteral("end")});
}
