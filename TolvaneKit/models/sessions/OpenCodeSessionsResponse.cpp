/*
 * Reads the OpenCode session list from JSON; both members are required, so an answer without the
 * list fails instead of passing as empty.
 */
#include "TolvaneKit/models/sessions/OpenCodeSessionsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

OpenCodeSessionsResponse OpenCodeSessionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    OpenCodeSessionsResponse a;
    a.ok = r.required<bool>(u"ok");
    a.sessions = r.required<QList<OpenCodeSession>>(u"sessions");
    return a;
}

} // namespace tolvane
