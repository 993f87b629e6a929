#pragma once
// Decoded thumbnails of attachments, shared by every chip and preview of the
// process and keyed by the upload's (local preview) id, so a chip made anew
// finds its thumbnail without decoding again. Decoding reads at most 480
// pixels on the long side and runs off the main thread. Main thread for the
// table.

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace tolvane::AttachmentThumbnails {

inline constexpr int maxPixels = 480;

std::optional<QImage> thumbnail(const QString& id);
void store(const QString& id, const QImage& image);
/// Empties the table (tests).
void reset();
/// Decodes `bytes` at most `maxPixels` on the long side; a null image when
/// the bytes are not an image (or over 25 MiB). Any thread.
QImage decode(const QByteArray& bytes, int maxPixels = AttachmentThumbnails::maxPixels);
/// `decode` on the thread pool.
QFuture<QImage> decodeAsync(QByteArray bytes, int maxPixels = AttachmentThumbnails::maxPixels);

} // namespace tolvane::AttachmentThumbnails
