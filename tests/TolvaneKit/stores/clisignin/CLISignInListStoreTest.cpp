// The sign-in state of the fleet: which machines are asked, the saved copy
// painted before any request, single flight, late runs dropped, the refresh
// follower's limit, a matrix with one bad cell, and problems reported.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/clisignin/CLISignInListStore.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "homesim/demo/CLISignInDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Without a capability set the machine is asked for its sign-in state. A set given explicitly,
// such as the kiosk's lone "terminal", can rule it out.
MachineRow listRow(const char* id, const char* name, bool disconnected = false, std::optional<QSet<QString>> capabilities = {})
{
    return MachineRow(MachineID(QString::fromUtf8(id)), QString::fromUtf8(name), std::nullopt, MachineOS::linux, QString(), 0, false,
                      false, {}, {}, {}, {}, std::move(capabilities), {}, disconnected);
}

// The same rows go in twice, by id for lookup and as a published list, and the separate order list
// keeps the sequence given. All three have to agree, because the expected machine lists below rest
// on that sequence.
std::shared_ptr<const MachineDirectory> listDirectory(const QList<MachineRow>& rows)
{
    auto directory = std::make_shared<MachineDirectory>();
    for (const MachineRow& row : rows) {
        directory->rows.insert(row.id, row);
        directory->order.append(row.id);
    }
    directory->published = rows;
    directory->fetched = true;
    return directory;
}

QStringList listMachineNames(const QList<CLISignInMachine>& machines)
{
    QStringList out;
    for (const CLISignInMachine& m : machines) out.append(m.machineName);
    return out;
}

// Each store from makeStore borrows the clock, the outbox and the prefetch of this fixture by raw
// pointer, so it must go before they do; the tests hold it in a local for that reason. Stores made
// in one test share the prefetch, which is how a second store can show what the first one saved.
class CLISignInListTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the demo routes and client() below need its
        // server.
        test::HomesimTest::SetUp();
        homesim::installCLISignInDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // Reported problems are posted here. The tests that provoke errors need the route to
        // answer, and one of them reads the posted body.
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        prefetch = std::make_unique<SettingsStatusPrefetch>(clock);
        // The rows cover the cases that matter: three ordinary machines, one disconnected and one
        // whose capabilities leave sign-in out. The disconnected one stands in the middle so that
        // moving it to the end can be seen.
        directory = listDirectory({listRow("server", "Home server"), listRow("workstation", "Workstation"),
                                   listRow("build-box", "Build box", true), listRow("kiosk", "Kiosk", false, QSet<QString>{"terminal"}),
                                   listRow("studio-mac", "Studio Mac mini")});
    }
    void TearDown() override
    {
        // The outbox holds a client for the fixture's server, so it is let go before the base
        // class tears down.
        errors.reset();
        test::HomesimTest::TearDown();
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    std::unique_ptr<CLISignInListStore> makeStore()
    {
        CLISignInListStore::Services services{client()};
        services.prefetch = prefetch.get();
        services.errors = errors.get();
        services.clock = &clock;
        // The callback captures this local copy, so it shares ownership of the directory as it is
        // now and does not reach back into the fixture.
        const std::shared_ptr<const MachineDirectory> dir = directory;
        services.machines = [dir] { return dir; };
        services.registryLoaded = [] { return true; };
        return std::make_unique<CLISignInListStore>(std::move(services));
    }
    // Each run reads the matrix once, so this count tells how many runs reached the server. It
    // covers the whole test, so compare it with an earlier reading where loads have already
    // happened.
    int matrixReads() { return server().hitCount("/api/home/harnesses"); }

    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> errors;
    std::unique_ptr<SettingsStatusPrefetch> prefetch;
    std::shared_ptr<const MachineDirectory> directory;
};

TEST_F(CLISignInListTest, AskedMachinesAreListedWithTheirRowsAndDisconnectedOnesLast)
{
    auto store = makeStore();
    test::runTask(store->load());
    QStringList asked;
    for (const auto& r : server().requestsTo("/api/home/cli-sign-in/status")) asked.append(r.queryValue("machine"));
    // One request goes out per machine and their arrival order is not part of the contract, so the
    // ids are sorted before comparing.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"server", "studio-mac", "workstation"})) << "neither the disconnected nor the terminal-only machine";
    EXPECT_EQ(server().requestsTo("/api/home/harnesses").first().query.toString(), "progress=1");
    // The directory order is kept except that the disconnected build-box moves behind studio-mac.
    // The kiosk is missing altogether, whereas build-box is listed without having been asked.
    EXPECT_EQ(listMachineNames(store->machines()), (QStringList{"server", "workstation", "studio-mac", "build-box"}));
    const CLISignInMachine& box = store->machines().last();
    EXPECT_TRUE(box.disconnected);
    EXPECT_EQ(box.note, "Disconnected — Tolvane is not checking this machine.");
    EXPECT_TRUE(box.rows.isEmpty());
    // From here to the end of the test this local hides the fixture's server(), so any further
    // request checks belong above it.
    const CLISignInMachine& server = store->machines().first();
    EXPECT_EQ(server.label, "Home server");
    ASSERT_EQ(server.rows.size(), 3);
    EXPECT_EQ(server.rows[1].stateLine(clock.now()), "Signed out");
    EXPECT_EQ(server.rows[1].version, "0.61.0");
    EXPECT_TRUE(store->errors().isEmpty());
    EXPECT_FALSE(store->loading());
    EXPECT_TRUE(store->checkedAt());
    EXPECT_TRUE(store->matrix());
    EXPECT_EQ(store->card({"server", "codex"}), store->card({"server", "codex"})) << "one flow store per target";
}

TEST_F(CLISignInListTest, ASecondLoadJoinsTheFirst)
{
    auto store = makeStore();
    QSignalSpy loading(store.get(), &CLISignInListStore::loadingChanged);
    auto first = store->load();
    // QCoro tasks start at once and not when awaited, so the first run is already in flight when
    // the second load asks.
    auto second = store->load();
    EXPECT_TRUE(store->loading());
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_EQ(store->runsStarted(), 1);
    EXPECT_EQ(store->runsDone(), 1);
    EXPECT_EQ(matrixReads(), 1);
    EXPECT_FALSE(store->loading());
    // One change to loading and one back. A joined load must not add a pair of its own.
    EXPECT_EQ(loading.count(), 2);

    // Check again waits for a run in flight, then loads once more with a refresh.
    auto third = store->load();
    test::runTask(store->checkAgain());
    test::runTask(std::move(third));
    // The joined pair counts as one run, the third load is the second, and the check is the third.
    // Had the check merely joined the load in flight, the count would stop at 2 and the last query
    // would carry no refresh.
    EXPECT_EQ(store->runsDone(), 3);
    EXPECT_EQ(server().requestsTo("/api/home/harnesses").last().query.toString(), "progress=1&refresh=1");
}

TEST_F(CLISignInListTest, ALateRunChangesNothingButTheCount)
{
    auto store = makeStore();
    // An empty matrix with an old time differs from the demo answer in every way compared below,
    // so applying it late would show.
    const QJsonObject stale{{"machines", QJsonArray{}}, {"harnesses", QJsonArray{}}, {"cells", QJsonArray{}}, {"refreshedAt", "1700000000"}};
    server().script("GET", "/api/home/harnesses", SimResponse::json(stale).withDelay(400));
    auto older = store->load();
    // The delayed answer goes to whichever matrix request comes first. Waiting until the older
    // run's request has arrived makes sure that the newer run gets the demo answer.
    ASSERT_TRUE(test::waitUntil([&] { return matrixReads() == 1; }));
    // Passing the number of the run in flight starts another run beside it instead of joining it.
    test::runTask(store->load(store->inFlightNumber(), true, false));
    const std::optional<QDateTime> fresh = store->checkedAt();
    const std::optional<HarnessMatrix> matrix = store->matrix();
    ASSERT_TRUE(matrix && !matrix->cells.isEmpty());
    test::runTask(std::move(older));
    // The late run still counts as done although its results are dropped. Anything waiting on the
    // count would otherwise hang.
    EXPECT_EQ(store->runsDone(), 2);
    EXPECT_EQ(store->checkedAt(), fresh);
    EXPECT_EQ(store->matrix(), matrix) << "the older run's empty matrix was dropped";
}

TEST_F(CLISignInListTest, FollowingARefreshStopsAfterFortySilentLoads)
{
    // This answer says on every read that a refresh is running, so the follower can never stop
    // because the refresh ended. Only its limit can stop it.
    const QJsonObject running{{"machines", QJsonArray{}}, {"harnesses", QJsonArray{}}, {"cells", QJsonArray{}},
                              {"refresh", QJsonObject{{"running", true}}}};
    server().routeJson("GET", "/api/home/harnesses", running);
    auto store = makeStore();
    test::runTask(store->load());
    ASSERT_TRUE(store->refreshing());
    QSignalSpy loading(store.get(), &CLISignInListStore::loadingChanged);
    bool ended = false;
    // The coroutine uses the captures stored in this lambda object, so the lambda needs a name and
    // has to outlive the task. A temporary would leave the references dangling after the first
    // suspension.
    auto following = [&]() -> QCoro::Task<void> {
        auto follow = store->followRefresh(CancellationToken());
        co_await std::move(follow);
        ended = true;
    };
    auto task = following();
    // The clock moves one interval at a time, and each load must finish before the next step. The
    // bound of 45 lies above the limit of 40, so a follower that went on too long would push the
    // count past 41.
    for (int i = 1; i <= 45 && !ended; ++i) {
        clock.advance(CLISignInListStore::followIntervalMs);
        ASSERT_TRUE(test::waitUntil([&] { return store->runsDone() == 1 + i || ended; })) << i;
    }
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    // One load from the start of the test plus 40 by the follower.
    EXPECT_EQ(store->runsDone(), 41);
    EXPECT_EQ(matrixReads(), 41);
    EXPECT_TRUE(store->refreshing());
    EXPECT_EQ(loading.count(), 0) << "silent loads leave loading alone";
}

TEST_F(CLISignInListTest, TheSavedCopyPaintsBeforeAnyRequest)
{
    {
        // The inner block destroys the first store, so whatever the second one shows can come only
        // from the shared prefetch.
        auto first = makeStore();
        test::runTask(first->load());
    }
    ASSERT_TRUE(prefetch->saved());
    const int reads = matrixReads();
    clock.advance(5 * 60 * 1000);
    auto store = makeStore();
    // Constructing the store is enough to paint the copy. No load is called on it, and the read
    // count has not moved.
    EXPECT_EQ(matrixReads(), reads);
    // The copy holds the machines that answered. The disconnected build-box is added by a load, so
    // it is missing here.
    EXPECT_EQ(listMachineNames(store->machines()), (QStringList{"server", "workstation", "studio-mac"}));
    EXPECT_FALSE(store->loading());
    EXPECT_TRUE(store->errors().isEmpty());
    EXPECT_FALSE(store->refreshing()) << "the copy keeps no refresh flag";
    ASSERT_TRUE(store->checkedAt());

    // An older generation's answers never replace the copy.
    const std::optional<SettingsStatusCopy> saved = prefetch->saved();
    auto late = makeStore();
    // The load starts under the old account and the account changes while it is in flight. Its
    // answers then belong to someone else and must not be saved for the new account.
    auto loading = late->load();
    prefetch->adopt(QString("someone-else"));
    test::runTask(std::move(loading));
    EXPECT_FALSE(prefetch->saved()) << "the new account has no copy, and the late load wrote none";
}

TEST_F(CLISignInListTest, AMatrixWithOneBadCellFailsAndKeepsTheLastGoodOne)
{
    auto store = makeStore();
    test::runTask(store->load());
    const std::optional<HarnessMatrix> good = store->matrix();
    const std::optional<QDateTime> checked = store->checkedAt();
    ASSERT_TRUE(good);
    // The first cell is complete and the second lacks its cli, so the error has to name index 1.
    const QJsonObject bad{{"machines", QJsonArray{}}, {"harnesses", QJsonArray{}},
                          {"cells", QJsonArray{QJsonObject{{"machine", "server"}, {"cli", "codex"}}, QJsonObject{{"machine", "server"}}}}};
    server().script("GET", "/api/home/harnesses", SimResponse::json(bad));
    // Only one of the three status requests takes this scripted 500, and which machine it hits
    // depends on arrival order. The checks below therefore look at the end of the message and at
    // counts, not at a machine's name.
    server().script("GET", "/api/home/cli-sign-in/status", SimResponse::json(QJsonObject{{"error", "Disk full."}}, 500));
    // Two minutes pass so that a checked time wrongly renewed by the failed load would differ from
    // the first one.
    clock.advance(120'000);
    Log::Capture log;
    test::runTask(store->load());
    EXPECT_EQ(store->matrix(), good);
    EXPECT_EQ(store->checkedAt(), checked);
    // The matrix failure comes first and does not stop the machines from being read, so both
    // problems are listed.
    ASSERT_EQ(store->errors().size(), 2);
    EXPECT_TRUE(store->errors()[0].startsWith("Could not read the CLI sign-in checks: cells[1].cli")) << store->errors()[0].toStdString();
    EXPECT_TRUE(store->errors()[1].endsWith(": Disk full.")) << store->errors()[1].toStdString();
    // Two machines answered and the disconnected one is always added, which makes 3.
    EXPECT_EQ(store->machines().size(), 3) << "the failed machine is missing from the new list";
    EXPECT_TRUE(log.contains("DROVANIX cli sign-in list: Could not read the CLI sign-in checks"));
    // The report travels on its own and may reach the server after load has returned, hence the
    // wait.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") >= 1; }));
    const QJsonObject report = server().requestsTo("/api/app-log").first().json().toObject();
    EXPECT_EQ(report.value("kind").toString(), "cli_sign_in_error");
    EXPECT_EQ(report.value("detail").toString(), store->errors()[0]);
}

TEST_F(CLISignInListTest, UnreachableMachinesGetANoteAndCancelledOnesNothing)
{
    auto store = makeStore();
    // This handler answers by machine: workstation is unreachable with a check running, studio-mac
    // is unreachable without one, and the home server replies 200 but gives machine_offline as its
    // reason.
    server().route("GET", "/api/home/cli-sign-in/status", [](const homesim::SimRequest& request) {
        const QString machine = request.queryValue("machine");
        if (machine == "workstation")
            return SimResponse::json(QJsonObject{{"error", "Checking it."}, {"code", "owner_unreachable"}, {"refreshing", true}}, 502);
        if (machine == "studio-mac")
            return SimResponse::json(QJsonObject{{"error", "It did not answer."}, {"code", "owner_unreachable"}}, 502);
        return SimResponse::json(QJsonObject{{"ok", true}, {"reason", "machine_offline"}, {"refreshing", false}, {"clis", QJsonObject{}}});
    });
    test::runTask(store->load());
    ASSERT_EQ(store->machines().size(), 4);
    EXPECT_EQ(store->machines()[0].note, "Not answering right now. Check that it is on.");
    // The refreshing flag turns the same 502 into a note about a check in progress. Without it the
    // note matches that of an offline machine.
    EXPECT_EQ(store->machines()[1].note, "Checking this computer…");
    EXPECT_EQ(store->machines()[2].note, "Not answering right now. Check that it is on.");
    EXPECT_TRUE(store->refreshing());
    // A machine that cannot be reached is an expected state, so it shows as a note and is not
    // reported as an error.
    EXPECT_TRUE(store->errors().isEmpty());

    // A run its caller cancels applies nothing and asks for nothing more.
    const int done = store->runsDone();
    CancellationToken token;
    auto cancelled = store->load(std::nullopt, false, false, token);
    // The load has already started when the token is cancelled, so this covers a run stopped
    // midway and not one that never began.
    token.cancel();
    test::runTask(std::move(cancelled));
    // A cancelled run still has to count as done and clear loading. The machine list stays as the
    // previous run left it.
    EXPECT_EQ(store->runsDone(), done + 1);
    EXPECT_EQ(store->machines().size(), 4);
    EXPECT_TRUE(store->errors().isEmpty());
    EXPECT_FALSE(store->loading());
}

} // namespace
