#include "TolvaneKit/models/sessions/FleetSessionCatalogResponse.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/JsonMaps.h"

namespace tolvane {

FleetSessionCatalogResponse FleetSessionCatalogResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    FleetSessionCatalogResponse c;
    c.ok = r.required<bool>(u"ok");
    c.machine = MachineID(r.required<QString>(u"machine"));
    SessionKeys::checkKeyPart(c.machine.rawValue, r.pathOf(u"machine"));
    c.live = r.required<QList<LiveHomeSession>>(u"live");
    c.history = JsonMaps::required<QList<HomeSession>>(r, u"history");
    for (auto it = c.history.keyBegin(); it != c.history.keyEnd(); ++it)
        SessionKeys::checkKeyPart(*it, json::keyPath(r.pathOf(u"history"), *it));
    c.observedAt = r.optional<QString>(u"observedAt");
    c.ageMs = r.optional<qint64>(u"ageMs");
    c.stale = r.required<bool>(u"stale");
    c.conversations = r.optional<QList<ServerCatalogConversation>>(u"conversations");
    return c;
}

QJsonObject FleetSessionCatalogResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("live"), json::ObjectWriter::encode(live));
    w.set(QStringLiteral("history"), JsonMaps::encode(history));
    w.setOptional(QStringLiteral("observedAt"), observedAt);
    w.setOptional(QStringLiteral("ageMs"), ageMs);
    w.set(QStringLiteral("stale"), QJsonValue(stale));
    w.setOptional(QStringLiteral("conversations"), conversations);
    return w.toObject();
}

} // namespace tolvane
