#pragma once
// The input of one attachment upload and the server's receipt. The upload
// itself is `APIClient::uploadSessionAttachment`.

#include "TolvaneKit/models/SessionAttachmentKind.h"
#include "TolvaneKit/models/attachments/SessionAttachment.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <stdexcept>

namespace tolvane {

/// Bytes that cannot be uploaded: none, or more than 25 MB.
class SessionAttachmentInputError : public std::runtime_error {
public:
    enum class Case { empty, tooLarge };
    explicit SessionAttachmentInputError(Case kind);
    Case kind() const { return m_case; }
    /// "The selected attachment is empty." / "Attachments must be 25 MB or smaller."
    QString errorDescription() const;

private:
    Case m_case;
};

struct SessionAttachmentInput {
    QByteArray data;
    std::optional<QString> name; // an empty name is none
    QString mime;                // an empty type is "application/octet-stream"
    std::optional<SessionAttachmentKind> kind;

    /// Throws SessionAttachmentInputError for empty data or more than 26,214,400 bytes.
    static SessionAttachmentInput make(QByteArray data, std::optional<QString> name, QString mime,
                                       std::optional<SessionAttachmentKind> kind);
    /// Reads a regular file (at most 26,214,400 bytes, checked before reading):
    /// its name and the MIME type of its content or extension. Throws
    /// SessionAttachmentFileError when it is no readable regular file, and
    /// SessionAttachmentInputError when it is empty or too large.
    static SessionAttachmentInput file(const QString& path);
};

/// A path that names no readable regular file.
class SessionAttachmentFileError : public std::runtime_error {
public:
    explicit SessionAttachmentFileError(const QString& description);
    QString errorDescription() const { return QString::fromStdString(what()); }
};

/// The upload's answer: {"ok", "attachment", "reference"?}.
struct SessionAttachmentResponse {
    bool ok = false;
    SessionAttachment attachment;
    std::optional<QString> reference;
    static SessionAttachmentResponse fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace tolvane
