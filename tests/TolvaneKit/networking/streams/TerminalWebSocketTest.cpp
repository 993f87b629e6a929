/*
 * Drives a terminal's WebSocket client against a simulated home server and checks the handshake,
 * input queueing, reconnect backoff, URLs, telemetry and message size limit. A connection starts
 * with a token request, then the socket upgrade, then a text handshake, a resize frame and any
 * queued input, so tests count token requests to tell whether a retry took place. The fixture
 * collects what the server received in `sockets` and what the client emitted in `events`, one
 * entry per connection and per event, in order. Reconnect delays run on a manual clock: a test
 * must first see the drop, then advance the clock, then wait for the new connection.
 */
#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/streams/TerminalWebSocket.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/streams/TtydProtocol.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RequestRecords.h"
#include "tests/support/RunTask.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWebSockets/QWebSocket>

namespace tolvane {
namespace {

// The "mac" segment has to match the MachineID the fixture gives its terminal, since the machine
// becomes part of the request path.
const QString kTokenPath = QStringLiteral("/t/home/mac/token");
const QString kSocketPath = QStringLiteral("/t/home/mac/ws");

/// A terminal whose frame writes fail on demand.
class FlakyTerminal : public TerminalWebSocket {
public:
    using TerminalWebSocket::TerminalWebSocket;
    // Holds whole encoded frames, so key b is listed as "0b" and not "b". An entry keeps failing
    // until it is removed, so tests clear the set before the reconnect that should deliver the
    // frame.
    QSet<QByteArray> failing;

protected:
    bool writeFrame(QWebSocket* socket, const QByteArray& payload) override
    {
        // Returning before the base call means the server gets nothing of this frame while the
        // socket itself stays healthy; any closing that follows is the terminal's own reaction to
        // the false result.
        if (failing.contains(payload)) return false;
        return TerminalWebSocket::writeFrame(socket, payload);
    }
};

/// What the server side of one terminal socket received, in order.
struct ServerSocket {
    // Becomes null once the server's QWebSocket is deleted, which lets a test see that a
    // connection is really gone. Check it before use after a drop.
    QPointer<QWebSocket> socket;
    homesim::SimRequest upgrade;
    // The prefix keeps the text handshake apart from binary frames. Input frames begin with '0',
    // so a filter on that character skips handshakes.
    QList<QByteArray> messages; // text messages prefixed with "T:"
};

// Real sockets with hand-driven time. Entries in `sockets` stay after their connection ends, so
// sockets[0] is the first connection of the test and sockets[1] the one after the first reconnect.
class TerminalWebSocketTest : public test::HomesimTest {
protected:
    // The routes are in place before the terminal exists, and the session is created before the
    // terminal because the API client gets a raw pointer to it.
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        server().setWebSocketSubprotocol(QStringLiteral("tty"));
        server().routeJson("GET", kTokenPath, QJsonObject{{"token", "tok"}});
        server().webSocketRoute(kSocketPath, [this](QWebSocket* socket, const homesim::SimRequest& request) {
            // Both message handlers capture the shared pointer by value, so the record stays valid
            // for them independently of the fixture's list.
            auto entry = std::make_shared<ServerSocket>();
            entry->socket = socket;
            entry->upgrade = request;
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [entry](const QString& text) { entry->messages << "T:" + text.toUtf8(); });
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                             [entry](const QByteArray& bytes) { entry->messages << bytes; });
            sockets << entry;
        });
        session = std::make_unique<URLSession>();
        // The session name "s 1" contains a space on purpose: it must appear as s%201 in the URL
        // but unescaped in keys and telemetry.
        terminal = std::make_unique<FlakyTerminal>(
            APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), session.get(), nullptr, false), CLIKind("claude"),
            QStringLiteral("s 1"), MachineID("mac"), &clock);
        QObject::connect(terminal.get(), &TerminalWebSocket::terminalEvent, terminal.get(),
                         [this](const TerminalWebSocket::Event& event) { events << event; });
        terminal->setRecorder(&recorder);
    }
    void TearDown() override
    {
        // Reverse order of creation: the terminal's API client still points at the session, so the
        // terminal goes first. Both are gone before the base fixture tears down.
        terminal.reset();
        session.reset();
        test::HomesimTest::TearDown();
    }

    // Compares whole event values, so Reconnecting{1} and Reconnecting{2} are counted separately.
    int count(const TerminalWebSocket::Event& wanted) const { return int(events.count(wanted)); }
    // `times` is the total since the start of the test, not the number of new connections. The
    // isConnected() check matters as well, because a Connected event can be followed at once by a
    // failed flush that ends the socket again.
    bool waitConnected(int times)
    {
        return test::waitUntil([&] { return count(TerminalWebSocket::Connected{}) >= times && terminal->isConnected(); });
    }
    /// Closes the server side of the newest socket and waits for the client to notice.
    void dropSocket(int reconnectAttempt)
    {
        // Counted before closing, since the same attempt number comes back after each successful
        // handshake: a second drop in a test reports Reconnecting{1} again, and the count must go
        // from 1 to 2.
        const int before = count(TerminalWebSocket::Reconnecting{reconnectAttempt});
        sockets.last()->socket->close();
        // A failed ASSERT here returns from this helper but not from the calling test, which then
        // carries on.
        ASSERT_TRUE(test::waitUntil(
            [&] { return count(TerminalWebSocket::Reconnecting{reconnectAttempt}) == before + 1; }));
        EXPECT_FALSE(terminal->isConnected());
    }

    // Keeps the order of recent(); the telemetry test relies on index 0 being the oldest event of
    // that kind.
    QList<InteractionEvent> recorded(InteractionKind kind) const
    {
        QList<InteractionEvent> out;
        for (const auto& e : recorder.recent())
            if (e.kind == kind) out << e;
        return out;
    }

    // Drives the terminal's reconnect delays and its echo timing.
    ManualClock clock;
    // The order of these members matters, as C++ constructs them as declared: settings needs the
    // directory's path, prefs points at settings, and the recorder points at prefs and
    // recorderClock. Destruction runs the other way round.
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock recorderClock; // its own, so the rate window never fills with the terminal's clock
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &recorderClock};
    std::unique_ptr<URLSession> session;
    std::unique_ptr<FlakyTerminal> terminal;
    QList<std::shared_ptr<ServerSocket>> sockets;
    QList<TerminalWebSocket::Event> events;
};

TEST_F(TerminalWebSocketTest, OpensWithTokenHandshakeResizeThenQueuedInput)
{
    // Input sent before open() is queued. Text and raw bytes share one queue and get the same "0"
    // prefix, so they must arrive in the order of these two calls.
    terminal->send(QStringLiteral("ab"));
    terminal->send(QByteArray("\x1b[A"));
    terminal->resize(100, 30); // not connected: only remembered
    terminal->open(120, 40);
    ASSERT_TRUE(waitConnected(1));
    // Four messages: the handshake, the resize and the two queued inputs.
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 1 && sockets[0]->messages.size() == 4; }));

    const auto tokenRequests = server().requestsTo(kTokenPath);
    ASSERT_EQ(tokenRequests.size(), 1);
    EXPECT_EQ(tokenRequests[0].header("cookie"), "cli_session=c00kie");
    const auto& upgrade = sockets[0]->upgrade;
    // The CLI kind and session travel as two parameters with the same name, so their order carries
    // the meaning.
    EXPECT_EQ(upgrade.rawPathAndQuery, "/t/home/mac/ws?arg=claude&arg=s%201");
    EXPECT_EQ(upgrade.header("cookie"), "cli_session=c00kie");
    EXPECT_TRUE(upgrade.header("sec-websocket-protocol").contains("tty"));

    const auto& messages = sockets[0]->messages;
    ASSERT_TRUE(messages[0].startsWith("T:"));
    // mid(2) removes the "T:" that the fixture put in front of text messages. The size is 120 by
    // 40 because open() came after resize(100, 30) and replaced the remembered size.
    const QJsonObject handshake = QJsonDocument::fromJson(messages[0].mid(2)).object();
    EXPECT_EQ(handshake.value("AuthToken").toString(), "tok");
    EXPECT_EQ(handshake.value("columns").toInt(), 120);
    EXPECT_EQ(handshake.value("rows").toInt(), 40);
    EXPECT_EQ(messages[1], TtydProtocol::encodeResize(120, 40));
    EXPECT_EQ(messages[2], "0ab");
    EXPECT_EQ(messages[3], QByteArray("0\x1b[A"));
    EXPECT_EQ(terminal->pendingCount(), 0);

    sockets[0]->socket->sendBinaryMessage("0hello");
    sockets[0]->socket->sendBinaryMessage("1My title");
    // A text message and a binary frame with an unknown first byte must produce no event.
    sockets[0]->socket->sendTextMessage("ignored");
    sockets[0]->socket->sendBinaryMessage("9unknown");
    // An empty output frame still yields an event. It also serves as an end marker: messages
    // arrive in order, so once its Output is there, the two ignored messages before it have been
    // processed.
    sockets[0]->socket->sendBinaryMessage("0");
    ASSERT_TRUE(test::waitUntil([&] { return events.size() >= 4; }));
    const QList<TerminalWebSocket::Event> expected = {
        TerminalWebSocket::Connected{}, TerminalWebSocket::Output{"hello"}, TerminalWebSocket::Title{"My title"},
        TerminalWebSocket::Output{""}};
    EXPECT_EQ(events, expected);
}

TEST_F(TerminalWebSocketTest, ReconnectDelaysGrowToTheCapAndResetAfterAGoodHandshake)
{
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    // Seven failures cover retries one to seven; the eighth gets the normal token route again.
    server().script("GET", kTokenPath, homesim::SimResponse::error(500, "down"), 7);
    dropSocket(1);

    // Attempt n waits n times 1800 ms, capped at 10000. The fifth gives 9000, while the sixth
    // would give 10800 and is therefore cut to 10000.
    const QList<qint64> delays = {1800, 3600, 5400, 7200, 9000, 10000, 10000, 10000};
    for (int i = 0; i < delays.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Taken afresh in each round, as the total already includes the first connection and the
        // earlier retries.
        const int hits = server().hitCount(kTokenPath);
        // Stops one millisecond short of the delay, so that together with the advance(1) below the
        // exact delay is pinned: at 1799 ms no request, at 1800 ms one.
        clock.advance(delays[i] - 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(server().hitCount(kTokenPath), hits) << "reconnected too early";
        clock.advance(1);
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(kTokenPath) == hits + 1; }));
        // Retry i + 1 has just failed, so the terminal announces attempt i + 2; after the first
        // failure that is Reconnecting{2}. Waiting for it keeps the next advance from running
        // ahead of the new delay. The last round succeeds and has no such event.
        if (i + 1 < delays.size()) {
            ASSERT_TRUE(test::waitUntil([&] { return count(TerminalWebSocket::Reconnecting{i + 2}) == 1; }));
        }
    }
    ASSERT_TRUE(waitConnected(2)); // the eighth token request succeeds
    EXPECT_EQ(terminal->attempt(), 0);

    // After a good handshake the count starts over: attempt 1 with 1800 ms, not a ninth attempt at
    // the cap.
    dropSocket(1);
    EXPECT_EQ(count(TerminalWebSocket::Reconnecting{1}), 2);
    const int hits = server().hitCount(kTokenPath);
    clock.advance(1799);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kTokenPath), hits);
    clock.advance(1);
    ASSERT_TRUE(waitConnected(3));
}

TEST_F(TerminalWebSocketTest, SignedOutTokenStopsWithoutRetrying)
{
    server().script("GET", kTokenPath, homesim::SimResponse::error(401, "unauthorized"), -1);
    QStringList failures;
    TerminalWebSocket::TraceHooks hooks;
    // The key joins machine, CLI kind and session with '|', and a space separates it from the
    // error in the collected string.
    hooks.fail = [&](const QString& key, const QString& error) { failures << key + " " + error; };
    terminal->setTraceHooks(hooks);
    terminal->open(80, 24);
    ASSERT_TRUE(test::waitUntil([&] { return count(TerminalWebSocket::NeedsSignIn{}) == 1; }));
    EXPECT_EQ(failures, QStringList{"mac|claude|s 1 sign-in required"});
    // No sleeper on the clock means no retry is scheduled. Advancing by 60 s, six times the
    // longest delay, confirms it from the server's side.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    clock.advance(60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kTokenPath), 1);
    EXPECT_EQ(count(TerminalWebSocket::Reconnecting{1}), 0);
}

TEST_F(TerminalWebSocketTest, InputWhileDownIsBoundedAndFollowsTheResize)
{
    // Pairs of attempt number and backoff in milliseconds, as handed to the trace hook.
    QList<std::pair<int, double>> attempts;
    TerminalWebSocket::TraceHooks hooks;
    hooks.reconnectAttempt = [&](const QString&, const ConnectionTrace::Target& target, const QString&, int attempt,
                                 double backoffMs) {
        EXPECT_EQ(target, (ConnectionTrace::Target{"mac", "claude"}));
        attempts << std::pair{attempt, backoffMs};
    };
    terminal->setTraceHooks(hooks);
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    dropSocket(1);
    EXPECT_EQ(attempts, (QList<std::pair<int, double>>{{1, 1800.0}}));

    // One more than the queue holds. The newest input is the one refused: k0 to k255 stay and k256
    // is lost, as the loop over the received messages shows.
    for (int i = 0; i < 257; ++i) terminal->send(QStringLiteral("k%1").arg(i));
    EXPECT_EQ(terminal->pendingCount(), 256);
    // A resize while down sends nothing by itself, but the next connection must use the new size
    // in both its handshake and its resize frame, ahead of the queued keys.
    terminal->resize(90, 33);
    clock.advance(1800);
    ASSERT_TRUE(waitConnected(2));
    // Handshake and resize, then the 256 queued inputs.
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 2 && sockets[1]->messages.size() == 2 + 256; }));
    const auto& messages = sockets[1]->messages;
    EXPECT_TRUE(messages[0].contains("\"columns\":90"));
    EXPECT_EQ(messages[1], TtydProtocol::encodeResize(90, 33));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(messages[2 + i], "0k" + QByteArray::number(i));
    EXPECT_EQ(terminal->pendingCount(), 0);
}

TEST_F(TerminalWebSocketTest, DisconnectClosesDropsQueuedInputAndStopsRetrying)
{
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    dropSocket(1);
    terminal->send(QStringLiteral("secret"));
    EXPECT_EQ(terminal->pendingCount(), 1);
    // Called while a reconnect is waiting, so it has to cancel that wait as well as empty the
    // queue. The hit count of 1 below is the token request of the first connection.
    terminal->close();
    EXPECT_EQ(events.last(), TerminalWebSocket::Event(TerminalWebSocket::Closed{"disconnected"}));
    EXPECT_EQ(terminal->pendingCount(), 0);
    clock.advance(60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kTokenPath), 1);

    // A new connect works again; an open socket is closed before the next one.
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(2));
    // Opening while connected replaces the socket. The server may notice the old one closing later
    // than the client sees the new one, hence the wait for a single open socket.
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(3));
    ASSERT_TRUE(test::waitUntil([&] { return server().openWebSockets(kSocketPath).size() == 1; }));
    terminal->close();
    EXPECT_TRUE(test::waitUntil([&] { return server().openWebSockets(kSocketPath).isEmpty(); }));
}

// An Enter anywhere decides the class, even among printable text ("ls\nx"). Tab and non-ASCII
// UTF-8 count as printable; a lone escape, an unlisted escape sequence, a control character and
// empty input fall to "other".
TEST(TerminalWebSocketRules, KeyClasses)
{
    const QList<std::pair<QByteArray, QString>> cases = {
        {"\r", "enter"},          {"ls\nx", "enter"},    {"\x7f", "backspace"}, {"\x08", "backspace"},
        {"\x1b[C", "arrow"},      {"\x1b", "other"},     {"\t", "printable"},   {"h\xc3\xa9", "printable"},
        {"", "other"},            {"\x1b[E", "other"},   {"\x03", "other"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(TerminalWebSocket::keyClass(bytes), expected) << bytes.toHex().constData();
}

// A base with http gives ws, and the other schemes tested, even ftp, give wss. The base's path and
// query are dropped, a missing machine leaves out the /home/ part, and a slash in a machine name
// is escaped so that it stays one path segment.
TEST(TerminalWebSocketRules, SocketURLs)
{
    const struct {
        const char* base;
        std::optional<MachineID> machine;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:8080", MachineID("mac"), "ws://127.0.0.1:8080/t/home/mac/ws?arg=claude&arg=s%201"},
        {"https://home.example.org/app?x=1", std::nullopt, "wss://home.example.org/t/ws?arg=claude&arg=s%201"},
        {"HTTPS://home.example.org", MachineID("a/b"), "wss://home.example.org/t/home/a%2Fb/ws?arg=claude&arg=s%201"},
        {"ftp://home.example.org", std::nullopt, "wss://home.example.org/t/ws?arg=claude&arg=s%201"},
    };
    for (const auto& c : cases) {
        const auto url = TerminalWebSocket::socketURL(QUrl(c.base), c.machine, CLIKind("claude"), "s 1");
        ASSERT_TRUE(url) << c.base;
        // FullyEncoded keeps the escapes visible; Qt's default form would show the %20 as a space.
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), c.expected);
    }
}

TEST_F(TerminalWebSocketTest, TelemetryFollowsTheTerminalWithoutItsInput)
{
    // Starts capturing before open(), so the check at the end covers the log lines of the whole
    // connection.
    Log::Capture log;
    terminal->open(80, 24);
    // Screen and session are set by open() itself, before there is a connection; the socket flag
    // follows once it is connected.
    EXPECT_EQ(recorder.signature().screen, "terminal");
    EXPECT_EQ(recorder.signature().activeSession, "s 1");
    ASSERT_TRUE(waitConnected(1));
    EXPECT_TRUE(recorder.signature().terminalSocketOpen);

    terminal->send(QStringLiteral("hunter2\r"));
    // Waiting for the input to reach the server ensures that it was sent before the clock moves,
    // so the measured echo time is exactly 120 ms.
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 1 && sockets[0]->messages.size() == 3; }));
    clock.advance(120); // the echo is timed on the terminal's clock
    sockets[0]->socket->sendBinaryMessage("0hunter2\r\n");
    ASSERT_TRUE(test::waitUntil([&] { return recorded(InteractionKind::termEcho).size() == 1; }));
    const InteractionEvent echo = recorded(InteractionKind::termEcho)[0];
    EXPECT_EQ(echo.outcome, InteractionOutcome::responded);
    EXPECT_EQ(echo.detail, (InteractionDetail{{"state", "output"}, {"durationMs", InteractionDetailValue::integer(120)}}));

    const auto inputs = recorded(InteractionKind::termInput);
    ASSERT_EQ(inputs.size(), 1);
    // Eight bytes are the seven of the text plus the carriage return; the frame's "0" prefix is
    // not counted. One send() makes one record, whatever its length.
    EXPECT_EQ(inputs[0].detail, (InteractionDetail{{"bytes", InteractionDetailValue::integer(8)}, {"keyClass", "enter"}}));

    // An Enter that sees no output ends as "no_output" after 3 s; disconnect cancels pending ones.
    terminal->send(QByteArray("\r"));
    clock.advance(3000);
    ASSERT_TRUE(test::waitUntil([&] { return recorded(InteractionKind::termEcho).size() == 2; }));
    EXPECT_EQ(recorded(InteractionKind::termEcho)[1].detail.value().value("state"), InteractionDetailValue("no_output"));
    // This Enter is still waiting for output when close() comes. Without the cancelling, the next
    // 3 s would add a third echo event.
    terminal->send(QByteArray("\n"));
    terminal->close();
    clock.advance(3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorded(InteractionKind::termEcho).size(), 2);

    const auto socketEvents = recorded(InteractionKind::socket);
    ASSERT_EQ(socketEvents.size(), 2);
    EXPECT_EQ(socketEvents[0].detail.value().value("state"), InteractionDetailValue("open"));
    EXPECT_EQ(socketEvents[1].detail.value().value("state"), InteractionDetailValue("close"));
    EXPECT_FALSE(recorder.signature().terminalSocketOpen);
    EXPECT_EQ(recorder.signature().screen, "other"); // the terminal still owned the location
    EXPECT_FALSE(recorder.activeSession());

    // Searches the serialized events rather than single fields, so input text is found wherever in
    // a record it might end up.
    for (const auto& e : recorder.recent())
        EXPECT_FALSE(QJsonDocument(e.toJson()).toJson().contains("hunter2")) << "recorded input text";
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("hunter2")) << line.toStdString();
}

TEST_F(TerminalWebSocketTest, DisconnectLeavesAnotherOwnersLocationAlone)
{
    terminal->open(80, 24);
    // Another screen takes over the location while the terminal is open. close() must then leave
    // both the screen and the active session as they are, though the session is still the
    // terminal's.
    recorder.setScreen(QStringLiteral("chat"));
    terminal->close();
    EXPECT_EQ(recorder.signature().screen, "chat");
    EXPECT_EQ(recorder.signature().activeSession, "s 1");
}

TEST_F(TerminalWebSocketTest, ImmediateSendNeedsThisSessionConnected)
{
    const SessionConversationTarget mine{"mac", "claude", "s 1"};
    // Turns the outcome into a string so the cases compare in one line. The inner lambda is a
    // coroutine that uses its captures by reference; its closure is a temporary that lives until
    // runTask has returned the result.
    auto attempt = [&](SessionConversationTarget target) {
        return test::runTask([&]() -> QCoro::Task<QString> {
            try {
                auto task = terminal->sendImmediate(QStringLiteral("@file.png"), target);
                co_await std::move(task);
                co_return QStringLiteral("sent");
            } catch (const TerminalAttachmentError& e) {
                co_return e.errorDescription();
            } catch (...) {
                co_return QStringLiteral("other error");
            }
        }());
    };
    const QString unavailable = TerminalAttachmentError::unavailable().errorDescription();
    EXPECT_EQ(attempt(mine), unavailable); // not connected
    // Unlike send(), an immediate send that is refused leaves nothing in the queue for a later
    // connection.
    EXPECT_EQ(terminal->pendingCount(), 0);

    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    // Each of the three targets differs from this terminal in one field: CLI kind, session, then
    // machine. A single mismatch is enough for refusal, even while connected.
    EXPECT_EQ(attempt({"mac", "codex", "s 1"}), unavailable);
    EXPECT_EQ(attempt({"mac", "claude", "s 2"}), unavailable);
    EXPECT_EQ(attempt({"server", "claude", "s 1"}), unavailable);
    // A successful immediate send must change the input generation, so a holder of the old value
    // can tell that input has gone in since.
    const QUuid before = terminal->inputGeneration();
    EXPECT_EQ(attempt(mine), "sent");
    EXPECT_NE(terminal->inputGeneration(), before);
    // Exactly three messages, handshake, resize and this input, also show that the refused
    // attempts wrote nothing.
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 1 && sockets[0]->messages.size() == 3; }));
    EXPECT_EQ(sockets[0]->messages[2], "0@file.png");

    // A failed write is the caller's error; nothing is queued, nothing reconnects.
    terminal->failing.insert("0again");
    // A write failure surfaces as URLError, a different type from the TerminalAttachmentError of a
    // refused target, so callers can tell the two apart.
    auto failed = test::runTask([&]() -> QCoro::Task<bool> {
        try {
            auto task = terminal->sendImmediate(QStringLiteral("again"), mine);
            co_await std::move(task);
            co_return false;
        } catch (const URLError&) {
            co_return true;
        }
    }());
    EXPECT_TRUE(failed);
    EXPECT_EQ(terminal->pendingCount(), 0);
    EXPECT_TRUE(terminal->isConnected());
    EXPECT_EQ(count(TerminalWebSocket::Reconnecting{1}), 0);

    // The home server's own terminal answers to the "server" machine.
    FlakyTerminal home(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), session.get(), nullptr, false),
                       CLIKind("claude"), QStringLiteral("s 1"), std::nullopt, &clock);
    home.setRecorder(nullptr);
    EXPECT_EQ(home.connectionKey(), "server|claude|s 1");
}

TEST_F(TerminalWebSocketTest, FramesThatFailToSendGoBackAsOneBlockInOrder)
{
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    dropSocket(1);
    for (int i = 0; i < 5; ++i) terminal->send(QStringLiteral("k%1").arg(i));
    // Fails the third of five queued frames, so the flush has both sent and unsent frames to keep
    // apart.
    terminal->failing.insert("0k2");
    clock.advance(1800);
    // waitConnected() would time out here: Connected is emitted for this socket, but the failed
    // flush leaves the terminal disconnected.
    ASSERT_TRUE(test::waitUntil([&] { return count(TerminalWebSocket::Connected{}) == 2; }));
    // The flush stopped at k2: that socket is ended, k2, k3, k4 wait at the
    // front in order, and a reconnect is on its way.
    EXPECT_FALSE(terminal->isConnected());
    EXPECT_EQ(terminal->pendingFrames(), (QList<QByteArray>{"0k2", "0k3", "0k4"}));
    // One from dropSocket() and one from the failed flush. The second is attempt 1 again because
    // the handshake in between succeeded.
    EXPECT_EQ(count(TerminalWebSocket::Reconnecting{1}), 2);
    // Handshake, resize, k0 and k1: frames written before the failure still reach the server and
    // must not be queued again.
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 2 && sockets[1]->messages.size() == 4; }));
    EXPECT_EQ(sockets[1]->messages.mid(2), (QList<QByteArray>{"0k0", "0k1"}));

    // Typed while down: queued behind the failed block, never ahead of it.
    terminal->send(QStringLiteral("k5"));
    EXPECT_EQ(terminal->pendingFrames(), (QList<QByteArray>{"0k2", "0k3", "0k4", "0k5"}));

    terminal->failing.clear();
    clock.advance(1800);
    ASSERT_TRUE(waitConnected(3));
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 3 && sockets[2]->messages.size() == 6; }));
    EXPECT_EQ(sockets[2]->messages.mid(2), (QList<QByteArray>{"0k2", "0k3", "0k4", "0k5"}));
    EXPECT_EQ(terminal->pendingCount(), 0);
}

// Keys a, b, c wait while the socket is down; on the next socket the second
// write fails. Nothing typed later (d, e) goes out before them: the failure
// ends that socket, and after the reconnect the terminal has received every
// key exactly once, in the order typed.
TEST_F(TerminalWebSocketTest, AFailedSendKeepsTheOrderOfEveryKey)
{
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    dropSocket(1);
    for (const char* key : {"a", "b", "c"}) terminal->send(QString::fromLatin1(key));
    terminal->failing.insert("0b");
    clock.advance(1800);
    ASSERT_TRUE(test::waitUntil([&] { return count(TerminalWebSocket::Connected{}) == 2; }));
    terminal->send(QStringLiteral("d"));
    terminal->send(QStringLiteral("e"));
    EXPECT_FALSE(terminal->isConnected());
    // "0a" is absent because it was written before the failure; d and e join behind the frames
    // that were put back.
    EXPECT_EQ(terminal->pendingFrames(), (QList<QByteArray>{"0b", "0c", "0d", "0e"}));

    terminal->failing.clear();
    // The longest reconnect delay, enough for whichever attempt is pending.
    clock.advance(10'000);
    ASSERT_TRUE(waitConnected(3));
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 3 && sockets[2]->messages.size() == 2 + 4; }));
    // Gathers input over all three connections, so a key that was lost, sent twice or moved across
    // a reconnect shows up in the comparison. Only input frames start with '0' here.
    QList<QByteArray> received;
    for (const auto& socket : sockets)
        for (const QByteArray& m : socket->messages)
            if (m.startsWith('0')) received << m;
    EXPECT_EQ(received, (QList<QByteArray>{"0a", "0b", "0c", "0d", "0e"}));
}

// A live write that fails on an open socket ends that socket (no second
// write goes to it) and the key goes out after the reconnect.
TEST_F(TerminalWebSocketTest, AFailedLiveSendEndsTheSocketAndReconnects)
{
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    terminal->failing.insert("0x");
    terminal->send(QStringLiteral("x"));
    // Checked without waiting: the failed write must end the connection within send() itself, so
    // that a key typed right after it is queued and cannot overtake x.
    EXPECT_FALSE(terminal->isConnected());
    EXPECT_EQ(count(TerminalWebSocket::Reconnecting{1}), 1);
    // Waits until the server's socket object is deleted, since the client's own state does not
    // prove that the connection was closed.
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 1 && !sockets[0]->socket; }))
        << "the socket of the failed write stays open";
    terminal->failing.clear();
    terminal->send(QStringLiteral("y"));
    clock.advance(1800);
    ASSERT_TRUE(waitConnected(2));
    ASSERT_TRUE(test::waitUntil([&] { return sockets.size() == 2 && sockets[1]->messages.size() == 2 + 2; }));
    EXPECT_EQ(sockets[1]->messages.mid(2), (QList<QByteArray>{"0x", "0y"}));
}

// The token comes through the API client: a final "/login" is signed out,
// runs the client's sign-out step, asks for sign-in and stops; the token
// request is recorded like every other client request.
TEST_F(TerminalWebSocketTest, TokenRedirectedToLoginSignsOutAndStops)
{
    server().script("GET", kTokenPath, homesim::SimResponse::redirect(QStringLiteral("/login")), -1);
    // The redirect thus ends at a page that loads normally, so the signed-out state has to be
    // recognized from where the request ended up and not from a failed request.
    server().route("GET", "/login", [](const auto&) { return homesim::SimResponse::html("<html>sign in</html>"); });
    // A separate auth object and session, so that signOuts counts this terminal's sign-outs alone.
    // The session is declared before the terminal that uses it and is destroyed after it.
    auto auth = std::make_shared<test::CookieAuth>();
    URLSession own;
    TerminalWebSocket signedOut(APIClient(baseUrl(), auth, &own, nullptr, false), CLIKind("claude"), QStringLiteral("s 1"),
                                MachineID("mac"), &clock);
    QList<TerminalWebSocket::Event> seen;
    QObject::connect(&signedOut, &TerminalWebSocket::terminalEvent, &signedOut,
                     [&](const TerminalWebSocket::Event& event) { seen << event; });

    signedOut.open(80, 24);
    ASSERT_TRUE(test::waitUntil([&] { return seen.contains(TerminalWebSocket::Event(TerminalWebSocket::NeedsSignIn{})); }));
    EXPECT_EQ(auth->signOuts, 1);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    clock.advance(60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(server().hitCount(kTokenPath), 1);
    EXPECT_FALSE(seen.contains(TerminalWebSocket::Event(TerminalWebSocket::Reconnecting{1})));
    EXPECT_EQ(test::newestRequestPath(), kTokenPath); // recorded like every client request
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

// Output messages up to the limit arrive whole; one past it, whether it comes
// in many frames or as one huge frame, closes that socket without being
// handed on, and the terminal reconnects as after any drop.
TEST_F(TerminalWebSocketTest, AMessagePastTheLimitClosesTheSocketAndReconnects)
{
    const qint64 limit = TerminalWebSocket::maxMessageBytes;
    // Guards the constant itself: raising the limit above 16 MiB fails here, before large messages
    // are built.
    ASSERT_LE(limit, 16 * 1024 * 1024);
    struct Case {
        const char* name;
        quint64 frameBytes; // the server's outgoing frame size
    };
    // With 512 KiB frames a large message arrives in pieces and the limit must apply to their sum.
    // A frame size of twice the limit lets even the oversized message travel as one frame.
    const Case cases[] = {{"many frames", 512 * 1024}, {"one frame", quint64(limit) * 2}};
    terminal->open(80, 24);
    ASSERT_TRUE(waitConnected(1));
    int drops = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fetched anew for each case because the previous one ended its socket. The name hides the
        // fixture's server() inside this loop.
        QWebSocket* server = sockets.last()->socket;
        ASSERT_TRUE(server);
        server->setOutgoingFrameSize(c.frameBytes);
        // The type byte counts towards the limit: "0" plus limit - 1 bytes is exactly the limit,
        // and the Output then carries limit - 1 bytes.
        const QByteArray atLimit = "0" + QByteArray(limit - 1, 'a');
        server->sendBinaryMessage(atLimit);
        ASSERT_TRUE(test::waitUntil([&] {
            return !events.isEmpty() && std::holds_alternative<TerminalWebSocket::Output>(events.last());
        }));
        EXPECT_EQ(std::get<TerminalWebSocket::Output>(events.last()).bytes.size(), limit - 1);

        // Marks where the events of the oversized message begin, so the valid Output just received
        // is not taken for a leak of it.
        const qsizetype before = events.size();
        // One byte over the limit, counting the "0".
        server->sendBinaryMessage("0" + QByteArray(limit, 'b'));
        ++drops;
        // Each case reconnects successfully before the next, so every drop is reported as attempt
        // 1 and the count equals the number of drops.
        ASSERT_TRUE(test::waitUntil([&] { return count(TerminalWebSocket::Reconnecting{1}) == drops; }));
        EXPECT_FALSE(terminal->isConnected());
        for (qsizetype i = before; i < events.size(); ++i)
            EXPECT_FALSE(std::holds_alternative<TerminalWebSocket::Output>(events[i])) << "an oversized message was handed on";
        // The first attempt waits a single step, so this advance is enough to start the reconnect.
        clock.advance(TerminalWebSocket::reconnectStepMs);
        ASSERT_TRUE(waitConnected(drops + 1));
    }
}

} // namespace
} // namespace tolvane
