#pragma once
// The one decoder that turns attachment bytes into a bounded picture: the
// long side at most `maxPixels` (480 for chips and message previews, 4096 for
// the full preview), never enlarged, upright as the image's orientation
// says. Only the bounded image is kept. Pure; any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <stdexcept>

namespace tolvane {

/// Bytes that give no picture.
class SessionAttachmentImageDecodeError : public std::runtime_error {
public:
    /// `tooLarge`: empty or more than 26,214,400 bytes; `corrupt`: not a readable image.
    enum class Code { tooLarge, corrupt };
    explicit SessionAttachmentImageDecodeError(Code code);
    Code code() const { return m_code; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    Code m_code;
};

namespace SessionAttachmentImageDecoder {

inline constexpr int thumbnailPixels = 480;
inline constexpr int quickPreviewPixels = 4096;

/// Throws SessionAttachmentImageDecodeError.
QImage decode(const QByteArray& bytes, int maxPixels);

} // namespace SessionAttachmentImageDecoder

} // namespace tolvane
