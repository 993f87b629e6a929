/*
 * Reads one machine's connection state from a JSON object; the time of disconnection stays text,
 * so an odd date format cannot fail the read.
 */
#include "TolvaneKit/models/machines/MachineConnectionState.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineConnectionState MachineConnectionState::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineConnectionState state;
    state.key = r.required<QString>(u"key");
    state.disconnected = r.required<bool>(u"disconnected");
    state.disconnectedAt = r.optional<QString>(u"disconnectedAt");
    return state;
}

} // namespace tolvane
