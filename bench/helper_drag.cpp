// One mouse move of a drag over 60 helper rows, the moves arriving at a
// stated rate on a clock that advances (8 ms apart for a 125 Hz mouse, 1 ms
// for a 1,000 Hz one): the midpoint rule over the frozen frames, the drop
// indicator moved, the changed area of the list repainted, the dragged row's
// picture window moved when a frame has passed since its last move (counted
// as `image_moves` a mouse move) and the window system's answer handled;
// against repainting the same indicator rectangles alone, and against that
// repaint with a bare frameless window moved to the places the picture went
// at the same rate (the floor of a whole move), and that floor against the
// least a picture drawn inside the list would cost (the rows under its old
// and new places repainted instead of a window moved), and against the floor
// of a picture that is an opaque child of the list above the rows (the same
// repaint, with a bare such child moved the same way: Qt copies its pixels in
// the backing store and repaints the rows it uncovered); the picture's window
// move apart against the bare window's, and a bare child's move against the
// bare window's; and one keystroke in the add sheet's
// filter over 2,000 models (the fuzzy search, the selection kept consistent
// and the pickers refilled) against the bare fuzzy search over the same
// models and fields.
#include "TolvaneKit/models/ModelSearch.h"
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelAddSheet.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDragImage.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelList.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelRowFrameReader.h"

#include "TolvaneKit/core/Clock.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <vector>

using namespace tolvane;

namespace {

QList<HelperModelRow> helperDragBenchRows()
{
    QList<HelperModelRow> rows;
    for (int i = 0; i < 60; ++i) {
        HelperModelRow row;
        row.cli = QStringLiteral("cli%1").arg(i % 5);
        row.cliLabel = QStringLiteral("CLI %1").arg(i % 5);
        row.id = QStringLiteral("model-%1").arg(i);
        row.label = QStringLiteral("Flash model %1").arg(i);
        row.tier = QStringLiteral("flash");
        row.priority = i;
        row.enabled = i % 3 != 0;
        rows.append(row);
    }
    return rows;
}

struct HelperDragBench {
    ManualClock clock;
    HelperModelList list{&clock, std::nullopt};
    QString key;
    /// Milliseconds between two mouse moves.
    qint64 stepMs;
    explicit HelperDragBench(qint64 msPerMove = 8)
        : stepMs(msPerMove)
    {
        list.setRows(helperDragBenchRows(), false);
        list.resize(640, list.sizeHint().height());
        list.show();
        QApplication::processEvents();
        key = list.rows().at(20).rowKey();
        list.dragMoved(key, 0); // the frames freeze as the drag starts
        QApplication::processEvents();
    }
    /// The next mouse move, `stepMs` after the last.
    void move(double translation)
    {
        clock.advance(stepMs);
        list.dragMoved(key, translation);
    }
    /// Lets a move still waiting for its frame happen.
    void settle()
    {
        clock.advance(HelperModelFramePacing::frameMs);
        QApplication::processEvents();
    }
};

/// Counts what a move really paints: the paint events of the list's rows and
/// their contents (`paints`: everything but the list itself, which draws the
/// drop indicator, and the dragged row's picture), the picture's own paint
/// events (`imagePaints`: none while it is only moved), and the pixels of the
/// paint regions of the list and of its direct children (`pixels`, reported
/// as `painted_px`; the list's own region leaves out the opaque rows over it,
/// which paint their parts themselves).
class HelperDragPaintCounter final : public QObject {
public:
    explicit HelperDragPaintCounter(HelperModelList& list)
        : m_list(&list)
    {
        list.installEventFilter(this);
        for (QWidget* w : list.findChildren<QWidget*>()) w->installEventFilter(this);
    }
    qint64 paints = 0;
    qint64 imagePaints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
        if (watched == m_list->dragImage()) {
            ++imagePaints;
            return QObject::eventFilter(watched, event);
        }
        if (watched != m_list) ++paints;
        if (watched == m_list || watched->parent() == m_list)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += qint64(r.width()) * r.height();
        return QObject::eventFilter(watched, event);
    }

private:
    HelperModelList* m_list;
};

/// Translations that keep crossing midpoints up and down the list; they
/// repeat after `helperDragBenchPeriod` moves.
constexpr qint64 helperDragBenchPeriod = 900;
double helperDragBenchTranslation(qint64 step)
{
    return double((step * 37) % helperDragBenchPeriod) - 450.0;
}

/// What one period of the drag's moves changes, move by move, recorded by
/// running the drag once before timing at the bench's rate (the drag is then
/// back where it began): the indicator's old and new rectangles joined, and
/// where the picture's window was after each move (on the screen, and in
/// the list's coordinates).
struct HelperDragBenchPath {
    std::vector<QRect> rects;
    std::vector<QPoint> imageAt;
    std::vector<QPoint> imageAtInList;
    QSize imageSize;
    explicit HelperDragBenchPath(HelperDragBench& bench)
    {
        rects.reserve(helperDragBenchPeriod);
        imageAt.reserve(helperDragBenchPeriod);
        imageAtInList.reserve(helperDragBenchPeriod);
        for (qint64 s = 0; s < helperDragBenchPeriod; ++s) {
            const QRect before = bench.list.dropIndicator()->geometry();
            bench.move(helperDragBenchTranslation(s));
            rects.push_back(before.united(bench.list.dropIndicator()->geometry()));
            imageAt.push_back(bench.list.dragImage()->pos());
            imageAtInList.push_back(bench.list.mapFromGlobal(imageAt.back()));
        }
        imageSize = bench.list.dragImage()->size();
        bench.move(0);
        bench.settle();
    }
};

/// A bare window made as the drag picture's is (frameless, no input, no
/// focus, never activated) and of its size, drawing nothing but its background.
struct HelperBareWindow {
    QWidget window{nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                                | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint};
    explicit HelperBareWindow(QSize size, QPoint at)
    {
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.resize(size);
        window.move(at);
        window.show();
        QApplication::processEvents();
    }
};

/// A bare opaque child of the list of the picture's size, stacked above
/// everything in it, drawing nothing but its background: what a picture
/// drawn as such a child would be at the least.
struct HelperBareChild {
    QWidget child;
    HelperBareChild(HelperModelList& list, QSize size, QPoint at)
        : child(&list)
    {
        child.setAttribute(Qt::WA_OpaquePaintEvent);
        child.setAttribute(Qt::WA_TransparentForMouseEvents);
        child.setAutoFillBackground(true);
        child.resize(size);
        child.move(at);
        child.raise();
        child.show();
        QApplication::processEvents();
    }
};

/// An opaque child of the list covering all of it, which paints a picture of
/// the list taken when it is made: what a picture moved over a drawing of the
/// list kept for the drag would uncover, instead of the rows themselves.
class HelperDragBenchBackdrop final : public QWidget {
public:
    explicit HelperDragBenchBackdrop(HelperModelList& list)
        : QWidget(&list)
        , m_picture(list.grab())
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(list.rect());
        show();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& r : event->region()) painter.drawPixmap(r, m_picture, QRectF(r.topLeft() * m_picture.devicePixelRatio(), r.size() * m_picture.devicePixelRatio()));
    }

private:
    QPixmap m_picture;
};

void BM_HelperDragMove(benchmark::State& state)
{
    HelperDragBench bench(state.range(0));
    qint64 step = 0;
    qint64 targets = 0;
    qint64 imageMoves = 0;
    qint64 loopPasses = 0;
    qint64 area = 0;
    QPoint imageAt = bench.list.dragImage()->pos();
    HelperDragPaintCounter painted(bench.list);
    for (auto _ : state) {
        const QRect indicatorBefore = bench.list.dropIndicator()->geometry();
        bench.move(helperDragBenchTranslation(step++));
        const QRect indicatorAfter = bench.list.dropIndicator()->geometry();
        const QRect changed = indicatorBefore.united(indicatorAfter);
        bench.list.repaint(changed);
        area += qint64(changed.width()) * changed.height();
        // What the indicator's update requests posted, delivered as the event loop delivers it.
        QCoreApplication::sendPostedEvents();
        targets += bench.list.dragState().targetIndex.value_or(0);
        if (bench.list.dragImage()->pos() != imageAt) {
            imageAt = bench.list.dragImage()->pos();
            ++imageMoves;
            // The picture's window moved: its geometry change comes back through the event loop.
            QCoreApplication::processEvents();
            ++loopPasses;
        }
    }
    state.counters["targets"] = benchmark::Counter(double(targets), benchmark::Counter::kAvgIterations);
    state.counters["row_paints"] = benchmark::Counter(double(painted.paints), benchmark::Counter::kAvgIterations);
    state.counters["image_paints"] = benchmark::Counter(double(painted.imagePaints), benchmark::Counter::kAvgIterations);
    state.counters["repainted_px"] = benchmark::Counter(double(area), benchmark::Counter::kAvgIterations);
    state.counters["painted_px"] = benchmark::Counter(double(painted.pixels), benchmark::Counter::kAvgIterations);
    state.counters["image_moves"] = benchmark::Counter(double(imageMoves), benchmark::Counter::kAvgIterations);
    state.counters["loop_passes"] = benchmark::Counter(double(loopPasses), benchmark::Counter::kAvgIterations);
}

/// Takes the rate too, only to stand beside each rate's move; the rectangles are the same at both.
void BM_HelperIndicatorRepaint(benchmark::State& state)
{
    HelperDragBench bench(state.range(0));
    const HelperDragBenchPath path(bench);
    qint64 step = 0;
    qint64 area = 0;
    for (auto _ : state) {
        const QRect& rect = path.rects[size_t(step++ % helperDragBenchPeriod)];
        bench.list.repaint(rect);
        area += qint64(rect.width()) * rect.height();
    }
    state.counters["repainted_px"] = benchmark::Counter(double(area), benchmark::Counter::kAvgIterations);
    // What those repaints paint, counted over one more period after the timing.
    HelperDragPaintCounter painted(bench.list);
    for (const QRect& rect : path.rects) bench.list.repaint(rect);
    state.counters["painted_px"] = double(painted.pixels) / double(helperDragBenchPeriod);
}

/// The floor of a whole move: the same rectangles repainted and a bare
/// window moved to the picture's places at the same rate (only where the
/// picture moved), with the event loop's pass after each window move.
void BM_HelperDragFloor(benchmark::State& state)
{
    HelperDragBench bench(state.range(0));
    const HelperDragBenchPath path(bench);
    HelperBareWindow bare(path.imageSize, path.imageAt.back());
    qint64 step = 0;
    qint64 area = 0;
    qint64 moves = 0;
    for (auto _ : state) {
        const size_t i = size_t(step++ % helperDragBenchPeriod);
        bench.list.repaint(path.rects[i]);
        area += qint64(path.rects[i].width()) * path.rects[i].height();
        if (bare.window.pos() != path.imageAt[i]) {
            bare.window.move(path.imageAt[i]);
            ++moves;
            QCoreApplication::processEvents();
        }
    }
    state.counters["repainted_px"] = benchmark::Counter(double(area), benchmark::Counter::kAvgIterations);
    state.counters["image_moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
}

/// The floor of a picture drawn as an opaque child of the list, stacked above
/// the rows, instead of a window: a bare such child (the drag's own picture
/// hidden) moved to the picture's places in the list at the same rate, then
/// the same rectangles repainted, which paints with them the rows each move
/// uncovered (Qt copies the child's pixels to its new place in the backing
/// store and marks its old place on the list dirty), and the event loop's
/// pass after each move, as the window's move has. `row_paints` and
/// `painted_px` are counted as the move's are, over one more period after the
/// timing.
/// Moves `bare` along the path (a move when its place changes, with the
/// event loop's pass after it) and repaints the same rectangles, timed; then
/// counts what those steps paint over one more period after the timing.
void runBareChildFloor(benchmark::State& state, HelperDragBench& bench, const HelperDragBenchPath& path,
                       HelperBareChild& bare)
{
    const auto step = [&](size_t i) {
        const bool moving = bare.child.pos() != path.imageAtInList[i];
        if (moving) bare.child.move(path.imageAtInList[i]);
        bench.list.repaint(path.rects[i]);
        if (moving) QCoreApplication::processEvents();
        return moving;
    };
    qint64 steps = 0;
    qint64 moves = 0;
    for (auto _ : state) moves += step(size_t(steps++ % helperDragBenchPeriod)) ? 1 : 0;
    state.counters["image_moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
    HelperDragPaintCounter painted(bench.list);
    for (qint64 i = 0; i < helperDragBenchPeriod; ++i) step(size_t((steps + i) % helperDragBenchPeriod));
    state.counters["row_paints"] = double(painted.paints) / double(helperDragBenchPeriod);
    state.counters["painted_px"] = double(painted.pixels) / double(helperDragBenchPeriod);
}

void BM_HelperDragChildFloor(benchmark::State& state)
{
    HelperDragBench bench(state.range(0));
    const HelperDragBenchPath path(bench);
    bench.list.dragImage()->hide();
    HelperBareChild bare(bench.list, path.imageSize, path.imageAtInList.back());
    runBareChildFloor(state, bench, path, bare);
}

/// The same floor with the rows under a drawing of the list kept for the drag
/// (`HelperDragBenchBackdrop`, taken before timing): each move uncovers a copy
/// of that drawing instead of rows painted again; the bare child above it is
/// moved and the same rectangles repainted (of the drawing) as in
/// `BM_HelperDragChildFloor`. Neither the indicator nor the picture is drawn.
void BM_HelperDragBackdropFloor(benchmark::State& state)
{
    HelperDragBench bench(state.range(0));
    const HelperDragBenchPath path(bench);
    HelperDragBenchBackdrop backdrop(bench.list);
    HelperBareChild bare(bench.list, path.imageSize, path.imageAtInList.back());
    runBareChildFloor(state, bench, path, bare);
}

/// What drawing the dragged row's picture inside the list (no window at all)
/// would cost at the least: the same indicator rectangles repainted, and
/// where the picture went (paced as the window is) the list's area under its
/// old and new places repainted, the rows beneath it drawn again; the picture
/// itself is not even drawn.
void BM_HelperInListPictureFloor(benchmark::State& state)
{
    HelperDragBench bench(state.range(0));
    const HelperDragBenchPath path(bench);
    const auto inList = [&](size_t i) { return QRect(bench.list.mapFromGlobal(path.imageAt[i]), path.imageSize); };
    qint64 step = 0;
    qint64 area = 0;
    qint64 moves = 0;
    QRect pictureAt = inList(helperDragBenchPeriod - 1);
    for (auto _ : state) {
        const size_t i = size_t(step++ % helperDragBenchPeriod);
        bench.list.repaint(path.rects[i]);
        area += qint64(path.rects[i].width()) * path.rects[i].height();
        const QRect to = inList(i);
        if (to != pictureAt) {
            const QRegion under = QRegion(pictureAt).united(to);
            bench.list.repaint(under);
            for (const QRect& r : under) area += qint64(r.width()) * r.height();
            pictureAt = to;
            ++moves;
        }
    }
    state.counters["repainted_px"] = benchmark::Counter(double(area), benchmark::Counter::kAvgIterations);
    state.counters["picture_moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
}

/// The drag picture's window alone, moved to the places a drag takes it, with the event loop's pass.
void BM_HelperDragImageMove(benchmark::State& state)
{
    HelperDragBench bench;
    const HelperDragBenchPath path(bench);
    HelperModelDragImage* image = bench.list.dragImage();
    qint64 step = 0;
    qint64 moves = 0;
    for (auto _ : state) {
        const QPoint to = path.imageAt[size_t(step++ % helperDragBenchPeriod)];
        if (image->pos() != to) ++moves;
        image->moveTo(to);
        QCoreApplication::processEvents();
    }
    state.counters["image_moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
}

/// A bare opaque child of the list moved the same way in the list, with the
/// event loop's pass (which paints what each move uncovered).
void BM_HelperBareChildMove(benchmark::State& state)
{
    HelperDragBench bench;
    const HelperDragBenchPath path(bench);
    bench.list.dragFinished(bench.key);
    HelperBareChild bare(bench.list, path.imageSize, path.imageAtInList.back());
    qint64 step = 0;
    qint64 moves = 0;
    for (auto _ : state) {
        const QPoint to = path.imageAtInList[size_t(step++ % helperDragBenchPeriod)];
        if (bare.child.pos() != to) {
            bare.child.move(to);
            ++moves;
        }
        QCoreApplication::processEvents();
    }
    state.counters["image_moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
}

/// A bare frameless window moved the same way.
void BM_HelperBareWindowMove(benchmark::State& state)
{
    HelperDragBench bench;
    const HelperDragBenchPath path(bench);
    bench.list.dragFinished(bench.key);
    HelperBareWindow bare(path.imageSize, path.imageAt.back());
    qint64 step = 0;
    qint64 moves = 0;
    for (auto _ : state) {
        const QPoint to = path.imageAt[size_t(step++ % helperDragBenchPeriod)];
        if (bare.window.pos() != to) {
            bare.window.move(to);
            ++moves;
        }
        QCoreApplication::processEvents();
    }
    state.counters["image_moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
}

QList<HelperAddChoice> helperFilterBenchChoices()
{
    static const char* words[] = {"flash", "mini", "nano", "haiku", "lite", "coder", "turbo", "instant"};
    QList<HelperAddChoice> choices;
    for (int c = 0; c < 8; ++c) {
        HelperAddChoice choice{QStringLiteral("cli-%1").arg(c), QStringLiteral("Command line %1").arg(c), {}};
        for (int m = 0; m < 250; ++m) {
            const int n = c * 250 + m;
            choice.models.append({QStringLiteral("vendor%1/%2-%3").arg(n % 13).arg(QString::fromLatin1(words[n % 8])).arg(n),
                                  QStringLiteral("Model %1 %2").arg(QString::fromLatin1(words[(n / 8) % 8])).arg(n), std::nullopt});
        }
        choices.append(choice);
    }
    return choices;
}

const QStringList& helperFilterBenchKeys()
{
    static const QStringList keys{"f", "fl", "fla", "flas", "flash", "n", "na", "nan", "nano", "v", "ve", "vendor7", "model 12", "h"};
    return keys;
}

void BM_HelperAddFilterKeystroke(benchmark::State& state)
{
    HelperModelAddSheet sheet(helperFilterBenchChoices(), nullptr, nullptr, nullptr);
    auto* filter = sheet.findChild<QLineEdit*>(QStringLiteral("helper-model-add-filter"));
    qint64 kept = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        filter->setText(helperFilterBenchKeys().at(i++ % helperFilterBenchKeys().size()));
        for (const HelperAddChoice& c : sheet.filtered()) kept += c.models.size();
    }
    state.counters["models"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
}

void BM_HelperModelSearchAlone(benchmark::State& state)
{
    const QList<HelperAddChoice> choices = helperFilterBenchChoices();
    qint64 kept = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString query = helperFilterBenchKeys().at(i++ % helperFilterBenchKeys().size());
        for (const HelperAddChoice& choice : choices)
            kept += ModelSearch::search(choice.models, query, [&choice](const HelperAddChoice::Model& m) {
                        return QStringList{m.label, m.id, choice.cliLabel, choice.cli};
                    }).size();
    }
    state.counters["models"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
}

} // namespace

// The argument is the milliseconds between two mouse moves: 8 for a 125 Hz mouse, 1 for a 1,000 Hz one.
BENCHMARK(BM_HelperDragMove)->ArgName("ms_per_move")->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperIndicatorRepaint)->ArgName("ms_per_move")->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperDragFloor)->ArgName("ms_per_move")->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperDragChildFloor)->ArgName("ms_per_move")->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperDragBackdropFloor)->ArgName("ms_per_move")->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperInListPictureFloor)->ArgName("ms_per_move")->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperDragImageMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperBareChildMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperBareWindowMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperAddFilterKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperModelSearchAlone)->Unit(benchmark::kMicrosecond);
TOLVANE_BENCH_RATIO(BM_HelperDragMove, BM_HelperIndicatorRepaint);
TOLVANE_BENCH_RATIO(BM_HelperDragMove, BM_HelperDragFloor);
TOLVANE_BENCH_RATIO(BM_HelperDragFloor, BM_HelperIndicatorRepaint);
TOLVANE_BENCH_RATIO(BM_HelperDragChildFloor, BM_HelperIndicatorRepaint);
TOLVANE_BENCH_RATIO(BM_HelperDragChildFloor, BM_HelperDragFloor);
TOLVANE_BENCH_RATIO(BM_HelperDragBackdropFloor, BM_HelperIndicatorRepaint);
TOLVANE_BENCH_RATIO(BM_HelperDragBackdropFloor, BM_HelperDragFloor);
TOLVANE_BENCH_RATIO(BM_HelperInListPictureFloor, BM_HelperDragFloor);
TOLVANE_BENCH_RATIO(BM_HelperDragImageMove, BM_HelperBareWindowMove);
TOLVANE_BENCH_RATIO(BM_HelperBareChildMove, BM_HelperBareWindowMove);
TOLVANE_BENCH_RATIO(BM_HelperAddFilterKeystroke, BM_HelperModelSearchAlone);
