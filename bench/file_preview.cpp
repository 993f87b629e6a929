// A 20 MB PDF in the file preview: from its bytes in memory to the first
// page's picture in `SessionFilePdfView` (the document loaded, every page
// measured, the first page asked for and rendered on the view's render
// thread, back on the main thread), against `QPdfDocument::render` of that
// page alone, at the same size, on a document loaded (outside the measured
// time) for each render, so that neither side reuses the library's caches.
// Counter `first_page_ms`: the view's wall time (goal: under 300 ms). The
// processor column is the whole process's (the render thread included), which
// a shared machine disturbs less than the wall time.
//
// The document is made at start with QPdfWriter: 22 A4 pages, each a
// 1,200 × 1,600 scanned-looking picture with grain (which compresses as
// badly as a scan), about 0.95 MB a page.
#include "TolvaneMac/transcript/SessionFilePdfView.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QRandomGenerator>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtPdf/QPdfDocument>

using namespace tolvane;

namespace {

const QByteArray& scannedPdf()
{
    static const QByteArray bytes = [] {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(150);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QRandomGenerator grain(20261218);
        for (int page = 0; page < 22; ++page) {
            if (page > 0) writer.newPage();
            QImage scan(1200, 1600, QImage::Format_RGB32);
            for (int y = 0; y < scan.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(scan.scanLine(y));
                for (int x = 0; x < scan.width(); ++x) {
                    // Paper with grain, and darker "text" bands.
                    const int base = (y / 40) % 3 == 0 && x > 100 && x < 1100 ? 60 : 235;
                    const int v = std::clamp(base + int(grain.bounded(41)) - 20, 0, 255);
                    line[x] = qRgb(v, v, std::min(255, v + 4));
                }
            }
            painter.drawImage(QRect(0, 0, writer.width(), writer.height()), scan);
        }
        painter.end();
        return out;
    }();
    return bytes;
}

/// The size the view draws the first page at, in a 720 × 520 preview.
QSize firstPageSize()
{
    static const QSize size = [] {
        SessionFilePdfView view;
        view.resize(720, 520);
        view.load(scannedPdf());
        return view.pageRect(0).size();
    }();
    return size;
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    const QByteArray& bytes = scannedPdf();
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto view = std::make_unique<SessionFilePdfView>();
        view->resize(720, 520);
        if (!view->load(bytes)) {
            state.SkipWithError("the PDF did not load");
            return;
        }
        // Sleeps in the event loop until the page arrives.
        QEventLoop waiting;
        QObject::connect(view.get(), &SessionFilePdfView::pageRendered, &waiting, &QEventLoop::quit);
        if (view->pageImage(0).isNull()) waiting.exec();
        totalMs += double(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(view->pageImage(0).constBits());
        // The view goes (and waits for its render thread) outside the measured time.
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["first_page_ms"] = totalMs / double(state.iterations());
    state.counters["megabytes"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_RenderFirstPageAlone(benchmark::State& state)
{
    QByteArray bytes = scannedPdf();
    const QSize size = firstPageSize();
    for (auto _ : state) {
        state.PauseTiming();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        auto document = std::make_unique<QPdfDocument>();
        document->load(&buffer);
        state.ResumeTiming();
        const QImage page = document->render(0, size);
        benchmark::DoNotOptimize(page.constBits());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenderFirstPageAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

TOLVANE_BENCH_RATIO(BM_PreviewFirstPage, BM_RenderFirstPageAlone);

} // namespace
