/*
 * Keeps decoded images in one table for the process and turns upload bytes into such images.
 * Callers look up an id first, decode on a miss, then store the result themselves, because
 * decoding never touches the table.
 */
#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"

#include "TolvaneKit/views/attachments/SessionAttachmentImageDecoder.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QHash>

namespace tolvane {

namespace {

QHash<QString, QImage>& attachmentThumbnailTable()
{
    static QHash<QString, QImage> table;
    return table;
}

} // namespace

std::optional<QImage> AttachmentThumbnails::thumbnail(const QString& id)
{
    const auto it = attachmentThumbnailTable().constFind(id);
    if (it == attachmentThumbnailTable().constEnd()) return std::nullopt;
    return *it;
}

void AttachmentThumbnails::store(const QString& id, const QImage& image)
{
    // Null images are refused, so a hit in `thumbnail` is always a drawable picture.
    if (id.isEmpty() || image.isNull()) return;
    attachmentThumbnailTable().insert(id, image);
}

void AttachmentThumbnails::reset()
{
    attachmentThumbnailTable().clear();
}

QImage AttachmentThumbnails::decode(const QByteArray& bytes, int limit)
{
    try {
        return SessionAttachmentImageDecoder::decode(bytes, limit);
    } catch (const SessionAttachmentImageDecodeError&) {
        return {};
    }
}

QFuture<QImage> AttachmentThumbnails::decodeAsync(QByteArray bytes, int limit)
{
    // The job owns its bytes, so the caller may go away while it runs.
    return QtConcurrent::run([bytes = std::move(bytes), limit] { return decode(bytes, limit); });
}

} // namespace tolvane
