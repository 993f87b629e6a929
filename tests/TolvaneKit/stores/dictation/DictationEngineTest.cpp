// The dictation engine against a scripted driver: the permission steps, the
// audio start and its failures, results merged into the composer at the
// caret, re-anchoring after typing, new words, task epochs and the level.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "support/FakePlatform.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <cmath>
#include <numbers>
#include <vector>

namespace tolvane {
namespace {

/// An engine with a fake driver, a recorder of its own and a composer that
/// is a plain string.
class DictationEngineHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The caret hint is static state shared by the whole process, so it is cleared on both
        // sides of a test. Otherwise a caret reported in one test could place the words of the
        // next.
        DictationCaretHint::reset();
        auto fake = std::make_unique<test::FakeDictationDriver>();
        // The raw pointer is taken before the move, because the engine owns the driver from then
        // on. It is valid only as long as this engine lives.
        driver = fake.get();
        engine = std::make_unique<DictationEngine>(std::move(fake), &recorder);
        // The engine reads nowNs at each call, so a test moves time by changing the member and
        // latencies come out exact.
        engine->setUptime([this] { return nowNs; });
    }
    void TearDown() override
    {
        // The engine goes first, while the composer, the recorder and the other members its
        // callbacks use still exist. Left to the destructor, the composer would be destroyed
        // before the engine.
        engine.reset();
        DictationCaretHint::reset();
    }

    // Builds a request tied to the composer in both directions: the engine reads the text through
    // currentText and writes it back through onText. Without a caret the position stays unset,
    // which is different from a caret at 0.
    DictationEngine::Start startAt(std::optional<int> caret)
    {
        DictationEngine::Start start;
        start.startingText = composer;
        // The position carries the text it was measured in, so that a caret can be matched to the
        // text it belongs to.
        if (caret) start.position = DictationStartPosition{composer, caret, std::nullopt};
        start.words = words;
        start.telemetrySource = QStringLiteral("chat-dictation");
        start.tappedAtNs = tappedAtNs;
        // Read at the time of the call, so the engine also sees what was typed after the start.
        start.currentText = [this] { return composer; };
        start.onText = [this](const QString& text) {
            composer = text;
            // Counts calls, not changes, so a needless rewrite of the same text shows up too.
            ++writes;
        };
        return start;
    }
    /// Starts and waits until recording (or the start ends otherwise).
    void record(std::optional<int> caret = std::nullopt)
    {
        engine->start(startAt(caret));
        // A fatal assertion in a helper leaves just the helper, so the calling test carries on and
        // makes its own checks of the state.
        ASSERT_TRUE(test::waitUntil([&] { return !engine->isStarting(); }));
    }
    /// The owner typed: the composer text and its caret as the editor reports them.
    void ownerEdits(const QString& text, qsizetype caret)
    {
        // The composer changes before the caret is reported, so the report describes the text the
        // engine will read next. Time moves on by one second to make this report later than
        // anything before it.
        composer = text;
        nowNs += 1'000'000'000;
        DictationCaretHint::report(text, caret, 0, nowNs);
    }
    // Picks the start events out of whatever else was recorded. Events without a target are passed
    // over before the action is read.
    QList<InteractionEvent> startEvents() const
    {
        QList<InteractionEvent> out;
        for (const InteractionEvent& e : recorder.recent())
            if (e.target && e.target->action == QStringLiteral("dictation_start")) out.append(e);
        return out;
    }
    // Runs the event loop for a fixed time. It serves tests that expect nothing to happen, where
    // there is no condition to wait for.
    static void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The order of these members matters: the settings need the directory's path, the preferences
    // need the settings and the recorder needs the preferences. Destruction runs the other way, so
    // the settings file is finished with before its directory is removed.
    QTemporaryDir dir;
    QSettings settings{dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat};
    Preferences prefs{&settings};
    ManualClock recorderClock;
    InteractionRecorder recorder{&prefs, std::nullopt, QStringLiteral("device"), &recorderClock};
    test::FakeDictationDriver* driver = nullptr;
    std::unique_ptr<DictationEngine> engine;
    QString composer;
    int writes = 0;
    QList<DictationWord> words;
    // The tap lies 250 ms before nowNs (5.25 s less 5.0 s), which is the latency the start events
    // are expected to show.
    qint64 tappedAtNs = 5'000'000'000;
    qint64 nowNs = 5'250'000'000;
};

// Returns nothing if the event has no detail, the key is absent or the value is not an integer, so
// a comparison with a number simply fails in these cases.
std::optional<qint64> dictationDetailNumber(const InteractionEvent& event, const QString& key)
{
    if (!event.detail || !event.detail->contains(key)) return std::nullopt;
    const auto value = event.detail->value(key); // the pointer below reads into this copy
    const qint64* number = value.integerValue();
    return number ? std::optional<qint64>(*number) : std::nullopt;
}

// The text counterpart: a value of another kind counts as absent here too.
std::optional<QString> dictationDetailText(const InteractionEvent& event, const QString& key)
{
    if (!event.detail || !event.detail->contains(key)) return std::nullopt;
    const auto value = event.detail->value(key); // the pointer below reads into this copy
    const QString* text = value.stringValue();
    return text ? std::optional<QString>(*text) : std::nullopt;
}

// Gives 1024 samples of a 440 Hz tone at 16 kHz, which is 64 ms of sound. The root mean square of
// a sine is its amplitude divided by √2, so 0.1 gives about 0.071.
std::vector<float> dictationSine(double amplitude)
{
    std::vector<float> out(1024);
    for (int i = 0; i < 1024; ++i) out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 440.0 * i / 16000.0));
    return out;
}

} // namespace

TEST_F(DictationEngineHarness, AStartRecordsAtTheCaretAndASecondStartIsIgnored)
{
    // Caret 5 sits right behind "Hello", in front of the space, so the insertion has to supply one
    // space and reuse the other.
    composer = QStringLiteral("Hello world");
    words = {{QStringLiteral("jason"), QStringLiteral("JSON")}};
    engine->start(startAt(5));
    EXPECT_TRUE(engine->isStarting());
    EXPECT_FALSE(driver->audioOpen) << "the permission step runs after the tap";
    // The generation counts accepted starts. If it stays the same, the second call was ignored and
    // did not restart anything.
    const quint64 generation = engine->startGeneration();
    engine->start(startAt(0)); // ignored while starting
    EXPECT_EQ(engine->startGeneration(), generation);
    ASSERT_TRUE(test::waitUntil([&] { return engine->isRecording(); }));
    engine->start(startAt(0)); // and while recording
    EXPECT_EQ(engine->startGeneration(), generation);
    EXPECT_EQ(driver->audioOpens, 1);
    ASSERT_EQ(driver->tasks.size(), 1);
    EXPECT_EQ(driver->tasks[0], QStringList{QStringLiteral("JSON")}) << "the words' written forms are the hints";

    // A partial result already gets the written form "JSON". The text before the caret is "Hello",
    // then a space, then the 12 characters of "how are JSON", so the published caret is 5 + 1 + 12
    // = 18.
    driver->say(QStringLiteral("how are jason"), false);
    EXPECT_EQ(composer, QStringLiteral("Hello how are JSON world"));
    // The composer is told where the caret goes: just behind the dictated words.
    EXPECT_EQ(DictationCaretHint::takePublishedCaret(composer), 18);

    // One successful start event, its latency measured from the tap.
    const QList<InteractionEvent> events = startEvents();
    // A single event also shows that the two ignored starts recorded nothing.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, InteractionKind::perf);
    EXPECT_EQ(events[0].outcome, InteractionOutcome::responded);
    EXPECT_EQ(events[0].latencyMs, 250);
    EXPECT_EQ(events[0].target->label, QStringLiteral("Start dictation"));
    EXPECT_EQ(events[0].target->role, QStringLiteral("button"));
    EXPECT_EQ(events[0].target->path, QStringLiteral("chat-dictation"));
    EXPECT_EQ(dictationDetailNumber(events[0], QStringLiteral("ms")), 250);
    EXPECT_FALSE(dictationDetailText(events[0], QStringLiteral("reason")));

    engine->stop();
    EXPECT_FALSE(engine->isRecording());
    EXPECT_FALSE(driver->audioOpen) << "stop releases the microphone";
    EXPECT_EQ(composer, QStringLiteral("Hello how are JSON world")) << "the composer keeps the words";
    EXPECT_EQ(startEvents().size(), 1) << "a stop records no start event";
}

TEST_F(DictationEngineHarness, AStopDuringThePermissionStepMakesTheLateAnswerDoNothing)
{
    // Holding the gate leaves the permission request open, so the stop can be placed between the
    // question and its answer.
    driver->gate->held = true;
    engine->start(startAt(std::nullopt));
    // Waits until the question was really asked. A stop before that would test a start that never
    // reached the permission step.
    ASSERT_TRUE(test::waitUntil([&] { return driver->gate->asks == 1; }));
    engine->stop();
    EXPECT_FALSE(engine->isStarting());
    driver->gate->held = false;
    // Gives the released answer time to arrive, since the point is that it arrives and has no
    // effect.
    spin(30);
    EXPECT_FALSE(engine->isRecording());
    EXPECT_EQ(driver->audioOpens, 0);
    EXPECT_FALSE(engine->errorMessage());
    // A start the owner stopped counts neither as a success nor as a failure.
    EXPECT_TRUE(startEvents().isEmpty());
}

TEST_F(DictationEngineHarness, EveryFailedStartSaysWhyRecordsItAndLeavesTheMicrophoneClosed)
{
    // The script prepares the fake driver before the start, so each case breaks one step of it:
    // permission, recogniser, format or audio.
    struct Case {
        const char* name;
        std::function<void(test::FakeDictationDriver&)> script;
        QString message;
    };
    const QList<Case> cases{
        {"speech refused", [](test::FakeDictationDriver& d) { d.gate->speech = false; },
         QStringLiteral("Speech recognition permission is required for dictation.")},
        {"microphone refused", [](test::FakeDictationDriver& d) { d.gate->microphone = false; },
         QStringLiteral("Microphone permission is required for dictation.")},
        {"no recogniser", [](test::FakeDictationDriver& d) { d.recognizer = false; },
         QStringLiteral("Speech recognition is temporarily unavailable.")},
        {"no usable format",
         [](test::FakeDictationDriver& d) { d.nextAudio.status = DictationDriver::AudioStatus::noUsableFormat; },
         QStringLiteral("The microphone did not provide a usable audio format.")},
        {"audio start failed",
         [](test::FakeDictationDriver& d) {
             // The driver's own text is expected at the end of the message, behind "Could not
             // start dictation audio: ".
             d.nextAudio = {DictationDriver::AudioStatus::failed, QStringLiteral("the device is busy")};
         },
         QStringLiteral("Could not start dictation audio: the device is busy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand because gtest runs them once per test, not per case. The script has to
        // come after SetUp, which replaces the driver that the pointer refers to.
        TearDown();
        SetUp();
        c.script(*driver);
        composer = QStringLiteral("draft");
        const qsizetype earlier = startEvents().size(); // the recorder outlives each case
        record();
        EXPECT_FALSE(engine->isRecording());
        EXPECT_EQ(engine->errorMessage(), c.message);
        EXPECT_FALSE(driver->audioOpen);
        EXPECT_EQ(composer, QStringLiteral("draft"));
        const QList<InteractionEvent> events = startEvents();
        ASSERT_EQ(events.size(), earlier + 1);
        const InteractionEvent& failed = events.last();
        EXPECT_EQ(failed.outcome, InteractionOutcome::error);
        EXPECT_EQ(dictationDetailText(failed, QStringLiteral("reason")), QStringLiteral("dictation_start_failed"));
        // A failed start is timed from the tap just like a successful one.
        EXPECT_EQ(dictationDetailNumber(failed, QStringLiteral("ms")), 250);
    }
}

TEST_F(DictationEngineHarness, ARecognizerErrorKeepsTheLiveWordsAndStops)
{
    record();
    driver->say(QStringLiteral("hello wor"), false);
    EXPECT_EQ(composer, QStringLiteral("hello wor"));
    // The task fails while "hello wor" is still a partial result. The words were written to the
    // composer when they were heard, so ending the task must not take them back.
    driver->failTask(QStringLiteral("the recogniser went away"));
    EXPECT_EQ(composer, QStringLiteral("hello wor"));
    EXPECT_FALSE(engine->isRecording());
    EXPECT_FALSE(driver->audioOpen);
    EXPECT_EQ(engine->errorMessage(), QStringLiteral("Dictation stopped: the recogniser went away"));
    EXPECT_EQ(startEvents().size(), 1) << "only the start that succeeded";
    // A new start clears the line.
    record();
    EXPECT_TRUE(engine->isRecording());
    EXPECT_FALSE(engine->errorMessage());
}

TEST_F(DictationEngineHarness, TypingMidDictationReanchorsAtTheOwnersCaret)
{
    record();
    driver->say(QStringLiteral("I want to go home now"), false);
    ASSERT_EQ(composer, QStringLiteral("I want to go home now"));
    // The owner types a note in front and leaves the caret behind it.
    ownerEdits(QStringLiteral("Note: I want to go home now"), 5);
    driver->say(QStringLiteral("I want to go home now and then"), false);
    EXPECT_EQ(composer, QStringLiteral("Note: and then I want to go home now"))
        << "only the new words, at the owner's caret";
}

TEST_F(DictationEngineHarness, NewWordsRewriteTheShownPartialAndEqualWordsDoNothing)
{
    record();
    // The result is not final, so the engine still has a live partial that it can write again with
    // other words.
    driver->say(QStringLiteral("send the jason file"), false);
    ASSERT_EQ(composer, QStringLiteral("send the jason file"));
    const int before = writes;
    // The engine was started with an empty list, so an empty list is the equal one here.
    engine->updateWords({});
    EXPECT_EQ(writes, before) << "equal words change nothing";
    // The correction is applied to the partial on screen at once, in one write, without waiting
    // for the recogniser to say more.
    engine->updateWords({{QStringLiteral("jason"), QStringLiteral("JSON")}});
    EXPECT_EQ(composer, QStringLiteral("send the JSON file"));
    EXPECT_EQ(writes, before + 1);
    EXPECT_EQ(engine->words().size(), 1);
}

TEST_F(DictationEngineHarness, AFinalResultStartsTheNextTaskAndAnOldTasksResultIsDropped)
{
    composer = QStringLiteral("Note");
    record();
    driver->say(QStringLiteral("hello comma"), false);
    EXPECT_EQ(composer, QStringLiteral("Note hello comma"));
    // The epoch names a recognition task. Keeping the first one lets the test speak for that task
    // after it has ended.
    const quint64 first = driver->epoch;
    // The final text replaces the partial and turns the spoken "comma" and "period" into marks.
    // "hello" stays in lower case because it follows "Note" in mid-sentence.
    driver->say(QStringLiteral("hello comma world period"), true);
    EXPECT_EQ(composer, QStringLiteral("Note hello, world."));
    // The final result opened a second task within the same start, so dictation goes on without
    // another tap.
    ASSERT_EQ(driver->tasks.size(), 2);
    EXPECT_GT(driver->epoch, first);
    driver->sayTo(first, QStringLiteral("late words"), false);
    EXPECT_EQ(composer, QStringLiteral("Note hello, world.")) << "a result of the finished task";
    driver->say(QStringLiteral("next one"), false);
    EXPECT_EQ(composer, QStringLiteral("Note hello, world. next one"));
    // As a partial the text stayed "next one". Once final it gets its capital, since it follows
    // the full stop after "world".
    driver->say(QStringLiteral("next one"), true);
    EXPECT_EQ(composer, QStringLiteral("Note hello, world. Next one"));
    // After a stop nothing of the stopped start lands.
    const quint64 last = driver->epoch;
    engine->stop();
    // This epoch was the current one right up to the stop, so the result is dropped because of the
    // stop and not because a newer task took over.
    driver->sayTo(last, QStringLiteral("after stop"), false);
    EXPECT_EQ(composer, QStringLiteral("Note hello, world. Next one"));
}

TEST_F(DictationEngineHarness, TheLevelFollowsTheMicrophoneAndFallsToZeroOnStop)
{
    record();
    struct Row {
        double amplitude;
        double level;
        qint64 atNs;
    };
    // The blocks are 40 ms apart, more than the 33 ms between reports, so each gives a new level.
    // The expected numbers fit five times the root mean square, capped at 1: 0.071 × 5 is 0.354,
    // and 0.212 × 5 is 1.06, which becomes 1.
    for (const Row& r : {Row{0, 0, 0}, Row{0.1, 0.354, 40'000'000}, Row{0.3, 1.0, 80'000'000}}) {
        const std::vector<float> block = dictationSine(r.amplitude);
        driver->feed(block, r.atNs);
        EXPECT_NEAR(engine->inputLevel(), r.level, 0.01) << r.amplitude;
    }
    // This block alone would give 0.354, but it comes 10 ms after the last report, so the level
    // must still read 1.0.
    const std::vector<float> quiet = dictationSine(0.1);
    driver->feed(quiet, 90'000'000); // within 33 ms of the last report: no new level
    EXPECT_NEAR(engine->inputLevel(), 1.0, 0.01);
    // The level drops to exactly 0 with the stop itself, with no further block fed.
    engine->stop();
    EXPECT_EQ(engine->inputLevel(), 0);
}

TEST_F(DictationEngineHarness, DestroyingTheEngineReleasesTheMicrophone)
{
    record();
    ASSERT_TRUE(driver->audioOpen);
    // A QPointer turns null when its object is deleted, whereas the raw driver pointer would keep
    // its old value. The engine is destroyed in mid-recording, without a stop first.
    QPointer<test::FakeDictationDriver> watched(driver);
    engine.reset();
    EXPECT_TRUE(watched.isNull()) << "the engine owns its driver";
}

} // namespace tolvane
