// The remote terminal client against the ttyd stand-in: token with Basic,
// the socket's arguments and subprotocol, handshake then size then queued
// input, retries on the clock, the bounded queue, and the refusals that never
// retry (a bad endpoints file or host), and a message past the terminal limit.
#include "TolvaneMac/terminal/RemoteTerminalClient.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/networking/streams/TtydProtocol.h"
#include "TolvaneKit/networking/transport/ResponseLimits.h"

#include "RemoteTerminalsRig.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtWebSockets/QWebSocket>

namespace tolvane {
namespace {

// Adds a manual clock to the rig's ttyd server, so a retry happens only when a test advances the
// time.
class RemoteTerminalClientTest : public test::RemoteTerminalsRig {
protected:
    // The machine name has to match a key in the endpoints file, since the client looks up host,
    // port and credential by it.
    RemoteTarget target(const QString& machine = "studio") { return RemoteTarget{MachineID(machine), CLIKind("codex"), "s1", "Importer"}; }
    bool waitForStatus(RemoteTerminalClient& client, RemoteTerminalClient::Status::Kind kind)
    {
        return test::waitUntil([&] { return client.status().kind == kind; });
    }
    /// Binary frames the newest peer received.
    QList<QByteArray> frames() { return ttyd->peers().isEmpty() ? QList<QByteArray>{} : ttyd->peers().last()->binaryMessages; }

    ManualClock clock;
};

TEST_F(RemoteTerminalClientTest, HandshakeThenSizeThenQueuedInputOverTty)
{
    RemoteTerminalClient client(target(), &clock);
    EXPECT_EQ(client.status().label(), "Connecting…");
    QByteArray output;
    QObject::connect(&client, &RemoteTerminalClient::output, [&](const QByteArray& bytes) { output += bytes; });
    // Input sent before connect() is queued piece by piece; the two calls arrive as two frames and
    // are not joined.
    client.send("ab");
    client.send("\r");
    EXPECT_EQ(ttyd->server().hitCount("/token"), 0); // nothing before connect

    client.connect(80, 24);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::connected));
    EXPECT_EQ(client.status().label(), "Connected");
    ASSERT_EQ(ttyd->server().requestsTo("/token").size(), 1);
    // The credential in the endpoints file is already encoded and is sent as it stands.
    EXPECT_EQ(ttyd->server().requestsTo("/token").first().header("authorization"), QByteArray("Basic ") + kBasic);
    // Three frames are due, the size and the two queued inputs. The handshake is a text message
    // and does not count among them.
    ASSERT_TRUE(test::waitUntil([&] { return frames().size() >= 3; }));
    const auto& peer = ttyd->peers().last();
    EXPECT_EQ(peer->args, (QStringList{"codex", "s1"}));
    ASSERT_FALSE(peer->textMessages.isEmpty());
    EXPECT_EQ(peer->textMessages.first(), R"({"AuthToken":"T","columns":80,"rows":24})");
    // The first byte of a binary frame gives its kind, "1" for a size and "0" for input, so "ab"
    // travels as "0ab". The size goes first, so the remote side has the right dimensions before
    // any key reaches it.
    EXPECT_EQ(frames().mid(0, 3), (QList<QByteArray>{"1{\"columns\":80,\"rows\":24}", "0ab", "0\r"}));
    EXPECT_EQ(peer->socket->subprotocol(), "tty");
    EXPECT_EQ(client.pendingCount(), 0);

    // Output and title come back; a resize while connected goes straight out.
    ASSERT_TRUE(test::waitUntil([&] { return output.contains("the demo fleet") && client.remoteTitle(); }));
    EXPECT_EQ(*client.remoteTitle(), "codex · s1");
    client.resize(100, 30);
    ASSERT_TRUE(test::waitUntil([&] { return frames().size() >= 4; }));
    EXPECT_EQ(frames()[3], "1{\"columns\":100,\"rows\":30}");

    // The attachment reference: only into exactly this session.
    EXPECT_THROW(test::runTask(client.insertAttachmentReference("ref", {"studio", "codex", "s2"})), TerminalAttachmentError);
    // An accepted reference counts as input: it changes the generation and travels as an ordinary
    // "0" frame.
    const QUuid before = client.inputGeneration();
    test::runTask(client.insertAttachmentReference("ref", {"studio", "codex", "s1"}));
    EXPECT_NE(client.inputGeneration(), before);
    ASSERT_TRUE(test::waitUntil([&] { return frames().contains("0ref"); }));

    client.disconnect();
    EXPECT_EQ(client.status().label(), "Disconnected: closed");
    // Unlike send(), which queues while offline, this throws even for the right session once the
    // client is disconnected.
    EXPECT_THROW(test::runTask(client.insertAttachmentReference("ref", {"studio", "codex", "s1"})), TerminalAttachmentError);
}

TEST_F(RemoteTerminalClientTest, ARefusedTokenRetriesAfterOnePointEightSeconds)
{
    // The endpoint is right but its credential is one the server answers with 401.
    writeEndpoints(QJsonObject{{"studio", QJsonObject{{"host", "127.0.0.1"}, {"port", int(ttyd->port())}, {"basic", "d3Jvbmc6d3Jvbmc="}}}});
    RemoteTerminalClient client(target(), &clock);
    client.connect(80, 24);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::reconnecting));
    EXPECT_EQ(client.status().label(), "Reconnecting (1)… token HTTP 401");
    // The label is shown to the user, so it names the failure without the credential.
    EXPECT_FALSE(client.status().label().contains("d3Jvbmc"));

    // The file is corrected while the client waits. The next attempt can succeed only because the
    // client reads the endpoints again for each connection.
    writeEndpoints(QJsonObject{{"studio", QJsonObject{{"host", "127.0.0.1"}, {"port", int(ttyd->port())}, {"basic", kBasic}}}});
    // 1799 ms must not bring a second request, and one more millisecond must: the first delay is
    // exactly 1800 ms.
    clock.advance(1799);
    QCoreApplication::processEvents();
    EXPECT_EQ(ttyd->server().hitCount("/token"), 1);
    clock.advance(1);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::connected));
    EXPECT_EQ(ttyd->server().hitCount("/token"), 2);
    // A successful connection sets the count back to 0, so a later loss starts again at attempt 1.
    EXPECT_EQ(client.attempt(), 0);
}

TEST_F(RemoteTerminalClientTest, ThreeHundredKeysOfflineKeepTheFirst256InOrder)
{
    RemoteTerminalClient client(target(), &clock);
    // The queue holds 256 entries. Once it is full the newest input is dropped, not the oldest, so
    // keys 0 to 255 stay and 256 to 299 are lost.
    for (int i = 0; i < 300; ++i) client.send(QByteArray::number(i));
    EXPECT_EQ(client.pendingCount(), 256);
    client.connect(80, 24);
    // The 256 kept keys and the size frame before them make 257.
    ASSERT_TRUE(test::waitUntil([&] { return frames().size() >= 257; }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200)); // anything more would arrive meanwhile
    EXPECT_EQ(frames().size(), 257);
    const QList<QByteArray> got = frames();
    EXPECT_EQ(got.first(), "1{\"columns\":80,\"rows\":24}");
    // Index 0 is the size frame, so key i is at i + 1: key 0 is got[1] and key 255 is got[256],
    // with the bytes "0255".
    for (int i = 0; i < 256; ++i) ASSERT_EQ(got[i + 1], "0" + QByteArray::number(i)) << i;
    EXPECT_FALSE(got.contains("0256"));
}

TEST_F(RemoteTerminalClientTest, ALostConnectionRequeuesInOrderAndClosesTheReplacedSocket)
{
    RemoteTerminalClient client(target(), &clock);
    client.connect(80, 24);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::connected));
    ASSERT_TRUE(test::waitUntil([&] { return frames().size() >= 1; }));
    // The socket is a child of the client. QPointer turns null when it is deleted, so the checks
    // further down hold whether the client closes the old socket or also deletes it.
    QPointer<QWebSocket> first = client.findChild<QWebSocket*>();
    ASSERT_TRUE(first);
    QPointer<QWebSocket> firstPeer = ttyd->peers().last()->socket;
    // abort() drops the connection without a closing handshake. The two sends follow with no turn
    // of the event loop between, and both must still reach the next connection in order.
    first->abort(); // the connection is gone under the client
    client.send("x");
    client.send("y");
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::reconnecting));
    EXPECT_EQ(client.status().attempt, 1);
    // The first attempt waits one step.
    clock.advance(RemoteTerminalClient::reconnectStepMs);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::connected));
    ASSERT_EQ(ttyd->peers().size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return frames().size() >= 3; }));
    // The new connection gets the size again before the requeued input, since a new peer knows
    // nothing of the old one's frames.
    EXPECT_EQ(frames().mid(0, 3), (QList<QByteArray>{"1{\"columns\":80,\"rows\":24}", "0x", "0y"}));
    EXPECT_TRUE(test::waitUntil([&] { return !firstPeer || firstPeer->state() != QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(!first || first->state() == QAbstractSocket::UnconnectedState);

    // An explicit disconnect drops what waits; later input waits for the next connect.
    client.disconnect();
    client.send("late");
    // A count of exactly 1 also shows that nothing older was left in the queue.
    EXPECT_EQ(client.pendingCount(), 1);
    client.connect(80, 24);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::connected));
    ASSERT_TRUE(test::waitUntil([&] { return frames().contains("0late"); }));
}

// Output up to the terminal limit arrives; a message past it closes the
// socket unread and the client reconnects on the clock.
TEST_F(RemoteTerminalClientTest, AMessagePastTheLimitClosesTheSocketAndReconnects)
{
    RemoteTerminalClient client(target(), &clock);
    qsizetype largest = 0;
    QObject::connect(&client, &RemoteTerminalClient::output,
                     [&](const QByteArray& bytes) { largest = std::max(largest, bytes.size()); });
    client.connect(80, 24);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::connected));
    const qint64 limit = ResponseLimits::terminalMessageBytes;
    QPointer<QWebSocket> peer = ttyd->peers().last()->socket;
    ASSERT_TRUE(peer);
    // The limit counts the leading kind byte: "0" and limit - 1 bytes fill it exactly, and the
    // output signal carries the limit - 1 bytes behind it.
    peer->sendBinaryMessage("0" + QByteArray(limit - 1, 'a'));
    ASSERT_TRUE(test::waitUntil([&] { return largest == limit - 1; }));

    // One byte more than before, limit + 1 in all. Nothing of it may reach the output signal, not
    // even a part, so the largest size seen stays the same.
    peer->sendBinaryMessage("0" + QByteArray(limit, 'b'));
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::reconnecting));
    EXPECT_EQ(largest, limit - 1) << "an oversized message was handed on";
    clock.advance(RemoteTerminalClient::reconnectStepMs);
    ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::connected));
    EXPECT_EQ(ttyd->peers().size(), 2);
}

TEST_F(RemoteTerminalClientTest, BadEndpointsAndHostsFailWithoutRetrying)
{
    struct Case {
        QJsonObject file;
        QString label;
    };
    // A host with a path or a user part would still form a URL, but one that points elsewhere than
    // a plain host, so it is refused. In the third case the file knows only "mac", while the
    // target asks for "studio".
    const QList<Case> cases{
        {QJsonObject{{"studio", QJsonObject{{"host", "127.0.0.1/x"}, {"port", 1}, {"basic", kBasic}}}},
         "Disconnected: could not build the terminal URL"},
        {QJsonObject{{"studio", QJsonObject{{"host", "user@127.0.0.1"}, {"port", 1}, {"basic", kBasic}}}},
         "Disconnected: could not build the terminal URL"},
        {QJsonObject{{"mac", QJsonObject{{"host", "h"}, {"port", 1}, {"basic", kBasic}}}},
         "Disconnected: no terminal endpoint for studio in fleet-terminals.json"},
    };
    for (const Case& c : cases) {
        writeEndpoints(c.file);
        RemoteTerminalClient client(target(), &clock);
        client.connect(80, 24);
        ASSERT_TRUE(waitForStatus(client, RemoteTerminalClient::Status::Kind::failed));
        EXPECT_EQ(client.status().label(), c.label);
        // 20 s is far beyond the 1.8 s of a first retry, so a client that still meant to try again
        // would have changed its label by now.
        clock.advance(20'000);
        QCoreApplication::processEvents();
        EXPECT_EQ(client.status().label(), c.label);
    }
    // The count covers all the cases: each was refused before a token was asked for.
    EXPECT_EQ(ttyd->server().hitCount("/token"), 0);
}

TEST(RemoteTerminalClientKeys, InputClasses)
{
    // Enter is recognised by the line ending, so "a\r" counts as enter although it starts with a
    // letter. Both delete codes are a backspace, and ESC followed by "[" or "O" and a direction
    // letter is an arrow, while a lone ESC is "other". Empty input counts as printable.
    const QList<std::pair<QByteArray, QString>> cases{
        {"a\r", "enter"}, {"\n", "enter"}, {"\x7f", "backspace"}, {"\b", "backspace"}, {"\x1b[A", "arrow"},
        {"\x1bOB", "arrow"}, {"\x1b", "other"}, {"\t", "other"}, {"", "printable"}, {"hello", "printable"}};
    // A failing case is printed in hex, because most of these bytes cannot be seen in a log.
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(RemoteTerminalClient::inputClass(bytes), expected) << bytes.toHex().constData();
    EXPECT_EQ(RemoteTerminalClient::Status::reconnecting(2, "x").label(), "Reconnecting (2)… x");
}

} // namespace
} // namespace tolvane
