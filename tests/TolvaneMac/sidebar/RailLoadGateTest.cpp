// The rail's load gate on a manual clock: the slow mark of a non-quiet load,
// which failures show at once, after 8 or 60 seconds or not at all, their
// words, the log line of every failure but a cancellation, and the report of
// a shown failure (sent to a stand-in server's app-log route).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/rail/RailConnectionErrorReporter.h"
#include "TolvaneMac/auth/FleetError.h"
#include "TolvaneMac/sidebar/RailLoadGate.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

// Drives the load gate by hand through begin, succeed and fail, and reads the outcome from its
// notice, progress, policy and slow mark. The gate and the reporter share one manual clock, so a
// test moves time with advance and then lets the event loop run where a result arrives through it.
// A shown failure travels from the gate to the reporter, through a client built on demand, to the
// test server, where reports() reads it back. A gate counts its failures over its lifetime, so
// each scenario starts with a new one.
const QString kSearchEndpoint = QStringLiteral("/api/home/session-search?showWorkersAndAutomation=1&all=1");
const QString kSubject = QStringLiteral("Home server");

// The "plain" kind of failure: a 500 with a JSON body. A repeating gate holds the first one back,
// unlike a time-out or a sign-in failure, and it keeps its own wording, unlike the 502 and 503
// answers with an HTML page, which are shown as a restarting server.
std::exception_ptr plainFailure()
{
    return std::make_exception_ptr(APIError::httpStatus(500, QStringLiteral("{\"error\":\"database is locked\"}")));
}

class RailLoadGateTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        server().routeJson("POST", QStringLiteral("/api/app-log"), QJsonObject{{"ok", true}});
        // The reporter gets the address of the same clock as the gate, so its throttle of one
        // report per endpoint and code in 60 s runs on manual time too.
        reporter = std::make_unique<RailConnectionErrorReporter>(nullptr, &clock);
    }

    // The gate keeps a plain pointer to the current reporter, so a test that replaces the reporter
    // must do so before it calls this. The defaults describe the repeating search load: not
    // one-shot, with a budget of 15 s, which is the number the time-out message quotes.
    std::unique_ptr<RailLoadGate> makeGate(bool oneShot = false, double budget = 15,
                                           QString endpoint = kSearchEndpoint)
    {
        RailLoadGate::Options options;
        options.budget = budget;
        options.endpoint = std::move(endpoint);
        options.oneShot = oneShot;
        options.reporter = reporter.get();
        const QUrl base = baseUrl();
        // Runs when the gate wants to report, not when it is made. The base address is captured by
        // value, while `this` is needed for the counter, so the fixture has to outlive the gate.
        options.makeClient = [this, base] {
            // Counts attempts to report, not requests sent. Together with reports() it tells a
            // gate that never tried from a reporter that dropped the report.
            ++clientsMade;
            return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        };
        return std::make_unique<RailLoadGate>(clock, std::move(options));
    }

    // Reads back the bodies the test server received. A body that is not a JSON object would still
    // be listed, as an empty object, so size() counts the requests either way.
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& request : server().requestsTo(QStringLiteral("/api/app-log")))
            out.append(QJsonDocument::fromJson(request.body).object());
        return out;
    }

    // Declared before the reporter and therefore destroyed after it, since the reporter holds a
    // pointer to it.
    ManualClock clock;
    std::unique_ptr<RailConnectionErrorReporter> reporter;
    int clientsMade = 0;
};

TEST_F(RailLoadGateTest, ASlowMarkBelongsToTheLatestNonQuietBeginOfARunningLoad)
{
    auto gate = makeGate();
    // A load that ends within the second is never slow.
    gate->begin(false);
    clock.advance(900);
    gate->succeed(false);
    // 900 + 500 = 1,400 ms after the begin: the one-second mark passes only after the load has
    // ended, and must not turn the finished load slow.
    clock.advance(500);
    EXPECT_FALSE(gate->isSlow());
    EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::succeeded);

    // Still running after one second: slow; an end clears it.
    gate->begin(false);
    // 999 ms is still below the limit and the next millisecond reaches it, which pins the limit at
    // exactly 1,000 ms.
    clock.advance(999);
    EXPECT_FALSE(gate->isSlow());
    clock.advance(1);
    // Advancing the clock makes the timer due, but the mark is set through the event loop, hence
    // the wait instead of a direct check.
    ASSERT_TRUE(test::waitUntil([&] { return gate->isSlow(); }));
    gate->fail(plainFailure(), kSubject);
    EXPECT_FALSE(gate->isSlow());

    // Two begins half a second apart: one second after the second one.
    gate->begin(false);
    clock.advance(500);
    gate->begin(false);
    // Now 1,100 ms after the first begin but only 600 ms after the second. The 400 ms below bring
    // the second one to exactly 1,000 ms.
    clock.advance(600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gate->isSlow()) << "the first begin's timer is stale";
    clock.advance(400);
    ASSERT_TRUE(test::waitUntil([&] { return gate->isSlow(); }));

    // A quiet begin while a load runs: the pending timer does nothing, the progress keeps running.
    gate->begin(false);
    clock.advance(200);
    gate->begin(true);
    EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::running);
    // 2,200 ms after the non-quiet begin, well past its mark, yet the quiet begin has taken over
    // and the load stays unmarked.
    clock.advance(2000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gate->isSlow());
}

TEST_F(RailLoadGateTest, AQuietBeginOnAFreshGateStartsNothingAndTinyBudgetsGetATenthOfASecond)
{
    auto gate = makeGate(false, 0.02);
    gate->begin(true);
    EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::idle);
    // No sleeper on the clock means that the quiet begin did not start a slow timer either.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    gate->begin(false);
    // The requested 0.02 s is raised to the lower limit of 0.1 s.
    EXPECT_DOUBLE_EQ(gate->progress().budget, 0.1);
    // A quiet success returns the progress to idle and drops its start time, where succeed(false)
    // would leave it at succeeded.
    gate->succeed(true);
    EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::idle);
    EXPECT_FALSE(gate->progress().startedAt);
}

TEST_F(RailLoadGateTest, ARepeatingGateHoldsOnePlainFailureBackAndShowsTheSecondAfterEightSeconds)
{
    struct Case {
        const char* name;
        qint64 secondAfterMs;
        qint64 thirdAfterMs; // 0: no third failure
        int shownAttempt;    // 0: nothing shown
    };
    // The eight seconds count from the first failure of the run, not from the previous one. In the
    // second case the failure at 5 s is held, and the next comes 3 s later, so 8 s have passed and
    // it shows as attempt 3. In the last case the run ends at 5 s with nothing shown.
    const Case cases[] = {
        {"second at 8 s shows", 8'000, 0, 2},
        {"second at 5 s holds, third at 8 s shows", 5'000, 3'000, 3},
        {"second at 5 s holds", 5'000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        clientsMade = 0;
        // The clock runs on from case to case, and all cases use the same endpoint and error code.
        // With the old reporter, the second case's report would fall within 60 s of the first one
        // and be dropped.
        reporter = std::make_unique<RailConnectionErrorReporter>(nullptr, &clock);
        auto gate = makeGate();
        Log::Capture log;
        gate->begin(false);
        gate->fail(plainFailure(), kSubject);
        EXPECT_FALSE(gate->notice());
        EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::idle);
        // A held-back failure is silent on screen only; its log line is written at once.
        EXPECT_EQ(log.lines().filter(QStringLiteral("DROVANIX ") + kSearchEndpoint + QStringLiteral(" failed: ")).size(), 1);

        clock.advance(c.secondAfterMs);
        gate->begin(false);
        gate->fail(plainFailure(), kSubject);
        if (c.thirdAfterMs) {
            clock.advance(c.thirdAfterMs);
            gate->begin(false);
            // Time between this begin and its failure, so that elapsedMs can be told apart from
            // the time since the first failure: 250 against 8,250.
            clock.advance(250);
            gate->fail(plainFailure(), kSubject);
        }
        if (!c.shownAttempt) {
            EXPECT_FALSE(gate->notice());
            EXPECT_EQ(clientsMade, 0) << "nothing shown, nothing reported";
            continue;
        }
        ASSERT_TRUE(gate->notice());
        EXPECT_EQ(*gate->notice(), QStringLiteral("Couldn't reach Home server: ") +
                                       APIError::httpStatus(500, "{\"error\":\"database is locked\"}").errorDescription());
        EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::failed);
        EXPECT_EQ(gate->progress().failureMessage, gate->notice());
        ASSERT_TRUE(test::waitUntil([&] { return reports().size() == 1; }));
        const QJsonObject report = reports().first();
        EXPECT_EQ(report.value("kind").toString(), "rail_connection_error");
        EXPECT_EQ(report.value("attempt").toInt(), c.shownAttempt);
        EXPECT_EQ(report.value("endpoint").toString(), kSearchEndpoint);
        EXPECT_TRUE(report.value("shown").toBool());
        EXPECT_EQ(report.value("appState").toString(), "foreground");
        EXPECT_TRUE(report.value("detail").toString().endsWith(
            QStringLiteral(" attempt=%1 shown=true").arg(c.shownAttempt)))
            << report.value("detail").toString().toStdString();
        // In the case without a third failure, begin and fail follow each other with the clock
        // standing still, hence 0.
        EXPECT_EQ(report.value("elapsedMs").toInt(), c.thirdAfterMs ? 250 : 0) << "counted from the latest begin";
        EXPECT_EQ(clientsMade, 1) << "a client built for the report";

        // A held-back failure while the notice is displayed reports again, through the reporter's throttle.
        gate->fail(plainFailure(), kSubject);
        QCoreApplication::processEvents();
        EXPECT_EQ(clientsMade, 2);
        EXPECT_EQ(reports().size(), 1) << "once per endpoint and code in 60 s";
    }
}

// These failures skip the waiting period: each gate here is new, and its very first failure must
// already give a notice.
TEST_F(RailLoadGateTest, TimeOutsSignInFailuresAndOneShotGatesShowAtOnce)
{
    const std::exception_ptr timeout = std::make_exception_ptr(APIError::transport(APIError::timedOutMessage()));
    for (const bool oneShot : {false, true}) {
        SCOPED_TRACE(oneShot ? "one-shot" : "repeating");
        auto gate = makeGate(oneShot);
        gate->begin(false);
        gate->fail(timeout, kSubject);
        ASSERT_TRUE(gate->notice());
        // The 15 s is the budget given to the gate, not a measured time; the clock has not moved
        // since the begin.
        EXPECT_EQ(*gate->notice(), QStringLiteral("Home server didn't answer in 15 s."));
    }
    {
        auto gate = makeGate();
        // No begin comes before this, so fail must also work on a gate that has no load running.
        gate->fail(std::make_exception_ptr(APIError::notAuthenticated()), kSubject);
        ASSERT_TRUE(gate->notice());
        EXPECT_EQ(*gate->notice(), APIError::notAuthenticated().errorDescription());
    }
    {
        // A history disclosure shows its first failure, restart failures included.
        auto gate = makeGate(true, 30, QStringLiteral("/api/home/sessions"));
        gate->begin(false);
        gate->fail(plainFailure(), QStringLiteral("Studio Mac mini"));
        ASSERT_TRUE(gate->notice());
        EXPECT_TRUE(gate->notice()->startsWith("Couldn't reach Studio Mac mini: ")) << gate->notice()->toStdString();
        auto restarting = makeGate(true, 30, QStringLiteral("/api/home/sessions"));
        // The HTML page makes this a restarting server, so the notice uses that wording and leaves
        // out the subject. A repeating gate would hold the same kind of failure back for a minute;
        // a one-shot gate shows it at once.
        restarting->fail(std::make_exception_ptr(FleetError::http(502, QStringLiteral("<html><body>Bad gateway</body></html>"))),
                         QStringLiteral("Mac"));
        ASSERT_TRUE(restarting->notice());
        EXPECT_EQ(*restarting->notice(), APIError::serverRestarting().errorDescription());
    }
}

TEST_F(RailLoadGateTest, ARestartingServerShowsNothingForAMinute)
{
    auto gate = makeGate();
    // The failures below come at 0, 30, 59 and 60 s. Those at 30 and 59 s are far beyond the eight
    // seconds of a plain failure and still stay hidden, and the one at 60 s shows.
    const std::exception_ptr restart = std::make_exception_ptr(FleetError::http(503, QStringLiteral("<!doctype html><title>Restarting</title>")));
    gate->fail(restart, kSubject);
    clock.advance(30'000);
    gate->fail(restart, kSubject);
    clock.advance(29'000);
    gate->fail(restart, kSubject);
    EXPECT_FALSE(gate->notice()) << "59 s";
    clock.advance(1'000);
    gate->fail(restart, kSubject);
    ASSERT_TRUE(gate->notice());
    EXPECT_EQ(*gate->notice(), APIError::serverRestarting().errorDescription());
}

TEST_F(RailLoadGateTest, CancellationsChangeNothingButTheProgressAndSuccessClearsEverything)
{
    auto gate = makeGate();
    const std::exception_ptr cancelled = std::make_exception_ptr(APIError::cancelled());
    {
        Log::Capture log;
        gate->begin(false);
        gate->fail(cancelled, kSubject);
        EXPECT_FALSE(gate->notice());
        // With no notice on display, a cancelled load falls back to idle. Further down, with a
        // notice present, the same cancellation returns the progress to failed.
        EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::idle);
        EXPECT_TRUE(log.lines().filter("failed").isEmpty());
    }
    // Shown at once, so it supplies the notice that the next cancellation must leave alone. It
    // sits between the two captures, which keeps its own log line out of both.
    gate->fail(std::make_exception_ptr(APIError::notAuthenticated()), kSubject);
    const std::optional<QString> shown = gate->notice();
    ASSERT_TRUE(shown);
    {
        Log::Capture log;
        gate->begin(false);
        EXPECT_EQ(gate->notice(), shown) << "a begin keeps the notice";
        gate->fail(cancelled, kSubject);
        EXPECT_EQ(gate->notice(), shown);
        EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::failed);
        EXPECT_TRUE(log.lines().filter("failed").isEmpty());
    }
    // Only the sign-in failure counts; the cancellations before and after it add nothing.
    EXPECT_EQ(gate->policy().consecutiveFailures, 1);
    gate->begin(false);
    gate->succeed(false);
    EXPECT_FALSE(gate->notice());
    EXPECT_EQ(gate->policy().consecutiveFailures, 0);
    EXPECT_EQ(gate->progress().phase, RequestProgress::Phase::succeeded);
    EXPECT_FALSE(gate->progress().failureMessage);
    // The next plain failure counts as the first again.
    gate->fail(plainFailure(), kSubject);
    EXPECT_FALSE(gate->notice());
}

} // namespace
