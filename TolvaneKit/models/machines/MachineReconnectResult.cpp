/*
 * Reads the answer to a reconnect request; the state is kept as plain text, so a value this code
 * does not know cannot fail the read.
 */
#include "TolvaneKit/models/machines/MachineReconnectResult.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineReconnectResult MachineReconnectResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineReconnectResult result;
    result.ok = r.required<bool>(u"ok");
    result.state = r.optional<QString>(u"state");
    result.reason = r.optional<QString>(u"reason");
    result.error = r.optional<QString>(u"error");
    return result;
}

} // namespace tolvane
