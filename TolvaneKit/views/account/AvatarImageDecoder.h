#pragma once
// Reading a picked picture into an upright image of bounded size, and
// turning the framed square into the avatar's PNG data address.
//
// `decode`: a file over 20 MiB, bytes that are no image, or a picture past
// 64 million pixels (the decoding allocation bound) is "Could not read that
// photo." (`AvatarCropError::invalidImage`), decided from the header before
// any pixel is decoded. The recorded orientation is applied and the longer
// side is at most `maxSide` (a smaller picture keeps its size). Both
// operations are pure and may run on any thread; the `...Async` forms run
// them on the thread pool.

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <qcoro/qcorotask.h>

#include <exception>

namespace tolvane {

class AvatarCropError : public std::exception {
public:
    enum class Case { invalidImage, cropFailed };
    explicit AvatarCropError(Case kind) : m_kind(kind) {}
    Case kind() const { return m_kind; }
    /// "Could not read that photo." / "This image could not be cropped. Choose another image."
    const QString& description() const;
    const char* what() const noexcept override;

private:
    Case m_kind;
};

namespace AvatarImageDecoder {

inline constexpr int maxSide = 1024;
inline constexpr qint64 maxFileBytes = 20LL * 1024 * 1024;
inline constexpr qint64 maxSourcePixels = 64LL * 1024 * 1024;
inline constexpr int avatarSide = 256;

/// The upright picture, its longer side at most `limit`; throws `invalidImage`.
QImage decode(const QByteArray& bytes, int limit = maxSide);
QCoro::Task<QImage> decodeAsync(QByteArray bytes, int limit = maxSide);

/// The square kept of a W × H picture at `zoom` (1...4) and the two
/// positions (0...1): side min(W, H) / zoom, placed across (W - side) × h and
/// down (H - side) × v.
QRectF cropSquare(QSize picture, double zoom, double horizontal, double vertical);

/// The square cut out of `picture`, drawn into 256 × 256 ARGB32 premultiplied
/// pixels and written as PNG: "data:image/png;base64,..."; throws `cropFailed`.
QString croppedDataURL(const QImage& picture, QRectF square);
QCoro::Task<QString> croppedDataURLAsync(QImage picture, QRectF square);

} // namespace AvatarImageDecoder

} // namespace tolvane
