/*
 * Checks how a recorder turns started, finished and directly recorded spans into a trace, and that
 * completing it hands the trace to the sink once. The fixture gives its recorders one manual clock
 * and one collecting sink, so durations are exact and the stored trace can be compared with the
 * returned one. The later tests cover the process-wide current trace id: setting and clearing it,
 * scoping it with withTrace, and sharing it between threads. They use no fixture, so each sets the
 * id itself before reading it.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/diagnostics/ConnectionTracePlatform.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRecorder.h"
#include "TolvaneKit/diagnostics/ConnectionTraceSink.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tolvane;
namespace C = tolvane::ConnectionTraceContract;
using Span = ConnectionTrace::SpanRecord;

namespace {

// The lock guards append only. The tests read the list directly on their own thread, so a test
// that completes recorders on other threads must join them before looking.
class CollectingSink : public ConnectionTraceSink {
public:
    void append(const ConnectionTrace& trace) override
    {
        std::lock_guard guard(lock);
        traces.append(trace);
    }
    std::mutex lock;
    QList<ConnectionTrace> traces;
};

class ConnectionTraceRecorderTest : public ::testing::Test {
protected:
    // Only the kind varies; target, version and network are fixed so that the tests can name the
    // expected values. The recorder gets the address of the fixture's clock and must not outlive
    // the fixture, which holds because each test keeps it in a local.
    std::unique_ptr<ConnectionTraceRecorder> make(C::Kind kind = C::Kind::open)
    {
        return std::make_unique<ConnectionTraceRecorder>(kind, ConnectionTrace::Target{"server", "claude"},
                                                         ConnectionTracePlatform::current, "1.4 (88)",
                                                         ConnectionTrace::Network{C::NetworkType::wired, false, false},
                                                         sink, &clock);
    }

    ManualClock clock;
    std::shared_ptr<CollectingSink> sink = std::make_shared<CollectingSink>();
};

} // namespace

TEST_F(ConnectionTraceRecorderTest, SpansAreTimedAndKeptInFinishOrder)
{
    auto recorder = make();
    recorder->start(C::Span::terminalWSConnect);
    clock.advance(120);
    recorder->start(C::Span::terminalFirstFrame);
    clock.advance(30);
    // The two spans overlap: the connect starts at 0 and the frame at 120, and both end at 150,
    // giving 30 and 150. Finishing one leaves the start of the other untouched.
    EXPECT_EQ(recorder->finish(C::Span::terminalFirstFrame, 2048, true), 30.0);
    EXPECT_EQ(recorder->finish(C::Span::terminalWSConnect, std::nullopt, true), 150.0);
    // Never started: measured from now.
    EXPECT_EQ(recorder->finish("history_first_page", 0, false, QString("timed out")), 0.0);
    // record takes the duration as given and does not consult the clock, so the fraction survives.
    recorder->record("ready_total", 99999.75, std::nullopt, true);
    recorder->start(C::SpeedtestSpan::ping);
    clock.advance(7);
    recorder->finish(C::SpeedtestSpan::ping, std::nullopt, true);

    const ConnectionTrace trace = recorder->complete();
    // The first frame comes before the connect although it started later, because a span joins the
    // list when it finishes.
    EXPECT_EQ(trace.spans, (QList<Span>{Span("terminal_first_frame", 30, 2048, true),
                                        Span("terminal_ws_connect", 150, std::nullopt, true),
                                        Span("history_first_page", 0, 0, false, QString("timed out")),
                                        Span("ready_total", 99999.75, std::nullopt, true),
                                        Span("speedtest_ping", 7, std::nullopt, true)}));
}

TEST_F(ConnectionTraceRecorderTest, RestartingASpanMeasuresFromTheLastStart)
{
    auto recorder = make();
    recorder->start("step");
    clock.advance(500);
    recorder->start("step");
    clock.advance(40);
    // The second start replaces the first: 40 ms, not 540.
    EXPECT_EQ(recorder->finish("step", std::nullopt, true), 40.0);
    clock.advance(10);
    // Finishing uses up the start, so a second finish 10 ms later has nothing to measure from and
    // yields 0 instead of 50.
    EXPECT_EQ(recorder->finish("step", std::nullopt, true), 0.0);
    recorder->record("given", 0, std::nullopt, true);
    EXPECT_EQ(recorder->complete().spans.size(), 3);
}

TEST_F(ConnectionTraceRecorderTest, WallClockDurationsAreNotClamped)
{
    auto recorder = make();
    recorder->start("step");
    // Setting the clock back 250 ms between start and finish gives a negative duration. It must
    // come through unchanged, so a reader of spans cannot assume times of zero or more.
    clock.setNow(clock.now().addMSecs(-250));
    EXPECT_EQ(recorder->finish("step", std::nullopt, true), -250.0);
}

TEST_F(ConnectionTraceRecorderTest, CompleteLeavesOpenSpansOutAndStoresTheTraceOnce)
{
    clock.setNow(QDateTime(QDate(2025, 3, 4), QTime(7, 6, 7, 999), QTimeZone(7200)));
    auto recorder = make(C::Kind::reconnect);
    recorder->start(C::Span::terminalWSConnect);
    recorder->record("reconnect_attempt", 3600.7, std::nullopt, false, QString("closed; attempt 2; backoff 3600ms"));

    const ConnectionTrace trace = recorder->complete();
    EXPECT_EQ(trace.traceId, recorder->traceId());
    EXPECT_EQ(trace.kind, C::Kind::reconnect);
    EXPECT_EQ(trace.platform, C::Platform::mac);
    EXPECT_EQ(trace.appVersion, "1.4 (88)");
    EXPECT_EQ(trace.target, (ConnectionTrace::Target{"server", "claude"}));
    EXPECT_EQ(trace.network.type, C::NetworkType::wired);
    // The zone is 7200 seconds ahead of UTC, so 07:06:07.999 becomes 05:06:07. The milliseconds
    // are cut off, not rounded up to the next second.
    EXPECT_EQ(trace.startedAt, "2025-03-04T05:06:07Z");
    // The connect span was started but never finished, so only the recorded attempt appears.
    ASSERT_EQ(trace.spans.size(), 1);
    EXPECT_EQ(trace.spans[0].name, "reconnect_attempt");
    ASSERT_EQ(sink->traces.size(), 1);
    EXPECT_EQ(sink->traces.last(), trace);

    // A completed recorder still accepts spans, and the next complete returns them, but the sink
    // is not called again. A late span therefore never reaches the stored trace.
    recorder->record("late", 1, std::nullopt, true);
    EXPECT_EQ(recorder->complete().spans.size(), 2);
    EXPECT_EQ(sink->traces.size(), 1);
}

TEST_F(ConnectionTraceRecorderTest, RecordersOnManyThreadsLoseNoSpans)
{
    auto recorder = make();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&recorder, t] {
            for (int i = 0; i < 250; ++i) {
                const QString name = QStringLiteral("t%1-%2").arg(t).arg(i);
                recorder->record(name, i, std::nullopt, true);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads with 250 spans each make 1000. The joins above must come first, or the count
    // could be taken while spans are still being added.
    EXPECT_EQ(recorder->complete().spans.size(), 1000);
}

TEST(ConnectionTraceContext, CurrentIdSetAndCleared)
{
    ConnectionTraceContext::set(std::nullopt);
    EXPECT_FALSE(ConnectionTraceContext::currentTraceId());
    ConnectionTraceContext::set(QString("aaaa"));
    EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QString("aaaa"));
    ConnectionTraceContext::set(QString("bbbb"));
    EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QString("bbbb"));
    ConnectionTraceContext::set(std::nullopt);
    EXPECT_FALSE(ConnectionTraceContext::currentTraceId());
    EXPECT_STREQ(ConnectionTraceContext::headerName, "X-TN-Trace");
}

TEST(ConnectionTraceContext, WithTraceNestsAndRestoresEvenOnThrow)
{
    ConnectionTraceContext::set(QString("outer-before"));
    const int result = ConnectionTraceContext::withTrace("one", [] {
        EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QString("one"));
        // The inner scope puts back "one", the value it found, rather than clearing the id; the
        // check on the next line would fail otherwise.
        ConnectionTraceContext::withTrace("two", [] { EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QString("two")); });
        EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QString("one"));
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QString("outer-before"));

    // The exception must pass through to the caller, and the old id must be restored on the way
    // out.
    EXPECT_THROW(ConnectionTraceContext::withTrace("failing", []() -> int { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(ConnectionTraceContext::currentTraceId(), QString("outer-before"));

    // The id is process-wide: a change made inside is undone by the restore.
    ConnectionTraceContext::set(std::nullopt);
    ConnectionTraceContext::withTrace("three", [] { ConnectionTraceContext::set(QString("other")); });
    EXPECT_FALSE(ConnectionTraceContext::currentTraceId());
}

TEST(ConnectionTraceContext, IsOneValueForAllThreads)
{
    ConnectionTraceContext::set(QString("main"));
    std::optional<QString> seen;
    // A per-thread id would be empty on this new thread. The join also makes it safe to read the
    // captured variable afterwards.
    std::thread([&seen] { seen = ConnectionTraceContext::currentTraceId(); }).join();
    EXPECT_EQ(seen, QString("main"));

    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 1000; ++i) {
                ConnectionTraceContext::set(QStringLiteral("w%1").arg(t));
                const auto id = ConnectionTraceContext::currentTraceId();
                // With four writers a thread may well read another's id, so only the leading
                // letter is checked. An empty id is an error too, as nothing clears the value
                // while the writers run.
                if (!id || !id->startsWith('w')) ADD_FAILURE() << "torn id";
            }
        });
    for (auto& w : writers) w.join();
    ConnectionTraceContext::set(std::nullopt);
}
