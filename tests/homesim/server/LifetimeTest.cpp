// Destroying the server while clients still hold connections of every kind.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include "homesim/SseStream.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>

namespace tolvane::test {
namespace {

using homesim::HomeServer;
using homesim::SimRequest;
using homesim::SimResponse;
using homesim::SseStream;

TEST(HomeServerLifetime, DestroyingTheServerEndsEveryClientConnection)
{
    auto server = std::make_unique<HomeServer>();
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    server->sseRoute(QStringLiteral("/events"), [](SseStream* stream, const SimRequest&) { stream->send({}, "hi"); });
    server->webSocketRoute(QStringLiteral("/ws"), [](QWebSocket*, const SimRequest&) {});
    SimResponse late = SimResponse::json(QJsonObject{});
    late.delayMs = 60'000;
    server->script("GET", QStringLiteral("/late"), late);
    int closedByPeer = 0;
    QObject::connect(server.get(), &HomeServer::requestReceived, server.get(), [&](const SimRequest& request) {
        if (request.path != QStringLiteral("/events")) return;
        QTimer::singleShot(0, server.get(), [&] {
            for (SseStream* stream : server->openStreams(QStringLiteral("/events")))
                QObject::connect(stream, &SseStream::closedByPeer, [&] { ++closedByPeer; });
        });
    });

    QNetworkAccessManager manager;
    QNetworkReply* events = manager.get(QNetworkRequest(server->url(QStringLiteral("/events"))));
    QNetworkReply* delayed = manager.get(QNetworkRequest(server->url(QStringLiteral("/late"))));
    QWebSocket socket;
    QUrl wsUrl = server->url(QStringLiteral("/ws"));
    wsUrl.setScheme(QStringLiteral("ws"));
    socket.open(wsUrl);
    // A plain connection that has sent half a request head.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(waitUntil([&] {
        return server->openStreams(QStringLiteral("/events")).size() == 1 && server->hitCount(QStringLiteral("/late")) == 1
            && socket.state() == QAbstractSocket::ConnectedState && raw.state() == QAbstractSocket::ConnectedState;
    }));
    raw.write("GET /late HTTP/1.1\r\nHost: x\r\n");

    server.reset();

    // What is guaranteed: every reply finishes and every connection is gone.
    // (Whether the event stream reports "remote host closed" or the end of its
    // body depends on the network stack's timing.)
    EXPECT_TRUE(waitUntil([&] {
        return events->isFinished() && delayed->isFinished() && socket.state() == QAbstractSocket::UnconnectedState
            && raw.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_FALSE(events->isRunning());
    EXPECT_NE(delayed->error(), QNetworkReply::NoError);
    EXPECT_EQ(closedByPeer, 0);
    // Nothing fires late into the destroyed server.
    QCoreApplication::processEvents();
    events->deleteLater();
    delayed->deleteLater();
}

} // namespace
} // namespace tolvane::test
