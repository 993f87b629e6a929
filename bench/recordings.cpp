// The settings recordings player. Parsing the 200,000-event demo cast into
// output events off the main thread, the store's road (a worker thread runs
// the reader, the main thread waits for its future; counter `events`,
// counted from the result), against parsing each of the same lines with
// `QJsonDocument` on the calling thread (`lines`, the arrays it read). And
// one played event appended to a 100,000-line output in the pane (the
// store's `appended` reaching the read-only editor, then a repaint; counter
// `blocks`, the editor's lines after the run), against `setPlainText` of the
// whole output in the same editor.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/recordings/RecordingOutputEvents.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/stores/recordings/RecordingsStore.h"
#include "TolvaneKit/views/recordings/RecordingsView.h"
#include "homesim/demo/RecordingsDemo.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>

#include <memory>

namespace {

using namespace tolvane;

const QString& recordingsBenchCast()
{
    static const QString text = QString::fromUtf8(homesim::demoLongRecording(homesim::kDemoLongRecordingEvents));
    return text;
}

void BM_RecordingParseOffMainThread(benchmark::State& state)
{
    const QString text = recordingsBenchCast();
    qint64 events = 0;
    for (auto _ : state) {
        QFuture<QList<RecordingOutputEvent>> parsing = QtConcurrent::run([text] { return RecordingOutputEvents::fromText(text); });
        const QList<RecordingOutputEvent> result = parsing.result();
        events += result.size();
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["events"] = double(events) / double(state.iterations());
}
BENCHMARK(BM_RecordingParseOffMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordingBareJsonParse(benchmark::State& state)
{
    const QString text = recordingsBenchCast();
    qint64 lines = 0;
    for (auto _ : state) {
        const QStringView all(text);
        qsizetype start = all.indexOf(u'\n') + 1; // the header is not an event
        while (start < all.size()) {
            qsizetype end = all.indexOf(u'\n', start);
            if (end < 0) end = all.size();
            const QJsonDocument document = QJsonDocument::fromJson(all.mid(start, end - start).toUtf8());
            lines += document.isArray() && document.array().size() >= 3;
            start = end + 1;
        }
    }
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(BM_RecordingBareJsonParse)->Unit(benchmark::kMillisecond)->UseRealTime();

TOLVANE_BENCH_RATIO(BM_RecordingParseOffMainThread, BM_RecordingBareJsonParse);

struct RecordingsPaneBench {
    ManualClock clock;
    RecordingsStore* store = nullptr;
    std::unique_ptr<RecordingsView> view;
    QString whole;

    RecordingsPaneBench()
    {
        // The pane never reaches this address: only its output is measured.
        APIClient client(QUrl("http://127.0.0.1:9"), std::make_shared<FixtureAuth>(), nullptr, nullptr, false);
        store = new RecordingsStore(client, nullptr, &clock);
        view = std::make_unique<RecordingsView>(store);
        view->resize(720, 900);
        for (int i = 0; i < 100000; ++i) whole += QStringLiteral("line %1 of the long soak test ok\n").arg(i);
        Q_EMIT store->appended(whole);
        view->outputView()->show();
        view->show();
        paint();
    }
    void paint()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

void BM_RecordingAppendOneEvent(benchmark::State& state)
{
    RecordingsPaneBench bench;
    qint64 n = 0;
    for (auto _ : state) {
        Q_EMIT bench.store->appended(QStringLiteral("\u2713 step %1 ok\n").arg(++n));
        bench.paint();
    }
    state.counters["blocks"] = double(bench.view->outputView()->document()->blockCount());
}
BENCHMARK(BM_RecordingAppendOneEvent)->Unit(benchmark::kMicrosecond);

void BM_RecordingSetWholeOutput(benchmark::State& state)
{
    RecordingsPaneBench bench;
    for (auto _ : state) {
        bench.view->outputView()->setPlainText(bench.whole);
        bench.paint();
    }
    state.counters["blocks"] = double(bench.view->outputView()->document()->blockCount());
}
BENCHMARK(BM_RecordingSetWholeOutput)->Unit(benchmark::kMicrosecond);

TOLVANE_BENCH_RATIO(BM_RecordingAppendOneEvent, BM_RecordingSetWholeOutput);

} // namespace
