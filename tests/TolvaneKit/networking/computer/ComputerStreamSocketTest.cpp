// The socket half of a Computer slot's screen stream against the stand-in
// server: where it opens, what it hands up, how it waits after failures (on
// a manual clock) and the input frames it sends.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/computer/ComputerStreamSocket.h"
#include "homesim/demo/ComputerDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebSockets/QWebSocket>

#include <stdexcept>

namespace tolvane {
namespace {

// Opens the stream against the fixture's server and watches both ends: the sockets the server
// accepted and the state the stream reports. A test sets up the route first, by acceptSockets(),
// refuseSockets() or the demo, and then calls connectTo(). Two kinds of time run side by side:
// reconnect waits follow the manual clock and move when a test advances it, while signing and
// socket traffic take real time and are waited for. The two providers below stand in for slow
// signing and for signing bound to one origin.
const QString kComputerStreamPath = QStringLiteral("/api/home/computer/stream");

/// Signs like the test cookie, 50 ms later (an authorisation still running).
class ComputerSlowAuth final : public AuthProvider {
public:
    // The delay is real time, not the manual clock. The timer lives in the coroutine's frame, so
    // it survives the wait, and the request is the coroutine's own copy.
    QCoro::Task<URLRequest> authorize(URLRequest request) const override
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        co_await qCoro(timer).waitForTimeout();
        setSessionCookie(request, QStringLiteral("c00kie"));
        co_return request;
    }
    QCoro::Task<void> signOut() const override { co_return; }
};

/// Signs only requests of the server's own web origin, with "Origin", as the desktop's provider does.
class ComputerOriginAuth final : public AuthProvider {
public:
    explicit ComputerOriginAuth(QUrl base) : m_base(std::move(base)) {}
    QCoro::Task<URLRequest> authorize(URLRequest request) const override
    {
        if (request.url.scheme() != m_base.scheme() || request.url.host() != m_base.host() || request.url.port() != m_base.port())
            throw std::runtime_error("another origin");
        setSessionCookie(request, QStringLiteral("c00kie"));
        request.setHeader("Origin", (m_base.scheme() + QStringLiteral("://") + m_base.authority()).toUtf8());
        co_return request;
    }
    QCoro::Task<void> signOut() const override { co_return; }

private:
    QUrl m_base;
};

// Both lists are filled together, so an entry of "openings" belongs to the socket at the same
// index in "accepted". The streams are locals of the tests and end before these members do.
class ComputerStreamSocketTest : public test::HomesimTest {
protected:
    /// Every socket the server accepts, with its opening request.
    void acceptSockets()
    {
        server().webSocketRoute(kComputerStreamPath, [this](QWebSocket* socket, const homesim::SimRequest& request) {
            accepted.append(socket);
            openings.append(request);
        });
    }
    /// The server closes every socket at once.
    void refuseSockets()
    {
        server().webSocketRoute(kComputerStreamPath, [this](QWebSocket* socket, const homesim::SimRequest&) {
            // Counted before the close, so a test can tell how many sockets reached the server
            // even while the stream has not yet noticed.
            ++refused;
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        });
    }
    std::shared_ptr<const AuthProvider> auth() const { return std::make_shared<test::CookieAuth>(); }

    // Streams hold its address, and their reconnect waits end when a test advances it.
    ManualClock clock;
    // The sockets are not owned here; a QPointer turns null when its socket is deleted instead of
    // dangling.
    QList<QPointer<QWebSocket>> accepted;
    QList<homesim::SimRequest> openings;
    int refused = 0;
};

// Needs no server and no fixture, because socketURL() is static and just builds an address.
TEST(ComputerStreamSocketURL, OnlyTheServersOwnOriginAndNeverPlainToAnotherHost)
{
    struct Case {
        const char* base;
        const char* socket; // nullptr: no socket
    };
    const QList<Case> cases{
        {"http://127.0.0.1:8787/base/path?q=1", "ws://127.0.0.1:8787/api/home/computer/stream?slot=2"},
        {"https://home.example.com:8443/app?x=y", "wss://home.example.com:8443/api/home/computer/stream?slot=2"},
        {"HTTPS://home.example.com", "wss://home.example.com/api/home/computer/stream?slot=2"},
        {"http://[::1]:9000", "ws://[::1]:9000/api/home/computer/stream?slot=2"},
        {"http://localhost:9000", "ws://localhost:9000/api/home/computer/stream?slot=2"},
        {"http://home.example.com", nullptr},
        {"ftp://home.example.com", nullptr},
        {"home.example.com", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = ComputerStreamSocket::socketURL(QUrl(QString::fromLatin1(c.base)), 2);
        if (c.socket) {
            ASSERT_TRUE(url) << c.base;
            EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(c.socket)) << c.base;
        } else {
            EXPECT_FALSE(url) << c.base;
        }
    }
}

TEST_F(ComputerStreamSocketTest, OpensAuthorisedAndHandsImageBytesUp)
{
    acceptSockets();
    ComputerStreamSocket stream(2, &clock);
    // A new stream already counts as connecting although it is not active yet.
    EXPECT_TRUE(stream.isConnecting());
    EXPECT_FALSE(stream.isActive());
    // Attached before the connection, so no frame can slip by.
    QSignalSpy frames(&stream, &ComputerStreamSocket::frameReceived);
    stream.connectTo(baseUrl(), auth());
    // Being in the list is not enough: the server's end must be connected before it can send.
    ASSERT_TRUE(test::waitUntil([&] { return accepted.size() == 1 && accepted.first()->state() == QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(openings.first().queryValue("slot"), "2");
    EXPECT_TRUE(openings.first().header("cookie").contains("cli_session=c00kie"));

    // Messages arrive in the order sent, so once the valid image at the end is seen, the odd ones
    // before it have been handled.
    accepted.first()->sendBinaryMessage(QByteArray("\x01", 1));          // the tag alone
    accepted.first()->sendBinaryMessage(QByteArray("\x02image", 6));     // another tag
    accepted.first()->sendTextMessage(QStringLiteral("not json"));
    // The number is no usable "url" and is passed over, but "controller" from the same message
    // still counts.
    accepted.first()->sendTextMessage(QStringLiteral(R"({"type": "page", "url": 7, "controller": "agent"})"));
    // With "editable" false the kind is dropped, so the expected event has none although "email"
    // was sent.
    accepted.first()->sendTextMessage(QStringLiteral(R"({"type": "focus", "editable": false, "kind": "email"})"));
    accepted.first()->sendBinaryMessage(QByteArray("\x01JPEGBYTES", 10));
    ASSERT_TRUE(test::waitUntil([&] { return frames.size() == 1; }));
    // The leading tag byte is taken off: ten bytes were sent and nine are handed up.
    EXPECT_EQ(frames.first().first().toByteArray(), "JPEGBYTES");
    // The two are the bare tag and the unknown tag; the unreadable text message is not counted.
    EXPECT_EQ(stream.framesIgnored(), 2);
    EXPECT_FALSE(stream.pageUrl());
    EXPECT_FALSE(stream.pageTitle());
    EXPECT_EQ(stream.controller(), "agent");
    EXPECT_EQ(stream.focusEvent(), (ComputerTypingFocusEvent{false, std::nullopt}));
    EXPECT_TRUE(stream.isConnecting()) << "only a shown image ends the connecting state";
    stream.imageShown();
    EXPECT_FALSE(stream.isConnecting());

    // disconnect keeps what was seen, and a stopped stream does not retry.
    stream.disconnectStream();
    EXPECT_FALSE(stream.isActive());
    // A stopped stream is not connecting, unlike one that has not been started.
    EXPECT_FALSE(stream.isConnecting());
    EXPECT_FALSE(stream.hasSocket());
    EXPECT_EQ(stream.controller(), "agent");
    stream.retry();
    EXPECT_FALSE(stream.hasSocket());
    // The server learns of the close a little later, so this has to wait.
    EXPECT_TRUE(test::waitUntil([&] { return server().openWebSockets(kComputerStreamPath).isEmpty(); }));
}

// The provider is asked for the page the socket upgrades from (http), so a
// provider that signs only the server's own web origin signs the socket too.
TEST_F(ComputerStreamSocketTest, TheSocketIsSignedAsAPageOfTheServersOrigin)
{
    acceptSockets();
    ComputerStreamSocket stream(1, &clock);
    stream.connectTo(baseUrl(), std::make_shared<ComputerOriginAuth>(baseUrl()));
    ASSERT_TRUE(test::waitUntil([&] { return accepted.size() == 1 && accepted.first()->state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(openings.first().header("cookie").contains("cli_session=c00kie"));
    EXPECT_EQ(QString::fromUtf8(openings.first().header("origin")), baseUrl().scheme() + "://" + baseUrl().authority());
    EXPECT_EQ(openings.first().queryValue("slot"), "1");
}

// A frame whose decode ends after its socket failed does not mark the stream connected again.
TEST_F(ComputerStreamSocketTest, AnImageShownAfterTheSocketFailedKeepsItConnecting)
{
    acceptSockets();
    ComputerStreamSocket stream(1, &clock);
    stream.connectTo(baseUrl(), auth());
    ASSERT_TRUE(test::waitUntil([&] { return accepted.size() == 1 && accepted.first()->state() == QAbstractSocket::ConnectedState; }));
    stream.imageShown();
    EXPECT_FALSE(stream.isConnecting());
    // The stream was shown as connected, so the change back to connecting can come from this close
    // alone.
    accepted.first()->close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(test::waitUntil([&] { return stream.isConnecting(); }));
    stream.imageShown();
    EXPECT_TRUE(stream.isConnecting()) << "the late frame says nothing of the dead socket";
    EXPECT_TRUE(stream.errorText().has_value());
    // The late image clears neither the error nor the waiting reconnect.
    EXPECT_TRUE(stream.hasPendingReconnect());
}

TEST_F(ComputerStreamSocketTest, AnOversizedMessageEndsTheSocketAndItReconnects)
{
    acceptSockets();
    ComputerStreamSocket stream(1, &clock);
    stream.connectTo(baseUrl(), auth());
    ASSERT_TRUE(test::waitUntil([&] { return accepted.size() == 1 && accepted.first()->state() == QAbstractSocket::ConnectedState; }));
    QSignalSpy frames(&stream, &ComputerStreamSocket::frameReceived);
    // The tag is valid, so the size is what ends the socket: 20 MiB of data and one byte more.
    accepted.first()->sendBinaryMessage(QByteArray(1, '\x01') + QByteArray(20 * 1024 * 1024, 'x'));
    // Moving that much data can take a while, hence the longer limit.
    ASSERT_TRUE(test::waitUntil([&] { return stream.hasPendingReconnect(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_TRUE(stream.errorText());
    // The first wait is 1000 ms, so this is just enough to open the second socket.
    clock.advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return accepted.size() == 2; }));
    EXPECT_EQ(stream.socketsOpened(), 2);
}

TEST_F(ComputerStreamSocketTest, FailuresWaitOneTwoFourThenEightSeconds)
{
    refuseSockets();
    ComputerStreamSocket stream(1, &clock);
    stream.connectTo(baseUrl(), auth());
    // The wait doubles from 1 s and stays at 8 s, which is why 8000 stands here twice.
    const QList<qint64> waits{1000, 2000, 4000, 8000, 8000};
    for (int i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        // Both conditions are needed: the server counts the socket before the stream sees it
        // close, and the clock may be advanced only once the wait has begun.
        ASSERT_TRUE(test::waitUntil([&] { return stream.hasPendingReconnect() && refused == i + 1; }));
        EXPECT_TRUE(stream.isConnecting());
        EXPECT_TRUE(stream.errorText());
        // Stops 1 ms short of the end. In the first round that is 999 ms with one socket opened,
        // and the next millisecond opens the second.
        clock.advance(waits.at(i) - 1);
        EXPECT_EQ(stream.socketsOpened(), i + 1) << "not before the wait is over";
        clock.advance(1);
        // Read with no event loop in between, so the socket is opened inside advance() itself.
        EXPECT_EQ(stream.socketsOpened(), i + 2);
    }

    // retry() while a reconnect waits opens at once, once, and resets the waits.
    ASSERT_TRUE(test::waitUntil([&] { return stream.hasPendingReconnect() && refused == 6; }));
    const int before = stream.socketsOpened();
    stream.retry();
    EXPECT_EQ(stream.socketsOpened(), before + 1);
    EXPECT_FALSE(stream.hasPendingReconnect());
    // Longer than the longest wait of 8 s, so an old wait still alive would open a socket here.
    // The new socket cannot have failed yet, as no events were handled since retry().
    clock.advance(10'000);
    EXPECT_EQ(stream.socketsOpened(), before + 1) << "the cancelled wait opens nothing";
    ASSERT_TRUE(test::waitUntil([&] { return stream.hasPendingReconnect(); }));
    // After the reset the failure takes the 1 s wait, which leaves 2000 as the next; without it
    // the value would have stayed at 8000.
    EXPECT_EQ(stream.nextBackoffMs(), 2000) << "the failure after a retry waited 1 s";
}

TEST_F(ComputerStreamSocketTest, ASecondConnectLeavesOneSocket)
{
    acceptSockets();
    ComputerStreamSocket stream(1, &clock);
    const auto slow = std::make_shared<ComputerSlowAuth>();
    stream.connectTo(baseUrl(), slow);
    stream.connectTo(baseUrl(), slow); // the first is still being authorised
    ASSERT_TRUE(test::waitUntil([&] { return accepted.size() >= 1; }));
    // Well past the 50 ms of signing, so a second socket from the first call would have shown up
    // by now.
    QTest::qWait(200);
    EXPECT_EQ(stream.socketsOpened(), 1);
    EXPECT_EQ(server().openWebSockets(kComputerStreamPath).size(), 1);

    stream.connectTo(baseUrl(), auth()); // an open socket is replaced
    ASSERT_TRUE(test::waitUntil([&] { return accepted.size() == 2; }));
    // The new socket may be accepted before the old one is gone on the server, so the count is
    // waited for.
    EXPECT_TRUE(test::waitUntil([&] { return server().openWebSockets(kComputerStreamPath).size() == 1; }));

    // disconnect while authorising: no socket afterwards.
    stream.disconnectStream();
    stream.connectTo(baseUrl(), slow);
    // Comes while the provider is still waiting. Its signed request must then be thrown away, and
    // the count of two below stays as it was.
    stream.disconnectStream();
    QTest::qWait(200);
    EXPECT_EQ(accepted.size(), 2);
}

TEST_F(ComputerStreamSocketTest, InputReachesTheDemoAndAFailedSendIsReported)
{
    homesim::installComputerDemo(server(), [](homesim::DemoHandler h) { return h; });
    ComputerStreamSocket stream(3, &clock);
    QSignalSpy failures(&stream, &ComputerStreamSocket::inputFailed);
    stream.sendInput("click", QJsonObject{{"x", 1}, {"y", 2}});
    // Lets the event loop run, in case a failure is reported late.
    QTest::qWait(50);
    EXPECT_TRUE(failures.isEmpty()) << "without a socket the input is dropped silently";

    stream.connectTo(baseUrl(), auth());
    // The title can arrive only over an open socket, so after this the input has somewhere to go.
    ASSERT_TRUE(test::waitUntil([&] { return stream.pageTitle().has_value(); })) << "the demo tells the page at once";
    EXPECT_EQ(stream.pageTitle(), "New tab");
    // The caller's "slot" and "type" must not win: 9 becomes the stream's own 3 and "forged"
    // becomes "click", while x and y pass through.
    stream.sendInput("click", QJsonObject{{"x", 10}, {"y", 20}, {"slot", 9}, {"type", "forged"}});
    ASSERT_TRUE(test::waitUntil([&] { return !homesim::computerDemoInputs().isEmpty(); }));
    EXPECT_EQ(homesim::computerDemoInputs().last(),
              (QJsonObject{{"action", "click"}, {"type", "click"}, {"slot", 3}, {"x", 10}, {"y", 20}}));
    // The demo answers the click with a focus message, which shows the way back works too.
    ASSERT_TRUE(test::waitUntil([&] { return stream.focusEvent().has_value(); }));
    EXPECT_EQ(stream.focusEvent(), (ComputerTypingFocusEvent{true, QStringLiteral("text")}));

    // The server goes away: the input goes to the failed socket and is reported.
    server().close();
    ASSERT_TRUE(test::waitUntil([&] { return stream.hasPendingReconnect(); }));
    // Differs from the first send of this test: there was a socket here and it failed, so the lost
    // input is reported instead of dropped.
    stream.sendInput("text", QJsonObject{{"text", "typed secret"}});
    ASSERT_TRUE(test::waitUntil([&] { return failures.size() == 1; }));
    // The report may say what went wrong but must not repeat what was typed.
    EXPECT_FALSE(failures.first().first().toString().contains("typed secret"));
}

TEST_F(ComputerStreamSocketTest, APlainBaseOnAnotherHostOpensNoSocket)
{
    acceptSockets();
    ComputerStreamSocket stream(1, &clock);
    // The port is the real server's, so the host name is what rules the address out.
    stream.connectTo(QUrl("http://home.example.com:" + QString::number(baseUrl().port())), nullptr);
    EXPECT_EQ(stream.errorText(), "Invalid stream URL");
    // A refused address is handled like a failed socket: an error text and a wait.
    EXPECT_TRUE(stream.hasPendingReconnect());
    EXPECT_FALSE(stream.hasSocket());
    clock.advance(1000);
    EXPECT_EQ(stream.socketsOpened(), 0);
    // Two failures have passed without a socket: the first waited 1000 ms, the second, after the
    // advance, waits 2000, and 4000 comes next.
    EXPECT_EQ(stream.nextBackoffMs(), 4000);
}

} // namespace
} // namespace tolvane
