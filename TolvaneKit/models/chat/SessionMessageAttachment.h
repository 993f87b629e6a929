#pragma once
// One file attached to a conversation event: the files sent with a message
// ("attachments") and the files a message refers to by path ("pathAttachments").

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SessionAttachment;

struct SessionMessageAttachment {
    QString attachmentId;
    QString name;
    QString mime;
    qint64 size = 0;
    std::optional<QStringList> tails;
    std::optional<QString> localPreviewID;

    /// Copies attachmentId, name, mime and size of a staged or uploaded file.
    static SessionMessageAttachment from(const SessionAttachment& staged);

    const QString& id() const { return attachmentId; }
    /// An image the application can preview, by MIME type or file extension.
    bool canPreview() const;

    static SessionMessageAttachment fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    bool operator==(const SessionMessageAttachment&) const = default;
};

} // namespace tolvane
