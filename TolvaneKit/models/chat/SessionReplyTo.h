#pragma once
// The event that a conversation event answers.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct SessionReplyTo {
    QString eventID;
    QString origin;

    /// Both "eventId" and "origin" must be texts.
    static SessionReplyTo fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const SessionReplyTo&) const = default;
};

} // namespace tolvane
