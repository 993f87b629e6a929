// The pocketsphinx driver for real: a recorded utterance decoded through the
// engine as if it came from the microphone.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "support/RunTask.h"

#ifdef TOLVANE_HAVE_POCKETSPHINX
#include "TolvaneKit/platform/linux/PocketsphinxDictationDriver.h"
#endif

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

namespace tolvane {

TEST(PocketsphinxDictationDriver, DecodesARecordedUtteranceIntoTheComposer)
{
#ifndef TOLVANE_HAVE_POCKETSPHINX
    GTEST_SKIP() << "built without pocketsphinx: chats use the stand-in engine";
#else
    const QString recording = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");
    // The model and the recording are installed separately, so each is checked, and a machine
    // lacking either one skips instead of failing.
    if (!PocketsphinxDictationDriver::hasModel(PocketsphinxDictationDriver::installedModelDir()))
        GTEST_SKIP() << "the en-US speech model is not installed (pocketsphinx-en-us)";
    if (!QFileInfo::exists(recording)) GTEST_SKIP() << "the recording is not installed (pocketsphinx-testdata)";

    QTemporaryDir dir;
    QSettings settings(dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat);
    Preferences prefs(&settings);
    ManualClock clock;
    InteractionRecorder recorder(&prefs, std::nullopt, QStringLiteral("device"), &clock);
    PocketsphinxDictationDriver::Options options;
    options.recordingPath = recording;
    auto owned = std::make_unique<PocketsphinxDictationDriver>(options);
    // The engine takes ownership below, so this plain pointer is kept for the later checks. It is
    // valid only as long as the engine lives.
    PocketsphinxDictationDriver* driver = owned.get();
    EXPECT_TRUE(driver->recognizerAvailable());
    EXPECT_FALSE(driver->supportsAutomaticPunctuation());
    EXPECT_FALSE(driver->supportsContextualStrings());
    DictationEngine engine(std::move(owned), &recorder);
    // Starts at zero, so the check at the end passes only if at least one positive level was
    // reported.
    double loudest = 0;
    QObject::connect(&engine, &DictationEngine::inputLevelChanged, [&](double level) { loudest = std::max(loudest, level); });

    // Capturing begins before the engine starts, so the log check at the end covers the whole
    // session.
    Log::Capture log;
    // The hint's state is static and outlives a test, so it is reset here and again at the end.
    DictationCaretHint::reset();
    QString composer = QStringLiteral("Note:");
    int writes = 0;
    DictationEngine::Start start;
    start.startingText = composer;
    // A heard "ten" is to be written as "10", so "forward ten" would end up in the composer as
    // "forward 10".
    start.words = {{QStringLiteral("ten"), QStringLiteral("10")}};
    // The engine reads the composer through this callback and writes it through onText, so both
    // have to work on the same string.
    start.currentText = [&] { return composer; };
    start.onText = [&](const QString& text) {
        composer = text;
        ++writes;
    };
    engine.start(start);
    ASSERT_TRUE(test::waitUntil([&] { return !engine.isStarting(); }));
    // Starting also ends when it fails, so recording is checked separately, with the engine's
    // error as the message.
    ASSERT_TRUE(engine.isRecording()) << engine.errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(driver->isAudioOpen());
    // Taken before the wait below. Read after the final result, it would already hold the new
    // value and the wait would need yet another task.
    const quint64 firstEpoch = engine.taskEpoch();
    // The recording ends in a final result, which starts the next task.
    ASSERT_TRUE(test::waitUntil([&] { return engine.taskEpoch() > firstEpoch; }, std::chrono::seconds(60)));
    // The starting text had no trailing space, so this also checks that one is put between it and
    // the dictated words.
    EXPECT_TRUE(composer.startsWith(QStringLiteral("Note: ")));
    EXPECT_TRUE(composer.contains(QStringLiteral("forward"), Qt::CaseInsensitive)) << composer.toStdString();
    EXPECT_TRUE(composer.contains(QStringLiteral("10"))) << "the owner's words apply: " << composer.toStdString();
    EXPECT_GE(writes, 1);
    EXPECT_GT(loudest, 0.0);
    engine.stop();
    // Checked with no wait, so stop() has to close the audio before it returns.
    EXPECT_FALSE(driver->isAudioOpen());
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("forward"), Qt::CaseInsensitive)) << "heard words in a log line";
    DictationCaretHint::reset();
#endif
}

} // namespace tolvane
