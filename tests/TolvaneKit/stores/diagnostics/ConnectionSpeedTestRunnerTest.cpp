// The speed test runner against the stand-in server's demo fleet, on a
// manual clock that runs twenty times faster than real time while a test
// waits: the traces of a whole run, an unreachable server and machine, a
// silent terminal, reconnects before the first frame, the home server's own
// terminal path, and a cancelled run.
#include "TolvaneKit/stores/diagnostics/ConnectionSpeedTestRunner.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "homesim/demo/DiagnosticsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWebSockets/QWebSocket>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;
using Runner = ConnectionSpeedTestRunner;

namespace {

// A demo conversation of 18 events.
const SessionConversationTarget kSpeedWorkstation{QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-onboarding")};
const QString kSpeedWorkstationSocket = QStringLiteral("/t/home/workstation/ws");

QStringList speedSpanNames(const ConnectionTrace& trace)
{
    QStringList names;
    for (const auto& span : trace.spans) names.append(span.name);
    return names;
}

std::optional<ConnectionTrace::SpanRecord> speedSpan(const ConnectionTrace& trace, const QString& name)
{
    for (const auto& span : trace.spans)
        if (span.name == name) return span;
    return std::nullopt;
}

class ConnectionSpeedTestRunnerTest : public test::DemoFleetTest {
protected:
    void SetUp() override
    {
        DemoFleetTest::SetUp();
        ConnectionTraceContext::set(std::nullopt);
    }
    void TearDown() override
    {
        ConnectionTraceContext::set(std::nullopt);
        DemoFleetTest::TearDown();
    }

    Runner runner(std::optional<QUrl> base = std::nullopt)
    {
        Runner::Services services{APIClient(base.value_or(baseUrl()), std::make_shared<test::CookieAuth>(sessionValue()), nullptr,
                                            nullptr, false)};
        services.ring = ring;
        services.clock = &clock;
        services.appVersion = QStringLiteral("2.4 (311)");
        services.network = [] { return ConnectionTrace::Network{TC::NetworkType::wired, false, false}; };
        return Runner(std::move(services));
    }
    QString sessionValue() const { return QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1)); }

    /// Runs the task, moving the manual clock on at twenty times real speed.
    template <class T> T drive(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        QElapsedTimer real;
        real.start();
        qint64 moved = 0;
        const bool ended = test::waitUntil(
            [&] {
                const qint64 due = real.elapsed() * 20;
                if (due > moved) {
                    clock.advance(due - moved);
                    moved = due;
                }
                return task.isReady();
            },
            limit);
        EXPECT_TRUE(ended) << "the run did not end";
        return test::runTask(std::move(task));
    }

    /// A ttyd socket route that records what the client sent and never answers.
    struct PeerLog {
        QStringList texts;
        QList<QByteArray> frames;
    };
    std::shared_ptr<PeerLog> quietTerminal(const QString& path)
    {
        auto log = std::make_shared<PeerLog>();
        server().webSocketRoute(path, [log](QWebSocket* socket, const homesim::SimRequest&) {
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [log](const QString& text) { log->texts.append(text); });
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [log](const QByteArray& frame) { log->frames.append(frame); });
        });
        return log;
    }

    ManualClock clock;
    std::shared_ptr<ConnectionTraceRing> ring = std::make_shared<ConnectionTraceRing>(std::nullopt);
};

} // namespace

// The whole run against the demo: five pings and a million bytes in the
// speed-test trace, three open cycles with a 2,048-byte first frame, each in
// its own trace, and the run's id on its requests.
TEST_F(ConnectionSpeedTestRunnerTest, AWholeRunLeavesFourTracesInTheRing)
{
    const qsizetype events =
        signedIn("GET", "/api/home/chat/events?machine=workstation&cli=claude&id=s-onboarding&limit=500&order=desc").json()["events"].toArray().size();
    ASSERT_GT(events, 0);
    server().clearRequests();
    const Runner::RunResult result = drive(runner().run(kSpeedWorkstation));
    ASSERT_EQ(result.pings.size(), 5);
    for (const auto& ping : result.pings) EXPECT_TRUE(ping.ok) << ping.error.value_or("").toStdString();
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.cycles.size(), 3);
    for (const Runner::CycleResult& cycle : result.cycles) {
        EXPECT_TRUE(cycle.ok) << cycle.error.value_or("").toStdString();
        EXPECT_EQ(cycle.replayBytes, homesim::kDemoTerminalFirstFrameBytes);
    }

    const QList<ConnectionTrace> traces = ring->recent();
    ASSERT_EQ(traces.size(), 4);
    const ConnectionTrace& speed = traces[0];
    EXPECT_EQ(speed.traceId, result.traceId);
    EXPECT_EQ(speed.kind, TC::Kind::speedtest);
    EXPECT_EQ(speed.target, (ConnectionTrace::Target{"workstation", "claude"})) << "machine and CLI only";
    EXPECT_EQ(speed.appVersion, "2.4 (311)");
    EXPECT_EQ(speed.network.type, TC::NetworkType::wired);
    EXPECT_EQ(speedSpanNames(speed), (QStringList{"speedtest_ping", "speedtest_ping", "speedtest_ping", "speedtest_ping", "speedtest_ping",
                                                  "speedtest_download", "speedtest_total"}));
    EXPECT_EQ(speed.spans[5].bytes, 1'000'000);
    EXPECT_TRUE(speed.spans[6].ok);

    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const ConnectionTrace& cycle = traces[i];
        EXPECT_EQ(cycle.kind, TC::Kind::open);
        EXPECT_EQ(speedSpanNames(cycle), (QStringList{"history_first_page", "terminal_ws_connect", "terminal_first_frame",
                                                      "terminal_replay_bytes", "ready_total"}));
        const auto frame = *speedSpan(cycle, "terminal_first_frame");
        const auto replay = *speedSpan(cycle, "terminal_replay_bytes");
        EXPECT_EQ(frame.bytes, 2048);
        EXPECT_EQ(replay.bytes, 2048);
        EXPECT_EQ(replay.ms, frame.ms);
        EXPECT_DOUBLE_EQ(speedSpan(cycle, "ready_total")->ms, speedSpan(cycle, "terminal_ws_connect")->ms + frame.ms);
        const auto history = *speedSpan(cycle, "history_first_page");
        EXPECT_TRUE(history.ok);
        EXPECT_EQ(history.bytes, events) << "the page's event count";
    }
    EXPECT_EQ(result.cycles[0].firstFrameMs, speedSpan(traces[3], "terminal_first_frame")->ms) << "the oldest cycle is the first";

    // The run's ids travelled with its requests, and none is current now.
    const QList<homesim::SimRequest> pings = server().requestsTo("/api/home/diagnostics/speedtest/ping");
    ASSERT_EQ(pings.size(), 5);
    for (const auto& ping : pings) EXPECT_EQ(ping.header("x-tn-trace"), result.traceId.toUtf8());
    const QList<homesim::SimRequest> pages = server().requestsTo("/api/home/chat/events");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].header("x-tn-trace"), traces[3].traceId.toUtf8());
    EXPECT_EQ(pages[0].queryValue("machine"), "workstation");
    EXPECT_EQ(server().requestsTo("/t/home/workstation/token").size(), 3);
    EXPECT_FALSE(ConnectionTraceContext::currentTraceId());
    EXPECT_TRUE(test::waitUntil([&] { return server().openWebSockets(kSpeedWorkstationSocket).isEmpty(); })) << "every terminal closed";
}

// Nothing answers: every step fails with its text, no terminal is tried,
// and the ring still gains one speed-test and three open traces.
TEST_F(ConnectionSpeedTestRunnerTest, AnUnreachableServerFailsEveryStepButTheTotal)
{
    const Runner::RunResult result = drive(runner(QUrl(QStringLiteral("http://127.0.0.1:1"))).run(kSpeedWorkstation));
    for (const auto& ping : result.pings) EXPECT_FALSE(ping.ok);
    ASSERT_TRUE(result.error) << "the download's failure";
    ASSERT_EQ(result.cycles.size(), 3);
    for (const Runner::CycleResult& cycle : result.cycles) {
        EXPECT_FALSE(cycle.ok);
        EXPECT_TRUE(cycle.error);
        EXPECT_EQ(cycle.attachMs, 0);
        EXPECT_EQ(cycle.firstFrameMs, 0);
        EXPECT_EQ(cycle.replayBytes, 0);
    }
    const QList<ConnectionTrace> traces = ring->recent();
    ASSERT_EQ(traces.size(), 4);
    EXPECT_TRUE(speedSpan(traces[0], "speedtest_total")->ok);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(speedSpanNames(traces[i]), QStringList{"history_first_page"});
}

// The machine is unreachable behind the server: the history fails with the
// server's answer in each cycle and no terminal is opened.
TEST_F(ConnectionSpeedTestRunnerTest, AnUnreachableMachineFailsEachCycleAtItsHistory)
{
    server().script("GET", "/api/home/chat/events", homesim::SimResponse::error(502, "machine build-box is unreachable"), 3);
    const SessionConversationTarget offline{QStringLiteral("build-box"), QStringLiteral("codex"), QStringLiteral("s-msi")};
    const Runner::RunResult result = drive(runner().run(offline));
    EXPECT_FALSE(result.error) << "pings and the download still work";
    ASSERT_EQ(result.cycles.size(), 3);
    for (const Runner::CycleResult& cycle : result.cycles) {
        EXPECT_FALSE(cycle.ok);
        ASSERT_TRUE(cycle.error);
        EXPECT_EQ(cycle.attachMs, 0);
    }
    EXPECT_EQ(server().hitCount("/t/home/build-box/token"), 0);
    const auto history = speedSpan(ring->recent()[1], "history_first_page");
    ASSERT_TRUE(history);
    EXPECT_FALSE(history->ok);
    EXPECT_EQ(history->error, result.cycles[2].error);
}

// A terminal that connects and never speaks: each cycle gives up after 20 s
// with "timeout" and no "ready_total"; nothing was typed into it.
TEST_F(ConnectionSpeedTestRunnerTest, ASilentTerminalTimesOutAfterTwentySeconds)
{
    const auto peer = quietTerminal(kSpeedWorkstationSocket);
    const qint64 startedAt = clock.uptimeMs();
    const Runner::RunResult result = drive(runner().run(kSpeedWorkstation));
    EXPECT_GE(clock.uptimeMs() - startedAt, 3 * Runner::firstFrameWaitMs);
    ASSERT_EQ(result.cycles.size(), 3);
    for (const Runner::CycleResult& cycle : result.cycles) {
        EXPECT_FALSE(cycle.ok);
        EXPECT_EQ(cycle.error, "timeout");
        EXPECT_EQ(cycle.replayBytes, 0);
    }
    const ConnectionTrace cycle = ring->recent()[1];
    EXPECT_EQ(speedSpanNames(cycle), (QStringList{"history_first_page", "terminal_ws_connect", "terminal_first_frame"}));
    const auto frame = *speedSpan(cycle, "terminal_first_frame");
    EXPECT_FALSE(frame.ok);
    EXPECT_EQ(frame.error, "timeout");
    EXPECT_GE(frame.ms + speedSpan(cycle, "terminal_ws_connect")->ms, double(Runner::firstFrameWaitMs));

    // Only the handshake (the token and 80 × 24) and size frames reached the terminal.
    ASSERT_EQ(peer->texts.size(), 3);
    const QJsonObject hello = QJsonDocument::fromJson(peer->texts[0].toUtf8()).object();
    EXPECT_EQ(hello.value("columns").toInt(), 80);
    EXPECT_EQ(hello.value("rows").toInt(), 24);
    for (const QByteArray& frame : peer->frames) EXPECT_NE(frame.left(1), "0") << "no input frame";
}

// Two failed opens before the first frame (the terminal's token refused
// twice): two failed "reconnect_attempt" spans, and the cycle still succeeds
// within its wait.
TEST_F(ConnectionSpeedTestRunnerTest, TwoReconnectsBeforeTheFirstFrameAreRecorded)
{
    server().script("GET", "/t/home/workstation/token", homesim::SimResponse::error(503, "terminal starting"), 2);
    const Runner::RunResult result = drive(runner().run(kSpeedWorkstation));
    ASSERT_EQ(result.cycles.size(), 3);
    EXPECT_TRUE(result.cycles[0].ok) << result.cycles[0].error.value_or("").toStdString();
    EXPECT_EQ(result.cycles[0].replayBytes, 2048);
    const ConnectionTrace first = ring->recent()[3];
    QList<ConnectionTrace::SpanRecord> attempts;
    for (const auto& span : first.spans)
        if (span.name == "reconnect_attempt") attempts.append(span);
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(attempts[0], (ConnectionTrace::SpanRecord("reconnect_attempt", 0, std::nullopt, false, QStringLiteral("attempt 1"))));
    EXPECT_EQ(attempts[1], (ConnectionTrace::SpanRecord("reconnect_attempt", 0, std::nullopt, false, QStringLiteral("attempt 2"))));
    EXPECT_TRUE(speedSpan(first, "ready_total"));
    EXPECT_EQ(speedSpanNames(first).count("terminal_ws_connect"), 1) << "connected once, after the two attempts";
    for (int i = 1; i <= 2; ++i) EXPECT_TRUE(result.cycles[i].ok);
}

// A home-server session attaches without a machine ("/t/ws").
TEST_F(ConnectionSpeedTestRunnerTest, AHomeServerSessionOpensTheServersOwnTerminal)
{
    EXPECT_EQ(Runner::socketMachine("server"), std::nullopt);
    EXPECT_EQ(Runner::socketMachine("workstation"), "workstation");
    const SessionConversationTarget home{QStringLiteral("server"), QStringLiteral("claude"),
                                         QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11")};
    const Runner::RunResult result = drive(runner().run(home));
    for (const Runner::CycleResult& cycle : result.cycles) EXPECT_TRUE(cycle.ok) << cycle.error.value_or("").toStdString();
    EXPECT_EQ(server().hitCount("/t/token"), 3);
}

// Cancelled while a terminal waits: the run ends without the clock moving,
// its terminal closes, no sleeper is left and no trace id stays current.
TEST_F(ConnectionSpeedTestRunnerTest, ACancelledRunEndsWithinOnePoll)
{
    const auto peer = quietTerminal(kSpeedWorkstationSocket);
    CancellationToken token;
    auto task = runner().run(kSpeedWorkstation, token);
    ASSERT_TRUE(test::waitUntil([&] { return !peer->texts.isEmpty() && clock.pendingSleepers() > 0; }, std::chrono::seconds(20)));
    clock.advance(Runner::pollMs); // one poll passes; the wait goes on
    EXPECT_FALSE(task.isReady());
    const qint64 at = clock.uptimeMs();
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(clock.uptimeMs(), at);
    EXPECT_THROW(test::runTask(std::move(task)), CancelledError);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_FALSE(ConnectionTraceContext::currentTraceId());
    EXPECT_TRUE(test::waitUntil([&] { return server().openWebSockets(kSpeedWorkstationSocket).isEmpty(); }));
    EXPECT_TRUE(ring->recent().isEmpty()) << "no trace of the unfinished run";
}
