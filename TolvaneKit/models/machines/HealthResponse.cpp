/*
 * Converts the fleet's health answer between JSON and the struct: the success flag must be there,
 * the machine list is read leniently, and each machine is converted by MachineHealth.
 */
#include "TolvaneKit/models/machines/HealthResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

HealthResponse HealthResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HealthResponse response;
    response.ok = r.required<bool>(u"ok");
    response.machines = r.lossyList<MachineHealth>(u"machines");
    return response;
}

QJsonObject HealthResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("machines"), json::ObjectWriter::encode(machines));
    return w.toObject();
}

} // namespace tolvane
