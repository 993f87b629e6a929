// Dictation starts: the stand-in engine's one failure, the coordinator's
// word choice and background refresh, and the caret hint.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/stores/dictation/DictationStartCoordinator.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "support/FakePlatform.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <qcoro/qcorotimer.h>

namespace tolvane {
namespace {

/// An engine that records its starts and stays starting until told.
class RecordingEngine final : public DictationEngine {
public:
    QList<Start> starts;
    // Leaves the starting state before setting the other flag. With false the start ends without a
    // recording, and the engine will accept the next one.
    void record(bool recording) { setStarting(false), setRecording(recording); }

protected:
    // Reached for accepted starts only, so the length of the list counts them. Since nothing here
    // ends the starting state, a test has to call record() or stop().
    void begin(quint64, const Start& request) override { starts.append(request); }
};

/// A refresh the test answers by hand.
struct ManualRefresh {
    int calls = 0;
    // Shared with the running coroutine, which keeps its own reference to the answer while it
    // waits.
    std::shared_ptr<std::optional<QList<DictationWord>>> answer = std::make_shared<std::optional<QList<DictationWord>>>();
    void answered(const QList<DictationWord>& words) { *answer = words; }
    // The object must be alive when the callback is called, as that is when the call is counted
    // and the answer picked up. After the first wait the coroutine uses just its local copy of the
    // pointer.
    DictationStartCoordinator::Refresh callback()
    {
        return [this]() -> QCoro::Task<QList<DictationWord>> {
            ++calls;
            // The answer is polled every millisecond, so the event loop has to run for it to be
            // noticed. The return below goes through two layers, the shared pointer and then the
            // optional.
            const auto pending = answer;
            while (!pending->has_value()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            co_return **pending;
        };
    }
};

// The two lists share their first entry and differ by one more, so a refresh that brings kFresh
// counts as a change and one that brings kSaved does not.
const QList<DictationWord> kSaved{{"tolvane", "Tolvane"}};
const QList<DictationWord> kFresh{{"tolvane", "Tolvane"}, {"homesim", "homesim"}};

TEST(StandInDictationEngine, AStartWalksToStartingThenToItsOneErrorLine)
{
    StandInDictationEngine engine;
    Log::Capture log;
    DictationEngine::Start start;
    start.startingText = "draft";
    engine.start(start);
    // The failure comes later, from the event loop, so the caller sees the starting state first,
    // even though this engine can never record.
    EXPECT_TRUE(engine.isStarting());
    EXPECT_FALSE(engine.errorMessage());
    engine.start(start); // ignored while starting
    EXPECT_EQ(engine.startGeneration(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return !engine.isStarting(); }));
    EXPECT_FALSE(engine.isRecording());
    EXPECT_EQ(engine.errorMessage(), StandInDictationEngine::unavailableMessage);
    // One line for two calls of start(), because the second was ignored and had no failure of its
    // own.
    EXPECT_EQ(log.lines().filter("dictation start failed").size(), 1);
    // A new start clears the line until it fails again.
    engine.start(start);
    EXPECT_FALSE(engine.errorMessage());
    // Waits for the message itself, which shows that the second accepted start also runs to its
    // failure.
    ASSERT_TRUE(test::waitUntil([&] { return engine.errorMessage().has_value(); }));
}

TEST(StandInDictationEngine, AStopBeforeTheFailureDropsIt)
{
    StandInDictationEngine engine;
    engine.start({});
    engine.stop();
    EXPECT_FALSE(engine.isStarting());
    QEventLoop loop;
    // Runs the loop long enough for the pending failure to fire if the stop had not dropped it.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(engine.errorMessage());
}

TEST(DictationStartCoordinator, StartsWithTheWordsGivenOrTheCachedOnes)
{
    DictationWordsCache cache;
    // Saved before the coordinator exists, so the next check shows that it offers the saved words
    // without any start or refresh.
    cache.save(kSaved);
    RecordingEngine engine;
    DictationStartCoordinator coordinator(&cache);
    EXPECT_EQ(coordinator.cachedWords(), kSaved);

    DictationStartCoordinator::Request given;
    // Words in the request win over the cached ones. The two lists differ, so the engine's copy
    // shows which was used.
    given.words = QList<DictationWord>{{"x", "y"}};
    given.startingText = "hello";
    coordinator.start(&engine, given);
    ASSERT_EQ(engine.starts.size(), 1);
    EXPECT_EQ(engine.starts[0].words, (QList<DictationWord>{{"x", "y"}}));
    EXPECT_EQ(engine.starts[0].startingText, "hello");
    EXPECT_FALSE(coordinator.isRefreshing()); // no refresh callback, no refresh

    // Already starting: the engine is left alone.
    coordinator.start(&engine, given);
    EXPECT_EQ(engine.starts.size(), 1);
    // Ends the starting state. Without this the next start would be ignored like the one before
    // it.
    engine.record(false);

    // A request with no words set is what makes the coordinator fall back on the cache.
    DictationStartCoordinator::Request cached;
    coordinator.start(&engine, cached);
    ASSERT_EQ(engine.starts.size(), 2);
    EXPECT_EQ(engine.starts[1].words, kSaved);
}

TEST(DictationStartCoordinator, ARefreshWithTheSameListChangesOnlyTheCachedWords)
{
    DictationWordsCache cache;
    cache.save(kSaved);
    RecordingEngine engine;
    DictationStartCoordinator coordinator(&cache);
    ManualRefresh refresh;
    int updates = 0;
    DictationStartCoordinator::Request request;
    request.refresh = refresh.callback();
    request.onWordsUpdated = [&](const QList<DictationWord>&) { ++updates; };
    coordinator.start(&engine, request);
    // The refresh is under way as soon as start() returns, and it now waits for the answer given
    // below.
    EXPECT_TRUE(coordinator.isRefreshing());
    refresh.answered(kSaved);
    ASSERT_TRUE(test::waitUntil([&] { return !coordinator.isRefreshing(); }));
    // The list equals the one the dictation started with, so the caller has nothing to be told.
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(engine.words(), kSaved);
}

TEST(DictationStartCoordinator, AChangedListIsSavedAndReachesTheRunningEngine)
{
    DictationWordsCache cache;
    cache.save(kSaved);
    RecordingEngine engine;
    DictationStartCoordinator coordinator(&cache);
    ManualRefresh refresh;
    QList<DictationWord> updated;
    DictationStartCoordinator::Request request;
    request.refresh = refresh.callback();
    request.onWordsUpdated = [&](const QList<DictationWord>& words) { updated = words; };
    coordinator.start(&engine, request);
    // Moves the engine on from starting to recording, since a changed list has to reach a
    // dictation that is already running.
    engine.record(true); // recording by the time the list arrives
    refresh.answered(kFresh);
    ASSERT_TRUE(test::waitUntil([&] { return !coordinator.isRefreshing(); }));
    // A changed list must arrive in four places: the coordinator's words, the cache, the engine
    // and the caller's callback.
    EXPECT_EQ(coordinator.cachedWords(), kFresh);
    EXPECT_EQ(cache.words(), kFresh);
    EXPECT_EQ(engine.words(), kFresh);
    EXPECT_EQ(updated, kFresh);
}

TEST(DictationStartCoordinator, TwoQuickStartsLeaveOnlyTheSecondRefreshRunning)
{
    DictationWordsCache cache;
    RecordingEngine engine;
    DictationStartCoordinator coordinator(&cache);
    ManualRefresh first;
    ManualRefresh second;
    DictationStartCoordinator::Request a;
    a.refresh = first.callback();
    coordinator.start(&engine, a);
    // The stop ends the first start. The coordinator leaves an engine that is still starting
    // alone, so the second press would otherwise not reach it.
    engine.stop();
    DictationStartCoordinator::Request b;
    b.refresh = second.callback();
    coordinator.start(&engine, b);
    // Both refreshes have begun and are waiting, so what gets cancelled is a running one and not
    // one that never started.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    // The first answer differs from the empty cache, so saving it would be visible. The
    // coordinator still counts as refreshing because the second one has no answer yet.
    first.answered(kFresh); // the cancelled refresh saves nothing
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(cache.words().isEmpty());
    EXPECT_TRUE(coordinator.isRefreshing());
    second.answered(kSaved);
    ASSERT_TRUE(test::waitUntil([&] { return !coordinator.isRefreshing(); }));
    EXPECT_EQ(cache.words(), kSaved);
}

TEST(DictationCaretHint, GivesTheCaretOnlyForTheReportedText)
{
    DictationCaretHint::reset();
    EXPECT_FALSE(DictationCaretHint::capture("abc"));
    // The selection starts at 6 and is 5 long, so the caret is expected at its end, 6 + 5 = 11.
    DictationCaretHint::report("hello world", 6, 5, 0);
    const auto position = DictationCaretHint::capture("hello world");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->caret, 11);
    EXPECT_EQ(position->selection, std::make_pair(6, 5));
    EXPECT_FALSE(DictationCaretHint::capture("hello world!"));
    // In a text of two characters the start 9 becomes 2, which leaves no room for a selection, so
    // its length becomes 0.
    DictationCaretHint::report("ab", 9, 9, 0); // clamped to the text
    EXPECT_EQ(DictationCaretHint::capture("ab")->selection, std::make_pair(2, 0));
    DictationCaretHint::reset();
}

/// The real engine over a fake driver, started through a coordinator whose
/// refresh the test answers.
struct CoordinatedDictation {
    QTemporaryDir dir;
    QSettings settings{dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock clock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &clock};
    DictationWordsCache cache;
    // Does not own the driver: the engine does, and the pointer ends with it.
    test::FakeDictationDriver* driver = nullptr;
    std::unique_ptr<DictationEngine> engine;
    // Declared after the cache and the engine, whose addresses it is given, so it is destroyed
    // before them.
    std::unique_ptr<DictationStartCoordinator> coordinator;
    QString composer;
    int writes = 0;
    int updates = 0;

    CoordinatedDictation()
    {
        DictationCaretHint::reset();
        auto fake = std::make_unique<test::FakeDictationDriver>();
        driver = fake.get();
        engine = std::make_unique<DictationEngine>(std::move(fake), &recorder);
        coordinator = std::make_unique<DictationStartCoordinator>(&cache);
    }
    ~CoordinatedDictation() { DictationCaretHint::reset(); }
    // Starts a dictation as a tap would, with the composer's present text. No words are set, so
    // the cached ones are used. The counters keep two things apart: writes to the composer and
    // notices of a new list.
    void press(ManualRefresh& refresh)
    {
        DictationStartCoordinator::Request request;
        request.startingText = composer;
        request.currentText = [this] { return composer; };
        request.onText = [this](const QString& text) {
            composer = text;
            ++writes;
        };
        request.refresh = refresh.callback();
        request.onWordsUpdated = [this](const QList<DictationWord>&) { ++updates; };
        coordinator->start(engine.get(), std::move(request));
    }
};

const QList<DictationWord> kJason{{"jason", "JSON"}};

TEST(DictationStartCoordinator, TheCachedWordsReachTheDriverBeforeAnyAnswer)
{
    CoordinatedDictation d;
    d.cache.save(kSaved);
    ManualRefresh refresh;
    d.press(refresh);
    ASSERT_TRUE(test::waitUntil([&] { return d.engine->isRecording(); }));
    // The refresh was called and is still waiting while the engine already records, so the start
    // does not depend on its answer.
    EXPECT_EQ(refresh.calls, 1);
    ASSERT_EQ(d.driver->tasks.size(), 1);
    EXPECT_EQ(d.driver->tasks[0], QStringList{"Tolvane"}) << "the refresh has not answered yet";
    // The cached words correct the result too, besides serving as the driver's hints.
    d.driver->say("tolvane rocks", false);
    EXPECT_EQ(d.composer, "Tolvane rocks");
    // The same list again: nothing is re-written and the caller is not told.
    refresh.answered(kSaved);
    ASSERT_TRUE(test::waitUntil([&] { return !d.coordinator->isRefreshing(); }));
    // The one write is the partial result itself.
    EXPECT_EQ(d.writes, 1);
    EXPECT_EQ(d.updates, 0);
}

TEST(DictationStartCoordinator, ANewListRewritesTheLivePartialOnce)
{
    CoordinatedDictation d;
    ManualRefresh refresh;
    d.press(refresh);
    ASSERT_TRUE(test::waitUntil([&] { return d.engine->isRecording(); }));
    // The cache is empty, so the partial goes in as heard, and "jason" is left for the new list to
    // change.
    d.driver->say("the jason answer", false);
    ASSERT_EQ(d.composer, "the jason answer");
    refresh.answered(kJason);
    ASSERT_TRUE(test::waitUntil([&] { return !d.coordinator->isRefreshing(); }));
    EXPECT_EQ(d.composer, "the JSON answer");
    // One write for the partial and one for its correction.
    EXPECT_EQ(d.writes, 2);
    EXPECT_EQ(d.updates, 1);
    EXPECT_EQ(d.cache.words(), kJason);
    // The next task asks for the new words' hints.
    d.driver->say("the jason answer", true);
    // The final result opens the second task, and hints are passed when a task opens. That is why
    // the new list shows up in this one.
    ASSERT_EQ(d.driver->tasks.size(), 2);
    EXPECT_EQ(d.driver->tasks[1], QStringList{"JSON"});
}

TEST(DictationStartCoordinator, ASecondPressCancelsTheFirstRefreshOfARealEngine)
{
    CoordinatedDictation d;
    ManualRefresh first;
    d.press(first);
    ASSERT_TRUE(test::waitUntil([&] { return d.engine->isRecording(); }));
    // Puts a word on record that the first refresh's list would change if that refresh still had
    // any effect.
    d.driver->say("the jason answer", false);
    // A recording engine ignores a start, so it has to be stopped before the second press.
    d.engine->stop();
    ManualRefresh second;
    d.press(second);
    ASSERT_TRUE(test::waitUntil([&] { return d.engine->isRecording(); }));
    first.answered(kJason); // cancelled: arrives, changes nothing
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    // Neither the engine nor the cache may take the cancelled list, though its answer had 20 ms to
    // arrive.
    EXPECT_TRUE(d.engine->words().isEmpty());
    EXPECT_TRUE(d.cache.words().isEmpty());
    EXPECT_EQ(d.updates, 0);
    // An empty answer equals the empty list this dictation began with, so the second refresh ends
    // without a notice.
    second.answered({});
    ASSERT_TRUE(test::waitUntil([&] { return !d.coordinator->isRefreshing(); }));
    EXPECT_EQ(d.updates, 0);
}

} // namespace
} // namespace tolvane
