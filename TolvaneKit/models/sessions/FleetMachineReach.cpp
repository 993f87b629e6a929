/*
 * Converts one machine's reach between JSON and its fields, using the same five keys both ways.
 */
#include "TolvaneKit/models/sessions/FleetMachineReach.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

FleetMachineReach FleetMachineReach::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    FleetMachineReach m;
    m.machine = r.optional<QString>(u"machine");
    m.label = r.optional<QString>(u"label");
    // Kept as raw text and not checked against the known states, so a state unknown here still
    // decodes and is written back unchanged. Readers must expect other values.
    m.state = r.required<QString>(u"state");
    m.elapsedMs = r.optional<double>(u"elapsedMs");
    m.since = r.optional<QString>(u"since");
    return m;
}

QJsonObject FleetMachineReach::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("label"), label);
    w.set(QStringLiteral("state"), state);
    w.setOptional(QStringLiteral("elapsedMs"), elapsedMs);
    w.setOptional(QStringLiteral("since"), since);
    return w.toObject();
}

} // namespace tolvane
