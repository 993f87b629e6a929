/*
 * Turns picked files into attachment inputs, re-encoding a movie larger than the given limit and
 * passing anything else on as a plain file. The encodes, the length measurement and the failure
 * reports go through replaceable functions. A run encodes at a preset, then at a bitrate worked
 * out from the length and the limit, then once more at a bitrate corrected by the size it really
 * got, stopping at the first result that fits. That result is read into memory before the run's
 * folder is deleted. Cancellation is handed to the encodes and also checked between passes.
 */
#include "TolvaneKit/stores/attachments/SessionVideoCompressor.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"
#include "TolvaneKit/models/attachments/PickedVideoFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

#include <cmath>

namespace tolvane {

namespace {

using Stage = SessionVideoCompressionStage;

/// Removes a run's work folder on every way out.
struct VideoWorkFolder {
    QString path;
    ~VideoWorkFolder()
    {
        // QDir takes an empty path as the current directory, so without this test an empty path
        // would delete that.
        if (!path.isEmpty()) QDir(path).removeRecursively();
    }
};

void videoCancelCheck(const VideoCancelFlag& cancel)
{
    if (cancel && cancel->load()) throw CancelledError();
}

// A missing output and an empty one both give 0, which callers read as "the encode produced
// nothing".
qint64 videoOutputSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

// `compress` calls the two encodes and the duration function without testing them, so they must be
// set; `reportFailure` alone may be empty.
SessionVideoCompressorSteps SessionVideoCompressorSteps::defaults(
    std::function<void(const SessionVideoCompressionFailureReport&)> reportFailure)
{
    SessionVideoCompressorSteps steps;
    steps.exporter = [](const QString& source, const QString& destination, const VideoCancelFlag& cancel) {
        VideoTranscoder::encode(source, destination, VideoTranscoder::preset1280x720(), cancel);
    };
    steps.capped = [](const QString& source, qint64 bitrate, const QString& destination, const VideoCancelFlag& cancel) {
        VideoTranscoder::encode(source, destination, VideoTranscoder::capped(bitrate), cancel);
    };
    steps.duration = [](const QString& path) { return VideoTranscoder::duration(path); };
    steps.reportFailure = std::move(reportFailure);
    return steps;
}

bool SessionVideoCompressor::isMovie(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return type.isValid() && PickedVideoFile::isVideo({type.name()});
}

// A file of exactly `limit` bytes is not compressed. The size is tested first, so content
// detection runs just for files over the limit; a path that is no file counts as 0 bytes and takes
// the plain route.
SessionAttachmentInput SessionVideoCompressor::input(const QString& path, qint64 limit, const SessionVideoCompressorSteps& steps,
                                                     const VideoCancelFlag& cancel)
{
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size > limit && isMovie(path)) return compress(path, size, limit, steps, cancel);
    return SessionAttachmentInput::file(path);
}

QList<SessionVideoCompressor::FileResult> SessionVideoCompressor::results(const QStringList& paths,
                                                                        const SessionVideoCompressorSteps& steps,
                                                                        const VideoCancelFlag& cancel)
{
    QList<FileResult> out;
    out.reserve(paths.size());
    // The loop does not test `cancel` itself: after cancellation the remaining paths are still
    // visited, so the result keeps one entry per path.
    for (const QString& path : paths) {
        try {
            out.append(input(path, SessionAttachmentLimits::chatBytes, steps, cancel));
        } catch (...) {
            out.append(std::current_exception());
        }
    }
    return out;
}

// `error` must not be null, as rethrowing a null pointer is undefined. The specific types come
// before std::exception so that their own text wins over `what()`.
QString SessionVideoCompressor::errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SessionAttachmentInputError& e) {
        return e.errorDescription();
    } catch (const SessionVideoCompressionError& e) {
        return e.errorDescription();
    } catch (const SessionAttachmentFileError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

SessionAttachmentInput SessionVideoCompressor::compress(const QString& path, qint64 sourceBytes, qint64 limit,
                                                        const SessionVideoCompressorSteps& steps, const VideoCancelFlag& cancel)
{
    const auto report = [&](Stage stage, const SessionVideoCompressionError& thrown, const std::exception& cause) {
        if (steps.reportFailure) steps.reportFailure(SessionVideoCompressionFailureReport::make(stage, sourceBytes, thrown, cause));
    };
    // Ends the run when no encode threw but the result is unusable; the error then serves as its
    // own cause. It throws, and the code after each call relies on that.
    const auto verdict = [&](Stage stage, const SessionVideoCompressionError& error) {
        report(stage, error, error);
        throw error;
    };
    // An encode step's failure: cancellation passes unreported, anything else is mapped and reported.
    const auto runEncode = [&](Stage stage, const std::function<void()>& step) {
        try {
            step();
        } catch (const CancelledError&) {
            throw CancelledError();
        } catch (const std::exception& e) {
            const SessionVideoCompressionError mapped = SessionVideoCompressionRules::mapError(e);
            report(stage, mapped, e);
            throw mapped;
        }
    };

    const std::optional<QString> folder = AttachmentTempFolders::makeUseFolder(AttachmentTempFolders::compressedVideos);
    if (!folder) throw SessionAttachmentFileError(QStringLiteral("The folder for compressed videos could not be made."));
    VideoWorkFolder work{*folder};
    const QString sourceName = QFileInfo(path).fileName();
    const qsizetype dot = sourceName.lastIndexOf(QLatin1Char('.'));
    // The last extension is replaced: "trip.day1.mov" becomes "trip.day1.mp4". A leading dot is no
    // extension, so ".mov" becomes ".mov.mp4".
    const QString name = (dot > 0 ? sourceName.left(dot) : sourceName) + QStringLiteral(".mp4");
    const QString output = *folder + QLatin1Char('/') + name;
    // Reads the whole file because `work` deletes the folder when `compress` returns; an input
    // that merely pointed at the path would lose its data.
    const auto accept = [&]() {
        QFile file(output);
        if (!file.open(QIODevice::ReadOnly)) throw SessionAttachmentFileError(file.errorString());
        return SessionAttachmentInput::make(file.readAll(), name, QStringLiteral("video/mp4"), std::nullopt);
    };
    const auto fits = [limit](qint64 size) { return size >= 1 && size <= limit; };

    runEncode(Stage::pass1, [&] { steps.exporter(path, output, cancel); });
    const qint64 size1 = videoOutputSize(output);
    if (fits(size1)) return accept();
    // Tracks the best size reached, for the error text. An empty output does not count: a source
    // of 300 with passes of 350 and 250 gives 300, then 250.
    qint64 smallest = size1 <= 0 ? sourceBytes : std::min(sourceBytes, size1);
    videoCancelCheck(cancel);

    double seconds = 0;
    bool readable = true;
    try {
        seconds = steps.duration(path);
        if (std::isnan(seconds)) readable = false;
    } catch (const std::exception&) {
        seconds = 0;
    }
    // A source length that throws or is not positive falls back to the first encode's length, but
    // NaN does not. The negated comparison below also catches a NaN read from that output.
    if (readable && !(seconds > 0)) {
        try {
            seconds = steps.duration(output);
        } catch (const std::exception&) {
            readable = false;
        }
    }
    if (!readable || !(seconds > 0)) verdict(Stage::pass1, SessionVideoCompressionError::durationUnreadable(limit));

    const bool hasAudio = VideoTranscoder::hasAudioTrack(path);
    const qint64 first = SessionVideoCappedExport::bitrate(limit, seconds, hasAudio);
    // A bitrate under the floor ends the run here, before time is spent on another encode.
    if (first < SessionVideoCappedExport::floorBitrate) verdict(Stage::pass1, SessionVideoCompressionError::tooLong(limit));

    // The old output goes only now because its length may have been needed above. Left in place,
    // it could pass for the result of an encode that wrote nothing.
    QFile::remove(output);
    runEncode(Stage::pass2, [&] { steps.capped(path, first, output, cancel); });
    const qint64 size2 = videoOutputSize(output);
    if (fits(size2)) return accept();
    if (size2 <= 0) verdict(Stage::pass2, SessionVideoCompressionError::stillTooLarge(smallest, limit));
    smallest = std::min(smallest, size2);
    // Scales the bitrate by how far the pass overshot, aiming at 80% of the limit. With a limit of
    // 100,000,000 bytes, a result of 160,000,000 and a first bitrate of 1,000,000, the next is
    // 500,000.
    const auto second = qint64(std::trunc(double(limit) * 0.8 / double(size2) * double(first)));
    if (second < SessionVideoCappedExport::floorBitrate || second >= first)
        verdict(Stage::pass2, SessionVideoCompressionError::stillTooLarge(smallest, limit));

    videoCancelCheck(cancel);
    QFile::remove(output);
    runEncode(Stage::pass2, [&] { steps.capped(path, second, output, cancel); });
    const qint64 size3 = videoOutputSize(output);
    if (fits(size3)) return accept();
    if (size3 >= 1) smallest = std::min(smallest, size3);
    verdict(Stage::pass2, SessionVideoCompressionError::stillTooLarge(smallest, limit));
    return {}; // not reached: verdict throws
}

} // namespace tolvane
