#pragma once
// The naming rules of pictures picked from the owner's photos: which name a
// picked file keeps, the screenshot mark of its EXIF user comment, and the
// name of a converted HEIC/HEIF picture. Decoding and the JPEG conversion
// need Qt Gui and live with the desktop's picker. Pure.

#include <QtCore/QString>

#include <optional>

namespace tolvane::PhotoAttachmentNaming {

/// The JPEG quality of converted pictures.
inline constexpr int jpegQuality = 90;

/// The name a picked file is sent under for pictures of MIME type `mime`:
/// none for an empty name or stem, a stem holding "=" or a UUID; the name
/// itself when its extension's type is `mime` (or a kind of it); else the
/// stem with the type's preferred extension.
std::optional<QString> originalName(const std::optional<QString>& fileName, const QString& mime);
/// The name of a picture converted to JPEG: `originalName` for JPEG with
/// its extension replaced by ".jpg" (none stays none).
std::optional<QString> convertedJpegName(const std::optional<QString>& fileName);
/// The preferred file-name extension of a MIME type (empty when it has none).
QString preferredExtension(const QString& mime);
/// Whether an EXIF user comment marks a screenshot: "Screenshot" with blanks
/// trimmed, in any letter case.
bool isScreenshotComment(const std::optional<QString>& comment);
/// Whether a MIME type is HEIC or HEIF (sequences included).
bool isHeif(const QString& mime);

} // namespace tolvane::PhotoAttachmentNaming
