/*
 * Copies the answer member by member into a catalogue; "ok" is stored but not tested, so an answer
 * with ok false still yields a catalogue when its models can be read.
 */
#include "TolvaneKit/models/cli/JunieModelCatalog.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

JunieModelCatalog JunieModelCatalog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    JunieModelCatalog catalog;
    catalog.ok = r.required<bool>(u"ok");
    catalog.title = r.optional<QString>(u"title");
    catalog.source = r.optional<QString>(u"source");
    catalog.refreshedAt = r.optional<double>(u"refreshedAt");
    catalog.stale = r.optional<bool>(u"stale");
    catalog.models = r.required<QList<JunieModelOption>>(u"models");
    return catalog;
}

} // namespace tolvane
