// The usage poll against the stand-in server on a ManualClock: the first read
// at once, the next 10 s after the previous ends, an inactive window clears
// the figures and sends nothing, a new target polls from empty, another
// session's answer is ignored and logged, and stopping drops the figures.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/stores/usage/SessionUsagePoll.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

using namespace tolvane;

namespace {

const QString kUsagePath = QStringLiteral("/api/home/sessions/usage");
const SessionConversationTarget kEstimated{QStringLiteral("server"), QStringLiteral("claude"),
                                           QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11")};
const SessionConversationTarget kPlainCost{QStringLiteral("studio-mac"), QStringLiteral("claude"),
                                           QStringLiteral("9b1d7e40-77aa-4f0e-8d2c-6e5a4c3b2a10")};
const SessionConversationTarget kUnsupported{QStringLiteral("workstation"), QStringLiteral("opencode"),
                                             QStringLiteral("oc-118")};

class SessionUsagePollTest : public test::DemoFleetTest {
protected:
    APIClient client()
    {
        const QString value = QString::fromUtf8(cookie.mid(cookie.indexOf('=') + 1));
        return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(value), nullptr, nullptr, false);
    }
    int reads() { return server().hitCount(kUsagePath); }
    /// Lets the read under way finish (the network is real, time is not).
    void settleRead(int expectedReads)
    {
        ASSERT_TRUE(test::waitUntil([&] { return reads() >= expectedReads && clock.pendingSleepers() > 0; }))
            << "reads " << reads();
    }

    ManualClock clock;
    ManualSceneActivity scene{true};
};

TEST_F(SessionUsagePollTest, FirstReadAtOnceThenEveryTenSecondsAfterTheLastEnds)
{
    SessionUsagePoll poll(client(), kEstimated, &scene, &clock);
    EXPECT_EQ(SessionUsagePoll::taskKey(kEstimated, true),
              QStringLiteral("server|claude|5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11:true"));
    EXPECT_TRUE(poll.key().isEmpty());
    EXPECT_EQ(reads(), 0);

    poll.start();
    EXPECT_EQ(poll.key(), SessionUsagePoll::taskKey(kEstimated, true));
    settleRead(1);
    ASSERT_TRUE(poll.store().usage());
    EXPECT_EQ(poll.store().usage()->totalTokens, 1234567);
    EXPECT_TRUE(poll.store().usage()->isApiValueEstimate());

    clock.advance(9'999);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), 1);
    clock.advance(1);
    settleRead(2);
    EXPECT_EQ(reads(), 2);

    // Another start while running changes nothing.
    poll.start();
    clock.advance(10'000);
    settleRead(3);
    EXPECT_EQ(reads(), 3);
}

TEST_F(SessionUsagePollTest, InactiveWindowClearsAndSendsNothingUntilActiveAgain)
{
    scene.setActive(false);
    SessionUsagePoll poll(client(), kPlainCost, &scene, &clock);
    poll.start();
    EXPECT_EQ(poll.key(), SessionUsagePoll::taskKey(kPlainCost, false));
    for (int i = 0; i < 3; ++i) clock.advance(10'000);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(reads(), 0);
    EXPECT_FALSE(poll.store().usage());

    scene.setActive(true);
    settleRead(1);
    ASSERT_TRUE(poll.store().usage());
    EXPECT_EQ(poll.store().usage()->costSource, QStringLiteral("reported"));

    // Leaving the active window empties the figures at once and stops reading.
    scene.setActive(false);
    EXPECT_FALSE(poll.store().usage());
    for (int i = 0; i < 3; ++i) clock.advance(10'000);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(reads(), 1);

    // Back again: a fresh read at once, from empty figures.
    scene.setActive(true);
    EXPECT_FALSE(poll.store().usage());
    settleRead(2);
    EXPECT_TRUE(poll.store().usage());
}

TEST_F(SessionUsagePollTest, NewTargetPollsFromEmptyAndUnsupportedStaysEmpty)
{
    SessionUsagePoll poll(client(), kEstimated, &scene, &clock);
    poll.start();
    settleRead(1);
    ASSERT_TRUE(poll.store().usage());

    poll.setTarget(kUnsupported);
    EXPECT_EQ(poll.key(), SessionUsagePoll::taskKey(kUnsupported, true));
    EXPECT_FALSE(poll.store().usage());
    settleRead(2);
    const homesim::SimRequest last = server().requests().last();
    EXPECT_EQ(last.queryValue(QStringLiteral("cli")), QStringLiteral("opencode"));
    EXPECT_FALSE(poll.store().usage());

    // Stopping (the view left the screen) cancels and clears.
    poll.setTarget(kEstimated);
    settleRead(3);
    ASSERT_TRUE(poll.store().usage());
    poll.stop();
    EXPECT_FALSE(poll.store().usage());
    EXPECT_TRUE(poll.key().isEmpty());
    for (int i = 0; i < 3; ++i) clock.advance(10'000);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(reads(), 3);
}

TEST_F(SessionUsagePollTest, AnotherSessionsAnswerIsIgnoredAndLogged)
{
    SessionUsagePoll poll(client(), kEstimated, &scene, &clock);
    poll.start();
    settleRead(1);
    const auto before = poll.store().usage();
    ASSERT_TRUE(before);

    // The server now answers for another session (and then with a wrong shape).
    server().routeJson("GET", kUsagePath,
                       QJsonObject{{"ok", true}, {"machine", "server"}, {"cli", "claude"}, {"id", "someone-else"},
                                   {"supported", true}, {"totalTokens", 99}});
    Log::Capture log;
    clock.advance(10'000);
    settleRead(2);
    EXPECT_EQ(poll.store().usage(), before);
    EXPECT_TRUE(log.contains(QStringLiteral("session usage unavailable: ")));

    server().routeJson("GET", kUsagePath, QJsonObject{{"ok", "yes"}, {"machine", 4}});
    clock.advance(10'000);
    settleRead(3);
    EXPECT_EQ(poll.store().usage(), before);
}

} // namespace
