// Conversation records: reading a 500-event history page, and putting 10,000
// events with distinct ISO dates into time order with a cold and a warm date
// memo; each against a bare QJsonDocument parse of the same bytes.
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <random>

using namespace tolvane;

namespace {

// The index alone decides which optional fields an event carries, so the same i and date give the
// same event. For i = 35, 35 % 5 = 0 makes it a user.message with clientEventId c-35, 35 % 3 = 2
// makes the source native, and 35 % 7 = 0 adds a replyTo.
QJsonObject makeEvent(int i, const QDateTime& at)
{
    static const char* types[] = {"user.message", "assistant.output", "tool.activity", "assistant.thinking",
                                  "input.receipt"};
    const char* type = types[i % 5];
    QJsonObject e{{"eventId", QStringLiteral("evt-%1-7d1c2a").arg(i)},
                  {"at", at.toString(Qt::ISODateWithMs)},
                  {"type", type},
                  {"source", i % 3 ? "native" : "protocol"},
                  {"content", QStringLiteral("Line %1 of the conversation: ran the tests in src/module_%1 and "
                                             "reported the result back to the owner.")
                                  .arg(i)}};
    if (i % 5 == 0) {
        e.insert("clientEventId", QStringLiteral("c-%1").arg(i));
        e.insert("origin", "owner");
    }
    // A receipt points back at the owner message four places earlier: event 9 names c-5, the
    // clientEventId that event 5 received. Since i % 5 is 4 here, i - 4 is at least 0 and is
    // always a user.message index.
    if (i % 5 == 4)
        e.insert("receipt", QJsonObject{{"clientEventId", QStringLiteral("c-%1").arg(i - 4)},
                                        {"status", "delivered"},
                                        {"stage", "terminal_written"}});
    if (i % 7 == 0) e.insert("replyTo", QJsonObject{{"eventId", "x"}, {"origin", "owner"}});
    return e;
}

// Dates start at 08:00 and advance 1,237 ms per index, so no two events share one. Event 1 is at
// 08:00:01.237, and event 9,999 at 11:26:08.763 the same day.
QByteArray makePage(int count, bool shuffled)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2025-06-01T08:00:00.000Z"), Qt::ISODateWithMs);
    QJsonArray events;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    // Only the order of the indexes is shuffled; each event keeps the date of its own index, so
    // the page arrives out of time order. The fixed seed repeats the same order from run to run
    // with a given standard library.
    if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (int i : order) events.append(makeEvent(i, start.addMSecs(qint64(i) * 1237)));
    return QJsonDocument(QJsonObject{{"ok", true},
                                     {"machine", "server"},
                                     {"cli", "codex"},
                                     {"id", "a1"},
                                     {"events", events},
                                     {"hasMore", false},
                                     {"nextCursor", "c"}})
        .toJson(QJsonDocument::Compact);
}

// The function-local static is built on the first call and lives until the program ends. The bare
// parse and the page decode therefore read identical bytes.
const QByteArray& pageBytes()
{
    static const QByteArray b = makePage(500, false);
    return b;
}

const QByteArray& datedBytes()
{
    static const QByteArray b = makePage(10000, true);
    return b;
}

// Decoding happens once here, outside the chronology timings, which then measure ordering alone.
const QList<SessionConversationEvent>& datedEvents()
{
    static const QList<SessionConversationEvent> e = SessionConversationPage::fromBytes(datedBytes()).events;
    return e;
}

// Every fixture is made before its benchmark's timed loop.
void BM_BarePagesParse(benchmark::State& state)
{
    pageBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(pageBytes());
        // Keeps the compiler from dropping a parse whose result nobody reads.
        benchmark::DoNotOptimize(doc);
    }
}

void BM_PageDecode(benchmark::State& state)
{
    pageBytes();
    for (auto _ : state) {
        SessionConversationPage page = SessionConversationPage::fromBytes(pageBytes());
        benchmark::DoNotOptimize(page);
    }
}

void BM_BareDatesParse(benchmark::State& state)
{
    datedBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(datedBytes());
        benchmark::DoNotOptimize(doc);
    }
}

void BM_ChronologyCold(benchmark::State& state)
{
    const auto& events = datedEvents();
    for (auto _ : state) {
        // The previous iteration leaves its dates in the memo, so it is cleared before each pass.
        // Pausing the timer keeps the cost of clearing out of the result.
        state.PauseTiming();
        SessionConversationChronology::clearMemo();
        state.ResumeTiming();
        QList<SessionConversationEvent> out = SessionConversationChronology::ordered(events);
        benchmark::DoNotOptimize(out);
    }
}

void BM_ChronologyWarm(benchmark::State& state)
{
    const auto& events = datedEvents();
    // Clearing and then ordering once fills the memo from these events alone, whatever ran before,
    // so even the first timed pass is warm.
    SessionConversationChronology::clearMemo();
    SessionConversationChronology::ordered(events);
    for (auto _ : state) {
        QList<SessionConversationEvent> out = SessionConversationChronology::ordered(events);
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(BM_BarePagesParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareDatesParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChronologyCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChronologyWarm)->Unit(benchmark::kMicrosecond);
TOLVANE_BENCH_RATIO(BM_PageDecode, BM_BarePagesParse);
// Both sides cover the same 10,000 events, but the ordering starts from decoded events. The ratio
// thus weighs sorting against parsing, without the decode in between.
TOLVANE_BENCH_RATIO(BM_ChronologyCold, BM_BareDatesParse);
TOLVANE_BENCH_RATIO(BM_ChronologyWarm, BM_BareDatesParse);

} // namespace
