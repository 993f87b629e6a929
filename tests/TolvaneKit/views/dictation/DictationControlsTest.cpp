// The dictation button's states and start, and the level meter's drawing,
// repaint region and ticking.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneKit/views/dictation/MicLevelMeter.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>

namespace tolvane {
namespace {

/// An engine whose recording the test controls; it records what it was asked.
class ScriptedEngine final : public DictationEngine {
public:
    // Requests in the order they came; an unchanged size shows that a click started nothing.
    QList<Start> starts;
    // Starting is cleared before recording is set, so the two are not true together.
    void recordNow() { setStarting(false), setRecording(true); }
    void level(double l) { setInputLevel(l); }

protected:
    // Stores the request and reports nothing back, so the test decides through recordNow() when
    // recording begins.
    void begin(quint64, const Start& request) override { starts.append(request); }
};

/// Collects the regions of paint events a widget receives.
class PaintRegions final : public QObject {
public:
    // One region per paint event, in the coordinates of the widget that was painted.
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type must be checked before the cast, because the filter sees events of all types.
        if (event->type() == QEvent::Paint) regions.append(static_cast<QPaintEvent*>(event)->region());
        // Returning false passes the event on, so the watched widget still paints.
        return false;
    }
};

TEST(ChatDictationButton, WalksFromStartToStartingToTheStandInsErrorLine)
{
    StandInDictationEngine engine;
    QString text = "draft";
    ChatDictationButton::Binding binding;
    // The button reads and writes the draft through these two callbacks. They hold text by
    // reference, so text is declared before the button.
    binding.text = [&] { return text; };
    binding.setText = [&](const QString& t) { text = t; };
    ChatDictationButton button(&engine, binding);
    int aboutToStart = 0;
    QObject::connect(&button, &ChatDictationButton::aboutToStart, [&] { ++aboutToStart; });
    EXPECT_EQ(button.objectName(), "chat-dictation");
    EXPECT_EQ(button.accessibleName(), "Start dictation");
    EXPECT_EQ(button.size(), QSize(36, 36));
    button.click();
    EXPECT_EQ(aboutToStart, 1);
    EXPECT_EQ(button.look(), ChatDictationButton::Look::starting);
    EXPECT_EQ(button.accessibleName(), "Starting dictation");
    EXPECT_FALSE(button.isEnabled());
    button.click(); // disabled: nothing
    EXPECT_EQ(aboutToStart, 1);
    // The failure arrives later, through the event loop. The test must stop if it does not, since
    // the next line reads the optional.
    ASSERT_TRUE(test::waitUntil([&] { return engine.errorMessage().has_value(); }));
    EXPECT_EQ(*engine.errorMessage(), StandInDictationEngine::unavailableMessage);
    EXPECT_EQ(button.accessibleName(), "Start dictation");
    EXPECT_TRUE(button.isEnabled());
    // A start that fails must leave the user's draft as it was.
    EXPECT_EQ(text, "draft");
}

TEST(ChatDictationButton, StartsWithTheCaretAndWordsAndStopsARecording)
{
    ScriptedEngine engine;
    DictationWordsCache cache;
    cache.save({{"tolvane", "Tolvane"}});
    // The caret hint is static and shared by the whole process, so whatever an earlier test
    // reported is cleared first.
    DictationCaretHint::reset();
    QString text = "hello";
    // The caret is reported together with the text it belongs to; the last part of this test
    // depends on that pairing.
    DictationCaretHint::report(text, 2, 0, 0);
    ChatDictationButton::Binding binding;
    binding.text = [&] { return text; };
    binding.setText = [&](const QString& t) { text = t; };
    binding.cache = &cache;
    // A fixed time lets tappedAtNs be compared exactly.
    binding.nowNs = [] { return qint64(42); };
    int refreshes = 0;
    // A coroutine lambda reaches its captures through the closure object, so the closure must live
    // until the coroutine ends. This one awaits nothing.
    binding.refreshWords = [&]() -> QCoro::Task<QList<DictationWord>> {
        ++refreshes;
        co_return QList<DictationWord>{{"tolvane", "Tolvane"}};
    };
    ChatDictationButton button(&engine, binding);
    button.click(); // empty words with a refresh: the cached words
    ASSERT_EQ(engine.starts.size(), 1);
    // Refers into the list, so it must not be used once the second start is appended below.
    const DictationEngine::Start& start = engine.starts.first();
    EXPECT_EQ(start.startingText, "hello");
    ASSERT_TRUE(start.position);
    EXPECT_EQ(start.position->caret, 2);
    EXPECT_EQ(start.words, cache.words());
    EXPECT_EQ(start.telemetrySource, "chat-dictation");
    EXPECT_EQ(start.tappedAtNs, 42);
    // Plays the engine's part: recognised text comes back through onText and reaches the draft
    // through setText.
    start.onText("hello there");
    EXPECT_EQ(text, "hello there");
    // The click both started with the cached words and asked for fresh ones once, so the refresh
    // serves the cache and does not hold up the start.
    EXPECT_EQ(refreshes, 1);

    engine.recordNow();
    EXPECT_EQ(button.accessibleName(), "Stop dictation");
    EXPECT_EQ(ChatDictationButton::symbolOf(button.look()), "mic.fill");
    button.click(); // stops, starts nothing and refreshes nothing
    EXPECT_FALSE(engine.isRecording());
    EXPECT_EQ(engine.starts.size(), 1);
    EXPECT_EQ(refreshes, 1);

    text = "changed"; // the caret was reported for another text
    // Words set on the button go ahead of the cached ones, which still hold "tolvane".
    button.setWords({{"a", "b"}});
    button.click();
    ASSERT_EQ(engine.starts.size(), 2);
    // The caret at 2 was reported for "hello"; for "changed" it could point to the wrong place, so
    // no position is sent.
    EXPECT_FALSE(engine.starts[1].position);
    EXPECT_EQ(engine.starts[1].words, (QList<DictationWord>{{"a", "b"}}));
}

TEST(ChatDictationPulse, FallsToItsLowAndRisesOncePerPeriod)
{
    struct Row {
        qint64 elapsedMs;
        double opacity;
    };
    // With a low of 0.35 this is 1 - 0.65 / 2 = 0.675.
    const double mid = 1.0 - (1.0 - ChatDictationPulse::lowOpacity) / 2; // a quarter period: half-way down
    // The period is 1200 ms with the low at 600, so 1800 is again a low. A negative time must wrap
    // as well: -600 is half a period before the start. 12'000'000'600 is ten million periods plus
    // 600 and does not fit in 32 bits, so the arithmetic has to stay in 64.
    for (const Row& r : {Row{0, 1}, Row{300, mid}, Row{600, 0.35}, Row{900, mid}, Row{1200, 1}, Row{1800, 0.35},
                         Row{-600, 0.35}, Row{12'000'000'600, 0.35}})
        EXPECT_NEAR(ChatDictationPulse::opacity(r.elapsedMs), r.opacity, 1e-9) << r.elapsedMs;
}

/// The red of the microphone symbol's most opaque pixel.
int symbolAlpha(ChatDictationButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the backdrop transparent, so the alpha
    // found comes from what the button itself draws.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The maximum passes over the soft edges of the symbol; at the low of the pulse it is about
    // 255 * 0.35 = 89.
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
    return alpha;
}

TEST(ChatDictationButton, PulsesOnTheClockOnlyWhileRecordingShownAndMotionAllowed)
{
    // Time moves only through advance(), which makes the frame counts exact. The clock and the
    // engine are declared before the host, so they outlive the button it owns.
    ManualClock clock;
    ScriptedEngine engine;
    ChatDictationButton::Binding binding;
    binding.text = [] { return QString(); };
    binding.setText = [](const QString&) {};
    binding.clock = &clock;
    QWidget host;
    auto* button = new ChatDictationButton(&engine, binding, &host);
    host.show();
    clock.advance(1000);
    EXPECT_FALSE(button->isPulsing()); // not recording
    EXPECT_EQ(button->pulseFrames(), 0);
    button->click();
    engine.recordNow();
    ASSERT_TRUE(button->isPulsing());
    // The first frame is drawn as recording begins, before the clock has moved.
    EXPECT_EQ(button->pulseFrames(), 1);
    EXPECT_GT(symbolAlpha(*button), 250); // the pulse begins at full opacity
    // Half a period is the low point of the pulse.
    clock.advance(ChatDictationPulse::periodMs / 2);
    EXPECT_GE(button->pulseFrames(), 2);
    EXPECT_NEAR(button->symbolOpacity(), ChatDictationPulse::lowOpacity, 1e-9);
    EXPECT_NEAR(symbolAlpha(*button), int(255 * ChatDictationPulse::lowOpacity), 3);

    // Hidden: no frames; shown again: the pulse goes on.
    host.hide();
    EXPECT_FALSE(button->isPulsing());
    // The count is kept so that a full second of clock time can be shown to add no frame while
    // hidden.
    const int frames = button->pulseFrames();
    clock.advance(1000);
    EXPECT_EQ(button->pulseFrames(), frames);
    host.show();
    EXPECT_TRUE(button->isPulsing());

    // Reduce Motion: the symbol holds still at full opacity.
    button->setReduceMotion(true);
    EXPECT_FALSE(button->isPulsing());
    // A running pulse would have moved away from full opacity here, so reading 1.0 shows that it
    // really stands still.
    clock.advance(ChatDictationPulse::periodMs / 2);
    EXPECT_EQ(button->symbolOpacity(), 1.0);
    EXPECT_GT(symbolAlpha(*button), 250);
    button->setReduceMotion(false);
    EXPECT_TRUE(button->isPulsing());

    // Stopping ends the pulse and its ticks.
    button->click();
    EXPECT_FALSE(engine.isRecording());
    EXPECT_FALSE(button->isPulsing());
    const int stopped = button->pulseFrames();
    clock.advance(1000);
    EXPECT_EQ(button->pulseFrames(), stopped);
    // No sleeper left means the tick loop has ended, rather than running on with its frames
    // ignored.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(MicLevelMeter, BarHeightsFollowTheClampedLevel)
{
    struct Row {
        double level, height;
    };
    // Full height is 26, so 0.5 gives 13. Small levels are raised to 2: 0.05 would be 1.3. Levels
    // outside 0 to 1 are clamped, and NaN, which compares false with everything, must also end at
    // 2.
    for (const Row& r : {Row{1.4, 26}, Row{1, 26}, Row{0.5, 13}, Row{0, 2}, Row{-0.3, 2}, Row{0.05, 2}, Row{std::nan(""), 2}})
        EXPECT_DOUBLE_EQ(MicLevelMeter::barHeight(r.level), r.height) << r.level;
    MicLevelMeter meter;
    EXPECT_EQ(meter.size(), QSize(4, 26));
    // The setter clamps too, so level() stays within 0 to 1 whatever the engine reports.
    meter.setLevel(-0.3);
    EXPECT_EQ(meter.level(), 0);
    meter.setLevel(1.4);
    EXPECT_EQ(meter.level(), 1);
}

QImage drawn(MicLevelMeter& meter)
{
    QImage image(meter.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    meter.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int paintedRows(const QImage& image)
{
    // Counts along column 1, inside the four-pixel width. The threshold of 200 drops softened edge
    // rows, which is why callers allow a difference of one.
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(1, y)) > 200) ++rows;
    return rows;
}

TEST(MicLevelMeter, DrawsTheBarTheDotOrNothing)
{
    MicLevelMeter meter;
    meter.setLevel(0.5);
    EXPECT_EQ(paintedRows(drawn(meter)), 0); // not recording: invisible
    meter.setRecording(true);
    EXPECT_NEAR(paintedRows(drawn(meter)), 13, 1);
    meter.setLevel(0);
    EXPECT_NEAR(paintedRows(drawn(meter)), 2, 1);
    meter.setReduceMotion(true);
    const QImage dot = drawn(meter);
    EXPECT_NEAR(paintedRows(dot), 5, 1);
    // Row 13 is the middle of the 26 rows.
    EXPECT_GT(qAlpha(dot.pixel(1, 13)), 200); // centred
    meter.setLevel(1);
    EXPECT_TRUE(drawn(meter) == dot); // the dot does not follow the level
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
    // Enlarges the 4 by 26 picture ten times for viewing; the result of saving is not checked.
    drawn(meter).scaled(40, 260).save(QCoreApplication::applicationDirPath() + "/snapshots/mic-level-meter-dot.png");
}

TEST(MicLevelMeter, ALevelChangeRepaintsOnlyTheMetersRectangle)
{
    QWidget host;
    host.resize(200, 60);
    auto* meter = new MicLevelMeter(&host);
    meter->move(100, 17);
    host.show();
    meter->setRecording(true);
    // The first full paint has to be over before the filters go on, or it would be counted as
    // caused by the level.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    PaintRegions hostPaints;
    PaintRegions meterPaints;
    host.installEventFilter(&hostPaints);
    meter->installEventFilter(&meterPaints);
    meter->setLevel(0.7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !meterPaints.regions.isEmpty(); }, 2000));
    for (const QRegion& r : meterPaints.regions) EXPECT_TRUE(QRegion(0, 0, 4, 26).contains(r.boundingRect())) << r.boundingRect().width();
    for (const QRegion& r : hostPaints.regions) EXPECT_TRUE(QRect(100, 17, 4, 26).contains(r.boundingRect()));
    // Not recording, or with the dot: a level change repaints nothing.
    meterPaints.regions.clear();
    meter->setReduceMotion(true);
    QCoreApplication::processEvents();
    // Switching to the dot asks for a repaint of its own; that one is processed and dropped, so
    // anything recorded later would come from the level change.
    meterPaints.regions.clear();
    meter->setLevel(0.2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(meterPaints.regions.isEmpty());
}

TEST(MicLevelMeter, TicksOnTheClockOnlyWhileRecordingAndShown)
{
    ManualClock clock;
    ScriptedEngine engine;
    QWidget host;
    auto* meter = new MicLevelMeter(&host);
    // From here the meter takes recording and level from the engine and its timing from the clock,
    // with no setter called by the test.
    meter->follow(&engine, &clock);
    host.show();
    clock.advance(500);
    EXPECT_EQ(meter->sampleCount(), 0); // not recording
    engine.start({});
    engine.recordNow();
    EXPECT_TRUE(meter->isRecording());
    const int first = meter->sampleCount();
    // One sample is taken as recording starts, without waiting for the first interval.
    EXPECT_EQ(first, 1);
    // Set after the first sample, so the meter picks it up one interval later.
    engine.level(0.6);
    clock.advance(MicLevelMeter::sampleIntervalMs);
    EXPECT_EQ(meter->sampleCount(), 2);
    EXPECT_DOUBLE_EQ(meter->level(), 0.6);
    host.hide();
    clock.advance(1000);
    EXPECT_EQ(meter->sampleCount(), 2);
    host.show();
    // Showing the host again takes a sample at once, from 2 to 3, although the clock has not
    // moved.
    EXPECT_EQ(meter->sampleCount(), 3);
    engine.stop();
    EXPECT_FALSE(meter->isRecording());
    clock.advance(1000);
    EXPECT_EQ(meter->sampleCount(), 3);
}

} // namespace
} // namespace tolvane
