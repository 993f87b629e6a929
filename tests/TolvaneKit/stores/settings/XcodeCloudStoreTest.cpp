// The Xcode Cloud store against the demo fleet's Xcode Cloud routes: loads
// (newest wins, cancelled ones record nothing), the poll's pauses on a manual
// clock, the fill and its notice, and failures with their one report.
#include "tests/TolvaneKit/stores/connectors/ConnectorsStoreFixture.h"

#include "TolvaneKit/stores/settings/XcodeCloudStore.h"

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Runs the Xcode Cloud store against the demo routes and checks its status, error, notice and busy
// flags after each step. Requests go through the fixture's client, failures reach its outbox, and
// the poll sleeps on its manual clock, so time moves when a test advances it. Loads and fills are
// coroutines that start at the call: a test can look at the store while one is in flight and await
// it later. Where the order of answers matters, the status route is held and the test answers each
// request by hand.
const QString kXcodeStatusPath = QStringLiteral("/api/home/xcode-cloud/status");

class XcodeCloudStoreTest : public test::ConnectorsStoreFixture {
protected:
    void SetUp() override
    {
        ConnectorsStoreFixture::SetUp();
        // The store keeps plain pointers to the fixture's outbox and clock, so the base SetUp must
        // run before this line and the store must be gone before the base TearDown.
        store = std::make_unique<XcodeCloudStore>(client(), outbox.get(), &clock);
    }
    void TearDown() override
    {
        store.reset();
        ConnectorsStoreFixture::TearDown();
    }
    // Needs a finished load, since it reads the status without checking it. It returns a copy,
    // which stays valid when a fill's reload replaces the status, and throws for an unknown id so
    // that the test fails with the id in its message.
    XcodeCloudApp xcodeApp(const QString& bundleId) const
    {
        for (const XcodeCloudApp& app : store->status()->apps)
            if (app.bundleId == bundleId) return app;
        throw std::runtime_error("no app " + bundleId.toStdString());
    }
    std::unique_ptr<XcodeCloudStore> store;
};

TEST_F(XcodeCloudStoreTest, LoadsTheCatalogueAndKeepsItThroughAFailureWithOneReport)
{
    test::runTask(store->load(false));
    ASSERT_TRUE(store->status());
    EXPECT_EQ(store->status()->apps.size(), 7);
    EXPECT_EQ(store->status()->canWrite, true);
    EXPECT_FALSE(store->loading());
    EXPECT_FALSE(store->refreshRunning());

    Log::Capture log;
    // Valid JSON of the wrong shape: the request succeeds and reading it fails, which must count
    // as a failed load.
    server().script("GET", kXcodeStatusPath, SimResponse::json(QJsonObject{{"apps", QJsonValue::Null}}));
    test::runTask(store->load(false));
    EXPECT_EQ(store->status()->apps.size(), 7); // kept
    ASSERT_TRUE(store->error());
    EXPECT_EQ(log.lines().filter("Xcode Cloud status failed: ").size(), 1);
    const QList<QJsonObject> sent = reports(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("kind"), "settings_xcode_cloud_error");
    EXPECT_EQ(sent.first().value("detail"), *store->error());
    // The scripted answer is spent, so this load reaches the demo route again and its success
    // clears the error.
    test::runTask(store->load(false));
    EXPECT_FALSE(store->error());
}

TEST_F(XcodeCloudStoreTest, ACancelledLoadRecordsNothingAndTheNewestLoadWins)
{
    QList<homesim::HomeServer::Responder> held;
    // The demo's own GET has to go first, because a plain route would answer before the held one.
    server().removeRoute("GET", kXcodeStatusPath);
    server().heldRoute("GET", kXcodeStatusPath, [&](const homesim::SimRequest&, homesim::HomeServer::Responder r) { held.append(r); });
    CancellationToken closing;
    auto cancelled = store->load(false, closing);
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 1; }));
    // The request is still unanswered at this point, so the load ends through its token and not
    // through a reply.
    closing.cancel();
    test::runTask(std::move(cancelled));
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->loading());
    EXPECT_TRUE(reportBodies().isEmpty());

    auto older = store->load(false);
    auto newer = store->load(false);
    // The cancelled request still holds index 0, so the older load is held[1] and the newer one
    // held[2].
    ASSERT_TRUE(test::waitUntil([&] { return held.size() == 3; }));
    held[2](SimResponse::json(QJsonObject{{"apps", QJsonArray{QJsonObject{{"bundleId", "new"}}}}}));
    test::runTask(std::move(newer));
    EXPECT_TRUE(store->loading()); // the older one still runs
    held[1](SimResponse::json(QJsonObject{{"apps", QJsonArray{QJsonObject{{"bundleId", "old"}}}}}));
    test::runTask(std::move(older));
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(store->status()->apps.first().bundleId, "new");
}

TEST_F(XcodeCloudStoreTest, PollsEveryTwentySecondsOrTwoWhileTheServerChecks)
{
    CancellationToken token;
    auto polling = store->poll(token);
    // Waiting for the sleeper matters as much as the request: advancing the clock before the poll
    // has begun its pause would not wake it.
    ASSERT_TRUE(test::waitUntil([&] { return hits(kXcodeStatusPath) == 1 && clock.pendingSleepers() == 1; }));
    // Makes the next read report a running check, and that read alone. The second read therefore
    // shortens the pause to 2 s, and the third one ends the check.
    const Reply scripted = signedIn("POST", "/api/homesim/xcode-cloud/script", QJsonObject{{"checkingReads", 1}});
    ASSERT_EQ(scripted.status, 200);
    // One millisecond short of the 20 s pause must send nothing; the next millisecond completes
    // it.
    clock.advance(19'999);
    EXPECT_EQ(hits(kXcodeStatusPath), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return hits(kXcodeStatusPath) == 2 && clock.pendingSleepers() == 1; }));
    EXPECT_TRUE(store->refreshRunning());
    clock.advance(2'000);
    ASSERT_TRUE(test::waitUntil([&] { return hits(kXcodeStatusPath) == 3 && clock.pendingSleepers() == 1; }));
    EXPECT_FALSE(store->refreshRunning());
    token.cancel();
    test::runTask(std::move(polling));
    // Long enough for three more polls at the normal pace, so an unchanged count shows that the
    // poll has really ended.
    clock.advance(60'000);
    EXPECT_EQ(hits(kXcodeStatusPath), 3);
}

TEST_F(XcodeCloudStoreTest, AFillSavesTheWorkflowReloadsWithARefreshAndKeepsTheAppBusyUntilThen)
{
    test::runTask(store->load(false));
    auto filling = store->fill(xcodeApp("org.tolvane.remote"));
    // The fill has run up to its request when the call returns, so the busy app and the first
    // notice are visible before any answer.
    EXPECT_EQ(store->busyBundleID(), "org.tolvane.remote");
    EXPECT_EQ(store->notice(), "Creating the workflow and starting the first build…");
    test::runTask(std::move(filling));
    EXPECT_EQ(lastBody("/api/home/xcode-cloud/fill"), (QJsonObject{{"bundleId", "org.tolvane.remote"}}));
    EXPECT_EQ(store->notice(), "Workflow W-1 saved · Build number: 12 · run #3 started");
    EXPECT_EQ(server().requestsTo(kXcodeStatusPath).last().rawPathAndQuery, "/api/home/xcode-cloud/status?refresh=1");
    EXPECT_TRUE(store->refreshRunning());
    EXPECT_FALSE(store->busyBundleID());
    // Looks the app up again, because the copy passed to the fill still has the state from before
    // the reload.
    EXPECT_EQ(xcodeApp("org.tolvane.remote").stepState("firstRun"), "done");

    Log::Capture log;
    test::runTask(store->fill(xcodeApp("org.tolvane.timer"))); // refused by the server
    EXPECT_EQ(store->error(), "This app is not ready for a workflow.");
    EXPECT_FALSE(store->notice());
    EXPECT_FALSE(store->busyBundleID());
    EXPECT_EQ(log.lines().filter("Xcode Cloud fill workflow failed: This app is not ready").size(), 1);

    // A reply of the wrong shape is a failed fill too; the catalogue is not reloaded.
    const int reads = hits(kXcodeStatusPath);
    server().script("POST", "/api/home/xcode-cloud/fill", SimResponse::json(QJsonObject{{"workflowId", 7}}));
    test::runTask(store->fill(xcodeApp("org.tolvane.remote")));
    ASSERT_TRUE(store->error());
    EXPECT_FALSE(store->notice());
    EXPECT_FALSE(store->busyBundleID());
    EXPECT_EQ(hits(kXcodeStatusPath), reads);
}

} // namespace
