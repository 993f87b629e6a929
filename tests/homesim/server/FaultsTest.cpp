// Scripted faults as a QNetworkAccessManager client sees them, and the count
// of open connections.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpSocket>

namespace tolvane::test {
namespace {

using homesim::SimResponse;

class HomeServerFaults : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        server().routeJson("GET", QStringLiteral("/api/home/health"), QJsonObject{{QStringLiteral("ok"), true}});
    }
};

TEST_F(HomeServerFaults, DelayedAnswerComesLaterWithoutHoldingUpOtherRequests)
{
    SimResponse slow = SimResponse::json(QJsonObject{{QStringLiteral("slow"), true}});
    slow.delayMs = 700;
    server().script("GET", QStringLiteral("/api/slow"), slow);

    QNetworkReply* pending = network().get(QNetworkRequest(url(QStringLiteral("/api/slow"))));
    ASSERT_TRUE(waitUntil([&] { return server().hitCount(QStringLiteral("/api/slow")) == 1; }));
    // While the slow answer waits, the server keeps serving.
    const Reply quick = get(QStringLiteral("/api/home/health"));
    EXPECT_EQ(quick.status, 200);
    EXPECT_FALSE(pending->isFinished());

    ASSERT_TRUE(waitUntil([&] { return pending->isFinished(); }));
    EXPECT_EQ(pending->error(), QNetworkReply::NoError);
    EXPECT_EQ(pending->readAll(), R"({"slow":true})");
    pending->deleteLater();
}

TEST_F(HomeServerFaults, DropMidBodyNeverGivesTheClientTheWholeBody)
{
    const SimResponse dropped = SimResponse::faulty(SimResponse::Fault::DropMidBody);
    server().script("GET", QStringLiteral("/api/home/health"), dropped);
    const Reply reply = get(QStringLiteral("/api/home/health"));
    EXPECT_FALSE(reply.timedOut);
    EXPECT_EQ(reply.header("Content-Length"), QByteArray::number(dropped.body.size()));
    EXPECT_EQ(reply.body, dropped.body.left(dropped.body.size() / 2));
    // Usually RemoteHostClosedError; QNetworkAccessManager may also end the
    // reply without an error and with the short body (it does not compare
    // the body with Content-Length), so callers must not trust a short body.
    EXPECT_TRUE(reply.error == QNetworkReply::RemoteHostClosedError || reply.error == QNetworkReply::NoError)
        << int(reply.error);
    EXPECT_FALSE(reply.json().isObject());
}

TEST_F(HomeServerFaults, CloseConnectionGivesTheClientRemoteHostClosed)
{
    // The client resends a request once or twice when a connection closes
    // before any answer, so the fault must outlast those resends.
    server().script("GET", QStringLiteral("/api/home/health"), SimResponse::faulty(SimResponse::Fault::CloseConnection), -1);
    const Reply reply = get(QStringLiteral("/api/home/health"));
    EXPECT_EQ(reply.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(reply.status, 0);
    EXPECT_GE(server().hitCount(QStringLiteral("/api/home/health")), 1);
}

TEST_F(HomeServerFaults, CloseConnectionOnceIsHiddenByTheClientsResend)
{
    server().script("GET", QStringLiteral("/api/home/health"), SimResponse::faulty(SimResponse::Fault::CloseConnection), 1);
    const Reply reply = get(QStringLiteral("/api/home/health"));
    EXPECT_EQ(reply.error, QNetworkReply::NoError);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(server().hitCount(QStringLiteral("/api/home/health")), 2);
}

TEST_F(HomeServerFaults, StallNeverAnswersSoTheClientTransferTimeOutFires)
{
    server().script("GET", QStringLiteral("/api/home/health"), SimResponse::faulty(SimResponse::Fault::Stall));
    const Reply reply = send("GET", QStringLiteral("/api/home/health"), {}, {}, 300);
    EXPECT_FALSE(reply.timedOut); // the request's own time-out ended it, not the helper's
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError); // what Qt 6.4 reports for a transfer time-out
    // Giving up closed the connection.
    EXPECT_TRUE(waitUntil([&] { return server().openConnectionCount() == 0; }));
}

TEST_F(HomeServerFaults, ConnectionCountFollowsClientsOpeningAndCancelling)
{
    EXPECT_EQ(server().openConnectionCount(), 0);
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server().port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    EXPECT_TRUE(waitUntil([&] { return server().openConnectionCount() == 1; }));
    raw.disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return server().openConnectionCount() == 0; }));

    server().script("GET", QStringLiteral("/api/stuck"), SimResponse::faulty(SimResponse::Fault::Stall));
    QNetworkReply* stuck = network().get(QNetworkRequest(url(QStringLiteral("/api/stuck"))));
    ASSERT_TRUE(waitUntil([&] { return server().hitCount(QStringLiteral("/api/stuck")) == 1; }));
    EXPECT_EQ(server().openConnectionCount(), 1);
    stuck->abort(); // what cancelling a client task does
    EXPECT_TRUE(waitUntil([&] { return server().openConnectionCount() == 0; }));
    stuck->deleteLater();
}

TEST_F(HomeServerFaults, CloseCutsOpenConnections)
{
    server().script("GET", QStringLiteral("/api/stuck"), SimResponse::faulty(SimResponse::Fault::Stall));
    QNetworkReply* stuck = network().get(QNetworkRequest(url(QStringLiteral("/api/stuck"))));
    ASSERT_TRUE(waitUntil([&] { return server().openConnectionCount() == 1; }));
    server().close();
    EXPECT_EQ(server().openConnectionCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return stuck->isFinished(); }));
    EXPECT_NE(stuck->error(), QNetworkReply::NoError);
    stuck->deleteLater();
}


/// Reads what a raw connection receives until the server closes it.
QByteArray readUntilClosed(QTcpSocket& socket)
{
    QByteArray received;
    waitUntil([&] {
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    received += socket.readAll();
    return received;
}

// A request line the server cannot read used to get no answer at all; it gets
// a 400 and the connection is closed.
TEST_F(HomeServerFaults, AMalformedRequestLineIsAnsweredWith400)
{
    for (const QByteArray& head : {QByteArray("GARBAGE\r\n\r\n"), QByteArray("GET /x HTTP/9.9\r\nHost: a\r\n\r\n"),
                                   QByteArray("GET x HTTP/1.1\r\n\r\n"), QByteArray("GET /a b HTTP/1.1\r\n\r\n"),
                                   QByteArray("G(T /x HTTP/1.1\r\n"), QByteArray("GET /x HTTP/1.1\r\nno colon\r\n\r\n")}) {
        SCOPED_TRACE(head.toStdString());
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, server().port());
        ASSERT_TRUE(raw.waitForConnected(5000));
        raw.write(head);
        const QByteArray answer = readUntilClosed(raw);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 ")) << answer.toStdString();
    }
    // A good request on a fresh connection is still served.
    EXPECT_EQ(get(QStringLiteral("/api/home/health")).status, 200);
}

// Half-sent heads (and connections that send nothing) used to be held open
// for ever; a head that is not complete within the time-out (10 s by
// default) closes its connection.
TEST_F(HomeServerFaults, AHeadThatDoesNotArriveInTimeClosesTheConnection)
{
    server().close();
    homesim::HomeServer fresh;
    EXPECT_EQ(homesim::HomeServer::kDefaultHeadTimeoutMs, 10'000);
    fresh.setHeadTimeoutMs(300);
    fresh.routeJson("GET", QStringLiteral("/ok"), QJsonObject{{QStringLiteral("ok"), true}});
    ASSERT_TRUE(fresh.listen());
    QTcpSocket half;
    QTcpSocket silent;
    half.connectToHost(QHostAddress::LocalHost, fresh.port());
    silent.connectToHost(QHostAddress::LocalHost, fresh.port());
    ASSERT_TRUE(half.waitForConnected(5000) && silent.waitForConnected(5000));
    half.write("GET /ok HTTP/1.1\r\nHost: x\r\n");
    EXPECT_TRUE(waitUntil([&] { return fresh.openConnectionCount() == 2; }));
    EXPECT_TRUE(waitUntil([&] {
        return half.state() == QAbstractSocket::UnconnectedState && silent.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(fresh.hitCount(QStringLiteral("/ok")), 0);
    EXPECT_TRUE(waitUntil([&] { return fresh.openConnectionCount() == 0; }));

    // A head that completes in time is served.
    QNetworkAccessManager manager;
    EXPECT_EQ(HomesimTest::request(manager, fresh.url(QStringLiteral("/ok"))).status, 200);
}

// The log kept every body (50 MB requests grew the demo server to 676 MB).
// Bounded, it keeps the newest requests with their bodies cut.
TEST_F(HomeServerFaults, ABoundedRequestLogKeepsTheNewestRequestsAndCutsBodies)
{
    server().routeJson("POST", QStringLiteral("/api/upload"), QJsonObject{{QStringLiteral("ok"), true}});
    server().setRequestLogLimit(3, 16);
    QList<qsizetype> seenBodies;
    QObject::connect(&server(), &homesim::HomeServer::requestReceived, &server(),
                     [&](const homesim::SimRequest& request) { seenBodies.append(request.body.size()); });
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(send("POST", QStringLiteral("/api/upload?n=%1").arg(i), QByteArray(1000, 'x'),
                       {{"Content-Type", "application/octet-stream"}})
                      .status,
                  200);
    const QList<homesim::SimRequest> kept = server().requests();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept.first().queryValue(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(kept.last().queryValue(QStringLiteral("n")), QStringLiteral("4"));
    for (const homesim::SimRequest& request : kept) EXPECT_EQ(request.body, QByteArray(16, 'x'));
    EXPECT_EQ(seenBodies, (QList<qsizetype>{1000, 1000, 1000, 1000, 1000})); // handlers and listeners see everything
}

} // namespace
} // namespace tolvane::test
