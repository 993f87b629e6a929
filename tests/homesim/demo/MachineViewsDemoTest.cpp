// The demo fleet's machine routes: the list as it changes, a setup ticket
// from waiting to done, and the per-machine routes with wrongly shaped bodies.
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>

using namespace tolvane;

namespace {

// Walks the machine routes as a signed-in client and checks that a change made through one route
// shows up in another. The row helper fetches the machine list again at each call, so a check
// placed after a request sees that request's effect. Several routes answer by how often they were
// asked: ticket status and reconnect move on with repeated calls, so adding or dropping a call
// shifts the later expectations.
class MachineViewsDemoTest : public test::DemoFleetTest {
protected:
    // Gives an empty object when no machine has the id, so isEmpty() on the result means the
    // machine is gone, and any value() read from it is undefined.
    QJsonObject row(const QString& key)
    {
        for (const QJsonValue& v : signedIn("GET", "/api/home/machines").json().toObject().value("machines").toArray())
            if (v.toObject().value("id").toString() == key) return v.toObject();
        return {};
    }
};

} // namespace

TEST_F(MachineViewsDemoTest, TheListCarriesTheMachinesThePageExplains)
{
    EXPECT_EQ(row("lab-pc").value("os"), "windows");
    EXPECT_EQ(row("render-node").value("online"), false);
    EXPECT_EQ(row("build-box").value("disconnected"), true);
    // The order matters: the reason is there before the helper is repaired, and the same status
    // request must lack the key afterwards.
    const QJsonObject status = signedIn("GET", "/api/home/cli-sign-in/status?machine=lab-pc").json().toObject();
    EXPECT_EQ(status.value("reason"), "listener_update_needed");
    EXPECT_EQ(signedIn("POST", "/api/home/machines/repair-helper?machine=lab-pc").json().toObject().value("ok"), true);
    EXPECT_FALSE(signedIn("GET", "/api/home/cli-sign-in/status?machine=lab-pc").json().toObject().contains("reason"));
    const QJsonObject reach = signedIn("GET", "/api/home/session-search").json().toObject().value("machines").toObject();
    EXPECT_EQ(reach.value("render-node").toObject().value("state"), "offline");
}

TEST_F(MachineViewsDemoTest, ATicketGoesFromWaitingToDoneAndAnExpiredOneSaysSo)
{
    const QJsonObject ticket = signedIn("POST", "/api/home/machines/setup-ticket", QJsonObject{{"name", "Studio PC"}}).json().toObject();
    ASSERT_EQ(ticket.value("ok"), true);
    // The short code is what the status route takes below, whereas the QR route takes the longer
    // ticket value.
    EXPECT_EQ(ticket.value("shortCode").toString().size(), 8);
    const auto qr = signedIn("POST", "/api/home/machines/setup-ticket-qr",
                             QJsonObject{{"ticket", ticket.value("ticket")}, {"kind", "windows"}, {"name", "Studio PC"}});
    // The body is searched as raw bytes because the answer is an SVG drawing and not a JSON
    // object.
    EXPECT_TRUE(qr.body.contains("<svg"));
    QStringList states;
    // The same request three times over: the first poll gives "waiting", the second "provisioning"
    // and the third "done".
    for (int i = 0; i < 3; ++i)
        states.append(signedIn("POST", "/api/home/machines/setup-ticket-status", QJsonObject{{"shortCode", ticket.value("shortCode")}})
                          .json().toObject().value("state").toString());
    EXPECT_EQ(states, (QStringList{"waiting", "provisioning", "done"}));

    // A ticket made under this name reports "expired" at its first poll, without passing through
    // the waiting states.
    const QJsonObject expired = signedIn("POST", "/api/home/machines/setup-ticket", QJsonObject{{"name", "Expired box"}}).json().toObject();
    EXPECT_EQ(signedIn("POST", "/api/home/machines/setup-ticket-status", QJsonObject{{"shortCode", expired.value("shortCode")}})
                  .json().toObject().value("state"),
              "expired");
    // A code that belongs to no ticket is answered with ok false in the JSON body, while a name of
    // the wrong type on the next line is refused with status 400.
    EXPECT_EQ(signedIn("POST", "/api/home/machines/setup-ticket-status", QJsonObject{{"shortCode", "NOPE"}}).json().toObject().value("ok"), false);
    EXPECT_EQ(signedIn("POST", "/api/home/machines/setup-ticket", QJsonObject{{"name", 7}}).status, 400);
}

TEST_F(MachineViewsDemoTest, ConnectionReconnectRemovalAndDisplayRoutes)
{
    // The flag has to be a JSON boolean, so the string "no" is refused and not read as false.
    EXPECT_EQ(signedIn("POST", "/api/home/machines/studio-mac/connection", QJsonObject{{"connected", "no"}}).status, 400);
    const QJsonObject off = signedIn("POST", "/api/home/machines/studio-mac/connection", QJsonObject{{"connected", false}}).json().toObject();
    // The request says connected and the machine row says disconnected, so sending false must come
    // back as true.
    EXPECT_EQ(off.value("machine").toObject().value("disconnected"), true);
    EXPECT_EQ(row("studio-mac").value("disconnected"), true);

    QStringList states;
    // Two calls answer "restarting" and the third "online"; only then does the machine list show
    // the node as online.
    for (int i = 0; i < 3; ++i)
        states.append(signedIn("POST", "/api/home/machines/render-node/reconnect", QJsonObject{}).json().toObject().value("state").toString());
    EXPECT_EQ(states, (QStringList{"restarting", "restarting", "online"}));
    EXPECT_EQ(row("render-node").value("online"), true);

    const QJsonArray sessions = signedIn("GET", "/api/home/machines/studio-mac/sessions").json().toObject().value("sessions").toArray();
    EXPECT_EQ(sessions.size(), 7);
    const QJsonObject removed = signedIn("DELETE", "/api/home/machines/lab-pc").json().toObject();
    // The removal answer is read before the row is looked up. Removing the same machine again
    // finds nothing and gives 404.
    EXPECT_EQ(removed.value("tailscaleFollowUp"), "manual_approval");
    EXPECT_TRUE(row("lab-pc").isEmpty());
    EXPECT_EQ(signedIn("DELETE", "/api/home/machines/lab-pc").status, 404);

    // The wrong type sits two objects deep, in the name of one machine, and still refuses the
    // whole request.
    EXPECT_EQ(signedIn("PUT", "/api/home/machine-display", QJsonObject{{"machines", QJsonObject{{"a", QJsonObject{{"name", 1}}}}}}).status, 400);
    // The answer to this request is not looked at; the read that follows proves that the icon was
    // stored.
    signedIn("PUT", "/api/home/machine-display",
             QJsonObject{{"machines", QJsonObject{{"studio-mac", QJsonObject{{"name", "Studio"}, {"icon", "mac-mini"}}}}}});
    EXPECT_EQ(signedIn("GET", "/api/home/machine-display").json().toObject().value("machines").toObject().value("studio-mac").toObject().value("icon"),
              "mac-mini");
    // Compared as a whole array, so one more or one fewer CLI found would fail.
    EXPECT_EQ(signedIn("POST", "/api/home/machines/rescan-clis", QJsonObject{{"machine", "studio-mac"}}).json().toObject().value("found"),
              QJsonArray{"claude"});
}
