// The demo computer's test hooks behind the fleet's sign-in: a scripted
// "focus" notice reaches the slot's open stream, a scripted drop closes it
// after the frames asked for, and wrongly shaped bodies are refused.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include "homesim/DemoFleet.h"
#include "homesim/demo/ComputerDemo.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>

namespace tolvane::test {
namespace {

class ComputerStageDemoTest : public HomesimTest {
protected:
    void SetUp() override
    {
        qputenv("TOLVANE_HOMESIM_COMPUTER_FPS", "50");
        HomesimTest::SetUp();
        fleet.install(server());
        homesim::setComputerFrameSource([](const homesim::ComputerDemoScreen&) { return QByteArray("frame"); });
        cookie = signInToDemo(QStringLiteral("pw"));
        ASSERT_TRUE(cookie.startsWith("cli_session="));
    }
    void TearDown() override
    {
        socket.abort();
        homesim::setComputerFrameSource({});
        HomesimTest::TearDown();
        qunsetenv("TOLVANE_HOMESIM_COMPUTER_FPS");
    }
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
        address.setScheme("ws");
        QNetworkRequest request(address);
        request.setRawHeader("Cookie", cookie);
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            texts.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, [this](const QByteArray&) { ++frames; });
        socket.open(request);
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState && !texts.isEmpty(); }));
    }

    homesim::DemoFleet fleet{QStringLiteral("pw")};
    QByteArray cookie;
    QWebSocket socket;
    QList<QJsonObject> texts;
    int frames = 0;
};

TEST_F(ComputerStageDemoTest, AScriptedFocusReachesTheOpenStream)
{
    openStream();
    const Reply told = post("/api/homesim/computer/focus", R"({"slot": 1, "editable": true, "kind": "password"})");
    ASSERT_EQ(told.status, 200);
    EXPECT_EQ(told.json().toObject().value("streams").toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 2; }));
    EXPECT_EQ(texts.last(), (QJsonObject{{"type", "focus"}, {"editable", true}, {"kind", "password"}}));
    EXPECT_EQ(post("/api/homesim/computer/focus", R"({"slot": 2, "editable": false})").json().toObject().value("streams").toInt(), 0);
}

TEST_F(ComputerStageDemoTest, AScriptedDropClosesTheStreamAfterItsFrames)
{
    openStream();
    ASSERT_TRUE(waitUntil([&] { return frames >= 1; }));
    ASSERT_EQ(post("/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": 2})").status, 200);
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
    const QList<Case> cases{
        {"/api/homesim/computer/focus", R"({"slot": 1})"},
        {"/api/homesim/computer/focus", R"({"slot": 1, "editable": "yes"})"},
        {"/api/homesim/computer/focus", R"({"slot": 9, "editable": true})"},
        {"/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": -1})"},
        {"/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": "2"})"},
        {"/api/homesim/computer/drop", R"({"afterFrames": 2})"},
        {"/api/homesim/computer/drop", "not json"},
    };
    for (const Case& c : cases) {
        const Reply r = post(c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.path << " " << c.body;
        EXPECT_EQ(r.json().toObject().value("code").toString(), "bad_request") << c.body;
    }
    EXPECT_NE(post("/api/homesim/computer/drop", R"({"slot": 1, "afterFrames": 2})", false).status, 200);
}

} // namespace
} // namespace tolvane::test
