/*
 * Tests the rules around shrinking a video to the attachment limit, without compressing one. A
 * media error, possibly nested, is searched for an interruption, mapped to a compression error,
 * and reduced to a domain and code that can go into a one-line report. The rest is arithmetic:
 * limit and duration give a video bitrate, and that bitrate decides the audio rate and the longest
 * frame side. Many of the numbers sit right at a threshold, so a changed comparison shows up as a
 * failed row.
 */
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/models/attachments/SessionVideoCompression.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// 25 × 1024 × 1024, which the texts call 25 MB.
constexpr qint64 kVideoLimit = 26'214'400;

// Returns a shared pointer so that one error can be hung below another through underlying or
// multiple.
std::shared_ptr<MediaError> mediaError(const QString& domain, qint64 code)
{
    return std::make_shared<MediaError>(domain, code, QStringLiteral("media failure ") + QString::number(code));
}

} // namespace

TEST(SessionVideoCompressionError, TextsReasonNamesAndCodes)
{
    using E = SessionVideoCompressionError;
    // Sizes are shown in units of 1,048,576 bytes: 27,000,000 is about 25.7 of them and reads as
    // 26 MB. Four errors report their own domain with codes -1 to -4; an interruption reports the
    // media domain and -11847 instead.
    const struct {
        const char* name;
        E error;
        QString text;
        QString reason;
        VideoFailureCode code;
    } cases[] = {
        {"still too large", E::stillTooLarge(27'000'000, kVideoLimit),
         "This video is 26 MB after compressing. The limit is 25 MB.", "still_too_large",
         {"SessionVideoCompressionError", -1}},
        {"too long", E::tooLong(kVideoLimit),
         "This video is too long to send. Videos up to about 16 minutes fit the 25 MB limit. Trim it and try again.",
         "below_floor", {"SessionVideoCompressionError", -3}},
        {"duration unreadable", E::durationUnreadable(kVideoLimit),
         "Tolvane could not read this video's length, so it could not shrink it under 25 MB.", "duration_unreadable",
         {"SessionVideoCompressionError", -4}},
        {"export failed", E::exportFailed("export did not finish"),
         "This video could not be compressed: export did not finish", "export_failed",
         {"SessionVideoCompressionError", -2}},
        {"interrupted", E::interrupted(),
         "Video compression stopped because Tolvane left the screen. Attach the video again and keep Tolvane open.",
         "interrupted", {"AVFoundationErrorDomain", -11847}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_EQ(c.error.reasonName(), c.reason);
        EXPECT_EQ(SessionVideoCompressionRules::failureCode(c.error), c.code);
        // Mapping a compression error keeps it as it is (no second prefix).
        EXPECT_EQ(SessionVideoCompressionRules::mapError(c.error), c.error);
    }
    // Equality takes in the kind as well as the values: the last pair holds the same number under
    // two kinds and still differs.
    EXPECT_EQ(E::stillTooLarge(1, 2), E::stillTooLarge(1, 2));
    EXPECT_FALSE(E::stillTooLarge(1, 2) == E::stillTooLarge(1, 3));
    EXPECT_FALSE(E::exportFailed("a") == E::exportFailed("b"));
    EXPECT_FALSE(E::tooLong(1) == E::durationUnreadable(1));
}

TEST(SessionVideoCompressionRules, InterruptionsAreFoundWithinTwelveErrorsOfTheChain)
{
    using E = SessionVideoCompressionError;
    const auto wrap = [](std::shared_ptr<MediaError> inner) {
        auto outer = mediaError(MediaError::ffmpegDomain, -5);
        outer->underlying = std::move(inner);
        return outer;
    };
    // depth counts the innermost error too, so the loop starts at 1: depth 12 puts 11 wrappers
    // around last, which makes it the twelfth error, and depth 13 puts it one step out of reach.
    const auto chainOf = [&](int depth, std::shared_ptr<MediaError> last) {
        std::shared_ptr<MediaError> error = std::move(last);
        for (int i = 1; i < depth; ++i) error = wrap(error);
        return error;
    };
    // The interruption comes second in the list, so a search that looked at the first entry alone
    // would miss it.
    auto multiple = mediaError(MediaError::ffmpegDomain, -22);
    multiple->multiple = {mediaError(MediaError::ffmpegDomain, -1), mediaError(MediaError::statusDomain, -12903)};
    const struct {
        const char* name;
        std::shared_ptr<MediaError> error;
        bool interrupted;
        VideoFailureCode code;
    } cases[] = {
        {"media services reset underneath", wrap(mediaError(MediaError::mediaDomain, -11819)), true,
         {"AVFoundationErrorDomain", -11819}},
        {"status -12903 in a list", multiple, true, {"NSOSStatusErrorDomain", -12903}},
        {"another media code", mediaError(MediaError::mediaDomain, -11800), false, {"AVFoundationErrorDomain", -11800}},
        {"an FFmpeg failure", mediaError(MediaError::ffmpegDomain, -1094995529), false, {"FFmpeg", -1094995529}},
        {"the twelfth error", chainOf(12, mediaError(MediaError::mediaDomain, -11847)), true,
         {"AVFoundationErrorDomain", -11847}},
        {"the thirteenth error", chainOf(13, mediaError(MediaError::mediaDomain, -11847)), false, {"FFmpeg", -5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionVideoCompressionRules::isInterrupted(*c.error), c.interrupted);
        const E mapped = SessionVideoCompressionRules::mapError(*c.error);
        EXPECT_EQ(mapped.kind(), c.interrupted ? E::Case::interrupted : E::Case::exportFailed);
        if (!c.interrupted) {
            EXPECT_EQ(mapped.reason(), c.error->errorDescription());
        }
        // An interruption gives the code of the nested error that matched; otherwise the outermost
        // error counts, which is why the chain of 13 reports -5 from its wrapper.
        EXPECT_EQ(SessionVideoCompressionRules::failureCode(*c.error), c.code);
    }
    // With no error at hand the given text becomes the reason; for a C++ exception it is the text
    // of what().
    const E fallback = SessionVideoCompressionRules::mapError(nullptr, "export did not finish");
    EXPECT_EQ(fallback, E::exportFailed("export did not finish"));
    EXPECT_EQ(SessionVideoCompressionRules::mapError(std::make_exception_ptr(std::runtime_error("disk full"))),
              E::exportFailed("disk full"));
}

TEST(SessionVideoCappedExport, BitrateBudgetsAndFrameSizes)
{
    using namespace SessionVideoCappedExport;
    // 26,214,400 × 8 × 0.85 is 178,257,920 bits; over 60 seconds that is 2,970,965 after dropping
    // the fraction, and audio takes 128,000 off.
    EXPECT_EQ(bitrate(kVideoLimit, 60, false), 2'970'965);
    EXPECT_EQ(bitrate(kVideoLimit, 60, true), 2'842'965);
    // A duration under one second is counted as one second.
    EXPECT_EQ(bitrate(kVideoLimit, 0.25, false), bitrate(kVideoLimit, 1, false));
    // With audio, by the total bits per second (limit × 8 × 0.85 over one second).
    const struct {
        qint64 limit;
        qint64 video;
    } withAudio[] = {
        {156'470, 999'996},   // total 1,063,996
        {165'882, 999'999},   // total 1,127,997
        {165'883, 1'000'004}, // total 1,128,004: 128,000 for the audio
        {10'000, 4'000},      // total 68,000
    };
    for (const auto& c : withAudio) {
        SCOPED_TRACE(c.limit);
        const qint64 video = bitrate(c.limit, 1, true);
        EXPECT_EQ(video, c.video);
        EXPECT_LE(video + audioBitrate(video), qint64(double(c.limit) * 8 * 0.85));
    }
    EXPECT_EQ(audioBitrate(999'999), 64'000);
    EXPECT_EQ(audioBitrate(1'000'000), 128'000);

    const struct {
        qint64 bitrate;
        int side;
    } sides[] = {{299'999, 640}, {300'000, 960}, {599'999, 960}, {600'000, 1280}};
    for (const auto& c : sides) EXPECT_EQ(maxLongSide(c.bitrate), c.side) << c.bitrate;

    // Larger frames shrink with their proportions kept, smaller ones are not stretched, and odd
    // sides go up to the next even number: 641 by 479 gives 642 by 480. An empty frame still comes
    // out as 2 by 2.
    const struct {
        QSize size;
        int limit;
        QSize fitted;
    } frames[] = {
        {{1920, 1080}, 1280, {1280, 720}}, {{1080, 1920}, 960, {540, 960}}, {{641, 479}, 1280, {642, 480}},
        {{0, 0}, 1280, {2, 2}},            {{1279, 1}, 1280, {1280, 2}},   {{3840, 2160}, 640, {640, 360}},
    };
    for (const auto& c : frames) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        EXPECT_EQ(fitted(c.size, c.limit), c.fitted);
    }
}

TEST(SessionVideoCompressionFailureReport, DetailLinesAndSizeBuckets)
{
    // Each upper edge belongs to the lower bucket: 52,428,800 is exactly 50 × 1,048,576 and stays
    // in 25-50MB, while one byte more moves on. A negative size lands in the smallest.
    const struct {
        qint64 bytes;
        const char* bucket;
    } buckets[] = {
        {-5, "<=25MB"},           {26'214'400, "<=25MB"},     {26'214'401, "25-50MB"},  {52'428'800, "25-50MB"},
        {52'428'801, "50-100MB"}, {104'857'600, "50-100MB"}, {104'857'601, "100-250MB"}, {262'144'000, "100-250MB"},
        {262'144'001, ">250MB"},
    };
    for (const auto& c : buckets) EXPECT_EQ(SessionVideoCompressionReports::sizeBucket(c.bytes), c.bucket) << c.bytes;

    const auto thrown = SessionVideoCompressionError::exportFailed("Invalid data found when processing input");
    const MediaError cause(MediaError::ffmpegDomain, -1094995529, "Invalid data found when processing input");
    // The reason comes from the thrown error, the domain and code from the cause. 41,943,040 bytes
    // are 40 × 1,048,576, hence 25-50MB.
    const auto report =
        SessionVideoCompressionFailureReport::make(SessionVideoCompressionStage::pass2, 41'943'040, thrown, cause);
    EXPECT_EQ(report.kind, "video_compress_error");
    EXPECT_EQ(report.detailLine(), "stage=pass2 size=25-50MB reason=export_failed domain=FFmpeg code=-1094995529");
    const auto verdict = SessionVideoCompressionError::tooLong(kVideoLimit);
    EXPECT_EQ(SessionVideoCompressionFailureReport::make(SessionVideoCompressionStage::pass1, 0, verdict, verdict).detailLine(),
              "stage=pass1 size=<=25MB reason=below_floor domain=SessionVideoCompressionError code=-3");
    // Even an unfilled report prints every key, with pass1 as the default stage.
    SessionVideoCompressionFailureReport blank;
    EXPECT_EQ(blank.detailLine(), "stage=pass1 size= reason= domain= code=0");
}
