// The conversation transcript view: first paint of 10,000 and 100,000
// events (the memoized snapshot over a prebuilt lookup index and a warm
// render cache, the rows into the model, layout and paint of the visible
// rows, all on the main thread) against a naive `QListView` with a widget
// per row of the same window; one appended event with the event loop's turn
// after it, against the same append to a bare `QPlainTextEdit`; the 300-row
// window scrolled end to end (the longest frame, its loop turn counted); and a 50 × 6 markdown table laid
// out by its layout against a `QGridLayout` of the same labels. The resident
// memory of a 10,000-event view is measured by bench_transcript_memory, in a
// process of its own: after the cases here the heap holds their freed memory.
#include "TolvaneKit/models/chat/ChatTranscriptMemoizer.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/MarkdownTableLayout.h"
#include "TolvaneKit/views/chat/SessionMarkdownTableView.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/ChatTranscriptRowWidgets.h"
#include "TolvaneMac/transcript/ChatTranscriptRows.h"
#include "TolvaneMac/transcript/ChatContext.h"

#include "support/Ratios.h"
#include "support/ThreadCpu.h"
#include "support/TranscriptBenchFixture.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

using namespace tolvane;
using namespace tolvane::bench;

namespace {

/// Lets the work a first layout leaves for the idle turns (measuring the
/// estimated rows) finish before anything is timed.
void settle()
{
    for (int i = 0; i < 400; ++i) eventLoopTurn();
}

void firstPaint(benchmark::State& state)
{
    Prepared& p = prepared(int(state.range(0)));
    double worst = 0;
    double worstCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = threadCpuNs();
        TranscriptView t;
        t.update(p.events, p.index, 1);
        t.view.layoutNow();
        t.paint();
        worstCpu = std::max(worstCpu, double(threadCpuNs() - cpu) / 1e6);
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(t.image.bits());
        state.PauseTiming();
        eventLoopTurn();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
}

void BM_FirstPaint(benchmark::State& state)
{
    firstPaint(state);
}
BENCHMARK(BM_FirstPaint)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The naive view: a list whose every row of the same window is a widget.
void BM_NaiveListView(benchmark::State& state)
{
    Prepared& p = prepared(int(state.range(0)));
    for (auto _ : state) {
        QStandardItemModel model;
        QListView view;
        view.resize(720, 900);
        view.setModel(&model);
        const qsizetype start = std::max<qsizetype>(0, p.events.size() - ChatTranscriptWindow::pageSize);
        for (qsizetype i = start; i < p.events.size(); ++i) model.appendRow(new QStandardItem());
        for (int r = 0; r < model.rowCount(); ++r) {
            auto* label = new QLabel(p.events[start + r].content.value_or(QString()));
            label->setWordWrap(true);
            model.item(r)->setSizeHint(label->sizeHint());
            view.setIndexWidget(model.index(r, 0), label);
        }
        view.show();
        view.scrollToBottom();
        QImage image(720, 900, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view.viewport()->render(&painter);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_NaiveListView)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
TOLVANE_BENCH_RATIO(BM_FirstPaint/10000/iterations:5, BM_NaiveListView/10000/iterations:5);
TOLVANE_BENCH_RATIO(BM_FirstPaint/100000/iterations:5, BM_NaiveListView/100000/iterations:5);

/// One event appended to a shown 10,000-event transcript, the whole path the
/// main thread pays for an arrival: snapshot, rows, one inserted row laid
/// out, the window's next paint (what the append made dirty, into the
/// window's backing store, as the app's event loop paints it) and then the
/// event loop's turn before the next arrival (what the append posted: idle
/// measuring, deferred deletes). `BM_AppendOneFullPaint` paints the whole
/// viewport after each append instead. `worst_ms` and `cpu_ms` are the same
/// path; `paint_cpu_ms` and `turn_cpu_ms` the paint's and the loop turn's
/// shares of the processor time (the rest is the update: snapshot, rows,
/// model, layout).
void appendOne(benchmark::State& state, bool fullPaint)
{
    Prepared& p = prepared(10'000);
    TranscriptView t;
    QList<SessionConversationEvent> events = p.events;
    SessionConversationLookupIndex index = p.index;
    qint64 revision = 1;
    t.update(events, index, revision);
    t.view.layoutNow();
    settle();
    int next = int(events.size());
    double worst = 0;
    double worstCpu = 0;
    double cpuTotal = 0;
    double turnTotal = 0;
    double unmeasuredTotal = 0;
    double paintTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.projection.events.clear(); // the append below copies nothing it shares
        events.append(benchEvent(next++));
        index.updateIncrementally(events, 0, 0);
        t.projection.events = events;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = threadCpuNs();
        t.update(events, index, ++revision);
        const qint64 painting = threadCpuNs();
        if (fullPaint) t.paint();
        else t.repaintDirty();
        const qint64 turn = threadCpuNs();
        paintTotal += double(turn - painting) / 1e6;
        unmeasuredTotal += t.view.unmeasuredCount();
        eventLoopTurn();
        const qint64 end = threadCpuNs();
        const double cpuMs = double(end - cpu) / 1e6;
        turnTotal += double(end - turn) / 1e6;
        cpuTotal += cpuMs;
        worstCpu = std::max(worstCpu, cpuMs);
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["worst_ms"] = worst;
    state.counters["cpu_ms"] = cpuTotal / n;
    state.counters["turn_cpu_ms"] = turnTotal / n;
    state.counters["paint_cpu_ms"] = paintTotal / n;
    // Rows an append left with an estimated height, for the loop turn to measure.
    state.counters["unmeasured"] = unmeasuredTotal / n;
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["widgets"] = t.view.liveWidgetCount();
    // Events the last append folded again (the activity fold is incremental).
    state.counters["refolded"] = double(t.memo.refoldedEventCount());
}
void BM_AppendOne(benchmark::State& state)
{
    appendOne(state, false);
}
BENCHMARK(BM_AppendOne)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_AppendOneFullPaint(benchmark::State& state)
{
    appendOne(state, true);
}
BENCHMARK(BM_AppendOneFullPaint)->Unit(benchmark::kMicrosecond)->Iterations(200);

/// The baseline of an append: a bare `QPlainTextEdit` of the same size holding
/// the same 300 newest texts gets the next one appended, paints what that made
/// dirty and turns the event loop, as the transcript's case does.
void BM_AppendBarePlainText(benchmark::State& state)
{
    Prepared& p = prepared(10'000);
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.resize(720, 900);
    for (qsizetype i = p.events.size() - ChatTranscriptWindow::pageSize; i < p.events.size(); ++i)
        edit.appendPlainText(p.events[i].content.value_or(QString()));
    edit.show();
    settle();
    int next = int(p.events.size());
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = benchEvent(next++).content.value_or(QString());
        state.ResumeTiming();
        edit.appendPlainText(text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(edit.window(), QEvent::UpdateRequest);
        eventLoopTurn();
    }
}
BENCHMARK(BM_AppendBarePlainText)->Unit(benchmark::kMicrosecond)->Iterations(200);
TOLVANE_BENCH_RATIO(BM_AppendOne/iterations:200, BM_AppendBarePlainText/iterations:200);

/// The 300-row window scrolled from its end to its start in 60-point steps:
/// the longest frame in wall time (`worst_frame_ms`) and in the main thread's
/// processor time (`worst_frame_cpu_ms`, what the view itself spent; on a
/// shared machine the wall time also holds the turns other work took). A
/// frame is the step, its paint and the event loop's turn after it (posted
/// layout and paint requests, the idle measuring of estimated rows), as the
/// main thread pays for it in the app.
void BM_ScrollWindow(benchmark::State& state)
{
    Prepared& p = prepared(10'000);
    double worst = 0;
    double worstCpu = 0;
    int worstCpuFrame = 0;
    int frames = 0;
    for (auto _ : state) {
        TranscriptView t;
        t.update(p.events, p.index, 1);
        t.view.layoutNow();
        settle();
        QScrollBar* bar = t.view.verticalScrollBar();
        while (bar->value() > 0) {
            QElapsedTimer timer;
            timer.start();
            const qint64 cpu = threadCpuNs();
            bar->setValue(bar->value() - 60);
            t.paint();
            eventLoopTurn();
            const double frameCpu = double(threadCpuNs() - cpu) / 1e6;
            if (frameCpu > worstCpu) {
                worstCpu = frameCpu;
                worstCpuFrame = frames;
            }
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
            ++frames;
        }
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_frame_cpu_ms"] = worstCpu;
    state.counters["worst_cpu_frame_index"] = worstCpuFrame;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ScrollWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

SessionMarkdownTable fiftyBySix()
{
    SessionMarkdownTable table;
    for (int c = 0; c < 6; ++c) table.headers.append(QStringLiteral("Column %1").arg(c));
    for (int r = 0; r < 50; ++r) {
        QStringList row;
        for (int c = 0; c < 6; ++c) row.append(QStringLiteral("cell %1·%2 %3").arg(r).arg(c).arg(QString(r % 7, QLatin1Char('x'))));
        table.rows.append(row);
    }
    return table;
}

void BM_TableLayout(benchmark::State& state)
{
    const SessionMarkdownTable table = fiftyBySix();
    for (auto _ : state) {
        SessionMarkdownTableView view(table);
        view.resize(800, view.sizeHint().height());
        view.widget()->layout()->activate();
        benchmark::DoNotOptimize(view.gridLayout()->metrics().rowHeights.data());
    }
}
BENCHMARK(BM_TableLayout)->Unit(benchmark::kMillisecond);

void BM_GridLayoutBaseline(benchmark::State& state)
{
    const SessionMarkdownTable table = fiftyBySix();
    for (auto _ : state) {
        QWidget host;
        auto* grid = new QGridLayout(&host);
        grid->setSpacing(0);
        for (int c = 0; c < 6; ++c) grid->addWidget(new QLabel(table.headers[c]), 0, c);
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 6; ++c) {
                auto* label = new QLabel(table.rows[r][c]);
                label->setWordWrap(true);
                grid->addWidget(label, r + 1, c);
            }
        host.resize(800, grid->sizeHint().height());
        grid->activate();
        benchmark::DoNotOptimize(grid->sizeHint());
    }
}
BENCHMARK(BM_GridLayoutBaseline)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_TableLayout, BM_GridLayoutBaseline);

} // namespace
