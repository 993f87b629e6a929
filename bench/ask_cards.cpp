// Ask cards and the working pulse.
//
// - `BM_PlaceRecords`: placing 100 ask-card records among 10,000 timeline
//   items, against `BM_SnapshotBuild`, the build of those items (timeline
//   items from the events, activity groups, the agent fold plan) in the same
//   run (goal ≤ 0.1).
// - `BM_PulseFrame`: one frame of the shared working beat with the chat dock
//   (its backing, two chip rows and a solid glass row pulsing), a rail column
//   of 12 working dots and a header's sweep line and spinning ring all
//   animating, painted, next to an idle window of the same widgets; against
//   `BM_FullRepaint`, one full repaint of that idle window. Timed by the main
//   thread's processor time (goal ≤ 2 ms a frame). Counters: `moving`, the
//   rectangles the frame repainted; `pulse_paints`, paint events of pulse
//   surfaces a frame (the four pulsing ones); `outside_paints`, paint events of
//   widgets that lie outside every moving rectangle, the idle window included
//   (must be 0).
#include "TolvaneKit/components/ChatGlassRow.h"
#include "TolvaneKit/components/WorkingFrameTicker.h"
#include "TolvaneKit/components/WorkingLayerHost.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/components/WorkingPulseSurface.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/AgentFoldPlan.h"
#include "TolvaneKit/models/chat/AskCardRecord.h"
#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/animation/WorkingPulseCoordinator.h"
#include "TolvaneKit/views/attachments/AttachmentProgressRing.h"
#include "TolvaneKit/views/chat/ChatDockPulseBackings.h"
#include "TolvaneKit/views/chat/SweepLine.h"

#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace tolvane;

namespace {

// Makes events in a cycle of four: a user message, an assistant output and two tool activities.
// For 10,000 events that is 2,500, 2,500 and 5,000, so tool activities come in neighbouring pairs
// for the fold to work on.
QList<SessionConversationEvent> askBenchEvents(int count)
{
    QList<SessionConversationEvent> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        SessionConversationEvent e;
        e.eventID = QStringLiteral("evt-%1").arg(i);
        // One second per event from a fixed start. The card records count from the same start, so
        // a change here moves the cards relative to the items.
        e.at = QDateTime::fromSecsSinceEpoch(1750000000 + i, Qt::UTC).toString(Qt::ISODate);
        e.source = QStringLiteral("native");
        switch (i % 4) {
        case 0:
            e.type = QStringLiteral("user.message");
            e.source = QStringLiteral("protocol");
            e.content = QStringLiteral("Please look at module %1").arg(i);
            break;
        case 1: e.type = QStringLiteral("assistant.output"); e.content = QStringLiteral("Working on step %1").arg(i); break;
        default: e.type = QStringLiteral("tool.activity"); e.content = QStringLiteral("$ make test # run %1").arg(i); break;
        }
        out.append(e);
    }
    return out;
}

// The one place that folds, so that the build benchmark times the same work that produces the
// items for the placing benchmark.
QList<ChatTimelineItem> askBenchItems(const QList<SessionConversationEvent>& events)
{
    return ChatActivityGroups::fold(events, false);
}

// Times the fold and the plan together, since the plan is made from the folded items. The events
// are static because the library may call this function several times while it looks for an
// iteration count.
void BM_SnapshotBuild(benchmark::State& state)
{
    static const auto events = askBenchEvents(10000);
    for (auto _ : state) {
        const auto folded = askBenchItems(events);
        const AgentFoldPlan plan(folded, HelperMessagesMode::collapsed);
        benchmark::DoNotOptimize(plan);
    }
}

// Only the placing is timed; the items and the records are made before the loop.
void BM_PlaceRecords(benchmark::State& state)
{
    static const auto events = askBenchEvents(10000);
    static const auto items = askBenchItems(events);
    QList<AskCardRecord> records;
    // Cards lie 97 seconds apart, so the last is at 97 * 99 = 9,603 seconds, still within the
    // 9,999 seconds the events span. Each card shares its second with an event: card 1 falls on
    // event 97.
    for (int i = 0; i < 100; ++i)
        records.append(AskCardRecord{QStringLiteral("card-%1").arg(i),
                                     QDateTime::fromSecsSinceEpoch(1750000000 + 97 * i, Qt::UTC),
                                     QStringLiteral("Card: question %1 - Declined").arg(i)});
    for (auto _ : state) {
        const auto placed = AskCardRecordSlots::place(records, items);
        benchmark::DoNotOptimize(placed);
    }
    // The length of the folded list the cards are placed in, not the number of events.
    state.counters["items"] = double(items.size());
}

/// Counts paint events by the widget's place: a pulse surface, or outside every moving rectangle.
class AskPulsePaintCounter final : public QObject {
public:
    // Guarded pointers turn null when a widget is destroyed, and the check below skips those.
    QList<QPointer<QWidget>> moving;
    qint64 pulsePaints = 0;
    qint64 outsidePaints = 0;
    // Installed on the application, so it sees the events of both windows. It returns false on
    // every path, because true would swallow the event and the widget would not paint.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        // Counted apart from the place check below, so one paint event can raise both counters.
        if (qobject_cast<WorkingPulseSurface*>(widget)) ++pulsePaints;
        const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        bool inside = false;
        // Touching a moving rectangle is enough: a parent has to paint the part beneath a moving
        // child, so the window itself counts as inside. The window comparison keeps a widget of
        // the idle window from matching by screen position alone. With an empty list, every paint
        // event would count as outside.
        for (const QPointer<QWidget>& m : moving)
            if (m && QRect(m->mapToGlobal(QPoint(0, 0)), m->size()).intersects(area) && m->window() == widget->window())
                inside = true;
        if (!inside) ++outsidePaints;
        return false;
    }
};

/// The chat dock, a rail column and a header, as the desktop lays them out.
struct AskPulseScene {
    // The gate takes the clock's address, and the widgets in both windows take both. Declared
    // first, these two are destroyed last, after the windows and their children.
    ManualClock clock;
    WorkingAnimationGate gate{&clock};
    QWidget window;
    QWidget idle;
    std::unique_ptr<WorkingPulseCoordinator> pulse;
    // Null until the constructor fetches it, and not deleted here.
    WorkingFrameTicker* ticker = nullptr;

    // Builds the same widget tree for both windows; only the flag differs. That keeps the idle
    // window a fair measure of a full repaint, so a widget added here lands in both. Every widget
    // is parented under the root, which deletes it.
    static void fill(QWidget& root, AskPulseScene* scene, bool moving)
    {
        root.resize(1280, 800);
        auto* row = new QHBoxLayout(&root);
        row->setContentsMargins(0, 0, 0, 0);
        auto* rail = new QWidget(&root);
        rail->setFixedWidth(280);
        auto* railColumn = new QVBoxLayout(rail);
        for (int i = 0; i < 12; ++i) {
            auto* line = new QWidget(rail);
            auto* h = new QHBoxLayout(line);
            auto* dot = new WorkingLayerHost(&scene->clock, &scene->gate, line);
            dot->setFixedSize(7, 7);
            // The callback paints from the time and the animated flag it is handed, and keeps no
            // state between frames.
            dot->setContent(QStringLiteral("dot"), moving, [](QPainter& p, const QRectF& r, qint64 wall, bool animated) {
                WorkingLayers::dot(p, r, false, wall, animated);
            });
            h->addWidget(dot);
            h->addWidget(new QLabel(QStringLiteral("Session %1: fixing the build").arg(i), line), 1);
            railColumn->addWidget(line);
        }
        railColumn->addStretch(1);
        row->addWidget(rail);

        auto* detail = new QWidget(&root);
        auto* column = new QVBoxLayout(detail);
        auto* header = new QWidget(detail);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->addWidget(new QLabel(QStringLiteral("Renew the TLS certificates"), header), 1);
        auto* ring = new AttachmentProgressRing(&scene->clock, &scene->gate, header);
        ring->set(0, moving, false);
        headerRow->addWidget(ring);
        auto* sweep = new SweepLine(header, &scene->clock, &scene->gate);
        sweep->setRunning(moving);
        headerRow->addWidget(sweep);
        column->addWidget(header);
        auto* transcript = new QWidget(detail);
        auto* rows = new QVBoxLayout(transcript);
        for (int i = 0; i < 8; ++i) rows->addWidget(new QLabel(QStringLiteral("A transcript line, number %1").arg(i), transcript));
        rows->addWidget(ChatGlassRow::solidRow(new QLabel(QStringLiteral("A solid glass row"), transcript), transcript));
        column->addWidget(transcript, 1);
        auto* dock = new QWidget(detail);
        dock->setFixedHeight(220);
        // Parented to the dock but not put in its layout; it learns of the chip rows through
        // addChipRow below.
        auto* backings = new ChatDockPulseBackings(dock);
        auto* dockColumn = new QVBoxLayout(dock);
        dockColumn->addWidget(new QLabel(QStringLiteral("Codex is working… 2m 05s"), dock));
        for (int i = 0; i < 2; ++i) {
            auto* chips = new QWidget(dock);
            chips->setFixedHeight(60);
            dockColumn->addWidget(chips);
            backings->addChipRow(chips);
        }
        dockColumn->addWidget(new QLabel(QStringLiteral("Message Codex"), dock));
        column->addWidget(dock);
        row->addWidget(detail, 1);
        // Only the moving tree gets the coordinator, so the idle one has nothing to drive its
        // pulse. The coordinator must already exist, which is why the constructor makes it before
        // it fills the windows.
        if (moving) WorkingPulseSurface::setEnvironmentCoordinator(&root, scene->pulse.get());
    }

    AskPulseScene()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        pulse = std::make_unique<WorkingPulseCoordinator>(&gate, &clock);
        fill(window, this, true);
        fill(idle, this, false);
        idle.move(0, 0);
        // The idle window is 1,280 wide and starts at 0, so a start at 1,300 leaves 20 pixels
        // between the two and neither covers the other.
        window.move(1300, 0);
        idle.show();
        window.show();
        QApplication::setActiveWindow(&window);
        pulse->setMounted(true, true, true, false);
        clock.advance(6000);
        ticker = WorkingFrameTicker::of(&gate);
        // Delivers the events of showing and the first layout now, so the first paints don't fall
        // into the measured frames.
        QCoreApplication::processEvents();
    }
};

// One iteration is one frame: move the manual clock, tick, and deliver the paints that the tick
// asked for. No real time has to pass between frames, as the clock moves only by hand.
void BM_PulseFrame(benchmark::State& state)
{
    AskPulseScene scene;
    AskPulsePaintCounter counter;
    // Collected after the scene is complete, since the ticker must already know its widgets. The
    // search covers the descendants of the animated window only, so nothing in the idle window is
    // listed as moving.
    for (QWidget* w : scene.window.findChildren<QWidget*>())
        if (scene.ticker->isMoving(w)) counter.moving.append(w);
    qApp->installEventFilter(&counter);
    int repainted = 0;
    qint64 cpu = 0;
    for (auto _ : state) {
        scene.clock.advance(WorkingFrameTicker::frameMs);
        const qint64 start = bench::threadCpuNs();
        repainted = scene.ticker->tick();
        // An update only queues a request. Sending the requests here, and then the remaining
        // events, makes the painting happen before the second time reading; without it the frame
        // would cost only the tick.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        const qint64 spent = bench::threadCpuNs() - start;
        cpu += spent;
        // Nanoseconds to seconds: 2,000,000 ns is reported as 0.002 s, the 2 ms goal.
        state.SetIterationTime(double(spent) / 1e9);
    }
    qApp->removeEventFilter(&counter);
    const double frames = double(state.iterations());
    // The value of the last tick, not an average; the counters below are averages per frame.
    state.counters["moving"] = repainted;
    state.counters["pulse_paints"] = double(counter.pulsePaints) / frames;
    state.counters["outside_paints"] = double(counter.outsidePaints) / frames;
    state.counters["cpu_ms_per_frame"] = double(cpu) / 1e6 / frames;
}

// Times the idle window, though the scene holds both. No tick runs here, so the animated window
// isn't advanced.
void BM_FullRepaint(benchmark::State& state)
{
    AskPulseScene scene;
    qint64 cpu = 0;
    for (auto _ : state) {
        const qint64 start = bench::threadCpuNs();
        // Paints at once, without waiting for the event loop, so no events need to be delivered
        // before the time is read.
        scene.idle.repaint();
        const qint64 spent = bench::threadCpuNs() - start;
        cpu += spent;
        state.SetIterationTime(double(spent) / 1e9);
    }
    state.counters["cpu_ms_per_frame"] = double(cpu) / 1e6 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_SnapshotBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceRecords)->Unit(benchmark::kMicrosecond);
TOLVANE_BENCH_RATIO(BM_PlaceRecords, BM_SnapshotBuild);

// Manual time makes the library report the values given to SetIterationTime. Without it, the clock
// step and the library's own time measure would take their place.
BENCHMARK(BM_PulseFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond)->UseManualTime();
TOLVANE_BENCH_RATIO(BM_PulseFrame, BM_FullRepaint);
