#include "TolvaneKit/models/machines/MachineRegistryResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineRegistryResponse MachineRegistryResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineRegistryResponse response;
    response.ok = r.value<bool>(u"ok", true); // a success flag of another type must not read as success
    response.rows = r.lossyList<MachineRow>(u"machines");
    return response;
}

} // namespace tolvane
