// The costs interaction telemetry adds to the desktop.
//
// - The application event filter on 100,000 mouse moves sent through the
//   window (`BM_MouseMovesWithTelemetryFilter`) against the same moves with
//   no filter installed (`BM_MouseMovesWithoutFilter`), main-thread
//   processor time; goal ≤ 1.1×.
//   Counter `moves`: the moves the window's widget received.
// - One tag lookup under a click among 500 tagged buttons
//   (`BM_TagLookupAmong500`, goal ≤ 1 ms) against hit-testing the same point
//   alone (`BM_HitTestOnly`). Counter `found`: lookups that named a tag.
// - The view-tree fingerprint of a 1,500-widget window
//   (`BM_Fingerprint1500Widgets`, goal ≤ 2 ms) against a bare breadth-first
//   walk of the same widgets (`BM_BareWidgetWalk`). Counter `widgets`.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneMac/telemetry/MacInteractionMonitor.h"
#include "TolvaneMac/telemetry/MacTelemetryTagRegistry.h"
#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QQueue>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <memory>

using namespace tolvane;

namespace {

class TelemetryBenchMoveCounter : public QWidget {
public:
    qint64 moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

struct TelemetryBenchWorld {
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/telemetry.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("bench-device"), &clock};
};

TelemetryBenchWorld& telemetryBenchWorld()
{
    static TelemetryBenchWorld world;
    return world;
}

void telemetryBenchMoves(benchmark::State& state, bool withFilter)
{
    TelemetryBenchMoveCounter window;
    window.setMouseTracking(true);
    window.resize(800, 600);
    window.show();
    QCoreApplication::processEvents();
    MacInteractionMonitor monitor(&telemetryBenchWorld().recorder, &telemetryBenchWorld().clock);
    if (withFilter) monitor.install();
    QWindow* handle = window.windowHandle();
    const auto sendMoves = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const QPointF at(i % 800, (i / 800) % 600);
            QMouseEvent move(QEvent::MouseMove, at, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &move);
        }
    };
    sendMoves(10'000); // warm caches and the window's first deliveries
    window.moves = 0;
    for (auto _ : state) {
        // The main thread's processor time: other work on the shared cores does not count.
        const qint64 started = bench::threadCpuNs();
        sendMoves(100'000);
        state.SetIterationTime(double(bench::threadCpuNs() - started) / 1e9);
    }
    state.counters["moves"] = benchmark::Counter(double(window.moves) / double(state.iterations()));
}

void BM_MouseMovesWithTelemetryFilter(benchmark::State& state)
{
    telemetryBenchMoves(state, true);
}
BENCHMARK(BM_MouseMovesWithTelemetryFilter)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MouseMovesWithoutFilter(benchmark::State& state)
{
    telemetryBenchMoves(state, false);
}
BENCHMARK(BM_MouseMovesWithoutFilter)->UseManualTime()->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_MouseMovesWithTelemetryFilter, BM_MouseMovesWithoutFilter);

/// A window of 500 tagged buttons, 25 × 20.
std::unique_ptr<QWidget> telemetryBenchTaggedWindow()
{
    auto window = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(window.get());
    for (int i = 0; i < 500; ++i) {
        auto* button = new QPushButton(QStringLiteral("B"), window.get());
        TelemetryTapTag::set(button, QStringLiteral("bench-button-%1").arg(i));
        grid->addWidget(button, i / 25, i % 25);
    }
    window->resize(1500, 800);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void BM_TagLookupAmong500(benchmark::State& state)
{
    const std::unique_ptr<QWidget> window = telemetryBenchTaggedWindow();
    qint64 found = 0;
    int i = 0;
    for (auto _ : state) {
        const QPoint at(30 + (i * 53) % 1400, 20 + (i * 31) % 740);
        ++i;
        const std::optional<InteractionEvent::Target> target = MacTelemetryTagRegistry::target(at, window.get(), window->childAt(at));
        if (target) ++found;
        benchmark::DoNotOptimize(target);
    }
    state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_TagLookupAmong500)->Unit(benchmark::kMicrosecond);

void BM_HitTestOnly(benchmark::State& state)
{
    const std::unique_ptr<QWidget> window = telemetryBenchTaggedWindow();
    int i = 0;
    for (auto _ : state) {
        const QPoint at(30 + (i * 53) % 1400, 20 + (i * 31) % 740);
        ++i;
        benchmark::DoNotOptimize(window->childAt(at));
    }
}
BENCHMARK(BM_HitTestOnly)->Unit(benchmark::kMicrosecond);
TOLVANE_BENCH_RATIO(BM_TagLookupAmong500, BM_HitTestOnly);

/// 1,500 widgets: 30 panels of 49 labels-like widgets, plus the panels.
std::unique_ptr<QWidget> telemetryBenchTree()
{
    auto root = std::make_unique<QWidget>();
    int made = 1;
    while (made < 1500) {
        auto* panel = new QWidget(root.get());
        panel->setObjectName(QStringLiteral("panel"));
        ++made;
        for (int j = 0; j < 49 && made < 1500; ++j, ++made) new QWidget(panel);
    }
    return root;
}

void BM_Fingerprint1500Widgets(benchmark::State& state)
{
    const std::unique_ptr<QWidget> root = telemetryBenchTree();
    for (auto _ : state) benchmark::DoNotOptimize(MacInteractionMonitor::viewTreeRevision(root.get()));
    state.counters["widgets"] = double(root->findChildren<QWidget*>().size() + 1);
}
BENCHMARK(BM_Fingerprint1500Widgets)->Unit(benchmark::kMicrosecond);

void BM_BareWidgetWalk(benchmark::State& state)
{
    const std::unique_ptr<QWidget> root = telemetryBenchTree();
    for (auto _ : state) {
        QQueue<const QWidget*> queue;
        queue.enqueue(root.get());
        qint64 visited = 0;
        while (!queue.isEmpty()) {
            const QWidget* widget = queue.dequeue();
            ++visited;
            for (const QObject* child : widget->children())
                if (child->isWidgetType()) queue.enqueue(static_cast<const QWidget*>(child));
        }
        benchmark::DoNotOptimize(visited);
    }
}
BENCHMARK(BM_BareWidgetWalk)->Unit(benchmark::kMicrosecond);
TOLVANE_BENCH_RATIO(BM_Fingerprint1500Widgets, BM_BareWidgetWalk);

} // namespace
