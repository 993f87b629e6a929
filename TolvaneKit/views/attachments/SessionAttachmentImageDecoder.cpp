/*
 * Decodes bytes into a QImage with both sides within a pixel bound, or throws a typed error. The
 * byte count is checked first, the reader is then asked for a reduced size, and the result is
 * measured once more.
 */
#include "TolvaneKit/views/attachments/SessionAttachmentImageDecoder.h"

#include "TolvaneKit/models/SessionAttachmentLimits.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>

#include <algorithm>

namespace tolvane {

SessionAttachmentImageDecodeError::SessionAttachmentImageDecodeError(Code code)
    : std::runtime_error(code == Code::tooLarge ? "The file is too large to be read."
                                                : "The file could not be read because it is not an image.")
    , m_code(code)
{
}

QImage SessionAttachmentImageDecoder::decode(const QByteArray& bytes, int maxPixels)
{
    using Error = SessionAttachmentImageDecodeError;
    if (bytes.isEmpty() || bytes.size() > SessionAttachmentLimits::chatBytes) throw Error(Error::Code::tooLarge);
    // Zero or a negative bound is treated as 1.
    const int bound = std::max(1, maxPixels);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Reading at the bounded size lets a decoder that can (JPEG) skip the full picture.
    const QSize stored = reader.size();
    // With a bound of 480, 4000 × 3000 is read as 480 × 360. For 10000 × 10 the height would round
    // down to 0, so it's raised to 1.
    if (stored.isValid() && (stored.width() > bound || stored.height() > bound))
        reader.setScaledSize(stored.scaled(bound, bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) throw Error(Error::Code::corrupt);
    // Catches formats whose size wasn't known before reading.
    if (image.width() > bound || image.height() > bound)
        image = image.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace tolvane
