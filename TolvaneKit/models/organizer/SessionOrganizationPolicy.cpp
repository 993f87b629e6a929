/*
 * Reads and writes the organisation policy as a JSON object with one optional flag, keeping an
 * absent flag distinct from false in both directions.
 */
#include "TolvaneKit/models/organizer/SessionOrganizationPolicy.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionOrganizationPolicy SessionOrganizationPolicy::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionOrganizationPolicy{r.optional<bool>(u"archiveOnly")};
}

QJsonObject SessionOrganizationPolicy::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("archiveOnly"), archiveOnly);
    return w.toObject();
}

} // namespace tolvane
