// The desktop terminals of this computer and of the fleet.
// - 10 MB of mixed ANSI output sent by the ttyd stand-in (loopback
//   WebSocket, 64 KB output frames) through `RemoteTerminalClient` into the
//   terminal widget (`BM_TtydThroughClient`) against the same bytes fed
//   straight into the same widget (`BM_WidgetDirect`). Both feed while the
//   parser's backlog is under 512 KB and paint the view's offscreen image.
//   The ratio is direct time / through-client time, that is the client's
//   share of the direct throughput (goal ≥ 0.8); max_stall_ms is the longest
//   gap of a 5 ms main-thread heartbeat meanwhile (goal ≤ 16).
// - One refresh of the local session store with 200 listed sessions
//   (`BM_RefreshTwoHundred`: the listener's reply read, compared and
//   published, arrivals noted) against a bare parse of the same reply
//   (`BM_BareLiveParse`); main_thread_ms is the main thread's processor time
//   per refresh (goal < 5).
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/terminal/RemoteTerminalClient.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "homesim/demo/RemoteTerminalsDemo.h"

#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWebSockets/QWebSocket>

#include <ctime>

using namespace tolvane;

namespace {

// The generator, the emulator and the client's connect all use this width. A generated line has
// exactly 200 letters and then a line break, so it fills one row without wrapping.
constexpr int kColumns = 200;
constexpr int remoteKRows = 50;
// Payload of one feed or one WebSocket message; the WebSocket road puts one more byte in front of
// it.
constexpr qsizetype kFrame = 64 * 1024;
// Tested before a frame is added, not after. A backlog one byte under the limit still admits a
// whole frame, so it can reach 512 KB + 64 KB - 1 byte.
constexpr qint64 kBacklog = 512 * 1024;

// Appends whole lines until `bytes` is reached, so the result may run over by part of a line. A
// line is at most 463 bytes: 7 for the clear, 200 letters, 50 colour codes of 5 bytes and 6 for
// the ending. The 1,024 spare bytes reserved therefore cover it without another allocation.
QByteArray remoteMixedOutput(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 1024);
    // A fixed seed makes the output identical in every run, so timings stay comparable. The
    // unsigned arithmetic wraps at 32 bits by definition, and `next` hands out the upper bits as 0
    // to 32767.
    quint32 seed = 4242;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int line = 0;
    while (out.size() < bytes) {
        ++line;
        if (line % 97 == 0) out += "\x1b[H\x1b[2J";
        int column = 0;
        while (column < kColumns) {
            // Runs are 4 to 19 letters long, and the inner loop also stops at the last column. A
            // run of 10 starting at column 195 writes only 5.
            const int run = 4 + int(next() % 16);
            // Gives 30 to 37, the eight standard foreground colours.
            out += "\x1b[3" + QByteArray::number(next() % 8) + "m";
            for (int i = 0; i < run && column < kColumns; ++i, ++column) out += char('a' + next() % 26);
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

// Built on the first call and kept. Both throughput benchmarks fetch it before their timed loop,
// so generating the text is not measured.
const QByteArray& remoteTenMegabytes()
{
    static const QByteArray data = remoteMixedOutput(10 * 1024 * 1024);
    return data;
}

/// A 5 ms heartbeat on the main thread: the longest gap between two beats.
struct Heartbeat {
    // `last` starts at 0, the moment the clock starts, so the wait for the first beat counts as a
    // gap too. The 5 ms interval is part of each gap: beats at 5 ms and 17 ms record 12 ms, and an
    // undisturbed run reads about 5.
    Heartbeat()
    {
        clock.start();
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        timer.start();
    }
    // A gap enters `longest` only when the next beat arrives. Read this after `settle()`, whose 20
    // ms event loop lets a late beat land first.
    double longestMs() const { return double(longest) / 1e6; }
    QElapsedTimer clock;
    QTimer timer;
    qint64 last = 0;
    qint64 longest = 0;
};

struct PaintedTerminal {
    PaintedTerminal()
    {
        // The casts drop any fraction of a pixel, and the extra pixel makes up for it, so that the
        // last column and row still fit.
        view.resize(int(view.cellSize().width() * kColumns) + 1, int(view.cellSize().height() * remoteKRows) + 1);
        view.show();
        emulator.waitForIdle();
    }
    // Waits for the parser, then turns the event loop for 20 ms so that pending updates are
    // delivered, and finally reads the image so the painting counts as used. Both throughput
    // benchmarks call it inside the timed part, so each carries the same fixed wait.
    void settle()
    {
        emulator.waitForIdle();
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(view.backingImage().constBits());
    }
    // Declared before the view, which keeps its address: members are destroyed in reverse order,
    // so the view goes first. Rows come before columns here, while the client's `connect` takes
    // columns first.
    TerminalEmulator emulator{remoteKRows, kColumns};
    TerminalView view{&emulator};
};

void BM_WidgetDirect(benchmark::State& state)
{
    const QByteArray& data = remoteTenMegabytes();
    double stall = 0;
    for (auto _ : state) {
        PaintedTerminal terminal;
        Heartbeat beat;
        qsizetype at = 0;
        QEventLoop loop;
        QTimer pump;
        pump.setInterval(1);
        // Each tick tops the parser up to the limit and then returns to the event loop, so
        // heartbeat and repaints get their turn. Feeding everything in one go would block them.
        // The loop ends only when all bytes are fed and the backlog is empty.
        QObject::connect(&pump, &QTimer::timeout, [&] {
            while (at < data.size() && terminal.emulator.backlogBytes() < kBacklog) {
                const qsizetype n = std::min(kFrame, data.size() - at);
                terminal.emulator.feed(data.mid(at, n));
                at += n;
            }
            if (at >= data.size() && terminal.emulator.backlogBytes() == 0) loop.quit();
        });
        pump.start();
        loop.exec();
        terminal.settle();
        stall = std::max(stall, beat.longestMs());
    }
    state.SetBytesProcessed(state.iterations() * remoteTenMegabytes().size());
    state.counters["max_stall_ms"] = stall;
}
// Wall time, because the loop also waits on timers, which processor time would leave out. Three
// iterations are fixed, as each one feeds the full 10 MB.
BENCHMARK(BM_WidgetDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TtydThroughClient(benchmark::State& state)
{
    const QByteArray& data = remoteTenMegabytes();
    QTemporaryDir launchers;
    // The folder is a setting shared beyond this function, so it is pointed at a temporary one
    // before any client exists and reset at the end.
    RemoteLaunchers::setFolder(launchers.path());
    homesim::TtydPeerSim peer("YmVuY2g6YmVuY2g=", "T");
    peer.listen();
    {
        // The inner scope closes the file, which flushes it before a client can look for it. The
        // key equals the target's `MachineID`, and the port can be written only once the peer is
        // listening.
        QFile file(launchers.path() + "/fleet-terminals.json");
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject{{"bench", QJsonObject{{"host", "127.0.0.1"}, {"port", int(peer.port())},
                                                                   {"basic", "YmVuY2g6YmVuY2g="}}}})
                       .toJson());
    }
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PaintedTerminal terminal;
        RemoteTerminalClient client(RemoteTarget{MachineID("bench"), CLIKind("codex"), "b1", "Bench"});
        qint64 received = 0;
        QObject::connect(&client, &RemoteTerminalClient::output, &terminal.emulator, [&](const QByteArray& bytes) {
            received += bytes.size();
            terminal.emulator.feed(bytes);
        });
        client.connect(kColumns, remoteKRows);
        QEventLoop ready;
        QTimer poll;
        poll.setInterval(1);
        // Waits for the first output as well as for the connection. That early output is parsed
        // and `received` set back to 0 before timing starts; otherwise it would count towards
        // `data.size()` and end the loop too soon.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (client.status().kind == RemoteTerminalClient::Status::Kind::connected && !peer.peers().isEmpty() &&
                peer.peers().last()->handshook && received > 0)
                ready.quit();
        });
        poll.start();
        ready.exec();
        poll.stop();
        terminal.emulator.waitForIdle();
        received = 0;
        state.ResumeTiming();

        Heartbeat beat;
        qsizetype sent = 0;
        QEventLoop loop;
        QTimer pump;
        pump.setInterval(1);
        QWebSocket* socket = peer.peers().last()->socket;
        // Bytes still on their way (`sent - received`) count against the same limit as the
        // parser's backlog. With 400 KB sent, 300 KB received and 200 KB unparsed, the sum is 300
        // KB and another frame goes out.
        QObject::connect(&pump, &QTimer::timeout, [&] {
            // The peer writes while the terminal keeps up, as a ttyd server does under TCP flow control.
            while (sent < data.size() && (sent - received) + terminal.emulator.backlogBytes() < kBacklog) {
                const qsizetype n = std::min(kFrame, data.size() - sent);
                // ttyd marks terminal output with a leading "0". `sent` leaves that byte out, so
                // it compares directly with `received`.
                socket->sendBinaryMessage(QByteArray("0") + data.mid(sent, n));
                sent += n;
            }
            if (received >= data.size() && terminal.emulator.backlogBytes() == 0) loop.quit();
        });
        pump.start();
        loop.exec();
        terminal.settle();
        stall = std::max(stall, beat.longestMs());
        state.PauseTiming();
        client.disconnect();
        // The library stops the timer itself after the last iteration, so it has to be running
        // again by then.
        state.ResumeTiming();
    }
    RemoteLaunchers::setFolder(std::nullopt);
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["max_stall_ms"] = stall;
}
BENCHMARK(BM_TtydThroughClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Direct time comes first, so higher is better here: 80 ms direct against 100 ms through the
// client gives 0.8.
TOLVANE_BENCH_RATIO(BM_WidgetDirect, BM_TtydThroughClient);

// ---- One refresh of 200 local sessions -------------------------------------------

QByteArray twoHundredLive(int variant)
{
    // `variant` changes every title and moves the attached flags: 0 marks sessions 0, 7, 14 and so
    // on, 1 marks 6, 13, 20. Names, ids and creation times stay equal, so the store sees the same
    // sessions with new contents.
    QJsonArray sessions;
    for (int i = 0; i < 200; ++i)
        sessions.append(QJsonObject{{"name", QString("codex-s%1").arg(i)},
                                    {"cli", "codex"},
                                    {"id", QString("s%1").arg(i)},
                                    {"created", 1'700'000'000 + i},
                                    {"attached", (i + variant) % 7 == 0},
                                    {"title", QString("Session %1 working on item %2").arg(i).arg(variant)}});
    return QJsonDocument(QJsonObject{{"sessions", sessions}}).toJson(QJsonDocument::Compact);
}

void BM_BareLiveParse(benchmark::State& state)
{
    const QByteArray body = twoHundredLive(0);
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(body));
}
BENCHMARK(BM_BareLiveParse)->Unit(benchmark::kMicrosecond);

void BM_RefreshTwoHundred(benchmark::State& state)
{
    // Both replies are built beforehand, so the loop pays for reading them but not for writing
    // them.
    const QByteArray bodies[2] = {twoHundredLive(0), twoHundredLive(1)};
    int variant = 0;
    TmuxStore store;
    TmuxStore::Strategies strategies;
    strategies.signedIn = [] { return true; };
    strategies.tailscale = []() -> QCoro::Task<TailscaleStatus> { co_return TailscaleStatus{}; };
    // Parsing happens inside this answer, so it is part of the measured refresh. It reads
    // `variant` when called and so returns whichever reply the loop has just selected.
    strategies.listenerLive = [&]() -> QCoro::Task<TmuxStore::LiveResult> {
        // Kept in a variable so that `begin()` and `end()` belong to the same list; two calls
        // would give iterators of two separate lists.
        const QStringList keys = TmuxCommands::clis();
        co_return TmuxStore::LiveResult{TmuxStore::parseLive(bodies[variant], QSet<QString>(keys.begin(), keys.end())), {}};
    };
    store.setStrategies(strategies);
    bool published = false;
    QObject::connect(&store, &TmuxStore::refreshPublished, [&] { published = true; });
    qint64 cpu = 0;
    for (auto _ : state) {
        variant ^= 1; // every refresh finds changed titles: a real publish
        // Cleared before `refresh()`, which may publish before it returns. Clearing it afterwards
        // could lose that signal and leave the wait below spinning forever.
        published = false;
        const qint64 before = bench::threadCpuNs();
        store.refresh();
        while (!published) QCoreApplication::processEvents();
        cpu += bench::threadCpuNs() - before;
    }
    // Nanoseconds to milliseconds, then per refresh: 6,000,000 ns over 2 refreshes gives 3 ms. The
    // event loop's polling is included.
    state.counters["main_thread_ms"] = double(cpu) / 1e6 / double(state.iterations());
    benchmark::DoNotOptimize(store.sessions().size());
}
BENCHMARK(BM_RefreshTwoHundred)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_RefreshTwoHundred, BM_BareLiveParse);

} // namespace
