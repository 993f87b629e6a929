/*
 * Turns picked file bytes into an image of bounded size, and a framed part of that image into a
 * PNG data address. decode() judges the byte count and the header first and then has the reader
 * scale while it loads; cropSquare() computes the frame that croppedDataURL() cuts, scales and
 * encodes. The coroutine forms run the work on the thread pool, carry a failure across as an empty
 * optional and throw it anew where the caller awaits.
 */
#include "TolvaneKit/views/account/AvatarImageDecoder.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tolvane {

const QString& AvatarCropError::description() const
{
    // Static because a reference is returned: callers take the text from a temporary error object,
    // and the string has to outlive it.
    static const QString unreadable = QStringLiteral("Could not read that photo.");
    static const QString uncropped = QStringLiteral("This image could not be cropped. Choose another image.");
    return m_kind == Case::invalidImage ? unreadable : uncropped;
}

const char* AvatarCropError::what() const noexcept
{
    return m_kind == Case::invalidImage ? "Could not read that photo." : "This image could not be cropped.";
}

namespace AvatarImageDecoder {

QImage decode(const QByteArray& bytes, int limit)
{
    const AvatarCropError invalid(AvatarCropError::Case::invalidImage);
    if (bytes.isEmpty() || bytes.size() > maxFileBytes || limit <= 0) throw invalid;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (!source.isValid() || source.isEmpty()) throw invalid;
    // Widened before multiplying: 50000 × 50000 is 2.5 billion, which overflows an int.
    if (qint64(source.width()) * source.height() > maxSourcePixels) throw invalid;
    const int longer = std::max(source.width(), source.height());
    if (longer > limit) {
        // One scale for both sides keeps the proportions: 4032 × 3024 at limit 1024 becomes 1024 ×
        // 768. The floor of 1 matters for thin pictures: 5000 × 1 would otherwise round to a
        // height of 0.
        const double scale = double(limit) / longer;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(source.width() * scale))),
                                   std::max(1, int(std::lround(source.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) throw invalid;
    return image;
}

QCoro::Task<QImage> decodeAsync(QByteArray bytes, int limit)
{
    // The pool's thread hands back no exception of ours: an empty answer is the failure.
    QFuture<std::optional<QImage>> future = QtConcurrent::run([bytes, limit]() -> std::optional<QImage> {
        try {
            return decode(bytes, limit);
        } catch (const AvatarCropError&) {
            return std::nullopt;
        }
    });
    std::optional<QImage> image = co_await future;
    if (!image) throw AvatarCropError(AvatarCropError::Case::invalidImage);
    co_return std::move(*image);
}

// The side never exceeds either dimension, so the square stays inside the picture. For 1000 × 600
// at zoom 2, h 0.5 and v 0, the side is 300 and the square starts at (350, 0). At zoom 1 the same
// picture has no vertical room, so v has no effect.
QRectF cropSquare(QSize picture, double zoom, double horizontal, double vertical)
{
    const double z = std::clamp(zoom, 1.0, 4.0);
    const double h = std::clamp(horizontal, 0.0, 1.0);
    const double v = std::clamp(vertical, 0.0, 1.0);
    const double side = std::min(picture.width(), picture.height()) / z;
    return QRectF((picture.width() - side) * h, (picture.height() - side) * v, side, side);
}

QString croppedDataURL(const QImage& picture, QRectF square)
{
    const AvatarCropError failed(AvatarCropError::Case::cropFailed);
    // Grows the square outward to whole pixels, and the intersection drops what rounding pushes
    // past the edge. From x 350.5 with side 300 the cut runs from 350 to 651, 301 pixels wide.
    const QRect cut = square.toAlignedRect().intersected(picture.rect());
    if (picture.isNull() || cut.isEmpty()) throw failed;
    const QImage part = picture.copy(cut);
    if (part.isNull()) throw failed;
    QImage avatar(avatarSide, avatarSide, QImage::Format_ARGB32_Premultiplied);
    if (avatar.isNull()) throw failed;
    // A new QImage holds undefined pixels, which a translucent picture drawn over them would let
    // through.
    avatar.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the writer reads the image.
        QPainter painter(&avatar);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, avatarSide, avatarSide), part);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly)) throw failed;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(avatar) || png.isEmpty()) throw failed;
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QCoro::Task<QString> croppedDataURLAsync(QImage picture, QRectF square)
{
    QFuture<std::optional<QString>> future = QtConcurrent::run([picture, square]() -> std::optional<QString> {
        try {
            return croppedDataURL(picture, square);
        } catch (const AvatarCropError&) {
            return std::nullopt;
        }
    });
    std::optional<QString> url = co_await future;
    if (!url) throw AvatarCropError(AvatarCropError::Case::cropFailed);
    co_return std::move(*url);
}

} // namespace AvatarImageDecoder

} // namespace tolvane
