// The demo fleet's Google connection routes: they need the sign-in (the demo
// sign-in page does not), the page's Continue connects the demo account and
// returns to the app's link, an unknown sign-in state is refused, the client
// save refuses blanks without echoing anything, and scripted answers come as
// many times as asked.
#include "support/HomesimFixture.h"

#include "homesim/DemoFleet.h"
#include "homesim/demo/ConnectionsDemo.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

namespace tolvane::test {
namespace {

// Plays both sides of the Google connection: the signed-in app, which starts a connection and
// reads accounts, and the browser, which opens the demo sign-in page without the home cookie. The
// two are linked by the state value in authUrl, which the browser side hands back to Continue.
// accountEmails() shows whether an account was really added. Scripted answers replace a route's
// normal reply for a set number of requests, so the requests after a script must be counted.
class ConnectionsDemoTest : public DemoFleetTest {
protected:
    // Keeps the server's order, so comparing the result checks the order of accounts as well as
    // their addresses.
    QJsonArray accountEmails()
    {
        QJsonArray out;
        for (const QJsonValue& v : signedIn("GET", "/api/connections/google").json().toObject().value("accounts").toArray())
            out.append(v.toObject().value("email"));
        return out;
    }
};

} // namespace

TEST_F(ConnectionsDemoTest, HomeRoutesNeedTheSignInButTheSignInPageDoesNot)
{
    // The same "{}" goes to each route. The script route answers 400 to an incomplete body when
    // signed in, so 401 here shows that the sign-in is checked before the body.
    for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"GET", "/api/connections/google"},
                                                                        {"GET", "/api/home/connections"},
                                                                        {"PUT", "/api/connections/google/client"},
                                                                        {"POST", "/api/connections/google/start"},
                                                                        {"POST", "/api/connections/google/disconnect"},
                                                                        {"POST", "/api/home/connections/conn-owner/test"},
                                                                        {"POST", "/api/homesim/connections/script"}})
        EXPECT_EQ(send(method, path, "{}").status, 401) << path.toStdString();
    EXPECT_EQ(get("/demo/google/sign-in?state=unknown").status, 400);
    // The page itself answers 400 to an unknown state, but Continue redirects: the user has to get
    // back to the app, which learns of the failure from ok=0 and the reason.
    const Reply expired = get("/demo/google/sign-in/continue?state=unknown");
    EXPECT_EQ(expired.status, 302);
    EXPECT_EQ(expired.header("Location"), "tolvane://connections/google/done?ok=0&reason=state_expired");
}

TEST_F(ConnectionsDemoTest, ContinueConnectsTheDemoAccountAndReturnsToTheApp)
{
    EXPECT_EQ(accountEmails(), QJsonArray{"owner@example.com"});
    const Reply start = signedIn("POST", "/api/connections/google/start",
                                 QJsonObject{{"services", QJsonArray{"drive", "gmail"}}, {"returnTo", "native"}});
    ASSERT_EQ(start.status, 200);
    const QUrl address(start.json().toObject().value("authUrl").toString());
    EXPECT_EQ(address.path(), "/demo/google/sign-in");
    // The state is read out of the link as a browser would carry it; the tests have no other way
    // to learn it.
    const QString state = QUrlQuery(address).queryItemValue("state");
    const Reply page = get("/demo/google/sign-in?state=" + state);
    EXPECT_EQ(page.status, 200);
    // The page names the services asked for at the start: "gmail" in the request appears as Gmail
    // in the list.
    EXPECT_TRUE(page.body.contains("<li>Gmail</li>"));

    // This request does the real work: it uses up the state, adds the demo account after the
    // owner's, and reports the address in the link back to the app.
    const Reply done = get("/demo/google/sign-in/continue?state=" + state);
    EXPECT_EQ(done.status, 302);
    EXPECT_EQ(done.header("Location"), "tolvane://connections/google/done?ok=1&email=demo@example.com");
    EXPECT_EQ(accountEmails(), (QJsonArray{"owner@example.com", "demo@example.com"}));
    EXPECT_EQ(get("/demo/google/sign-in/continue?state=" + state).header("Location"),
              "tolvane://connections/google/done?ok=0&reason=state_expired"); // used once
}

TEST_F(ConnectionsDemoTest, ClientSaveRefusesBlanksWithAnEmptyBody)
{
    const Reply blank = signedIn("PUT", "/api/connections/google/client", QJsonObject{{"clientId", "id"}, {"clientSecret", ""}});
    EXPECT_EQ(blank.status, 400);
    // With no body at all, the refusal cannot repeat any part of what was sent.
    EXPECT_TRUE(blank.body.isEmpty());
    const Reply saved =
        signedIn("PUT", "/api/connections/google/client", QJsonObject{{"clientId", "new-id"}, {"clientSecret", "s3cret"}});
    EXPECT_EQ(saved.status, 200);
    // The reply repeats the client id but must not contain the secret.
    EXPECT_FALSE(saved.body.contains("s3cret"));
    EXPECT_EQ(saved.json().toObject().value("google").toObject().value("clientId").toString(), "new-id");
}

TEST_F(ConnectionsDemoTest, ScriptedAnswersComeAsManyTimesAsAsked)
{
    // A route without an answer to give is refused, and leaves no script behind for the reads
    // below.
    EXPECT_EQ(signedIn("POST", "/api/homesim/connections/script", QJsonObject{{"route", "status"}}).status, 400);
    ASSERT_EQ(signedIn("POST", "/api/homesim/connections/script",
                       QJsonObject{{"route", "status"}, {"answer", "404"}, {"times", 2}})
                  .status,
              200);
    // Two scripted answers, so the third read gets the normal reply again. Any other read of this
    // route in between would use one up.
    EXPECT_EQ(signedIn("GET", "/api/connections/google").status, 404);
    EXPECT_EQ(signedIn("GET", "/api/connections/google").status, 404);
    EXPECT_EQ(signedIn("GET", "/api/connections/google").status, 200);

    signedIn("POST", "/api/homesim/connections/script", QJsonObject{{"route", "client"}, {"answer", "500-echo"}});
    // The "500-echo" answer sends the request's body back, secret included, as a badly behaved
    // server might.
    const Reply echoed =
        signedIn("PUT", "/api/connections/google/client", QJsonObject{{"clientId", "i"}, {"clientSecret", "topsecret"}});
    EXPECT_EQ(echoed.status, 500);
    EXPECT_TRUE(echoed.body.contains("topsecret")); // the fault the app must not pass on
}

} // namespace tolvane::test

namespace tolvane::test {
namespace {

/// A server started as `tolvane-homesim --connections connected` starts it.
class ConnectionsDemoCloudReady : public DemoFleetTest {
protected:
    // The flag is set before the base SetUp so that the demo fleet starts with it already on.
    void SetUp() override
    {
        homesim::setConnectionsDemoCloudSignedIn(true);
        DemoFleetTest::SetUp();
    }
    // Undone in reverse order. The flag is process-wide, and leaving it on would break the test
    // below that expects a signed-out cloud.
    void TearDown() override
    {
        DemoFleetTest::TearDown();
        homesim::setConnectionsDemoCloudSignedIn(false);
    }
};

} // namespace

TEST_F(ConnectionsDemoCloudReady, TheAccountAndTheCLIAgreeOnASignedInCloudWithAProject)
{
    const QJsonObject connection = signedIn("GET", "/api/connections/google").json().toObject();
    const QJsonObject cloud = connection.value("cloud").toObject();
    EXPECT_TRUE(cloud.value("signedIn").toBool());
    EXPECT_EQ(cloud.value("project").toString(), "tolvane-demo-fleet");
    // A reason is given only when something is wrong, so its absence is part of being signed in.
    EXPECT_FALSE(cloud.contains("reason"));
    const QJsonObject account = connection.value("accounts").toArray().first().toObject();
    EXPECT_TRUE(account.value("cloudActivation").toObject().value("ok").toBool());

    const QJsonObject status = signedIn("GET", "/api/home/google-cloud/status").json().toObject();
    EXPECT_TRUE(status.value("signedIn").toBool());
    // Compares the two routes with each other and not with a fixed address, since their agreement
    // is the point.
    EXPECT_EQ(status.value("account").toString(), cloud.value("account").toString());
    EXPECT_EQ(status.value("project").toString(), "tolvane-demo-fleet");
}

// The counterpart on the plain fixture: the same two routes must agree on signed out as well. It
// depends on the flag being off, whatever order the tests run in.
TEST_F(ConnectionsDemoTest, WithoutTheFlagTheSeedsCloudNeedsARepair)
{
    const QJsonObject cloud = signedIn("GET", "/api/connections/google").json().toObject().value("cloud").toObject();
    EXPECT_FALSE(cloud.value("signedIn").toBool());
    EXPECT_FALSE(signedIn("GET", "/api/home/google-cloud/status").json().toObject().value("signedIn").toBool());
}

} // namespace tolvane::test
