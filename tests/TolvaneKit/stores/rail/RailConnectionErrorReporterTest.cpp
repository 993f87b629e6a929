/*
 * Tests how a connection error shown in the rail becomes a report to the server, and when a report
 * is held back. The first test looks at the JSON body and the build stamp alone; the others run a
 * reporter against a simulated server on a manual clock. report() says at once whether a report
 * was accepted, while the post goes out in the background, so the tests wait for the server's hit
 * count before they read what arrived. Two limits are covered: one report per endpoint and error
 * code in 60 s, and a shared throttle over all endpoints.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/platform/BundleInfo.h"
#include "TolvaneKit/stores/rail/RailConnectionErrorReporter.h"
#include "homesim/demo/DraftsDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// A report that may be sent, as shown is true. The tests vary the endpoint and the error, which
// together choose the window, and the attempt, which tells reports of one window apart.
RailConnectionErrorReport shownReport(const QString& endpoint, std::exception_ptr error, qint64 attempt = 2)
{
    RailConnectionErrorReport r;
    r.endpoint = endpoint;
    r.error = std::move(error);
    r.elapsedMs = 1234;
    r.attempt = attempt;
    r.appState = QStringLiteral("foreground");
    r.secondsSinceForeground = 0;
    r.shown = true;
    return r;
}

std::exception_ptr timedOut() { return std::make_exception_ptr(URLError(URLError::timedOut, "The request timed out.")); }
std::exception_ptr http503() { return std::make_exception_ptr(APIError::httpStatus(503, {})); }

TEST(RailConnectionErrorReport, BodyKeysInOrder)
{
    RailConnectionErrorReport r = shownReport("/api/home/sessions", timedOut(), 3);
    r.machine = QStringLiteral("mac");
    // Compared as bytes, because the order of the keys is part of what is checked and a parsed
    // object would lose it. The detail is put together from other fields: endpoint, domain "#"
    // code, attempt and shown.
    const QByteArray body = RailConnectionErrorReporter::body(r, "macOS 1.2 (34)");
    EXPECT_EQ(body,
              "{\"kind\":\"rail_connection_error\",\"build\":\"macOS 1.2 (34)\",\"endpoint\":\"/api/home/sessions\","
              "\"machine\":\"mac\",\"errorDomain\":\"NSURLErrorDomain\",\"errorCode\":-1001,"
              "\"errorMessage\":\"The request timed out.\",\"elapsedMs\":1234,\"attempt\":3,"
              "\"appState\":\"foreground\",\"secondsSinceForeground\":0,\"shown\":true,"
              "\"detail\":\"/api/home/sessions NSURLErrorDomain#-1001 attempt=3 shown=true\"}");
    // Without a machine the key is left out altogether, not written as null or as an empty string.
    r.machine.reset();
    EXPECT_FALSE(RailConnectionErrorReporter::body(r, "b").contains("\"machine\""));

    // The build version is the number 34 here, not a string, and is stamped as "?". A missing
    // value gives the same mark.
    const QVariantMap info{{BundleInfo::kShortVersionKey, QStringLiteral("1.2")}, {BundleInfo::kBuildVersionKey, 34}};
    EXPECT_EQ(RailConnectionErrorReporter::buildStamp(info), "macOS 1.2 (?)");
    EXPECT_EQ(RailConnectionErrorReporter::buildStamp({}), "macOS ? (?)");
}

class RailConnectionErrorReporterTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installDraftsDemo(server(), [](homesim::DemoHandler h) { return h; });
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The reports in the order they arrived. A body that is not valid JSON would show up as an
    // empty object, whose fields read as "" and 0, so the checks on its values would fail.
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo("/api/app-log")) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    ManualClock clock;
};

TEST_F(RailConnectionErrorReporterTest, OnePerEndpointAndCodeInAMinute)
{
    // The test has five reports accepted, below the throttle's 10, so the refusals here come from
    // the window of the endpoint and code.
    RailConnectionErrorReporter reporter(std::make_shared<NativeErrorThrottle>(60, 10), &clock);
    const APIClient api = client();
    EXPECT_TRUE(reporter.report(shownReport("/api/home/sessions", timedOut()), api));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    const QJsonObject first = reports().first();
    EXPECT_EQ(first.value("kind").toString(), "rail_connection_error");
    EXPECT_EQ(first.value("errorCode").toInt(), -1001);
    EXPECT_TRUE(first.value("build").toString().startsWith("macOS "));
    EXPECT_EQ(server().requestsTo("/api/app-log").first().header("Content-Type"), "application/json");

    clock.advance(10'000);
    EXPECT_FALSE(reporter.report(shownReport("/api/home/sessions", timedOut(), 3), api));
    // Same endpoint, another code; another endpoint, the same code.
    EXPECT_TRUE(reporter.report(shownReport("/api/home/sessions", http503()), api));
    EXPECT_TRUE(reporter.report(shownReport("/api/home/session-search", timedOut()), api));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 3; }));

    // 10,000 + 49,999 puts the clock 59,999 ms after the first report, one short of the minute.
    // The next millisecond opens the window, which also shows that the refused attempts 3 and 4
    // did not prolong it.
    clock.advance(49'999);
    EXPECT_FALSE(reporter.report(shownReport("/api/home/sessions", timedOut(), 4), api));
    clock.advance(1);
    EXPECT_TRUE(reporter.report(shownReport("/api/home/sessions", timedOut(), 5), api)) << "60 s after the first";
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 4; }));
    // The key is the endpoint, a bar and the error code. The time kept is that of the accepted
    // report just made.
    EXPECT_EQ(reporter.lastSentAt("/api/home/sessions|-1001"), clock.uptimeMs());
    // 90 s after the first report but 30 s after the second, and the second is the one that
    // counts.
    clock.advance(30'000);
    EXPECT_FALSE(reporter.report(shownReport("/api/home/sessions", timedOut(), 6), api)) << "the window restarted";
    // A later report of another endpoint arrives; none of the refused ones did.
    EXPECT_TRUE(reporter.report(shownReport("/api/home/machines", timedOut()), api));
    // Waiting for a later report gives a wrongly sent one time to arrive, so that its absence
    // below means something.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 5; }));
    QStringList attempts;
    for (const QJsonObject& r : reports())
        if (r.value("endpoint").toString() == "/api/home/sessions" && r.value("errorCode").toInt() == -1001)
            attempts << r.value("detail").toString();
    // Attempts 3, 4 and 6 were refused and are missing; 2 and 5 stand in the order they were sent.
    EXPECT_EQ(attempts, (QStringList{"/api/home/sessions NSURLErrorDomain#-1001 attempt=2 shown=true",
                                     "/api/home/sessions NSURLErrorDomain#-1001 attempt=5 shown=true"}));
}

TEST_F(RailConnectionErrorReporterTest, NotShownSendsNothingAndFailedSendsStillCloseTheWindow)
{
    // No shared throttle here, so the reporter's own window decides alone.
    RailConnectionErrorReporter reporter(nullptr, &clock);
    const APIClient api = client();
    RailConnectionErrorReport hidden = shownReport("/api/home/sessions", timedOut());
    hidden.shown = false;
    EXPECT_FALSE(reporter.report(hidden, api));
    // A report that was not shown leaves no time behind, so the next one for the same key is
    // accepted without moving the clock.
    EXPECT_EQ(reporter.lastSentAt("/api/home/sessions|-1001"), std::nullopt);

    server().script("POST", "/api/app-log", SimResponse::error(500, "down"));
    // True means accepted, not delivered: the server answers this one with an error.
    EXPECT_TRUE(reporter.report(shownReport("/api/home/sessions", timedOut()), api));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    // The window counts from the accepted report even though its post failed: refused after 59,000
    // ms, accepted after 60,000 ms.
    clock.advance(59'000);
    EXPECT_FALSE(reporter.report(shownReport("/api/home/sessions", timedOut()), api));
    clock.advance(1'000);
    EXPECT_TRUE(reporter.report(shownReport("/api/home/sessions", timedOut()), api));
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 2; }));
}

TEST_F(RailConnectionErrorReporterTest, TheOutboxThrottleCapsAcceptedReports)
{
    // The throttle every error report shares: 10 in 60 s.
    auto throttle = std::make_shared<NativeErrorThrottle>(60, 10);
    RailConnectionErrorReporter reporter(throttle, &clock);
    const APIClient api = client();
    int accepted = 0;
    // Twelve different endpoints, "/0" to "/11", and a clock that stands still: no key comes
    // twice, so the two refusals can come from the throttle alone.
    for (int i = 0; i < 12; ++i)
        if (reporter.report(shownReport(QStringLiteral("/api/home/sessions/%1").arg(i), timedOut()), api)) ++accepted;
    EXPECT_EQ(accepted, 10);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 10; }));
}

} // namespace
