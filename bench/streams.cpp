// Conversation stream throughput: 2,000 events (about 2 MB) served by the
// stand-in server and read through the whole stream (socket, line splitter,
// decoder, frame queue) against reading the same response's raw bytes from a
// plain TCP socket. Both report bytes per second.
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "homesim/HomeServer.h"
#include "homesim/SseStream.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpSocket>

using namespace tolvane;

namespace {

constexpr int kEvents = 2000;
const QString kPath = QStringLiteral("/api/home/chat/stream");

class NoAuth final : public AuthProvider {
public:
    QCoro::Task<void> authorize(URLRequest& request) const override
    {
        setSessionCookie(request, QStringLiteral("bench"));
        co_return;
    }
    QCoro::Task<void> signOut() const override { co_return; }
};

struct Server {
    homesim::HomeServer server;
    qint64 bodyBytes = 0;
    Server()
    {
        server.listen();
        const QByteArray content(900, 'x');
        QByteArray body;
        for (int i = 0; i < kEvents; ++i)
            body += "event: session-event\ndata: {\"eventId\":\"e" + QByteArray::number(i)
                + "\",\"type\":\"assistant.output\",\"source\":\"agent\",\"content\":\"" + content + "\"}\n\n";
        body += "event: cursor\ndata: {\"nextCursor\":\"c\",\"hasMore\":false}\n\n";
        bodyBytes = body.size();
        server.sseRoute(kPath, [body](homesim::SseStream* stream, const homesim::SimRequest&) {
            stream->sendRaw(body);
            stream->close();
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
        APIClient(s.server.baseUrl(), std::make_shared<NoAuth>(), nullptr, nullptr, false));
    for (auto _ : state) {
        auto frames = stream.frames({"mac", "claude", "s"}, std::nullopt);
        while (!frames->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (frames->queuedCount() != kEvents + 1) state.SkipWithError("frames lost");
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

} // namespace

BENCHMARK(BM_FrameStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSocket)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_FrameStream, BM_RawSocket);
