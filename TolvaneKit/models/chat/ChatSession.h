#pragma once
// One entry of the simple chat API's session list.

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ChatSession {
    QString id;
    QString cli;
    QString title;
    /// Milliseconds since 1970.
    qint64 created = 0;
    std::optional<qint64> count;
    std::optional<QString> preview;

    /// `created` / 1000 seconds after 1970, always (never taken as seconds).
    QDateTime createdDate() const;

    static ChatSession fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const ChatSession&) const = default;
};

} // namespace tolvane
