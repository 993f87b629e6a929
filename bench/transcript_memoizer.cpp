// The memoized transcript snapshot after one appended event, on 10,000 and
// 50,000 events: the lookup index ingests only the new event and the snapshot
// is recomputed over the shown rows. Baseline: the window scan alone (window,
// activity groups, fold plan) over the same conversation. An unchanged render
// must cost a tiny fraction of a recompute.
#include "TolvaneKit/models/chat/AgentFoldPlan.h"
#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/models/chat/ChatTranscriptMemoizer.h"
#include "TolvaneKit/models/chat/ChatTranscriptWindow.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tolvane;

namespace {

SessionConversationEvent memoBenchEvent(int i, std::mt19937& rng)
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("evt-%1").arg(i);
    e.at = QString::number(1750000000 + i);
    e.source = QStringLiteral("native");
    switch (rng() % 6) {
    case 0:
        e.type = QStringLiteral("user.message");
        e.source = QStringLiteral("protocol");
        e.content = QStringLiteral("Please look at the failing test in module %1").arg(i);
        break;
    case 1:
    case 2: e.type = QStringLiteral("assistant.output"); e.content = QStringLiteral("Working on it, step %1").arg(i); break;
    case 3: e.type = QStringLiteral("assistant.thinking"); e.content = QStringLiteral("Considering options"); break;
    default: e.type = QStringLiteral("tool.activity"); e.content = QStringLiteral("$ make test -j4 # run %1").arg(i); break;
    }
    return e;
}

bool memoBenchShown(const SessionConversationEvent& e)
{
    return SessionConversationDisplay::isVisibleInConversation(e, false);
}

struct MemoBenchConversation {
    QList<SessionConversationEvent> events;
    std::mt19937 rng{7};
    qint64 revision = 1;
    ChatTranscriptWindow window;
    SessionUndoSendProjection projection;
    ChatTranscriptMemoizer memo;

    explicit MemoBenchConversation(int count)
    {
        events.reserve(count + 50'000);
        for (int i = 0; i < count; ++i) events.append(memoBenchEvent(i, rng));
    }
    ChatTranscriptMemoizer::Result render()
    {
        projection = SessionUndoSendProjection::plain(events);
        ChatTranscriptMemoizer::Inputs in;
        in.events = &events;
        in.contentRevision = revision;
        in.prefixGeneration = 1;
        in.undoProjection = &projection;
        in.window = &window;
        in.isShown = memoBenchShown;
        auto result = memo.snapshot(in);
        projection = {}; // the next append must not copy a shared list
        return result;
    }
    void append()
    {
        events.append(memoBenchEvent(int(events.size()), rng));
        ++revision;
    }
};

void appendAndRecompute(benchmark::State& state, int count)
{
    MemoBenchConversation c(count);
    c.render();
    for (auto _ : state) {
        c.append();
        benchmark::DoNotOptimize(c.render());
    }
    state.counters["full_rebuilds"] = c.memo.indexFullRebuildCount();
}

void windowScan(benchmark::State& state, int count)
{
    MemoBenchConversation c(count);
    for (auto _ : state) {
        const auto latest = c.window.latest(c.events, memoBenchShown);
        const auto folded = ChatActivityGroups::fold(latest.items, false);
        const AgentFoldPlan plan(folded, HelperMessagesMode::collapsed);
        benchmark::DoNotOptimize(plan);
    }
}

void BM_AppendRecompute10k(benchmark::State& s) { appendAndRecompute(s, 10'000); }
void BM_AppendRecompute50k(benchmark::State& s) { appendAndRecompute(s, 50'000); }
void BM_WindowScan10k(benchmark::State& s) { windowScan(s, 10'000); }
void BM_WindowScan50k(benchmark::State& s) { windowScan(s, 50'000); }

void BM_UnchangedRender10k(benchmark::State& state)
{
    MemoBenchConversation c(10'000);
    c.render();
    for (auto _ : state) benchmark::DoNotOptimize(c.render());
}

BENCHMARK(BM_WindowScan10k)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_WindowScan50k)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_AppendRecompute10k)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_AppendRecompute50k)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_UnchangedRender10k)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
// Goals: within 2x the scan; 50,000 within 1.5x of 10,000; unchanged < 1 %.
TOLVANE_BENCH_RATIO(BM_AppendRecompute10k, BM_WindowScan10k);
TOLVANE_BENCH_RATIO(BM_AppendRecompute50k, BM_WindowScan50k);
TOLVANE_BENCH_RATIO(BM_AppendRecompute50k, BM_AppendRecompute10k);
TOLVANE_BENCH_RATIO(BM_UnchangedRender10k, BM_AppendRecompute10k);

} // namespace
