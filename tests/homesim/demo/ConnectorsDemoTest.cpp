// The demo fleet's connector and hosted MCP routes: they need the sign-in,
// the grant control needs a password and keeps the lease it reports, the
// permission change needs "confirm" and known scopes, unknown ids are 404s,
// and scripted answers ("ok": false, stalls) leave the demo state alone.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

// Takes sign-in and the signedIn() request helper from DemoFleetTest and adds two shortcuts: one
// scripts the next answer of a connector route, the other counts grants as a client would see
// them.
class ConnectorsDemoTest : public DemoFleetTest {
protected:
    // Hands back the reply so that a test can assert 200 before going on; had the script not been
    // accepted, the next request would be testing the ordinary answer instead.
    Reply scriptConnectors(const QString& route, const QString& answer)
    {
        return signedIn("POST", "/api/homesim/connectors/script", QJsonObject{{"route", route}, {"answer", answer}});
    }
    // Counts through the list route instead of asking the fleet directly. An answer with no
    // "grants" array counts as 0, so compare with an exact number.
    int grantCount() { return int(signedIn("GET", "/api/home/mcp/grants").json().toObject().value("grants").toArray().size()); }
};

} // namespace

TEST_F(ConnectorsDemoTest, RoutesNeedTheSignIn)
{
    // Each request goes out through send() without a cookie and with an empty JSON object.
    // Expecting 401 even where that body lacks an id or a password shows that the session is
    // checked before the body.
    for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"GET", "/api/home/connections/tools"},
                                                                        {"GET", "/api/home/mcp/servers"},
                                                                        {"GET", "/api/home/mcp/servers/files/tools"},
                                                                        {"GET", "/api/home/mcp/grants"},
                                                                        {"PUT", "/api/home/mcp/grants/control"},
                                                                        {"DELETE", "/api/home/mcp/grants"},
                                                                        {"GET", "/api/home/mcp/connections"},
                                                                        {"PUT", "/api/home/mcp/connections/scopes"},
                                                                        {"DELETE", "/api/home/mcp/connections"},
                                                                        {"POST", "/api/homesim/connectors/script"}})
        EXPECT_EQ(send(method, path, "{}").status, 401) << path.toStdString();
}

TEST_F(ConnectorsDemoTest, ServersComeInThreeStatesAndTwoToolForms)
{
    const QJsonArray servers = signedIn("GET", "/api/home/mcp/servers").json().toObject().value("servers").toArray();
    // Stops here unless there are exactly three rows, because the lines below address servers by
    // position.
    ASSERT_EQ(servers.size(), 3);
    EXPECT_TRUE(servers[0].toObject().value("lastTest").toObject().value("ok").toBool());
    // The default of true makes a missing "ok" fail the test: with a plain toBool() an absent
    // member would read as false and pass. The same holds for "enabled" on the third server.
    EXPECT_FALSE(servers[1].toObject().value("lastTest").toObject().value("ok").toBool(true));
    EXPECT_FALSE(servers[2].toObject().value("enabled").toBool(true));
    // The two tool forms: "files" lists its tools at the top level of the answer, while "tracker"
    // nests them under "result". A reader that looks only at the top level finds 2 tools for the
    // first and none for the second, which has 3.
    EXPECT_EQ(signedIn("GET", "/api/home/mcp/servers/files/tools").json().toObject().value("tools").toArray().size(), 2);
    const QJsonObject tracker = signedIn("GET", "/api/home/mcp/servers/tracker/tools").json().toObject();
    EXPECT_TRUE(tracker.value("tools").toArray().isEmpty());
    EXPECT_EQ(tracker.value("result").toObject().value("tools").toArray().size(), 3);
    EXPECT_EQ(signedIn("GET", "/api/home/mcp/servers/nobody/tools").status, 404);
}

TEST_F(ConnectorsDemoTest, GrantControlNeedsAPasswordAndKeepsTheLease)
{
    // Each of these three bodies has one thing wrong, so each status has a single cause: an empty
    // password gives 403, "enabled" as a string gives 400, and an unknown id gives 404.
    EXPECT_EQ(signedIn("PUT", "/api/home/mcp/grants/control", QJsonObject{{"id", "grant-chat"}, {"enabled", true}, {"password", ""}}).status, 403);
    EXPECT_EQ(signedIn("PUT", "/api/home/mcp/grants/control", QJsonObject{{"id", "grant-chat"}, {"enabled", "yes"}, {"password", "p"}}).status, 400);
    EXPECT_EQ(signedIn("PUT", "/api/home/mcp/grants/control", QJsonObject{{"id", "nobody"}, {"enabled", true}, {"password", "p"}}).status, 404);
    const Reply off = signedIn("PUT", "/api/home/mcp/grants/control", QJsonObject{{"id", "grant-claude"}, {"enabled", false}, {"password", "p"}});
    ASSERT_EQ(off.status, 200);
    EXPECT_EQ(off.json().toObject().value("message").toString(), "Automatic control is off for Claude.");
    // Reads the first row, so "grant-claude" has to stay at the head of the demo's grant list for
    // this check to look at the grant that was just switched off.
    const QJsonObject listed = signedIn("GET", "/api/home/mcp/grants").json().toObject().value("grants").toArray()[0].toObject();
    // Switching control off marks the lease with "revokedAt" and leaves it in the listing, so a
    // client can still show that there was one.
    EXPECT_TRUE(listed.value("controlLease").toObject().contains("revokedAt"));
}

TEST_F(ConnectorsDemoTest, ScriptedRefusalsChangeNothing)
{
    // A scripted answer serves one request. The first DELETE below uses it up and the grant stays,
    // so the count is still 2; the same DELETE sent again gets the ordinary handling and the count
    // drops to 1.
    ASSERT_EQ(scriptConnectors("grant-revoke", "ok-false").status, 200);
    const Reply refused = signedIn("DELETE", "/api/home/mcp/grants", QJsonObject{{"id", "grant-chat"}});
    EXPECT_FALSE(refused.json().toObject().value("ok").toBool(true));
    // The refusal still carries the grant it was asked about, so the caller can tell which one is
    // unchanged.
    EXPECT_EQ(refused.json().toObject().value("grant").toObject().value("id").toString(), "grant-chat");
    EXPECT_EQ(grantCount(), 2);
    EXPECT_EQ(signedIn("DELETE", "/api/home/mcp/grants", QJsonObject{{"id", "grant-chat"}}).status, 200);
    EXPECT_EQ(grantCount(), 1);

    // With "wrong-shape" the route answers with a bare JSON array where clients expect an object
    // holding "servers".
    ASSERT_EQ(scriptConnectors("servers", "wrong-shape").status, 200);
    EXPECT_TRUE(signedIn("GET", "/api/home/mcp/servers").json().isArray());
    // A script request that names a route but no answer is turned down with 400.
    EXPECT_EQ(signedIn("POST", "/api/homesim/connectors/script", QJsonObject{{"route", "servers"}}).status, 400);
}

TEST_F(ConnectorsDemoTest, PermissionChangeNeedsConfirmAndKnownScopes)
{
    const auto save = [&](const QJsonObject& body) { return signedIn("PUT", "/api/home/mcp/connections/scopes", body); };
    // An empty scope list is itself valid, as the save below that adds "confirm" shows, so the
    // missing confirmation alone causes this 400.
    EXPECT_EQ(save(QJsonObject{{"id", "app-claude"}, {"scopes", QJsonArray()}}).status, 400);
    EXPECT_EQ(save(QJsonObject{{"id", "app-claude"}, {"scopes", QJsonArray{"everything"}}, {"confirm", true}}).status, 400);
    EXPECT_EQ(save(QJsonObject{{"id", "nobody"}, {"scopes", QJsonArray()}, {"confirm", true}}).status, 404);
    EXPECT_EQ(save(QJsonObject{{"id", "app-claude"}, {"scopes", QJsonArray()}, {"confirm", true}}).status, 200);
    const QJsonArray apps = signedIn("GET", "/api/home/mcp/connections").json().toObject().value("connections").toArray();
    // Saving no scopes empties the permissions but keeps the connection listed. Taking the
    // connection away is the separate DELETE below, which works once and then answers 404 because
    // the id is gone.
    EXPECT_TRUE(apps[0].toObject().value("scopes").toArray().isEmpty());
    EXPECT_EQ(signedIn("DELETE", "/api/home/mcp/connections", QJsonObject{{"id", "app-claude"}}).status, 200);
    EXPECT_EQ(signedIn("DELETE", "/api/home/mcp/connections", QJsonObject{{"id", "app-claude"}}).status, 404);
}

} // namespace tolvane::test
