#pragma once
// What the picker reads from a picture file beyond Qt's image readers: HEIC
// and HEIF pictures (libheif; Qt reads none), the EXIF user comment of JPEG,
// PNG ("eXIf") and HEIF files (libexif), and the JPEG that a HEIF picture is
// sent as. Pure; any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace tolvane::PhotoFileFormats {

/// Whether the bytes are a HEIC/HEIF picture.
bool isHeif(const QByteArray& bytes);
/// The primary picture of a HEIF file, upright as its transforms say; null
/// when it does not decode.
QImage decodeHeif(const QByteArray& bytes);
/// The EXIF block of the file ("Exif\0\0" and the TIFF data), when it has one.
std::optional<QByteArray> exifBlock(const QByteArray& bytes);
/// The text of the EXIF user comment, when the file carries one.
std::optional<QString> exifUserComment(const QByteArray& bytes);
/// The picture as JPEG at `quality` (0–100); empty on failure. No metadata
/// is carried over.
QByteArray jpegData(const QImage& image, int quality);

} // namespace tolvane::PhotoFileFormats
