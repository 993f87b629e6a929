/*
 * Exercises the connections store against the demo server in two areas: reading the Google
 * connection status and running a sign-in. A test scripts how a route answers, runs the store's
 * coroutine to its end, then compares the store's state with the requests, log lines and reports
 * left behind. The status load tries one route and falls back to a legacy one on a 404. Sign-in
 * depends on that load, since the store refuses to start until it knows an OAuth client; after
 * that it posts to the start route, opens the window and, on success, loads the status again.
 */
#include "ConnectionsStoreFixture.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

class ConnectionsStoreRefresh : public test::ConnectionsStoreFixture {};

const QString kStatusPath = QStringLiteral("/api/connections/google");
const QString kLegacyPath = QStringLiteral("/api/home/connections");
const QString kStartPath = QStringLiteral("/api/connections/google/start");

// Builds a minimal first-route answer whose one account uses `email` as both id and address, so a
// test can tell from the address which of several answers was applied.
QJsonObject refreshAnswerWithAccount(const QString& email)
{
    return QJsonObject{{"accounts", QJsonArray{QJsonObject{{"id", email}, {"email", email}}}}};
}

} // namespace

TEST_F(ConnectionsStoreRefresh, NewStoreKnowsNothingAndStartsNothing)
{
    EXPECT_FALSE(store->loaded());
    EXPECT_FALSE(store->connectionStateKnown());
    EXPECT_FALSE(store->google());
    EXPECT_EQ(store->redirectUrl(), GoogleConnectionsResponse::defaultRedirectURL());
    EXPECT_EQ(store->selectedServices(), (QStringList{"drive", "cloud"}));
    // Building the store must not touch the network; the values above are its defaults.
    EXPECT_EQ(hits(kStatusPath), 0);
}

TEST_F(ConnectionsStoreRefresh, LoadsTheDemoConnectionAndReadsIt)
{
    // The spies are attached before the first load so that its single announcement is counted.
    QSignalSpy accounts(store.get(), &ConnectionsStore::accountsChanged);
    QSignalSpy errors(store.get(), &ConnectionsStore::errorChanged);
    refresh();
    EXPECT_TRUE(store->connectionStateKnown());
    ASSERT_TRUE(store->factsReadAt());
    EXPECT_TRUE(store->clientConfigured());
    // Stops the test here if the list is empty, because the next line indexes it.
    ASSERT_EQ(store->accounts().size(), 1);
    EXPECT_EQ(store->accounts()[0].id, "conn-owner");
    // Accounts and connections are counted apart: the demo answer gives one account but two rows,
    // one of them the switched-off calendar row.
    EXPECT_EQ(store->connections().size(), 2);
    EXPECT_EQ(store->connections()[0].lastRefreshAt, "1766045520");
    EXPECT_EQ(store->connectedEmail("Drive"), "owner@example.com");
    EXPECT_EQ(store->connectedEmail("calendar"), std::nullopt); // the only calendar row is switched off
    EXPECT_TRUE(store->hasDriveConnection());
    EXPECT_TRUE(store->googleAccountConnected());
    // A connected Google account does not make Cloud ready; Cloud has its own state and its own
    // failure text.
    EXPECT_FALSE(store->googleCloudReady());
    EXPECT_EQ(store->cloudFailureReason(), "Google Cloud is not signed in on the server yet. Tap Repair.");
    EXPECT_EQ(accounts.count(), 1);

    refresh(); // the same answer again: nothing changes, nothing is announced
    EXPECT_EQ(accounts.count(), 1);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(ConnectionsStoreRefresh, OlderRouteAnswerIsAppliedLikeAFirstRouteAnswer)
{
    // Scripts a single 404, so the store has to move on to the legacy route within the same
    // refresh, which the one hit on each path shows.
    script("status", "404");
    refresh();
    EXPECT_EQ(hits(kStatusPath), 1);
    EXPECT_EQ(hits(kLegacyPath), 1);
    EXPECT_TRUE(store->connectionStateKnown());
    EXPECT_FALSE(store->error());
    // The older shape has no accounts: one per row, completed from it.
    ASSERT_EQ(store->accounts().size(), 2);
    EXPECT_EQ(store->accounts()[1].email, "studio@example.com");
    EXPECT_FALSE(store->accounts()[1].enabled);
    EXPECT_EQ(store->accounts()[1].lastError, "Google asked for the account to sign in again.");
    EXPECT_TRUE(store->clientConfigured());
}

TEST_F(ConnectionsStoreRefresh, BothRoutes404GiveTheSecondBodysText)
{
    script("status", "404");
    server().script("GET", kLegacyPath, SimResponse::error(404, "This server keeps no connections"));
    Log::Capture log;
    refresh();
    EXPECT_EQ(store->error(), "This server keeps no connections. Tap Retry to try again.");
    EXPECT_TRUE(store->statusLoadFailed());
    // A failed load still counts as loaded, while the connection state stays unknown because no
    // facts were ever read.
    EXPECT_TRUE(store->loaded());
    EXPECT_FALSE(store->connectionStateKnown());
    EXPECT_TRUE(log.contains("DROVANIX connections refresh HTTP 404: This server keeps no connections. Tap Retry to try again."));
    // reports(1) flushes the outbox until one report has been posted, so it has to run before
    // reportBodies() is indexed.
    EXPECT_EQ(reports(1), QStringList{"This server keeps no connections. Tap Retry to try again."});
    EXPECT_EQ(reportBodies()[0].value("kind").toString(), "connected_apps_error");
    EXPECT_TRUE(reportBodies()[0].value("build").toString().startsWith("mac-"));
}

TEST_F(ConnectionsStoreRefresh, OfTwoOverlappingRefreshesTheLaterIsApplied)
{
    int calls = 0;
    // The counter decides the answer: call 1 gets first@x after 400 ms, later calls get second@x
    // at once, so the older request finishes last.
    server().route("GET", kStatusPath, [&calls](const homesim::SimRequest&) {
        ++calls;
        if (calls == 1) return SimResponse::json(refreshAnswerWithAccount("first@x")).withDelay(400);
        return SimResponse::json(refreshAnswerWithAccount("second@x"));
    });
    auto first = store->refresh();
    // Waits until the server has seen the first request. Without this the second refresh could
    // arrive first, take the delayed answer and turn the order round.
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    auto second = store->refresh();
    test::runTask(std::move(second));
    ASSERT_EQ(store->accounts().size(), 1);
    EXPECT_EQ(store->accounts()[0].email, "second@x");
    test::runTask(std::move(first)); // the older answer arrives last and is dropped
    EXPECT_EQ(store->accounts()[0].email, "second@x");

    // A late failure is dropped too.
    calls = 0;
    // The new handler shares the counter, which had reached 2. Without the reset above, no call
    // would equal 1 and the delayed failure would never be sent.
    server().route("GET", kStatusPath, [&calls](const homesim::SimRequest&) {
        ++calls;
        if (calls == 1) return SimResponse::error(500, "Broken").withDelay(400);
        return SimResponse::json(refreshAnswerWithAccount("third@x"));
    });
    auto late = store->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    test::runTask(store->refresh());
    test::runTask(std::move(late));
    EXPECT_EQ(store->accounts()[0].email, "third@x");
    EXPECT_FALSE(store->error());
}

TEST_F(ConnectionsStoreRefresh, AppliedAnswerDropsTheLoadOnItsWay)
{
    // The 300 ms delay keeps this load in flight while another answer is applied by hand.
    server().script("GET", kStatusPath, SimResponse::json(refreshAnswerWithAccount("late@x")).withDelay(300));
    auto load = store->refresh();
    GoogleConnectionsResponse applied;
    applied.accounts = {GoogleConnectedAccount::make(std::nullopt, std::nullopt, "now@x", true, true, std::nullopt, {}, std::nullopt)};
    store->applyResponse(applied, false);
    test::runTask(std::move(load));
    EXPECT_EQ(store->accounts()[0].email, "now@x");
    // Applying an answer directly does not set the loaded flag, and neither does the load that it
    // displaced.
    EXPECT_FALSE(store->loaded());
}

TEST_F(ConnectionsStoreRefresh, FailedRefreshKeepsTheAccountsShown)
{
    // A good load comes first, so the failures below meet a store that already has facts to keep.
    refresh();
    const QList<GoogleConnectedAccount> known = store->accounts();
    const struct {
        const char* answer;
        const char* text;
    } failures[] = {
        {"timeout", "Loading your Google connection status timed out. Check your connection, then tap Retry."},
        {"vault_locked", "Unlock the Tolvane vault in Settings, then tap Retry."},
        {"refused", "Google is busy for this account. Tap Retry to try again."},
        {"refused-bare", "Could not load your Google connection status. Tap Retry to try again."},
        {"500", "Could not load your Google connection status. Tap Retry to try again."},
        {"wrong-type", "Unexpected response shape from /api/connections/google. Tap Retry to try again."},
    };
    // Each pass scripts one answer and uses it up, so the refresh after the loop gets the demo's
    // normal answer again.
    for (const auto& f : failures) {
        script("status", f.answer);
        refresh();
        EXPECT_EQ(store->error(), QString::fromUtf8(f.text)) << f.answer;
        EXPECT_EQ(store->accounts(), known) << f.answer;
        // Stays false because facts are already known; compare the test where both routes answer
        // 404 on a first load and the flag turns true.
        EXPECT_FALSE(store->statusLoadFailed()) << f.answer;
        EXPECT_TRUE(store->connectionStateKnown()) << f.answer;
    }
    // Two failures share a text: the outbox keeps one report of a text per moment.
    EXPECT_EQ(reports(5).size(), 5);
    refresh(); // a later success clears the error
    EXPECT_FALSE(store->error());
}

TEST_F(ConnectionsStoreRefresh, CancelledRefreshShowsLogsAndReportsNothing)
{
    script("status", "stall");
    CancellationToken token;
    Log::Capture log;
    auto load = store->refresh(token);
    // Cancelling must hit a request that is already waiting at the server, not one that has yet to
    // be sent.
    ASSERT_TRUE(test::waitUntil([&] { return hits(kStatusPath) == 1; }));
    token.cancel();
    test::runTask(std::move(load));
    EXPECT_FALSE(store->error());
    // Unlike a failed load, a cancelled one does not count as loaded.
    EXPECT_FALSE(store->loaded());
    EXPECT_TRUE(log.lines().filter("connections").isEmpty());
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(ConnectionsStoreRefresh, SignInAsksForTheKnownServicesAndReloadsAfterTheWindow)
{
    refresh();
    // Names are lower-cased and unknown ones dropped, but duplicates stay: Drive, photos, drive
    // becomes drive, drive.
    const bool ok = test::runTask(store->connectWithWebAuthSession(QStringList{"Drive", "photos", "drive"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(lastBody(kStartPath), (QJsonObject{{"services", QJsonArray{"drive", "drive"}}, {"returnTo", "native"}}));
    ASSERT_EQ(webAuth.opened.size(), 1);
    EXPECT_EQ(webAuth.opened[0].path(), "/demo/google/sign-in");
    EXPECT_EQ(webAuth.schemes, QStringList{"tolvane"});
    EXPECT_EQ(store->connectNotice(), "Connected demo@example.com.");
    EXPECT_FALSE(store->connecting());
    // One hit from the refresh above and one from the reload after the window closed.
    EXPECT_EQ(hits(kStatusPath), 2);

    // Without an address in the callback the notice falls back to a general text.
    webAuth.answer = GoogleCallbackResult{true, std::nullopt, std::nullopt, std::nullopt};
    store->setIncludeDriveInSignIn(false);
    EXPECT_TRUE(test::runTask(store->connectCloudWithWebAuthSession()));
    EXPECT_EQ(lastBody(kStartPath).value("services").toArray(), QJsonArray{"cloud"});
    EXPECT_EQ(store->connectNotice(), "Google account connected.");
}

TEST_F(ConnectionsStoreRefresh, SignInRefusalsBeforeAnyRequest)
{
    // No OAuth client known yet.
    EXPECT_FALSE(test::runTask(store->connectWithWebAuthSession(std::nullopt)));
    EXPECT_EQ(store->connectError(), "Add your Google OAuth client in Step 1 above, then tap Connect Google.");
    // Loading makes the OAuth client known, so the refusals from here on come from the choice of
    // services.
    refresh();
    store->setIncludeDriveInSignIn(false);
    store->setIncludeCloudInSignIn(false);
    EXPECT_TRUE(store->cloudSignInServices().isEmpty());
    EXPECT_FALSE(test::runTask(store->connectWithWebAuthSession(std::nullopt)));
    EXPECT_EQ(store->connectError(), "Select at least one Google service before connecting.");
    EXPECT_FALSE(test::runTask(store->connectCloudWithWebAuthSession()));
    EXPECT_EQ(store->connectError(), "Turn on Google Cloud above before connecting Google Cloud.");
    EXPECT_EQ(hits(kStartPath), 0);
    EXPECT_TRUE(webAuth.opened.isEmpty());
    // The exact list also shows that the earlier refusal, for the missing client, sends no report.
    EXPECT_EQ(reports(2), (QStringList{"Select at least one Google service before connecting.",
                                       "Turn on Google Cloud above before connecting Google Cloud."}));
}

TEST_F(ConnectionsStoreRefresh, StartFailuresNeverOpenTheWindow)
{
    refresh();
    const struct {
        const char* answer;
        const char* text;
    } failures[] = {
        {"http-auth", "Google sign-in did not finish. Tap Connect Google again."},
        {"400-empty",
         "The server could not start Google sign-in (HTTP 400). Check your Google OAuth client in Step 1, then tap Connect "
         "Google again."},
        {"500", "The Tolvane server is temporarily unavailable (HTTP 500). Wait a moment, then tap Connect Google again."},
        {"refused", "Google is busy for this account. Tap Connect Google again."},
        {"vault_locked", "vault_locked. Unlock the Tolvane vault in Settings, then tap Connect Google again."},
    };
    // Every failure must also lower the connecting flag, or the store would go on showing a
    // sign-in that has ended.
    for (const auto& f : failures) {
        script("start", f.answer);
        EXPECT_FALSE(test::runTask(store->connectWithWebAuthSession(std::nullopt))) << f.answer;
        EXPECT_EQ(store->connectError(), QString::fromUtf8(f.text)) << f.answer;
        EXPECT_FALSE(store->connecting()) << f.answer;
    }
    EXPECT_TRUE(webAuth.opened.isEmpty());
}

TEST_F(ConnectionsStoreRefresh, FailedCallbackShowsItsTextAndDoesNotReload)
{
    refresh();
    webAuth.answer = GoogleCallbackResult::failure(QStringLiteral("cancelled"));
    Log::Capture log;
    EXPECT_FALSE(test::runTask(store->connectWithWebAuthSession(std::nullopt)));
    EXPECT_EQ(store->connectError(), "Google sign-in was cancelled. Tap Connect Google when you are ready.");
    EXPECT_TRUE(log.contains("DROVANIX google sign-in callback failed: cancelled"));
    // Still the one hit from the refresh at the top: a failed callback does not reload the status
    // here.
    EXPECT_EQ(hits(kStatusPath), 1);

    // Feeds a result in without a window. With no reason given, the log says unknown and the user
    // sees the general text.
    test::runTask(store->applyCallbackResult(GoogleCallbackResult{false, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(store->connectError(), "Google sign-in did not finish. Tap Connect Google again.");
    EXPECT_TRUE(log.contains("DROVANIX google sign-in callback failed: unknown"));
    // A reason that is not a plain code stays out of the log.
    test::runTask(store->applyCallbackResult(GoogleCallbackResult::failure(QStringLiteral("who is a@x.com"))));
    EXPECT_FALSE(log.contains("a@x.com"));
    store->clearConnectMessages();
    EXPECT_FALSE(store->connectError());
}
