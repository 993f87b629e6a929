// The pages website data and the warm page, with the real web engine
// (under Xvfb): removals run one after another and end when the cookie store
// has confirmed them; the warm page lives 90 s on the clock, is taken once,
// goes with an identity change and is not made while a removal is recorded.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/views/pages/PagesEnvironment.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/PagesDataStore.h"
#include "TolvaneKit/web/pages/PagesWarmup.h"
#include "homesim/HomeServer.h"
#include "homesim/demo/PagesDemo.h"
#include "tests/support/RunTask.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtCore/QSet>

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkCookie>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineProfile>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// PagesWarmup and PagesDataStore are used through static calls, so what one test leaves in them
// could reach the next. SetUp and TearDown therefore both drop the warm page and clear the store.
// In between, the tests steer time through clock and follow the cookies through the store's own
// signals.
class PagesDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        homesim::installPagesHost(pagesHost);
        // The origin is taken from baseUrl() only once the server listens. A failed ASSERT here
        // ends SetUp, and gtest then skips the test body but still runs TearDown.
        ASSERT_TRUE(pagesHost.listen());
        ASSERT_TRUE(TolvanePagesHost::setOrigin(pagesHost.baseUrl()));
        // The warm page goes before the clear, so no page from an earlier test is left to set
        // cookies while they are being removed.
        PagesWarmup::discard();
        test::runTask(PagesDataStore::clear());
        environment.identity = &identity;
        environment.clock = &clock;
        QWebEngineCookieStore* store = PagesDataStore::profile()->cookieStore();
        // Connected only after the clear has ended, so stored starts empty and follows just this
        // test's cookies. The lambdas capture this, and scope as the context object ends the
        // connections together with the fixture.
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, &scope,
                         [this](const QNetworkCookie& cookie) { stored.insert(QString::fromLatin1(cookie.name())); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, &scope,
                         [this](const QNetworkCookie& cookie) { stored.remove(QString::fromLatin1(cookie.name())); });
    }
    void TearDown() override
    {
        PagesWarmup::discard();
        test::runTask(PagesDataStore::clear());
        TolvanePagesHost::resetOrigin();
    }
    /// Puts a cookie for the pages host into the store and waits for it there.
    void storeCookie(const QByteArray& name)
    {
        QWebEngineCookieStore* store = PagesDataStore::profile()->cookieStore();
        // Once true it stays true: a signal for some other cookie that comes later does not reset
        // it.
        bool added = false;
        QObject scope;
        // Connected before setCookie(), so the signal cannot be missed. The local scope cuts the
        // connection on return, because the lambda refers to locals of this call.
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, &scope,
                         [&](const QNetworkCookie& cookie) { added = added || cookie.name() == name; });
        store->setCookie(QNetworkCookie(name, "1"), pagesHost.baseUrl());
        // A failed ASSERT leaves only this helper, not the calling test, so a test that needs the
        // cookies checks cookieNames() itself.
        ASSERT_TRUE(test::waitUntil([&] { return added; }, std::chrono::seconds(10)));
    }
    /// The cookies in the store as its signals tell (Qt 6.4's loadAllCookies lists nothing).
    QStringList cookieNames() const { return QStringList(stored.begin(), stored.end()); }

    homesim::HomeServer pagesHost;
    ManualClock clock;
    PageMetadataCache cache;
    // Takes the address of cache, which therefore has to be declared above it.
    PagesIdentity identity{nullptr, &cache};
    PagesEnvironment environment;
    // Keyed by name alone, so two cookies of the same name would count as one.
    QSet<QString> stored;
    // Declared last and so destroyed first: the connections are gone before stored, which their
    // lambdas change.
    QObject scope;
};

} // namespace

TEST_F(PagesDataTest, RemovalsRunInOrderEndOnTheStoresWordAndStayRecorded)
{
    EXPECT_FALSE(PagesDataStore::hasPendingClear());
    test::runTask(PagesDataStore::awaitPendingClear(), std::chrono::milliseconds(100)); // none: at once

    storeCookie("first");
    storeCookie("second");
    ASSERT_EQ(cookieNames().size(), 2);
    // A baseline, since the clear in SetUp may already have been counted; only the difference is
    // checked below.
    const int confirmed = PagesDataStore::confirmedClears();
    // Both removals begin without a return to the event loop, so the second is asked for while the
    // first is still under way.
    PagesDataStore::beginClear();
    PagesDataStore::beginClear();
    EXPECT_TRUE(PagesDataStore::clearUnderWay());
    EXPECT_EQ(PagesDataStore::confirmedClears(), confirmed) << "the store answers later";
    // One wait covers both removals: the count must have grown by two when it ends, not by one.
    test::runTask(PagesDataStore::awaitPendingClear());
    EXPECT_EQ(PagesDataStore::confirmedClears(), confirmed + 2) << "the first ended before the second, both confirmed";
    EXPECT_FALSE(PagesDataStore::clearUnderWay());
    EXPECT_TRUE(PagesDataStore::hasPendingClear()) << "a begun removal stays recorded after its end";
    QTest::qWait(200); // a marker left behind would show here
    EXPECT_TRUE(cookieNames().isEmpty()) << qPrintable(cookieNames().join(' '));
    test::runTask(PagesDataStore::awaitPendingClear(), std::chrono::milliseconds(100)); // ended: at once

    // The two begun removals were still recorded up to here; after this one clear() nothing is.
    test::runTask(PagesDataStore::clear());
    EXPECT_FALSE(PagesDataStore::hasPendingClear()) << "a clear forgets its own removal";
}

TEST_F(PagesDataTest, AWaitEndsWhenItsTokenIsCancelled)
{
    // Gives the wait below something to wait for; with no removal under way it would end at once
    // and there would be nothing to cancel.
    PagesDataStore::beginClear();
    CancellationToken token;
    auto cancelled = std::make_shared<bool>(false);
    // The task's own token is left unnamed and unused. The wait listens to the outer token, so
    // cancelling that one ends the wait from inside the task, where the exception is caught and
    // noted.
    OwnedTask::start(&pagesHost, QStringLiteral("waiting"), [cancelled, token](CancellationToken) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> waiting = PagesDataStore::awaitPendingClear(token);
            co_await std::move(waiting);
        } catch (const CancelledError&) {
            *cancelled = true;
        }
    });
    // Still false before the cancel, so the change seen below comes from the token and not from a
    // wait that failed at the start.
    EXPECT_FALSE(*cancelled);
    token.cancel();
    EXPECT_TRUE(test::waitUntil([&] { return *cancelled; }));
}

TEST_F(PagesDataTest, TheWarmPageLivesNinetySecondsAndIsTakenOnce)
{
    // Pages are counted against this baseline, so others that may be alive do not matter.
    const int pages = PagesDataStore::livePages();
    PagesWarmup::prepare(environment);
    clock.advance(30'000);
    PagesWarmup::prepare(environment); // no second page, and the 90 s are not restarted
    EXPECT_EQ(PagesDataStore::livePages(), pages + 1);
    EXPECT_TRUE(PagesWarmup::isWarm());
    // 30,000 + 59,999 = 89,999 ms since the first prepare, so the page is still warm. One more
    // millisecond makes 90,000 and it is not: the limit itself already counts as expired.
    clock.advance(59'999);
    EXPECT_TRUE(PagesWarmup::isWarm());
    clock.advance(1);
    EXPECT_FALSE(PagesWarmup::isWarm());
    // A page given to deleteLater() is destroyed only when its deferred delete event is delivered.
    // Sending those events now lets the count fall without a turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PagesDataStore::livePages(), pages) << "the page went";

    PagesWarmup::prepare(environment);
    // The QPointer turns null if anything deletes the page, which is how the check after the old
    // expiry notices it.
    QPointer<PageWebPage> taken = PagesWarmup::take();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(PagesWarmup::take());
    EXPECT_FALSE(PagesWarmup::isWarm());
    // The taken page loaded the pages host's root; the old expiry leaves it alone.
    EXPECT_TRUE(test::waitUntil([&] { return taken->url().path() == "/" && taken->title() == "Tolvane pages"; },
                                std::chrono::seconds(30)));
    // Passes the 90,000 ms counted from the last prepare; the short wait after it lets an expiry
    // that goes through the event loop do its work before the page is checked.
    clock.advance(100'000);
    QTest::qWait(50);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->title(), "Tolvane pages");
    // After take() the page is the caller's to delete.
    delete taken.data();
    EXPECT_FALSE(PagesWarmup::take()) << "nothing prepared, nothing taken";
}

TEST_F(PagesDataTest, NoWarmPageAcrossAnIdentityChangeOrARecordedRemoval)
{
    PagesWarmup::prepare(environment);
    ASSERT_TRUE(PagesWarmup::isWarm());
    // The page must stop being warm within this call; no events are processed before the check.
    identity.changed();
    EXPECT_FALSE(PagesWarmup::isWarm());

    PagesDataStore::beginClear();
    // Tried while the removal is under way and again after it has ended. Both make no page, since
    // the record and not the running removal decides; only clear() lifts it.
    PagesWarmup::prepare(environment);
    EXPECT_FALSE(PagesWarmup::isWarm());
    test::runTask(PagesDataStore::awaitPendingClear());
    PagesWarmup::prepare(environment);
    EXPECT_FALSE(PagesWarmup::isWarm()) << "the ended removal is still recorded";
    test::runTask(PagesDataStore::clear());
    PagesWarmup::prepare(environment);
    EXPECT_TRUE(PagesWarmup::isWarm());
}
