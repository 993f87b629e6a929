#pragma once
// The record of a file uploaded to the home server for a session. Machine and
// CLI kind are kept as their raw wire texts.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionAttachment {
    QString attachmentId;
    QString machine;
    QString cli;
    QString id;
    QString name;
    QString mime;
    qint64 size = 0;
    QString sha256;
    /// Read from "path", else from "absolutePath"; written as "path".
    QString path;
    std::optional<QString> reference;

    static SessionAttachment fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    bool operator==(const SessionAttachment&) const = default;
};

} // namespace tolvane
