/*
 * Reads and writes the reference to an answered event, using the same two keys both ways so that a
 * written value reads back equal.
 */
#include "TolvaneKit/models/chat/SessionReplyTo.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionReplyTo SessionReplyTo::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionReplyTo{r.required<QString>(u"eventId"), r.required<QString>(u"origin")};
}

QJsonObject SessionReplyTo::toJson() const
{
    return QJsonObject{{QStringLiteral("eventId"), eventID}, {QStringLiteral("origin"), origin}};
}

} // namespace tolvane
