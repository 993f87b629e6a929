/*
 * Reads and writes one model option and lists the texts a search goes through. An absent tier or
 * subscription stays absent in both directions, so "unknown" survives a round trip.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelOption.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionModelOption SessionModelOption::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionModelOption option;
    option.id = r.required<QString>(u"id");
    option.label = r.required<QString>(u"label");
    option.tier = r.optional<QString>(u"tier");
    option.subscription = r.optional<bool>(u"subscription");
    return option;
}

QJsonObject SessionModelOption::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id).set(QStringLiteral("label"), label);
    // Only a missing value leaves its key out; a subscription of false is still written.
    w.setOptional(QStringLiteral("tier"), tier).setOptional(QStringLiteral("subscription"), subscription);
    return w.toObject();
}

QStringList SessionModelOption::searchFields() const
{
    return {label, id, tier.value_or(QString())};
}

} // namespace tolvane
