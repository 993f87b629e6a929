/*
 * Exercises how the connectors store builds its Google rows for Drive, Gmail and Calendar and how
 * it connects those services. A row combines two sources: the account facts held by the
 * connections store and the tools catalogue, which also carries a status per service. A full
 * refresh loads the connections, the catalogue and the MCP server list in that order, while a
 * catalogue load leaves the other two alone. Connecting hands the sign-in to the connections store
 * and then reloads, whether or not it succeeded. These store calls return before their work is
 * done, so tests wait for a flag or a signal before they compare anything.
 */
#include "ConnectorsStoreFixture.h"

#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kConnectorsToolsPath = QStringLiteral("/api/home/connections/tools");
const QString kConnectorsStatusPath = QStringLiteral("/api/connections/google");
const QString kConnectorsServersPath = QStringLiteral("/api/home/mcp/servers");

/// A sign-in window that succeeds at once for demo@example.com.
class ConnectorsGoogleWebAuth final : public GoogleWebAuth {
public:
    // Records the address and returns whatever `answer` holds at the time of the call, so a test
    // can change the outcome just before it connects. The callback scheme is not recorded here.
    QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString) override
    {
        opened.append(authURL);
        co_return answer;
    }
    GoogleCallbackResult answer{true, QStringLiteral("demo@example.com"), std::nullopt, std::nullopt};
    QList<QUrl> opened;
};

class ConnectorsStoreGoogle : public test::ConnectorsStoreFixture {
protected:
    // The base class goes first because it creates the session and outbox that client() and the
    // connections store use. The connectors store comes last, as it is given a plain pointer to
    // the connections store.
    void SetUp() override
    {
        ConnectorsStoreFixture::SetUp();
        connections = std::make_unique<ConnectionsStore>(client(), outbox.get(), &webAuth);
        store = std::make_unique<ConnectorsStore>(client(), connections.get(), nullptr);
    }
    // Tears down in reverse order, so that no store outlives an object it was given a plain
    // pointer to.
    void TearDown() override
    {
        store.reset();
        connections.reset();
        ConnectorsStoreFixture::TearDown();
    }

    // Runs a full refresh and waits for it to end. This relies on loading() being raised before
    // refresh() returns; otherwise the wait would be over at once. A failed ASSERT here leaves
    // only this helper, and the test goes on.
    void refreshAll()
    {
        store->refresh();
        ASSERT_TRUE(test::waitUntil([&] { return !store->loading(); }));
    }
    // Loads just the catalogue, so the connection facts stay as they were, or stay unloaded if the
    // test has not refreshed yet.
    void loadCatalog()
    {
        store->refreshGoogleToolsCatalog();
        ASSERT_TRUE(test::waitUntil([&] { return !store->loadingGoogleTools(); }));
    }
    // Index 0 is Drive, 1 is Gmail and 2 is Calendar. The list is asked for again on each call,
    // and the returned copy does not follow later changes.
    ConnectorItem row(int index) const { return store->googleConnectors().at(index); }

    ConnectorsGoogleWebAuth webAuth;
    std::unique_ptr<ConnectionsStore> connections;
    std::unique_ptr<ConnectorsStore> store;
};

} // namespace

TEST_F(ConnectorsStoreGoogle, EmptyStoreShowsThreeRowsNotConnected)
{
    const QList<ConnectorItem> rows = store->googleConnectors();
    ASSERT_EQ(rows.size(), 3);
    const QStringList ids{"google-drive", "google-gmail", "google-calendar"};
    const QStringList titles{"Google Drive", "Gmail", "Google Calendar"};
    const QStringList symbols{"cloud", "envelope.fill", "calendar"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].id, ids[i]);
        EXPECT_EQ(rows[i].title, titles[i]);
        EXPECT_EQ(rows[i].symbolName, symbols[i]);
        EXPECT_EQ(rows[i].subtitle, "Not connected");
        EXPECT_EQ(rows[i].toolCount, 0);
        EXPECT_FALSE(rows[i].connected);
        // Connecting is offered while nothing is known about the client. The offer goes away once
        // a loaded answer says that no client is configured.
        EXPECT_TRUE(rows[i].canConnectDirectly);
        EXPECT_EQ(rows[i].statusKind, ConnectorServiceStatus::State::notConnected);
    }
    EXPECT_FALSE(store->showsClientSetupCard()); // the facts are not loaded yet
    EXPECT_FALSE(store->loaded());
    // Compares addresses to show that the store uses the connections store it was given and does
    // not make a second one.
    EXPECT_EQ(&store->connectionsStore(), connections.get());
    EXPECT_EQ(hits(kConnectorsToolsPath) + hits(kConnectorsStatusPath) + hits(kConnectorsServersPath), 0);
}

TEST_F(ConnectorsStoreGoogle, StoreWithoutConnectionsMakesItsOwn)
{
    // With a null connections store the connectors store creates one, and its own refresh loads
    // that one as well.
    ConnectorsStore own(client(), nullptr, nullptr);
    EXPECT_FALSE(own.connectionsStore().loaded());
    own.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return own.loaded(); }));
    EXPECT_TRUE(own.connectionsStore().loaded());
    EXPECT_EQ(own.googleConnectors().at(1).subtitle, QStringLiteral("Connected · owner@example.com · 3 tools"));
}

TEST_F(ConnectorsStoreGoogle, DemoFleetRowsAfterARefresh)
{
    refreshAll();
    // One after the other: the connections, the catalogue, the MCP list.
    QStringList order;
    // Filters the server's request log down to the three routes and keeps their order of arrival,
    // which is what the next check compares.
    for (const auto& r : server().requests())
        if (r.path == kConnectorsStatusPath || r.path == kConnectorsToolsPath || r.path == kConnectorsServersPath) order.append(r.path);
    EXPECT_EQ(order, (QStringList{kConnectorsStatusPath, kConnectorsToolsPath, kConnectorsServersPath}));
    EXPECT_TRUE(store->loaded());
    EXPECT_TRUE(store->googleToolsLoaded());

    // Drive: three catalogue tools, five status names.
    EXPECT_EQ(row(0).subtitle, QStringLiteral("Connected · owner@example.com · 5 tools"));
    // The count and the list can differ: the status names five tools, the catalogue describes
    // three, and the row shows the higher number.
    EXPECT_EQ(row(0).toolCount, 5);
    EXPECT_EQ(row(0).tools.size(), 3);
    EXPECT_EQ(row(0).accountEmail, "owner@example.com");
    EXPECT_FALSE(row(0).canConnectDirectly);
    // A tool's id is the service key, a colon and the tool's name.
    EXPECT_EQ(row(0).tools[0].id, "drive:tolvane_google_drive_search");
    EXPECT_EQ(row(0).tools[0].title, "Search files");
    EXPECT_EQ(row(0).tools[0].accounts, QStringList{"owner@example.com"});
    EXPECT_FALSE(row(0).tools[2].readOnly); // create
    // Gmail: three tools, one named by its prefix only and without a built-in title.
    EXPECT_EQ(row(1).subtitle, QStringLiteral("Connected · owner@example.com · 3 tools"));
    EXPECT_EQ(row(1).tools[2].name, "gmail_draft_reply");
    EXPECT_EQ(row(1).tools[2].title, std::nullopt);
    EXPECT_FALSE(row(1).tools[2].readOnly); // no read word in "gmail_draft_reply"
    // Calendar: needs access, with the server's reason, and may connect.
    EXPECT_EQ(row(2).subtitle, "Calendar access for studio@example.com was switched off. Connect it again.");
    // Needing access is the one state of this trio that leaves the row unconnected but still
    // offers a connect button.
    EXPECT_EQ(row(2).statusKind, ConnectorServiceStatus::State::needsAccess);
    EXPECT_TRUE(row(2).canConnectDirectly);
    EXPECT_FALSE(row(2).connected);
    EXPECT_EQ(store->connectActionLabel(row(2)), "Connect");
    EXPECT_FALSE(store->showsClientSetupCard());
    EXPECT_FALSE(store->googleToolsByService().contains("slack")); // an unresolved tool is dropped
    // The row's id is google-drive while the map's key is drive, so tools() has to translate
    // between the two.
    EXPECT_EQ(store->tools(row(0)), store->googleToolsByService().value("drive"));
}

TEST_F(ConnectorsStoreGoogle, FailedCatalogueHidesStatusesAndSaysSo)
{
    // A full load first fills the tools and statuses, so the failure that follows has something to
    // clear and something to keep.
    refreshAll();
    script("tools", "500");
    Log::Capture log;
    loadCatalog();
    EXPECT_FALSE(store->googleToolsLoaded());
    EXPECT_TRUE(store->googleToolsByService().isEmpty());
    EXPECT_EQ(store->googleToolsError(), "The home server hit an internal error. Tap Retry to try again.");
    EXPECT_EQ(store->googleServiceStatus().size(), 3); // kept, but not read while failed
    EXPECT_TRUE(log.contains("DROVANIX connections tools catalog HTTP 500: The home server hit an internal error."));
    // The rows come from the account facts: Drive and Gmail serve owner@example.com.
    EXPECT_EQ(row(0).subtitle, QStringLiteral("Connected · owner@example.com · tool catalog unavailable"));
    EXPECT_EQ(row(0).statusError, store->googleToolsError());
    // The account still shows as connected, but the count drops to zero because the status names
    // are not read while the catalogue is failed.
    EXPECT_EQ(row(0).toolCount, 0);
    // The reason that Calendar showed before came from its catalogue status. Without it the row
    // falls back to the plain text.
    EXPECT_EQ(row(2).subtitle, "Not connected");

    store->loadToolsIfNeeded(row(0)); // a failed catalogue loads again
    // The scripted 500 was used up by the failed load, so this one gets the demo's normal answer.
    ASSERT_TRUE(test::waitUntil([&] { return store->googleToolsLoaded(); }));
    EXPECT_FALSE(store->googleToolsError());
    const int catalogueHits = hits(kConnectorsToolsPath);
    store->loadToolsIfNeeded(row(0)); // loaded: nothing is asked
    EXPECT_FALSE(store->loadingGoogleTools());
    EXPECT_EQ(hits(kConnectorsToolsPath), catalogueHits);
}

TEST_F(ConnectorsStoreGoogle, CatalogueAnswersThatFail)
{
    struct Case {
        const char* answer;
        const char* error;
    };
    const Case cases[] = {
        {"ok-false", "Feature disabled. Tap Retry to try again."},
        {"404", "Could not load Google connector tools. Tap Retry to try again."},
        {"wrong-shape", "Unexpected response shape from /api/home/connections/tools. Tap Retry to try again."},
    };
    for (const Case& c : cases) {
        loadCatalog(); // a good load first
        ASSERT_TRUE(store->googleToolsLoaded());
        script("tools", c.answer);
        // Created after the good load and anew in each pass, so it holds lines from the failing
        // load alone.
        Log::Capture log;
        loadCatalog();
        // A refusal in the answer is not logged; a failed request is.
        EXPECT_EQ(log.lines().isEmpty(), QLatin1String(c.answer) == QLatin1String("ok-false")) << c.answer;
        EXPECT_EQ(store->googleToolsError(), QLatin1String(c.error)) << c.answer;
        EXPECT_FALSE(store->googleToolsLoaded()) << c.answer;
        EXPECT_TRUE(store->googleToolsByService().isEmpty()) << c.answer;
    }
}

TEST_F(ConnectorsStoreGoogle, StatusLoadFailedAsksForRetry)
{
    // Both sources have to fail in the same refresh, since a good catalogue alone would still show
    // connected rows, as the second half demonstrates.
    scriptConnections("status", "500");
    script("tools", "500");
    refreshAll();
    EXPECT_TRUE(connections->statusLoadFailed());
    for (const ConnectorItem& item : store->googleConnectors()) EXPECT_EQ(item.subtitle, QStringLiteral("Status unavailable · tap Retry"));
    EXPECT_FALSE(store->showsClientSetupCard());

    // With the catalogue back, a connected status still shows; the rest ask for Retry.
    scriptConnections("status", "500");
    // The status route fails again, but the tools route is no longer scripted and answers
    // normally.
    refreshAll();
    EXPECT_EQ(row(0).subtitle, QStringLiteral("Connected · owner@example.com · 5 tools"));
    // The demo catalogue says that Calendar needs access, yet while the account status is
    // unavailable the row asks for a retry in place of that reason.
    EXPECT_EQ(row(2).subtitle, QStringLiteral("Status unavailable · tap Retry"));
}

TEST_F(ConnectorsStoreGoogle, NoClientAsksForTheClientFirst)
{
    server().script("GET", kConnectorsStatusPath, SimResponse::json(QJsonObject{{"ok", true}, {"clientConfigured", false}}), -1);
    // A successful but empty catalogue leaves the rows to the account facts. The demo's own
    // catalogue would report Drive and Gmail as connected.
    server().script("GET", kConnectorsToolsPath, SimResponse::json(QJsonObject{{"ok", true}}), -1);
    refreshAll();
    EXPECT_TRUE(store->showsClientSetupCard());
    for (const ConnectorItem& item : store->googleConnectors()) {
        EXPECT_EQ(item.subtitle, "Add Google OAuth client in Settings first");
        EXPECT_FALSE(item.canConnectDirectly);
        EXPECT_EQ(store->connectActionLabel(item), "Add the client first");
    }
}

TEST_F(ConnectorsStoreGoogle, NeedsAccessMayConnectBlockedAndUnavailableMayNot)
{
    // Gmail appears twice, first without a reason. The later entry replaces the earlier one, so
    // the row reads "Gmail is down."
    const QJsonArray services{
        QJsonObject{{"serviceId", "drive"}, {"status", "blocked"}, {"reason", "Your Workspace admin blocked Drive."}},
        QJsonObject{{"serviceId", "gmail"}, {"status", "unavailable"}},
        QJsonObject{{"serviceId", "calendar"}, {"status", "needs_access"}, {"reason", "Grant Calendar access."}},
        QJsonObject{{"serviceId", "gmail"}, {"status", "unavailable"}, {"reason", "Gmail is down."}}, // the later one wins
    };
    server().script("GET", kConnectorsToolsPath, SimResponse::json(QJsonObject{{"services", services}}));
    loadCatalog();
    EXPECT_EQ(row(0).subtitle, "Your Workspace admin blocked Drive.");
    EXPECT_FALSE(row(0).canConnectDirectly);
    EXPECT_EQ(row(1).subtitle, "Gmail is down.");
    EXPECT_FALSE(row(1).canConnectDirectly);
    EXPECT_EQ(row(1).statusKind, ConnectorServiceStatus::State::unavailable);
    EXPECT_EQ(row(2).subtitle, "Grant Calendar access.");
    EXPECT_TRUE(row(2).canConnectDirectly);
}

TEST_F(ConnectorsStoreGoogle, CatalogueMergesAccountsAndCountsOneTool)
{
    // The three calendar_list entries become one tool. The first address is trimmed, which makes
    // it equal to the third, so two accounts remain.
    const QJsonArray tools{
        QJsonObject{{"name", "calendar_list"}, {"account", " a@example.com\n"}},
        QJsonObject{{"name", "calendar_list"}, {"account", "b@example.com"}},
        QJsonObject{{"name", "calendar_list"}, {"account", "a@example.com"}},
        QJsonObject{{"name", "drive_spreadsheet_open"}},
    };
    const QJsonArray services{QJsonObject{{"serviceId", "calendar"}, {"connected", true}, {"account", "a@example.com"}},
                              QJsonObject{{"serviceId", "drive"}, {"connected", true}}};
    server().script("GET", kConnectorsToolsPath, SimResponse::json(QJsonObject{{"tools", tools}, {"services", services}}));
    loadCatalog();
    ASSERT_EQ(row(2).tools.size(), 1);
    EXPECT_EQ(row(2).tools[0].accounts, (QStringList{"a@example.com", "b@example.com"}));
    // The address comes from the service's status, not from the tool's merged accounts, and the
    // three entries count as one tool.
    EXPECT_EQ(row(2).subtitle, QStringLiteral("Connected · a@example.com · 1 tool"));
    EXPECT_TRUE(row(0).tools[0].readOnly); // "spreadsheet" holds "read"
    // Connected without an account: no address, and the not-connected texts.
    EXPECT_TRUE(row(0).connected);
    EXPECT_FALSE(row(0).accountEmail);
    EXPECT_FALSE(row(0).canConnectDirectly);
    EXPECT_EQ(row(0).subtitle, "Not connected");
    EXPECT_EQ(row(1).subtitle, "Not connected");
}

TEST_F(ConnectorsStoreGoogle, CancelledCatalogueChangesNothing)
{
    loadCatalog();
    const auto before = store->googleToolsByService();
    script("tools", "stall");
    Log::Capture log;
    // Attached after the first load, so it counts the signals of the cancelled load alone.
    QSignalSpy changes(store.get(), &ConnectorsStore::changed);
    CancellationToken token = store->refreshGoogleToolsCatalog();
    ASSERT_TRUE(store->loadingGoogleTools());
    // The first hit belongs to the good load above. Waiting for the second makes sure the cancel
    // reaches a request that is already under way.
    ASSERT_TRUE(waitForHits(kConnectorsToolsPath, 2));
    token.cancel();
    // Cancelling must lower the loading flag too, or the screen would go on showing a load that
    // has ended.
    ASSERT_TRUE(test::waitUntil([&] { return !store->loadingGoogleTools(); }));
    EXPECT_EQ(store->googleToolsByService(), before);
    EXPECT_TRUE(store->googleToolsLoaded());
    EXPECT_FALSE(store->googleToolsError());
    EXPECT_EQ(changes.count(), 2); // loading on and off, nothing else
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ConnectorsStoreGoogle, EqualRefreshAnnouncesOnlyTheLoadingFlag)
{
    refreshAll();
    // The spies start after the first refresh, which fills the store, so they see only what a
    // second refresh with the same answers announces.
    QSignalSpy tools(store.get(), &ConnectorsStore::googleToolsByServiceChanged);
    QSignalSpy statuses(store.get(), &ConnectorsStore::googleServiceStatusChanged);
    QSignalSpy servers(store.get(), &ConnectorsStore::mcpServersChanged);
    QSignalSpy serverTools(store.get(), &ConnectorsStore::serverToolsByIDChanged);
    QSignalSpy errors(store.get(), &ConnectorsStore::errorChanged);
    QSignalSpy loadedFlag(store.get(), &ConnectorsStore::loadedChanged);
    QSignalSpy loading(store.get(), &ConnectorsStore::loadingChanged);
    QSignalSpy facts(connections.get(), &ConnectionsStore::accountsChanged);
    refreshAll();
    // Counts cannot be negative, so a sum of zero means that none of the six signals was sent.
    EXPECT_EQ(tools.count() + statuses.count() + servers.count() + serverTools.count() + errors.count() + loadedFlag.count(), 0);
    EXPECT_EQ(facts.count(), 0);
    EXPECT_EQ(loading.count(), 2);
}

TEST_F(ConnectorsStoreGoogle, ConnectingAServiceAsksForItAndReloads)
{
    refreshAll();
    // The request names the services that already have an account and adds the wanted one at the
    // end if it is not there yet: calendar makes four here, while Gmail below leaves three.
    EXPECT_EQ(store->servicesToRequest("calendar"), (QStringList{"drive", "cloud", "gmail", "calendar"}));
    QSignalSpy finished(store.get(), &ConnectorsStore::googleConnectFinished);
    const int catalogueHits = hits(kConnectorsToolsPath);
    // The key is trimmed and lower-cased, so this asks for gmail.
    store->connectGoogle(QStringLiteral(" Gmail "));
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.first().first().toBool());
    const QJsonObject start = lastBody(QStringLiteral("/api/connections/google/start"));
    EXPECT_EQ(start.value("services").toArray(), (QJsonArray{"drive", "cloud", "gmail"}));
    EXPECT_EQ(webAuth.opened.size(), 1);
    // The catalogue has been reloaded by the time the finished signal arrives, so no further wait
    // is needed.
    EXPECT_EQ(hits(kConnectorsToolsPath), catalogueHits + 1);
}

TEST_F(ConnectorsStoreGoogle, CloudCannotBeConnectedFromHere)
{
    QSignalSpy finished(store.get(), &ConnectorsStore::googleConnectFinished);
    store->connectGoogle(QStringLiteral("cloud"));
    // Checked without a wait, because the refusal is announced before connectGoogle() returns.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.first().first().toBool());
    // The message is stored in the connections store, which holds the sign-in errors for both
    // stores.
    EXPECT_EQ(connections->connectError(), "Cloud cannot be connected from this screen.");
    EXPECT_EQ(hits(QStringLiteral("/api/connections/google/start")), 0);
    EXPECT_EQ(store->servicesToRequest("calendar"), (QStringList{"drive", "calendar"})); // nothing connected yet
}

TEST_F(ConnectorsStoreGoogle, FailedSignInStillReloadsBoth)
{
    refreshAll();
    webAuth.answer = GoogleCallbackResult::failure(QStringLiteral("access_denied"));
    QSignalSpy finished(store.get(), &ConnectorsStore::googleConnectFinished);
    store->connectGoogle(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.first().first().toBool());
    // No key connects Drive, with the services that already have an account.
    EXPECT_EQ(lastBody(QStringLiteral("/api/connections/google/start")).value("services").toArray(),
              (QJsonArray{"drive", "cloud", "gmail"}));
    EXPECT_TRUE(connections->connectError());
    // One hit from the full refresh and one from the reload after the failure. The connections
    // store does not reload after a failed callback, so the second request is started by the
    // connectors store.
    EXPECT_EQ(hits(kConnectorsStatusPath), 2);
    EXPECT_EQ(hits(kConnectorsToolsPath), 2);
    EXPECT_TRUE(store->googleToolsLoaded());
}
