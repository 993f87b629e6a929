// The kit's fleet store over 5,000 sessions. A whole refresh pass whose
// search answer did not change (the decoder finds the rows equal off the main
// thread and the merge keeps them), against the same pass when every tenth
// title changed (the rows are replaced and the changed ones marked), each as
// the main thread's processor time of the pass (goal: unchanged ≤ 1 ms and
// ≤ 0.6× changed). The same pass over a search answering no rows is the
// pass's fixed cost (the other request families, the event loop); the
// unchanged pass less it is what the unchanged search answer itself costs.
// And `allSessions` over 5,000 live rows against a bare
// `std::stable_sort` of the same merged rows (goal ≤ 2×).
// The stand-in server runs on a thread of its own, so its work is not counted.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"
#include "homesim/HomeServer.h"

#include "support/BenchFleet.h"
#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <future>

namespace {

using namespace tolvane;

constexpr int kFleetStoreRows = 5000;

QByteArray fleetStoreSearchBytes(bool renamed)
{
    FleetSessionSearchResponse answer;
    answer.ok = true;
    answer.sessions = bench::fleetRows(kFleetStoreRows);
    if (renamed)
        for (qsizetype i = 0; i < answer.sessions.size(); i += 10) answer.sessions[i].title += QStringLiteral(" (renamed)");
    return QJsonDocument(answer.toJson()).toJson(QJsonDocument::Compact);
}

QJsonArray fleetStoreLiveRows(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"name", QStringLiteral("claude-s%1").arg(i)}, {"cli", "claude"},
                                {"id", QStringLiteral("s%1").arg(i)}, {"created", 1'700'000'000 + (i * 7919) % 86'400},
                                {"attached", false}, {"title", QStringLiteral("Session %1").arg(i)}});
    return rows;
}

/// The stand-in server on its own thread. The search answers the plain rows,
/// or, while `alternating`, the plain and the renamed rows in turn; the
/// server catalog lists `liveRows` live sessions.
class FleetStoreServerThread : public QThread {
public:
    FleetStoreServerThread()
    {
        std::future<void> ready = m_ready.get_future();
        start();
        ready.wait();
    }
    ~FleetStoreServerThread() override
    {
        quit();
        wait();
    }
    QUrl baseUrl() const { return m_baseUrl; }
    std::atomic<bool> alternating{false};
    std::atomic<bool> emptySearch{false};
    std::atomic<int> liveRows{0};

protected:
    void run() override
    {
        homesim::HomeServer server;
        server.listen();
        const QByteArray plain = fleetStoreSearchBytes(false);
        const QByteArray renamed = fleetStoreSearchBytes(true);
        const QByteArray none = R"({"ok":true,"errors":{},"sessions":[]})";
        auto flip = std::make_shared<bool>(false);
        server.route("GET", QStringLiteral("/api/home/session-search"), [this, plain, renamed, none, flip](const homesim::SimRequest&) {
            homesim::SimResponse response;
            if (alternating) *flip = !*flip;
            response.body = emptySearch ? none : alternating && *flip ? renamed : plain;
            return response;
        });
        const QJsonArray live = fleetStoreLiveRows(kFleetStoreRows);
        server.route("GET", QStringLiteral("/api/home/session-catalog"), [this, live](const homesim::SimRequest&) {
            QJsonArray rows;
            for (int i = 0; i < liveRows && i < live.size(); ++i) rows.append(live[i]);
            return homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "server"}, {"live", rows},
                                                          {"history", QJsonObject{}}, {"stale", false}});
        });
        server.routeJson("GET", QStringLiteral("/api/home/health"), QJsonObject{{"ok", true}, {"machines", QJsonArray{}}});
        server.routeJson("GET", QStringLiteral("/api/home/opencode/sessions"), QJsonObject{{"ok", true}, {"sessions", QJsonArray{}}});
        server.routeJson("GET", QStringLiteral("/api/home/session-organization"), QJsonObject{{"ok", true}, {"entries", QJsonArray{}}});
        m_baseUrl = server.baseUrl();
        m_ready.set_value();
        exec();
    }

private:
    std::promise<void> m_ready;
    QUrl m_baseUrl;
};

FleetStoreServerThread& fleetStoreServer()
{
    static FleetStoreServerThread s;
    return s;
}

std::unique_ptr<FleetStore> fleetStoreMake(Clock* clock)
{
    const APIClient client(fleetStoreServer().baseUrl(), std::make_shared<FixtureAuth>(), nullptr, nullptr, false);
    return std::make_unique<FleetStore>(FleetStore::Parts{client, clock});
}

bool fleetStorePass(FleetStore& store)
{
    QEventLoop loop;
    std::optional<bool> ran;
    auto runner = [](FleetStore* s, std::optional<bool>* out, QEventLoop* l) -> QCoro::Task<void> {
        *out = co_await s->refresh(false);
        l->quit();
    };
    auto started = runner(&store, &ran, &loop);
    if (!ran) loop.exec();
    return ran.value_or(false);
}

/// One pass measured as the main thread's processor time.
void fleetStoreMeasurePasses(benchmark::State& state, bool alternating, bool empty = false)
{
    ManualClock clock;
    fleetStoreServer().liveRows = 0;
    fleetStoreServer().alternating = false;
    fleetStoreServer().emptySearch = empty;
    const qsizetype expected = empty ? 0 : kFleetStoreRows;
    auto store = fleetStoreMake(&clock);
    fleetStorePass(*store); // the first load
    fleetStoreServer().alternating = alternating;
    int changes = 0;
    QObject::connect(store.get(), &FleetStore::sessionsChanged, [&changes] { ++changes; });
    for (auto _ : state) {
        const qint64 before = bench::threadCpuNs();
        if (!fleetStorePass(*store)) state.SkipWithError("the pass was folded");
        state.SetIterationTime(double(bench::threadCpuNs() - before) / 1e9);
        if (store->searchSessions().size() != expected) state.SkipWithError("the rows were not kept");
    }
    state.counters["row_changes"] = benchmark::Counter(changes, benchmark::Counter::kAvgIterations);
    state.counters["marked_rows"] = double(store->recentlyChangedRows().size());
    if (!alternating && changes != 0) state.SkipWithError("an unchanged answer changed the rows");
    if (alternating && changes == 0) state.SkipWithError("a changed answer did not change the rows");
    fleetStoreServer().emptySearch = false;
}

void BM_PassUnchangedSearch(benchmark::State& state)
{
    fleetStoreMeasurePasses(state, false);
}

void BM_PassChangedSearch(benchmark::State& state)
{
    fleetStoreMeasurePasses(state, true);
}

void BM_PassEmptySearch(benchmark::State& state)
{
    fleetStoreMeasurePasses(state, false, true);
}

void BM_AllSessions(benchmark::State& state)
{
    ManualClock clock;
    fleetStoreServer().liveRows = kFleetStoreRows;
    fleetStoreServer().alternating = false;
    auto store = fleetStoreMake(&clock);
    fleetStorePass(*store);
    if (store->serverLive().size() != kFleetStoreRows) state.SkipWithError("the live rows did not load");
    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<MergedSession> rows = store->allSessions();
        listed = rows.size();
        benchmark::DoNotOptimize(rows.constData());
    }
    state.counters["rows"] = double(listed);
    fleetStoreServer().liveRows = 0;
}

/// The same merged rows, copied and stable-sorted newest first.
void BM_StableSortSameRows(benchmark::State& state)
{
    ManualClock clock;
    fleetStoreServer().liveRows = kFleetStoreRows;
    auto store = fleetStoreMake(&clock);
    fleetStorePass(*store);
    const QList<MergedSession> unsorted = store->mergedSessions();
    if (unsorted.size() != kFleetStoreRows) state.SkipWithError("the live rows did not load");
    for (auto _ : state) {
        QList<MergedSession> rows = unsorted;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const MergedSession& a, const MergedSession& b) { return a.created > b.created; });
        benchmark::DoNotOptimize(rows.constData());
    }
    fleetStoreServer().liveRows = 0;
}

} // namespace

BENCHMARK(BM_PassUnchangedSearch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassChangedSearch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassEmptySearch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllSessions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortSameRows)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_PassUnchangedSearch, BM_PassChangedSearch);
TOLVANE_BENCH_RATIO(BM_PassUnchangedSearch, BM_PassEmptySearch);
TOLVANE_BENCH_RATIO(BM_AllSessions, BM_StableSortSameRows);
