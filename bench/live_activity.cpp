// The live activity panel with 500 lines shown (offscreen, 220 points of
// list): one newly recorded event reaching the panel, from the recorder's
// change to the list's repaint (`BM_AppendOneEvent`), against the same 500
// lines taken in by a model reset and repainted (`BM_ResetSameLines`).
// Counters per iteration, both measured: `inserted` and `removed` rows and
// `resets` of the model, and `painted_lines`, the lines the delegate drew.
#include "TolvaneKit/components/settings/LiveActivityLineDelegate.h"
#include "TolvaneKit/components/settings/LiveActivityListView.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/settings/LiveActivityModel.h"
#include "TolvaneKit/views/settings/LiveActivityView.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

namespace {

using namespace tolvane;

class LiveActivityCountingDelegate final : public LiveActivityLineDelegate {
public:
    using LiveActivityLineDelegate::LiveActivityLineDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        LiveActivityLineDelegate::paint(painter, option, index);
    }
    mutable qint64 painted = 0;
};

struct LiveActivityBench {
    Preferences prefs;
    ManualClock clock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("bench-device"), &clock};
    std::unique_ptr<LiveActivityView> view;
    LiveActivityCountingDelegate* delegate = nullptr;
    qint64 inserted = 0, removed = 0, resets = 0;
    int made = 0;

    LiveActivityBench()
    {
        prefs.remove(InteractionRecorder::enabledKey);
        for (int i = 0; i < 500; ++i) record();
        view = std::make_unique<LiveActivityView>(&recorder, false);
        delegate = new LiveActivityCountingDelegate(view->list());
        view->list()->setDelegate(delegate);
        view->resize(480, 360);
        view->show();
        QApplication::processEvents();
        LiveActivityModel* model = view->model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [this](const QModelIndex&, int first, int last) { removed += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { ++resets; });
    }
    void record()
    {
        // A new rate window every 30 events, so every event is kept.
        if (++made % InteractionRecorder::rateLimit == 0) clock.advance(1000);
        InteractionEvent::Target target;
        target.label = QStringLiteral("Button %1").arg(made);
        target.action = QStringLiteral("bench-button");
        recorder.record(InteractionKind::click, target, std::nullopt, InteractionOutcome::responded);
    }
    /// Lays out and paints what the change left dirty, as the event loop would.
    void paint()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void reportCounters(benchmark::State& state)
    {
        const double n = double(state.iterations());
        state.counters["inserted"] = double(inserted) / n;
        state.counters["removed"] = double(removed) / n;
        state.counters["resets"] = double(resets) / n;
        state.counters["painted_lines"] = double(delegate->painted) / n;
        state.counters["lines"] = double(view->model()->rowCount());
    }
    void clearCounters()
    {
        inserted = removed = resets = 0;
        delegate->painted = 0;
    }
};

void BM_AppendOneEvent(benchmark::State& state)
{
    LiveActivityBench bench;
    bench.paint();
    bench.clearCounters();
    for (auto _ : state) {
        bench.record();
        bench.paint();
    }
    bench.reportCounters(state);
}
BENCHMARK(BM_AppendOneEvent)->Unit(benchmark::kMicrosecond);

void BM_ResetSameLines(benchmark::State& state)
{
    LiveActivityBench bench;
    bench.paint();
    bench.clearCounters();
    qint64 round = 0;
    const QList<LiveActivityLine> shown = LiveActivityLines::fromRecent(bench.recorder.recent());
    for (auto _ : state) {
        // The same lines under other ids: the model cannot keep a row and resets.
        QList<LiveActivityLine> lines = shown;
        const qint64 offset = (++round % 2) * 1'000'000'000;
        for (LiveActivityLine& line : lines) line.id += offset;
        bench.view->model()->setLines(std::move(lines));
        bench.paint();
    }
    bench.reportCounters(state);
}
BENCHMARK(BM_ResetSameLines)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_AppendOneEvent, BM_ResetSameLines);

} // namespace
