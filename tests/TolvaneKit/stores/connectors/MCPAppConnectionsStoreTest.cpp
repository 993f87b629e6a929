/*
 * Checks the store behind the list of connected MCP apps: loading it, saving an app's scopes and
 * removing an app, against the fixture's simulated server. A successful save triggers a reload,
 * and the app's id stays in savingID until that reload has ended, so waiting for savingID to clear
 * covers both steps. A removal edits the local list instead. Failures keep the list, replace the
 * notice with an error, and are logged and sent as a report through the outbox.
 */
#include "ConnectorsStoreFixture.h"

#include "TolvaneKit/stores/connectors/MCPAppConnectionsStore.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kAppsPath = QStringLiteral("/api/home/mcp/connections");
const QString kAppScopesPath = QStringLiteral("/api/home/mcp/connections/scopes");

// Uses the kind "app", so every entry built here passes the filter that drops other entries from
// the list.
QJsonObject mcpAppJson(const QString& id, const QString& label)
{
    return QJsonObject{{"id", id}, {"label", label}, {"kind", "app"}, {"scopes", QJsonArray{"tolvane.sessions.read"}}};
}

class MCPAppConnectionsStoreTest : public test::ConnectorsStoreFixture {
protected:
    void SetUp() override
    {
        ConnectorsStoreFixture::SetUp();
        // The outbox is handed over as a plain pointer, which is why TearDown destroys the store
        // before the base runs.
        store = std::make_unique<MCPAppConnectionsStore>(client(), outbox.get());
    }
    void TearDown() override
    {
        store.reset();
        ConnectorsStoreFixture::TearDown();
    }

    void load()
    {
        store->load();
        ASSERT_TRUE(test::waitUntil([&] { return !store->loading(); }));
    }
    // Serves removals as well as saves. It needs savingID to be set before the call under test
    // returns, or it would pass without waiting.
    void waitSaved() { ASSERT_TRUE(test::waitUntil([&] { return !store->savingID(); })); }
    // Returns a copy, so the app handed to a save stays valid when the reload replaces the store's
    // list.
    MCPAppConnection app(const QString& id) const
    {
        for (const MCPAppConnection& c : store->connections())
            if (c.id == id) return c;
        throw std::runtime_error("no app " + id.toStdString());
    }

    std::unique_ptr<MCPAppConnectionsStore> store;
};

} // namespace

TEST_F(MCPAppConnectionsStoreTest, LoadShowsOnlyPlainAppsAndSignalsEveryAssignment)
{
    EXPECT_EQ(store->endpoint(), "");
    EXPECT_FALSE(store->savingID());
    QSignalSpy changes(store.get(), &MCPAppConnectionsStore::changed);
    load();
    ASSERT_EQ(store->connections().size(), 2); // the duplicate and the CLI are dropped
    EXPECT_EQ(store->connections()[0].id, "app-claude");
    EXPECT_EQ(store->connections()[1].id, "app-chatgpt");
    EXPECT_EQ(store->connections()[0].lastCheck->tools, 9);
    EXPECT_EQ(store->endpoint(), "https://home.example.com/mcp");
    // loading on, error cleared, connections, endpoint, loading off.
    EXPECT_EQ(changes.count(), 5);
    load();
    EXPECT_EQ(changes.count(), 10);
}

TEST_F(MCPAppConnectionsStoreTest, SavingScopesConfirmsAndReloads)
{
    load();
    // Counts only GET requests, because removals use the same path with DELETE.
    const int loadsBefore = hits(kAppsPath, "GET");
    // An empty scope list is a valid save that takes all permissions away. It is sent as an empty
    // array, not left out.
    store->saveScopes(app("app-chatgpt"), {});
    EXPECT_EQ(store->savingID(), "app-chatgpt");
    waitSaved();
    EXPECT_EQ(lastBody(kAppScopesPath), (QJsonObject{{"id", "app-chatgpt"}, {"scopes", QJsonArray()}, {"confirm", true}}));
    EXPECT_EQ(store->notice(), "Permissions saved.");
    // Checked straight after waitSaved(), so it also proves that the saving state does not end
    // before the reload has been sent.
    EXPECT_EQ(hits(kAppsPath, "GET"), loadsBefore + 1);
    EXPECT_TRUE(app("app-chatgpt").scopes.isEmpty()); // from the reload

    script("scopes", "ok-false"); // HTTP 200 with "ok": false is still a save
    store->saveScopes(app("app-claude"), {"tolvane.sessions.mutate", "tolvane.sessions.read"});
    waitSaved();
    // The scopes go out in the order given, without sorting.
    EXPECT_EQ(lastBody(kAppScopesPath).value("scopes").toArray(), (QJsonArray{"tolvane.sessions.mutate", "tolvane.sessions.read"}));
    EXPECT_EQ(store->notice(), "Permissions saved.");
    EXPECT_EQ(hits(kAppsPath, "GET"), loadsBefore + 2);
    EXPECT_TRUE(reportBodies().isEmpty());
}

TEST_F(MCPAppConnectionsStoreTest, RemoveDropsEveryEntryWithTheId)
{
    server().script("GET", kAppsPath,
                    SimResponse::json(QJsonObject{{"endpoint", "e"},
                                                  {"connections", QJsonArray{mcpAppJson("dup", "Claude"), mcpAppJson("keep", "Keep"),
                                                                             mcpAppJson("dup", "Claude")}}}));
    load();
    // Load does not merge entries by id: both "dup" entries stay, even with equal labels.
    ASSERT_EQ(store->connections().size(), 3);
    server().script("DELETE", kAppsPath, SimResponse::json(QJsonObject{{"ok", false}}));
    store->remove(store->connections()[0]);
    waitSaved();
    // Both "dup" entries go at once, 3 - 2 = 1. Neither the demo list nor the scripted one
    // consists of "keep" alone, so the list must have been edited locally.
    ASSERT_EQ(store->connections().size(), 1);
    EXPECT_EQ(store->connections()[0].id, "keep");
    EXPECT_EQ(store->notice(), "Disconnected Claude.");
    EXPECT_EQ(lastBody(kAppsPath), QJsonObject({{"id", "dup"}}));

    // Removing an app no longer listed changes nothing and still says so.
    MCPAppConnection gone;
    gone.id = "gone";
    gone.label = "Gone";
    // An empty object is enough for a removal to succeed; no "ok" key is needed.
    server().script("DELETE", kAppsPath, SimResponse::json(QJsonObject{}));
    store->remove(gone);
    waitSaved();
    EXPECT_EQ(store->connections().size(), 1);
    EXPECT_EQ(store->notice(), "Disconnected Gone.");
}

TEST_F(MCPAppConnectionsStoreTest, FailuresAreShownLoggedAndReportedOnce)
{
    load();
    // Leaves a notice behind on purpose, so that the first failure below has to clear it.
    store->saveScopes(store->connections()[0], {"tolvane.sessions.read"});
    waitSaved();
    ASSERT_EQ(store->notice(), "Permissions saved.");
    // Taken after the save and its reload, so the cases compare against the list as it stands from
    // then on.
    const auto before = store->connections();

    struct Case {
        const char* route;
        const char* answer;
        const char* action;
        const char* error;
    };
    // The action text does two jobs: it picks the call to make and appears in the expected log
    // line. The second case must log "DROVANIX Other apps save permissions failed: not_found".
    const Case cases[] = {
        {"connection-remove", "500", "remove", "The home server hit an internal error"},
        {"scopes", "404", "save permissions", "not_found"},
        {"scopes", "wrong-shape", "save permissions", "Unexpected response shape from /api/home/mcp/connections/scopes."},
        {"connection-remove", "wrong-shape", "remove", "Unexpected response shape from /api/home/mcp/connections."},
        {"connections", "wrong-shape", "load", "Unexpected response shape from /api/home/mcp/connections."},
    };
    int reportCount = 0;
    for (const Case& c : cases) {
        script(c.route, c.answer);
        clock.advance(61'000); // a fresh throttle window: the outbox sends each report at once
        Log::Capture log;
        const QString action = QLatin1String(c.action);
        if (action == QLatin1String("remove")) store->remove(before[0]);
        else if (action == QLatin1String("load")) store->load();
        else store->saveScopes(before[0], {});
        // Saves and removals show in savingID, a load shows in loading, so both have to be idle
        // for one wait to fit every case.
        ASSERT_TRUE(test::waitUntil([&] { return !store->savingID() && !store->loading(); }));
        EXPECT_EQ(store->error(), QLatin1String(c.error)) << c.answer;
        EXPECT_FALSE(store->notice()) << c.answer;
        EXPECT_EQ(store->connections(), before) << c.answer;
        EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX Other apps %1 failed: %2").arg(action, QLatin1String(c.error)))) << c.answer;
        // The reports add up over the loop. After the third case there must be exactly 3, so a
        // failure reported twice or not at all breaks the size check.
        const QList<QJsonObject> sent = reports(++reportCount);
        ASSERT_EQ(sent.size(), reportCount);
        EXPECT_EQ(sent.last().value("kind").toString(), "settings_other_apps_error");
        EXPECT_EQ(sent.last().value("detail").toString(), QLatin1String(c.error));
        EXPECT_TRUE(sent.last().value("build").toString().startsWith("mac-"));
    }
    EXPECT_EQ(store->endpoint(), "https://home.example.com/mcp");
}

TEST_F(MCPAppConnectionsStoreTest, CancelledLoadShowsItsTextAndReportsIt)
{
    load();
    script("connections", "stall");
    CancellationToken token = store->load();
    // The stalled GET is the second hit; the first belongs to the load above.
    ASSERT_TRUE(waitForHits(kAppsPath, 2));
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return !store->loading(); }));
    EXPECT_EQ(store->error(), "Cancelled.");
    EXPECT_EQ(store->connections().size(), 2);
    // A cancelled load goes the same way as other failures here, so it produces a report with the
    // text that is shown.
    const QList<QJsonObject> sent = reports(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("detail").toString(), "Cancelled.");
}

TEST_F(MCPAppConnectionsStoreTest, SaveWhoseReloadFailsShowsTheLoadFailure)
{
    load();
    // Scripted after the first load, so the 500 meets the reload that follows the save, while the
    // save itself succeeds.
    script("connections", "500");
    Log::Capture log;
    store->saveScopes(app("app-claude"), {"tolvane.sessions.read"});
    waitSaved();
    // The reload's failure wins over the successful save: no "Permissions saved." remains, and the
    // log names the action "load", not "save permissions".
    EXPECT_FALSE(store->notice());
    EXPECT_EQ(store->error(), "The home server hit an internal error");
    EXPECT_TRUE(log.contains("DROVANIX Other apps load failed: "));
}
