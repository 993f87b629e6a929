/*
 * Checks how a ConnectorsStore turns the home server's MCP server list into connector rows, and
 * how it loads the tools of a single server on demand. The tests run against the fixture's
 * simulated server: a test scripts an answer, starts a refresh or a tool load, spins until the
 * store is idle again, then reads rows, tools, errors, request counts and log lines. Tool loads
 * take a row as their argument, so a refresh has to come first. What a failure leaves behind
 * matters as much as its message, so many checks look at whether earlier data is still there.
 */
#include "ConnectorsStoreFixture.h"

#include "TolvaneKit/stores/connectors/ConnectorsStore.h"

#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kMCPServersPath = QStringLiteral("/api/home/mcp/servers");

// The id goes in unescaped, so the result matches a sent path only for ids without reserved
// characters. The test with the id "a/b" spells out its encoded path instead.
QString mcpToolsPath(const QString& id)
{
    return QStringLiteral("/api/home/mcp/servers/") + id + QStringLiteral("/tools");
}

class ConnectorsStoreMCP : public test::ConnectorsStoreFixture {
protected:
    void SetUp() override
    {
        // The base runs first because the client and the outbox passed to the store come from it.
        ConnectorsStoreFixture::SetUp();
        store = std::make_unique<ConnectorsStore>(client(), nullptr, outbox.get());
    }
    void TearDown() override
    {
        // The store holds a plain pointer to the outbox, so it goes before the base takes its own
        // state down.
        store.reset();
        ConnectorsStoreFixture::TearDown();
    }

    void refreshAll()
    {
        // refresh() has to raise loading before it returns, or the wait below would end at once
        // and the test would read old rows. A failed ASSERT here leaves only this helper; the
        // calling test runs on.
        store->refresh();
        ASSERT_TRUE(test::waitUntil([&] { return !store->loading(); }));
    }
    void loadTools(const ConnectorItem& item)
    {
        // When the store decides that no request is needed, loadingServerIDs stays empty and the
        // wait ends at once, so this helper also serves the tests that expect no traffic.
        store->loadToolsIfNeeded(item);
        ASSERT_TRUE(test::waitUntil([&] { return store->loadingServerIDs().isEmpty(); }));
    }
    /// The row of `serverID` in `mcpConnectors`.
    ConnectorItem row(const QString& serverID) const
    {
        for (const ConnectorItem& item : store->mcpConnectors())
            if (item.serverID == serverID) return item;
        // ADD_FAILURE does not stop the test. The default item returned next lets the remaining
        // checks run, so a missing row can bring further failures after this one.
        ADD_FAILURE() << "no row for " << serverID.toStdString();
        return {};
    }
    void serveServers(const QJsonArray& servers)
    {
        server().script("GET", kMCPServersPath, SimResponse::json(QJsonObject{{"servers", servers}}), -1);
    }

    std::unique_ptr<ConnectorsStore> store;
};

} // namespace

TEST_F(ConnectorsStoreMCP, DemoServersBecomeRows)
{
    refreshAll();
    const QList<ConnectorItem> rows = store->mcpConnectors();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, "mcp-files");
    EXPECT_EQ(rows[0].kind, ConnectorItem::Kind::mcp);
    EXPECT_EQ(rows[0].title, "Files");
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("Connected · 2 tools"));
    EXPECT_EQ(rows[0].symbolName, "cable.connector");
    EXPECT_TRUE(rows[0].connected);
    EXPECT_FALSE(rows[0].canConnectDirectly);
    EXPECT_EQ(rows[0].tools.size(), 2);
    EXPECT_EQ(rows[1].title, "Issue tracker"); // from "name"
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("Needs check · 3 tools"));
    EXPECT_FALSE(rows[1].connected);
    EXPECT_EQ(rows[1].statusError, "The tracker did not list its tools within 10 seconds.");
    EXPECT_EQ(rows[2].subtitle, "Disabled");
    EXPECT_EQ(rows[2].symbolName, "server.rack");
    EXPECT_FALSE(rows[2].statusKind);
    EXPECT_FALSE(store->error());
    // The tool map holds only lists that were really received. Files came with its tools, while
    // the tracker row shows a count of 3 without any list, so it has no entry until its tools are
    // loaded.
    EXPECT_TRUE(store->serverToolsByID().contains("files"));
    EXPECT_FALSE(store->serverToolsByID().contains("tracker"));
}

TEST_F(ConnectorsStoreMCP, ListedToolsNeedNoRequestAndNestedToolsLoadOnce)
{
    refreshAll();
    loadTools(row("files"));
    EXPECT_EQ(hits(mcpToolsPath("files")), 0);

    // The event loop does not run between these two calls, so the first load is still open when
    // the second one arrives. The store has to mark the server as loading synchronously for the
    // second call to be dropped.
    store->loadToolsIfNeeded(row("tracker"));
    store->loadToolsIfNeeded(row("tracker")); // already loading: no second request
    EXPECT_TRUE(store->loadingServerIDs().contains("tracker"));
    ASSERT_TRUE(test::waitUntil([&] { return store->loadingServerIDs().isEmpty(); }));
    EXPECT_EQ(hits(mcpToolsPath("tracker")), 1);
    const ConnectorItem tracker = row("tracker");
    ASSERT_EQ(tracker.tools.size(), 3); // from the nested "result.tools"
    EXPECT_EQ(tracker.tools[1].title, "Read issue");
    EXPECT_TRUE(tracker.tools[1].readOnly);
    EXPECT_EQ(tracker.toolCount, 3);
    EXPECT_EQ(store->tools(tracker), tracker.tools);
    // The loaded list now counts as known, so the hit count stays at 1.
    loadTools(tracker);
    EXPECT_EQ(hits(mcpToolsPath("tracker")), 1);
}

TEST_F(ConnectorsStoreMCP, ToolAnswersThatCarryNoTools)
{
    refreshAll();
    loadTools(row("rack")); // "ok": false with an error text
    EXPECT_EQ(store->serverErrorsByID().value("rack"), "The server is switched off on the home server. Tap Retry to try again.");
    EXPECT_FALSE(store->serverToolsByID().contains("rack"));

    // No tools and no error: an empty list, and the next call asks again.
    server().script("GET", mcpToolsPath("rack"), SimResponse::json(QJsonObject{{"ok", true}}));
    loadTools(row("rack"));
    EXPECT_TRUE(store->serverToolsByID().contains("rack"));
    EXPECT_TRUE(store->serverToolsByID().value("rack").isEmpty());
    EXPECT_FALSE(store->serverErrorsByID().contains("rack")); // cleared when the load started
    loadTools(row("rack"));
    // The failed load, the empty answer and this last call make one request each. Neither an error
    // nor an empty list counts as loaded, so 1 + 1 + 1 = 3.
    EXPECT_EQ(hits(mcpToolsPath("rack")), 3);
}

TEST_F(ConnectorsStoreMCP, UnreadableToolListsAreFailedLoadsNotEmptyOnes)
{
    refreshAll();
    struct Case {
        const char* name;
        QJsonObject answer;
    };
    const QJsonObject goodTool{{"name", "list_issues"}, {"description", "List the open issues."}};
    // One unreadable entry rejects the whole list: the good tool beside the number 42 is not kept.
    // The second and third answers have no "ok" key, so the entries alone must cause the failure.
    const Case cases[] = {
        {"one tool is a number", QJsonObject{{"ok", true}, {"tools", QJsonArray{goodTool, 42}}}},
        {"one tool is a text", QJsonObject{{"tools", QJsonArray{"list_issues"}}}},
        {"nested result with a bad tool", QJsonObject{{"result", QJsonObject{{"tools", QJsonArray{goodTool, QJsonArray{}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rack server never gets a stored list inside this loop, so each pass sends a new
        // request and meets its own scripted answer.
        server().script("GET", mcpToolsPath("rack"), SimResponse::json(c.answer));
        loadTools(row("rack"));
        // With no server text to show, the expected message is built from nullopt and the fallback
        // for tool loads, so the test follows the store's wording.
        EXPECT_EQ(store->serverErrorsByID().value("rack"), ConnectorsStore::plainConnectorErrorMessage(std::nullopt, ConnectorsStore::serverToolsFallback));
        EXPECT_FALSE(store->serverToolsByID().contains("rack"));
    }
    // A readable list after the failure replaces the error.
    server().script("GET", mcpToolsPath("rack"), SimResponse::json(QJsonObject{{"tools", QJsonArray{goodTool}}}));
    loadTools(row("rack"));
    EXPECT_FALSE(store->serverErrorsByID().contains("rack"));
    ASSERT_EQ(store->serverToolsByID().value("rack").size(), 1);
    EXPECT_EQ(store->serverToolsByID().value("rack").first().name, "list_issues");
}

TEST_F(ConnectorsStoreMCP, ToolLoadFailuresKeepTheTools)
{
    refreshAll();
    loadTools(row("tracker"));
    ASSERT_EQ(row("tracker").tools.size(), 3);
    store->refresh(); // the list carries no tools for the tracker: its loaded ones stay
    ASSERT_TRUE(test::waitUntil([&] { return !store->loading(); }));
    EXPECT_EQ(row("tracker").tools.size(), 3);

    struct Case {
        const char* answer;
        const char* error;
        const char* log;
    };
    // The 404 shows the general fallback, while the wrong shape names the route. The log column is
    // only a prefix: the check appends the shown error, so the 404 must log "DROVANIX connector
    // tools load HTTP 404 (rack): Could not load connector tools. Tap Retry to try again."
    const Case cases[] = {
        {"500", "The home server hit an internal error. Tap Retry to try again.", "DROVANIX connector tools load HTTP 500 (rack): "},
        {"404", "Could not load connector tools. Tap Retry to try again.", "DROVANIX connector tools load HTTP 404 (rack): "},
        {"wrong-shape", "Unexpected response shape from /api/home/mcp/servers/rack/tools. Tap Retry to try again.",
         "DROVANIX connector tools load failed (rack): "},
    };
    for (const Case& c : cases) {
        script("server-tools", c.answer);
        Log::Capture log;
        loadTools(row("rack"));
        EXPECT_EQ(store->serverErrorsByID().value("rack"), QLatin1String(c.error)) << c.answer;
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.log) + QLatin1String(c.error))) << c.answer;
    }
}

TEST_F(ConnectorsStoreMCP, DotAndSlashIdsStayInsideTheirRoute)
{
    // Put into the route as it is, ".." would resolve to /api/home/mcp/tools, and "a/b" would add
    // a path segment. The first id is refused because dots cannot be escaped away; the second is
    // sent with its slash as %2F.
    serveServers(QJsonArray{QJsonObject{{"id", ".."}, {"label", "Dots"}}, QJsonObject{{"id", "a/b"}, {"label", "Slash"}}});
    refreshAll();
    // Taken after the refresh, so that a tool request is the only thing that could raise the
    // count.
    const int before = int(server().requests().size());
    Log::Capture log;
    loadTools(row(".."));
    EXPECT_EQ(int(server().requests().size()), before); // refused before any request
    EXPECT_EQ(store->serverErrorsByID().value(".."), "Could not load connector tools. Tap Retry to try again.");

    loadTools(row("a/b"));
    const auto sent = server().requests().last();
    EXPECT_EQ(sent.rawPathAndQuery, "/api/home/mcp/servers/a%2Fb/tools");
    EXPECT_TRUE(store->serverErrorsByID().contains("a/b")); // homesim knows no such server
}

TEST_F(ConnectorsStoreMCP, ServerListFailures)
{
    refreshAll();
    ASSERT_EQ(store->mcpServers().size(), 3);

    // An answer with "ok": false shows the server's own text and keeps the three servers, but it
    // is not logged, unlike the HTTP 500 that follows.
    script("servers", "ok-false");
    Log::Capture quiet;
    refreshAll();
    EXPECT_EQ(store->error(), "Feature disabled. Tap Retry to try again.");
    EXPECT_EQ(store->mcpServers().size(), 3); // kept
    EXPECT_FALSE(quiet.contains("mcp list"));

    script("servers", "500");
    Log::Capture log;
    refreshAll();
    EXPECT_EQ(store->error(), "The home server hit an internal error. Tap Retry to try again.");
    EXPECT_TRUE(log.contains("DROVANIX connectors mcp list HTTP 500: The home server hit an internal error. Tap Retry to try again."));
    EXPECT_EQ(store->mcpServers().size(), 3);

    script("servers", "wrong-shape");
    refreshAll();
    EXPECT_EQ(store->error(), "Unexpected response shape from /api/home/mcp/servers. Tap Retry to try again.");

    refreshAll(); // a good answer clears the error
    EXPECT_FALSE(store->error());

    // A 404 is not treated as a failure. It empties the list, sets no error and still counts as
    // loaded, whereas the failures above kept the old servers.
    script("servers", "404");
    refreshAll();
    EXPECT_TRUE(store->mcpServers().isEmpty());
    EXPECT_FALSE(store->error());
    EXPECT_TRUE(store->loaded());
}

TEST_F(ConnectorsStoreMCP, CancelledRefreshIsSilent)
{
    refreshAll();
    const auto servers = store->mcpServers();
    script("servers", "stall");
    Log::Capture log;
    // The spy starts after the first refresh, so a count of 0 means that the cancelled one neither
    // set an error nor announced a cleared one.
    QSignalSpy errors(store.get(), &ConnectorsStore::errorChanged);
    CancellationToken token = store->refresh();
    // The first hit came from refreshAll(). Waiting for the second makes sure the stalled request
    // is really under way before it is cancelled.
    ASSERT_TRUE(waitForHits(kMCPServersPath, 2));
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return !store->loading(); }));
    EXPECT_EQ(store->mcpServers(), servers);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(store->loaded());
    EXPECT_FALSE(log.contains("mcp list"));

    // A cancelled tool load records nothing either.
    script("server-tools", "stall");
    CancellationToken tools = store->loadToolsIfNeeded(row("tracker"));
    ASSERT_TRUE(waitForHits(mcpToolsPath("tracker"), 1));
    tools.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return store->loadingServerIDs().isEmpty(); }));
    EXPECT_TRUE(store->serverErrorsByID().isEmpty());
    EXPECT_FALSE(store->serverToolsByID().contains("tracker"));
}

TEST_F(ConnectorsStoreMCP, RowRulesTable)
{
    const QJsonObject tool{{"name", "t"}};
    // A toolCount in lastTest wins over the length of the list: "seven" lists 2 tools but shows 7.
    // Without a count the list length is used, so "off1" shows 1. A missing lastTest still reads
    // as connected, "ok": false turns into "Needs check", and "enabled": false gives "Disabled". A
    // count of 1 takes the singular "tool".
    serveServers(QJsonArray{
        QJsonObject{{"id", "bare"}, {"label", "Bare"}},
        QJsonObject{{"id", "seven"}, {"label", "server"}, {"lastTest", QJsonObject{{"ok", true}, {"toolCount", 7}}}, {"tools", QJsonArray{tool, tool}}},
        QJsonObject{{"id", "off1"}, {"label", "Off"}, {"enabled", false}, {"tools", QJsonArray{tool}}},
        QJsonObject{{"id", "off4"}, {"label", "Off"}, {"enabled", false}, {"lastTest", QJsonObject{{"toolCount", 4}}}},
        QJsonObject{{"id", "bad"}, {"label", "Bad"}, {"lastTest", QJsonObject{{"ok", false}, {"toolCount", 1}, {"error", "Refused"}}}},
    });
    refreshAll();
    struct Row {
        const char* id;
        const char* subtitle;
        int toolCount;
        bool connected;
        const char* symbol;
    };
    const Row rows[] = {
        {"bare", "Connected · 0 tools", 0, true, "cable.connector"},
        {"seven", "Connected · 7 tools", 7, true, "cable.connector"},
        {"off1", "Disabled · 1 tool", 1, false, "cable.connector"},
        {"off4", "Disabled · 4 tools", 4, false, "cable.connector"},
        {"bad", "Needs check · 1 tool", 1, false, "cable.connector"},
    };
    for (const Row& r : rows) {
        const ConnectorItem item = row(QLatin1String(r.id));
        EXPECT_EQ(item.subtitle, QString::fromUtf8(r.subtitle)) << r.id;
        EXPECT_EQ(item.toolCount, r.toolCount) << r.id;
        EXPECT_EQ(item.connected, r.connected) << r.id;
        EXPECT_EQ(item.symbolName, QLatin1String(r.symbol)) << r.id;
    }
    // The count in the subtitle does not touch the list itself, which keeps the two tools
    // received.
    EXPECT_EQ(row("seven").tools.size(), 2);
    EXPECT_EQ(row("bad").statusError, "Refused");
}
