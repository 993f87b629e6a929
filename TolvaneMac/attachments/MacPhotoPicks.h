#pragma once
// Photos and videos picked from the desktop's file dialog turned into
// attachment inputs, one result per item.
//
// - A photo keeps its bytes and its type; a HEIC/HEIF photo is sent as a
//   JPEG (quality 90, upright) named "<stem>.jpg". The name follows
//   `PhotoAttachmentNaming::originalName` (generated names are dropped).
//   Its kind is screenshot when its EXIF user comment says "Screenshot",
//   else photo. Bytes that are no readable picture fail with their own text.
// - A video is copied into its own pick folder, shrunk under 25 MB when it
//   is larger (`SessionVideoCompressor`, failures reported through the given
//   reporter), read, and its copy removed whatever the outcome.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/attachments/SessionVideoCompression.h"
#include "TolvaneKit/stores/attachments/VideoTranscoder.h"
#include "TolvaneMac/attachments/AttachmentResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

struct SessionVideoCompressorSteps;

namespace PhotoAttachmentNaming {
/// Throws `std::runtime_error` with the owner's text for unreadable bytes or
/// a failed conversion, or `SessionAttachmentInputError`.
SessionAttachmentInput input(const QByteArray& data, const std::optional<QString>& fileName);
} // namespace PhotoAttachmentNaming

namespace MacPhotoPicks {
using VideoReporter = std::function<void(const SessionVideoCompressionFailureReport&)>;
/// The dialog filter of images and videos.
QString dialogFilter();
/// One picked file as a result, worked on off the main thread. Cancelling
/// `token` stops a video encode that runs (its partial output and the pick's
/// copy are removed); the result is then "The video was not attached.".
QCoro::Task<AttachmentResult> load(QString path, VideoReporter reporter = {},
                                   CancellationToken token = CancellationToken::none());
/// The same, synchronously on the calling thread, with the video steps given.
AttachmentResult resultOf(const QString& path, const SessionVideoCompressorSteps& steps,
                          const VideoCancelFlag& cancel = nullptr);
/// The result of a video whose shrinking was cancelled.
QString cancelledText();
} // namespace MacPhotoPicks

} // namespace tolvane
