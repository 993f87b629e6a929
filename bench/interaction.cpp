// A poll of the CLI prompt that finds the prompt already on screen.
//
// `BM_PollUnchangedPrompt`: the interaction store, showing a prompt of 20
// options and 40 context rows in a card, takes one poll whose answer (the
// same prompt, from its JSON bytes) it decodes, checks (session, age,
// expiry), compares with the shown prompt and leaves unpublished. Counter
// `rebuilds`: card builds during the run (target 0). Baseline
// `BM_DecodeSnapshot`: the same bytes parsed and decoded into the record,
// nothing more. Ratio target ≤ 1.2.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/interaction/SessionInteraction.h"
#include "TolvaneKit/stores/interaction/SessionInteractionStore.h"
#include "TolvaneKit/views/interaction/SessionInteractionCard.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Serves both as the snapshot's observedAt and as the manual clock's time, so the answer has age
// zero and the prompt's 13:00 expiry lies one hour ahead. Changing one without the other could
// make the store refuse the poll.
const QString kInteractionBenchObserved = QStringLiteral("2026-12-18T12:00:00.000Z");

QByteArray interactionBenchBytes()
{
    QJsonArray options;
    for (int i = 0; i < 20; ++i)
        options.append(QJsonObject{{"id", QStringLiteral("opt-%1").arg(i)},
                                   {"label", QStringLiteral("Option number %1").arg(i)},
                                   {"description", QStringLiteral("What option %1 does to the build").arg(i)}});
    QJsonArray context;
    for (int i = 0; i < 40; ++i)
        context.append(QJsonObject{{"kind", i % 10 == 0 ? "tool" : (i % 10 == 1 ? "code" : "text")},
                                   {"text", QStringLiteral("context line %1: ./scripts/run --step %1 --verbose").arg(i)}});
    const QJsonObject prompt{{"id", "ip-bench"},
                             {"kind", "choice"},
                             {"title", "Pick the steps to run"},
                             {"prompt", "Pick the steps to run\n1. First\n2. Second\nThe rest follows."},
                             {"options", options},
                             {"canCancel", true},
                             {"actionable", true},
                             {"expiresAt", "2026-12-18T13:00:00.000Z"},
                             {"multiSelect", true},
                             {"allowText", true},
                             {"source", "claude-question"},
                             {"progress", QJsonObject{{"index", 1}, {"total", 3}}},
                             {"context", context}};
    // The machine, cli and id values have to match the target used in BM_PollUnchangedPrompt,
    // since the store checks the session of an answer.
    const QJsonObject snapshot{{"ok", true},         {"machine", "server"},
                               {"cli", "claude"},    {"id", "s-bench"},
                               {"observedAt", kInteractionBenchObserved}, {"interaction", prompt}};
    return QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
}

void BM_DecodeSnapshot(benchmark::State& state)
{
    const QByteArray bytes = interactionBenchBytes();
    for (auto _ : state) {
        const SessionInteractionSnapshot snapshot = SessionInteractionSnapshot::fromJson(QJsonDocument::fromJson(bytes).object());
        // Reads through interaction without a test, which relies on the fixture always carrying a
        // prompt.
        benchmark::DoNotOptimize(snapshot.interaction->options.size());
    }
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMicrosecond);

// Order matters in the setup: the first poll publishes the prompt, the card is built from it, and
// only then are the counters started, so the loop sees nothing but repeats.
void BM_PollUnchangedPrompt(benchmark::State& state)
{
    const QByteArray bytes = interactionBenchBytes();
    ManualClock clock;
    clock.setNow(QDateTime::fromString(kInteractionBenchObserved, Qt::ISODateWithMs));
    SessionInteractionStore store(&clock);
    const SessionConversationTarget target{"server", "claude", "s-bench"};
    // Does the same parse and decode as the baseline, so the ratio shows what the store adds. It
    // awaits nothing, so the answer is ready without a trip through the event loop. bytes is
    // captured by reference and outlives the polls.
    const SessionInteractionStore::Fetch fetch = [&bytes](SessionConversationTarget) -> QCoro::Task<SessionInteractionSnapshot> {
        co_return SessionInteractionSnapshot::fromJson(QJsonDocument::fromJson(bytes).object());
    };
    { auto first = store.refresh(target, fetch); }
    // Delivers whatever the first poll left queued before the prompt is looked for.
    QCoreApplication::processEvents();
    if (!store.interaction()) {
        state.SkipWithError("the first poll did not show the prompt");
        return;
    }
    SessionInteractionCard card(*store.interaction(), true, false, true, 200);
    // Wires the card as a live view would be, so a needless publish would reach setPrompt() and
    // could show up in rebuilds. With card as the context object, the connection ends when the
    // card is destroyed.
    QObject::connect(&store, &SessionInteractionStore::interactionChanged, &card, [&] {
        if (store.interaction()) card.setPrompt(*store.interaction());
    });
    // Taken after construction, so the card's initial build is not counted as a rebuild.
    const int builds = card.buildCount();
    int published = 0;
    QObject::connect(&store, &SessionInteractionStore::interactionChanged, [&published] { ++published; });
    for (auto _ : state) {
        auto polling = store.refresh(target, fetch);
        benchmark::DoNotOptimize(store.pollFailureCount());
    }
    state.counters["rebuilds"] = card.buildCount() - builds;
    state.counters["published"] = published;
    // A refused poll would also leave the card untouched, so zero rebuilds proves nothing unless
    // the failure count is zero too.
    if (store.pollFailureCount() != 0) state.SkipWithError("a poll was refused");
}
BENCHMARK(BM_PollUnchangedPrompt)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_PollUnchangedPrompt, BM_DecodeSnapshot);

} // namespace
