/*
 * Reads, writes and hashes one provider entry, using the same three keys in both JSON directions.
 */
#include "TolvaneKit/models/cli/SubscriptionProvider.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

SubscriptionProvider SubscriptionProvider::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The values are assigned by position, so this order must match the declared one: id, label,
    // signedIn.
    return {r.required<QString>(u"id"), r.required<QString>(u"label"), r.required<bool>(u"signedIn")};
}

QJsonObject SubscriptionProvider::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("label"), label},
                       {QStringLiteral("signedIn"), signedIn}};
}

size_t qHash(const SubscriptionProvider& provider, size_t seed)
{
    // Covers the members that equality compares, so equal providers hash alike.
    return qHashMulti(seed, provider.id, provider.label, provider.signedIn);
}

} // namespace tolvane
