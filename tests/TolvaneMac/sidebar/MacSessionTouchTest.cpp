// The rail's touch of an opened session against a stand-in server: one POST
// per session in 30 seconds, sent again at once after a refusal or an HTTP
// failure, sessions told apart by machine, CLI and id, and a client built
// for every touch (a changed server address reaches the next touch).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"
#include "TolvaneMac/sidebar/MacSessionTouch.h"
#include "homesim/HomeServer.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Drives MacSessionTouch over HTTP against a local test server and counts the POSTs that arrive.
// The fixture routes the touch path, then builds the touch object with a factory for its client
// and a manual clock. The tests touch a session, wait for the touched signal and check the outcome
// together with the request count. The clock moves when a test advances it, so the 30-second gap
// is met to the millisecond, while waiting for the network takes real time.
const QString kTouch = QStringLiteral("/api/home/sessions/touch");

class MacSessionTouchTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        server().routeJson("POST", kTouch, QJsonObject{{"ok", true}, {"lastUsedAt", "2026-12-17T10:00:00Z"}});
        base = baseUrl();
        // The factory reads base when it is called, not here, so a test can send later touches to
        // another server by assigning base.
        touch = std::make_unique<MacSessionTouch>(
            [this] {
                ++clientsMade;
                return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
            },
            &clock);
    }
    /// Touches and waits for the outcome.
    bool touchAndWait(const SessionAccessTarget& target)
    {
        // The spy must exist before touch() is called, or an outcome signalled at once would be
        // missed.
        QSignalSpy done(touch.get(), &MacSessionTouch::touched);
        touch->touch(target);
        EXPECT_TRUE(test::waitUntil([&] { return done.size() == 1; }));
        // The second argument of touched tells whether the touch went through. After a timeout the
        // spy is empty, and the check in front avoids reading a first element that is not there.
        return !done.isEmpty() && done.first().at(1).toBool();
    }
    int posts() { return int(server().requestsTo(kTouch).size()); }

    // Declared before touch, which is given its address: members are destroyed in reverse order,
    // so the clock outlives its user.
    ManualClock clock;
    QUrl base;
    int clientsMade = 0;
    std::unique_ptr<MacSessionTouch> touch;
    const SessionAccessTarget target{MachineID("studio"), CLIKind("claude"), QStringLiteral("s-1"), QStringLiteral("Title")};
};

TEST_F(MacSessionTouchTest, TwoOpensWithinThirtySecondsSendOneTouchAndTheTitleIsNotSent)
{
    EXPECT_TRUE(touchAndWait(target));
    // At 29,999 ms the second open is held back, yet touched still reports it, with false. One
    // more millisecond below makes 30,000 and the touch goes out.
    clock.advance(29'999);
    EXPECT_FALSE(touchAndWait(target));
    EXPECT_EQ(posts(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server().requestsTo(kTouch).first().body).object();
    // Comparing the whole object, not single fields, is what would catch a title in the request.
    EXPECT_EQ(body, (QJsonObject{{"machine", "studio"}, {"cli", "claude"}, {"id", "s-1"}}));
    EXPECT_TRUE(touch->service().hasMark("studio|claude|s-1"));
    clock.advance(1);
    EXPECT_TRUE(touchAndWait(target));
    EXPECT_EQ(posts(), 2);

    // The same id on another machine is another session.
    SessionAccessTarget elsewhere = target;
    elsewhere.machine = MachineID("server");
    EXPECT_TRUE(touchAndWait(elsewhere));
    EXPECT_EQ(posts(), 3);
    // Four touches were asked for and one was held back, so no client may have been built for that
    // one.
    EXPECT_EQ(clientsMade, 3) << "one client per touch that went out";
}

TEST_F(MacSessionTouchTest, ARefusedOrFailedTouchDoesNotHoldTheNextOneBack)
{
    struct Case {
        const char* name;
        homesim::SimResponse answer;
    };
    const Case cases[] = {
        {"ok false", homesim::SimResponse::json(QJsonObject{{"ok", false}})},
        {"HTTP 500", homesim::SimResponse::error(500, QStringLiteral("boom"))},
        {"not JSON", homesim::SimResponse::text("touched")},
        {"no ok", homesim::SimResponse::json(QJsonObject{{"lastUsedAt", "x"}})},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        // The scripted answer serves the next request; the repeat below gets the route from SetUp
        // again and so succeeds.
        server().script("POST", kTouch, c.answer);
        EXPECT_FALSE(touchAndWait(target));
        EXPECT_FALSE(touch->service().hasMark(target.id()));
        EXPECT_TRUE(log.contains("DROVANIX session touch failed for studio|claude|s-1: ")) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(touchAndWait(target)) << "sent again at once";
        // A case costs two POSTs, the failed one and the repeat, so the totals run 2, 4, 6, 8.
        expected += 2;
        EXPECT_EQ(posts(), expected);
        // The successful repeat would hold back the next case's first touch, so the full interval
        // has to pass in between.
        clock.advance(SessionTouchService::minIntervalMs);
    }
}

TEST_F(MacSessionTouchTest, ASecondOpenWhileTheFirstTouchIsOutSendsNothingAndTheOpenNeverWaits)
{
    // The delay keeps the first answer open, so the second touch falls while the first is still
    // out.
    server().script("POST", kTouch, homesim::SimResponse::json(QJsonObject{{"ok", true}}).withDelay(400));
    QSignalSpy done(touch.get(), &MacSessionTouch::touched);
    touch->touch(target);
    EXPECT_EQ(done.size(), 0) << "returns at once";
    touch->touch(target);
    // The touch that sends nothing reports an outcome as well: two signals for one POST.
    ASSERT_TRUE(test::waitUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(posts(), 1);
}

TEST_F(MacSessionTouchTest, EachTouchUsesTheServerAddressOfItsTime)
{
    EXPECT_TRUE(touchAndWait(target));
    homesim::HomeServer moved;
    ASSERT_TRUE(moved.listen());
    moved.routeJson("POST", kTouch, QJsonObject{{"ok", true}});
    base = moved.baseUrl();
    // Without this step the touch would be held back and the new server would see no request.
    clock.advance(SessionTouchService::minIntervalMs);
    EXPECT_TRUE(touchAndWait(target));
    // posts() counts at the first server, so 1 shows that the second touch did not go to the old
    // address.
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(moved.requestsTo(kTouch).size(), 1);
}

} // namespace
