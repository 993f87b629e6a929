// The rail refreshes the tag index after every session-list load. Applying a
// 2,000-entry index to the tags store (decode, compare with the picture it
// holds, then the per-row name sets the rail filters by) against a bare
// QJsonDocument parse of the same bytes: an index equal to the one held
// (`BM_StoreRefresh2000`, the usual refresh) and one where every tenth entry's
// tags changed, so the store takes the new picture and the rail's name sets
// are built again (`BM_StoreRefreshChanged2000`, alternating two indexes).
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace {

using namespace tolvane;

const char* const kMachines[] = {"server", "workstation", "studio-mac", "build-box"};
const char* const kClis[] = {"claude", "codex", "gemini", "opencode"};
const char* const kNames[] = {"urgent", "frontend", "backend", "review", "nightly", "infra", "docs", "release"};
const char* const kColours[] = {"blue", "green", "amber", "rose", "violet", "teal", "orange", "slate"};

/// The index; with `variant` 1, every tenth entry carries one more tag.
QByteArray makeIndexBytes(int variant)
{
    {
        QJsonArray tags;
        for (int i = 0; i < 2000; ++i) {
            QJsonArray list;
            if (i % 3 == 0) list.append(QJsonObject{{"name", "worker"}, {"system", true}, {"color", "slate"}});
            if (i % 11 == 0) list.append(QJsonObject{{"name", "automation"}, {"system", true}, {"color", "slate"}});
            for (int t = 0; t < 1 + i % 3; ++t)
                list.append(QJsonObject{{"name", kNames[(i + t * 3) % 8]}, {"color", kColours[(i + t) % 8]}});
            if (variant == 1 && i % 10 == 0) list.append(QJsonObject{{"name", "changed"}, {"color", "teal"}});
            QJsonObject entry{{"machine", kMachines[i % 4]},
                              {"cli", kClis[(i / 4) % 4]},
                              {"id", QStringLiteral("session-%1-%2").arg(i).arg(i * 7919 % 100000)},
                              {"tags", list}};
            if (i % 3 == 0) {
                entry.insert("parent", QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", QStringLiteral("orch-%1").arg(i / 30)}});
                entry.insert("status", i % 2 ? "done" : "working");
            }
            if (i % 30 == 0) entry.insert("workers", QJsonObject{{"total", 10}, {"finished", 4}, {"working", 6}});
            tags.append(entry);
        }
        const QJsonObject limits{{"maxUserTags", 5},
                                 {"system", QJsonArray{"orchestrator", "worker", "automation"}},
                                 {"palette", QJsonArray{"blue", "green", "amber", "rose", "violet", "teal", "orange", "slate"}}};
        return QJsonDocument(QJsonObject{{"ok", true}, {"tags", tags}, {"limits", limits}}).toJson(QJsonDocument::Compact);
    }
}

const QByteArray& indexBytes()
{
    static const QByteArray bytes = makeIndexBytes(0);
    return bytes;
}

const QByteArray& changedIndexBytes()
{
    static const QByteArray bytes = makeIndexBytes(1);
    return bytes;
}

void BM_BareParse2000(benchmark::State& state)
{
    const QByteArray& bytes = indexBytes();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc.isObject());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_StoreRefresh2000(benchmark::State& state)
{
    const QByteArray& bytes = indexBytes();
    SessionTagsStore store(APIClient(QUrl("http://127.0.0.1:9"), std::make_shared<FixtureAuth>(), nullptr, nullptr, false),
                           nullptr);
    store.applyIndex(SessionTagsAPI::decodeIndex(bytes));
    for (auto _ : state) {
        store.applyIndex(SessionTagsAPI::decodeIndex(bytes));
        const auto names = store.namesByRow();
        benchmark::DoNotOptimize(names.size());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

/// Every refresh changes the picture: the two indexes in turns.
void BM_StoreRefreshChanged2000(benchmark::State& state)
{
    const QByteArray* indexes[] = {&indexBytes(), &changedIndexBytes()};
    SessionTagsStore store(APIClient(QUrl("http://127.0.0.1:9"), std::make_shared<FixtureAuth>(), nullptr, nullptr, false),
                           nullptr);
    store.applyIndex(SessionTagsAPI::decodeIndex(*indexes[0]));
    int turn = 1;
    qint64 changes = 0;
    qint64 bytes = 0;
    QObject::connect(&store, &SessionTagsStore::entriesChanged, &store, [&changes] { ++changes; });
    for (auto _ : state) {
        store.applyIndex(SessionTagsAPI::decodeIndex(*indexes[turn]));
        const auto names = store.namesByRow();
        bytes += indexes[turn]->size();
        turn = 1 - turn;
        benchmark::DoNotOptimize(names.size());
    }
    // Every refresh must have changed the entries the rail filters by.
    state.counters["changed_refreshes"] = double(changes) / double(std::max<qint64>(1, qint64(state.iterations())));
    if (changes != qint64(state.iterations())) state.SkipWithError("a refresh left the entries as they were");
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_BareParse2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRefresh2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRefreshChanged2000)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_StoreRefresh2000, BM_BareParse2000);
TOLVANE_BENCH_RATIO(BM_StoreRefreshChanged2000, BM_BareParse2000);

} // namespace
