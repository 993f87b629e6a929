// The conversation transcript view: first paint of 10,000 and 100,000
// events (the memoized snapshot over a prebuilt lookup index and a warm
// render cache, the rows into the model, layout and paint of the visible
// rows, all on the main thread) against a naive `QListView` with a widget
// per row of the same window; one appended event; the resident memory of a
// 10,000-event view; the 300-row window scrolled end to end (the longest
// frame); and a 50 × 6 markdown table laid out by its layout against a
// `QGridLayout` of the same labels.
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

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace tolvane;

namespace {

const SessionConversationTarget kTarget{QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("bench")};

SessionConversationEvent benchEvent(int i)
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("evt-%1").arg(i);
    e.at = QString::number(1750000000 + i);
    const bool owner = i % 2 == 0;
    e.type = owner ? QStringLiteral("user.message") : QStringLiteral("assistant.output");
    e.source = owner ? QStringLiteral("protocol") : QStringLiteral("native");
    e.content = owner ? QStringLiteral("Check package %1 for known advisories.").arg(i / 2)
                      : QStringLiteral("Package %1: **no advisories**; the pinned version is current.\n\n"
                                       "- licence unchanged\n- last release `%2` days ago")
                            .arg(i / 2)
                            .arg(i % 90);
    return e;
}

QList<SessionConversationEvent> conversation(int count)
{
    QList<SessionConversationEvent> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) out.append(benchEvent(i));
    return out;
}

bool shownEvent(const SessionConversationEvent& e)
{
    return ChatTranscriptRows::isShown(e, false);
}

/// One conversation with its index built and its render cache warm.
struct Prepared {
    QList<SessionConversationEvent> events;
    SessionConversationLookupIndex index;
    explicit Prepared(int count)
        : events(conversation(count))
        , index(events)
    {
        for (qsizetype i = std::max<qsizetype>(0, events.size() - 400); i < events.size(); ++i)
            (void)SessionConversationDisplay::markdownBlocks(events[i].content.value_or(QString()), true);
    }
};

Prepared& prepared(int count)
{
    static std::map<int, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[count];
    if (!slot) slot = std::make_unique<Prepared>(count);
    return *slot;
}

/// A transcript view over its own model and row widgets.
struct TranscriptView {
    ChatTranscriptModel model;
    std::shared_ptr<ChatContext> context = std::make_shared<ChatContext>();
    ChatTranscriptRowWidgets rows{&model, context, nullptr};
    ChatTranscriptScrollView view{&rows, ChatTranscriptModel::IdRole};
    ChatTranscriptWindow window;
    ChatTranscriptMemoizer memo;
    SessionUndoSendProjection projection;
    QImage image{720, 900, QImage::Format_ARGB32_Premultiplied};

    TranscriptView()
    {
        view.resize(720, 900);
        view.setModel(&model);
        view.show();
    }
    void update(const QList<SessionConversationEvent>& events, const SessionConversationLookupIndex& index, qint64 revision)
    {
        // A conversation without undone sends: the projection shares its events.
        if (projection.events.constData() != events.constData()) projection.events = events;
        ChatTranscriptMemoizer::Inputs in;
        in.undoProjection = &projection;
        in.events = &events;
        in.contentRevision = revision;
        in.prefixGeneration = 0;
        in.prebuiltIndex = index;
        in.window = &window;
        in.isShown = shownEvent;
        const ChatTranscriptMemoizer::Result result = memo.snapshot(in);
        ChatTranscriptRows::Inputs rowInputs;
        rowInputs.hasLoadedHistory = true;
        rowInputs.rowContext.target = kTarget;
        rowInputs.rowContext.latestUserMessageID = result.snapshot->latestAllUserMessageID;
        model.setRows(ChatTranscriptRows::build(*result.snapshot, *result.index, rowInputs));
    }
    void paint()
    {
        QPainter painter(&image);
        view.viewport()->render(&painter);
    }
};

void firstPaint(benchmark::State& state)
{
    Prepared& p = prepared(int(state.range(0)));
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TranscriptView t;
        t.update(p.events, p.index, 1);
        t.view.layoutNow();
        t.paint();
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(t.image.bits());
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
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

/// One event appended to a shown 10,000-event transcript: snapshot, rows, one inserted row laid out and painted.
void BM_AppendOne(benchmark::State& state)
{
    Prepared& p = prepared(10'000);
    TranscriptView t;
    QList<SessionConversationEvent> events = p.events;
    SessionConversationLookupIndex index = p.index;
    qint64 revision = 1;
    t.update(events, index, revision);
    t.view.layoutNow();
    int next = int(events.size());
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.projection.events.clear(); // the append below copies nothing it shares
        events.append(benchEvent(next++));
        index.updateIncrementally(events, 0, 0);
        t.projection.events = events;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        t.update(events, index, ++revision);
        t.paint();
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
    }
    state.counters["worst_ms"] = worst;
    state.counters["widgets"] = t.view.liveWidgetCount();
}
BENCHMARK(BM_AppendOne)->Unit(benchmark::kMicrosecond)->Iterations(200);

qint64 residentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

/// The process's resident size with a 10,000-event view shown and every row measured.
void BM_ResidentTenThousand(benchmark::State& state)
{
    Prepared& p = prepared(10'000);
    for (auto _ : state) {
        TranscriptView t;
        t.update(p.events, p.index, 1);
        t.view.layoutNow();
        while (t.view.refineSlice(50)) {
        }
        t.paint();
        state.counters["rss_mb"] = double(residentKB()) / 1024.0;
        state.counters["widgets"] = t.view.createdWidgetCount();
    }
}
BENCHMARK(BM_ResidentTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The 300-row window scrolled from its end to its start in 60-point steps: the longest frame.
void BM_ScrollWindow(benchmark::State& state)
{
    Prepared& p = prepared(10'000);
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        TranscriptView t;
        t.update(p.events, p.index, 1);
        t.view.layoutNow();
        QScrollBar* bar = t.view.verticalScrollBar();
        while (bar->value() > 0) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() - 60);
            t.paint();
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
            ++frames;
        }
    }
    state.counters["worst_frame_ms"] = worst;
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
