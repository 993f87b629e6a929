// How the stand-in server bounds its connections: quiet connections close,
// request bodies past the cap are refused before they are held, answers can
// be streamed or dripped without the server holding them, and an accept
// failure (out of descriptors) is retried after a back-off instead of ending
// the listening for good.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

namespace tolvane::test {
namespace {

using homesim::HomeServer;
using homesim::SimResponse;

// Drives the server mostly over raw sockets, so a test decides which bytes go out and when, and
// can watch the server close the connection. SetUp adds an upload route that answers with the size
// of the body it was given; the tests read that number to tell a request that reached the handler
// from one that was turned away. Idle time and body cap are set before a test connects. Client and
// server run in one process, so waits go through waitUntil or QTest::qWait, and the descriptor
// limit in the last test hits the server too.
class HomeServerConnectionLimits : public HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The "*" lets GET and POST share the handler; a GET without a body is answered with 0
        // bytes.
        server().route("*", QStringLiteral("/api/home/upload"), [](const homesim::SimRequest& request) {
            return SimResponse::json(QJsonObject{{QStringLiteral("bytes"), qint64(request.body.size())}});
        });
    }
    /// A raw connection to the server, connected.
    std::unique_ptr<QTcpSocket> connectRaw()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(baseUrl().host(), quint16(baseUrl().port()));
        // EXPECT, because ASSERT needs a function returning void. A socket that failed to connect
        // is therefore still returned, with the failure recorded.
        EXPECT_TRUE(waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }
    /// Everything the server sent until it closed the connection (or 10 s).
    static QByteArray readUntilClosed(QTcpSocket& socket)
    {
        QByteArray all;
        // The result is ignored on purpose: after 10 s without a close the caller gets what has
        // arrived so far and its own checks judge that.
        waitUntil([&] {
            all += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }, std::chrono::seconds(10));
        // Picks up bytes that arrived after the last read inside the predicate.
        return all + socket.readAll();
    }
};

TEST_F(HomeServerConnectionLimits, AQuietKeptAliveConnectionIsClosedAfterTheIdleTime)
{
    server().setIdleTimeoutMs(300);
    auto socket = connectRaw();
    socket->write("GET /api/home/upload HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    // Reads the whole answer first, so that the clock below starts on a connection with nothing
    // left to send.
    ASSERT_TRUE(waitUntil([&] {
        answer += socket->readAll();
        return answer.contains("{\"bytes\":0}");
    }));
    EXPECT_EQ(server().openConnectionCount(), 1);
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }));
    // The limit is 300 ms, but the server may start counting before the client has read the
    // answer, hence 50 ms of slack.
    EXPECT_GE(quiet.elapsed(), 250);
    // The two ends notice the close in separate events, so the server's count may drop a little
    // later than the client's state.
    EXPECT_TRUE(waitUntil([&] { return server().openConnectionCount() == 0; }));
}

TEST_F(HomeServerConnectionLimits, AStalledBodyIsClosedButATrickleThatKeepsComingIsNot)
{
    // Eight bytes at 150 ms take about 1200 ms, three times the idle time, while each gap stays
    // well below 400 ms. A limit on the whole request would cut the trickle; a limit on silence
    // does not.
    server().setIdleTimeoutMs(400);
    auto stalled = connectRaw();
    stalled->write("POST /api/home/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nhalf");
    auto trickle = connectRaw();
    trickle->write("POST /api/home/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 8\r\n\r\n");
    // One byte every 150 ms: never quiet for the idle time, so it completes.
    QByteArray answer;
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(150);
        trickle->write("b");
        // Sends the byte now instead of on a later turn of the event loop, which keeps the gaps
        // near 150 ms.
        trickle->flush();
    }
    ASSERT_TRUE(waitUntil([&] {
        answer += trickle->readAll();
        return answer.contains("{\"bytes\":8}");
    }));
    EXPECT_EQ(stalled->state(), QAbstractSocket::UnconnectedState);
    // Only the trickled request counts: the stalled one got 4 of its 100 bytes and never became a
    // complete request.
    EXPECT_EQ(server().hitCount(QStringLiteral("/api/home/upload")), 1);
}

TEST_F(HomeServerConnectionLimits, AnOpenEventStreamIsNotClosedForBeingQuiet)
{
    server().setIdleTimeoutMs(200);
    // The handler sends nothing, so the stream is open but silent from the start.
    server().sseRoute(QStringLiteral("/api/home/chat/stream"), [](homesim::SseStream*, const homesim::SimRequest&) {});
    auto socket = connectRaw();
    socket->write("GET /api/home/chat/stream HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return server().openStreams(QStringLiteral("/api/home/chat/stream")).size() == 1; }));
    // Three times the idle time, enough for an ordinary connection to have been closed.
    QTest::qWait(600);
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(server().openStreams(QStringLiteral("/api/home/chat/stream")).size(), 1);
}

TEST_F(HomeServerConnectionLimits, BodiesPastTheCapAreRefusedWith413BeforeTheHandlerSeesThem)
{
    server().setMaxRequestBodyBytes(1000);
    struct Case {
        const char* name;
        QByteArray request;
        bool refused;
    };
    // Chunk sizes are hexadecimal: 0x258 = 2*256 + 5*16 + 8 = 600. One chunk fits the cap of 1000,
    // and two make 1200, so the cap has to hold for the running total and not for each chunk.
    const QByteArray chunk600 = "258\r\n" + QByteArray(600, 'c') + "\r\n";
    // The cap itself is allowed: 1000 passes and 1001 does not. The 1001 case sends only its head,
    // so the 413 must come from the declared length alone.
    const Case cases[] = {
        {"declared length at the cap", "POST /api/home/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'a'), false},
        {"declared length past the cap, body never sent", "POST /api/home/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n", true},
        {"chunked body within the cap", "POST /api/home/upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk600 + "0\r\n\r\n", false},
        {"chunked body past the cap", "POST /api/home/upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk600 + chunk600 + "0\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log, so the size check below counts this case's request only.
        server().clearRequests();
        auto socket = connectRaw();
        socket->write(c.request);
        QByteArray answer;
        if (c.refused) {
            answer = readUntilClosed(*socket);
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(80).toStdString();
            EXPECT_TRUE(answer.contains("Request body too large"));
            // A refused request is still logged, but without any of its body.
            ASSERT_EQ(server().requestsTo(QStringLiteral("/api/home/upload")).size(), 1);
            EXPECT_TRUE(server().requestsTo(QStringLiteral("/api/home/upload")).first().body.isEmpty());
        } else {
            // An accepted request leaves the connection open, so this waits for the text of the
            // answer and not for a close.
            ASSERT_TRUE(waitUntil([&] {
                answer += socket->readAll();
                return answer.contains("\"bytes\"");
            }));
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(80).toStdString();
            EXPECT_TRUE(answer.contains(c.request.contains("chunked") ? "{\"bytes\":600}" : "{\"bytes\":1000}"));
        }
    }
}

TEST_F(HomeServerConnectionLimits, AKeptAliveConnectionIsGuardedOnEveryRequestNotOnlyTheFirst)
{
    server().setMaxRequestBodyBytes(1000);
    auto socket = connectRaw();
    socket->write("POST /api/home/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 900\r\n\r\n" + QByteArray(900, 'a'));
    QByteArray answer;
    ASSERT_TRUE(waitUntil([&] {
        answer += socket->readAll();
        return answer.contains("{\"bytes\":900}");
    }));
    // Two bodies of 900 bytes each are within the cap; the third request is not.
    socket->write("POST /api/home/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 900\r\n\r\n" + QByteArray(900, 'b'));
    // Without this the first answer would satisfy the wait at once. Together the two bodies are
    // 1800 bytes, past the cap, so the second answer shows that counting starts afresh for each
    // request.
    answer.clear();
    ASSERT_TRUE(waitUntil([&] {
        answer += socket->readAll();
        return answer.contains("{\"bytes\":900}");
    }));
    socket->write("POST /api/home/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n");
    answer = readUntilClosed(*socket);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(80).toStdString();
    // The refused request is counted as a hit as well.
    EXPECT_EQ(server().hitCount(QStringLiteral("/api/home/upload")), 3);
}

TEST_F(HomeServerConnectionLimits, AGeneratedAnswerIsStreamedWithOrWithoutALength)
{
    // 5242883 bytes; the odd 3 leave a partial block at the end, so a lost or padded tail shows in
    // the size.
    constexpr qint64 kBytes = 5 * 1024 * 1024 + 3;
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with length");
        server().script("GET", QStringLiteral("/api/home/big"), SimResponse::generated(kBytes, chunked));
        const Reply reply = get(QStringLiteral("/api/home/big"));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body.size(), kBytes);
        // The generated body is all 'x', so an equal count means no chunk framing leaked into it.
        EXPECT_EQ(reply.body.count('x'), kBytes);
        EXPECT_EQ(reply.header("Content-Length"), chunked ? QByteArray() : QByteArray::number(kBytes));
    }
}

TEST_F(HomeServerConnectionLimits, ADrippedAnswerArrivesOneByteAtATime)
{
    server().script("POST", QStringLiteral("/api/home/chat/send"), SimResponse::json(QJsonObject{{"ok", true}}).dripped(40));
    QElapsedTimer clock;
    clock.start();
    const Reply reply = send("POST", QStringLiteral("/api/home/chat/send"), "{}");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"ok":true})");
    // Eleven bytes at 40 ms each.
    EXPECT_GE(clock.elapsed(), 10 * 40);
}

// The delay is 50 ms doubled for each failure after the first: 6 failures give 50 * 32 = 1600, and
// 7 would give 3200 but stop at 2000. The entry for 40 checks that a count far too large for plain
// doubling in an int still ends at the cap.
TEST(HomeServerAcceptBackoff, DelaysDoubleFromTheFirstFailureUpToTheLast)
{
    const std::pair<int, int> table[] = {{0, 50}, {1, 50}, {2, 100}, {3, 200}, {6, 1600}, {7, 2000}, {40, 2000}};
    for (const auto& [failures, delay] : table) EXPECT_EQ(HomeServer::acceptRetryDelayMs(failures), delay) << failures;
}

int highestOpenDescriptor()
{
    int highest = 0;
    // The listing includes the descriptor opendir itself uses, so the result can be a number that
    // is free again after closedir. The entries "." and ".." turn into 0 and change nothing.
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) highest = std::max(highest, std::atoi(entry->d_name));
        closedir(dir);
    }
    return highest;
}

// Out of descriptors, Qt stops accepting for good unless the server listens
// again: a client that connected while no descriptor was free is served once
// descriptors are back.
TEST_F(HomeServerConnectionLimits, AnAcceptFailureOutOfDescriptorsIsRetriedLater)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Also runs when an ASSERT leaves the test early. Guards run in reverse order, so the fillers
    // are closed first and the limit is restored last.
    const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &saved); });
    QTcpSocket client;
    client.connectToHost(baseUrl().host(), quint16(baseUrl().port()));
    // No descriptor left for the server's accept (the gaps below the highest
    // open one filled); the client's socket exists already.
    const int highest = highestOpenDescriptor();
    std::vector<int> fillers;
    // open returns the lowest free number, so this fills the gaps from below. With 12 as the
    // highest and 5 and 9 free it gets 5, 9 and 13, then stops.
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY);
        if (fd < 0) break;
        fillers.push_back(fd);
        if (fd >= highest) break;
    }
    const auto closeFillers = qScopeGuard([&] {
        for (int fd : fillers) ::close(fd);
    });
    rlimit tight = saved;
    // The limit is one more than the highest number allowed. If the last filler is 13, the limit
    // of 14 permits 0 to 13, all of them taken, and the next accept has nothing to use.
    tight.rlim_cur = rlim_t(std::max(highest, fillers.empty() ? 0 : fillers.back()) + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Runs the event loop, so that the server tries to accept while the limit is tight.
    QTest::qWait(150);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(server().openConnectionCount(), 0); // the accept failed
    // The system completes the connection from the listen queue without an accept, so this state
    // alone does not show that the server took the client; the answer below does.
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write("GET /api/home/upload HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    // Five seconds leave room for the longest back-off of 2000 ms.
    EXPECT_TRUE(waitUntil([&] {
        answer += client.readAll();
        return answer.contains("{\"bytes\":0}");
    }, std::chrono::seconds(5)));
}

} // namespace
} // namespace tolvane::test
