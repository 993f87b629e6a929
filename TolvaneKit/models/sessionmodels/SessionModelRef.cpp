/*
 * Reads and writes a model's id and label under the same two JSON keys, so fromJson can read back
 * what toJson gives.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelRef.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionModelRef SessionModelRef::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"id"), r.required<QString>(u"label")};
}

QJsonObject SessionModelRef::toJson() const
{
    return json::ObjectWriter().set(QStringLiteral("id"), id).set(QStringLiteral("label"), label).toObject();
}

} // namespace tolvane
