/*
 * Fills the status by position, so the two reads must keep the declared order: machine, then
 * providers.
 */
#include "TolvaneKit/models/cli/SubscriptionStatus.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SubscriptionStatus SubscriptionStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"machine"), r.required<QList<SubscriptionProvider>>(u"providers")};
}

} // namespace tolvane
