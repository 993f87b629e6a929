/*
 * Converts a notice between JSON and its three fields, and sorts its code into progress or error.
 */
#include "TolvaneKit/models/sessions/FleetCatalogNotice.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

FleetCatalogNotice FleetCatalogNotice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return FleetCatalogNotice{r.required<QString>(u"code"), r.required<QString>(u"message"),
                              r.optional<QString>(u"observedAt")};
}

QJsonObject FleetCatalogNotice::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("code"), code);
    w.set(QStringLiteral("message"), message);
    w.setOptional(QStringLiteral("observedAt"), observedAt);
    return w.toObject();
}

bool FleetCatalogNotice::isProgress() const
{
    // The comparison is exact and case-sensitive, so an empty code or "Catalog_Refreshing" counts
    // as an error, as does a code added later until it is listed here.
    return code == QLatin1String("catalog_refreshing") || code == QLatin1String("catalog_initializing");
}

} // namespace tolvane
