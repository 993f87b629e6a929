/*
 * Reads a hosted model catalogue from JSON, filling each member on its own, so that an empty
 * object still gives a valid one: ok true, nothing pinned, no models, no default.
 */
#include "TolvaneKit/models/sessionmodels/OpenRouterCatalog.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

OpenRouterCatalog OpenRouterCatalog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    OpenRouterCatalog catalog;
    catalog.ok = r.value<bool>(u"ok", true);
    catalog.pinned = r.value<QStringList>(u"pinned", {});
    catalog.models = r.value<QList<OpenRouterModel>>(u"models", {});
    catalog.defaultModel = r.optional<QString>(u"defaultModel");
    return catalog;
}

} // namespace tolvane
