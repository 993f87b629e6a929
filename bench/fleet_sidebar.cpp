// The session rail's store over a 2,000-row fleet. The saved list's paint:
// the main thread's processor time to install a read snapshot (rows,
// entries, pinned order, tag) against the decode the worker does off the
// main thread (goal under 10 %). A reload answered 304 against one whose
// rows changed, each as the main thread's processor time of one whole
// `loadSearch` with the rail's organise of the new rows (goal under 1 %).
// The stand-in server runs on a thread of its own, so its work is not
// counted.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "homesim/HomeServer.h"

#include "support/BenchFleet.h"
#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <atomic>
#include <future>

namespace {

using namespace tolvane;

constexpr int kRows = 2000;

const QList<FleetSearchSession>& rowsA()
{
    static const QList<FleetSearchSession> rows = bench::fleetRows(kRows);
    return rows;
}

/// The same fleet with every tenth title changed.
const QList<FleetSearchSession>& rowsB()
{
    static const QList<FleetSearchSession> rows = [] {
        QList<FleetSearchSession> out = rowsA();
        for (qsizetype i = 0; i < out.size(); i += 10) out[i].title += QStringLiteral(" (renamed)");
        return out;
    }();
    return rows;
}

QList<SessionOrganizationEntry> entries()
{
    QList<SessionOrganizationEntry> out;
    for (int i = 0; i < 200; ++i) {
        const FleetSearchSession& r = rowsA().at(i * 10);
        SessionOrganizationEntry e;
        e.machine = r.machine.rawValue;
        e.cli = r.cli.rawValue;
        e.id = r.sessionID;
        e.pinned = i % 4 == 0;
        out.append(e);
    }
    return out;
}

QByteArray answerBytes(const QList<FleetSearchSession>& rows)
{
    FleetSessionSearchResponse answer;
    answer.ok = true;
    answer.sessions = rows;
    return QJsonDocument(answer.toJson()).toJson(QJsonDocument::Compact);
}

template <class T> T drive(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> out;
    auto runner = [&]() -> QCoro::Task<void> {
        out = co_await std::move(task);
        loop.quit();
    };
    auto started = runner();
    if (!out) loop.exec();
    return std::move(*out);
}

void driveVoid(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto started = runner();
    if (!done) loop.exec();
}

/// The stand-in server on its own thread: the session search with an entity
/// tag (304 to a matching "If-None-Match" unless `changing`, which swaps the
/// rows at every request) and an empty organisation.
class SidebarServerThread : public QThread {
public:
    SidebarServerThread()
    {
        std::future<void> ready = m_ready.get_future();
        start();
        ready.wait();
    }
    ~SidebarServerThread() override
    {
        quit();
        wait();
    }
    QUrl baseUrl() const { return m_baseUrl; }
    std::atomic<bool> changing{false};

protected:
    void run() override
    {
        homesim::HomeServer server;
        server.listen();
        const QByteArray a = answerBytes(rowsA());
        const QByteArray b = answerBytes(rowsB());
        auto flip = std::make_shared<int>(0);
        server.route("GET", QStringLiteral("/api/home/session-search"), [this, a, b, flip](const homesim::SimRequest& request) {
            if (!changing && request.header("if-none-match") == "\"a\"")
                return homesim::SimResponse::empty(304).withHeader("ETag", "\"a\"");
            const bool useB = changing && (++*flip % 2 == 1);
            homesim::SimResponse response = homesim::SimResponse::json(QJsonDocument::fromJson(useB ? b : a).object());
            return response.withHeader("ETag", useB ? "\"b\"" : "\"a\"");
        });
        server.routeJson("GET", QStringLiteral("/api/home/session-organization"),
                         QJsonObject{{"ok", true}, {"entries", QJsonArray{}}});
        m_baseUrl = server.baseUrl();
        m_ready.set_value();
        exec();
    }

private:
    std::promise<void> m_ready;
    QUrl m_baseUrl;
};

SidebarServerThread& server()
{
    static SidebarServerThread s;
    return s;
}

std::unique_ptr<FleetSidebarStore> makeStore(Clock* clock, std::shared_ptr<InstantLoadStore> instantLoad)
{
    FleetSidebarStore::Parts parts;
    const QUrl base = server().baseUrl();
    parts.makeClient = [base] { return APIClient(base, std::make_shared<FixtureAuth>(), nullptr, nullptr, false); };
    parts.clock = clock;
    parts.instantLoad = std::move(instantLoad);
    return std::make_unique<FleetSidebarStore>(std::move(parts));
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::shared_ptr<InstantLoadStore> savedCopy()
{
    static const std::shared_ptr<InstantLoadStore> store = [] {
        auto s = InstantLoadStore::create(QDir(folder().path()).filePath(QStringLiteral("InstantLoad")));
        SessionListCache::save(SessionListSnapshot(QDateTime::currentDateTimeUtc(), rowsA(), entries(), QStringLiteral("\"a\"")),
                               FleetSidebarStore::snapshotScope, *s);
        return s;
    }();
    return store;
}

/// The main thread's processor time of painting the saved list into an empty store.
void BM_SnapshotInstall2000(benchmark::State& state)
{
    ManualClock clock;
    const auto copy = savedCopy();
    for (auto _ : state) {
        auto store = makeStore(&clock, copy);
        const qint64 before = bench::threadCpuNs();
        driveVoid(store->paintSavedList());
        const qint64 spent = bench::threadCpuNs() - before;
        if (store->searchRows().size() != kRows) state.SkipWithError("the saved list was not painted");
        state.SetIterationTime(double(spent) / 1e9);
    }
}

/// Reading and decoding the same copy: the work the worker thread does.
void BM_SnapshotDecode2000(benchmark::State& state)
{
    const auto copy = savedCopy();
    for (auto _ : state) {
        auto loaded = SessionListCache::load(FleetSidebarStore::snapshotScope, *copy);
        if (!loaded || loaded->sessions.size() != kRows) state.SkipWithError("the copy did not load");
        benchmark::DoNotOptimize(loaded);
    }
}

/// One reload, timed by the main thread's processor time; the rail organises
/// the rows again whenever they change, as the sidebar's list does.
void reloadBenchmark(benchmark::State& state, bool changing)
{
    ManualClock clock;
    auto store = makeStore(&clock, nullptr);
    int organised = 0;
    QObject::connect(store.get(), &FleetSidebarStore::searchRowsChanged, store.get(), [&] {
        benchmark::DoNotOptimize(SessionOrganizer::organize(store->searchRows(), store->organizationEntries()));
        ++organised;
    });
    server().changing = false;
    driveVoid(store->loadSearch(false)); // the first answer and its tag
    server().changing = changing;
    for (auto _ : state) {
        const int before = organised;
        const qint64 start = bench::threadCpuNs();
        driveVoid(store->loadSearch(false));
        const qint64 spent = bench::threadCpuNs() - start;
        if ((organised != before) != changing) state.SkipWithError(changing ? "the rows did not change" : "a 304 changed the rows");
        state.SetIterationTime(double(spent) / 1e9);
    }
    server().changing = false;
}

void BM_Reload304(benchmark::State& state)
{
    reloadBenchmark(state, false);
}

void BM_ReloadChanged(benchmark::State& state)
{
    reloadBenchmark(state, true);
}

} // namespace

BENCHMARK(BM_SnapshotInstall2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotDecode2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload304)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadChanged)->UseManualTime()->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_SnapshotInstall2000, BM_SnapshotDecode2000);
TOLVANE_BENCH_RATIO(BM_Reload304, BM_ReloadChanged);
