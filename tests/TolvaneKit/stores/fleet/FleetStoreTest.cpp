// The kit's fleet store against the stand-in server on a manual clock: how
// passes fold and follow up, the foreground rule, the rail progress, the
// error line, the server catalog's identity check, the conditional search
// and answers of the wrong shape.
#include "TolvaneKit/stores/fleet/FleetStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/fleet/FleetSessionListModel.h"
#include "TolvaneKit/stores/machines/MachineNotifications.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

const QString kFleetSearch = QStringLiteral("/api/home/session-search");
const QString kFleetCatalog = QStringLiteral("/api/home/session-catalog");
const QString kFleetHealth = QStringLiteral("/api/home/health");
const QString kFleetOpenCode = QStringLiteral("/api/home/opencode/sessions");

QJsonObject fleetStoreSearchRow(const QString& id)
{
    return QJsonObject{{"machine", "workstation"}, {"machineName", "Workstation"}, {"cli", "claude"},
                       {"cliName", "Claude Code"}, {"id", id}, {"title", "Title " + id}, {"live", true},
                       {"resumable", true}, {"local", false}, {"attached", false}, {"cwd", "/tmp"}};
}

QByteArray fleetStoreSearchBody(const QStringList& ids)
{
    QJsonArray rows;
    for (const QString& id : ids) rows.append(fleetStoreSearchRow(id));
    return QJsonDocument(QJsonObject{{"ok", true}, {"errors", QJsonObject{}}, {"sessions", rows}}).toJson();
}

QJsonObject fleetStoreLive(const QString& name, qint64 created)
{
    return QJsonObject{{"name", name}, {"cli", "claude"}, {"id", name + "-id"}, {"created", created},
                       {"attached", false}};
}

class FleetStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        clock.setNow(QDateTime::fromSecsSinceEpoch(1800000000, QTimeZone::utc()));
        server().routeJson("GET", kFleetHealth, QJsonObject{{"ok", true}, {"machines", QJsonArray{}}});
        server().routeJson("GET", kFleetOpenCode, QJsonObject{{"ok", true}, {"sessions", QJsonArray{}}});
        // The answer must call itself "server", since the store refuses a catalog that names
        // another machine.
        serverCatalog("server", QJsonArray{});
        searchAnswers({"a"});
    }
    // The null registry is what FleetStoreMachinesTest replaces with a real one, and conditional
    // lets the store send the search tag without a saved-list store. A second call replaces the
    // store, so the list starts empty again.
    void makeStore(bool conditional = false)
    {
        FleetStore::Parts parts{APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false),
                                &clock, nullptr, {}, conditional};
        store = std::make_unique<FleetStore>(std::move(parts));
    }
    void serverCatalog(const QString& machine, const QJsonArray& live)
    {
        server().routeJson("GET", kFleetCatalog,
                           QJsonObject{{"ok", true}, {"machine", machine}, {"live", live},
                                       {"history", QJsonObject{}}, {"stale", false}});
    }
    void searchAnswers(const QStringList& ids, const QByteArray& etag = {})
    {
        // ids and etag are captured by value because the handler runs for later requests, after
        // this call has returned. An empty etag sends no ETag header at all.
        server().route("GET", kFleetSearch, [ids, etag](const homesim::SimRequest&) {
            homesim::SimResponse response;
            response.body = fleetStoreSearchBody(ids);
            if (!etag.isEmpty()) response.headers.append({"ETag", etag});
            return response;
        });
    }
    /// The search answers only when the test says so.
    void holdSearch()
    {
        server().removeRoute("GET", kFleetSearch);
        // The responder is kept, not called, so the request stays open and the pass stays at its
        // search until releaseSearch() answers.
        server().heldRoute("GET", kFleetSearch, [this](const homesim::SimRequest&, homesim::HomeServer::Responder r) {
            held.append(std::move(r));
        });
    }
    // Waits for a request to arrive, then answers the oldest one, so calls must match the order of
    // the searches: one for a pass and one more for its follow-up.
    void releaseSearch(const QStringList& ids)
    {
        ASSERT_TRUE(test::waitUntil([&] { return !held.isEmpty(); }));
        homesim::SimResponse response;
        response.body = fleetStoreSearchBody(ids);
        held.takeFirst()(response);
    }
    int searches() { return server().hitCount(kFleetSearch); }

    // The store keeps a pointer to the clock. Members are destroyed in reverse order, so the clock
    // must stay declared before the store.
    ManualClock clock;
    std::unique_ptr<FleetStore> store;
    QList<homesim::HomeServer::Responder> held;
};

TEST_F(FleetStoreTest, RequestsDuringAPassFoldIntoOneFollowUp)
{
    struct Case {
        const char* name;
        QList<int> during; // 0 silent, 1 visible, 2 foreground
        int follow;        // -1 none, 0 silent, 1 visible
    };
    // A silent request during a pass leaves no follow-up. A visible one asks for a visible
    // follow-up and a foreground one for a silent follow-up; when both come, visible wins in
    // either order.
    const QList<Case> cases{
        {"silent only", {0}, -1},
        {"one visible", {1}, 1},
        {"three visible", {1, 1, 1}, 1},
        {"visible then silent", {1, 0}, 1},
        {"foreground only", {2}, 0},
        {"visible then foreground", {1, 2}, 1},
        {"foreground then visible", {2, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        held.clear();
        holdSearch();
        makeStore();
        std::optional<bool> first;
        // The pointers go in as parameters, which a coroutine copies into its frame. The result is
        // stored when the pass ends, so first stays empty while it runs.
        auto driver = [](FleetStore* s, std::optional<bool>* out) -> QCoro::Task<void> {
            *out = co_await s->refresh(false);
        };
        // A QCoro task starts running when called, up to its first real wait, so the store is
        // already refreshing on the next line with the search held open.
        auto running = driver(store.get(), &first);
        ASSERT_TRUE(store->isRefreshing());
        for (int request : c.during) {
            // A request that folds returns false at once, without waiting for the pass; otherwise
            // runTask() could not finish while the search is held. No pass has succeeded yet, so
            // the ten-second rule does not hold back the foreground requests.
            const bool ran = request == 2 ? test::runTask(store->refreshOnForeground(clock.now()))
                                          : test::runTask(store->refresh(request == 0));
            EXPECT_FALSE(ran);
        }
        // Answers the first pass alone. By the time its caller resumes, the follow-up has already
        // begun and waits on a search of its own.
        releaseSearch({"a"});
        ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
        EXPECT_TRUE(*first);
        if (c.follow < 0) {
            EXPECT_FALSE(store->isRefreshing());
        } else {
            ASSERT_TRUE(store->isRefreshing()) << "a follow-up pass runs";
            EXPECT_EQ(store->isSilentRefresh(), c.follow == 0);
            EXPECT_EQ(store->showsRefreshActivity(), c.follow == 1);
            releaseSearch({"a"});
            ASSERT_TRUE(test::waitUntil([&] { return !store->isRefreshing(); }));
        }
        EXPECT_EQ(searches(), c.follow < 0 ? 1 : 2);
        EXPECT_FALSE(store->refreshPending());
    }
}

TEST_F(FleetStoreTest, ForegroundRuleWaitsTenSecondsAfterASuccessfulPass)
{
    makeStore();
    EXPECT_TRUE(test::runTask(store->refreshOnForeground(clock.now()))) << "no successful pass yet";
    ASSERT_TRUE(store->lastSuccessfulRefresh());
    const QDateTime last = *store->lastSuccessfulRefresh();
    EXPECT_EQ(searches(), 1);
    // The clock stands still; the moment passed in decides. 9,900 ms is under the limit and
    // returns false, while exactly 10,000 ms runs a pass, so the limit itself counts as enough.
    EXPECT_FALSE(test::runTask(store->refreshOnForeground(last.addMSecs(9'900))));
    EXPECT_EQ(searches(), 1) << "9.9 s after: no request";
    EXPECT_TRUE(test::runTask(store->refreshOnForeground(last.addMSecs(10'000))));
    EXPECT_EQ(searches(), 2);
}

TEST_F(FleetStoreTest, RailProgressOnlyOverAnEmptyListAndQuietOnlyOverAFullOne)
{
    makeStore();
    holdSearch();
    bool done = false;
    auto driver = [](FleetStore* s, bool* out) -> QCoro::Task<void> {
        co_await s->refresh(false);
        *out = true;
    };
    auto first = driver(store.get(), &done);
    EXPECT_TRUE(store->railProgress().isRunning());
    EXPECT_EQ(store->railProgress().budget, 30.0);
    EXPECT_FALSE(store->isQuietRefreshing());
    releaseSearch({"a", "b"});
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(store->railProgress().phase, RequestProgress::Phase::succeeded);
    ASSERT_EQ(store->searchSessions().size(), 2);

    done = false;
    auto second = driver(store.get(), &done);
    // Two rows are showing now, so the phase stays where the first pass left it and the quiet flag
    // marks the work instead.
    EXPECT_EQ(store->railProgress().phase, RequestProgress::Phase::succeeded) << "not restarted over a full list";
    EXPECT_TRUE(store->isQuietRefreshing());
    releaseSearch({"a"});
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(store->isQuietRefreshing());
    EXPECT_EQ(store->searchSessions().size(), 1);

    // A silent pass over an empty list starts no progress either.
    makeStore();
    done = false;
    // The lambda is a temporary that is gone after this statement while the coroutine still runs.
    // Parameters survive in the coroutine frame; captures would not.
    auto silent = [](FleetStore* s, bool* out) -> QCoro::Task<void> {
        co_await s->refresh(true);
        *out = true;
    }(store.get(), &done);
    EXPECT_FALSE(store->railProgress().isRunning());
    EXPECT_FALSE(store->isQuietRefreshing());
    EXPECT_FALSE(store->showsRefreshActivity());
    releaseSearch({"a"});
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
}

TEST_F(FleetStoreTest, ErrorLinesJoinInOrderAndAClearPassClearsThem)
{
    makeStore();
    // script() answers one request; the normal route is back for the next, which is why the second
    // refresh below succeeds without any further set-up.
    server().script("GET", kFleetHealth, homesim::SimResponse{500, "text/plain", "down"});
    // True means that the pass ran, not that it worked: the error line is set all the same.
    EXPECT_TRUE(test::runTask(store->refresh(false)));
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith("health: ")) << store->lastError()->toStdString();
    EXPECT_FALSE(store->lastSuccessfulRefresh()) << "a pass with an error line is not a success";
    EXPECT_FALSE(store->hasSucceededRefresh());
    EXPECT_TRUE(store->hasCompletedFirstRefresh());
    EXPECT_EQ(store->railProgress().phase, RequestProgress::Phase::succeeded) << "a first failure is not shown";
    EXPECT_FALSE(store->railConnectionNotice());

    EXPECT_TRUE(test::runTask(store->refresh(false)));
    EXPECT_FALSE(store->lastError());
    EXPECT_TRUE(store->lastSuccessfulRefresh());
    EXPECT_TRUE(store->hasSucceededRefresh());

    // Scripted as health, search, catalog but expected as search, server catalog, health: the
    // order of the lines is the store's own.
    server().script("GET", kFleetHealth, homesim::SimResponse{500, "text/plain", "down"});
    server().script("GET", kFleetSearch, homesim::SimResponse{503, "text/plain", "busy"});
    server().script("GET", kFleetCatalog, homesim::SimResponse{502, "text/plain", "gone"});
    EXPECT_TRUE(test::runTask(store->refresh(false)));
    ASSERT_TRUE(store->lastError());
    const QStringList lines = store->lastError()->split(QStringLiteral(" \u00B7 "));
    ASSERT_EQ(lines.size(), 3) << store->lastError()->toStdString();
    EXPECT_TRUE(lines[0].startsWith("search: "));
    EXPECT_TRUE(lines[1].startsWith("server catalog: "));
    EXPECT_TRUE(lines[2].startsWith("health: "));
    EXPECT_EQ(store->searchSessions().size(), 1) << "the rows shown stay";

    // An OpenCode failure only logs.
    server().script("GET", kFleetOpenCode, homesim::SimResponse{500, "text/plain", "no"});
    EXPECT_TRUE(test::runTask(store->refresh(false)));
    EXPECT_FALSE(store->lastError());
}

TEST_F(FleetStoreTest, ServerCatalogOfAnotherMachineIsRefusedAndRowsKept)
{
    makeStore();
    serverCatalog("server", QJsonArray{fleetStoreLive("s1", 100)});
    test::runTask(store->refresh(false));
    ASSERT_EQ(store->serverLive().size(), 1);

    // A well-formed answer with two rows: had it been taken, serverLive() would hold w1 and w2
    // instead of the one entry s1.
    serverCatalog("workstation", QJsonArray{fleetStoreLive("w1", 200), fleetStoreLive("w2", 300)});
    test::runTask(store->refresh(false));
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith("server catalog: "));
    EXPECT_TRUE(store->lastError()->contains("Catalog identity mismatch")) << store->lastError()->toStdString();
    ASSERT_EQ(store->serverLive().size(), 1);
    EXPECT_EQ(store->serverLive().first().name, "s1");
}

TEST_F(FleetStoreTest, AllSessionsListsNewestFirstKeepingTies)
{
    makeStore();
    // Created values arrive as 100, 200, 300, 200. Newest first gives 300, 200, 200, 100, and the
    // equal pair keeps its arrival order, which needs a stable sort. The search row "a" is not
    // part of this list.
    serverCatalog("server", QJsonArray{fleetStoreLive("old", 100), fleetStoreLive("tie1", 200),
                                       fleetStoreLive("new", 300), fleetStoreLive("tie2", 200)});
    test::runTask(store->refresh(false));
    QStringList names;
    for (const MergedSession& row : store->allSessions()) names.append(row.tmuxName.value_or(""));
    EXPECT_EQ(names, (QStringList{"new", "tie1", "tie2", "old"}));
}

TEST_F(FleetStoreTest, ConditionalSearchKeepsRowsOnNotModifiedAndForcedRefreshSendsNoTag)
{
    makeStore(true);
    searchAnswers({"a", "b"}, "\"v1\"");
    test::runTask(store->refresh(false));
    ASSERT_EQ(store->listETag(), QString("\"v1\""));
    ASSERT_EQ(store->searchSessions().size(), 2);

    int changes = 0;
    QObject::connect(store.get(), &FleetStore::sessionsChanged, store.get(), [&] { ++changes; });
    // The 304 has an empty body, which is not valid JSON; an attempt to decode it would end in an
    // error line, and the check on lastError() rules that out.
    server().script("GET", kFleetSearch, homesim::SimResponse{304, "application/json", {}});
    server().clearRequests();
    test::runTask(store->refresh(false));
    ASSERT_EQ(server().requestsTo(kFleetSearch).size(), 1);
    EXPECT_EQ(server().requestsTo(kFleetSearch).first().header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(store->searchSessions().size(), 2);
    EXPECT_EQ(changes, 0) << "304 decodes and changes nothing";
    EXPECT_FALSE(store->lastError());

    // A forced search must leave out the tag, or the server could answer 304 and the refresh would
    // bring nothing new. The flag is spent by one pass: the first request has refresh=1, the
    // second has no such item.
    store->forceNextSearchRefresh();
    server().clearRequests();
    test::runTask(store->refresh(false));
    test::runTask(store->refresh(false));
    const QList<homesim::SimRequest> sent = server().requestsTo(kFleetSearch);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].query.queryItemValue("refresh"), "1");
    EXPECT_FALSE(sent[0].hasHeader("If-None-Match"));
    EXPECT_FALSE(sent[1].query.hasQueryItem("refresh")) << "forced once";

    // Without a saved-list store no tag is sent.
    makeStore(false);
    // This pass receives the tag "v1" from the route still in place, so the next request leaves it
    // out although the server offered one.
    test::runTask(store->refresh(false));
    server().clearRequests();
    test::runTask(store->refresh(false));
    ASSERT_EQ(server().requestsTo(kFleetSearch).size(), 1);
    EXPECT_FALSE(server().requestsTo(kFleetSearch).first().hasHeader("If-None-Match"));
}

TEST_F(FleetStoreTest, SearchAnswerOfTheWrongShapeKeepsRowsAndNamesTheKey)
{
    makeStore();
    test::runTask(store->refresh(false));
    ASSERT_EQ(store->searchSessions().size(), 1);
    // Valid JSON with status 200, but sessions is an object where a list belongs. Such an answer
    // counts as a failure, not as an empty list, so the row shown stays.
    server().script("GET", kFleetSearch,
                    homesim::SimResponse{200, "application/json", R"({"ok":true,"errors":{},"sessions":{"a":1}})"});
    test::runTask(store->refresh(false));
    EXPECT_EQ(store->searchSessions().size(), 1);
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith("search: "));
    EXPECT_TRUE(store->lastError()->contains("sessions")) << store->lastError()->toStdString();

    server().script("GET", kFleetSearch, homesim::SimResponse{200, "application/json", "{not json"});
    test::runTask(store->refresh(false));
    EXPECT_EQ(store->searchSessions().size(), 1);
    EXPECT_TRUE(store->lastError() && store->lastError()->startsWith("search: "));
}

} // namespace

namespace {

const QString kFleetMachines = QStringLiteral("/api/home/machines");
const QString kFleetCLIs = QStringLiteral("/api/home/clis");

// Adds machines: a registry lists them, and for a listed one the store asks for its CLIs and its
// catalog. Tests steer this with machineList() for what the server lists, the seeded rows for what
// the registry knows beforehand, and catalogAnswerer for the machine a catalog claims to be.
class FleetStoreMachinesTest : public FleetStoreTest {
protected:
    void SetUp() override
    {
        FleetStoreTest::SetUp();
        machineList({"ws1"});
        server().route("GET", kFleetCLIs, [](const homesim::SimRequest&) {
            return homesim::SimResponse::json(QJsonObject{
                {"ok", true}, {"pending", false},
                {"clis", QJsonArray{QJsonObject{{"key", "claude"}, {"name", "Claude Code"}, {"available", true},
                                                {"resumable", true}}}}});
        });
        // The server's own catalog, or the asked machine's (or a named impostor's).
        server().route("GET", kFleetCatalog, [this](const homesim::SimRequest& r) {
            // The map is read on each request, so a test can change it between two passes. Without
            // an entry the answer names the machine asked for, which passes the identity check;
            // ws1 mapped to ws9 fails it.
            const QString asked = r.query.queryItemValue("machine");
            const QString answered = catalogAnswerer.value(asked, asked);
            return homesim::SimResponse::json(QJsonObject{
                {"ok", true}, {"machine", answered},
                {"live", asked == "server" ? QJsonArray{} : QJsonArray{fleetStoreLive(asked + "-live", 10)}},
                {"history", QJsonObject{{"claude", QJsonArray{QJsonObject{{"id", asked + "-saved"}, {"modified", "2026-12-01T10:00:00Z"}}}}}},
                {"stale", false}});
        });
    }
    void machineList(const QStringList& ids)
    {
        QJsonArray rows;
        for (const QString& id : ids) rows.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
        server().routeJson("GET", kFleetMachines, QJsonObject{{"ok", true}, {"machines", rows}});
    }
    void TearDown() override
    {
        // The registry publishes its rows process-wide; later tests expect the built-in list.
        store.reset();
        registry.reset();
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
        FleetStoreTest::TearDown();
    }
    // Seeded rows are known before the store is made, so a pass can start on them at once; with
    // none, the pass has to get the machine list first.
    void makeStoreWithRegistry(QList<MachineRow> seeded = {})
    {
        const APIClient client(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        registry = std::make_unique<MachineRegistryStore>(client);
        if (!seeded.isEmpty()) registry->seed(seeded);
        store = std::make_unique<FleetStore>(FleetStore::Parts{client, &clock, registry.get(), {}, false});
    }
    static MachineRow row(const QString& id)
    {
        MachineRow r;
        r.id = MachineID(id);
        r.name = id.toUpper();
        return r;
    }
    QStringList loadedMachines() const { return store->machines().keys(); }

    // This belongs to the derived fixture and would be destroyed before the base's store, which
    // holds a plain pointer to it. TearDown() therefore resets the store first and the registry
    // second.
    std::unique_ptr<MachineRegistryStore> registry;
    QMap<QString, QString> catalogAnswerer;
};

TEST_F(FleetStoreMachinesTest, WithoutRowsThePassWaitsForTheMachineList)
{
    makeStoreWithRegistry();
    ASSERT_TRUE(registry->fetchedRows().isEmpty());
    EXPECT_TRUE(test::runTask(store->refresh(false)));
    // With no row known beforehand, ws1 can only come from the list fetched in this pass, so
    // finding it loaded shows that the pass waited.
    EXPECT_EQ(loadedMachines(), (QStringList{"ws1"}));
    const FleetStore::MachineFleet fleet = store->machines().value("ws1");
    ASSERT_EQ(fleet.clis.size(), 1);
    ASSERT_EQ(fleet.live.size(), 1);
    EXPECT_EQ(fleet.live.first().name, "ws1-live");
    ASSERT_EQ(fleet.resumable.value("claude").size(), 1);
    EXPECT_FALSE(fleet.error);
    EXPECT_EQ(store->machineProgress("ws1").phase, RequestProgress::Phase::succeeded);
    QStringList names;
    for (const MergedSession& s : store->allSessions()) names.append(s.tmuxName.value_or(""));
    // The ws1 and server catalogs each offer a saved session too, but the combined list leaves
    // those out; the server's live list is empty, so one name remains.
    EXPECT_EQ(names, (QStringList{"ws1-live"}));
}

TEST_F(FleetStoreMachinesTest, AMachineTheFreshListAddsLoadsInTheSamePass)
{
    makeStoreWithRegistry({row("ws1")});
    // The registry still knows ws1 alone while the server now lists two, so ws2 can be discovered
    // only during the pass.
    machineList({"ws1", "ws2"});
    EXPECT_TRUE(test::runTask(store->refresh(true)));
    EXPECT_EQ(loadedMachines(), (QStringList{"ws1", "ws2"}));
    EXPECT_EQ(store->machineProgress("ws2").phase, RequestProgress::Phase::idle) << "silent fetches keep no progress";
    // ws1 was asked before the machine list answered; ws2 only after it.
    const QList<homesim::SimRequest> all = server().requests();
    // Each holds the position of the first matching request, with -1 for none seen; the checks
    // against 0 keep a missing one from slipping through the comparison.
    qsizetype ws1 = -1, list = -1, ws2 = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].path == kFleetCLIs && all[i].query.queryItemValue("machine") == "ws1" && ws1 < 0) ws1 = i;
        if (all[i].path == kFleetMachines && list < 0) list = i;
        if (all[i].path == kFleetCLIs && all[i].query.queryItemValue("machine") == "ws2" && ws2 < 0) ws2 = i;
    }
    ASSERT_GE(ws1, 0);
    ASSERT_GE(ws2, 0);
    EXPECT_LT(ws1, ws2);
}

TEST_F(FleetStoreMachinesTest, AWrongMachineCatalogKeepsTheNewCLIListAndTheOldRows)
{
    makeStoreWithRegistry({row("ws1")});
    test::runTask(store->refresh(false));
    ASSERT_EQ(store->machines().value("ws1").live.size(), 1);

    // From here the CLI answer is good and the catalog answer wrong, so the second pass splits:
    // the new CLI list is taken, the catalog refused, and the rows of the first pass remain.
    catalogAnswerer.insert("ws1", "ws9");
    server().route("GET", kFleetCLIs, [](const homesim::SimRequest&) {
        return homesim::SimResponse::json(QJsonObject{
            {"ok", true}, {"pending", false},
            {"clis", QJsonArray{QJsonObject{{"key", "codex"}, {"name", "Codex"}, {"available", true}, {"resumable", true}}}}});
    });
    test::runTask(store->refresh(false));
    const FleetStore::MachineFleet fleet = store->machines().value("ws1");
    ASSERT_EQ(fleet.clis.size(), 1);
    EXPECT_EQ(fleet.clis.first().key.rawValue, "codex") << "the new CLI list stays";
    ASSERT_EQ(fleet.live.size(), 1) << "the live rows shown stay";
    ASSERT_TRUE(fleet.error);
    EXPECT_TRUE(fleet.error->contains("Catalog identity mismatch")) << fleet.error->toStdString();
    EXPECT_FALSE(store->lastError()) << "a machine's failure adds no error line";
    // A failed fetch puts the progress back to idle; the reason is kept in fleet.error instead of
    // a failed phase.
    EXPECT_EQ(store->machineProgress("ws1").phase, RequestProgress::Phase::idle);
}

TEST_F(FleetStoreMachinesTest, SlowMarkerOnlyOnVisibleFetchesAfterOneSecond)
{
    // The same timing runs twice with a new store, so the silent flag is the one difference
    // between a marker at 1,000 ms and none.
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "visible");
        QList<homesim::HomeServer::Responder> clis;
        server().removeRoute("GET", kFleetCLIs);
        server().heldRoute("GET", kFleetCLIs, [&clis](const homesim::SimRequest&, homesim::HomeServer::Responder r) {
            clis.append(std::move(r));
        });
        makeStoreWithRegistry({row("ws1")});
        bool done = false;
        auto driver = [](FleetStore* s, bool quiet, bool* out) -> QCoro::Task<void> {
            co_await s->refresh(quiet);
            *out = true;
        };
        auto pass = driver(store.get(), silent, &done);
        // The fetch must be under way before the clock moves, or the one second would not be
        // measured from its start.
        ASSERT_TRUE(test::waitUntil([&] { return !clis.isEmpty(); }));
        clock.advance(999);
        EXPECT_FALSE(store->isMachineSlow("ws1"));
        clock.advance(1);
        EXPECT_EQ(store->isMachineSlow("ws1"), !silent);
        clis.takeFirst()(homesim::SimResponse::json(QJsonObject{{"ok", true}, {"pending", false}, {"clis", QJsonArray{}}}));
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        EXPECT_FALSE(store->isMachineSlow("ws1")) << "the end of the fetch clears it";
    }
}

} // namespace

namespace {

TEST_F(FleetStoreMachinesTest, AReconnectRunsAVisiblePassAndADisconnectOnlyUpdatesTheRegistry)
{
    makeStoreWithRegistry({row("ws1")});
    server().clearRequests();
    // The second member is the disconnected flag: true marks the registry row and starts nothing,
    // false clears the mark and starts a pass. The notice is handled during the call, so the
    // results can be checked straight after it.
    MachineNotifications::shared().postMachineConnectionChanged(MachineConnectionState{"ws1", true, std::nullopt});
    ASSERT_TRUE(registry->row(MachineID("ws1")));
    EXPECT_TRUE(registry->row(MachineID("ws1"))->disconnected);
    EXPECT_FALSE(store->isRefreshing());
    EXPECT_EQ(searches(), 0);

    MachineNotifications::shared().postMachineConnectionChanged(MachineConnectionState{"ws1", false, std::nullopt});
    EXPECT_FALSE(registry->row(MachineID("ws1"))->disconnected);
    EXPECT_TRUE(store->isRefreshing());
    EXPECT_TRUE(store->showsRefreshActivity());
    ASSERT_TRUE(test::waitUntil([&] { return !store->isRefreshing(); }));
    EXPECT_EQ(searches(), 1);
}

} // namespace

namespace {

TEST_F(FleetStoreTest, ListModelFollowsTheCombinedListAndReportsChangedRows)
{
    makeStore();
    FleetSessionListModel model(store.get());
    EXPECT_EQ(model.rowCount(), 0);
    serverCatalog("server", QJsonArray{fleetStoreLive("b", 200), fleetStoreLive("a", 100)});
    test::runTask(store->refresh(false));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), FleetSessionListModel::SessionIDRole).toString(), "b-id");
    EXPECT_EQ(model.data(model.index(1), FleetSessionListModel::MachineRole).toString(), "server");

    QList<QPair<int, int>> ranges;
    // Connected after the first load, so that ranges holds what the second pass reports and
    // nothing earlier.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& from, const QModelIndex& to) { ranges.append({from.row(), to.row()}); });
    // Name, id and created value are the same and attached alone changes, so row 1 keeps its place
    // and one range {1, 1} is reported; b at row 0 stays out of it.
    QJsonObject attached = fleetStoreLive("a", 100);
    attached["attached"] = true;
    serverCatalog("server", QJsonArray{fleetStoreLive("b", 200), attached});
    test::runTask(store->refresh(false));
    EXPECT_EQ(ranges, (QList<QPair<int, int>>{{1, 1}}));
    EXPECT_TRUE(model.data(model.index(1), FleetSessionListModel::AttachedRole).toBool());
    // With two rows, index(5) gives an invalid index, and data() must answer that with an invalid
    // value.
    EXPECT_FALSE(model.data(model.index(5)).isValid());
}

} // namespace

namespace {

TEST_F(FleetStoreTest, HealthFailuresShowAfterEightSecondsAndFailTheRailProgress)
{
    makeStore();
    // These failures fall at 0 ms and 7,900 ms, both inside the 8 s in which the notice stays
    // hidden.
    for (const qint64 wait : {0, 7'900}) {
        clock.advance(wait);
        server().script("GET", kFleetHealth, homesim::SimResponse{500, "text/plain", "down"});
        test::runTask(store->refresh(false));
        EXPECT_FALSE(store->railConnectionNotice()) << "at " << wait << " ms";
    }
    clock.advance(100); // 8.0 s after the first failure
    server().script("GET", kFleetHealth, homesim::SimResponse{500, "text/plain", "down"});
    test::runTask(store->refresh(false));
    ASSERT_TRUE(store->railConnectionNotice());
    EXPECT_TRUE(store->railConnectionNotice()->startsWith("Couldn't reach server: "))
        << store->railConnectionNotice()->toStdString();
    EXPECT_EQ(store->railProgress().phase, RequestProgress::Phase::failed);
    EXPECT_EQ(store->railProgress().failureMessage, store->railConnectionNotice());

    // A silent pass starts no progress of its own, yet its success turns the failed phase into
    // succeeded and removes the notice.
    test::runTask(store->refresh(true));
    EXPECT_FALSE(store->railConnectionNotice()) << "a success empties the policy";
    EXPECT_EQ(store->railProgress().phase, RequestProgress::Phase::succeeded);
}

} // namespace

namespace {

const QString kFleetOrganization = QStringLiteral("/api/home/session-organization");

TEST_F(FleetStoreTest, OrganisationMergesEntriesAndShowsItsFailureOnlyByItsOwnPolicy)
{
    const QJsonObject entry{{"machine", "workstation"}, {"cli", "claude"}, {"id", "a"}, {"kind", "agent"},
                            {"pinned", true}};
    // This entry names no machine and ends up under "server"; it has no pinned value either, so it
    // is missing from the pinned order.
    const QJsonObject other{{"cli", "codex"}, {"id", "b"}, {"kind", "conversation"}};
    server().routeJson("GET", kFleetOrganization, QJsonObject{{"ok", true}, {"entries", QJsonArray{other, entry}}});
    makeStore();
    test::runTask(store->refresh(false));
    EXPECT_EQ(store->organizationEntries().keys(), (QStringList{"server|codex|b", "workstation|claude|a"}));
    EXPECT_EQ(store->pinnedSessionOrder(), (QStringList{"workstation|claude|a"}));
    EXPECT_FALSE(store->organizationError());

    // A first failure stays hidden; one 8 s later shows; neither is an error line.
    server().script("GET", kFleetOrganization, homesim::SimResponse{500, "text/plain", "no"});
    test::runTask(store->refresh(false));
    EXPECT_FALSE(store->organizationError());
    EXPECT_FALSE(store->lastError());
    // Brings the second failure to exactly 8,000 ms after the first, the same limit as for health
    // failures.
    clock.advance(8'000);
    server().script("GET", kFleetOrganization, homesim::SimResponse{500, "text/plain", "no"});
    test::runTask(store->refresh(false));
    EXPECT_EQ(store->organizationError(), QString("Couldn't load your session groups."));
    EXPECT_TRUE(store->organizationLoadErrorVisible());
    EXPECT_FALSE(store->lastError());
    EXPECT_EQ(store->organizationEntries().size(), 2) << "the entries shown stay";

    // An answer without entries keeps them and clears the error.
    server().routeJson("GET", kFleetOrganization, QJsonObject{{"ok", true}});
    // An answer with ok but no entries counts as a success, which resets the error, but not as an
    // empty list, which would remove the two entries.
    test::runTask(store->refresh(false));
    EXPECT_EQ(store->organizationEntries().size(), 2);
    EXPECT_EQ(store->pinnedSessionOrder().size(), 1);
    EXPECT_FALSE(store->organizationError());
    EXPECT_FALSE(store->organizationLoadErrorVisible());
}

} // namespace
