#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtGui/QImageReader>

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
    if (id.isEmpty() || image.isNull()) return;
    attachmentThumbnailTable().insert(id, image);
}

void AttachmentThumbnails::reset()
{
    attachmentThumbnailTable().clear();
}

QImage AttachmentThumbnails::decode(const QByteArray& bytes, int limit)
{
    if (bytes.isEmpty() || bytes.size() > 25 * 1024 * 1024) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > limit || size.height() > limit))
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > limit || image.height() > limit))
        image = image.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QFuture<QImage> AttachmentThumbnails::decodeAsync(QByteArray bytes, int limit)
{
    return QtConcurrent::run([bytes = std::move(bytes), limit] { return decode(bytes, limit); });
}

} // namespace tolvane
