// What the fleet store tells views about its list: the summary of what went
// wrong (its parts and their order), a machine's shown failure, and the
// per-row answers (hidden workers, titles of live rows, startable CLIs).
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/machines/OfflineMachineHides.h"
#include "TolvaneKit/stores/fleet/FleetOrganizationActions.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/rail/RailConnectionErrorReporter.h"
#include "tests/TolvaneKit/stores/fleet/FleetStoreFixture.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Feeds the store chosen answers, runs one or more passes and reads back what a view would be
// told. Tests with further machines build the store through makeStoreWithMachines and set the CLI
// and catalog answers before the first pass. Timing tests repeat a failing pass with the manual
// clock moved between, since both the number of failures and the time since the first one matter.
// The store points into a registry or reporter owned by the test, so it has to be released before
// them.
class FleetStoreRowsTest : public test::FleetStoreFixture {
protected:
    void TearDown() override
    {
        // The registry belongs to this class and would be destroyed before the base class's store,
        // which holds a pointer to it. The explicit order lets the store go first.
        store.reset();
        registry.reset();
        // The snapshot is published through a static call and outlives the fixture, so it is put
        // back to the server row alone before the next test.
        MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
        FleetStoreFixture::TearDown();
    }
    // The same ids are seeded into the registry and served by the machines route, so a reload
    // agrees with the seed. Names are the ids in capitals, which is why ws1 appears as WS1 in the
    // summary.
    void makeStoreWithMachines(const QStringList& ids)
    {
        QList<MachineRow> rows;
        QJsonArray listed;
        for (const QString& id : ids) {
            MachineRow r;
            r.id = MachineID(id);
            r.name = id.toUpper();
            rows.append(r);
            listed.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
        }
        server().routeJson("GET", "/api/home/machines", QJsonObject{{"ok", true}, {"machines", listed}});
        registry = std::make_unique<MachineRegistryStore>(client());
        registry->seed(rows);
        FleetStore::Parts p = parts();
        p.registry = registry.get();
        makeStore(std::move(p));
    }
    // Gives the same answer for every machine asked, so with two machines a failing route here
    // fails both.
    void machineCLIs(const QJsonArray& clis)
    {
        server().routeJson("GET", "/api/home/clis", QJsonObject{{"ok", true}, {"pending", false}, {"clis", clis}});
    }
    static QJsonObject cli(const QString& key, bool available, bool launchable)
    {
        return QJsonObject{{"key", key}, {"name", key}, {"available", available}, {"resumable", true}, {"launchable", launchable}};
    }

    /// Each catalog names the machine asked: the server with `serverRows`, a
    /// machine with one untitled live row whose saved label is blank.
    void catalogAnswersAsked(const QJsonArray& serverRows)
    {
        server().route("GET", catalogPath, [serverRows](const homesim::SimRequest& r) {
            const QString asked = r.queryValue("machine");
            // Only the asked name decides: server gets the rows passed in, while ws1 or any other
            // machine gets live session s9. The history with its blank label is sent to all of
            // them.
            const QJsonArray liveRows = asked == "server" ? serverRows : QJsonArray{live("s9", 3)};
            return homesim::SimResponse::json(QJsonObject{
                {"ok", true}, {"machine", asked}, {"live", liveRows},
                {"history", QJsonObject{{"claude", QJsonArray{QJsonObject{{"id", "s9"}, {"label", "   "}, {"modified", "2026-12-01T10:00:00Z"}}}}}},
                {"stale", false}});
        });
    }

    std::unique_ptr<MachineRegistryStore> registry;
};

// The expected order is health, machine load, search error for a machine, organization. ws1
// appears twice, once for its failed load and once for the stale index. ws2 failed to load as
// well, but is marked disconnected before the summary is read and so adds no part.
TEST_F(FleetStoreRowsTest, TheSummaryNamesEachPartInItsOrder)
{
    makeStoreWithMachines({"ws1", "ws2"});
    machineCLIs(QJsonArray{cli("claude", true, true)});
    catalogAnswersAsked(QJsonArray{});
    pass();
    EXPECT_FALSE(store->refreshSummaryError()) << "nothing wrong yet";

    // Machine loads fail.
    server().routeJson("GET", "/api/home/clis", QJsonObject{{"error", "agent down"}}, 500);
    server().routeJson("GET", "/api/home/health", QJsonObject{{"error", "x"}}, 500);
    // The search itself succeeds and still returns its row; the trouble with ws1 is reported
    // inside the answer.
    answerSearch(QJsonArray{row("a")}, {}, QJsonObject{{"errors", QJsonObject{{"ws1", "Index is stale."}}}});
    pass();
    ASSERT_TRUE(store->machines().value("ws1").error);
    ASSERT_TRUE(store->machines().value("ws2").error);
    // A disconnected machine keeps its entry's error but gives no line.
    registry->updateConnection("ws2", true, QString("2026-12-01T10:00:00Z"));
    // Reported directly and not through a pass, so it joins the summary without a further refresh.
    FleetOrganizationActions(store.get()).reportOrganizationError(
        std::make_exception_ptr(APIError::transport("Groups are read-only.")));

    // Taken from the store, since the wording after the prefix comes from the failed request; the
    // check below fixes only how it starts.
    const QString health = *store->lastError();
    EXPECT_TRUE(health.startsWith("health: ")) << health.toStdString();
    const QString expected = health + " \u00B7 WS1: " + *store->machines().value("ws1").error +
                             " \u00B7 WS1: Index is stale. \u00B7 Organization: Network error: Groups are read-only.";
    EXPECT_EQ(store->refreshSummaryError(), expected);
    ASSERT_EQ(store->searchStatusNotices().size(), 1);
    EXPECT_TRUE(store->searchStatusNotices().first().isError);
}

TEST_F(FleetStoreRowsTest, AMachineNoticeIsShownOnlyFromTheSecondFailureEightSecondsOn)
{
    makeStoreWithMachines({"ws1"});
    server().routeJson("GET", "/api/home/clis", QJsonObject{{"error", "agent down"}}, 500);
    pass();
    EXPECT_FALSE(store->machineConnectionNotice(MachineID("ws1")));
    advance(7'900);
    pass();
    EXPECT_FALSE(store->machineConnectionNotice(MachineID("ws1"))) << "7.9 s after the first failure";
    // 7,900 ms plus 100 ms is exactly 8,000, so the limit itself counts as reached. At 7.9 s there
    // had already been two failures, which shows that the number alone is not enough.
    advance(100);
    pass();
    const std::optional<QString> notice = store->machineConnectionNotice(MachineID("ws1"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->startsWith("Couldn't reach ")) << notice->toStdString();
    EXPECT_EQ(store->machineProgress("ws1").failureMessage, notice);
    // A machine the store has never asked reads as idle rather than failed.
    EXPECT_EQ(store->machineProgress("never").phase, RequestProgress::Phase::idle);
}

TEST_F(FleetStoreRowsTest, AFleetFailureShowsAtEightSecondsAndIsReportedAsTheSecondAttempt)
{
    server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
    server().routeJson("GET", "/api/home/health", QJsonObject{{"error", "x"}}, 500);
    // Two separate runs on either side of the limit. The clock is not set back between them, but
    // each run has a new store, so only the time since that store's first failure counts.
    for (const qint64 laterMs : {qint64(7'900), qint64(8'000)}) {
        const bool shows = laterMs >= 8'000;
        SCOPED_TRACE(laterMs);
        server().clearRequests();
        // Lives for one round of the loop, and the store gets its address. That is why both ways
        // out of the round reset the store first.
        RailConnectionErrorReporter reporter(nullptr, &clock);
        FleetStore::Parts p = parts();
        p.reporter = &reporter;
        // Gives the server the name Home, which then has to appear in the notice text.
        p.displayName = [](const MachineID& m) { return m.isServer() ? QString("Home") : m.rawValue; };
        makeStore(std::move(p));
        pass();
        EXPECT_FALSE(store->railConnectionNotice()) << "a first failure is hidden";
        advance(laterMs);
        pass();
        ASSERT_EQ(store->railConnectionNotice().has_value(), shows);
        if (!shows) {
            EXPECT_EQ(server().hitCount("/api/app-log"), 0) << "nothing shown, nothing reported";
            store.reset();
            continue;
        }
        EXPECT_TRUE(store->railConnectionNotice()->startsWith("Couldn't reach Home: "));
        EXPECT_EQ(store->railProgress().phase, RequestProgress::Phase::failed);
        // The report is sent on its own after the pass, so the test waits for it to arrive.
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
        const QJsonObject report = bodiesTo("/api/app-log").first();
        EXPECT_EQ(report.value("endpoint").toString(), "/api/home/health");
        // The hidden first failure is counted too, so the shown one is reported as attempt 2.
        EXPECT_EQ(report.value("attempt").toInt(), 2);
        EXPECT_FALSE(report.contains("machine")) << "a fleet-wide request names no machine";
        store.reset();
    }
}

// For a server session the live row is asked first, then the conversation. w is a Worker in the
// search but Main in the live list, so it stays visible; m has no type in the live list and is
// Main in the search, but its conversation says Automation, so it is hidden. Session e on
// workstation is judged by its search row.
TEST_F(FleetStoreRowsTest, WorkerAndAutomationRowsAreHiddenByTheFirstListThatKnowsTheirType)
{
    QJsonObject searchWorker = row("w", "W", "server");
    searchWorker["type"] = "Worker";
    QJsonObject searchMain = row("m", "M", "server");
    searchMain["type"] = "Main";
    QJsonObject elsewhere = row("e");
    elsewhere["type"] = "Automation";
    answerSearch(QJsonArray{searchWorker, searchMain, elsewhere});
    serverLive(QJsonArray{live("w", 1, QJsonObject{{"type", "Main"}}), live("m")},
               QJsonArray{QJsonObject{{"id", "m"}, {"cli", "claude"}, {"title", "M"}, {"created", 1}, {"liveRuntime", false}, {"type", "Automation"}}});
    makeStore();
    pass();
    struct Case {
        const char* name;
        QString machine;
        QString id;
        bool showWorkers;
        bool hides;
    };
    const QList<Case> cases{
        {"the live row's type decides first", "server", "w", false, false},
        {"an untyped live row falls back to the conversation", "server", "m", false, true},
        {"another machine asks the search rows", "workstation", "e", false, true},
        {"showing workers hides nothing", "workstation", "e", true, false},
        {"a session no list knows", "server", "nobody", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store->hidesWorkerOrAutomation(c.machine, "claude", c.id, c.showWorkers), c.hides);
    }
}

TEST_F(FleetStoreRowsTest, LiveTitlesAndStartableCLIs)
{
    makeStoreWithMachines({"ws1"});
    // A CLI must be both available and launchable to be offered: codex fails the second test,
    // gemini the first, so only claude is left.
    machineCLIs(QJsonArray{cli("claude", true, true), cli("codex", true, false), cli("gemini", false, true)});
    catalogAnswersAsked(QJsonArray{live("blank", 5, QJsonObject{{"title", ""}})});
    pass();
    // One entry, although the search lists session a and ws1 has s9 live: neither belongs to this
    // list.
    ASSERT_EQ(store->mergedSessions().size(), 1);
    EXPECT_EQ(store->mergedSessions().first().title, "blank") << "an empty title lists the id";
    // value(0) gives an empty session if the list has no rows, so a missing row fails the next
    // check instead of crashing the test.
    const LiveHomeSession machineLive = store->machines().value("ws1").live.value(0);
    EXPECT_EQ(store->titleForLive(machineLive, MachineID("ws1")), "s9") << "a blank saved label gives the id";
    QStringList startable;
    for (const CLIInfo& c : store->availableCLIs(MachineID("ws1"))) startable.append(c.key.rawValue);
    EXPECT_EQ(startable, (QStringList{"claude"}));
    EXPECT_TRUE(store->availableCLIs(MachineID("elsewhere")).isEmpty());
    MergedSession onServer;
    onServer.cli = CLIKind("claude");
    onServer.sessionID = "x";
    // No machine was set on the session, and the key still starts with server.
    EXPECT_EQ(FleetStore::tagIdentity(onServer).rowKey(), "server|claude|x");
    EXPECT_TRUE(store->sessionTags(onServer).isEmpty());
    EXPECT_FALSE(store->continuityState(onServer));
}

} // namespace

namespace {

// The retry makes a search request of its own, so together with the ordinary pass there are two.
// The first asks for a rebuild and leaves out if-none-match, a header that would let a server
// reply that nothing has changed; the second is back to a normal request.
TEST_F(FleetStoreRowsTest, RetryingTheMachinesAsksTheServerToRebuildItsListOnce)
{
    makeStore();
    test::runTask(store->retryMachines());
    pass();
    const QList<homesim::SimRequest> asked = server().requestsTo(searchPath);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].queryValue("refresh"), "1");
    EXPECT_FALSE(asked[0].hasHeader("if-none-match"));
    EXPECT_TRUE(asked[1].queryValue("refresh").isEmpty()) << "only once";
}

} // namespace

namespace {

TEST_F(FleetStoreRowsTest, TheSearchAnswersMachineReachLinesAndForgetsHiddenMachinesThatAnswered)
{
    Preferences defaults;
    // Set before the pass that should undo it. ws3 is left out, so the later check says nothing
    // about whether an offline machine stays hidden.
    OfflineMachineHides::hide({"ws1", "ws2"}, defaults);
    makeStore();
    QSignalSpy changed(store.get(), &FleetStore::machineReachLinesChanged);
    answerSearch(QJsonArray{row("a")}, {},
                 QJsonObject{{"machines", QJsonObject{{"ws2", QJsonObject{{"state", "ok"}, {"elapsedMs", 40}}},
                                                      {"ws3", QJsonObject{{"state", "offline"}, {"elapsedMs", 90000}}},
                                                      {"ws1", QJsonObject{{"state", "slow"}, {"elapsedMs", 3000}}}}}});
    pass();
    const QList<MachineReachLine>& lines = store->machineReachLines();
    ASSERT_EQ(lines.size(), 2) << "an answering machine gives no line";
    EXPECT_EQ(lines[0].owner, "ws1");
    EXPECT_TRUE(lines[0].slow);
    // The start is worked out backwards from the elapsed time: now minus 3,000 ms. With the clock
    // standing still, the repeated pass gets the same value, so no second change is signalled.
    EXPECT_EQ(lines[0].since, clock.now().addMSecs(-3000));
    EXPECT_EQ(lines[1].owner, "ws3");
    EXPECT_FALSE(lines[1].slow);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(OfflineMachineHides::load(defaults).isEmpty()) << "slow and answering machines are no longer hidden";

    // The same answer again changes nothing; a wrongly shaped reach keeps the lines.
    pass();
    EXPECT_EQ(changed.count(), 1);
    // The state is a number where a word is expected. The two earlier lines must survive, and the
    // problem has to show up in the summary instead.
    answerSearch(QJsonArray{row("a")}, {}, QJsonObject{{"machines", QJsonObject{{"ws3", QJsonObject{{"state", 7}}}}}});
    pass();
    EXPECT_EQ(store->machineReachLines().size(), 2);
    EXPECT_TRUE(store->refreshSummaryError().has_value()) << "the unreadable answer says so";
}

} // namespace

namespace {

TEST_F(FleetStoreRowsTest, ItsSessionTouchGoesThroughTheStoresClient)
{
    makeStore();
    server().routeJson("POST", "/api/home/sessions/touch", QJsonObject{{"ok", true}});
    // No pass is made in this test, so a search request in the log could only come from the touch
    // itself.
    EXPECT_TRUE(test::runTask(store->sessionTouch().touch(
        SessionAccessTarget{MachineID("ws1"), CLIKind("claude"), "s1", "Title s1"})));
    ASSERT_EQ(server().requestsTo("/api/home/sessions/touch").size(), 1);
    EXPECT_TRUE(server().requestsTo(searchPath).isEmpty()) << "touching is not a pass";
}

} // namespace
