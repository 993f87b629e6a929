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

} // namespace
} // namespace tolvane::test
