/*
 * Wraps the session list in an object with the single key "sessions"; reading requires that key,
 * so a missing list is not taken as empty.
 */
#include "TolvaneKit/models/sessions/ServerSessionsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

ServerSessionsResponse ServerSessionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return ServerSessionsResponse{r.required<QList<ServerSession>>(u"sessions")};
}

QJsonObject ServerSessionsResponse::toJson() const
{
    return QJsonObject{{QStringLiteral("sessions"), json::ObjectWriter::encode(sessions)}};
}

} // namespace tolvane
