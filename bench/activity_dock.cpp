// Activity chips and the working indicator under load.
//
// - Expanding a 1,000-step chip ("Show all" pressed) and painting the
//   viewport it sits in builds only the steps on screen
//   (`BM_ExpandThousandStepChip`), against the same for a 10-step chip
//   (`BM_ExpandTenStepChip`) in the same 480 × 600 viewport. Counters
//   `built_rows` (steps drawn) and `worst_ms` (target ≤ 16).
// - A stream of 100 events a second for 10 s (1,000 events on the manual
//   clock) into the trailing chip of a transcript viewport while the working
//   indicator ticks every whole second (`BM_StreamWithIndicator`): each event
//   regroups the chip, repaints what changed and advances the clock 10 ms.
//   Counter `worst_ms` is the longest single event (target ≤ 16). Baseline
//   `BM_StreamLabelBaseline`: a plain label's text set and repainted per event.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/chat/ChatActivityChipStates.h"
#include "TolvaneKit/views/chat/ChatActivityGroupChip.h"
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace tolvane;

namespace {

// Step `i` is fully determined by its number. Step 125 is a "tool.activity" (125 % 7 = 6), stamped
// 09:02:05; every seventh step from 0 is thinking. The time wraps after 3,600 steps, while the id
// stays distinct.
SessionConversationEvent benchStep(int i)
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("step-%1").arg(i);
    e.type = i % 7 == 0 ? QStringLiteral("assistant.thinking") : QStringLiteral("tool.activity");
    e.source = QStringLiteral("native");
    // One arg() fills both places, since it replaces every occurrence of the lowest marker.
    e.content = QStringLiteral("bash: make -C build/%1 test && ./scripts/check.sh --step %1").arg(i);
    e.at = QStringLiteral("2026-12-17T09:%1:%2Z").arg((i / 60) % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
    return e;
}

ChatActivityGroup benchGroup(int steps, bool trailing)
{
    ChatActivityGroup g;
    g.events.reserve(steps);
    for (int i = 0; i < steps; ++i) g.events.append(benchStep(i));
    g.isTrailing = trailing;
    return g;
}

// Preferences in a temporary folder, so a run leaves the user's own untouched. The order of the
// members matters: each is made from the one before, and on the way out the settings are written
// before the folder is removed.
struct BenchPrefs {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    Preferences preferences{&settings};
};

// Each iteration expands a newly made chip with its own states, so no expansion held by an earlier
// one carries over. Building and teardown are paused; the timed part is the state change, the new
// height and one paint.
void expandChip(benchmark::State& state, int steps)
{
    BenchPrefs prefs;
    ManualClock clock;
    const ChatActivityGroup group = benchGroup(steps, false);
    QScrollArea area;
    area.resize(480, 600);
    area.show();
    QImage image(area.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    int built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto states = std::make_unique<ChatActivityChipStates>(&prefs.preferences);
        auto* chip = new ChatActivityGroupChip(states.get(), &clock, nullptr);
        chip->setGroup(group);
        chip->resize(460, chip->heightForWidth(460));
        area.setWidget(chip);
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        states->setUserExpanded(group.id(), true);
        states->setShowAll(group.id());
        // The scroll area leaves its widget's size alone by default, so the chip has to take its
        // expanded height itself. It then reaches past the viewport, and the paint below is
        // clipped to what shows.
        chip->resize(460, chip->heightForWidth(460));
        // Cleared right before the paint, so `built_rows` counts the steps of that paint alone.
        chip->resetBuiltRows();
        {
            // The inner scope ends the painter before the timer is read.
            QPainter painter(&image);
            area.viewport()->render(&painter);
        }
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        built = chip->builtRows();

        state.PauseTiming();
        // takeWidget() hands ownership back, hence the delete. The chip goes before the states, to
        // which it was given a plain pointer.
        delete area.takeWidget();
        states.reset();
        state.ResumeTiming();
    }
    state.counters["built_rows"] = built;
    state.counters["worst_ms"] = worst;
}

void BM_ExpandThousandStepChip(benchmark::State& state) { expandChip(state, 1000); }
// A maximum tends to grow with the number of samples, so both chips run a fixed 20 iterations to
// keep `worst_ms` comparable.
BENCHMARK(BM_ExpandThousandStepChip)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ExpandTenStepChip(benchmark::State& state) { expandChip(state, 10); }
BENCHMARK(BM_ExpandTenStepChip)->Unit(benchmark::kMillisecond)->Iterations(20);

/// A transcript-like viewport: the trailing chip over the working indicator.
struct StreamFixture {
    // The host comes after the clock, gate and states, so it is destroyed before them and takes
    // the chip and indicator, its children, along.
    BenchPrefs prefs;
    ManualClock clock;
    WorkingAnimationGate gate{&clock};
    ChatActivityChipStates states{&prefs.preferences};
    QWidget host;
    ChatActivityGroupChip* chip;
    ChatActivityIndicator* indicator;
    QImage image;

    StreamFixture()
    {
        clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 0), QTimeZone::utc()));
        auto* column = new QVBoxLayout(&host);
        chip = new ChatActivityGroupChip(&states, &clock, &gate, &host);
        indicator = new ChatActivityIndicator(&clock, &gate, &host);
        column->addWidget(chip);
        column->addWidget(indicator);
        host.resize(720, 600);
        host.show();
        states.setWorking(true);
        image = QImage(host.size(), QImage::Format_ARGB32_Premultiplied);
    }
    // Gives the indicator a reading valid for 30 s of the manual clock. The stream sends a new one
    // every 2 s, so none expires during the run.
    void reading()
    {
        SessionChatActivity a;
        a.state = SessionChatActivity::State::working;
        a.label = QStringLiteral("Working");
        a.phrase = QStringLiteral("Running the checks");
        a.observedAt = clock.now().toString(Qt::ISODate);
        a.expiresAt = clock.now().addSecs(30).toString(Qt::ISODate);
        indicator->setReading(a, clock.now(), QStringLiteral("Codex"), clock.now().addSecs(-30));
    }
    void paint()
    {
        QPainter painter(&image);
        host.render(&painter);
    }
};

// The group grows from 1 to 1,000 steps and is handed over whole at each event, so the later
// events show whether cost rises with length. `worst_ms` spans the events of all iterations; the
// refresh count is the last iteration's, without those made during setup.
void BM_StreamWithIndicator(benchmark::State& state)
{
    double worst = 0;
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StreamFixture f;
        ChatActivityGroup group;
        group.isTrailing = true;
        const int refreshesBefore = f.indicator->refreshCount();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            QElapsedTimer timer;
            timer.start();
            group.events.append(benchStep(i));
            f.chip->setGroup(group);
            if (i % 200 == 0) f.reading(); // a poll answer every 2 s
            // Moving the clock before the paint puts a tick's redraw into the same event's time:
            // the first whole second falls at i = 99, after 100 steps of 10 ms.
            f.clock.advance(10);         // the indicator ticks on whole seconds
            f.paint();
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        }
        ticks = f.indicator->refreshCount() - refreshesBefore;
    }
    state.counters["worst_ms"] = worst;
    state.counters["indicator_refreshes"] = ticks;
}
BENCHMARK(BM_StreamWithIndicator)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StreamLabelBaseline(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget host;
        auto* label = new QLabel(&host);
        // Host and image have the size of the stream's fixture, so both benchmarks render the same
        // area.
        host.resize(720, 600);
        label->resize(700, 28);
        host.show();
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            QElapsedTimer timer;
            timer.start();
            // The number changes with each event, so the label never gets the text it already has.
            label->setText(QStringLiteral("Working \u00B7 %1 steps \u00B7 bash: make test").arg(i + 1));
            QPainter painter(&image);
            host.render(&painter);
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        }
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_StreamLabelBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The chips differ 100-fold in steps but share one viewport, so the ratio shows whether cost
// follows the steps or the screen.
TOLVANE_BENCH_RATIO(BM_ExpandThousandStepChip, BM_ExpandTenStepChip);
TOLVANE_BENCH_RATIO(BM_StreamWithIndicator, BM_StreamLabelBaseline);
