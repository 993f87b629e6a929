// The notification feed poller against the stand-in server with a fake
// desktop notifier and a manual clock: the first poll only takes the
// cursor, later items are raised with their category's actions, a failure
// (also a page that does not decode) keeps the cursor and waits 10 s, the
// switch stops and restarts the poll, and the session in front raises
// nothing while the application is active.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneMac/notifications/MacLocalNotifier.h"
#include "TolvaneMac/window/PushCenter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

using namespace tolvane;

namespace {

// Runs one MacLocalNotifier over real HTTP requests to a local server and reads the outcome at two
// ends: the cursors the server was asked for, and the notifications a fake desktop recorded. Each
// test sets a route that answers by cursor, then starts the notifier with a client provider and
// waits until a known number of requests has arrived. At its last cursor the route gives no
// answer, so the poll rests there and the counts hold still while they are compared. Time for
// retries comes from a manual clock, while the requests themselves run in real time.
const QString kFeedPath = QStringLiteral("/api/home/notify/feed");

// Puts the sequence number outside the payload and the visible text two levels down, under aps and
// alert. The body is made from the number, so feedItem(6, "needs_input", "s-2") must come out as
// "Item 6" for session s-2. Machine and cli are fixed, which leaves the id to tell sessions apart.
QJsonObject feedItem(qint64 seq, const QString& kind, const QString& id = QStringLiteral("s-1"))
{
    return QJsonObject{{"seq", seq},
                       {"payload", QJsonObject{{"aps", QJsonObject{{"alert", QJsonObject{{"title", "Backup"}, {"body", "Item " + QString::number(seq)}}}}},
                                               {"machine", "studio"},
                                               {"cli", "claude"},
                                               {"id", id},
                                               {"kind", kind}}}};
}

class MacLocalNotifierTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // Preferences outlast a notifier, so a switch left off by one test would keep the next
        // test's poll from starting.
        Preferences().remove(MacLocalNotifier::enabledKey);
        Preferences().remove(MacLocalNotifier::deviceKey);
        session = std::make_unique<URLSession>();
        // The services are addresses of fixture members, which therefore have to outlive the
        // notifier. The last one is a function, so a test can change active after construction and
        // still be heard.
        notifier = std::make_unique<MacLocalNotifier>(
            MacLocalNotifier::Services{&desktop, &clock, &center, [this] { return active; }});
    }
    void TearDown() override
    {
        // Ends the notifier before the base tear-down. Left to the member destructors, it would
        // end after that call.
        notifier.reset();
        HomesimTest::TearDown();
    }
    MacLocalNotifier::ClientProvider provider()
    {
        // Each call builds a new client on the same session. The function captures the fixture, so
        // it must not be called once the fixture is gone.
        return [this] { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false); };
    }
    /// Answers each poll by its cursor; an unknown cursor is held (never answered).
    void serveFeed(std::function<std::optional<homesim::SimResponse>(qint64 after)> pages)
    {
        server().route("GET", kFeedPath, [pages](const homesim::SimRequest& request) {
            // A missing or non-numeric cursor becomes 0 here, which no page function in these
            // tests answers, so such a request is held as well.
            if (auto page = pages(request.queryValue("after").toLongLong())) return *page;
            return homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall);
        });
    }
    QStringList cursorsAsked()
    {
        // Rebuilt from the server's record on each call, in order of arrival and with held
        // requests included. The record grows through the whole test, also across a stop and a
        // restart.
        QStringList out;
        for (const homesim::SimRequest& r : server().requestsTo(kFeedPath)) out.append(r.queryValue("after"));
        return out;
    }

    // The order of these members counts: the center is given the desktop's address, and
    // destruction runs backwards, so the notifier goes before the session, center, desktop and
    // clock.
    ManualClock clock;
    test::FakeDesktopNotifier desktop;
    PushCenter center{&desktop};
    bool active = false;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<MacLocalNotifier> notifier;
};

} // namespace

TEST_F(MacLocalNotifierTest, TheFirstPollOnlyTakesTheCursorAndLaterItemsAreRaised)
{
    serveFeed([](qint64 after) -> std::optional<homesim::SimResponse> {
        // Items 4 and 5 come with the first page on purpose. If they were raised, the desktop
        // would hold four notifications at the end and not two.
        if (after == -1) return homesim::SimResponse::json(QJsonObject{{"seq", 5}, {"items", QJsonArray{feedItem(4, "finished"), feedItem(5, "idle")}}});
        if (after == 5)
            return homesim::SimResponse::json(
                QJsonObject{{"seq", 7}, {"items", QJsonArray{feedItem(6, "needs_input", "s-2"), feedItem(7, "started")}}});
        // Cursor 7 stays unanswered, which parks the poll at its third request.
        return std::nullopt;
    });
    notifier->start(provider());
    EXPECT_TRUE(notifier->running());
    // The third request carries the cursor from the second page, so its arrival shows that this
    // page has been taken in.
    ASSERT_TRUE(test::waitUntil([&] { return cursorsAsked().size() == 3; })) << cursorsAsked().join(",").toStdString();
    EXPECT_EQ(cursorsAsked(), (QStringList{"-1", "5", "7"}));
    ASSERT_EQ(desktop.notifications.size(), 2) << "the first page is older than the start";
    const DesktopNotification& needs = desktop.notifications[0];
    EXPECT_EQ(needs.key, "tolvane-feed-6");
    EXPECT_EQ(needs.title, "Backup");
    EXPECT_EQ(needs.body, "Item 6");
    // The click itself is the action "default" and comes first. Lists are compared, so the order
    // of the answers is part of the check.
    EXPECT_EQ(needs.actions, (QList<QPair<QString, QString>>{{"default", "Open"}, {"yes", "Yes"}, {"no", "No"}, {"reply", "Reply"}}));
    EXPECT_EQ(needs.userInfo.value("id").toString(), "s-2");
    EXPECT_EQ(desktop.notifications[1].actions.size(), 1) << "an unknown kind offers only the click";
    // The id is read from the first request and compared with every later one. It is "mac-" and a
    // lower-case UUID without braces.
    const QString device = server().requestsTo(kFeedPath).first().queryValue("device");
    EXPECT_TRUE(QRegularExpression("^mac-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(device).hasMatch());
    for (const homesim::SimRequest& r : server().requestsTo(kFeedPath)) {
        EXPECT_EQ(r.queryValue("device"), device) << "one device id, kept";
        EXPECT_EQ(r.queryValue("wait"), "25");
    }
    EXPECT_FALSE(notifier->lastError().has_value());
}

TEST_F(MacLocalNotifierTest, AFailureKeepsTheCursorAndWaitsTenSeconds)
{
    // Counts the requests at cursor 5. The test for the cursor stands before the increment, so the
    // first poll with -1 does not use up the bad page: the first 5 gets it, the second 5 gets the
    // good one.
    int badPages = 0;
    serveFeed([&badPages](qint64 after) -> std::optional<homesim::SimResponse> {
        if (after == -1) return homesim::SimResponse::json(QJsonObject{{"seq", 5}, {"items", QJsonArray()}});
        if (after == 5 && badPages++ == 0)
            return homesim::SimResponse::json(QJsonObject{{"seq", 9}, {"items", QJsonArray{QJsonObject{{"seq", 6}}}}});
        if (after == 5) return homesim::SimResponse::json(QJsonObject{{"seq", 6}, {"items", QJsonArray{feedItem(6, "stuck")}}});
        return std::nullopt;
    });
    // The capture begins before the start so that the line of the first failure falls within it.
    Log::Capture log;
    notifier->start(provider());
    // The bad page claims seq 9 while its item 6 has no payload. Had the notifier taken that
    // cursor, the next request would ask for 9 and item 6 would be lost.
    ASSERT_TRUE(test::waitUntil([&] { return notifier->lastError().has_value(); }));
    EXPECT_TRUE(notifier->lastError()->startsWith("Notifications on this Mac could not reach the server: "))
        << notifier->lastError()->toStdString();
    EXPECT_TRUE(log.contains("DROVANIX mac notify feed failed: "));
    EXPECT_EQ(cursorsAsked(), (QStringList{"-1", "5"}));
    // Stops one millisecond short of the retry. The events are then run so that a retry sent too
    // early would show up in the count.
    clock.advance(MacLocalNotifier::retryMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(cursorsAsked().size(), 2) << "not before 10 s";
    // This last millisecond releases the retry with cursor 5. Its good page leads straight to a
    // request with 6, which makes four in all.
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return cursorsAsked().size() == 4; }));
    EXPECT_EQ(cursorsAsked(), (QStringList{"-1", "5", "5", "6"})) << "the same items are asked for again";
    ASSERT_EQ(desktop.notifications.size(), 1);
    EXPECT_EQ(desktop.notifications[0].key, "tolvane-feed-6") << "nothing skipped, nothing twice";
    EXPECT_FALSE(notifier->lastError().has_value()) << "a good page clears the error";
}

TEST_F(MacLocalNotifierTest, TheSwitchStopsAndRestartsAndTheSessionInFrontStaysQuiet)
{
    // Stored before the start, because the start reads the switch.
    Preferences().setValue(MacLocalNotifier::enabledKey, false);
    serveFeed([](qint64 after) -> std::optional<homesim::SimResponse> {
        if (after == -1) return homesim::SimResponse::json(QJsonObject{{"seq", 1}, {"items", QJsonArray()}});
        if (after == 1)
            return homesim::SimResponse::json(QJsonObject{{"seq", 3}, {"items", QJsonArray{feedItem(2, "finished", "front"), feedItem(3, "finished", "other")}}});
        return std::nullopt;
    });
    notifier->start(provider());
    EXPECT_FALSE(notifier->running()) << "switched off: the provider is kept, nothing starts";
    // Runs whatever the start may have queued, so that an empty record means no request was made.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cursorsAsked().isEmpty());

    active = true;
    // Machine and cli equal the fixed ones in feedItem, so of items 2 and 3 the id alone decides
    // which belongs to the open session. It is set before the poll runs, as the items arrive soon
    // after.
    center.setOpenSession(PushOpenSession::make("studio", "claude", {"front"}));
    // No second start is needed: the poll uses the provider handed over while the switch was off.
    notifier->setEnabled(true);
    EXPECT_TRUE(notifier->running());
    ASSERT_TRUE(test::waitUntil([&] { return cursorsAsked().size() == 3; }));
    ASSERT_EQ(desktop.notifications.size(), 1) << "the session in front raises nothing while the app is active";
    EXPECT_EQ(desktop.notifications[0].userInfo.value("id").toString(), "other");

    notifier->setEnabled(false);
    EXPECT_FALSE(notifier->running());
    // The fallback is true, so a false answer proves that the switch was written to the
    // preferences.
    EXPECT_FALSE(Preferences().boolean(MacLocalNotifier::enabledKey, true));
    notifier->setEnabled(true);
    // The record still holds the first three requests, so three more make six. The request held at
    // cursor 3 does not block the new run.
    ASSERT_TRUE(test::waitUntil([&] { return cursorsAsked().size() == 6; }));
    EXPECT_EQ(cursorsAsked().mid(3), (QStringList{"-1", "1", "3"})) << "a restart takes the cursor again";
    // The route gives the same page for cursor 1 again, so "other" is raised a second time, and
    // "front" stays quiet again.
    EXPECT_EQ(desktop.notifications.size(), 2);
}

TEST_F(MacLocalNotifierTest, AHeldPollIsRaisedWhenTheServerAnswersAndAStopDropsItUnshown)
{
    // Keeps the unanswered polls in order of arrival, so the test can answer each one by its index
    // when it chooses.
    QList<homesim::HomeServer::Responder> held;
    server().heldRoute("GET", kFeedPath, [&held](const homesim::SimRequest& request, homesim::HomeServer::Responder respond) {
        if (request.queryValue("after") == "-1") return respond(homesim::SimResponse::json(QJsonObject{{"seq", 2}, {"items", QJsonArray()}}));
        held.append(respond);
    });
    // Building the notifier does not yet ask for the permission.
    EXPECT_EQ(center.permission(), PushPermission::unknown);
    notifier->start(provider());
    EXPECT_EQ(center.permission(), PushPermission::allowed) << "the start reads the permission";
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop.notifications.isEmpty()) << "nothing until the server answers";
    held[0](homesim::SimResponse::json(QJsonObject{{"seq", 3}, {"items", QJsonArray{feedItem(3, "needs_input")}}}));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.notifications.size() == 1; }));
    EXPECT_EQ(desktop.notifications[0].key, "tolvane-feed-3");
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 2; })) << "polled again at once";
    EXPECT_EQ(cursorsAsked(), (QStringList{"-1", "2", "3"}));

    // The stop comes before the answer. The page that follows is a good one, so nothing but the
    // stop can keep item 4 off the desktop.
    notifier->stop();
    held[1](homesim::SimResponse::json(QJsonObject{{"seq", 4}, {"items", QJsonArray{feedItem(4, "finished")}}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.notifications.size(), 1) << "a poll held when stopped shows nothing";
    // A poll ended by a stop is not recorded as a failure.
    EXPECT_FALSE(notifier->lastError());
}

TEST_F(MacLocalNotifierTest, WithoutANotificationServiceItemsAreConsumedQuietly)
{
    QList<homesim::HomeServer::Responder> held;
    server().heldRoute("GET", kFeedPath, [&held](const homesim::SimRequest& request, homesim::HomeServer::Responder respond) {
        const QString after = request.queryValue("after");
        if (after == "-1") return respond(homesim::SimResponse::json(QJsonObject{{"seq", 1}, {"items", QJsonArray()}}));
        if (after == "1")
            return respond(homesim::SimResponse::json(QJsonObject{{"seq", 2}, {"items", QJsonArray{feedItem(2, "finished")}}}));
        held.append(respond);
    });
    // Set before the start, which reads the permission from this desktop and finds it off.
    desktop.answers = false;
    Log::Capture log;
    notifier->start(provider());
    EXPECT_EQ(center.permission(), PushPermission::off);
    // The first poll held is the one with cursor 2, so the page with item 2 has been handled by
    // then.
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 1; }));
    EXPECT_EQ(cursorsAsked(), (QStringList{"-1", "1", "2"})) << "the cursor moves past the dropped item";
    EXPECT_TRUE(desktop.notifications.isEmpty());
    EXPECT_FALSE(notifier->lastError());
    EXPECT_FALSE(log.contains("mac local notification failed")) << "no permission is no failure";
    desktop.answers = true; // a service came up: the next item is shown
    held[0](homesim::SimResponse::json(QJsonObject{{"seq", 3}, {"items", QJsonArray{feedItem(3, "stuck")}}}));
    // Item 3 is shown without a new start, so the return of the service takes effect while the
    // poll is running.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.notifications.size() == 1; }));
    EXPECT_EQ(desktop.notifications[0].key, "tolvane-feed-3");
}
