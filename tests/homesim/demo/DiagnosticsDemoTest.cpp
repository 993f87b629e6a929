// The demo fleet's diagnostics routes: sign-in, the trace upload's answer
// and its refusal of a batch without traces, the ping, the payload's size
// and its refusal of a bad count, the remote evidence before and after a
// test, and the terminal socket that checks its token.
#include "support/HomesimFixture.h"

#include "homesim/demo/DiagnosticsDemo.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketHandshakeOptions>

namespace tolvane::test {
namespace {

class DiagnosticsDemoTest : public DemoFleetTest {
protected:
    /// Opens the demo terminal socket at `path` with the session cookie and
    /// sends `hello`; returns the binary frames received.
    QList<QByteArray> openTerminal(const QString& path, const QString& hello, bool& closed)
    {
        // Host and port stay those of the demo server; only the scheme and the path change.
        QUrl socketURL = baseUrl();
        socketURL.setScheme(QStringLiteral("ws"));
        socketURL.setPath(path);
        QNetworkRequest request(socketURL);
        // The socket does not go through signedIn, so the session cookie has to be added by hand.
        request.setRawHeader("Cookie", cookie);
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("tty")});
        QWebSocket socket;
        QList<QByteArray> frames;
        bool gone = false;
        // Both handlers write to locals by reference, and they run while waitUntil waits below.
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, [&frames](const QByteArray& f) { frames.append(f); });
        QObject::connect(&socket, &QWebSocket::disconnected, &socket, [&gone] { gone = true; });
        socket.open(request, options);
        // A socket that does not connect in time sends no hello, and the caller gets an empty
        // list.
        if (waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) {
            socket.sendTextMessage(hello);
            // Waiting for the close as well lets a refused hello return at once instead of running
            // to the time limit.
            waitUntil([&] { return frames.size() >= 2 || gone; });
        }
        closed = gone; // before the socket goes, which disconnects it
        // `frames` and `gone` were declared after the socket and so are destroyed before it. Its
        // destructor can still emit a disconnect, which would then write to a dead variable.
        QObject::disconnect(&socket, nullptr, nullptr, nullptr);
        return frames;
    }
};

} // namespace

TEST_F(DiagnosticsDemoTest, RoutesNeedTheSignIn)
{
    // The requests go out through send, without the cookie. The payload request asks for a valid
    // count of 10, so its 401 comes from the missing sign-in and not from the number.
    for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"POST", "/api/home/diagnostics/connection-trace"},
                                                                        {"GET", "/api/home/diagnostics/speedtest/ping"},
                                                                        {"POST", "/api/home/diagnostics/speedtest/payload?bytes=10"},
                                                                        {"GET", "/api/home/connection-diagnostics"},
                                                                        {"POST", "/api/home/connection-diagnostics"},
                                                                        {"GET", "/t/token"},
                                                                        {"GET", "/t/home/workstation/token"}})
        EXPECT_EQ(send(method, path, "{}").status, 401) << path.toStdString();
}

TEST_F(DiagnosticsDemoTest, TheUploadCountsTracesAndQueuesDeliveryOnlyIntoANamedSession)
{
    // Two empty objects give a stored count of 2: the entries are counted whatever they hold.
    const Reply plain = signedIn("POST", "/api/home/diagnostics/connection-trace", QJsonObject{{"traces", QJsonArray{QJsonObject{}, QJsonObject{}}}});
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.json()["stored"].toInt(), 2);
    EXPECT_FALSE(plain.json().toObject().contains("delivered"));
    // An empty array still passes as traces, and the named session alone is enough for a queued
    // delivery. The bodies refused below have no traces array at all.
    const Reply delivered = signedIn("POST", "/api/home/diagnostics/connection-trace",
                                     QJsonObject{{"traces", QJsonArray{}}, {"deliverTo", QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "s1"}}}});
    EXPECT_EQ(delivered.json()["delivered"].toString(), "queued");
    // Each upload gets a batch id of its own, even within one sign-in.
    EXPECT_NE(delivered.json()["batchId"], plain.json()["batchId"]);
    // Three wrong shapes: a number in place of the array, an array in place of the object, and
    // text that is not JSON.
    for (const QByteArray& bad : {QByteArray(R"({"traces":3})"), QByteArray("[]"), QByteArray("not json")})
        EXPECT_EQ(signedIn("POST", "/api/home/diagnostics/connection-trace", bad).status, 400) << bad.toStdString();
}

TEST_F(DiagnosticsDemoTest, ThePayloadHasTheAskedSizeAndRefusesABadCount)
{
    EXPECT_EQ(signedIn("GET", "/api/home/diagnostics/speedtest/ping").status, 200);
    // The body is compared to the byte, here at one million and next at 1, the smallest count
    // tried that is accepted.
    EXPECT_EQ(signedIn("POST", "/api/home/diagnostics/speedtest/payload?bytes=1000000").body.size(), 1'000'000);
    EXPECT_EQ(signedIn("POST", "/api/home/diagnostics/speedtest/payload?bytes=1").body.size(), 1);
    // Zero, a negative number, a word and an empty value are each refused with 400.
    for (const char* bad : {"0", "-4", "many", ""})
        EXPECT_EQ(signedIn("POST", QStringLiteral("/api/home/diagnostics/speedtest/payload?bytes=") + bad).status, 400) << bad;
}

TEST_F(DiagnosticsDemoTest, ATestOfTheListenersRenewsTheEvidence)
{
    // Read before the POST below, so that there is an older time to compare with.
    const QJsonObject saved = signedIn("GET", "/api/home/connection-diagnostics").json().toObject();
    const QJsonArray machines = saved.value("machines").toArray();
    ASSERT_EQ(machines.size(), 3);
    // The machines are checked by position: index 1 holds the stale catalogue and index 2 the
    // listener that cannot be reached. Reordering the demo's machines breaks these two lines.
    EXPECT_EQ(machines[1].toObject().value("catalog").toObject().value("stale"), true);
    EXPECT_EQ(machines[2].toObject().value("listener").toObject().value("state"), "unreachable");
    const QJsonObject tested = signedIn("POST", "/api/home/connection-diagnostics").json().toObject();
    EXPECT_NE(tested.value("generatedAt"), saved.value("generatedAt"));
    // A plain read after the test must return the time the POST answered with, which shows that
    // the new evidence replaced the old.
    EXPECT_EQ(signedIn("GET", "/api/home/connection-diagnostics").json()["generatedAt"], tested.value("generatedAt")) << "kept";
}

// The right token opens the terminal: a title and one first frame of 2,048
// bytes; a wrong one is closed.
TEST_F(DiagnosticsDemoTest, TheTerminalAnswersTheRightTokenWithOneFirstFrame)
{
    const QString token = signedIn("GET", "/t/home/workstation/token").json()["token"].toString();
    ASSERT_FALSE(token.isEmpty());
    // Both token routes hand out the same token, with or without a machine in the path.
    EXPECT_EQ(signedIn("GET", "/t/token").json()["token"].toString(), token);
    bool closed = false;
    // The hello is one compact JSON text message with the token and the terminal's size, 80
    // columns by 24 rows.
    const QString hello = QJsonDocument(QJsonObject{{"AuthToken", token}, {"columns", 80}, {"rows", 24}}).toJson(QJsonDocument::Compact);
    const QList<QByteArray> frames = openTerminal("/t/home/workstation/ws", hello, closed);
    ASSERT_EQ(frames.size(), 2);
    // A frame's first byte tells its kind: '1' for the title, '0' for terminal output.
    EXPECT_TRUE(frames[0].startsWith('1'));
    // The kind byte comes on top of the content, so 2,048 bytes of output make a frame of 2,049.
    EXPECT_EQ(frames[1].size(), 1 + homesim::kDemoTerminalFirstFrameBytes);
    EXPECT_TRUE(frames[1].startsWith('0'));
    EXPECT_FALSE(closed);

    // A wrong token gets no frame before the close. `closed` can be passed again because
    // openTerminal overwrites it on each call.
    const QList<QByteArray> refused = openTerminal("/t/ws", QStringLiteral(R"({"AuthToken":"guess"})"), closed);
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_TRUE(closed);
}

} // namespace tolvane::test
