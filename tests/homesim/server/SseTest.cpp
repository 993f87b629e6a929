// Server-sent-event routes: bytes reach the client as they are written, and
// a clean end, a cut and a client that leaves are told apart.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include "homesim/SseStream.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <QtCore/QPointer>
#include <QtNetwork/QTcpSocket>

namespace tolvane::test {
namespace {

using homesim::SimRequest;
using homesim::SimResponse;
using homesim::SseStream;

// Holds both ends of one event stream: the route handler stores the server side in `opened`, and
// open() gathers the client's bytes in `received`.
class HomeServerSse : public HomesimTest {
protected:
    const QString path = QStringLiteral("/api/home/events");

    void SetUp() override
    {
        HomesimTest::SetUp();
        // The stream and the request are stored before "hello" is sent. A test that has seen the
        // first bytes arrive can therefore rely on `opened` and `openRequest` being set.
        server().sseRoute(path, [this](SseStream* stream, const SimRequest& request) {
            opened = stream;
            openRequest = request;
            stream->send(QStringLiteral("hello"), "ready");
        });
    }

    /// Opens the stream and collects what arrives.
    QNetworkReply* open(const QString& pathAndQuery)
    {
        QNetworkRequest request(url(pathAndQuery));
        request.setRawHeader("Accept", "text/event-stream");
        QNetworkReply* reply = network().get(request);
        // Bytes pile up across reads, since one event may arrive in several pieces. A test that
        // wants to compare just the next event must clear `received` first.
        QObject::connect(reply, &QIODevice::readyRead, reply, [this, reply] { received += reply->readAll(); });
        return reply;
    }

    // Not owned here. It turns null when the stream is destroyed, and stays null if the route
    // handler never ran. A second request to the route replaces it.
    QPointer<SseStream> opened;
    SimRequest openRequest;
    QByteArray received;
};

TEST_F(HomeServerSse, EventsArriveOneByOneBeforeTheStreamEnds)
{
    QNetworkReply* reply = open(path + QStringLiteral("?since=7"));
    // The reply must still be unfinished once this event is complete, which shows that the bytes
    // were not held back until the end of the body.
    ASSERT_TRUE(waitUntil([&] { return received == "event: hello\ndata: ready\n\n"; })) << received.toStdString();
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("text/event-stream"));
    EXPECT_EQ(openRequest.queryValue(QStringLiteral("since")), QStringLiteral("7"));
    EXPECT_EQ(openRequest.header("accept"), "text/event-stream");
    ASSERT_TRUE(opened);
    EXPECT_EQ(server().openStreams(path), QList<SseStream*>{opened.data()});

    received.clear();
    opened->send(QStringLiteral("update"), "line one\nline two");
    ASSERT_TRUE(waitUntil([&] { return received == "event: update\ndata: line one\ndata: line two\n\n"; }))
        << received.toStdString();
    received.clear();
    // sendRaw() adds no "data:" prefix and no blank line, so a test can cut an event anywhere.
    // `received` is not cleared between the two writes, and the second wait sees both parts
    // joined.
    opened->sendRaw("data: split");
    ASSERT_TRUE(waitUntil([&] { return received == "data: split"; }));
    opened->sendRaw(" across writes\n\n");
    ASSERT_TRUE(waitUntil([&] { return received == "data: split across writes\n\n"; }));
    EXPECT_FALSE(reply->isFinished());

    // A clean end finishes the reply without an error and takes the stream off the server's open
    // list.
    opened->close();
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_FALSE(opened->isOpen());
    EXPECT_TRUE(server().openStreams(path).isEmpty());
    reply->deleteLater();
}

TEST_F(HomeServerSse, CloseEndsTheChunkedBodyAndAbortCutsTheConnection)
{
    // Seen at the byte level: QNetworkAccessManager may report a body cut
    // short as complete, so it cannot tell the two apart reliably.
    const auto openRaw = [this](QTcpSocket& raw) {
        // The request can be written before the connection stands: QTcpSocket buffers it until
        // then.
        raw.connectToHost(QHostAddress::LocalHost, server().port());
        raw.write("GET /api/home/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    };
    QTcpSocket cleanly;
    QByteArray cleanBytes;
    QObject::connect(&cleanly, &QIODevice::readyRead, &cleanly, [&] { cleanBytes += cleanly.readAll(); });
    openRaw(cleanly);
    // The event ends with its own blank line, and the final "\r\n" closes the chunk that carries
    // it.
    ASSERT_TRUE(waitUntil([&] { return cleanBytes.endsWith("event: hello\ndata: ready\n\n\r\n"); }))
        << cleanBytes.toStdString();
    EXPECT_TRUE(cleanBytes.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(cleanBytes.contains("Transfer-Encoding: chunked\r\n"));
    opened->close();
    // The first "\r\n" belongs to the chunk before; "0\r\n\r\n" is the last chunk, which ends the
    // body.
    ASSERT_TRUE(waitUntil([&] { return cleanBytes.endsWith("\r\n0\r\n\r\n"); }));
    EXPECT_EQ(cleanly.state(), QAbstractSocket::ConnectedState); // a clean end keeps the connection

    QTcpSocket cut;
    QByteArray cutBytes;
    QObject::connect(&cut, &QIODevice::readyRead, &cut, [&] { cutBytes += cut.readAll(); });
    openRaw(cut);
    // This wait also makes sure that the handler has run again and `opened` is the second stream,
    // no longer the one closed above.
    ASSERT_TRUE(waitUntil([&] { return cutBytes.endsWith("data: ready\n\n\r\n"); }));
    bool peerSignal = false;
    QObject::connect(opened, &SseStream::closedByPeer, [&] { peerSignal = true; });
    opened->abort();
    ASSERT_TRUE(waitUntil([&] { return cut.state() == QAbstractSocket::UnconnectedState; }));
    // The zero-sized chunk is missing, so a client reading the bytes can tell the cut from a
    // complete body.
    EXPECT_FALSE(cutBytes.endsWith("0\r\n\r\n"));
    EXPECT_FALSE(opened->isOpen());
    EXPECT_FALSE(peerSignal); // our own cut is not the peer leaving
    opened->send(QStringLiteral("late"), "ignored"); // harmless on a closed stream
}

// The same cut seen through QNetworkAccessManager, where it surfaces as a closed remote host.
TEST_F(HomeServerSse, AbortEndsTheClientsStream)
{
    QNetworkReply* reply = open(path);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    opened->abort();
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::RemoteHostClosedError);
    EXPECT_TRUE(server().openStreams(path).isEmpty());
    reply->deleteLater();
}

// The client goes first here, so the server must emit closedByPeer, drop the stream from its list
// and let go of the connection.
TEST_F(HomeServerSse, AClientThatLeavesIsReportedAndTheConnectionCloses)
{
    QNetworkReply* reply = open(path);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    // Connected before the client aborts, or the signal could be missed.
    int peerSignals = 0;
    QObject::connect(opened, &SseStream::closedByPeer, [&] { ++peerSignals; });
    reply->abort();
    EXPECT_TRUE(waitUntil([&] { return peerSignals == 1; }));
    EXPECT_FALSE(opened->isOpen());
    EXPECT_TRUE(server().openStreams(path).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return server().openConnectionCount() == 0; }));
    reply->deleteLater();
}

// A scripted answer wins over the stream route on the same path. The handler does not run, which
// leaves `opened` null, yet the request is still counted as a hit.
TEST_F(HomeServerSse, ScriptedAnswersReplaceTheStream)
{
    server().script("GET", path, SimResponse::error(401, QStringLiteral("signed out")));
    const Reply reply = get(path);
    EXPECT_EQ(reply.status, 401);
    EXPECT_FALSE(opened);
    EXPECT_EQ(server().hitCount(path), 1);
}

// Closing the server is its own doing, so closedByPeer must stay silent, as with abort().
TEST_F(HomeServerSse, ServerCloseEndsStreamsWithoutPeerSignals)
{
    QNetworkReply* reply = open(path);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    int peerSignals = 0;
    QObject::connect(opened, &SseStream::closedByPeer, [&] { ++peerSignals; });
    server().close();
    // Checked without waiting: the stream is already closed when close() returns, before the event
    // loop runs again. The client learns of it later.
    EXPECT_FALSE(opened->isOpen());
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(peerSignals, 0);
    reply->deleteLater();
}

} // namespace
} // namespace tolvane::test
