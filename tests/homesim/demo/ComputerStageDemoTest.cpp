// The demo computer's test hooks behind the fleet's sign-in: a scripted
// "focus" notice reaches the slot's open stream, a scripted drop closes it
// after the frames asked for, and wrongly shaped bodies are refused.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include "homesim/DemoFleet.h"
#include "homesim/demo/ComputerDemo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>

namespace tolvane::test {
namespace {

// Scripts the demo computers over HTTP and watches the effect on two channels: a WebSocket stream
// of slot 1 and the status route. SetUp installs the fleet on the test server and signs in; the
// cookie it gets is used by post(), by openStream() and by the status reads. Messages from the
// stream gather in texts and frames, so stream tests call openStream() first and then wait for
// those members to change. Status tests need no socket.
class ComputerStageDemoTest : public HomesimTest {
protected:
    // The variable is set before the base class starts, so it is in place for whatever reads it
    // during start-up. Signing in comes last because it needs the fleet's routes. If the ASSERT
    // fails, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        qputenv("TOLVANE_HOMESIM_COMPUTER_FPS", "50");
        HomesimTest::SetUp();
        fleet.install(server());
        // Fixed bytes stand in for a drawn screen; the tests count frames and never look inside
        // them.
        homesim::setComputerFrameSource([](const homesim::ComputerDemoScreen&) { return QByteArray("frame"); });
        cookie = signInToDemo(QStringLiteral("pw"));
        ASSERT_TRUE(cookie.startsWith("cli_session="));
    }
    // The socket is aborted first, so no message reaches texts or frames while the rest is taken
    // down. The frame source and the environment variable belong to the whole process and would
    // otherwise carry over into later tests.
    void TearDown() override
    {
        socket.abort();
        homesim::setComputerFrameSource({});
        HomesimTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_FPS");
    }
    // The body is raw bytes and not a QJsonObject so that text which is not JSON can be sent too.
    // With signedIn false the cookie is left out and the rest of the request stays the same.
    Reply post(const QString& path, const QByteArray& body, bool signedIn = true)
    {
        HeaderList headers{{"Content-Type", "application/json"}};
        if (signedIn) headers.append({"Cookie", cookie});
        return send("POST", path, body, headers);
    }
    /// A stream socket of slot 1, signed in.
    void openStream()
    {
        QUrl address = url("/api/home/computer/stream?slot=1");
        // url() gives the test server's address; only the scheme changes, so host, port and query
        // stay as they are.
        address.setScheme("ws");
        QNetworkRequest request(address);
        request.setRawHeader("Cookie", cookie);
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            texts.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, [this](const QByteArray&) { ++frames; });
        socket.open(request);
        // Being connected is not enough: the wait also covers the stream's first text message.
        // Tests can then count from one known entry in texts.
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState && !texts.isEmpty(); }));
    }

    // The password must be the one SetUp signs in with.
    homesim::DemoFleet fleet{QStringLiteral("pw")};
    QByteArray cookie;
    QWebSocket socket;
    // Text messages in order of arrival, parsed as JSON objects; the first is the one openStream()
    // waits for.
    QList<QJsonObject> texts;
    // Number of binary messages received so far.
    int frames = 0;
};

TEST_F(ComputerStageDemoTest, AScriptedFocusReachesTheOpenStream)
{
    openStream();
    const Reply told = post("/api/homesim/computer/focus", R"({"slot": 1, "editable": true, "kind": "password"})");
    ASSERT_EQ(told.status, 200);
    EXPECT_EQ(told.json().toObject().value("streams").toInt(), 1);
    // The opening message plus the focus notice make two. The POST's reply and the notice travel
    // on different connections, so the notice may come later than the reply.
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 2; }));
    EXPECT_EQ(texts.last(), (QJsonObject{{"type", "focus"}, {"editable", true}, {"kind", "password"}}));
    // The open stream belongs to slot 1, so a notice for slot 2 reaches none.
    EXPECT_EQ(post("/api/homesim/computer/focus", R"({"slot": 2, "editable": false})").json().toObject().value("streams").toInt(), 0);
}

TEST_F(ComputerStageDemoTest, AScriptedDropClosesTheStreamAfterItsFrames)
{
    openStream();
    // Makes sure frames are flowing before the drop is asked for.
    ASSERT_TRUE(waitUntil([&] { return frames >= 1; }));
    ASSERT_EQ(post("/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": 2})").status, 200);
    // Taken once the drop has been accepted. If before is 4, the socket must close with frames at
    // 6 or 7.
    const int before = frames;
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_LE(frames - before, 3) << "at most the frames asked for (and one already on its way)";
    EXPECT_GE(frames - before, 2);
}

TEST_F(ComputerStageDemoTest, WronglyShapedBodiesAreRefused)
{
    struct Case {
        const char* path;
        const char* body;
    };
    // Each body has one thing wrong: a missing or mistyped field, a slot that does not exist, a
    // negative count, or no JSON at all. In the last one the route is good and only exitNode is
    // wrong, which matters for the check after the loop.
    const QList<Case> cases{
        {"/api/homesim/computer/focus", R"({"slot": 1})"},
        {"/api/homesim/computer/focus", R"({"slot": 1, "editable": "yes"})"},
        {"/api/homesim/computer/focus", R"({"slot": 9, "editable": true})"},
        {"/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": -1})"},
        {"/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": "2"})"},
        {"/api/homesim/computer/drop", R"({"afterFrames": 2})"},
        {"/api/homesim/computer/drop", "not json"},
        {"/api/homesim/computer/script", R"({"slot": 4, "state": "ready"})"},
        {"/api/homesim/computer/script", R"({"slot": 1, "state": 3})"},
        {"/api/homesim/computer/script", R"({"slot": 1, "needsHuman": "captcha"})"},
        {"/api/homesim/computer/script", R"({"slot": 1, "route": "server", "exitNode": []})"},
    };
    for (const Case& c : cases) {
        const Reply r = post(c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.path << " " << c.body;
        EXPECT_EQ(r.json().toObject().value("code").toString(), "bad_request") << c.body;
    }
    // These two bodies are well formed, so the missing cookie is the reason for the refusal.
    EXPECT_NE(post("/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": 2})", false).status, 200);
    EXPECT_NE(post("/api/homesim/computer/script", R"({"slot": 1, "state": "off"})", false).status, 200);
    // A refused script changed nothing: the first computer still needs a person on the home route.
    const QJsonObject first = send("GET", "/api/home/computer/status", {}, HeaderList{{"Cookie", cookie}}).json().toObject().value("computers").toArray().first().toObject();
    // The last refused script asked for route "server" beside its bad exitNode. Still reading
    // "home" shows that a script is applied whole or not at all.
    EXPECT_EQ(first.value("route").toString(), "home");
    EXPECT_EQ(first.value("state").toString(), "ready");
    EXPECT_EQ(first.value("needsHuman").toObject().value("kind").toString(), "captcha");
}

// The demo's statuses can be scripted per slot: what a screen shows for each.
TEST_F(ComputerStageDemoTest, AScriptSetsAndClearsASlotsFields)
{
    // Reads the status anew on each call and picks the entry by its slot number, not its position.
    // An unknown slot gives an empty object.
    const auto slot = [this](int n) {
        for (const QJsonValue& v : send("GET", "/api/home/computer/status", {}, HeaderList{{"Cookie", cookie}}).json().toObject().value("computers").toArray())
            if (v.toObject().value("slot").toInt() == n) return v.toObject();
        return QJsonObject();
    };
    ASSERT_EQ(post("/api/homesim/computer/script", R"({"slot": 3, "state": "ready", "controller": "agent",
        "agent": {"cli": "claude", "title": "Book the venue"}, "needsHuman": {"kind": "sms_code", "count": 2},
        "route": "server", "homeReason": "sidecar_down"})").status, 200);
    QJsonObject three = slot(3);
    EXPECT_EQ(three.value("state").toString(), "ready");
    EXPECT_EQ(three.value("controller").toString(), "agent");
    EXPECT_EQ(three.value("agent").toObject().value("title").toString(), "Book the venue");
    EXPECT_EQ(three.value("needsHuman").toObject().value("count").toInt(), 2);
    EXPECT_EQ(three.value("route").toString(), "server");
    EXPECT_EQ(three.value("homeReason").toString(), "sidecar_down");

    // null clears: the route falls back to the exit node's health, the slot stops needing anyone.
    ASSERT_EQ(post("/api/homesim/computer/script", R"({"slot": 3, "needsHuman": null, "route": null, "homeReason": null,
        "exitNode": {"name": "workstation", "healthy": true}})").status, 200);
    // Needs a new read, since the earlier object is a copy from before the second script.
    three = slot(3);
    EXPECT_FALSE(three.contains("needsHuman"));
    EXPECT_FALSE(three.contains("homeReason"));
    EXPECT_EQ(three.value("route").toString(), "home");
    EXPECT_EQ(three.value("state").toString(), "ready") << "what the script leaves out stays";

    // A sign-in without its link yet.
    ASSERT_EQ(post("/api/homesim/computer/script", R"({"slot": 2, "exitNode": {"name": "studio-mac", "healthy": false,
        "reason": "needs_login"}})").status, 200);
    EXPECT_FALSE(slot(2).value("exitNode").toObject().contains("loginUrl"));
    EXPECT_EQ(slot(2).value("route").toString(), "home") << "the demo's own route stays";
    // The script set no homeReason; the value comes from the unhealthy exit node's own reason.
    EXPECT_EQ(slot(2).value("homeReason").toString(), "needs_login");
}

} // namespace
} // namespace tolvane::test
