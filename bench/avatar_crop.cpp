// One drag step of the avatar crop view over a 1024 × 1024 picture (the
// zoom slider moved, the round preview repainted: the kept square scaled
// into the circle, the clip and the accent ring) against drawing the same
// scaled square alone into the same 256-point widget; and making the
// 256 × 256 PNG data address off the main thread (cut, scaled, encoded,
// Base64) with the main thread's processor time measured while it waits,
// against the same work done inline on the main thread.
#include "TolvaneKit/views/account/AvatarCropView.h"
#include "TolvaneKit/views/account/AvatarImageDecoder.h"

#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QEventLoop>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

using namespace tolvane;

namespace {

QImage avatarCropBenchPicture()
{
    QImage picture(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) line[x] = qRgb((x * 7 + y) & 0xff, (y * 3) & 0xff, (x ^ y) & 0xff);
    }
    return picture;
}

/// The zoom of drag step `step`: back and forth over 1...4.
double avatarCropBenchZoom(qint64 step)
{
    const qint64 at = step % 600;
    return 1.0 + 3.0 * double(at < 300 ? at : 600 - at) / 300.0;
}

/// The baseline: the same square of the same picture scaled into 256 points, nothing else.
class AvatarCropBenchPlain final : public QWidget {
public:
    explicit AvatarCropBenchPlain(const QImage& picture) : m_picture(picture) { setFixedSize(256, 256); }
    QRectF square;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 256, 256), m_picture, square);
    }

private:
    QImage m_picture;
};

void BM_AvatarCropDragStep(benchmark::State& state)
{
    AvatarCropView view(avatarCropBenchPicture(), [](QString) -> QCoro::Task<void> { co_return; });
    view.show();
    QApplication::processEvents();
    qint64 step = 0;
    double side = 0;
    for (auto _ : state) {
        view.setFrame(avatarCropBenchZoom(step++), 0.3, 0.6);
        view.preview()->repaint();
        side += view.square().width();
    }
    state.counters["square_px"] = benchmark::Counter(side, benchmark::Counter::kAvgIterations);
}

void BM_AvatarCropScaledPictureAlone(benchmark::State& state)
{
    const QImage picture = avatarCropBenchPicture();
    AvatarCropBenchPlain plain(picture);
    plain.show();
    QApplication::processEvents();
    qint64 step = 0;
    double side = 0;
    for (auto _ : state) {
        plain.square = AvatarImageDecoder::cropSquare(picture.size(), avatarCropBenchZoom(step++), 0.3, 0.6);
        plain.repaint();
        side += plain.square.width();
    }
    state.counters["square_px"] = benchmark::Counter(side, benchmark::Counter::kAvgIterations);
}

QCoro::Task<void> avatarCropBenchMake(QImage picture, QRectF square, QString* out, QEventLoop* loop)
{
    *out = co_await AvatarImageDecoder::croppedDataURLAsync(std::move(picture), square);
    loop->quit();
}

void BM_AvatarCropPngOffMainThread(benchmark::State& state)
{
    const QImage picture = avatarCropBenchPicture();
    const QRectF square = AvatarImageDecoder::cropSquare(picture.size(), 1.5, 0.4, 0.5);
    qint64 mainCpu = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QString url;
        QEventLoop loop;
        const qint64 start = bench::threadCpuNs();
        auto task = avatarCropBenchMake(picture, square, &url, &loop);
        if (url.isEmpty()) loop.exec();
        mainCpu += bench::threadCpuNs() - start;
        bytes += url.size();
    }
    state.counters["main_thread_ms"] =
        benchmark::Counter(double(mainCpu) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["url_chars"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

void BM_AvatarCropPngInline(benchmark::State& state)
{
    const QImage picture = avatarCropBenchPicture();
    const QRectF square = AvatarImageDecoder::cropSquare(picture.size(), 1.5, 0.4, 0.5);
    qint64 bytes = 0;
    for (auto _ : state) bytes += AvatarImageDecoder::croppedDataURL(picture, square).size();
    state.counters["url_chars"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_AvatarCropDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AvatarCropScaledPictureAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AvatarCropPngOffMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AvatarCropPngInline)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_AvatarCropDragStep, BM_AvatarCropScaledPictureAlone);
TOLVANE_BENCH_RATIO(BM_AvatarCropPngOffMainThread, BM_AvatarCropPngInline);
