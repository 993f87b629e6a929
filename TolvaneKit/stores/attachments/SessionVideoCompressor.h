#pragma once
// Shrinks a video the owner picked until it fits the chat limit, on this
// computer: a movie over the limit goes through at most three encodes (the
// 1280 × 720 preset, then up to two encodes at a capped bitrate); anything
// else is a plain file input. Each run works in its own UUID folder inside
// "CompressedVideos" of the application's temporary folder, which is removed
// whatever the outcome. Every failure is reported once (a
// `SessionVideoCompressionFailureReport`) and thrown as a
// `SessionVideoCompressionError`; cancellation throws `CancelledError` and
// reports nothing. Synchronous: call it on a worker thread.

#include "TolvaneKit/models/attachments/SessionVideoCompression.h"
#include "TolvaneKit/networking/SessionAttachmentUpload.h"
#include "TolvaneKit/stores/attachments/VideoTranscoder.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <variant>

namespace tolvane {

struct SessionVideoCompressorSteps {
    /// The preset encode: source, destination.
    std::function<void(const QString&, const QString&, const VideoCancelFlag&)> exporter;
    /// A capped encode: source, video bitrate, destination.
    std::function<void(const QString&, qint64, const QString&, const VideoCancelFlag&)> capped;
    /// Seconds of a file; may throw.
    std::function<double(const QString&)> duration;
    /// Receives each failure report, from the compressing thread.
    std::function<void(const SessionVideoCompressionFailureReport&)> reportFailure;

    /// FFmpeg's encodes and measurements, with `reportFailure` as given.
    static SessionVideoCompressorSteps defaults(std::function<void(const SessionVideoCompressionFailureReport&)> reportFailure);
};

namespace SessionVideoCompressor {

/// The input of the file at `path`: shrunk when it is a movie over `limit`
/// bytes, else `SessionAttachmentInput::file`.
SessionAttachmentInput input(const QString& path, qint64 limit, const SessionVideoCompressorSteps& steps,
                             const VideoCancelFlag& cancel = nullptr);
/// The shrinking run itself for a movie of `sourceBytes` bytes.
SessionAttachmentInput compress(const QString& path, qint64 sourceBytes, qint64 limit,
                                const SessionVideoCompressorSteps& steps, const VideoCancelFlag& cancel = nullptr);
/// Whether a file's content is a movie (by its content, else its name).
bool isMovie(const QString& path);

/// One file's input, or the error that stopped it.
using FileResult = std::variant<SessionAttachmentInput, std::exception_ptr>;
/// The files the owner chose, one after another, each as `input` with the
/// chat limit: one result per path in the given order; a failure is that
/// file's result and the others go on. Once `cancel` is set, the encode
/// running stops (leaving nothing behind) and its file ends cancelled.
QList<FileResult> results(const QStringList& paths, const SessionVideoCompressorSteps& steps,
                          const VideoCancelFlag& cancel = nullptr);
/// The owner's text of a failure (an input, file or compression error's
/// own text, else the error's message).
QString errorText(const std::exception_ptr& error);

} // namespace SessionVideoCompressor

} // namespace tolvane
