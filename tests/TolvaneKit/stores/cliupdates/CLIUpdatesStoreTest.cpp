// The CLI updates store against the demo server on a manual clock: update
// all polled once a second to its end with the latest versions read again
// first, a row run and a cell run to their outcomes, cancellation, failing
// requests, a second run of a busy row, wrongly shaped answers, and the
// automatic-update setting's one-member save.
#include "TolvaneKit/stores/cliupdates/CLIUpdatesStore.h"

#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/cliupdates/CLIUpdatesFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// The ids must be "claude" and "codex", because fleetMatrix fills its cells for exactly those two;
// the labels are free.
HarnessMatrix storeMatrix()
{
    return test::cliupdates::fleetMatrix({{"claude", "CLAUDE"}, {"codex", "CODEX"}});
}

// Runs a store against the demo server. The store keeps a pointer to the base class's clock, so
// time passes for it only when a test advances that clock.
class CLIUpdatesStoreTest : public test::cliupdates::CLIDemoTest {
protected:
    void SetUp() override
    {
        // The base goes first, since client() is built from the running server's base URL.
        test::cliupdates::CLIDemoTest::SetUp();
        store = std::make_unique<CLIUpdatesStore>(client(), &clock);
    }
    void TearDown() override
    {
        // The store goes before the base tears down the server it talks to.
        store.reset();
        test::cliupdates::CLIDemoTest::TearDown();
    }
    // Counts by method because one path serves both ends of a run: a POST starts it and each GET
    // is one poll.
    int reads(const char* method = "GET")
    {
        int n = 0;
        for (const auto& r : server().requestsTo("/api/home/update"))
            if (r.method == method) ++n;
        return n;
    }

    std::unique_ptr<CLIUpdatesStore> store;
};

} // namespace

// Follows one update-all run from its start through four polls to the finish callback. The clock
// is moved by hand, so each poll can be pinned to its millisecond: 1000, 2000, 3000 and 4000.
TEST_F(CLIUpdatesStoreTest, UpdateAllPollsEverySecondThenReloadsLatestBeforeTheMatrix)
{
    test::runTask(store->loadLatest());
    // The line counts CLIs, not cells: codex alone is behind on two machines, yet it adds one.
    EXPECT_EQ(store->summaryLine(storeMatrix()), "2 updates available");
    // Stays at -1 if the callback never runs, which the check for 2 below would then report.
    int latestLoadsAtFinish = -1;
    auto task = store->updateAll(CLIUpdatesStore::pollIntervalMs, [&]() -> QCoro::Task<void> {
        latestLoadsAtFinish = server().hitCount("/api/home/harnesses/latest");
        co_return;
    });
    // Waits for the answer to the POST, so that the run is under way before the clock moves.
    ASSERT_TRUE(test::waitUntil([&] { return store->allOperation().has_value(); }));
    EXPECT_TRUE(store->runningAll());
    EXPECT_EQ(store->allOperation()->state, "running");
    // Attached once the started operation is in place, so that the loop below waits on signals
    // from polls rather than from the start.
    QSignalSpy polled(store.get(), &CLIUpdatesStore::allOperationChanged);
    for (int read = 1; read <= 4; ++read) {
        // One millisecond short of the interval. Processing events gives a poll that came too
        // early the chance to show up in the count.
        clock.advance(999);
        QCoreApplication::processEvents();
        EXPECT_EQ(reads(), read - 1) << "no read before the second is up";
        clock.advance(1);
        ASSERT_TRUE(test::waitUntil([&] { return reads() == read; }));
        // The request reaching the server is not enough: the signal shows that its answer has
        // landed in the store, and only then may the clock move on.
        ASSERT_TRUE(test::waitUntil([&] { return polled.count() >= read; }));
    }
    test::runTask(std::move(task));
    EXPECT_FALSE(store->runningAll());
    EXPECT_EQ(store->allOperation()->state, "complete_with_errors");
    EXPECT_EQ(store->allOperation()->summary(), "Update finished with errors");
    // One load is the explicit one at the top of the test, the other is made by the run before it
    // calls back.
    EXPECT_EQ(latestLoadsAtFinish, 2) << "the latest versions are read again before the matrix";
    EXPECT_TRUE(store->cliStates().isEmpty() && store->cellStates().isEmpty()) << "update all owns neither map";
    // Five more seconds would be five more polls if the loop were still alive.
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), 4) << "no read after the end";
}

// Runs two rows and then two cells one after another on the same store, so the checks at the end
// can tell whether one kind of run wrote into another's state.
TEST_F(CLIUpdatesStoreTest, ARowAndACellRunToTheirOutcomesAndTouchOnlyTheirOwnMaps)
{
    test::runTask(store->loadLatest());
    const QList<CLIUpdateRow> rows = store->updateRows(storeMatrix());
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[1].cli, "codex");
    auto codex = store->updateCLI(rows[1], CLIUpdatesStore::pollIntervalMs, {});
    // Started while the first run is busy. The clock has not moved yet, so this second run has to
    // end without waiting for a poll.
    auto again = store->updateCLI(rows[1], CLIUpdatesStore::pollIntervalMs, {});
    test::runTask(std::move(again));
    ASSERT_TRUE(test::waitUntil([&] { return reads("POST") == 1; }));
    // The predicate is never true, so this simply spends 50 ms of real time in which a second POST
    // could still arrive.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(reads("POST"), 1) << "two runs of one row start one";
    EXPECT_EQ(store->stateForCLI("codex"), CellUpdateState::updating());
    ASSERT_TRUE(secondsUntil([&] { return !store->stateForCLI("codex").isUpdating(); }));
    test::runTask(std::move(codex));
    EXPECT_EQ(store->stateForCLI("codex"), CellUpdateState::updated("0.62.0"));
    // The start is the first request on this path, with the polls behind it. The Mac mini is
    // absent from the body because it has no codex cell.
    EXPECT_EQ(server().requestsTo("/api/home/update").first().body, R"({"machines":["server","workstation"],"clis":["codex"]})");

    // The claude row includes the machine that does not answer: the machine error wins.
    auto claude = store->updateCLI(rows[0], CLIUpdatesStore::pollIntervalMs, {});
    ASSERT_TRUE(secondsUntil([&] { return !store->stateForCLI("claude").isUpdating(); }));
    test::runTask(std::move(claude));
    EXPECT_EQ(store->stateForCLI("claude"), CellUpdateState::failed("Studio Mac mini did not answer within 60 s"));

    // A cell is addressed by machine first and CLI second, and its outcome is read back with the
    // same pair.
    auto cell = store->updateOne({"workstation", "claude"}, CLIUpdatesStore::pollIntervalMs, {});
    ASSERT_TRUE(secondsUntil([&] { return !store->state({"workstation", "claude"}).isUpdating(); }));
    test::runTask(std::move(cell));
    EXPECT_EQ(store->state({"workstation", "claude"}).kind, CellUpdateState::Kind::failed);
    EXPECT_TRUE(store->state({"workstation", "claude"}).message.startsWith("npm exited with code 1: EACCES"));
    // updateOne gets no matrix, so a CLI that the matrix does not list can be asked for; the run
    // then ends as failed with the reason.
    auto missing = store->updateOne({"workstation", "gemini"}, CLIUpdatesStore::pollIntervalMs, {});
    ASSERT_TRUE(secondsUntil([&] { return !store->state({"workstation", "gemini"}).isUpdating(); }));
    test::runTask(std::move(missing));
    EXPECT_EQ(store->state({"workstation", "gemini"}), CellUpdateState::failed("CLI is not installed on this machine"));
    // The two entries are the codex and claude rows run above.
    EXPECT_EQ(store->cliStates().size(), 2) << "cell runs leave the rows' map alone";
    EXPECT_FALSE(store->allOperation()) << "row and cell runs leave update all alone";
}

// Cancelling and failing must end differently: the first returns the cell to idle, the second
// keeps the error's text.
TEST_F(CLIUpdatesStoreTest, CancellingLeavesIdleAndAFailingReadShowsTheReason)
{
    test::runTask(store->loadLatest());
    CancellationToken token;
    auto cancelled = store->updateOne({"server", "codex"}, CLIUpdatesStore::pollIntervalMs, {}, token);
    // A pending sleeper means the run is between polls, so the cancellation hits the wait and not
    // the POST.
    ASSERT_TRUE(test::waitUntil([&] { return reads("POST") == 1 && clock.pendingSleepers() > 0; }));
    token.cancel();
    // The clock is not advanced here: the cancelled token alone has to end the wait.
    test::runTask(std::move(cancelled));
    EXPECT_EQ(store->state({"server", "codex"}), CellUpdateState::idle());

    // The -1 makes the error answer every later GET, so it serves both the cell run and the
    // update-all run below. POST is untouched, so runs still start and fail at their first poll.
    server().script("GET", "/api/home/update", SimResponse::error(500, QStringLiteral("The update service stopped")), -1);
    auto failing = store->updateOne({"server", "codex"}, CLIUpdatesStore::pollIntervalMs, {});
    ASSERT_TRUE(secondsUntil([&] { return !store->state({"server", "codex"}).isUpdating(); }));
    test::runTask(std::move(failing));
    EXPECT_EQ(store->state({"server", "codex"}), CellUpdateState::failed("The update service stopped"));

    // Taken as a baseline, since loadLatest has already hit this route.
    const int latest = server().hitCount("/api/home/harnesses/latest");
    auto all = store->updateAll(CLIUpdatesStore::pollIntervalMs, {});
    ASSERT_TRUE(secondsUntil([&] { return !store->runningAll(); }));
    test::runTask(std::move(all));
    EXPECT_EQ(store->allError(), "The update service stopped");
    EXPECT_EQ(server().hitCount("/api/home/harnesses/latest"), latest) << "a failed run reloads nothing";
}

TEST_F(CLIUpdatesStoreTest, WronglyShapedAnswersFailWithTheirTextAndKeepTheLastRows)
{
    // Scripted without a count, the error answers one request; the load after it gets the demo's
    // normal answer again.
    server().script("GET", "/api/home/harnesses/latest", SimResponse::error(500, QStringLiteral("registry down")));
    test::runTask(store->loadLatest());
    EXPECT_EQ(store->summaryLine(storeMatrix()), "Could not check latest versions");
    test::runTask(store->loadLatest());
    EXPECT_FALSE(store->latestError());
    // Valid JSON with status 200, but codex is a bare string, so the failure comes from reading
    // the answer and not from the transport.
    server().script("GET", "/api/home/harnesses/latest", SimResponse::json(QJsonObject{{"clis", QJsonObject{{"codex", "0.62"}}}}));
    test::runTask(store->loadLatest());
    ASSERT_TRUE(store->latestError());
    EXPECT_EQ(store->updateRows(storeMatrix()).size(), 2) << "the last versions stay";
    // With earlier versions in hand the summary still counts updates; the failure text above
    // appeared when no load had succeeded yet.
    EXPECT_EQ(store->summaryLine(storeMatrix()), "2 updates available");

    server().script("POST", "/api/home/update",
                    SimResponse::json(QJsonObject{{"ok", true}, {"operation", QJsonObject{{"state", "running"}, {"startedAt", "x"}, {"machines", QJsonArray()}}}}));
    // Ends without the clock moving, so a start that cannot be read leads to no polling.
    test::runTask(store->updateAll(CLIUpdatesStore::pollIntervalMs, {}));
    ASSERT_TRUE(store->allError());
    EXPECT_TRUE(store->allError()->contains("/api/home/update")) << store->allError()->toStdString();
    EXPECT_FALSE(store->runningAll());
}

// The store holds an edited value and the last value known to be saved; a save depends on the two
// differing and on a load having happened.
TEST_F(CLIUpdatesStoreTest, TheAutomaticUpdateSavesOnlyItsOwnMemberAfterALoad)
{
    store->setAutoUpdate(CliAutoUpdate::make(true, 6));
    store->saveAutoUpdateIfChanged();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server().requestsTo("/api/cli-settings").isEmpty()) << "no save before a load";

    test::runTask(store->loadAutoUpdate());
    EXPECT_TRUE(store->autoUpdateLoaded());
    EXPECT_EQ(store->autoUpdate(), CliAutoUpdate::defaultValue()) << "a load replaces the unsaved edit";
    // Attached after the load, so that the load's own change is not counted.
    QSignalSpy changes(store.get(), &CLIUpdatesStore::autoUpdateChanged);
    store->setAutoUpdate(CliAutoUpdate::defaultValue());
    EXPECT_EQ(changes.count(), 0) << "an equal write does not signal";
    store->saveAutoUpdateIfChanged();
    EXPECT_FALSE(store->autoUpdateSaving()) << "nothing changed";

    store->setAutoUpdate(CliAutoUpdate::make(true, 5));
    store->saveAutoUpdateIfChanged();
    // No events are processed between these four calls, so the save of hour 5 cannot have been
    // answered yet. The later hour 6 must still be what ends up saved and what the last request
    // carries.
    store->setAutoUpdate(CliAutoUpdate::make(true, 6));
    store->saveAutoUpdateIfChanged();
    ASSERT_TRUE(test::waitUntil([&] { return !store->autoUpdateSaving(); }));
    EXPECT_EQ(store->autoUpdateStatus(), "Saved.");
    EXPECT_EQ(store->savedAutoUpdate(), CliAutoUpdate::make(true, 6));
    EXPECT_EQ(server().requestsTo("/api/cli-settings").last().body, R"({"cliAutoUpdate":{"enabled":true,"hour":6}})");

    server().script("PUT", "/api/cli-settings", SimResponse::error(500, QStringLiteral("disk full")));
    store->setAutoUpdate(CliAutoUpdate::make(false, 6));
    store->saveAutoUpdateIfChanged();
    ASSERT_TRUE(test::waitUntil([&] { return !store->autoUpdateSaving(); }));
    EXPECT_EQ(store->autoUpdateError(), "disk full");
    EXPECT_FALSE(store->autoUpdateStatus());
    // A failed save leaves the saved value at the last accepted one while the edit stays, and that
    // difference is what lets the next call send again.
    EXPECT_EQ(store->savedAutoUpdate(), CliAutoUpdate::make(true, 6));
    store->saveAutoUpdateIfChanged();
    ASSERT_TRUE(test::waitUntil([&] { return !store->autoUpdateSaving(); }));
    EXPECT_EQ(store->autoUpdateStatus(), "Saved.") << "the next call saves again";
}
