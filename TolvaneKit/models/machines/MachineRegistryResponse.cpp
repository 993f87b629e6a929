#include "TolvaneKit/models/machines/MachineRegistryResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineRegistryResponse MachineRegistryResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineRegistryResponse response;
    response.ok = r.tolerant<bool>(u"ok", true);
    response.rows = r.lossyList<MachineRow>(u"machines");
    return response;
}

} // namespace tolvane
