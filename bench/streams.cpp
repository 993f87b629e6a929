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
// the client's timings. When the process may use two or more cores, the
// server thread is pinned to the last of them and the client (the main
// thread and the network thread it starts) to the first, so the two sides
// never take turns on one core and a run does not depend on where the
// scheduler happened to put them. Each benchmark warms up first.
//
// The conversation stream and its baseline are timed by the processor time
// of the client side (the whole process less the server thread): on a
// machine shared with other work, wall time mostly measures who else ran,
// and moved the ratio by ±30 % from one process to the next. Wall time per
// iteration is reported beside it as wall_ms. The client waits for the end of
// each iteration in an event loop that sleeps until the reader quits it: a
// `processEvents` poll with a time limit never blocks, and its spinning
// counted as the client's processor time. BM_StreamRawPairs runs the two in
// turns and reports the median of the pairs' ratios: on a shared machine a
// busy spell lands on both halves of a pair, where two benchmarks one after
// the other each meet a different load.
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
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtWebSockets/QWebSocket>

#include <arpa/inet.h>
#include <pthread.h>
#include <sched.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <future>
#include <string>
#include <string_view>
#include <vector>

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

/// The cores this process may run on.
std::vector<int> streamsAllowedCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

/// Pins the calling thread to one core (threads it starts later inherit it).
void streamsPinThisThread(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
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
    /// Processor time the server thread used so far.
    qint64 cpuNs() const
    {
        timespec now{};
        if (clock_gettime(m_cpuClock, &now) != 0) return 0;
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    quint16 port() const { return m_port; }
    qint64 bodyBytes() const { return m_bodyBytes; }

protected:
    void run() override
    {
        if (const std::vector<int> cpus = streamsAllowedCpus(); cpus.size() >= 2) streamsPinThisThread(cpus.back());
        pthread_getcpuclockid(pthread_self(), &m_cpuClock);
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
    clockid_t m_cpuClock = CLOCK_THREAD_CPUTIME_ID;
    QUrl m_baseUrl;
    quint16 m_port = 0;
    qint64 m_bodyBytes = 0;
};

/// Processor time of the client side: the process less the server thread.
qint64 clientCpuNs(const ServerThread& server)
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec - server.cpuNs();
}

/// Times one iteration by the client's processor time, adding its wall time
/// to `wallNs`.
class ClientTimer {
public:
    ClientTimer(benchmark::State& state, const ServerThread& server, qint64& wallNs)
        : m_state(state), m_server(server), m_wallNs(wallNs), m_cpu(clientCpuNs(server))
    {
        m_wall.start();
    }
    ~ClientTimer()
    {
        m_wallNs += m_wall.nsecsElapsed();
        m_state.SetIterationTime(double(clientCpuNs(m_server) - m_cpu) / 1e9);
    }

private:
    benchmark::State& m_state;
    const ServerThread& m_server;
    qint64& m_wallNs;
    qint64 m_cpu;
    QElapsedTimer m_wall;
};

ServerThread& shared()
{
    // The client's core is chosen before the server starts (and before the
    // first request starts the network thread, which inherits it).
    static const bool pinned = [] {
        const std::vector<int> cpus = streamsAllowedCpus();
        if (cpus.size() >= 2) streamsPinThisThread(cpus.front());
        return cpus.size() >= 2;
    }();
    (void)pinned;
    static ServerThread s;
    return s;
}

/// Reads one whole conversation stream, every frame as it comes like the
/// conversation store; the number of frames.
int streamsReadOnce(SessionConversationFrameStream& stream)
{
    auto frames = stream.frames({"mac", "claude", "s"}, std::nullopt);
    int received = 0;
    bool done = false;
    QEventLoop wait;
    auto read = [&]() -> QCoro::Task<void> {
        try {
            while (auto frame = co_await frames->next()) ++received;
        } catch (...) {
        }
        done = true;
        wait.quit();
    };
    auto reader = read();
    // Sleeps until the reader is done: the client's time is its work, not a poll.
    if (!done) wait.exec();
    return received;
}

SessionConversationFrameStream streamsClient(const ServerThread& s)
{
    return SessionConversationFrameStream(
        APIClient(s.baseUrl(), std::make_shared<test::CookieAuth>(QStringLiteral("bench")), nullptr, nullptr, false));
}

void BM_FrameStream(benchmark::State& state)
{
    ServerThread& s = shared();
    SessionConversationFrameStream stream = streamsClient(s);
    stream.setRecorder(nullptr);
    qint64 wallNs = 0;
    for (auto _ : state) {
        const ClientTimer timer(state, s, wallNs);
        if (streamsReadOnce(stream) != kEvents + 1) state.SkipWithError("frames lost");
    }
    state.SetBytesProcessed(state.iterations() * s.bodyBytes());
    state.counters["wall_ms"] = double(wallNs) / 1e6 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

/// The body of a chunked HTTP answer into `body` (its memory reused); false
/// when the framing is broken.
bool dechunk(std::string_view response, std::string& body)
{
    body.clear();
    size_t at = response.find("\r\n\r\n");
    if (at == std::string_view::npos) return false;
    at += 4;
    while (at < response.size()) {
        const size_t lineEnd = response.find("\r\n", at);
        if (lineEnd == std::string_view::npos) return false;
        bool ok = false;
        const qsizetype size = QByteArray::fromRawData(response.data() + at, qsizetype(lineEnd - at)).toLongLong(&ok, 16);
        if (!ok || size < 0) return false;
        if (size == 0) return true;
        at = lineEnd + 2;
        body.append(response.substr(at, size_t(size)));
        at += size_t(size) + 2;
    }
    return false;
}

/// The baseline's buffers, kept from one read to the next: a raw read fills
/// memory it already has instead of growing (and faulting in) 40 MB anew.
struct StreamsRawBuffers {
    std::vector<char> response;
    std::string body;
};

/// The process's one set of baseline buffers, touched once at full size:
/// Google Benchmark calls a benchmark function several times (to find the
/// iteration count, then per repetition), and buffers made per call put a
/// first, faulting read into every call.
StreamsRawBuffers& streamsRawBuffers(const ServerThread& s)
{
    static StreamsRawBuffers buffers = [&s] {
        StreamsRawBuffers b;
        const size_t room = size_t(s.bodyBytes()) * 11 / 10 + 1024 * 1024;
        b.response.assign(room, 0);
        b.body.assign(room, ' ');
        b.body.clear();
        return b;
    }();
    return buffers;
}

/// A blocking read of the whole answer from a plain socket, then a bare
/// parse of each event's data; the number of events parsed (-1 without a
/// connection or with a short read).
int streamsRawReadOnce(const ServerThread& s, StreamsRawBuffers& buffers)
{
    static const QByteArray request = "GET " + kPath.toUtf8()
        + "?machine=mac&cli=claude&id=s HTTP/1.1\r\nHost: 127.0.0.1\r\n"
          "Accept: text/event-stream\r\nCookie: cli_session=bench\r\nConnection: close\r\n\r\n";
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(s.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    (void)!::write(fd, request.constData(), size_t(request.size()));
    std::vector<char>& response = buffers.response;
    constexpr size_t block = 64 * 1024;
    size_t used = 0;
    for (;;) {
        if (response.size() < used + block) response.resize(used + block); // grows on the first reads only
        const ssize_t n = ::read(fd, response.data() + used, block);
        if (n <= 0) break;
        used += size_t(n);
        if (used >= 7 && std::memcmp(response.data() + used - 7, "\r\n0\r\n\r\n", 7) == 0)
            break; // end of a chunked body on a kept-alive connection
    }
    ::close(fd);
    if (!dechunk(std::string_view(response.data(), used), buffers.body)) return -1;
    const std::string& body = buffers.body;
    // A bare parse of each event's data (each event here has one data line).
    int parsed = 0;
    size_t at = 0;
    while ((at = body.find("data: ", at)) != std::string::npos) {
        at += 6;
        const size_t end = body.find('\n', at);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(body.data() + at, qsizetype(end - at)));
        parsed += doc.isObject() ? 1 : 0;
        at = end;
    }
    return qint64(body.size()) == s.bodyBytes() ? parsed : -1;
}

/// Baseline: a blocking read of the whole answer from a plain socket, then a
/// bare parse of each event's data.
void BM_RawReadAndParse(benchmark::State& state)
{
    ServerThread& s = shared();
    StreamsRawBuffers& buffers = streamsRawBuffers(s);
    qint64 wallNs = 0;
    for (auto _ : state) {
        const ClientTimer timer(state, s, wallNs);
        if (streamsRawReadOnce(s, buffers) != kEvents + 1) {
            state.SkipWithError("short read");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * s.bodyBytes());
    state.counters["wall_ms"] = double(wallNs) / 1e6 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

double streamsMedian(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// The stream and its baseline in turns, one of each per iteration: each
/// pair runs under the same load, so a busy spell of the machine moves both
/// halves of a pair alike. `stream_over_raw` is the median of the pairs'
/// ratios of client processor time, `stream_over_raw_wall` of their wall
/// times. The iteration's time is the pair's client processor time.
void BM_StreamRawPairs(benchmark::State& state)
{
    ServerThread& s = shared();
    SessionConversationFrameStream stream = streamsClient(s);
    stream.setRecorder(nullptr);
    StreamsRawBuffers& buffers = streamsRawBuffers(s);
    std::vector<double> cpuRatios;
    std::vector<double> wallRatios;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const qint64 start = clientCpuNs(s);
        const int frames = streamsReadOnce(stream);
        const qint64 middle = clientCpuNs(s);
        const qint64 streamWall = wall.nsecsElapsed();
        const int parsed = streamsRawReadOnce(s, buffers);
        const qint64 end = clientCpuNs(s);
        const qint64 rawWall = wall.nsecsElapsed() - streamWall;
        if (frames != kEvents + 1 || parsed != kEvents + 1) {
            state.SkipWithError("frames lost or short read");
            break;
        }
        state.SetIterationTime(double(end - start) / 1e9);
        if (end > middle) cpuRatios.push_back(double(middle - start) / double(end - middle));
        if (rawWall > 0) wallRatios.push_back(double(streamWall) / double(rawWall));
    }
    state.counters["stream_over_raw"] = streamsMedian(cpuRatios);
    state.counters["stream_over_raw_wall"] = streamsMedian(wallRatios);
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
        QEventLoop wait;
        QObject::connect(&terminal, &TerminalWebSocket::terminalEvent, &wait, [&] {
            if (outputs >= kTerminalFrames) wait.quit();
        });
        terminal.open(80, 24);
        if (outputs < kTerminalFrames) wait.exec();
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
        QEventLoop wait;
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &wait, [&](const QByteArray&) {
            if (++received >= kTerminalFrames) wait.quit();
        });
        QObject::connect(&socket, &QWebSocket::connected, [&] { socket.sendTextMessage(QStringLiteral("{}")); });
        QUrl url = s.baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(kSocketPath);
        QNetworkRequest request(url);
        request.setRawHeader("Sec-WebSocket-Protocol", "tty");
        socket.open(request);
        if (received < kTerminalFrames) wait.exec();
        socket.close();
    }
    state.SetItemsProcessed(state.iterations() * kTerminalFrames);
    state.SetBytesProcessed(state.iterations() * kTerminalFrames * kTerminalFrameBytes);
}

} // namespace

BENCHMARK(BM_FrameStream)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1.0)->MinTime(1.5);
BENCHMARK(BM_RawReadAndParse)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1.0)->MinTime(1.5);
BENCHMARK(BM_StreamRawPairs)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1.0)->MinTime(3.0);
BENCHMARK(BM_TerminalOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5);
BENCHMARK(BM_RawWebSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5);
TOLVANE_BENCH_RATIO(BM_FrameStream, BM_RawReadAndParse);
TOLVANE_BENCH_RATIO(BM_TerminalOutput, BM_RawWebSocket);
