// WebSocket routes: upgrade on the route's path only, the offered
// subprotocol echoed back, the upgrade request in the log.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketHandshakeOptions>

namespace tolvane::test {
namespace {

using homesim::SimRequest;

// Runs an echo server and its client in one process. The route handler fills `connects` and
// `upgrade`, and the client's signals fill `texts` and `binaries`.
class HomeServerWebSocket : public HomesimTest {
protected:
    const QString path = QStringLiteral("/api/home/terminal");

    void SetUp() override
    {
        HomesimTest::SetUp();
        // Text comes back with an "echo:" prefix and binary unchanged, so a test can see that the
        // handler answered and that the two kinds were not mixed up. The socket is the context
        // object of both connections, which therefore end with it.
        server().webSocketRoute(path, [this](QWebSocket* socket, const SimRequest& request) {
            ++connects;
            upgrade = request;
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [socket](const QString& text) { socket->sendTextMessage(QStringLiteral("echo:") + text); });
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                             [socket](const QByteArray& bytes) { socket->sendBinaryMessage(bytes); });
        });
    }

    // The client is a member and outlives TearDown(), so its connection is cut here before the
    // base class tears down.
    void TearDown() override
    {
        client.abort();
        HomesimTest::TearDown();
    }

    // Turns the server's address into a ws one and offers the given subprotocols; an empty list
    // offers none. The message handlers are connected before open(), so even a message sent right
    // after the handshake is caught.
    void openClient(const QString& pathAndQuery, const QStringList& subprotocols)
    {
        QUrl wsUrl = url(pathAndQuery);
        wsUrl.setScheme(QStringLiteral("ws"));
        QNetworkRequest request(wsUrl);
        request.setRawHeader("Cookie", "cli_session=secret-value");
        QWebSocketHandshakeOptions options;
        options.setSubprotocols(subprotocols);
        QObject::connect(&client, &QWebSocket::textMessageReceived, &client,
                         [this](const QString& text) { texts.append(text); });
        QObject::connect(&client, &QWebSocket::binaryMessageReceived, &client,
                         [this](const QByteArray& bytes) { binaries.append(bytes); });
        client.open(request, options);
    }

    QWebSocket client;
    // Counts the runs of the route handler, so it stays 0 when an upgrade is refused.
    int connects = 0;
    // The request of the latest accepted upgrade, as the handler got it.
    SimRequest upgrade;
    QStringList texts;
    QList<QByteArray> binaries;
};

TEST_F(HomeServerWebSocket, EchoesWithTheTtySubprotocolAndLogsTheUpgrade)
{
    // Must be set before the client opens, because the subprotocol is agreed in the handshake.
    server().setWebSocketSubprotocol(QStringLiteral("tty"));
    openClient(path + QStringLiteral("?machine=mac&session=a%2Fb"), {QStringLiteral("tty")});
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }))
        << client.errorString().toStdString();
    EXPECT_EQ(client.subprotocol(), QStringLiteral("tty"));
    EXPECT_EQ(connects, 1);

    client.sendTextMessage(QStringLiteral("ls\r"));
    // The escape byte, "[" and "A": three bytes, with the length given explicitly.
    client.sendBinaryMessage(QByteArray("\x1b[A", 3));
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 1 && binaries.size() == 1; }));
    EXPECT_EQ(texts.first(), QStringLiteral("echo:ls\r"));
    EXPECT_EQ(binaries.first(), QByteArray("\x1b[A", 3));

    EXPECT_EQ(upgrade.method, "GET");
    EXPECT_EQ(upgrade.path, path);
    // The decoded value and the raw query are both checked: "a%2Fb" reads as "a/b" but stays
    // escaped in `rawPathAndQuery`.
    EXPECT_EQ(upgrade.queryValue(QStringLiteral("session")), QStringLiteral("a/b"));
    EXPECT_EQ(upgrade.rawPathAndQuery, path + QStringLiteral("?machine=mac&session=a%2Fb"));
    EXPECT_EQ(upgrade.header("cookie"), "cli_session=secret-value");
    EXPECT_EQ(upgrade.header("sec-websocket-protocol"), "tty");
    ASSERT_EQ(server().requestsTo(path).size(), 1);
    // The log keeps the header value as the client sent it, and its case is free, hence toLower().
    EXPECT_EQ(server().requestsTo(path).first().header("upgrade").toLower(), "websocket");
    EXPECT_EQ(server().openWebSockets(path).size(), 1);
}

TEST_F(HomeServerWebSocket, ServerPushesAndSeesTheClientLeave)
{
    openClient(path, {});
    // Waits for the server's list, not the client's state, because the next step takes the first
    // socket from that list.
    ASSERT_TRUE(waitUntil([&] { return server().openWebSockets(path).size() == 1; }));
    EXPECT_TRUE(client.subprotocol().isEmpty());
    // The server speaks first here; the client has sent no message.
    server().openWebSockets(path).first()->sendTextMessage(QStringLiteral("prompt$ "));
    ASSERT_TRUE(waitUntil([&] { return texts == QStringList{QStringLiteral("prompt$ ")}; }));

    // A regular close from the client must empty the route's socket list and also release the
    // connection underneath, which are two separate counts.
    client.close();
    EXPECT_TRUE(waitUntil([&] { return server().openWebSockets(path).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return server().openConnectionCount() == 0; }));
}

// The client offers "tty", but setWebSocketSubprotocol() was not called. The connection still
// succeeds, with no subprotocol chosen.
TEST_F(HomeServerWebSocket, NoSubprotocolIsEchoedUnlessOffered)
{
    openClient(path, {QStringLiteral("tty")});
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(client.subprotocol().isEmpty());
}

TEST_F(HomeServerWebSocket, UpgradeOnAnotherPathIsRefusedAndLogged)
{
    bool errored = false;
    // qOverload picks the signal, since QWebSocket::error is also the name of a getter. It is
    // connected before the client opens so that an early failure is not lost.
    QObject::connect(&client, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &client, [&] { errored = true; });
    openClient(QStringLiteral("/api/home/elsewhere"), {QStringLiteral("tty")});
    ASSERT_TRUE(waitUntil([&] { return errored || client.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_NE(client.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(connects, 0);
    // The refused upgrade still has to show up in the log under the path it asked for.
    EXPECT_TRUE(waitUntil([&] { return server().hitCount(QStringLiteral("/api/home/elsewhere")) == 1; }));
}

// An ordinary GET without upgrade headers gets 426, "Upgrade Required", and never reaches the
// route handler.
TEST_F(HomeServerWebSocket, PlainRequestToAWebSocketPathIsRefused)
{
    const Reply reply = get(path);
    EXPECT_EQ(reply.status, 426);
    EXPECT_EQ(connects, 0);
}

} // namespace
} // namespace tolvane::test
