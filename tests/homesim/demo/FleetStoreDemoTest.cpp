// The demo fleet's session catalog for the kit's fleet store: each machine's
// live rows under its own name, the identity-mismatch mode that names another
// machine, the slow mode, and the script route refusing unknown modes.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

class FleetStoreDemoTest : public DemoFleetTest {
protected:
    // Reads one machine's catalogue. A wrong status is recorded as a failure, but the parsed body
    // is still returned.
    QJsonObject catalog(const QString& machine)
    {
        const Reply reply = signedIn("GET", "/api/home/session-catalog?machine=" + machine);
        EXPECT_EQ(reply.status, 200);
        return reply.json().toObject();
    }
    // Returns only the status, so tests can use it for scripts that are accepted and for those
    // that are refused.
    int script(const QJsonObject& body) { return signedIn("POST", "/api/homesim/fleet-store/script", body).status; }
};

} // namespace

TEST_F(FleetStoreDemoTest, RoutesNeedTheSignIn)
{
    EXPECT_EQ(send("GET", "/api/home/session-catalog?machine=server").status, 401);
    EXPECT_EQ(send("POST", "/api/homesim/fleet-store/script", "{}").status, 401);
}

TEST_F(FleetStoreDemoTest, EachMachineGetsItsOwnLiveRows)
{
    const QJsonObject server = catalog("server");
    EXPECT_EQ(server.value("machine").toString(), "server");
    EXPECT_TRUE(server.value("conversations").isArray());
    const QJsonArray serverLive = server.value("live").toArray();
    // Fatal, because the first row is taken from this array next.
    ASSERT_FALSE(serverLive.isEmpty()) << "the demo server runs a live session";
    const QJsonObject first = serverLive.first().toObject();
    // A live row's name is built from its CLI and its id: "claude" and "s1" would give
    // "claude-s1".
    EXPECT_EQ(first.value("name").toString(), first.value("cli").toString() + "-" + first.value("id").toString());
    EXPECT_GT(first.value("created").toInteger(), 0);

    const QJsonObject workstation = catalog("workstation");
    EXPECT_EQ(workstation.value("machine").toString(), "workstation");
    // Of the two catalogues read here, only the server's carries conversations.
    EXPECT_FALSE(workstation.contains("conversations"));
    for (const QJsonValue& row : workstation.value("live").toArray())
        EXPECT_NE(row.toObject().value("id"), first.value("id")) << "no server row on another machine";
    // The machine is required; leaving it out is a bad request and does not fall back to a
    // default.
    EXPECT_EQ(signedIn("GET", "/api/home/session-catalog").status, 400);
}

TEST_F(FleetStoreDemoTest, IdentityMismatchNamesAnotherMachineUntilSwitchedBack)
{
    ASSERT_EQ(script(QJsonObject{{"catalog", "identity-mismatch"}}), 200);
    // The two names are swapped: asking for the server gives "workstation", and asking for the
    // workstation gives "server".
    EXPECT_EQ(catalog("server").value("machine").toString(), "workstation");
    EXPECT_EQ(catalog("workstation").value("machine").toString(), "server");
    ASSERT_EQ(script(QJsonObject{{"catalog", "normal"}}), 200);
    EXPECT_EQ(catalog("server").value("machine").toString(), "server");
}

TEST_F(FleetStoreDemoTest, SlowModeDelaysTheCatalogAndBadScriptsAreRefused)
{
    // The delay is server state and stays on until it is set back to 0 below.
    ASSERT_EQ(script(QJsonObject{{"slowMs", 400}}), 200);
    QElapsedTimer timer;
    timer.start();
    catalog("server");
    // The time covers the whole request, so it can be longer than the 400 ms asked for but not
    // shorter.
    EXPECT_GE(timer.elapsed(), 400);
    ASSERT_EQ(script(QJsonObject{{"slowMs", 0}}), 200);
    timer.restart();
    catalog("server");
    EXPECT_LT(timer.elapsed(), 400);

    EXPECT_EQ(script(QJsonObject{{"catalog", "sideways"}}), 400);
    EXPECT_EQ(script(QJsonObject{{"slowMs", -5}}), 400);
}

} // namespace tolvane::test
