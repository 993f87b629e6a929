// A Computer slot's stage: one 1280 × 800 demo frame, streamed through the
// real socket into a ComputerStreamModel, painted by ComputerZoomMacView.
// - BM_StagePaint / BM_BareStageDrawImage: painting the frame into a
//   1600 × 1000 stage at scale 2 (the stage's own paint, rendered into an
//   image) against a bare `QPainter::drawImage` of the same source and target
//   rectangles into the same kind of image; goal ≤ 1.3.
// - BM_StageRepaints: the stage shown; `paints_per_frame` is the stage's
//   paints per new frame and `paints_per_zoom_step` per zoom step, both
//   counted by the stage (goal: 1 and 1).
#include "TolvaneKit/views/computer/ComputerStreamModel.h"
#include "TolvaneKit/views/computer/ComputerZoomMacView.h"
#include "homesim/HomeServer.h"
#include "homesim/frames/ComputerFrames.h"
#include "tests/support/CookieAuth.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWebSockets/QWebSocket>
#include <QtWidgets/QApplication>

#include <memory>

using namespace tolvane;

namespace {

// The widget, the render targets and the zoom arithmetic all use this size, so both sides of the
// paint ratio fill the same number of pixels.
constexpr QSize kStageBenchSize(1600, 1000);

// Builds one socket message for frame n. The click position moves with n too: x is 300 for frame 0
// and 320 for frame 20.
QByteArray stageBenchFrame(int n)
{
    homesim::ComputerDemoScreen screen;
    screen.controller = QStringLiteral("human");
    screen.pageUrl = QStringLiteral("https://status.example.com/release");
    screen.frame = n;
    screen.lastInput = QJsonObject{{"action", "click"}, {"x", 300 + n}, {"y", 200}};
    // One tag byte goes ahead of the JPEG bytes, so the message is one byte longer than the image
    // data.
    return QByteArray(1, '\x01') + homesim::ComputerFrames::jpeg(screen);
}

/// A server whose stream route hands its socket over, a stream on it and a stage over the stream.
struct StageBenchRig {
    homesim::HomeServer server;
    // The rig does not own this socket; the QPointer turns null if the socket is destroyed.
    QPointer<QWebSocket> socket;
    std::unique_ptr<ComputerStreamModel> stream;
    // Declared after the stream because it is built on a raw pointer to it: members are destroyed
    // in reverse order, so the stage goes first.
    std::unique_ptr<ComputerZoomMacView> stage;

    // The order matters: the server listens before its base URL is used, the route exists before
    // the stream connects, and the stage exists before frame 0 is sent. The route handler captures
    // `this`, so the rig must stay at one address.
    StageBenchRig()
    {
        server.listen();
        server.webSocketRoute("/api/home/computer/stream", [this](QWebSocket* s, const homesim::SimRequest&) { socket = s; });
        stream = std::make_unique<ComputerStreamModel>(1);
        stream->connectTo(server.baseUrl(), std::make_shared<test::CookieAuth>());
        waitFor([this] { return socket && socket->state() == QAbstractSocket::ConnectedState; });
        stage = std::make_unique<ComputerZoomMacView>(stream.get());
        stage->resize(kStageBenchSize);
        sendFrame(0);
    }
    // Pumps the main event loop until the predicate holds, since socket traffic is delivered
    // there. It also returns after 30 seconds without success, and does not report which of the
    // two happened.
    template <class Pred> static void waitFor(Pred pred)
    {
        QElapsedTimer limit;
        limit.start();
        while (!pred() && limit.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // Reads the decode count before sending, so a count of 4 means waiting for 5 or more.
    // Returning means the model has the frame, not that the stage has painted it.
    void sendFrame(int n)
    {
        const int shown = stream->counters().decoded;
        socket->sendBinaryMessage(stageBenchFrame(n));
        waitFor([&] { return stream->counters().decoded > shown; });
    }
    ComputerZoomState zoomed() const
    {
        ComputerZoomState z;
        // The point (800, 500) is the middle of the 1600 × 1000 stage.
        z.zoomTo(2, QPointF(800, 500), QSizeF(kStageBenchSize));
        return z;
    }
};

// Built on the first call and shared by the benchmarks here, so connecting stays outside their
// timed loops, while the zoom and last frame carry over from one to the next.
StageBenchRig& stageBenchRig()
{
    static StageBenchRig rig;
    return rig;
}

void BM_StagePaint(benchmark::State& state)
{
    StageBenchRig& rig = stageBenchRig();
    rig.stage->adopt(rig.zoomed());
    QImage target(kStageBenchSize, QImage::Format_ARGB32_Premultiplied);
    // The rig is shared, so only the difference from this count belongs to this run.
    const int before = rig.stage->paintCount();
    for (auto _ : state) {
        rig.stage->viewport()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["paints"] = rig.stage->paintCount() - before;
}
BENCHMARK(BM_StagePaint)->Unit(benchmark::kMillisecond);

void BM_BareStageDrawImage(benchmark::State& state)
{
    StageBenchRig& rig = stageBenchRig();
    const QImage& frame = rig.stream->currentImage();
    const ComputerZoomState z = rig.zoomed();
    const QSizeF content = z.contentSize(QSizeF(kStageBenchSize));
    // Factors from zoomed content pixels to frame pixels. With content 3200 wide and a frame 1280
    // wide, sx is 0.4, so the 1600-pixel stage shows 640 frame pixels.
    const double sx = frame.width() / content.width();
    const double sy = frame.height() / content.height();
    const QRectF source(z.offsetX * sx, z.offsetY * sy, kStageBenchSize.width() * sx, kStageBenchSize.height() * sy);
    QImage target(kStageBenchSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(kStageBenchSize)), frame, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_BareStageDrawImage)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_StagePaint, BM_BareStageDrawImage);

void BM_StageRepaints(benchmark::State& state)
{
    StageBenchRig& rig = stageBenchRig();
    rig.stage->show();
    // Lets the paints caused by showing the stage happen now, so they are not counted against the
    // first frame.
    QCoreApplication::processEvents();
    int frames = 0;
    int framePaints = 0;
    int steps = 0;
    int stepPaints = 0;
    for (auto _ : state) {
        // Taken before sendFrame, because that call pumps events itself and the stage may paint
        // inside it.
        int before = rig.stage->paintCount();
        rig.sendFrame(++frames);
        QCoreApplication::processEvents();
        framePaints += rig.stage->paintCount() - before;
        before = rig.stage->paintCount();
        ComputerZoomState next = rig.stage->state();
        // At the zoom limit the state is reset, so the next steps have room to zoom in again.
        if (next.canZoomIn()) next.stepIn(rig.stage->viewportSize());
        else next.reset();
        rig.stage->adopt(next);
        QCoreApplication::processEvents();
        stepPaints += rig.stage->paintCount() - before;
        ++steps;
    }
    rig.stage->hide();
    state.counters["paints_per_frame"] = double(framePaints) / frames;
    state.counters["paints_per_zoom_step"] = double(stepPaints) / steps;
}
// A fixed count sends frames 1 to 20 and keeps both divisors above zero.
BENCHMARK(BM_StageRepaints)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
