// Live stream throughput.
// - Conversation stream: about 20 MB of events served by the stand-in server
//   and read through the whole stream (socket, line splitter, decoder, frame
//   queue), against a blocking read of the same response's raw bytes from a
//   plain socket plus a bare QJsonDocument parse of each event's data. Both
//   report bytes per second; the ratio is the stream's cost.
// - Terminal output: 20,000 output messages of 256 bytes sent by the server's
//   ttyd socket and delivered as output events through the terminal client
//   (frames per second), against a bare WebSocket reading the same messages.
//
// The server runs on a thread of its own with its own event loop, so the
// client side is measured alone and a slow server turn never lands inside
// the client's timings.
#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"
#include "TolvaneKit/networking/streams/TerminalWebSocket.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/HomeServer.h"
#include "homesim/SseStream.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtWebSockets/QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>

using namespace tolvane;

namespace {

constexpr int kEvents = 20'000;
constexpr int kContentBytes = 900;
constexpr int kTerminalFrames = 20'000;
constexpr int kTerminalFrameBytes = 256;
const QString kPath = QStringLiteral("/api/home/chat/stream");
const QString kTokenPath = QStringLiteral("/t/home/mac/token");
const QString kSocketPath = QStringLiteral("/t/home/mac/ws");

QByteArray streamBody()
{
    const QByteArray content(kContentBytes, 'x');
    QByteArray body;
    for (int i = 0; i < kEvents; ++i)
        body += "event: session-event\ndata: {\"eventId\":\"e" + QByteArray::number(i)
            + "\",\"type\":\"assistant.output\",\"source\":\"agent\",\"content\":\"" + content + "\"}\n\n";
    body += "event: cursor\ndata: {\"nextCursor\":\"c\",\"hasMore\":false}\n\n";
    return body;
}

/// The stand-in server, made, run and destroyed on its own thread.
class ServerThread : public QThread {
public:
    ServerThread()
    {
        std::future<void> ready = m_ready.get_future();
        start();
        ready.wait();
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }
    QUrl baseUrl() const { return m_baseUrl; }
    quint16 port() const { return m_port; }
    qint64 bodyBytes() const { return m_bodyBytes; }

protected:
    void run() override
    {
        homesim::HomeServer server;
        server.listen();
        const QByteArray body = streamBody();
        server.sseRoute(kPath, [body](homesim::SseStream* stream, const homesim::SimRequest&) {
            // Written in 64 KB chunks, as a server flushing its events would,
            // cut anywhere (mid-line too).
            constexpr qsizetype block = 64 * 1024;
            for (qsizetype at = 0; at < body.size(); at += block) stream->sendRaw(body.mid(at, block));
            stream->close();
        });
        const QByteArray frame = "0" + QByteArray(kTerminalFrameBytes - 1, 'y');
        server.setWebSocketSubprotocol(QStringLiteral("tty"));
        server.routeJson("GET", kTokenPath, QJsonObject{{"token", "tok"}});
        server.webSocketRoute(kSocketPath, [frame](QWebSocket* socket, const homesim::SimRequest&) {
            // Output starts once the client's handshake arrived.
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, frame](const QString&) {
                for (int i = 0; i < kTerminalFrames; ++i) socket->sendBinaryMessage(frame);
            });
        });
        m_baseUrl = server.baseUrl();
        m_port = server.port();
        m_bodyBytes = body.size();
        m_ready.set_value();
        exec();
    }

private:
    std::promise<void> m_ready;
    QUrl m_baseUrl;
    quint16 m_port = 0;
    qint64 m_bodyBytes = 0;
};

ServerThread& shared()
{
    static ServerThread s;
    return s;
}

void BM_FrameStream(benchmark::State& state)
{
    ServerThread& s = shared();
    SessionConversationFrameStream stream(
        APIClient(s.baseUrl(), std::make_shared<test::CookieAuth>(QStringLiteral("bench")), nullptr, nullptr, false));
    stream.setRecorder(nullptr);
    for (auto _ : state) {
        auto frames = stream.frames({"mac", "claude", "s"}, std::nullopt);
        // A reader that takes every frame as it comes, like the conversation store.
        int received = 0;
        bool done = false;
        auto read = [&]() -> QCoro::Task<void> {
            try {
                while (auto frame = co_await frames->next()) ++received;
            } catch (...) {
            }
            done = true;
        };
        auto reader = read();
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (received != kEvents + 1) state.SkipWithError("frames lost");
    }
    state.SetBytesProcessed(state.iterations() * s.bodyBytes());
}

/// The body of a chunked HTTP answer; empty when the framing is broken.
QByteArray dechunk(const QByteArray& response)
{
    qsizetype at = response.indexOf("\r\n\r\n");
    if (at < 0) return {};
    at += 4;
    QByteArray body;
    body.reserve(response.size());
    while (at < response.size()) {
        const qsizetype lineEnd = response.indexOf("\r\n", at);
        if (lineEnd < 0) return {};
        bool ok = false;
        const qsizetype size = response.mid(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok || size < 0) return {};
        if (size == 0) return body;
        at = lineEnd + 2;
        body.append(response.constData() + at, size);
        at += size + 2;
    }
    return {};
}

/// Baseline: a blocking read of the whole answer from a plain socket, then a
/// bare parse of each event's data.
void BM_RawReadAndParse(benchmark::State& state)
{
    ServerThread& s = shared();
    const QByteArray request = "GET " + kPath.toUtf8() + "?machine=mac&cli=claude&id=s HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Accept: text/event-stream\r\nCookie: cli_session=bench\r\nConnection: close\r\n\r\n";
    QByteArray response;
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(s.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0) ::close(fd);
            state.SkipWithError("no connection");
            break;
        }
        (void)!::write(fd, request.constData(), size_t(request.size()));
        response.resize(0);
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            response.append(buffer, n);
            if (response.endsWith("\r\n0\r\n\r\n")) break; // end of a chunked body on a kept-alive connection
        }
        ::close(fd);
        const QByteArray body = dechunk(response);
        // A bare parse of each event's data (each event here has one data line).
        int parsed = 0;
        qsizetype at = 0;
        while ((at = body.indexOf("data: ", at)) >= 0) {
            at += 6;
            const qsizetype end = body.indexOf('\n', at);
            const QJsonDocument doc = QJsonDocument::fromJson(body.sliced(at, end - at));
            parsed += doc.isObject() ? 1 : 0;
            at = end;
        }
        if (body.size() != s.bodyBytes() || parsed != kEvents + 1) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * s.bodyBytes());
}

void BM_TerminalOutput(benchmark::State& state)
{
    ServerThread& s = shared();
    URLSession session;
    const APIClient client(s.baseUrl(), std::make_shared<test::CookieAuth>(QStringLiteral("bench")), &session, nullptr, false);
    for (auto _ : state) {
        TerminalWebSocket terminal(client, CLIKind("claude"), QStringLiteral("s"), MachineID("mac"));
        terminal.setRecorder(nullptr);
        int outputs = 0;
        QObject::connect(&terminal, &TerminalWebSocket::terminalEvent, &terminal, [&](const TerminalWebSocket::Event& event) {
            if (std::holds_alternative<TerminalWebSocket::Output>(event)) ++outputs;
        });
        terminal.open(80, 24);
        while (outputs < kTerminalFrames)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        terminal.close();
    }
    state.SetItemsProcessed(state.iterations() * kTerminalFrames);
    state.SetBytesProcessed(state.iterations() * kTerminalFrames * kTerminalFrameBytes);
}

void BM_RawWebSocket(benchmark::State& state)
{
    ServerThread& s = shared();
    for (auto _ : state) {
        QWebSocket socket;
        int received = 0;
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [&](const QByteArray&) { ++received; });
        QObject::connect(&socket, &QWebSocket::connected, [&] { socket.sendTextMessage(QStringLiteral("{}")); });
        QUrl url = s.baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(kSocketPath);
        QNetworkRequest request(url);
        request.setRawHeader("Sec-WebSocket-Protocol", "tty");
        socket.open(request);
        while (received < kTerminalFrames)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        socket.close();
    }
    state.SetItemsProcessed(state.iterations() * kTerminalFrames);
    state.SetBytesProcessed(state.iterations() * kTerminalFrames * kTerminalFrameBytes);
}

} // namespace

BENCHMARK(BM_FrameStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWebSocket)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_FrameStream, BM_RawReadAndParse);
TOLVANE_BENCH_RATIO(BM_TerminalOutput, BM_RawWebSocket);
