// The trace summary over hand-made traces: medians and maxima, the row
// order, which traces count for "ready_total", the last-ok flag, the slowest
// span with its ties, and the network type and count.
#include "TolvaneKit/diagnostics/ConnectionTraceSummary.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

namespace {

// Feeds hand-made connection traces to ConnectionTraceSummary and checks the rows, the slowest
// span, the trace count and the network type that come out. A test lists its spans as name,
// milliseconds and ok flag, summaryTrace turns the list into a trace, and build folds the traces
// into one summary. The traces share one start time, so their place in the list given to build is
// the only sign of age, with index 0 as the newest. A span that succeeded may leave the flag out,
// since it defaults to true.
struct SummarySpanSpec {
    const char* name;
    double ms;
    bool ok = true;
};

ConnectionTrace summaryTrace(TC::Kind kind, const QList<SummarySpanSpec>& spans,
                             TC::NetworkType network = TC::NetworkType::wifi)
{
    ConnectionTrace trace;
    trace.traceId = ConnectionTrace::makeTraceId();
    trace.kind = kind;
    trace.network.type = network;
    trace.target = {QStringLiteral("server"), QStringLiteral("claude")};
    trace.startedAt = QStringLiteral("2026-12-19T08:00:00Z");
    for (const SummarySpanSpec& s : spans) trace.spans.append(ConnectionTrace::SpanRecord(QString::fromLatin1(s.name), s.ms, std::nullopt, s.ok));
    return trace;
}

// Reduces the rows to their names, so one comparison checks both which rows exist and their order.
QStringList summaryNames(const ConnectionTraceSummary& summary)
{
    QStringList names;
    for (const ConnectionSpanSummary& row : summary.spans) names.append(row.name);
    return names;
}

} // namespace

TEST(ConnectionTraceSummaryTest, MediansAreTheLowerMiddleOfTheSortedSamples)
{
    struct Case {
        QList<double> values;
        double p50;
    };
    // With n sorted samples the expected value sits at index (n - 1) / 2: four samples give index
    // 1, hence 20, and two give index 0, hence 1.25. No samples give 0 rather than a failure. The
    // inputs are partly unsorted, so p50 has to sort for itself.
    const QList<Case> cases{
        {{}, 0},
        {{7}, 7},
        {{10, 40, 20, 30}, 20},  // 4 samples: the second smallest, not 25
        {{30, 10, 20}, 20},
        {{5, 5, 1, 9, 9}, 5},
        {{2.5, 1.25}, 1.25},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(ConnectionTraceSummary::p50(c.values), c.p50);
    }
}

TEST(ConnectionTraceSummaryTest, RowsCountMedianAndMaximumPerName)
{
    const QList<ConnectionTrace> traces{
        summaryTrace(TC::Kind::open, {{"history_first_page", 10}, {"ready_total", 100}}),
        summaryTrace(TC::Kind::open, {{"history_first_page", 40}}),
        summaryTrace(TC::Kind::open, {{"history_first_page", 20}, {"ready_total", 300}}),
        summaryTrace(TC::Kind::open, {{"history_first_page", 30}}),
    };
    const ConnectionTraceSummary summary = ConnectionTraceSummary::build(traces);
    // This must be an ASSERT, because the lines below index into spans and a missing row would put
    // them out of range.
    ASSERT_EQ(summaryNames(summary), (QStringList{"history_first_page", "ready_total"}));
    // The samples 10, 40, 20, 30 sort to 10, 20, 30, 40, so the lower middle is 20 and the maximum
    // 40.
    EXPECT_EQ(summary.spans[0], (ConnectionSpanSummary{"history_first_page", 4, 20, 40, true}));
    EXPECT_EQ(summary.spans[1], (ConnectionSpanSummary{"ready_total", 2, 100, 300, true}));
    // Medians decide, 100 against 20. "ready_total" can win here; the total passed over in the
    // slowest-span test below is "speedtest_total".
    EXPECT_EQ(summary.slowestSpan, "ready_total");
    EXPECT_EQ(summary.traceCount, 4);
    EXPECT_EQ(summary.networkType, TC::NetworkType::wifi);
}

// "ready_total" counts only from open traces; the reconnect's other spans count.
TEST(ConnectionTraceSummaryTest, ReadyTotalCountsOnlyFromOpenTraces)
{
    const QList<ConnectionTrace> traces{
        summaryTrace(TC::Kind::reconnect, {{"reconnect_attempt", 0, false}, {"terminal_ws_connect", 12}, {"ready_total", 900}}),
        summaryTrace(TC::Kind::speedtest, {{"ready_total", 800}, {"speedtest_total", 5000}}),
        summaryTrace(TC::Kind::open, {{"ready_total", 150}}),
    };
    const ConnectionTraceSummary summary = ConnectionTraceSummary::build(traces);
    // The first trace lists "reconnect_attempt" before "terminal_ws_connect", yet the rows come
    // out the other way round: row order does not follow the order of arrival.
    ASSERT_EQ(summaryNames(summary), (QStringList{"terminal_ws_connect", "reconnect_attempt", "ready_total", "speedtest_total"}));
    // The 900 of the reconnect and the 800 of the speed test are left out, so a single sample of
    // 150 is both median and maximum.
    EXPECT_EQ(summary.spans[2], (ConnectionSpanSummary{"ready_total", 1, 150, 150, true}));
    EXPECT_FALSE(summary.spans[1].lastOk);
}

// The canonical order first, then names outside it in text order.
TEST(ConnectionTraceSummaryTest, RowsFollowTheVocabularyThenUnlistedNamesInTextOrder)
{
    // The spans are shuffled on purpose, with the two custom names placed among the known ones, so
    // neither input order nor plain text order gives the expected rows.
    const QList<ConnectionTrace> traces{summaryTrace(
        TC::Kind::open, {{"zeta_custom", 1}, {"speedtest_ping", 2}, {"alpha_custom", 3}, {"tap_to_request", 4}, {"speedtest_total", 5},
                         {"terminal_first_frame", 6}, {"history_render", 7}})};
    EXPECT_EQ(summaryNames(ConnectionTraceSummary::build(traces)),
              (QStringList{"tap_to_request", "history_render", "terminal_first_frame", "speedtest_ping", "speedtest_total",
                           "alpha_custom", "zeta_custom"}));
}

// Newest first: the flag left is the oldest trace's.
TEST(ConnectionTraceSummaryTest, LastOkIsTheFlagOfTheLastSampleMet)
{
    const QList<ConnectionTrace> traces{
        summaryTrace(TC::Kind::open, {{"history_first_page", 900, false}}),
        summaryTrace(TC::Kind::open, {{"history_first_page", 40, true}}),
    };
    // The newest trace failed and the older one succeeded. The older one is met last, so its flag
    // stands; swapping the two traces flips the result.
    EXPECT_TRUE(ConnectionTraceSummary::build(traces).spans[0].lastOk);
    const QList<ConnectionTrace> reversed{traces[1], traces[0]};
    EXPECT_FALSE(ConnectionTraceSummary::build(reversed).spans[0].lastOk);
}

TEST(ConnectionTraceSummaryTest, SlowestSpanSkipsTheTotalAndKeepsTheEarlierRowOnATie)
{
    struct Case {
        const char* what;
        QList<SummarySpanSpec> spans;
        std::optional<QString> slowest;
    };
    // "speedtest_total" is passed over while another row exists, so 400 beats 9000, but it is
    // named when it stands alone. A tie goes by row order, not input order: "history_first_page"
    // is listed second but its row comes first.
    const QList<Case> cases{
        {"the total's median is largest", {{"speedtest_ping", 20}, {"speedtest_download", 400}, {"speedtest_total", 9000}}, "speedtest_download"},
        {"the total alone", {{"speedtest_total", 9000}}, "speedtest_total"},
        {"a tie: the earlier row", {{"terminal_first_frame", 50}, {"history_first_page", 50}, {"speedtest_ping", 10}}, "history_first_page"},
        {"a tie among unlisted names", {{"b_custom", 8}, {"a_custom", 8}}, "a_custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConnectionTraceSummary summary = ConnectionTraceSummary::build({summaryTrace(TC::Kind::speedtest, c.spans)});
        EXPECT_EQ(summary.slowestSpan, c.slowest);
    }
}

TEST(ConnectionTraceSummaryTest, EmptyAndSpanlessTracesCountOnly)
{
    const ConnectionTraceSummary empty = ConnectionTraceSummary::build({});
    EXPECT_TRUE(empty.spans.isEmpty());
    // With no rows the slowest span is an empty optional, not an empty name.
    EXPECT_FALSE(empty.slowestSpan);
    EXPECT_EQ(empty.networkType, TC::NetworkType::unknown);
    EXPECT_EQ(empty.traceCount, 0);

    // The first trace decides the network type even without spans.
    const ConnectionTraceSummary spanless = ConnectionTraceSummary::build(
        {summaryTrace(TC::Kind::open, {}, TC::NetworkType::wired), summaryTrace(TC::Kind::open, {{"ready_total", 5}}, TC::NetworkType::cellular)});
    EXPECT_EQ(spanless.traceCount, 2);
    EXPECT_EQ(spanless.networkType, TC::NetworkType::wired);
    EXPECT_EQ(summaryNames(spanless), QStringList{"ready_total"});
}
