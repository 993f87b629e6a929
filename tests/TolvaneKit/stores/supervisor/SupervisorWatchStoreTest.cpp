// The watch store against the stand-in server: accepted answers, refused and
// malformed ones, one change at a time, refreshes dropped by a change, the
// polling period on the injected clock, and failures reported through the
// throttled error outbox.
#include "TolvaneKit/stores/supervisor/SupervisorWatchStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "homesim/demo/SupervisorDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Runs a real SupervisorWatchStore over HTTP and checks its state and the requests the server
// recorded. The fixture installs the demo routes, and script() puts other answers in front of them
// for a given number of requests, after which the demo answers again. Passing a task to runTask
// finishes it before the next line, while a task held in a variable stays in flight, which is how
// the overlapping cases are set up. Network time is real, but store and outbox get a ManualClock,
// so polling periods pass only when a test advances it.
const QString kSupWatches = "/api/home/supervisor/watches";

class SupervisorWatchStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, because the lines below already use server() and
        // baseUrl(). After that each object is built from the ones before it: the outbox takes the
        // client, and the store takes both.
        HomesimTest::SetUp();
        homesim::installSupervisorDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        client = std::make_unique<APIClient>(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        outbox = std::make_unique<ErrorOutbox>(dir.path(), *client, &clock);
        store = std::make_unique<SupervisorWatchStore>(*client, outbox.get(), &clock);
    }
    // Splices the watch list in as raw JSON text, so a test can pass entries the store must
    // refuse. watchesWith(10) gives {"ok":true,"intervalSeconds":10,"watches":[]}.
    static QByteArray watchesWith(qint64 interval, const char* watches = "[]", bool ok = true)
    {
        return QByteArray(R"({"ok":)") + (ok ? "true" : "false") + R"(,"intervalSeconds":)" + QByteArray::number(interval)
            + R"(,"watches":)" + watches + "}";
    }
    // Declaration order matters: members are destroyed from the last to the first, so the store
    // goes before the outbox, client and clock it was given.
    ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ErrorOutbox> outbox;
    std::unique_ptr<SupervisorWatchStore> store;
};

TEST_F(SupervisorWatchStoreTest, AcceptedAnswersSetTheListAndABoundedInterval)
{
    EXPECT_FALSE(store->hasLoaded());
    // 30 is also the interval before any answer has arrived.
    EXPECT_EQ(store->intervalSeconds(), 30);
    test::runTask(store->refresh());
    EXPECT_TRUE(store->hasLoaded());
    EXPECT_EQ(store->watches().size(), 3);
    EXPECT_TRUE(store->isWatched(SupervisorSession{MachineID("server"), CLIKind("codex"), "orch-7d41c2a9b3e5"}));
    EXPECT_FALSE(store->isWatched(SupervisorSession{MachineID("studio-mac"), CLIKind("codex"), "c0dex-5521"})); // turned off

    // Intervals below 1 are raised to 1, so 0 and -5 both become 1, while 1, 2 and 30 pass
    // unchanged. Each answer also carries an empty list, which is a valid answer and clears the
    // three demo watches.
    for (const auto& [given, kept] : QList<std::pair<qint64, qint64>>{{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {30, 30}}) {
        SCOPED_TRACE(given);
        server().script("GET", kSupWatches, SimResponse::text(watchesWith(given), 200, "application/json"));
        test::runTask(store->refresh());
        EXPECT_EQ(store->intervalSeconds(), kept);
        EXPECT_TRUE(store->watches().isEmpty());
    }
}

// The first refresh gives a list and an interval of 30 to hold on to. The two malformed answers
// carry interval 10 and a different list, so an answer applied even in part would show in one of
// the checks.
TEST_F(SupervisorWatchStoreTest, RefusedAndMalformedAnswersKeepTheLastListBesideTheError)
{
    test::runTask(store->refresh());
    const QList<SupervisorWatch> before = store->watches();
    struct Case {
        const char* name;
        SimResponse answer;
        QString error;
    };
    // One bad entry refuses the whole answer, with the same shape error as ok being false. A
    // server error instead passes on the server's own text.
    const QList<Case> cases{
        {"ok false", SimResponse::text(watchesWith(10, "[]", false), 200, "application/json"),
         "Unexpected response shape from /api/home/supervisor/watches."},
        {"a watch without tail",
         SimResponse::text(watchesWith(10, R"([{"session":{"machine":"m","cli":"c","id":"i"},"title":"t","enabled":true}])"), 200,
                           "application/json"),
         "Unexpected response shape from /api/home/supervisor/watches."},
        {"server error", SimResponse::error(500, "watch store offline"), "watch store offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().script("GET", kSupWatches, c.answer);
        test::runTask(store->refresh());
        EXPECT_EQ(store->error(), c.error);
        EXPECT_EQ(store->watches(), before);
        EXPECT_EQ(store->intervalSeconds(), 30);
    }
    // The scripted answers are used up, so the demo answers this one, and a success clears the
    // earlier error.
    test::runTask(store->refresh());
    EXPECT_FALSE(store->error());
}

// Two delays set the order of events: the refresh goes out first but answers after 400 ms, and the
// change answers after 150 ms. The change therefore finishes while the older refresh is still
// waiting, and the late answer meets a store that has moved on.
TEST_F(SupervisorWatchStoreTest, OneChangeAtATimeAndRefreshesStartedBeforeItDropTheirAnswers)
{
    test::runTask(store->refresh());
    const SupervisorSession target{MachineID("workstation"), CLIKind("codex"), "new-1"};
    // A slow, failing refresh is out when the change starts: it changes and reports nothing.
    server().script("GET", kSupWatches, SimResponse::error(500, "late failure").withDelay(400));
    auto lateRefresh = store->refresh();
    // The empty list differs from the demo's three watches, so finding the store empty later shows
    // that this answer was applied.
    server().script("POST", kSupWatches, SimResponse::text(watchesWith(30, "[]"), 200, "application/json").withDelay(150), 1);
    auto change = store->setEnabled(true, target);
    // The flag has to be up as soon as setEnabled returns, before its answer is in, since the next
    // two calls are turned away because of it.
    EXPECT_TRUE(store->isUpdating());
    test::runTask(store->remove(target));   // dropped: a change is in flight
    test::runTask(store->refresh());        // dropped: no request while changing
    test::runTask(std::move(change));
    EXPECT_FALSE(store->isUpdating());
    EXPECT_TRUE(store->watches().isEmpty()); // the change's own answer applies
    test::runTask(std::move(lateRefresh));
    // By now the 500 has arrived. Had it not been dropped, "late failure" would be the error here.
    EXPECT_FALSE(store->error());
    EXPECT_TRUE(store->watches().isEmpty());
    EXPECT_EQ(server().requestsTo(kSupWatches).size(), 3); // first refresh, late refresh, the one change
    // Requests are kept in the order they came in, so the last one is the change, although the
    // refresh was answered after it.
    const QJsonObject sent = QJsonDocument::fromJson(server().requestsTo(kSupWatches).last().body).object();
    EXPECT_EQ(sent, (QJsonObject{{"session", target.toJson()}, {"enabled", true}}));

    // With the first change finished, a new one is accepted again. A removal goes to the same path
    // and is marked by remove being true.
    test::runTask(store->remove(SupervisorSession{MachineID("server"), CLIKind("codex"), "orch-7d41c2a9b3e5"}));
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo(kSupWatches).last().body).object().value("remove"), true);
}

TEST_F(SupervisorWatchStoreTest, PollingWaitsItsPeriodFromTheEndOfEachRefresh)
{
    CancellationToken token;
    auto polling = store->poll(10'000, token);
    // The manual clock stands still while the real request completes, so the first refresh ends at
    // time zero and the next is due at 10,000 ms.
    ASSERT_TRUE(test::waitUntil([&] { return store->hasLoaded(); }));
    EXPECT_EQ(server().hitCount(kSupWatches), 1);
    clock.advance(9'999);
    // Gives a poll that woke too early the chance to send before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kSupWatches), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kSupWatches) == 2; }));
    // Cancelling lets the polling task end, so runTask can return. The 60 seconds after it would
    // cover six more periods.
    token.cancel();
    test::runTask(std::move(polling));
    clock.advance(60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kSupWatches), 2);
}

// The clock is never advanced here, so all 14 failures fall at the same moment for the throttle.
// Local log lines are not throttled, so their count has to match the failures exactly.
TEST_F(SupervisorWatchStoreTest, FailedRefreshesAreLoggedAndReportedWithinTheThrottle)
{
    server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
    // -1 keeps this answer in place for every refresh of the loop.
    server().script("GET", kSupWatches, SimResponse::error(503, "down for maintenance"), -1);
    Log::Capture lines;
    for (int i = 0; i < 14; ++i) test::runTask(store->refresh());
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") >= 1; }));
    // Whatever the outbox still holds, no more than the throttle's reports leave in its window.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_LE(server().hitCount("/api/app-log"), ErrorOutbox::kReportsPerWindow);
    const QJsonObject report = QJsonDocument::fromJson(server().requestsTo("/api/app-log").first().body).object();
    EXPECT_EQ(report.value("kind"), "supervisor_watch_error");
    EXPECT_TRUE(report.value("build").toString().startsWith("mac-"));
    EXPECT_EQ(report.value("detail"), store->error().value_or(""));
    int logged = 0;
    // Every failure writes its own line, even though the text is the same each time.
    for (const QString& line : lines.lines()) logged += line.startsWith("[Tolvane Supervisor watch] ") ? 1 : 0;
    EXPECT_EQ(logged, 14);
}

} // namespace
