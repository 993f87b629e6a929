// The trace bus over real recorders: the traces a chat open, a terminal open,
// both together, a reconnect and a failure leave in the sink, the current
// trace id they set and clear, and the reports it ignores.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTraceSink.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

namespace {

// Stores a copy of each trace in arrival order, so the size of the list tells a test how many
// traces have completed and index 0 is the earliest.
class TraceBusSink : public ConnectionTraceSink {
public:
    void append(const ConnectionTrace& trace) override { traces.append(trace); }
    QList<ConnectionTrace> traces;
};

struct TraceBusSpan {
    QString name;
    double ms;
    std::optional<qint64> bytes;
    bool ok;
    std::optional<QString> error;
};

// Copies the spans one by one without sorting or merging, because the tests pick them out by
// position and the order itself is part of what they check.
QList<TraceBusSpan> traceBusSpans(const ConnectionTrace& trace)
{
    QList<TraceBusSpan> out;
    for (const ConnectionTrace::SpanRecord& s : trace.spans) out.append({s.name, s.ms, s.bytes, s.ok, s.error});
    return out;
}

// Members are built in the order declared: clock and sink must stand above the bus, which takes
// both in its initializer. Destruction runs the other way, so the clock outlives the bus that was
// given its address. The clock moves only when a test advances it, which is why span times can be
// compared exactly.
class ConnectionTraceBusTest : public ::testing::Test {
protected:
    // The current trace id is shared by the whole process, so it is emptied on both sides of a
    // test; otherwise an id such as "chat-trace" would still be set when the next test starts.
    void SetUp() override { ConnectionTraceContext::set(std::nullopt); }
    void TearDown() override { ConnectionTraceContext::set(std::nullopt); }

    ManualClock clock;
    std::shared_ptr<TraceBusSink> sink = std::make_shared<TraceBusSink>();
    ConnectionTraceBus bus{ConnectionTraceBus::Services{sink, &clock, {}, QStringLiteral("1.4 (88)")}};
    const QString key = ConnectionTraceBus::key(QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-1"));
    const ConnectionTrace::Target target{QStringLiteral("server"), QStringLiteral("claude")};
};

TEST_F(ConnectionTraceBusTest, KeysNameTheHomeServerWhenNoMachineIsGiven)
{
    EXPECT_EQ(key, QStringLiteral("server|claude|s-1"));
    EXPECT_EQ(ConnectionTraceBus::key(std::nullopt, QStringLiteral("codex"), QStringLiteral("x")),
              QStringLiteral("server|codex|x"));
    EXPECT_EQ(ConnectionTraceBus::key(QStringLiteral("mac"), QStringLiteral("codex"), QStringLiteral("x")),
              QStringLiteral("mac|codex|x"));
}

TEST_F(ConnectionTraceBusTest, AChatOpenCompletesWithItsFirstHistoryPage)
{
    bus.beginOpen(key, target);
    const std::optional<QString> id = bus.traceId(key);
    ASSERT_TRUE(id);
    EXPECT_EQ(ConnectionTraceContext::currentTraceId(), id) << "requests now carry the trace";
    // A second open of the same session keeps the first trace and the current id.
    clock.advance(40);
    // The different target is deliberate: the finished trace must still carry the target of the
    // first open, which the check on trace.target shows further down.
    bus.beginOpen(key, ConnectionTrace::Target{QStringLiteral("elsewhere"), QStringLiteral("x")});
    EXPECT_EQ(bus.traceId(key), id);
    // A foreign id makes a silent rewrite visible. If a repeated open set the id again, the
    // trace's own id would replace "other" here.
    ConnectionTraceContext::set(QStringLiteral("other"));
    bus.beginOpen(key, target);
    EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QStringLiteral("other"));

    clock.advance(10); // 50 ms after the open
    bus.beginHistory(key, target);
    clock.advance(120);
    bus.finishHistory(key, 37, true, std::nullopt);

    EXPECT_FALSE(bus.hasOpenTrace(key));
    // The id in place at this point was "other", not the id of this trace, so a completion empties
    // the current id whatever it holds.
    EXPECT_FALSE(ConnectionTraceContext::currentTraceId()) << "a completion clears the current id";
    ASSERT_EQ(sink->traces.size(), 1);
    const ConnectionTrace& trace = sink->traces[0];
    EXPECT_EQ(trace.traceId, *id);
    EXPECT_EQ(trace.kind, TC::Kind::open);
    EXPECT_EQ(trace.target, target);
    EXPECT_EQ(trace.appVersion, QStringLiteral("1.4 (88)"));
    const QList<TraceBusSpan> spans = traceBusSpans(trace);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].name, QStringLiteral("tap_to_request"));
    EXPECT_DOUBLE_EQ(spans[0].ms, 50);
    EXPECT_FALSE(spans[0].bytes);
    EXPECT_EQ(spans[1].name, QStringLiteral("history_first_page"));
    EXPECT_DOUBLE_EQ(spans[1].ms, 120);
    // A history span reuses the bytes field for the number of events handed to finishHistory, so
    // 37 is not a size here.
    EXPECT_EQ(spans[1].bytes, 37) << "the event count";
    EXPECT_TRUE(spans[1].ok);

    // Everything after the completion is ignored and writes nothing.
    bus.finishHistory(key, 1, true, std::nullopt);
    bus.terminalConnected(key);
    bus.terminalFirstFrame(key, 10);
    bus.fail(key, QStringLiteral("gone"));
    bus.noteTapToRequest(key);
    bus.complete(key);
    EXPECT_EQ(sink->traces.size(), 1);
}

TEST_F(ConnectionTraceBusTest, HistoryWithoutAnOpenBeginsOneAndAFailedPageIsRecorded)
{
    // With no open before it, this call starts the trace and the page request at the same instant,
    // hence the first tap span of 0 ms.
    bus.beginHistory(key, target);
    EXPECT_TRUE(bus.hasOpenTrace(key));
    clock.advance(300);
    // A second request restarts the page span and adds a second tap.
    bus.beginHistory(key, target);
    // The page span now counts from the second request, giving 25 ms rather than 325, while the
    // second tap still counts from the start of the trace and gives 300.
    clock.advance(25);
    bus.finishHistory(key, 0, false, QStringLiteral("The request timed out."));
    ASSERT_EQ(sink->traces.size(), 1);
    const QList<TraceBusSpan> spans = traceBusSpans(sink->traces[0]);
    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(spans[0].name, QStringLiteral("tap_to_request"));
    EXPECT_DOUBLE_EQ(spans[0].ms, 0);
    EXPECT_EQ(spans[1].name, QStringLiteral("tap_to_request"));
    EXPECT_DOUBLE_EQ(spans[1].ms, 300);
    EXPECT_EQ(spans[2].name, QStringLiteral("history_first_page"));
    EXPECT_DOUBLE_EQ(spans[2].ms, 25);
    EXPECT_FALSE(spans[2].ok);
    EXPECT_EQ(spans[2].error, QStringLiteral("The request timed out."));
}

TEST_F(ConnectionTraceBusTest, ChatAndTerminalShareOneTraceThatWaitsForTheFirstFrame)
{
    bus.beginOpen(key, target);
    clock.advance(5);
    bus.beginHistory(key, target);
    // Starting the terminal before the page arrives is what keeps the trace open: from here on the
    // first frame completes it, not finishHistory.
    bus.beginTerminalConnect(key, target, TC::Kind::open);
    clock.advance(80);
    bus.finishHistory(key, 12, true, std::nullopt);
    EXPECT_TRUE(bus.hasOpenTrace(key)) << "the terminal has begun: the page does not complete the trace";
    EXPECT_TRUE(sink->traces.isEmpty());
    clock.advance(20);
    bus.terminalConnected(key);
    clock.advance(40);
    bus.terminalFirstFrame(key, 2048);

    ASSERT_EQ(sink->traces.size(), 1);
    const QList<TraceBusSpan> spans = traceBusSpans(sink->traces[0]);
    QStringList names;
    for (const TraceBusSpan& s : spans) names.append(s.name);
    // Spans stand in the order they finished. There is a single tap, recorded by beginHistory at 5
    // ms; the terminal connect that follows in the same trace adds none.
    EXPECT_EQ(names, (QStringList{"tap_to_request", "history_first_page", "terminal_ws_connect", "terminal_first_frame",
                                  "terminal_replay_bytes", "ready_total"}));
    // The connect runs from 5 ms to 105 ms (80 + 20), and the first frame is timed from the
    // connection, 40 ms more. The total counts from the open: 5 + 100 + 40 = 145.
    EXPECT_DOUBLE_EQ(spans[2].ms, 100);
    EXPECT_DOUBLE_EQ(spans[3].ms, 40);
    EXPECT_EQ(spans[3].bytes, 2048);
    // The replay span is no separate measurement; it repeats the time and byte count of the first
    // frame under another name.
    EXPECT_DOUBLE_EQ(spans[4].ms, spans[3].ms);
    EXPECT_EQ(spans[4].bytes, 2048);
    EXPECT_DOUBLE_EQ(spans[5].ms, 145) << "from the first begin";
    EXPECT_FALSE(spans[5].bytes);
    EXPECT_FALSE(ConnectionTraceContext::currentTraceId());
}

TEST_F(ConnectionTraceBusTest, ReconnectsAndFailures)
{
    // A reconnect opens a reconnect trace without touching the current id.
    ConnectionTraceContext::set(QStringLiteral("chat-trace"));
    bus.reconnectAttempt(key, target, QStringLiteral("socket closed"), 2, 3600.7);
    EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QStringLiteral("chat-trace"));
    // This continues the trace that reconnectAttempt began instead of starting another, so the
    // sink holds one trace after the first frame.
    bus.beginTerminalConnect(key, target, TC::Kind::reconnect);
    bus.terminalConnected(key);
    bus.terminalFirstFrame(key, 10);
    ASSERT_EQ(sink->traces.size(), 1);
    EXPECT_EQ(sink->traces[0].kind, TC::Kind::reconnect);
    const QList<TraceBusSpan> reconnect = traceBusSpans(sink->traces[0]);
    ASSERT_FALSE(reconnect.isEmpty());
    EXPECT_EQ(reconnect[0].name, QStringLiteral("reconnect_attempt"));
    // The span keeps the backoff with its fraction, 3600.7, while the error text below cuts it to
    // whole milliseconds, 3600.
    EXPECT_DOUBLE_EQ(reconnect[0].ms, 3600.7);
    EXPECT_FALSE(reconnect[0].ok);
    EXPECT_EQ(reconnect[0].error, QStringLiteral("socket closed; attempt 2; backoff 3600ms"));
    for (const TraceBusSpan& s : reconnect) EXPECT_NE(s.name, QStringLiteral("tap_to_request")) << "a reconnect has no tap";

    // A socket that never opened: a failed first frame of about 0 ms, without the open connect span.
    bus.beginTerminalConnect(key, target, TC::Kind::open);
    clock.advance(70);
    // The 70 ms belong to the connect span, which is still open and is therefore left out. The
    // first frame was never started, so its failure is measured from this moment and comes to 0
    // ms.
    bus.fail(key, QStringLiteral("sign-in required"));
    ASSERT_EQ(sink->traces.size(), 2);
    const QList<TraceBusSpan> failed = traceBusSpans(sink->traces[1]);
    QStringList names;
    for (const TraceBusSpan& s : failed) names.append(s.name);
    EXPECT_EQ(names, (QStringList{"tap_to_request", "terminal_first_frame"}));
    EXPECT_DOUBLE_EQ(failed[1].ms, 0);
    EXPECT_FALSE(failed[1].ok);
    EXPECT_EQ(failed[1].error, QStringLiteral("sign-in required"));
}

TEST_F(ConnectionTraceBusTest, AnOpenThatNeverFinishedIsContinuedByTheNextOne)
{
    bus.beginOpen(key, target);
    const std::optional<QString> first = bus.traceId(key);
    clock.advance(5000);
    bus.beginOpen(key, target);
    bus.beginHistory(key, target);
    bus.finishHistory(key, 3, true, std::nullopt);
    ASSERT_EQ(sink->traces.size(), 1);
    EXPECT_EQ(sink->traces[0].traceId, *first);
    ASSERT_FALSE(sink->traces[0].spans.isEmpty());
    // A trace restarted by the second open would give 0 here, since that open and the history
    // request happen at the same clock time.
    EXPECT_DOUBLE_EQ(sink->traces[0].spans[0].ms, 5000) << "measured from the first open";
}

} // namespace
