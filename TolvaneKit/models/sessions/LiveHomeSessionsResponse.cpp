#include "TolvaneKit/models/sessions/LiveHomeSessionsResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

LiveHomeSessionsResponse LiveHomeSessionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    LiveHomeSessionsResponse a;
    a.ok = r.required<bool>(u"ok");
    a.sessions = r.required<QList<LiveHomeSession>>(u"sessions");
    return a;
}

QJsonObject LiveHomeSessionsResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("sessions"), json::ObjectWriter::encode(sessions));
    return w.toObject();
}

} // namespace tolvane
