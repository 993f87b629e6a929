/*
 * Reads and writes the models of one provider under the same three keys in both directions.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelGroup.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionModelGroup SessionModelGroup::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionModelGroup group;
    group.provider = r.required<QString>(u"provider");
    group.label = r.required<QString>(u"label");
    // The key has to be there, but an empty list is accepted; the picker leaves such a group out
    // of its sections.
    group.models = r.required<QList<SessionModelOption>>(u"models");
    return group;
}

QJsonObject SessionModelGroup::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("provider"), provider).set(QStringLiteral("label"), label);
    w.set(QStringLiteral("models"), json::ObjectWriter::encode(models));
    return w.toObject();
}

} // namespace tolvane
