// A Computer slot's live screen: 1280 × 800 JPEG frames drawn by the stand-in
// server's frame generator, sent at 60 a second through the real socket to a
// ComputerStreamModel (socket, hand-up, decode on a worker, hand-over).
// - BM_StreamHandOver: the main thread's time per shown frame to take a
//   decoded image over (manual time, measured inside the model); goal ≤ 2 ms.
// - BM_StreamDecode / BM_BareLoadFromData: the stream's decode per frame,
//   timed on its worker while the stream runs (manual time), against a bare
//   `QImage::loadFromData` of the same bytes in the same process; goal ≤ 1.2.
// - BM_Burst100: 100 frames sent at once; `newest_shown` is 1 when the frame
//   left on screen is the newest, `most_queued` the most frames that ever
//   waited for a decode (goal: 1 and ≤ 1).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/computer/ComputerStreamModel.h"
#include "homesim/HomeServer.h"
#include "homesim/frames/ComputerFrames.h"
#include "tests/support/CookieAuth.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWebSockets/QWebSocket>

#include <memory>

using namespace tolvane;

namespace {

constexpr int kStreamFrames = 60;

/// 60 different demo frames, each tagged for the socket.
const QList<QByteArray>& computerBenchFrames()
{
    static const QList<QByteArray> frames = [] {
        QList<QByteArray> out;
        for (int i = 0; i < kStreamFrames; ++i) {
            homesim::ComputerDemoScreen screen;
            screen.slot = 1 + i % 3;
            screen.controller = QStringLiteral("agent");
            screen.frame = i;
            screen.lastInput = QJsonObject{{"action", "click"}, {"x", 20 * i}, {"y", 10 * i}};
            out.append(QByteArray(1, '\x01') + homesim::ComputerFrames::jpeg(screen));
        }
        return out;
    }();
    return frames;
}

/// A server whose stream route hands its socket over, and one stream connected to it.
struct ComputerBenchRig {
    homesim::HomeServer server;
    QPointer<QWebSocket> socket;
    std::unique_ptr<ComputerStreamModel> stream;

    ComputerBenchRig()
    {
        server.listen();
        server.webSocketRoute("/api/home/computer/stream", [this](QWebSocket* s, const homesim::SimRequest&) { socket = s; });
        stream = std::make_unique<ComputerStreamModel>(1);
        stream->connectTo(server.baseUrl(), std::make_shared<test::CookieAuth>());
        waitFor([this] { return socket && socket->state() == QAbstractSocket::ConnectedState; });
    }
    template <class Pred> static void waitFor(Pred pred)
    {
        QElapsedTimer limit;
        limit.start();
        while (!pred() && limit.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    /// Sends the frames 1000 / 60 ms apart and waits until the last is shown.
    void sendAt60()
    {
        const QList<QByteArray>& frames = computerBenchFrames();
        const int shownBefore = stream->counters().decoded;
        int next = 0;
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        pace.setInterval(1000 / 60);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            if (next < frames.size()) socket->sendBinaryMessage(frames.at(next++));
        });
        pace.start();
        const QImage last = ComputerStreamModel::decodeFrame(frames.last().mid(1));
        waitFor([&] { return next == frames.size() && stream->counters().decoded > shownBefore && stream->currentImage() == last; });
    }
};

void BM_StreamHandOver(benchmark::State& state)
{
    ComputerBenchRig rig;
    rig.sendAt60(); // warm up
    for (auto _ : state) {
        const ComputerStreamModel::Counters before = rig.stream->counters();
        rig.sendAt60();
        const ComputerStreamModel::Counters after = rig.stream->counters();
        const int shown = std::max(1, after.decoded - before.decoded);
        state.SetIterationTime(double(after.handOverNs - before.handOverNs) / shown / 1e9);
        state.counters["shown_per_60"] = shown;
    }
}
// Each iteration is one second of frames: a fixed count, not a time budget.
BENCHMARK(BM_StreamHandOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_StreamDecode(benchmark::State& state)
{
    ComputerBenchRig rig;
    rig.sendAt60();
    for (auto _ : state) {
        const ComputerStreamModel::Counters before = rig.stream->counters();
        rig.sendAt60();
        const ComputerStreamModel::Counters after = rig.stream->counters();
        const int decodes = std::max(1, after.decodes - before.decodes);
        state.SetIterationTime(double(after.decodeNs - before.decodeNs) / decodes / 1e9);
        state.counters["decodes_per_60"] = decodes;
    }
}
BENCHMARK(BM_StreamDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_BareLoadFromData(benchmark::State& state)
{
    const QList<QByteArray>& frames = computerBenchFrames();
    QList<QByteArray> images;
    for (const QByteArray& f : frames) images.append(f.mid(1));
    int i = 0;
    for (auto _ : state) {
        QImage image;
        image.loadFromData(images.at(i++ % images.size()));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareLoadFromData)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_StreamDecode, BM_BareLoadFromData);

void BM_Burst100(benchmark::State& state)
{
    ComputerBenchRig rig;
    const QList<QByteArray>& frames = computerBenchFrames();
    QList<QByteArray> burst;
    // 99 frames of the first 59, then the only copy of the last one.
    for (int i = 0; i < 99; ++i) burst.append(frames.at(i % (frames.size() - 1)));
    burst.append(frames.last());
    const QImage newest = ComputerStreamModel::decodeFrame(burst.last().mid(1));
    const QImage first = ComputerStreamModel::decodeFrame(frames.first().mid(1));
    for (auto _ : state) {
        state.PauseTiming();
        rig.socket->sendBinaryMessage(frames.first());
        ComputerBenchRig::waitFor([&] { return rig.stream->counters().queued == 0 && rig.stream->currentImage() == first; });
        state.ResumeTiming();
        rig.stream->sendClick(0, 0); // keeps the socket busy both ways, as a user would
        for (const QByteArray& f : burst) rig.socket->sendBinaryMessage(f);
        ComputerBenchRig::waitFor([&] { return rig.stream->counters().queued == 0 && rig.stream->currentImage() == newest; });
        // Let any decode still running land.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["newest_shown"] = rig.stream->currentImage() == newest ? 1 : 0;
        state.counters["most_queued"] = rig.stream->counters().mostQueued;
    }
}
BENCHMARK(BM_Burst100)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
