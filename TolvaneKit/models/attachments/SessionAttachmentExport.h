#pragma once
// Safe names and sound bytes of attachments leaving the server: the name a
// saved (or previewed) attachment gets, and the check that downloaded bytes
// are exactly the recorded size within the 25 MiB chat limit. Pure.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

/// Bytes of an attachment that cannot be used: declared over the limit
/// (`tooLarge`, refused before any request) or not the recorded length
/// (`corrupt`).
class SessionAttachmentBytesError : public std::runtime_error {
public:
    enum class Code { tooLarge = 263, corrupt = 259 };
    explicit SessionAttachmentBytesError(Code code);
    Code code() const { return m_code; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    Code m_code;
};

namespace SessionAttachmentExport {

/// The stem is cut to this many characters.
inline constexpr int stemLimit = 100;

/// The extension for a MIME type (lower-cased; "bin" for any other type).
QString extension(const QString& mime);
/// The last path piece of `name` without its extension, every character but
/// letters, marks, digits, "-", "." and "_" turned into "_", at most 100
/// characters ("attachment" when empty), then "." and the MIME type's
/// extension. No separator survives.
QString fileName(const QString& name, const QString& mime);
/// `data` when `size` is within 0..26,214,400 and equals its length; throws
/// SessionAttachmentBytesError(corrupt) otherwise.
QByteArray checked(QByteArray data, qint64 size);

} // namespace SessionAttachmentExport

} // namespace tolvane
