// The remote-terminal stand-ins and routes: the listener and the ttyd token
// refuse requests without their credentials, and the attachment-input route
// refuses a body without its keys and echoes the session of a good one.
#include "support/HomesimFixture.h"

#include "homesim/demo/RemoteTerminalsDemo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>

namespace tolvane::test {
namespace {

class RemoteTerminalsDemoTest : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The wrapper hands each handler back unchanged, so no sign-in is added around these
        // routes and the requests below need no cookie. It runs after the base SetUp, which
        // prepares the server.
        homesim::installRemoteTerminalsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    QNetworkAccessManager manager;
};

TEST_F(RemoteTerminalsDemoTest, StandInsAskForTheirCredentials)
{
    homesim::SessionListenerSim listener("tok");
    ASSERT_TRUE(listener.listen());
    const QUrl live(QString("http://127.0.0.1:%1/live").arg(listener.port()));
    EXPECT_EQ(request(manager, live).status, 401);
    EXPECT_EQ(request(manager, live, "GET", {}, {{"Authorization", "Bearer nope"}}).status, 401);
    const Reply good = request(manager, live, "GET", {}, {{"Authorization", "Bearer tok"}});
    EXPECT_EQ(good.status, 200);
    EXPECT_TRUE(good.json().toObject().value("sessions").isArray());
    // The token is right here, so the 400 is about the action: "delete" is not one the listener
    // takes.
    const QUrl badAction(QString("http://127.0.0.1:%1/trigger?action=delete&cli=codex&id=x").arg(listener.port()));
    EXPECT_EQ(request(manager, badAction, "GET", {}, {{"Authorization", "Bearer tok"}}).status, 400);
    // The id decodes to "a/b", and the slash makes it invalid. QString's arg fills only the lowest
    // marker, %1, and leaves %2F as it is; a second arg call would replace the %2 and spoil the
    // escape.
    const QUrl badId(QString("http://127.0.0.1:%1/trigger?action=new&cli=codex&id=a%2Fb").arg(listener.port()));
    EXPECT_EQ(request(manager, badId, "GET", {}, {{"Authorization", "Bearer tok"}}).status, 400);

    // The first argument is the text expected after "Basic " in the header, the second the token
    // handed out in return.
    homesim::TtydPeerSim ttyd("YTpi", "T");
    ASSERT_TRUE(ttyd.listen());
    const QUrl token(QString("http://127.0.0.1:%1/token").arg(ttyd.port()));
    EXPECT_EQ(request(manager, token).status, 401);
    const Reply granted = request(manager, token, "GET", {}, {{"Authorization", "Basic YTpi"}});
    EXPECT_EQ(granted.json().toObject().value("token").toString(), "T");
}

TEST_F(RemoteTerminalsDemoTest, AttachmentInputEchoesTheSessionOrRefusesAWrongShape)
{
    const HeaderList json{{"Content-Type", "application/json"}};
    // Valid JSON with the right content type but only the machine key, so the refusal is about the
    // missing keys.
    const Reply bad = request(manager, url("/api/home/chat/attachment-input"), "POST", R"({"machine":"m"})", json);
    EXPECT_EQ(bad.status, 400);
    EXPECT_FALSE(bad.json().toObject().value("ok").toBool());
    // An empty text is accepted as long as the key is there and an attachment is named.
    const Reply good = request(manager, url("/api/home/chat/attachment-input"), "POST",
                               R"({"machine":"m","cli":"codex","id":"s","attachmentIds":["0123456789"],"text":"","clientEventId":"E"})",
                               json);
    EXPECT_EQ(good.status, 200);
    const QJsonObject answer = good.json().toObject();
    EXPECT_EQ(answer.value("id").toString(), "s");
    // Only the start of the text is compared; it says "Server" although the request named machine
    // "m".
    EXPECT_TRUE(answer.value("text").toString().startsWith("Attachment staged on Server: "));
    const Reply signedOut = request(manager, url("/api/home/cli-sign-in/signed-out"));
    EXPECT_TRUE(signedOut.json().toObject().value("signedOut").isArray());
}

} // namespace
} // namespace tolvane::test
