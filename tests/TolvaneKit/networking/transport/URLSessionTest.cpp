#include "TolvaneKit/networking/transport/RequestMetricsCollector.h"
#include "TolvaneKit/networking/transport/ResponseLimits.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>

#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace tolvane;
using homesim::SimResponse;

namespace {

class URLSessionTest : public test::HomesimTest {
protected:
    URLRequest req(const QString& path, const QByteArray& method = "GET")
    {
        URLRequest r;
        r.url = url(path);
        r.method = method;
        return r;
    }
    int failureCode(URLSession& session, URLRequest r, CancellationToken token = CancellationToken::none())
    {
        try {
            test::runTask(session.data(r, token));
        } catch (const URLError& e) {
            return e.code();
        }
        return 0;
    }
};

} // namespace

TEST_F(URLSessionTest, AnyHTTPStatusIsAnAnswerAndNoCookieIsKept)
{
    server().route("GET", "/api/home/x", [](const homesim::SimRequest&) {
        return SimResponse::error(409, "busy").withHeader("Set-Cookie", "cli_session=abc; Path=/").withHeader("ETag", "\"v1\"");
    });
    URLSession session;
    RequestMetricsCollector metrics;
    const auto first = test::runTask(session.data(req("/api/home/x"), CancellationToken::none(), URLTaskOptions{{}, &metrics}));
    EXPECT_EQ(first.head.statusCode, 409);
    EXPECT_EQ(first.data, R"({"error":"busy"})");
    EXPECT_EQ(first.head.value("etag"), "\"v1\"");
    EXPECT_TRUE(metrics.networkMilliseconds().has_value());
    test::runTask(session.data(req("/api/home/x")));
    EXPECT_FALSE(server().requestsTo("/api/home/x").last().hasHeader("Cookie"));
}

TEST_F(URLSessionTest, HeadersAndBodiesGoAsGiven)
{
    server().routeJson("*", "/api/home/echo", QJsonObject{{"ok", true}});
    URLSession session;
    URLRequest post = req("/api/home/echo", "POST");
    post.setHeader("Cookie", "cli_session=s1");
    test::runTask(session.data(post));
    URLRequest put = req("/api/home/echo", "PUT");
    put.body = R"({"a":1})";
    put.setHeader("Content-Type", "application/json");
    test::runTask(session.data(put));
    const auto log = server().requestsTo("/api/home/echo");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].header("Cookie"), "cli_session=s1");
    EXPECT_TRUE(log[0].body.isEmpty());
    EXPECT_FALSE(log[0].hasHeader("Content-Type"));
    EXPECT_EQ(log[1].body, R"({"a":1})");
    EXPECT_EQ(log[1].header("content-type"), "application/json");
}

TEST_F(URLSessionTest, RedirectsStayWithinTheOrigin)
{
    server().route("GET", "/api/home/old", [](const homesim::SimRequest&) { return SimResponse::redirect("/login"); });
    server().route("GET", "/login", [](const homesim::SimRequest&) { return SimResponse::html("<html>sign in</html>"); });
    server().route("GET", "/api/home/away", [](const homesim::SimRequest&) { return SimResponse::redirect("http://127.0.0.2:9/steal"); });
    URLSession session;
    const auto followed = test::runTask(session.data(req("/api/home/old")));
    EXPECT_EQ(followed.head.url.path(), "/login");
    EXPECT_EQ(followed.head.statusCode, 200);
    EXPECT_EQ(failureCode(session, req("/api/home/away")), URLError::badURL);
}

// The hops a whole-body request follows: 307 and 308 keep the method and the
// body, the others ask again with a bodiless GET; more than ten hops fail.
TEST_F(URLSessionTest, RedirectHopsKeepOrDropTheBodyByStatus)
{
    server().route("POST", "/api/home/keep", [](const homesim::SimRequest&) { return SimResponse::redirect("/api/home/echo", 307); });
    server().route("POST", "/api/home/see", [](const homesim::SimRequest&) { return SimResponse::redirect("/api/home/echo", 303); });
    server().routeJson("*", "/api/home/echo", QJsonObject{{"ok", true}});
    server().route("GET", "/api/home/loop", [](const homesim::SimRequest& r) {
        return SimResponse::redirect("/api/home/loop?n=" + QString::number(r.queryValue("n").toInt() + 1));
    });
    URLSession session;
    URLRequest post = req("/api/home/keep", "POST");
    post.body = R"({"a":1})";
    post.setHeader("Content-Type", "application/json");
    EXPECT_EQ(test::runTask(session.data(post)).head.url.path(), "/api/home/echo");
    post.url = url("/api/home/see");
    test::runTask(session.data(post));
    const auto echoed = server().requestsTo("/api/home/echo");
    ASSERT_EQ(echoed.size(), 2);
    EXPECT_EQ(echoed[0].method, "POST");
    EXPECT_EQ(echoed[0].body, R"({"a":1})");
    EXPECT_EQ(echoed[1].method, "GET");
    EXPECT_TRUE(echoed[1].body.isEmpty());
    EXPECT_FALSE(echoed[1].hasHeader("Content-Type"));
    EXPECT_EQ(failureCode(session, req("/api/home/loop?n=0")), URLError::httpTooManyRedirects);
    EXPECT_EQ(server().hitCount("/api/home/loop"), 11);
    EXPECT_EQ(session.runningCount(), 0);
}

namespace {

struct RedirectResults {
    QList<QByteArray> bodies;
    QStringList failures;
    int done = 0;
};

QCoro::Task<void> fetchRedirected(URLSession* session, URLRequest request, std::shared_ptr<RedirectResults> out, int index)
{
    try {
        QCoro::Task<URLSessionResponse> fetching = session->data(std::move(request));
        const URLSessionResponse answer = co_await std::move(fetching);
        out->bodies[index] = answer.data;
    } catch (const URLError& e) {
        out->failures.append(e.localizedDescription());
    }
    ++out->done;
}

} // namespace

// Same-origin redirects followed 200 times, eight at a time, while threads
// keep every core busy: each answer is the last hop's body, whole, and its
// JSON decodes (a redirect's late signals never reach the next hop's body).
TEST_F(URLSessionTest, TwoHundredRedirectsUnderLoadGiveEveryBodyWhole)
{
    const QString padding(3000, QLatin1Char('x'));
    server().route("GET", "/api/home/hop", [](const homesim::SimRequest& r) {
        return SimResponse::redirect("/api/home/landing?n=" + r.queryValue("n"), r.queryValue("n").toInt() % 2 ? 302 : 307);
    });
    server().route("GET", "/api/home/landing", [padding](const homesim::SimRequest& r) {
        return SimResponse::json(QJsonObject{{"n", r.queryValue("n").toInt()}, {"padding", padding}});
    });
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&stop] {
            volatile quint64 spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    const auto stopLoad = qScopeGuard([&] {
        stop = true;
        for (std::thread& t : load) t.join();
    });

    URLSession session;
    constexpr int kRounds = 25;
    constexpr int kParallel = 8;
    int whole = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto out = std::make_shared<RedirectResults>();
        out->bodies.resize(kParallel);
        std::vector<QCoro::Task<void>> running;
        for (int i = 0; i < kParallel; ++i) {
            URLRequest hop = req(QStringLiteral("/api/home/hop?n=%1").arg(round * kParallel + i));
            running.push_back(fetchRedirected(&session, std::move(hop), out, i));
        }
        ASSERT_TRUE(test::waitUntil([&] { return out->done == kParallel; }, std::chrono::seconds(60))) << round;
        EXPECT_TRUE(out->failures.isEmpty()) << out->failures.join('\n').toStdString();
        for (int i = 0; i < kParallel; ++i) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(out->bodies[i], &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << "round " << round << ": " << out->bodies[i].left(120).toStdString();
            EXPECT_EQ(doc.object().value("n").toInt(-1), round * kParallel + i);
            if (error.error == QJsonParseError::NoError && doc.object().value("padding").toString() == padding) ++whole;
        }
    }
    EXPECT_EQ(whole, kRounds * kParallel);
    EXPECT_EQ(server().hitCount("/api/home/landing"), kRounds * kParallel) << "every hop asked once";
}

TEST_F(URLSessionTest, TimeOutsAndDroppedConnectionsAreTransportFailures)
{
    server().script("GET", "/api/home/stall", SimResponse::faulty(SimResponse::Fault::Stall), -1);
    server().script("GET", "/api/home/drop", SimResponse::faulty(SimResponse::Fault::DropMidBody), -1);
    server().script("GET", "/api/home/close", SimResponse::faulty(SimResponse::Fault::CloseConnection), -1);
    URLSession session;
    URLRequest stall = req("/api/home/stall");
    stall.timeoutMs = 150;
    EXPECT_EQ(failureCode(session, stall), URLError::timedOut);
    EXPECT_EQ(server().hitCount("/api/home/stall"), 1);
    URLSession limited(URLSessionConfiguration{6, std::nullopt, 200});
    EXPECT_EQ(failureCode(limited, req("/api/home/stall")), URLError::timedOut);
    // A body cut mid-way may reach the client as a short body without an
    // error; either way the whole body never arrives.
    try {
        const auto cut = test::runTask(session.data(req("/api/home/drop")));
        EXPECT_LT(cut.data.size(), SimResponse::faulty(SimResponse::Fault::DropMidBody).body.size());
    } catch (const URLError& e) {
        EXPECT_EQ(e.code(), URLError::networkConnectionLost);
    }
    EXPECT_EQ(failureCode(session, req("/api/home/close")), URLError::networkConnectionLost);
    server().removeRoute("GET", "/api/home/stall");
}

TEST_F(URLSessionTest, CancellingAbortsTheConnection)
{
    server().script("GET", "/api/home/stall", SimResponse::faulty(SimResponse::Fault::Stall), -1);
    URLSession session;
    CancellationToken token;
    QTimer::singleShot(100, [token] { token.cancel(); });
    EXPECT_EQ(failureCode(session, req("/api/home/stall"), token), URLError::cancelled);
    EXPECT_TRUE(test::waitUntil([&] { return server().openConnectionCount() == 0; }));
    EXPECT_EQ(session.runningCount(), 0);
}

TEST_F(URLSessionTest, AdmissionCapQueuesRequestsPerHost)
{
    server().route("GET", "/api/home/slow", [](const homesim::SimRequest&) {
        return SimResponse::json(QJsonObject{{"ok", true}}).withDelay(150);
    });
    URLSession session(URLSessionConfiguration{1, std::nullopt, std::nullopt});
    int done = 0;
    int maxRunning = 0;
    auto one = [&]() -> QCoro::Task<void> {
        co_await session.data(req("/api/home/slow"));
        ++done;
    };
    auto a = one();
    auto b = one();
    auto c = one();
    EXPECT_TRUE(test::waitUntil([&] {
        maxRunning = std::max(maxRunning, session.runningCount());
        return done == 3;
    }));
    EXPECT_EQ(maxRunning, 1);
    session.invalidateAndCancel();
    EXPECT_EQ(failureCode(session, req("/api/home/slow")), URLError::cancelled);
}

// An answer past its limit is not read on: a declared length past it fails
// at the head, a body without a length once the limit is passed; an answer
// of exactly the limit arrives whole.
TEST_F(URLSessionTest, AnswersPastTheirLimitFailWithoutBeingReadOn)
{
    constexpr qint64 kLimit = 256 * 1024;
    struct Case {
        const char* name;
        qint64 bytes;
        bool chunked;
        bool tooLarge;
    };
    const Case cases[] = {
        {"exactly the limit, with length", kLimit, false, false},
        {"exactly the limit, chunked", kLimit, true, false},
        {"one byte past, with length", kLimit + 1, false, true},
        {"one byte past, chunked", kLimit + 1, true, true},
        {"far past, chunked", 64 * kLimit, true, true},
    };
    URLSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().script("GET", "/api/home/big", SimResponse::generated(c.bytes, c.chunked));
        URLRequest r = req("/api/home/big");
        r.maxBodyBytes = kLimit;
        if (c.tooLarge) {
            EXPECT_EQ(failureCode(session, r), URLError::dataLengthExceedsMaximum);
        } else {
            const URLSessionResponse answer = test::runTask(session.data(r));
            EXPECT_EQ(answer.data.size(), c.bytes);
        }
    }
    // Without a limit of its own a request gets its family's: a read may not pass 16 MiB.
    server().script("GET", "/api/home/session-search", SimResponse::generated(ResponseLimits::pageBytes + 1, true));
    EXPECT_EQ(failureCode(session, req("/api/home/session-search")), URLError::dataLengthExceedsMaximum);
    EXPECT_EQ(session.runningCount(), 0);
}

// A body that keeps trickling in resets the idle timer on every byte; the
// overall deadline still ends the request.
TEST_F(URLSessionTest, ADrippedAnswerEndsAtTheDeadlineNotAfterTheLastByte)
{
    server().script("POST", "/api/home/chat/send",
                    SimResponse::json(QJsonObject{{"ok", true}, {"padding", QString(200, 'p')}}).dripped(20), -1);
    URLSession session;
    URLRequest r = req("/api/home/chat/send", "POST");
    r.body = "{}";
    r.timeoutMs = 300; // idle: never reached, a byte comes every 20 ms
    r.deadlineMs = 700;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureCode(session, r), URLError::timedOut);
    EXPECT_GE(clock.elapsed(), 650);
    EXPECT_LT(clock.elapsed(), 3000); // the whole answer would take over 4 s

    // A session's resource time-out ends it the same way when it is the earlier.
    URLSession limited(URLSessionConfiguration{4, std::nullopt, 500});
    r.deadlineMs.reset();
    clock.restart();
    EXPECT_EQ(failureCode(limited, r), URLError::timedOut);
    EXPECT_LT(clock.elapsed(), 3000);
}

// A reply read by its caller (an icon, say) keeps the deadline its request
// carries; a stream carries none and stays open while it is fed.
TEST_F(URLSessionTest, AStartedReplyEndsAtItsOwnDeadlineAndAStreamHasNone)
{
    server().script("GET", "/icons/crush.png", SimResponse::text(QByteArray(400, 'i'), 200, "image/png").dripped(20), -1);
    URLSession session;
    struct Case {
        const char* name;
        std::optional<qint64> deadlineMs;
        bool endsEarly;
    };
    const Case cases[] = {{"with a deadline", 600, true}, {"without one", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        URLRequest r = req("/icons/crush.png");
        r.timeoutMs = 300; // idle: never reached, a byte comes every 20 ms
        r.deadlineMs = c.deadlineMs;
        // The stream is watched for twice the other case's deadline (four
        // idle limits): long past where a deadline or idle limit would end it.
        const qint64 watchMs = c.endsEarly ? 2500 : 1200;
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = session.start(r);
        ASSERT_TRUE(reply);
        const auto drop = qScopeGuard([reply] { reply->deleteLater(); });
        ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished() || clock.elapsed() > watchMs; },
                                    std::chrono::seconds(5)));
        if (c.endsEarly) {
            ASSERT_TRUE(reply->isFinished());
            const auto failure = URLSession::failureOf(reply);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), URLError::timedOut);
            EXPECT_GE(clock.elapsed(), 550);
            EXPECT_LT(clock.elapsed(), 2500); // the whole answer takes 8 s
        } else {
            EXPECT_FALSE(reply->isFinished()) << "a reply without a deadline ended while fed";
            reply->abort();
        }
    }
}

namespace {

/// A server on a thread of its own (so it keeps writing while the main thread
/// is busy): it reads one request's head and body, then writes an endless
/// answer without a length until the client goes away.
class FloodingServer {
public:
    FloodingServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FloodingServer()
    {
        m_stopping = true;
        if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    /// True once the request has arrived and the answer's head has gone.
    bool answering() const { return m_answering; }
    /// Lets the body flow (after the head, the server waits for this).
    void flow() { m_flowing = true; }

private:
    void serve()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) return;
        m_client = client;
        // The head, then as many bytes as it declares.
        std::string request;
        char buffer[4096];
        const auto complete = [&request] {
            const size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos) return false;
            std::string head = request.substr(0, end);
            for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
            const size_t length = head.find("content-length:");
            const size_t body = length == std::string::npos ? 0 : size_t(std::atol(head.c_str() + length + 15));
            return request.size() >= end + 4 + body;
        };
        while (!complete()) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        m_answering = true;
        while (!m_flowing && !m_stopping) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string block(64 * 1024, ' ');
        for (qint64 sent = 0; sent < 4LL * 1024 * 1024 * 1024;) {
            const ssize_t wrote = ::send(client, block.data(), block.size(), MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += wrote;
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_answering{false};
    std::atomic<bool> m_flowing{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_client{-1};
    std::thread m_thread;
};

qint64 urlSessionResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

// The network thread stays at most the read-ahead bound in front of a busy
// main thread, for a request with a body too (such a request starts on the
// network thread later than one without, which once lost the bound): a send
// answered endlessly costs little more than its limit, and fails as too large.
TEST(URLSessionReadAhead, ABusyReaderHoldsTheNetworkThreadBackOnEveryMethod)
{
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        FloodingServer flood;
        URLSession session;
        URLRequest r;
        r.url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/home/chat/send").arg(flood.port()));
        r.method = method;
        if (r.method == "POST") r.body = QByteArray(R"({"text":"hello"})");
        r.maxBodyBytes = 16 * 1024 * 1024;
        // The window is busy: from the answer's first byte the main thread is
        // away for 300 ms, then twice more for 100 ms, while the flood keeps coming.
        const qint64 before = urlSessionResidentBytes();
        qint64 peak = before;
        int pauses = 0;
        QTimer busy;
        QObject::connect(&busy, &QTimer::timeout, [&] {
            if (!flood.answering() || pauses >= 3) return;
            flood.flow();
            std::this_thread::sleep_for(std::chrono::milliseconds(pauses++ == 0 ? 300 : 100));
            peak = std::max(peak, urlSessionResidentBytes());
        });
        busy.start(5);
        int code = 0;
        try {
            test::runTask(session.data(r), std::chrono::seconds(60));
        } catch (const URLError& e) {
            code = e.code();
        }
        busy.stop();
        peak = std::max(peak, urlSessionResidentBytes());
        EXPECT_EQ(code, URLError::dataLengthExceedsMaximum);
        RecordProperty(std::string(method) + "GrownMB", int((peak - before) / (1024 * 1024)));
#if !defined(__SANITIZE_ADDRESS__)
        // Unbounded, hundreds of megabytes pile up here in the first pause.
        EXPECT_LT(peak - before, 64LL * 1024 * 1024) << "grew " << (peak - before) / (1024 * 1024) << " MB";
#endif
    }
}

TEST(ResponseLimitsTest, FamiliesAndLimitsByPathAndMethod)
{
    using ResponseLimits::Family;
    struct Case {
        const char* path;
        QByteArray method;
        Family family;
        qint64 limit;
    };
    const Case cases[] = {
        {"/api/home/chat/events", "GET", Family::page, 16 * 1024 * 1024},
        {"/api/home/session-search", "GET", Family::page, 16 * 1024 * 1024},
        {"/api/home/chat/send", "POST", Family::answer, 8 * 1024 * 1024},
        {"/api/home/kill", "DELETE", Family::answer, 8 * 1024 * 1024},
        {"/api/home/chat/attachment", "GET", Family::attachment, SessionAttachmentLimits::chatBytes},
        {"/api/home/chat/attachment-input", "POST", Family::answer, 8 * 1024 * 1024},
        {"/api/home/session-file", "GET", Family::download, 64 * 1024 * 1024},
        {"/api/home/diagnostics/speedtest/payload", "GET", Family::download, 64 * 1024 * 1024},
        {"/api/recordings/2025-03-02-build.cast", "GET", Family::download, 64 * 1024 * 1024},
        {"/api/recordings", "GET", Family::page, 16 * 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ResponseLimits::familyOf(QString::fromLatin1(c.path), c.method), c.family);
        URLRequest r;
        r.url = QUrl(QStringLiteral("http://127.0.0.1:1") + QString::fromLatin1(c.path) + QStringLiteral("?a=1"));
        r.method = c.method;
        EXPECT_EQ(ResponseLimits::bodyLimit(r), c.limit);
        r.maxBodyBytes = 10;
        EXPECT_EQ(ResponseLimits::bodyLimit(r), 10);
    }
}

TEST(ResponseLimitsTest, EveryRequestGetsADeadlineThatAllowsForWhatTravels)
{
    URLRequest send;
    send.url = QUrl("http://127.0.0.1:1/api/home/chat/send");
    send.method = "POST";
    send.timeoutMs = 60'000;
    EXPECT_EQ(ResponseLimits::deadlineMs(send), 90'000);
    // A 6.4 MB body at the slowest rate adds 100 s.
    send.body = QByteArray(6'553'600, 'a');
    EXPECT_EQ(ResponseLimits::deadlineMs(send), 190'000);
    // Without an idle time-out: the session's, else the platform's 60 s.
    URLRequest bare;
    bare.url = QUrl("http://127.0.0.1:1/api/home/health");
    EXPECT_EQ(ResponseLimits::deadlineMs(bare), 90'000);
    EXPECT_EQ(ResponseLimits::deadlineMs(bare, 10'000), 40'000);
    // An attachment may take its whole cap at the slowest rate.
    URLRequest attachment = bare;
    attachment.url = QUrl("http://127.0.0.1:1/api/home/chat/attachment?id=1");
    EXPECT_EQ(ResponseLimits::deadlineMs(attachment), 90'000 + SessionAttachmentLimits::chatBytes * 1000 / (64 * 1024));
    // A request's own deadline wins.
    bare.deadlineMs = 1234;
    EXPECT_EQ(ResponseLimits::deadlineMs(bare), 1234);
}
