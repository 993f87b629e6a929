#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/JsonMaps.h"

#include <QtCore/QJsonArray>

namespace tolvane {

FleetSessionSearchResponse FleetSessionSearchResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    FleetSessionSearchResponse a;
    a.ok = r.required<bool>(u"ok");
    a.generatedAt = r.optional<QString>(u"generatedAt");
    a.sessions = r.lossyList<FleetSearchSession>(u"sessions");
    a.errors = JsonMaps::required<QString>(r, u"errors");
    a.notices = JsonMaps::optional<FleetCatalogNotice>(r, u"notices");
    a.machines = JsonMaps::optional<FleetMachineReach>(r, u"machines");
    return a;
}

FleetSessionSearchResponse FleetSessionSearchResponse::fromBytes(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes), QString());
}

QJsonObject FleetSessionSearchResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.setOptional(QStringLiteral("generatedAt"), generatedAt);
    w.set(QStringLiteral("sessions"), json::ObjectWriter::encode(sessions));
    w.set(QStringLiteral("errors"), JsonMaps::encode(errors));
    if (notices) w.set(QStringLiteral("notices"), JsonMaps::encode(*notices));
    if (machines) w.set(QStringLiteral("machines"), JsonMaps::encode(*machines));
    return w.toObject();
}

} // namespace tolvane
