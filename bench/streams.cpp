// Live stream throughput.
// - Conversation stream: about 20 MB of events served by the stand-in server
//   and read through the whole stream (socket, line splitter, decoder, frame
//   queue) against reading the same response's raw bytes from a plain TCP
//   socket. Both report bytes per second; the ratio is the stream's cost.
// - Terminal output: 20,000 output messages of 256 bytes sent by the server's
//   ttyd socket and delivered as output events through the terminal client
//   (frames per second), against a bare WebSocket reading the same messages.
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
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonObject>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>

using namespace tolvane;

namespace {

constexpr int kEvents = 20'000;
constexpr int kContentBytes = 900;
constexpr int kTerminalFrames = 20'000;
constexpr int kTerminalFrameBytes = 256;
const QString kPath = QStringLiteral("/api/home/chat/stream");
const QString kTokenPath = QStringLiteral("/t/home/mac/token");
const QString kSocketPath = QStringLiteral("/t/home/mac/ws");

struct Server {
    homesim::HomeServer server;
    qint64 bodyBytes = 0;
    QByteArray terminalFrame;
    Server()
    {
        server.listen();
        const QByteArray content(kContentBytes, 'x');
        QByteArray body;
        for (int i = 0; i < kEvents; ++i)
            body += "event: session-event\ndata: {\"eventId\":\"e" + QByteArray::number(i)
                + "\",\"type\":\"assistant.output\",\"source\":\"agent\",\"content\":\"" + content + "\"}\n\n";
        body += "event: cursor\ndata: {\"nextCursor\":\"c\",\"hasMore\":false}\n\n";
        bodyBytes = body.size();
        server.sseRoute(kPath, [body](homesim::SseStream* stream, const homesim::SimRequest&) {
            // Written in 64 KB chunks, as a server flushing its events would,
            // cut anywhere (mid-line too); one chunk of 20 MB would measure
            // Qt's handling of giant chunks instead of the stream.
            constexpr qsizetype block = 64 * 1024;
            for (qsizetype at = 0; at < body.size(); at += block) stream->sendRaw(body.mid(at, block));
            stream->close();
        });

        terminalFrame = "0" + QByteArray(kTerminalFrameBytes - 1, 'y');
        server.setWebSocketSubprotocol(QStringLiteral("tty"));
        server.routeJson("GET", kTokenPath, QJsonObject{{"token", "tok"}});
        const QByteArray frame = terminalFrame;
        server.webSocketRoute(kSocketPath, [frame](QWebSocket* socket, const homesim::SimRequest&) {
            // Output starts once the client's handshake arrived.
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, frame](const QString&) {
                for (int i = 0; i < kTerminalFrames; ++i) socket->sendBinaryMessage(frame);
            });
        });
    }
};

Server& shared()
{
    static Server s;
    return s;
}

void BM_FrameStream(benchmark::State& state)
{
    Server& s = shared();
    SessionConversationFrameStream stream(
        APIClient(s.server.baseUrl(), std::make_shared<test::CookieAuth>(QStringLiteral("bench")), nullptr, nullptr, false));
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
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (received != kEvents + 1) state.SkipWithError("frames lost");
    }
    state.SetBytesProcessed(state.iterations() * s.bodyBytes);
}

void BM_RawSocket(benchmark::State& state)
{
    Server& s = shared();
    const QByteArray request = "GET " + kPath.toUtf8() + "?machine=mac&cli=claude&id=s HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Accept: text/event-stream\r\nConnection: close\r\n\r\n";
    for (auto _ : state) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), s.server.port());
        socket.write(request);
        qint64 received = 0;
        QByteArray tail;
        bool done = false;
        QObject::connect(&socket, &QTcpSocket::disconnected, [&] { done = true; });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const QByteArray chunk = socket.readAll();
            received += chunk.size();
            tail = (tail + chunk).right(5);
            if (tail == "0\r\n\r\n") done = true; // end of a chunked body on a kept-alive connection
        }
        if (received < s.bodyBytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * s.bodyBytes);
}

void BM_TerminalOutput(benchmark::State& state)
{
    Server& s = shared();
    URLSession session;
    const APIClient client(s.server.baseUrl(), std::make_shared<test::CookieAuth>(QStringLiteral("bench")), &session, nullptr, false);
    for (auto _ : state) {
        TerminalWebSocket terminal(client, CLIKind("claude"), QStringLiteral("s"), MachineID("mac"));
        terminal.setRecorder(nullptr);
        int outputs = 0;
        QObject::connect(&terminal, &TerminalWebSocket::terminalEvent, &terminal, [&](const TerminalWebSocket::Event& event) {
            if (std::holds_alternative<TerminalWebSocket::Output>(event)) ++outputs;
        });
        terminal.open(80, 24);
        while (outputs < kTerminalFrames) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        terminal.close();
    }
    state.SetItemsProcessed(state.iterations() * kTerminalFrames);
    state.SetBytesProcessed(state.iterations() * kTerminalFrames * kTerminalFrameBytes);
}

void BM_RawWebSocket(benchmark::State& state)
{
    Server& s = shared();
    for (auto _ : state) {
        QWebSocket socket;
        int received = 0;
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [&](const QByteArray&) { ++received; });
        QObject::connect(&socket, &QWebSocket::connected, [&] { socket.sendTextMessage(QStringLiteral("{}")); });
        QUrl url = s.server.baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(kSocketPath);
        QNetworkRequest request(url);
        request.setRawHeader("Sec-WebSocket-Protocol", "tty");
        socket.open(request);
        while (received < kTerminalFrames) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.close();
    }
    state.SetItemsProcessed(state.iterations() * kTerminalFrames);
    state.SetBytesProcessed(state.iterations() * kTerminalFrames * kTerminalFrameBytes);
}

} // namespace

BENCHMARK(BM_FrameStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWebSocket)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_FrameStream, BM_RawSocket);
TOLVANE_BENCH_RATIO(BM_TerminalOutput, BM_RawWebSocket);
