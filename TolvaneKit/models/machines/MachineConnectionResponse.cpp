/*
 * Reads the answer to a connection change; a nested machine state goes through
 * MachineConnectionState's own reader, so that type's required members apply here too.
 */
#include "TolvaneKit/models/machines/MachineConnectionResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineConnectionResponse MachineConnectionResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineConnectionResponse response;
    response.ok = r.required<bool>(u"ok");
    response.machine = r.optional<MachineConnectionState>(u"machine");
    response.error = r.optional<QString>(u"error");
    return response;
}

} // namespace tolvane
