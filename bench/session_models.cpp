// Typing into the session model picker's search over a 2,000-model catalogue:
// one more character per iteration, the whole path the picker runs (filter and
// rank every group, rebuild the rows, update the list model, lay out the
// visible rows), against ModelSearch::search alone over the same 2,000 models
// and the same keystrokes.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/ModelSearch.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListView.h"
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include <memory>

using namespace tolvane;

namespace {

// Makes 8 groups of 250 models, 2,000 in all, from fixed tables and without randomness, so both
// benchmarks search the same data.
SessionModelCatalog benchCatalog()
{
    static const char* vendors[] = {"Anthropic", "OpenAI", "Google", "Mistral", "Qwen", "DeepSeek", "Meta", "Cohere"};
    static const char* families[] = {"Sonnet", "Opus", "Haiku", "Turbo", "Coder", "Flash", "Large", "Chat", "Instruct", "Mini"};
    SessionModelCatalog catalog;
    catalog.switchable = true;
    for (int g = 0; g < 8; ++g) {
        SessionModelGroup group;
        group.provider = QString::fromLatin1(vendors[g]).toLower();
        group.label = QString::fromLatin1(vendors[g]);
        for (int i = 0; i < 250; ++i) {
            const QString family = QString::fromLatin1(families[i % 10]);
            // The family repeats every 10 models and the first number rises with each round, from
            // 1 to 25, so no id occurs twice within a group. Model 47 takes family 7 and version
            // 5.5.
            const QString version = QStringLiteral("%1.%2").arg(1 + i / 10).arg(i % 7);
            SessionModelOption option;
            option.id = group.provider + QLatin1Char('/') + family.toLower() + QLatin1Char('-') + version;
            option.label = group.label + QLatin1Char(' ') + family + QLatin1Char(' ') + version;
            // Gives 84 of the 250 models in each group a tier; the others keep the default.
            if (i % 3 == 0) option.tier = QStringLiteral("pro");
            group.models.append(option);
        }
        catalog.groups.append(group);
    }
    // The current model is also the recent one, while the favourites come from two other groups,
    // so special entries and plain ones both occur.
    catalog.current = SessionModelRef{catalog.groups.first().models.first().id, catalog.groups.first().models.first().label};
    catalog.favorites = {catalog.groups.at(1).models.at(3).id, catalog.groups.at(2).models.at(5).id};
    catalog.recent = {catalog.groups.first().models.first().id};
    return catalog;
}

// One more character each time; the cycle restarts from a single letter.
const QStringList& benchKeystrokes()
{
    // Fifteen queries in two growing series. The first ends with a family and version, the second
    // with a vendor and part of a family, so matches must come from more than one word. Each
    // series narrows the result, and the step back to one letter widens it again.
    static const QStringList q = {QStringLiteral("s"), QStringLiteral("so"), QStringLiteral("son"), QStringLiteral("sonn"),
        QStringLiteral("sonne"), QStringLiteral("sonnet"), QStringLiteral("sonnet 1"), QStringLiteral("sonnet 12"),
        QStringLiteral("o"), QStringLiteral("op"), QStringLiteral("ope"), QStringLiteral("openai"),
        QStringLiteral("openai c"), QStringLiteral("openai co"), QStringLiteral("openai cod")};
    return q;
}

void BM_PickerKeystroke(benchmark::State& state)
{
    const SessionModelCatalog catalog = benchCatalog();
    // Clock, store and picker are declared in the order in which they depend on each other, so
    // they are destroyed in reverse and none outlives what it uses.
    ManualClock clock;
    SessionModelStore::Loaders loaders;
    // Answers from memory with a copy of the captured catalogue, so no network time enters the
    // run.
    loaders.fetch = [catalog](SessionConversationTarget, CancellationToken) -> QCoro::Task<SessionModelCatalog> {
        SessionModelCatalog copy = catalog;
        co_return copy;
    };
    SessionModelStore store(loaders, &clock);
    const SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("bench")};
    SessionModelPickerSheet::Options options;
    options.recorder = FilterableRecorder();
    SessionModelPickerSheet picker(store, target, false, options);
    picker.resize(480, 720);
    picker.show();
    // Lets the sheet appear and the load finish before timing. The check that follows matters
    // because without a catalogue the loop would measure searches over nothing.
    QCoreApplication::processEvents();
    if (!store.catalog()) {
        state.SkipWithError("catalogue not loaded");
        // `SkipWithError` only marks the run as failed and does not leave the function.
        return;
    }
    qsizetype i = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        picker.setQuery(benchKeystrokes().at(i++ % benchKeystrokes().size()));
        // Item views put off their layout until a later event. Forcing it here brings it into the
        // iteration that caused it.
        picker.list()->doItemsLayout();
        rows += picker.list()->model()->rowCount();
    }
    benchmark::DoNotOptimize(rows);
    // An average over the queries used, from short ones with many matches to long ones with few,
    // so it describes no single keystroke.
    state.counters["rows"] = benchmark::Counter(double(rows) / double(state.iterations()));
}
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMillisecond);

void BM_SearchAlone(benchmark::State& state)
{
    // Flattened once before the loop, so the search gets one list and pays nothing for groups or
    // for building the catalogue.
    const QList<SessionModelOption> models = benchCatalog().allModels();
    qsizetype i = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        // Uses the same index rule as the picker, so iteration 16 starts again at "s" on both
        // sides.
        const QList<SessionModelOption> matches = ModelSearch::search(models, benchKeystrokes().at(i++ % benchKeystrokes().size()),
                                                                      [](const SessionModelOption& o) { return o.searchFields(); });
        found += matches.size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SearchAlone)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_PickerKeystroke, BM_SearchAlone);

} // namespace
