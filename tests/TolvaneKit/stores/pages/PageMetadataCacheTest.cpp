// The page metadata cache on a manual clock: shared reads, the 30-second
// life of a record, and nothing read before an identity change surviving it.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace tolvane;

namespace {

/// A read the test lets finish: it counts its calls and waits for `release`.
struct GatedRead {
    int calls = 0;
    int cancelled = 0;
    // One gate for each read started since the last release, in the order of the calls.
    std::vector<std::shared_ptr<Waker>> gates;
    bool fail = false;

    // Makes a load function without starting a read; calls goes up when the cache runs it. The
    // coroutine uses its captures after the wait, and captures live in the closure, not in the
    // coroutine's frame, so the function object must stay alive until its read has ended.
    PageMetadataCache::Load load(const QString& title)
    {
        return [this, title](CancellationToken token) -> QCoro::Task<TolvanePage> {
            ++calls;
            auto gate = std::make_shared<Waker>();
            gates.push_back(gate);
            // Cancelling wakes the gate too. Without this a cancelled read would stay suspended
            // until releaseAll, and the cancelled count would not show that the cancel had
            // arrived.
            QObject::connect(token.state(), &CancellationState::cancelled, token.state(), [gate] { gate->wake(); });
            co_await gate->wait();
            // Both a cancel and a release end the wait, so the token tells which one it was. It is
            // checked before fail, so a cancelled read is not counted as a failed one.
            if (token.isCancelled()) {
                ++cancelled;
                throw std::runtime_error("read cancelled");
            }
            if (fail) throw std::runtime_error("read failed");
            co_return TolvanePage{QStringLiteral("p1"), title, QStringLiteral("u"), 1};
        };
    }
    void releaseAll()
    {
        // The list is emptied before the first wake, because a woken read may resume at once and
        // lead to a new read that adds its gate. That gate then lands in the fresh list and stays
        // shut, and the loop's own list does not change under it.
        const auto open = std::exchange(gates, {});
        for (const auto& g : open) g->wake();
    }
};

// What one caller got: a page or an error, with done set in both cases.
struct CacheCall {
    std::optional<TolvanePage> page;
    std::exception_ptr error;
    bool done = false;
};

QCoro::Task<void> callCache(PageMetadataCache* cache, QString key, PageMetadataCache::Load load, std::shared_ptr<CacheCall> out)
{
    try {
        QCoro::Task<TolvanePage> asked = cache->page(std::move(key), std::move(load));
        out->page = co_await std::move(asked);
    } catch (...) {
        // The exception is kept and not passed on, so a test can look at its type after the task
        // has ended.
        out->error = std::current_exception();
    }
    out->done = true;
}

class PageMetadataCacheTest : public ::testing::Test {
protected:
    // Asks for the key "p1" each time, whatever the title. The title belongs to the load function,
    // so the title that comes back shows whose read answered: an older one means a stored record
    // or a shared read.
    std::shared_ptr<CacheCall> ask(const QString& title = QStringLiteral("Plan"))
    {
        auto out = std::make_shared<CacheCall>();
        // The result is shared with the coroutine, which may fill it in long after ask has
        // returned.
        tasks.push_back(callCache(&cache, QStringLiteral("p1"), read.load(title), out));
        return out;
    }
    // Rethrows to find the type, as an exception_ptr cannot be asked for it. False for a call
    // without an error and for an error of another type.
    static bool identityChanged(const CacheCall& call)
    {
        try {
            if (call.error) std::rethrow_exception(call.error);
        } catch (const PageIdentityChanged&) {
            return true;
        } catch (...) {
        }
        return false;
    }

    // Declared before the cache, which holds its address, so it is destroyed after it.
    ManualClock clock;
    PageMetadataCache cache{&clock};
    GatedRead read;
    std::vector<QCoro::Task<void>> tasks;
};

} // namespace

TEST_F(PageMetadataCacheTest, ThreeCallersShareOneRead)
{
    const auto a = ask(), b = ask(), c = ask();
    // Three load functions were made, but one has run: the second and third callers joined the
    // read under way.
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(cache.readsUnderWay(), 1);
    EXPECT_FALSE(a->done);
    read.releaseAll();
    // No waiting is needed, since the callers are resumed within releaseAll.
    ASSERT_TRUE(a->done && b->done && c->done);
    for (const auto& call : {a, b, c}) {
        ASSERT_TRUE(call->page);
        EXPECT_EQ(call->page->title, "Plan");
    }
    EXPECT_EQ(cache.storedCount(), 1);
    EXPECT_EQ(cache.readsUnderWay(), 0);
}

TEST_F(PageMetadataCacheTest, ARecordIsServedFor29SecondsAndReadAgainAt30)
{
    ask();
    read.releaseAll();
    // The record is 29 s old here. The later step of 1 s makes it exactly 30 s, which already
    // counts as too old.
    clock.advance(29'000);
    const auto served = ask(QStringLiteral("Newer"));
    ASSERT_TRUE(served->done);
    EXPECT_EQ(served->page->title, "Plan");
    EXPECT_EQ(read.calls, 1);

    clock.advance(1'000);
    const auto again = ask(QStringLiteral("Newer"));
    EXPECT_FALSE(again->done);
    EXPECT_EQ(read.calls, 2);
    read.releaseAll();
    // The title changes just now: the second load's result has taken the place of the old record.
    EXPECT_EQ(again->page->title, "Newer");
}

TEST_F(PageMetadataCacheTest, AFailedReadLeavesNothingBehind)
{
    read.fail = true;
    const auto failed = ask();
    read.releaseAll();
    ASSERT_TRUE(failed->done);
    EXPECT_TRUE(failed->error);
    EXPECT_EQ(cache.storedCount(), 0);
    EXPECT_EQ(cache.readsUnderWay(), 0);
    read.fail = false;
    const auto next = ask();
    // The second call reads again; the failure was not stored as an answer for the key.
    EXPECT_EQ(read.calls, 2);
    read.releaseAll();
    EXPECT_TRUE(next->page);
}

TEST_F(PageMetadataCacheTest, AnIdentityChangeMidReadDropsTheResult)
{
    const auto before = ask();
    // Static, so it ages what any cache holds or is reading. The read itself goes on; its result
    // is refused when it arrives.
    PageMetadataCache::markStale();
    // A call after the change starts its own read instead of joining.
    const auto after = ask(QStringLiteral("Other account"));
    EXPECT_EQ(read.calls, 2);
    // Opens both gates, the old read's first. Its caller gets the identity error, the new read's
    // caller gets the page.
    read.releaseAll();
    ASSERT_TRUE(before->done);
    EXPECT_TRUE(identityChanged(*before));
    ASSERT_TRUE(after->page);
    EXPECT_EQ(after->page->title, "Other account");
    // Only the read of the new generation was stored.
    const auto served = ask(QStringLiteral("unused"));
    ASSERT_TRUE(served->done);
    EXPECT_EQ(served->page->title, "Other account");
}

TEST_F(PageMetadataCacheTest, ClearStopsOnlyReadsOfOlderGenerations)
{
    ask();
    read.releaseAll();
    const auto old = ask(QStringLiteral("x")); // served from the record
    ASSERT_TRUE(old->done);
    // Makes the first record too old, so that the next call starts a read that is under way when
    // clear runs.
    clock.advance(30'000);
    const auto stale = ask(QStringLiteral("stale"));
    // Without an identity change, clear keeps the read going and stores its result.
    cache.clear();
    EXPECT_EQ(cache.storedCount(), 0);
    EXPECT_EQ(cache.readsUnderWay(), 1);
    read.releaseAll();
    EXPECT_EQ(stale->page->title, "stale");
    EXPECT_EQ(cache.storedCount(), 1);

    clock.advance(30'000);
    const auto older = ask(QStringLiteral("older"));
    PageMetadataCache::markStale();
    const auto newer = ask(QStringLiteral("newer"));
    cache.clear();
    // Of the two reads under way, the one begun before markStale was cancelled. Its caller is
    // already done with an error, while the newer read still waits at its gate.
    EXPECT_EQ(read.cancelled, 1);
    ASSERT_TRUE(older->done);
    EXPECT_TRUE(older->error);
    EXPECT_FALSE(newer->done);
    read.releaseAll();
    EXPECT_EQ(newer->page->title, "newer");
}

TEST(PagesIdentity, ChangeMarksStalePostsAndClearsTheCache)
{
    NotificationHub hub;
    PageMetadataCache cache;
    PagesIdentity identity(&hub, &cache);
    int notices = 0;
    QObject context;
    hub.observe(PagesIdentity::didChangeNotice, &context, [&](const QVariant&) { ++notices; });

    GatedRead read;
    auto first = std::make_shared<CacheCall>();
    QCoro::Task<void> t1 = callCache(&cache, QStringLiteral("p1"), read.load(QStringLiteral("Plan")), first);
    read.releaseAll();
    ASSERT_EQ(cache.storedCount(), 1);

    // The counter is static and other tests in the same process raise it too, so it is compared
    // with its value from before and not with a fixed number.
    const quint64 before = PageMetadataCache::staleGeneration();
    identity.changed();
    EXPECT_EQ(PageMetadataCache::staleGeneration(), before + 1);
    EXPECT_EQ(identity.generation(), 1u);
    EXPECT_EQ(notices, 1);
    // The old record is refused at once, before the clear has run.
    auto second = std::make_shared<CacheCall>();
    QCoro::Task<void> t2 = callCache(&cache, QStringLiteral("p1"), read.load(QStringLiteral("Again")), second);
    // The second load ran although the old record may still be stored: its generation no longer
    // fits.
    EXPECT_EQ(read.calls, 2);
    // The clear comes later and has to be waited for. It removes the old record but leaves the
    // second read going, as that one began after the change.
    EXPECT_TRUE(test::waitUntil([&] { return cache.storedCount() == 0 && cache.readsUnderWay() == 1; }));
    read.releaseAll();
    EXPECT_EQ(second->page->title, "Again");
}
