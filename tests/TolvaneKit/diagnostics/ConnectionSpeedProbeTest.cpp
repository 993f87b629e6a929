// The speed probe against the stand-in server: five pings with their route's
// time-out, failures carried as spans and results, and the payload download
// as a bodiless POST whose bytes are counted.
#include "TolvaneKit/diagnostics/ConnectionSpeedProbe.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRecorder.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

namespace {

// Each test builds a client and a recorder, runs one or both probes to their end, then completes
// the recorder. The returned results, the recorded spans and the requests seen by the server are
// compared with each other.
class ConnectionSpeedProbeTest : public test::HomesimTest {
protected:
    APIClient client(const QUrl& base) const { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    std::shared_ptr<ConnectionTraceRecorder> recorder()
    {
        // The recorder keeps time by the fixture's clock, handed over as a pointer, so it must not
        // be used after the fixture is gone.
        return std::make_shared<ConnectionTraceRecorder>(TC::Kind::speedtest, ConnectionTrace::Target{"server", "claude"},
                                                         TC::Platform::mac, QStringLiteral("1 (1)"), ConnectionTrace::Network{},
                                                         nullptr, &clock);
    }
    // No test advances this clock, so times measured with it come out as 0 and results can be
    // compared exactly.
    ManualClock clock;
};

} // namespace

TEST_F(ConnectionSpeedProbeTest, FivePingsOneAfterAnotherEachASpan)
{
    server().routeJson("GET", "/api/home/diagnostics/speedtest/ping", QJsonObject{{"ok", true}});
    // The scripted answer is used up by one request and the route above serves the rest: the first
    // ping gets 503, the other four succeed. This shows that a failed ping does not end the
    // series.
    server().script("GET", "/api/home/diagnostics/speedtest/ping", homesim::SimResponse::error(503, "busy"), 1);
    const auto rec = recorder();
    const QList<ConnectionSpeedProbe::PingResult> pings = test::runTask(ConnectionSpeedProbe::ping(client(baseUrl()), rec));
    ASSERT_EQ(pings.size(), 5);
    EXPECT_FALSE(pings[0].ok) << "the first answered 503";
    ASSERT_TRUE(pings[0].error);
    // Either the status or the server's message will do, so the test does not depend on how the
    // client words its error.
    EXPECT_TRUE(pings[0].error->contains("503") || pings[0].error->contains("busy")) << pings[0].error->toStdString();
    for (int i = 1; i < 5; ++i) EXPECT_EQ(pings[i], (ConnectionSpeedProbe::PingResult{0, true, std::nullopt}));
    const ConnectionTrace trace = rec->complete();
    ASSERT_EQ(trace.spans.size(), 5);
    for (const ConnectionTrace::SpanRecord& span : trace.spans) EXPECT_EQ(span.name, "speedtest_ping");
    // The span carries the same error text as the returned result, so the trace and the caller
    // tell the same story.
    EXPECT_EQ(trace.spans[0].error, pings[0].error);
    const QList<homesim::SimRequest> sent = server().requestsTo("/api/home/diagnostics/speedtest/ping");
    ASSERT_EQ(sent.size(), 5);
    // The probe's requests go through the client's authentication, so the cookie must be on them.
    EXPECT_EQ(sent[0].header("cookie"), "cli_session=c00kie");
}

// Nothing listens: five failures with the client's text, never a throw.
TEST_F(ConnectionSpeedProbeTest, AnUnreachableServerGivesFiveFailedPingsAndAFailedDownload)
{
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:1"));
    const auto rec = recorder();
    const QList<ConnectionSpeedProbe::PingResult> pings = test::runTask(ConnectionSpeedProbe::ping(client(nowhere), rec));
    ASSERT_EQ(pings.size(), 5);
    for (const auto& ping : pings) {
        EXPECT_FALSE(ping.ok);
        ASSERT_TRUE(ping.error);
        EXPECT_FALSE(ping.error->isEmpty());
    }
    // Uses the recorder that already holds the five pings, which is why the finished trace has six
    // spans with the download last.
    const ConnectionSpeedProbe::DownloadResult download =
        test::runTask(ConnectionSpeedProbe::download(client(nowhere), rec, ConnectionSpeedProbe::payloadBytes));
    EXPECT_FALSE(download.ok);
    ASSERT_TRUE(download.error);
    EXPECT_FALSE(download.error->startsWith("HTTP ")) << "a transport failure, not a status";
    const ConnectionTrace trace = rec->complete();
    ASSERT_EQ(trace.spans.size(), 6);
    EXPECT_EQ(trace.spans.last().name, "speedtest_download");
    // With no answer there is no byte count at all, which is kept apart from a count of 0.
    EXPECT_FALSE(trace.spans.last().bytes);
}

// The route's request sent as a POST without a body; the bytes counted.
TEST_F(ConnectionSpeedProbeTest, TheDownloadIsABodilessPostWhoseBytesAreCounted)
{
    // The server sends as many bytes as the query asks for, so the counted total also proves that
    // the requested size got through.
    server().route("POST", "/api/home/diagnostics/speedtest/payload",
                   [](const homesim::SimRequest& request) { return homesim::SimResponse::generated(request.queryValue("bytes").toLongLong()); });
    const auto rec = recorder();
    const ConnectionSpeedProbe::DownloadResult download =
        test::runTask(ConnectionSpeedProbe::download(client(baseUrl()), rec, ConnectionSpeedProbe::payloadBytes));
    EXPECT_TRUE(download.ok);
    EXPECT_EQ(download.bytes, 1'000'000);
    EXPECT_FALSE(download.error);
    const QList<homesim::SimRequest> sent = server().requestsTo("/api/home/diagnostics/speedtest/payload");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].queryValue("bytes"), "1000000");
    // An explicit length of zero is expected, not just an empty body: the POST has to state that
    // it carries nothing.
    EXPECT_EQ(sent[0].header("content-length"), "0");
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_EQ(sent[0].header("cookie"), "cli_session=c00kie");
    const ConnectionTrace trace = rec->complete();
    ASSERT_EQ(trace.spans.size(), 1);
    // Compares the whole span, so its name, duration, byte count and success flag must all agree
    // with the returned result.
    EXPECT_EQ(trace.spans[0], (ConnectionTrace::SpanRecord("speedtest_download", download.ms, 1'000'000, true)));
}

// Any error status becomes "HTTP" plus its number, without the server's message and without a byte
// count. A success counts what arrived, so an empty body gives 0 and "abc" gives 3.
TEST_F(ConnectionSpeedProbeTest, DownloadAnswersReadAsTheirStatus)
{
    struct Case {
        const char* what;
        homesim::SimResponse answer;
        bool ok;
        std::optional<qint64> bytes;
        std::optional<QString> error;
    };
    const QList<Case> cases{
        {"not found", homesim::SimResponse::error(404, "no payload"), false, std::nullopt, QStringLiteral("HTTP 404")},
        {"signed out is only a status here", homesim::SimResponse::error(401, "sign in"), false, std::nullopt, QStringLiteral("HTTP 401")},
        {"an empty success", homesim::SimResponse::empty(200), true, 0, std::nullopt},
        {"a short success", homesim::SimResponse::text("abc"), true, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each scripted answer serves one request, so no case leaves an answer behind for the
        // next.
        server().script("POST", "/api/home/diagnostics/speedtest/payload", c.answer, 1);
        const auto rec = recorder();
        // Ten bytes are asked for, yet the three-byte answer still counts as a success: the size
        // received is reported, not checked against the request.
        const ConnectionSpeedProbe::DownloadResult download = test::runTask(ConnectionSpeedProbe::download(client(baseUrl()), rec, 10));
        EXPECT_EQ(download.ok, c.ok);
        EXPECT_EQ(download.bytes, c.bytes);
        EXPECT_EQ(download.error, c.error);
        const ConnectionTrace trace = rec->complete();
        ASSERT_EQ(trace.spans.size(), 1);
        EXPECT_EQ(trace.spans[0].bytes, c.bytes);
        EXPECT_EQ(trace.spans[0].error, c.error);
    }
}
