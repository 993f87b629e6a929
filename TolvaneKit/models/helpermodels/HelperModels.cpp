// The decoders of the helper model answers and the lookup model body.
#include "TolvaneKit/models/helpermodels/HelperModelsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

HelperModelRow HelperModelRow::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HelperModelRow row;
    row.cli = r.required<QString>(u"cli");
    row.cliLabel = r.required<QString>(u"cliLabel");
    row.id = r.required<QString>(u"id");
    row.label = r.required<QString>(u"label");
    row.tier = r.required<QString>(u"tier");
    row.priority = r.required<qint64>(u"priority");
    row.enabled = r.required<bool>(u"enabled");
    const QJsonValue limit = r.raw(u"lastLimit");
    if (!limit.isUndefined() && !limit.isNull()) row.lastLimit = limit;
    row.custom = r.optional<bool>(u"custom");
    row.rank = r.optional<qint64>(u"rank");
    row.userOrdered = r.optional<bool>(u"userOrdered");
    return row;
}

HelperModelChoice HelperModelChoice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"id"), r.required<QString>(u"modelSource")};
}

HelperModelsResponse HelperModelsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HelperModelsResponse answer;
    answer.models = r.required<QList<HelperModelRow>>(u"models");
    answer.lookupChoices = r.required<QList<HelperModelRow>>(u"lookupChoices");
    answer.lookupModel = r.optional<HelperModelChoice>(u"lookupModel");
    answer.addChoices = r.optional<QList<HelperModelRow>>(u"addChoices");
    const QJsonValue unavailable = r.raw(u"unavailable");
    if (!unavailable.isUndefined() && !unavailable.isNull()) answer.unavailable = unavailable;
    return answer;
}

QByteArray LookupModelBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("lookupModel"), lookupModel);
    return w.toOrderedBytes();
}

} // namespace tolvane
