// The main-thread hang reporter on the watchdog's ticks, and the composer's
// typing latency sampler.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneMac/diagnostics/HangWatchdog.h"
#include "TolvaneMac/telemetry/MainThreadHangReporter.h"
#include "TolvaneMac/telemetry/TypingLatencySampler.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <atomic>
#include <memory>

using namespace tolvane;

namespace {

// Checks how long the main thread takes to answer a ping and how long typed keys wait for their
// turn to end, both read back as recorded events or summaries. In the fixture tests no real time
// is measured: a test pings, moves nowNs forward and then delivers the posted answer, so the wait
// is exactly what was added. Two clocks run apart, nowNs in nanoseconds for the reporter and the
// manual clock in milliseconds for the recorder and the typing sampler. One test leaves the
// fixture aside and blocks the thread for real.
class HangAndTypingProbesTest : public ::testing::Test {
protected:
    QList<InteractionEvent> eventsOf(InteractionKind kind) const
    {
        QList<InteractionEvent> out;
        for (const InteractionEvent& event : recorder.recent())
            if (event.kind == kind) out.append(event);
        return out;
    }
    /// Runs the answers posted to the main thread.
    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }

    // The order of these members matters: each one uses those above it, from the folder through
    // settings, preferences and recorder to the reporter, and they are destroyed in reverse.
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &clock};
    std::atomic<qint64> nowNs{5'000'000'000};
    MainThreadHangReporter reporter{&recorder, [this] { return nowNs.load(); }};
};

TEST_F(HangAndTypingProbesTest, AnAnswerOfTwoHundredFiftyMillisecondsIsAHang)
{
    reporter.setActive(true);
    struct Case {
        qint64 waitNs;
        // Empty when the wait is too short to be recorded.
        std::optional<qint64> recordedMs;
    };
    // The first wait is one nanosecond short of 250 ms, the second exactly on it. The third is
    // 2000.4 ms and is reported as 2000 whole milliseconds.
    const QList<Case> cases{{249'999'999, std::nullopt}, {250'000'000, 250}, {2'000'400'000, 2000}};
    for (const Case& c : cases) {
        const qsizetype before = eventsOf(InteractionKind::hang).size();
        reporter.ping();
        reporter.ping(); // one outstanding ping at a time
        nowNs += c.waitNs;
        deliverPosted();
        const QList<InteractionEvent> hangs = eventsOf(InteractionKind::hang);
        // Growing by one at most also shows that the second ping added no event of its own.
        ASSERT_EQ(hangs.size(), before + (c.recordedMs ? 1 : 0)) << c.waitNs;
        if (!c.recordedMs) continue;
        const InteractionEvent& hang = hangs.last();
        EXPECT_EQ(hang.latencyMs, c.recordedMs);
        const InteractionDetail detail = hang.detail.value_or(InteractionDetail{});
        EXPECT_EQ(detail.value("durationMs"), InteractionDetailValue(*c.recordedMs));
        EXPECT_EQ(detail.value("composerFocused"), InteractionDetailValue(false));
        EXPECT_EQ(detail.value("keyboardUp"), InteractionDetailValue(false));
        EXPECT_FALSE(hang.target);
        clock.advance(1000); // the recorder's own rate window
    }
}

TEST_F(HangAndTypingProbesTest, AnAnswerFromBeforeTheAppResignedIsDropped)
{
    reporter.setActive(true);
    reporter.ping();
    reporter.setActive(false);
    reporter.setActive(true);
    // 900 ms is far above the 250 ms limit, so an empty result can only come from dropping the old
    // answer.
    nowNs += 900'000'000;
    deliverPosted();
    EXPECT_TRUE(eventsOf(InteractionKind::hang).isEmpty());
    // A new ping goes out and is measured.
    reporter.ping();
    // This also shows that the dropped ping no longer counts as outstanding, which would hold back
    // the new one.
    nowNs += 300'000'000;
    deliverPosted();
    EXPECT_EQ(eventsOf(InteractionKind::hang).size(), 1);
    // While inactive nothing is pinged.
    reporter.setActive(false);
    reporter.ping();
    nowNs += 900'000'000;
    deliverPosted();
    EXPECT_EQ(eventsOf(InteractionKind::hang).size(), 1);
}

TEST_F(HangAndTypingProbesTest, TheThirtyFirstHangInAMinuteIsRefused)
{
    reporter.setActive(true);
    for (int i = 0; i < 31; ++i) {
        reporter.ping();
        nowNs += 1'000'000'000; // 1 s each: 31 within a minute
        deliverPosted();
        // True only at i = 24, so the recorder gets 25 events in one window and 6 in the next.
        // Both stay under its 30, which leaves the reporter's own limit as the one that refuses
        // the last hang.
        if (i % 25 == 24) clock.advance(1000); // the recorder's own window of 30 a second
    }
    EXPECT_EQ(eventsOf(InteractionKind::hang).size(), 30);
    // The answers came 1 to 31 s after the start. This moves the time to 61 s, 60 s after the
    // first, so there is room for one more.
    nowNs += 30'000'000'000; // the oldest is now a minute old
    reporter.ping();
    nowNs += 1'000'000'000;
    clock.advance(1000);
    deliverPosted();
    EXPECT_EQ(eventsOf(InteractionKind::hang).size(), 31);
}

TEST_F(HangAndTypingProbesTest, AHangWhileATextFieldHasTheFocusSaysSo)
{
    reporter.setActive(true);
    reporter.setComposerFocused(true);
    reporter.ping();
    nowNs += 400'000'000;
    deliverPosted();
    ASSERT_EQ(eventsOf(InteractionKind::hang).size(), 1);
    EXPECT_EQ(eventsOf(InteractionKind::hang).first().detail->value("composerFocused"), InteractionDetailValue(true));
}

TEST(MainThreadHangReporterTest, ABlockOfTwoSecondsOnTheWatchdogsTicksIsOneHang)
{
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/prefs.ini", QSettings::IniFormat);
    Preferences prefs(&settings);
    InteractionRecorder recorder(&prefs, std::nullopt, QStringLiteral("device"));
    MainThreadHangReporter reporter(&recorder);
    reporter.start();
    reporter.start(); // once only
    reporter.setActive(true);
    // Declared outside the block so that it outlives the watchdog that points to it.
    QObject target;
    {
        HangWatchdog watchdog(&target, std::chrono::milliseconds(100), std::chrono::milliseconds(100'000), {});
        QTest::qWait(300); // a few quick answers first: no hang
        // Unlike qWait, msleep runs no event loop, so a ping posted before or during it stays
        // unanswered until it ends.
        QThread::msleep(2000);
        // Lets the late answer arrive while the watchdog still exists.
        QTest::qWait(400);
    }
    QList<InteractionEvent> hangs;
    for (const InteractionEvent& event : recorder.recent())
        if (event.kind == InteractionKind::hang) hangs.append(event);
    ASSERT_EQ(hangs.size(), 1);
    // A ping sent 100 ms into the block, one tick late, still waits 1900 ms. The upper bound
    // leaves 300 ms for a slow machine.
    EXPECT_GE(*hangs.first().latencyMs, 1900);
    EXPECT_LE(*hangs.first().latencyMs, 2300);
}

TEST_F(HangAndTypingProbesTest, TypingIsSummarisedEveryTwentyKeystrokes)
{
    QList<TypingLatencyWindow::Summary> summaries;
    // The callback takes the summaries in place of the default report, which would record an
    // event.
    TypingLatencySampler sampler(&recorder, &clock, [&](const TypingLatencyWindow::Summary& s) { summaries.append(s); });
    // Five keystrokes in one pass share one wake-up and give five measurements.
    for (int i = 0; i < 5; ++i) {
        sampler.keystroke();
        clock.advance(1);
    }
    EXPECT_TRUE(sampler.isMeasuring());
    // The keys went down at 0, 1, 2, 3 and 4 ms and the turn ends at 5 ms, so each has its own
    // latency.
    sampler.turnEnded(clock.uptimeMs());
    EXPECT_FALSE(sampler.isMeasuring());
    for (int latency = 6; latency <= 20; ++latency) {
        sampler.keystroke();
        clock.advance(latency);
        sampler.turnEnded(clock.uptimeMs());
    }
    // 5, 4, 3, 2, 1 ms from the first pass, then 6 ... 20 ms.
    ASSERT_EQ(summaries.size(), 1);
    // The latencies are 1 to 20 ms, once each: 20 keys, 10 as the tenth value, 19 as the
    // nineteenth and 20 as the largest.
    EXPECT_EQ(summaries.first(), (TypingLatencyWindow::Summary{20, 10, 19, 20}));
}

TEST_F(HangAndTypingProbesTest, TheDefaultReportRecordsATypingEvent)
{
    TypingLatencySampler sampler(&recorder, &clock);
    TypingLatencySampler::setInstalled(&sampler);
    for (int i = 0; i < 20; ++i) {
        TypingLatencySampler::noteComposerKeystroke();
        // Only the manual clock counts towards the latency, so the real 5 ms of the idle loop
        // below does not change the 3 ms.
        clock.advance(3);
        // The main thread goes idle and waits: the sampler's one-shot wake-up runs.
        QEventLoop idle;
        QTimer::singleShot(5, &idle, &QEventLoop::quit);
        idle.exec();
    }
    // The installed sampler is a plain pointer to a local, so it has to be cleared before the test
    // returns.
    TypingLatencySampler::setInstalled(nullptr);
    const QList<InteractionEvent> typing = eventsOf(InteractionKind::typing);
    ASSERT_EQ(typing.size(), 1);
    // All twenty keys waited 3 ms, so the median and the maximum below are the same.
    EXPECT_EQ(typing.first().latencyMs, 3);
    const InteractionDetail detail = *typing.first().detail;
    EXPECT_EQ(detail.value("keys"), InteractionDetailValue(qint64(20)));
    EXPECT_EQ(detail.value("p50Ms"), InteractionDetailValue(qint64(3)));
    EXPECT_EQ(detail.value("maxMs"), InteractionDetailValue(qint64(3)));
}

} // namespace
