// The session rail's store over a 2,000-row fleet, with the rail's list
// attached as the sidebar attaches it (each settled change of rows, entries
// and pinned order organises and shows the rows once). The saved list's
// paint: the main thread's processor time to install a read snapshot (rows,
// entries, pinned order, tag) into an empty store and paint the rail's first
// screenful, against the decode the worker does off the main thread (goal
// under 10 %); the rail organises the copy on that worker beside the decode,
// so the worker's whole share (decode and organise) is shown against the
// decode alone too. A reload answered 304 against one whose rows changed, each as
// the main thread's processor time of one whole `loadSearch` with the rail's
// organise and row-model update of the new rows (goal under 1 %).
// The stand-in server runs on a thread of its own, so its work is not
// counted.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneMac/app/DesktopContext.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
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
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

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
/// tag (304 to a matching "If-None-Match" unless `changing`, which answers
/// the other of two row sets than the client holds) and an empty organisation.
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
        server.route("GET", QStringLiteral("/api/home/session-search"), [this, a, b](const homesim::SimRequest& request) {
            if (!changing && request.header("if-none-match") == "\"a\"")
                return homesim::SimResponse::empty(304).withHeader("ETag", "\"a\"");
            // Changing: always the other set than the client holds.
            const bool useB = changing && request.header("if-none-match") == "\"a\"";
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

AppContext& railContext()
{
    static const std::unique_ptr<AppContext> context = DesktopContext::make();
    return *context;
}

/// The rail's list beside a store, wired as the sidebar wires them: one
/// organise per settled change.
struct AttachedRail {
    FleetSidebarList list;
    int organised = 0;
    QImage frame;

    explicit AttachedRail(FleetSidebarStore& store)
        : list(railContext())
        , frame(400, 900, QImage::Format_ARGB32_Premultiplied)
    {
        list.resize(400, 900);
        list.show();
        FleetSidebarStore* source = &store;
        QObject::connect(source, &FleetSidebarStore::listChanged, &list, [this, source] {
            list.setSessions(source->searchRows(), source->organizationEntries(), source->pinnedSessionOrder());
            ++organised;
        });
        source->setSavedListPreparation([this] { return list.organizer().savedListPreparation(); });
    }
    /// The list's layout and its paint, as the next frame does (the layout
    /// is made whole again even when the list made it already: a frame
    /// that finds nothing pending costs less than this).
    void paint()
    {
        list.doItemsLayout();
        list.viewport()->render(&frame);
    }
};

/// The main thread's processor time of painting the saved list into an empty
/// store with the rail attached: install, one organise, the first screenful.
void BM_SnapshotInstall2000(benchmark::State& state)
{
    ManualClock clock;
    const auto copy = savedCopy();
    int organised = 0;
    int shown = 0;
    for (auto _ : state) {
        auto store = makeStore(&clock, copy);
        AttachedRail rail(*store);
        const qint64 before = bench::threadCpuNs();
        driveVoid(store->paintSavedList());
        rail.paint();
        const qint64 spent = bench::threadCpuNs() - before;
        if (store->searchRows().size() != kRows) state.SkipWithError("the saved list was not painted");
        organised = rail.organised;
        shown = rail.list.rows().rowCount();
        state.SetIterationTime(double(spent) / 1e9);
    }
    // One organise for the copy's rows, entries and pinned order together.
    state.counters["organise_passes"] = organised;
    state.counters["rail_items"] = shown;
    if (organised != 1 || shown == 0) state.SkipWithError("the rail did not organise the copy exactly once");
}

/// Reading and decoding the same copy: the work the worker thread does.
void BM_SnapshotDecode2000(benchmark::State& state)
{
    const auto copy = savedCopy();
    for (auto _ : state) {
        const qint64 before = bench::threadCpuNs();
        auto loaded = SessionListCache::load(FleetSidebarStore::snapshotScope, *copy);
        const qint64 spent = bench::threadCpuNs() - before;
        if (!loaded || loaded->sessions.size() != kRows) state.SkipWithError("the copy did not load");
        benchmark::DoNotOptimize(loaded);
        state.SetIterationTime(double(spent) / 1e9);
    }
}

/// The worker's whole share of the saved list's paint: the decode and the
/// rail's organising of the copy beside it (what the main thread no longer does).
void BM_SnapshotDecodeAndOrganize2000(benchmark::State& state)
{
    const auto copy = savedCopy();
    FleetSidebarList list(railContext());
    for (auto _ : state) {
        const std::function<void(const SessionListSnapshot&)> prepare = list.organizer().savedListPreparation();
        const qint64 before = bench::threadCpuNs();
        auto loaded = SessionListCache::load(FleetSidebarStore::snapshotScope, *copy);
        if (loaded) prepare(*loaded);
        const qint64 spent = bench::threadCpuNs() - before;
        if (!loaded || loaded->sessions.size() != kRows) state.SkipWithError("the copy did not load");
        benchmark::DoNotOptimize(loaded);
        state.SetIterationTime(double(spent) / 1e9);
    }
}

/// One reload, timed by the main thread's processor time; whenever the rows
/// change the rail's list organises them again (patching the changed rows
/// in) and updates its row model, as in the sidebar.
void reloadBenchmark(benchmark::State& state, bool changing)
{
    ManualClock clock;
    auto store = makeStore(&clock, nullptr);
    AttachedRail rail(*store);
    server().changing = false;
    driveVoid(store->loadSearch(false)); // the first answer and its tag
    server().changing = changing;
    for (auto _ : state) {
        const int before = rail.organised;
        const qint64 start = bench::threadCpuNs();
        driveVoid(store->loadSearch(false));
        // The next frame paints what changed (a 304 changes nothing).
        if (rail.organised != before) rail.paint();
        const qint64 spent = bench::threadCpuNs() - start;
        if ((rail.organised != before) != changing) {
            const std::string why = store->searchFailure() ? store->searchFailure()->toStdString() : std::string("no failure");
            const std::string text = (changing ? "the rows did not change: " : "a 304 changed the rows: ") + why;
            state.SkipWithError(text.c_str());
            break;
        }
        state.SetIterationTime(double(spent) / 1e9);
    }
    server().changing = false;
}

void BM_Reload304(benchmark::State& state)
{
    reloadBenchmark(state, false);
}

/// The floor of an unchanged reload: bare GETs on one long-lived network
/// manager, answered as the reload's requests are (the search with the tag
/// it holds, 304; with `pair`, the organisation read beside it), each the
/// main thread's processor time from the first `get` to the last reply's
/// end. No client, time-outs, telemetry or decoding: what Qt's network
/// manager alone costs this thread for the same answers.
void bareGets(benchmark::State& state, bool pair)
{
    static QNetworkAccessManager manager;
    const QUrl base = server().baseUrl();
    server().changing = false;
    QNetworkRequest search(base.resolved(QUrl(QStringLiteral("/api/home/session-search"))));
    search.setRawHeader("If-None-Match", "\"a\"");
    const QNetworkRequest organization(base.resolved(QUrl(QStringLiteral("/api/home/session-organization"))));
    int notModified = 0;
    for (auto _ : state) {
        const qint64 start = bench::threadCpuNs();
        QEventLoop loop;
        int pending = pair ? 2 : 1;
        const auto finish = [&](QNetworkReply* reply) {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304) ++notModified;
            reply->readAll();
            reply->deleteLater();
            if (--pending == 0) loop.quit();
        };
        QNetworkReply* first = manager.get(search);
        QObject::connect(first, &QNetworkReply::finished, &loop, [&finish, first] { finish(first); });
        if (pair) {
            QNetworkReply* second = manager.get(organization);
            QObject::connect(second, &QNetworkReply::finished, &loop, [&finish, second] { finish(second); });
        }
        loop.exec();
        const qint64 spent = bench::threadCpuNs() - start;
        state.SetIterationTime(double(spent) / 1e9);
    }
    // Every search answer was the 304 the reload gets.
    if (notModified != state.iterations()) state.SkipWithError("the bare search was not answered 304");
}

void BM_BareGet304(benchmark::State& state)
{
    bareGets(state, false);
}

void BM_BareGet304AndOrganization(benchmark::State& state)
{
    bareGets(state, true);
}

void BM_ReloadChanged(benchmark::State& state)
{
    reloadBenchmark(state, true);
}

} // namespace

BENCHMARK(BM_SnapshotInstall2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotDecode2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotDecodeAndOrganize2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload304)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadChanged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGet304)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGet304AndOrganization)->UseManualTime()->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_SnapshotInstall2000, BM_SnapshotDecode2000);
TOLVANE_BENCH_RATIO(BM_SnapshotDecodeAndOrganize2000, BM_SnapshotDecode2000);
TOLVANE_BENCH_RATIO(BM_Reload304, BM_ReloadChanged);
TOLVANE_BENCH_RATIO(BM_BareGet304AndOrganization, BM_ReloadChanged);
TOLVANE_BENCH_RATIO(BM_Reload304, BM_BareGet304AndOrganization);
