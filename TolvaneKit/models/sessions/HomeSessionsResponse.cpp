#include "TolvaneKit/models/sessions/HomeSessionsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

HomeSessionsResponse HomeSessionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HomeSessionsResponse a;
    a.ok = r.required<bool>(u"ok");
    a.sessions = r.required<QList<HomeSession>>(u"sessions");
    return a;
}

QJsonObject HomeSessionsResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("sessions"), json::ObjectWriter::encode(sessions));
    return w.toObject();
}

} // namespace tolvane
