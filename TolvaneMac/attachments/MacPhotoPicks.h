#pragma once
// Photos and videos picked from the desktop's file dialog turned into
// attachment inputs, one result per item.
//
// - A photo keeps its bytes; its name is the file's, its type the image's
//   own ("application/octet-stream" when unknown); bytes that are no
//   readable image fail. HEIC and HEIF are kept as they are (this build has
//   no HEIF decoder to convert them). The kind is screenshot for a file named
//   like a screenshot, else photo.
// - A video keeps its bytes; one over 25 MiB fails, as it cannot be shrunk
//   on this computer yet.

#include "TolvaneMac/attachments/AttachmentResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

namespace PhotoAttachmentNaming {
/// Throws `std::runtime_error` with the owner's text for unreadable bytes,
/// or `SessionAttachmentInputError`.
SessionAttachmentInput input(const QByteArray& data, const std::optional<QString>& fileName);
} // namespace PhotoAttachmentNaming

namespace PickedVideoFile {
/// The type of a file is a video type.
bool isVideo(const QString& mimeType);
} // namespace PickedVideoFile

namespace MacPhotoPicks {
/// The dialog filter of images and videos.
QString dialogFilter();
/// One picked file as a result: read off the main thread, then named.
QCoro::Task<AttachmentResult> load(QString path);
/// The same for bytes already read (`readError` set when reading failed).
AttachmentResult resultOf(const QString& path, const QByteArray& data, const std::optional<QString>& readError,
                          qint64 size);
} // namespace MacPhotoPicks

} // namespace tolvane
