/*
 * Runs the session video compressor with scripted encodes, so that a test picks output sizes,
 * durations and failures and then compares the recorded calls, bitrates and reports. The path
 * under test is a ladder: a preset encode, then, if its output is over the limit, a duration
 * reading that yields a bitrate, and up to two capped encodes. The fixture supplies a temporary
 * folder and a source slightly over a small limit. The last two tests use the real transcoder
 * instead: one shrinks a generated clip, the other checks how calls fail when the module cannot be
 * loaded.
 */
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/stores/attachments/SessionVideoCompressor.h"
#include "support/VideoClips.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <variant>

using namespace tolvane;

namespace {

// Small enough that scripted files cost little to write, yet large enough that a one-second video
// still gets a capped bitrate at or above the floor, which the first test asserts.
constexpr qint64 kSmallLimit = 100'000;
// The smallest size that is refused: the limit is inclusive, so 100,000 bytes pass and 100,001 do
// not.
constexpr qint64 kOver = kSmallLimit + 1;

/// What one scripted encode does: write this many bytes, or throw.
using ScriptedEncode = std::variant<qint64, std::exception_ptr>;

/// Steps that write the sizes a test scripts and record what they were asked.
struct ScriptedVideoSteps {
    // Taken from the front, one entry per encode, preset and capped alike, so a script lists its
    // sizes in the order of the ladder.
    std::deque<ScriptedEncode> encodes;
    // Also taken from the front. Once the queue is empty a reading answers 1.0 second, so a test
    // that leaves it unset gets the bitrate of a one-second video.
    std::deque<std::variant<double, std::exception_ptr>> durations;
    QStringList calls;
    QList<qint64> bitrates;
    QList<SessionVideoCompressionFailureReport> reports;
    // When set, the preset step raises it after writing its output, which places the cancellation
    // between two steps rather than inside an encode.
    VideoCancelFlag cancelAfterFirst;

    // Plays the next scripted encode. An exception entry is thrown before the file is created; a
    // size entry writes that many bytes, and 0 leaves an empty file. A failed ASSERT returns from
    // this method only, so the calling step still goes on.
    void write(const QString& destination)
    {
        EXPECT_FALSE(QFile::exists(destination)) << "the output was not removed before the encode";
        ASSERT_FALSE(encodes.empty()) << "more encodes than scripted";
        const ScriptedEncode next = encodes.front();
        encodes.pop_front();
        if (const auto* error = std::get_if<std::exception_ptr>(&next)) std::rethrow_exception(*error);
        QFile file(destination);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(std::get<qint64>(next), 'm'));
    }

    // The lambdas hold a pointer to this script, so it has to stay alive and in place while a run
    // uses the steps. Calling this method again continues the same queues instead of starting them
    // over.
    SessionVideoCompressorSteps steps()
    {
        SessionVideoCompressorSteps s;
        s.exporter = [this](const QString&, const QString& destination, const VideoCancelFlag&) {
            // Recorded before the write, so an encode that throws is still counted.
            calls.append("preset");
            write(destination);
            if (cancelAfterFirst) cancelAfterFirst->store(true);
        };
        s.capped = [this](const QString&, qint64 bitrate, const QString& destination, const VideoCancelFlag&) {
            calls.append("capped");
            bitrates.append(bitrate);
            write(destination);
        };
        s.duration = [this](const QString& path) {
            // One function measures both files, so the path tells them apart: an .mp4 under
            // CompressedVideos is the compressor's output, anything else the source.
            calls.append(path.endsWith(".mp4") && path.contains("CompressedVideos") ? "duration(output)" : "duration(source)");
            if (durations.empty()) return 1.0;
            const auto next = durations.front();
            durations.pop_front();
            if (const auto* error = std::get_if<std::exception_ptr>(&next)) std::rethrow_exception(*error);
            return std::get<double>(next);
        };
        s.reportFailure = [this](const SessionVideoCompressionFailureReport& r) { reports.append(r); };
        return s;
    }
};

// Gives each test its own temporary folder, set as TMPDIR, which Qt's temporary path follows on
// Unix, and a source of 100,500 bytes, 500 over the limit. Its content is only the letter v; the
// scripted steps never decode it.
class VideoCompressorRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_dir.path().toUtf8());
        source = m_dir.path() + "/holiday.mov";
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kSmallLimit + 500, 'v'));
    }
    void TearDown() override
    {
        // Every run leaves its work folder behind it.
        EXPECT_TRUE(QDir(AttachmentTempFolders::area(AttachmentTempFolders::compressedVideos)).isEmpty());
        qputenv("TMPDIR", m_oldTemp);
    }
    // Takes the script by reference, so its recorded calls and reports can be read afterwards,
    // even when the run throws.
    SessionAttachmentInput run(ScriptedVideoSteps& script, VideoCancelFlag cancel = nullptr)
    {
        return SessionVideoCompressor::input(source, kSmallLimit, script.steps(), cancel);
    }
    QString source;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldTemp;
};

// Domain and code come back in the report's detail line as domain=FFmpeg code=-22, while the
// message ends up in the exportFailed case.
std::exception_ptr ffmpegFailure()
{
    return std::make_exception_ptr(MediaError(MediaError::ffmpegDomain, -22, "Invalid argument"));
}

} // namespace

// Calls and bitrates are compared exactly, so one encode or duration reading too many fails the
// test. No durations are scripted, hence the 1 second in the expected bitrate.
TEST_F(VideoCompressorRun, TheLadderStopsAtTheFirstOutputThatFits)
{
    // The source has no readable audio stream (it is no real movie), so the budget keeps room for audio.
    const qint64 first = SessionVideoCappedExport::bitrate(kSmallLimit, 1, true);
    ASSERT_GE(first, SessionVideoCappedExport::floorBitrate) << "the scripted limit must leave a capped encode";
    // The preset case lands exactly on the limit and needs no duration. In the last case the first
    // capped output has 125,000 bytes, so the next bitrate is the first times 100,000 * 0.8 /
    // 125,000 = 0.64, truncated: it aims at 80 percent of the limit.
    const struct {
        const char* name;
        std::deque<ScriptedEncode> encodes;
        QStringList calls;
        QList<qint64> bitrates;
        qint64 acceptedBytes;
    } cases[] = {
        {"the preset fits", {qint64(kSmallLimit)}, {"preset"}, {}, kSmallLimit},
        {"the first capped encode fits", {qint64(3 * kSmallLimit), qint64(90'000)},
         {"preset", "duration(source)", "capped"}, {first}, 90'000},
        {"the second capped encode fits", {qint64(3 * kSmallLimit), qint64(125'000), qint64(1)},
         {"preset", "duration(source)", "capped", "capped"},
         {first, qint64(std::trunc(double(kSmallLimit) * 0.8 / 125'000.0 * double(first)))}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedVideoSteps script;
        script.encodes = c.encodes;
        const SessionAttachmentInput input = run(script);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(script.bitrates, c.bitrates);
        EXPECT_EQ(input.data.size(), c.acceptedBytes);
        EXPECT_EQ(input.name, QStringLiteral("holiday.mp4"));
        EXPECT_EQ(input.mime, "video/mp4");
        EXPECT_FALSE(input.kind);
        EXPECT_TRUE(script.reports.isEmpty());
    }
}

// The report's stage stays pass1 until a capped encode has begun, which is why an unreadable
// duration or a first bitrate under the floor still counts as pass1.
TEST_F(VideoCompressorRun, EachFailureIsReportedOnceWithItsStageAndThrownAsItsCase)
{
    using E = SessionVideoCompressionError;
    // stillTooLarge names the smallest non-empty size seen, the source included: outputs of
    // 300,000 and 0 bytes give the source's 100,500, while outputs of 100,001 and 1,000,000 give
    // 100,001.
    const qint64 sourceSize = kSmallLimit + 500;
    // The NaN case scripts one reading only: a second would get the default 1.0 and lead to an
    // unscripted encode. An hour in 100,000 bytes leaves about 222 bits a second, which is under
    // the floor. An output of 1,000,000 bytes scales the next bitrate to 0.08 of the first, so no
    // third encode starts.
    const struct {
        const char* name;
        std::deque<ScriptedEncode> encodes;
        std::deque<std::variant<double, std::exception_ptr>> durations;
        E thrown;
        QString detail;
        int encodesRun;
    } cases[] = {
        {"the preset encode fails", {ffmpegFailure()}, {}, E::exportFailed("Invalid argument"),
         "stage=pass1 size=<=25MB reason=export_failed domain=FFmpeg code=-22", 1},
        {"no duration, not even of the output", {qint64(kOver)}, {0.0, std::make_exception_ptr(std::runtime_error("x"))},
         E::durationUnreadable(kSmallLimit),
         "stage=pass1 size=<=25MB reason=duration_unreadable domain=SessionVideoCompressionError code=-4", 1},
        {"a duration that is not a number", {qint64(kOver)}, {std::numeric_limits<double>::quiet_NaN()},
         E::durationUnreadable(kSmallLimit),
         "stage=pass1 size=<=25MB reason=duration_unreadable domain=SessionVideoCompressionError code=-4", 1},
        {"too long for the floor bitrate", {qint64(kOver)}, {3600.0}, E::tooLong(kSmallLimit),
         "stage=pass1 size=<=25MB reason=below_floor domain=SessionVideoCompressionError code=-3", 1},
        {"a capped encode fails", {qint64(kOver), ffmpegFailure()}, {}, E::exportFailed("Invalid argument"),
         "stage=pass2 size=<=25MB reason=export_failed domain=FFmpeg code=-22", 2},
        {"an empty capped output keeps the smallest size", {qint64(3 * kSmallLimit), qint64(0)}, {},
         E::stillTooLarge(sourceSize, kSmallLimit),
         "stage=pass2 size=<=25MB reason=still_too_large domain=SessionVideoCompressionError code=-1", 2},
        {"the second bitrate would fall under the floor", {qint64(kOver), qint64(10 * kSmallLimit)}, {},
         E::stillTooLarge(kOver, kSmallLimit),
         "stage=pass2 size=<=25MB reason=still_too_large domain=SessionVideoCompressionError code=-1", 2},
        {"the third output is still too large", {qint64(3 * kSmallLimit), qint64(140'000), qint64(110'000)}, {},
         E::stillTooLarge(kSmallLimit + 500, kSmallLimit),
         "stage=pass2 size=<=25MB reason=still_too_large domain=SessionVideoCompressionError code=-1", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedVideoSteps script;
        script.encodes = c.encodes;
        script.durations = c.durations;
        try {
            run(script);
            ADD_FAILURE() << "no error";
        } catch (const SessionVideoCompressionError& e) {
            EXPECT_EQ(e, c.thrown);
        }
        ASSERT_EQ(script.reports.size(), 1);
        // The line carries a size class, not the byte count: 100,500 bytes read as <=25MB. Domain
        // and code are FFmpeg's for an encoder error and the compressor's own for its other cases.
        EXPECT_EQ(script.reports.front().detailLine(), c.detail);
        EXPECT_EQ(script.reports.front().kind, "video_compress_error");
        EXPECT_EQ(script.calls.count("preset") + script.calls.count("capped"), c.encodesRun);
    }
}

// The source's reading throws and the preset output answers 2.0. That 2 in the expected bitrate
// shows that the output's duration was used, not the script's default of 1.0.
TEST_F(VideoCompressorRun, ASourceWithoutDurationIsMeasuredOnThePresetOutput)
{
    ScriptedVideoSteps script;
    script.encodes = {qint64(kOver), qint64(80'000)};
    script.durations = {std::make_exception_ptr(std::runtime_error("no duration")), 2.0};
    EXPECT_EQ(run(script).data.size(), 80'000);
    EXPECT_EQ(script.calls, (QStringList{"preset", "duration(source)", "duration(output)", "capped"}));
    EXPECT_EQ(script.bitrates, QList<qint64>{SessionVideoCappedExport::bitrate(kSmallLimit, 2, true)});
}

// Cancellation arrives in two ways. The flag rises after a preset output that is one byte too
// large, and the missing duration call shows that the run looks at the flag before going on. In
// the second run the capped step throws CancelledError itself, which must pass through and not
// become exportFailed.
TEST_F(VideoCompressorRun, CancellingEndsTheRunWithoutAReportOrAnOutput)
{
    ScriptedVideoSteps byFlag;
    byFlag.encodes = {qint64(kOver)};
    byFlag.cancelAfterFirst = std::make_shared<std::atomic_bool>(false);
    EXPECT_THROW(run(byFlag, byFlag.cancelAfterFirst), CancelledError);
    EXPECT_EQ(byFlag.calls, QStringList{"preset"});

    ScriptedVideoSteps byStep;
    byStep.encodes = {qint64(kOver), std::make_exception_ptr(CancelledError())};
    EXPECT_THROW(run(byStep), CancelledError);
    // That no output is left is checked in TearDown, which expects the work folder to be empty.
    for (const ScriptedVideoSteps* s : {&byFlag, &byStep}) EXPECT_TRUE(s->reports.isEmpty());
}

TEST_F(VideoCompressorRun, OnlyMoviesOverTheLimitAreReencoded)
{
    // No encode is scripted, so a step that ran anyway would fail in write().
    ScriptedVideoSteps script;
    // A file over the limit that is no movie goes as the plain file it is.
    const QString notes = QFileInfo(source).absolutePath() + "/notes.txt";
    // The copy has the same bytes as holiday.mov, so it is the file name that makes it no movie.
    QFile::copy(source, notes);
    // input() hands over a plain file even above the limit; results() is where such a file is
    // refused as too large, as huge.log shows in the next test.
    const SessionAttachmentInput plain = SessionVideoCompressor::input(notes, kSmallLimit, script.steps());
    EXPECT_EQ(plain.data.size(), kSmallLimit + 500);
    EXPECT_EQ(plain.name, QStringLiteral("notes.txt"));
    // A movie of exactly the limit goes as it is.
    const QString exact = QFileInfo(source).absolutePath() + "/exact.mp4";
    {
        QFile file(exact);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kSmallLimit, 'e'));
    }
    const SessionAttachmentInput input = SessionVideoCompressor::input(exact, kSmallLimit, script.steps());
    EXPECT_EQ(input.data.size(), kSmallLimit);
    EXPECT_EQ(input.name, QStringLiteral("exact.mp4"));
    EXPECT_TRUE(script.calls.isEmpty());
}

// One script serves the whole list, so its two encodes also prove the order: the first goes to
// trip.mov, the second to broken.mov, and the other four paths must take none.
TEST_F(VideoCompressorRun, ChosenFilesGiveOneResultEachInOrderAndAFailureStopsOnlyItsOwn)
{
    const QString folder = QFileInfo(source).absolutePath();
    // Sparse files over the chat limit: nothing is written but their length.
    const auto sized = [&](const QString& name, qint64 bytes) {
        QFile file(folder + "/" + name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(bytes));
        return file.fileName();
    };
    const qint64 over = SessionAttachmentLimits::chatBytes + 1;
    const QStringList paths = {sized("notes.txt", 12),        sized("trip.mov", over),    folder + "/gone.png",
                               sized("huge.log", over),        sized("broken.mov", over),  sized("exact.mp4", SessionAttachmentLimits::chatBytes)};
    ScriptedVideoSteps script;
    script.encodes = {qint64(2'000), ffmpegFailure()}; // trip.mov fits after the preset; broken.mov fails it
    const QList<SessionVideoCompressor::FileResult> results = SessionVideoCompressor::results(paths, script.steps());
    ASSERT_EQ(results.size(), paths.size());
    // Folds a result into one comparable string: the error's text for a failure, the word input
    // for a success.
    const auto text = [&](int i) {
        const auto* error = std::get_if<std::exception_ptr>(&results.at(i));
        return error ? SessionVideoCompressor::errorText(*error) : QStringLiteral("input");
    };
    const struct {
        const char* name;
        QString outcome;
        std::optional<QString> inputName;
        qint64 bytes;
    } expected[] = {
        {"a small file as it is", "input", QStringLiteral("notes.txt"), 12},
        {"a movie over the limit, shrunk", "input", QStringLiteral("trip.mp4"), 2'000},
        {"a file that is gone", QStringLiteral("“gone.png” is not a file."), std::nullopt, 0},
        {"no movie: too large as it is", QStringLiteral("Attachments must be 25 MB or smaller."), std::nullopt, 0},
        {"a movie whose encode fails", QStringLiteral("This video could not be compressed: Invalid argument"), std::nullopt, 0},
        {"a movie of exactly the limit, as it is", "input", QStringLiteral("exact.mp4"), SessionAttachmentLimits::chatBytes},
    };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(text(i), expected[i].outcome);
        if (const auto* input = std::get_if<SessionAttachmentInput>(&results.at(i))) {
            EXPECT_EQ(input->name, expected[i].inputName);
            EXPECT_EQ(input->data.size(), expected[i].bytes);
        }
    }
    EXPECT_EQ(script.calls, (QStringList{"preset", "preset"})) << "one file after another, each movie once";
    ASSERT_EQ(script.reports.size(), 1);
    EXPECT_EQ(script.reports.front().reason, "export_failed");
    EXPECT_TRUE(SessionVideoCompressor::results({}, script.steps()).isEmpty());

    // Once cancelled, a movie's run ends cancelled; the plain files still go.
    ScriptedVideoSteps cancelled;
    // Over the limit, so the run must go on after the preset and meets the raised flag. The movie
    // is listed first, so the flag is already up when notes.txt has its turn.
    cancelled.encodes = {qint64(over)};
    auto flag = std::make_shared<std::atomic_bool>(false);
    cancelled.cancelAfterFirst = flag;
    const QList<SessionVideoCompressor::FileResult> stopped =
        SessionVideoCompressor::results({paths[1], paths[0]}, cancelled.steps(), flag);
    ASSERT_EQ(stopped.size(), 2);
    ASSERT_TRUE(std::holds_alternative<std::exception_ptr>(stopped[0]));
    // The cancellation is stored as this file's result and does not leave results(), so a caller
    // tells it from a failure by its type.
    EXPECT_THROW(std::rethrow_exception(std::get<std::exception_ptr>(stopped[0])), CancelledError);
    EXPECT_TRUE(std::holds_alternative<SessionAttachmentInput>(stopped[1]));
    EXPECT_TRUE(cancelled.reports.isEmpty());
}

TEST_F(VideoCompressorRun, FFmpegShrinksASixtyMegabyteClipUnderTheLimit)
{
    const QString clip = QFileInfo(source).absolutePath() + "/long clip.mp4";
    QString error;
    ASSERT_TRUE(test::makeVideoClip(clip, {.bytes = 60 * 1'048'576, .seconds = 20}, &error)) << error.toStdString();
    // The generated clip may miss its target size a little, but it has to be well over the limit
    // or nothing would be re-encoded.
    ASSERT_GT(QFileInfo(clip).size(), 55 * 1'048'576);
    QList<SessionVideoCompressionFailureReport> reports;
    const SessionAttachmentInput input = SessionVideoCompressor::input(
        clip, SessionAttachmentLimits::chatBytes,
        SessionVideoCompressorSteps::defaults([&](const SessionVideoCompressionFailureReport& r) { reports.append(r); }));
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_GT(input.data.size(), 0);
    EXPECT_LE(input.data.size(), SessionAttachmentLimits::chatBytes);
    EXPECT_EQ(input.name, QStringLiteral("long clip.mp4"));
    const QString written = QFileInfo(source).absolutePath() + "/shrunk.mp4";
    {
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(input.data);
    }
    int width = 0, height = 0;
    // 590 frames over 20 seconds are 29.5 a second, so a clearly lower frame rate would show here.
    EXPECT_GE(test::decodeVideoFrames(written, &width, &height), 590);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_NEAR(VideoTranscoder::duration(written), 20.0, 0.2);
    EXPECT_TRUE(VideoTranscoder::hasAudioTrack(written));

    // An encode that is cancelled leaves no file behind.
    const QString cancelled = QFileInfo(source).absolutePath() + "/cancelled.mp4";
    auto flag = std::make_shared<std::atomic_bool>(true);
    EXPECT_THROW(VideoTranscoder::encode(clip, cancelled, VideoTranscoder::preset1280x720(), flag), CancelledError);
    EXPECT_FALSE(QFile::exists(cancelled));
    // A file that is no video fails with FFmpeg's own domain and code, and leaves nothing.
    try {
        // The source is no video container at all. The destination is the one of the cancelled
        // encode, so the same check of a leftover file applies again.
        VideoTranscoder::encode(source, cancelled, VideoTranscoder::capped(500'000));
        ADD_FAILURE() << "no error";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.domain(), "FFmpeg");
        EXPECT_LT(e.code(), 0);
    }
    EXPECT_FALSE(QFile::exists(cancelled));
}

TEST(VideoTranscoderModule, WithoutTheModuleEveryCallFailsWithTheReasonAndNothingIsWritten)
{
    // The module is loaded once per process: this needs a process of its own
    // (CTest runs each test alone).
    if (VideoTranscoder::moduleLoaded()) GTEST_SKIP() << "the module was loaded by an earlier test of this process";
    QTemporaryDir empty;
    // Has to come before the first call that needs the module, because it is loaded only once per
    // process.
    VideoTranscoder::setModuleFolder(empty.path());
    // Declared after the temporary folder, so it runs before that folder is deleted, on an early
    // return too, and later tests of this process find the real folder again.
    const auto restore = qScopeGuard([] { VideoTranscoder::setModuleFolder(QStringLiteral(TOLVANE_MEDIA_MODULE_DIR)); });
    const QString destination = empty.path() + "/out.mp4";
    try {
        VideoTranscoder::encode(empty.path() + "/in.mp4", destination, VideoTranscoder::preset1280x720());
        ADD_FAILURE() << "no error";
    } catch (const MediaError& e) {
        EXPECT_EQ(e.domain(), "FFmpeg");
        EXPECT_LT(e.code(), 0);
        // in.mp4 does not exist either, so this text shows that the missing module is reported
        // ahead of the missing input.
        EXPECT_TRUE(e.errorDescription().startsWith("the video tools are not installed")) << e.errorDescription().toStdString();
    }
    EXPECT_THROW(VideoTranscoder::duration(destination), MediaError);
    EXPECT_TRUE(VideoTranscoder::hasAudioTrack(destination)); // budget for audio when unsure
    EXPECT_FALSE(VideoTranscoder::moduleLoaded());
    EXPECT_FALSE(QFile::exists(destination));
}
