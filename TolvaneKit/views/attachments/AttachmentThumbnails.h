#pragma once
// Decoded thumbnails of attachments, shared by every chip and preview of the
// process and keyed by the upload's (local preview) id, so a chip made anew
// finds its thumbnail without decoding again. Decoding reads at most 480
// pixels on the long side and runs off the main thread. Main thread for the
// table.

#include "TolvaneKit/views/attachments/SessionAttachmentImageDecoder.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace tolvane::AttachmentThumbnails {

inline constexpr int maxPixels = SessionAttachmentImageDecoder::thumbnailPixels;

std::optional<QImage> thumbnail(const QString& id);
void store(const QString& id, const QImage& image);
/// Empties the table (tests).
void reset();
/// `SessionAttachmentImageDecoder::decode`, with a null image for its
/// failures (empty, over 25 MiB, not an image). Any thread.
QImage decode(const QByteArray& bytes, int maxPixels = AttachmentThumbnails::maxPixels);
/// `decode` on the thread pool.
QFuture<QImage> decodeAsync(QByteArray bytes, int maxPixels = AttachmentThumbnails::maxPixels);

} // namespace tolvane::AttachmentThumbnails
