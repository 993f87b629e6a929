// The resident size of a process that shows a 10,000-event conversation
// transcript with every row measured (`rss_mb`, the whole process: Qt, fonts,
// the events, the lookup index, the model and the row widgets), and what the
// view added to it (`view_mb`). A program of its own, so that no earlier
// benchmark's freed memory is counted; one measurement per process, the later
// repetitions reuse the first one's freed memory (`rss_mb` is the first).
#include "support/TranscriptBenchFixture.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>

using namespace tolvane;
using namespace tolvane::bench;

namespace {

qint64 transcriptMemoryResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void BM_ResidentTenThousand(benchmark::State& state)
{
    static double firstRss = 0;
    static double firstView = 0;
    Prepared& p = prepared(10'000);
    for (auto _ : state) {
        const qint64 before = transcriptMemoryResidentKB();
        TranscriptView t;
        t.update(p.events, p.index, 1);
        t.view.layoutNow();
        while (t.view.refineSlice(50)) {
        }
        t.paint();
        const qint64 after = transcriptMemoryResidentKB();
        if (firstRss == 0) {
            firstRss = double(after) / 1024.0;
            firstView = double(after - before) / 1024.0;
        }
        state.counters["widgets"] = t.view.createdWidgetCount();
        state.counters["unmeasured"] = t.view.unmeasuredCount();
    }
    state.counters["rss_mb"] = firstRss;
    state.counters["view_mb"] = firstView;
}
BENCHMARK(BM_ResidentTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
