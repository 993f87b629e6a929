// The session rail's rows: painting the visible rows of a 5,000-row model
// against a 50-row model in the same viewport (the cost follows the visible
// rows, not the model), and one animation frame with 20 pulsing rows on
// screen, which repaints only the moving dots and words, against a full
// repaint of the viewport (the counter `frame_area_percent` is the frame's
// share of the viewport's area).
#include "TolvaneKit/components/rail/SessionRailRowDelegate.h"
#include "TolvaneKit/models/rail/SessionRailListModel.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>

using namespace tolvane;

namespace {

// One fixed time serves both the rows' dates and the delegate's clock, so the age of a row is the
// same in every run.
const QDateTime kBenchNow(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());

// The row index alone picks every value, so equal arguments give equal rows. With `allPulsing`
// each row is live and working; otherwise the moduli mix the cases: row 5 is live, working and
// neither attached nor pinned, while row 6 is idle and not live.
SessionRailListModel::Entries makeRows(int count, bool allPulsing)
{
    static const char* clis[] = {"claude", "codex", "gemini", "opencode"};
    static const SessionActivity::State states[] = {SessionActivity::State::working, SessionActivity::State::idle,
                                                    SessionActivity::State::waiting, SessionActivity::State::waiting_on_helpers,
                                                    SessionActivity::State::locked};
    SessionRailListModel::Entries out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        CompactSessionRailRow row;
        row.title = QStringLiteral("Refactor the session rail and fix flaky tests #%1").arg(i);
        row.detail = QStringLiteral("Claude Code");
        // Ages run from 0 to 499 minutes and then wrap, so row 500 carries the same time as row 0.
        row.relativeTimeDate = kBenchNow.addSecs(-60 * (i % 500));
        row.isLive = allPulsing || i % 3 != 0;
        row.activity = SessionActivity{allPulsing ? SessionActivity::State::working : states[i % 5], {}, {}, 2};
        row.machineName = QStringLiteral("Workstation");
        row.machineIdentity = QStringLiteral("workstation");
        row.isAttached = i % 4 == 0;
        row.isPinned = i % 11 == 0;
        const QString cli = QString::fromLatin1(clis[i % 4]);
        // The index keeps the key unique although the CLI names repeat: row 5 gives
        // `server|codex|s-5`.
        out.append({QStringLiteral("server|%1|s-%2").arg(cli).arg(i), cli, row});
    }
    return out;
}

// The view only borrows the model and the delegate, so it is declared after them and destroyed
// before them.
struct RailFixture {
    SessionRailListModel model;
    SessionRailRowDelegate delegate;
    QListView view;
    QImage image;

    RailFixture(int rows, bool allPulsing, QSize viewport)
    {
        model.setRows(makeRows(rows, allPulsing));
        delegate.state().now = kBenchNow;
        delegate.state().railWidth = viewport.width();
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(viewport);
        view.show();
        // The show and its layout must be handled before the viewport's size is read for the image
        // below.
        QCoreApplication::processEvents();
        image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    // An empty region stands for the whole viewport, so passing an empty `frameRegion()` paints
    // everything.
    void paint(const QRegion& region = {})
    {
        QPainter painter(&image);
        view.viewport()->render(&painter, QPoint(), region.isEmpty() ? QRegion(view.viewport()->rect()) : region);
    }

    /// What one animation frame repaints: the moving rectangles of the visible rows.
    QRegion frameRegion()
    {
        QRegion region;
        const QRect area = view.viewport()->rect();
        // Rows lie top to bottom, so those above the viewport are skipped and the first one below
        // it ends the walk.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const QRect r = view.visualRect(index);
            if (r.bottom() < area.top()) continue;
            if (r.top() > area.bottom()) break;
            // Fractional rectangles grow to whole pixels, so no partly covered edge pixel is left
            // out; the final intersection cuts off what reaches past the viewport.
            for (const QRectF& moving : delegate.movingRects(index, r)) region += moving.toAlignedRect();
        }
        return region & area;
    }
};

// The rectangles of a `QRegion` do not overlap, so the sum counts each pixel once: two 10×10
// squares sharing a 5×10 strip give 150, not 200.
double areaOf(const QRegion& region)
{
    double area = 0;
    for (const QRect& r : region) area += double(r.width()) * r.height();
    return area;
}

void BM_PaintVisible5000(benchmark::State& state)
{
    RailFixture f(5000, false, QSize(400, 900));
    // One paint before the loop keeps first-paint work out of the timing.
    f.paint();
    for (auto _ : state) f.paint();
}
BENCHMARK(BM_PaintVisible5000)->Unit(benchmark::kMicrosecond);

void BM_PaintVisible50(benchmark::State& state)
{
    RailFixture f(50, false, QSize(400, 900));
    f.paint();
    for (auto _ : state) f.paint();
}
BENCHMARK(BM_PaintVisible50)->Unit(benchmark::kMicrosecond);

void BM_AnimationFrame20Pulsing(benchmark::State& state)
{
    RailFixture f(20, true, QSize(400, 1500));
    f.paint();
    int visible = 0;
    for (int row = 0; row < f.model.rowCount(); ++row)
        if (f.view.visualRect(f.model.index(row)).intersects(f.view.viewport()->rect())) ++visible;
    // Taken once before the loop, so the timing covers painting alone and each frame repaints the
    // same area.
    const QRegion region = f.frameRegion();
    for (auto _ : state) {
        // The animation clock moves on by 33 ms per iteration, about 30 frames a second, so
        // successive frames are drawn at different moments.
        f.delegate.state().motion.wallMs += 33;
        f.paint(region);
    }
    state.counters["visible_rows"] = visible;
    // For example, 6,000 moving pixels in a 400×1500 viewport give 1 percent.
    state.counters["frame_area_percent"] = 100.0 * areaOf(region) / (f.view.viewport()->width() * f.view.viewport()->height());
}
BENCHMARK(BM_AnimationFrame20Pulsing)->Unit(benchmark::kMicrosecond);

// Rows, viewport and clock step match the animation frame's benchmark, so the two differ only in
// the region painted.
void BM_FullRepaint20Pulsing(benchmark::State& state)
{
    RailFixture f(20, true, QSize(400, 1500));
    f.paint();
    for (auto _ : state) {
        f.delegate.state().motion.wallMs += 33;
        f.paint();
    }
}
BENCHMARK(BM_FullRepaint20Pulsing)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_PaintVisible5000, BM_PaintVisible50);
TOLVANE_BENCH_RATIO(BM_AnimationFrame20Pulsing, BM_FullRepaint20Pulsing);

} // namespace
