/*
 * Converts one machine's health between JSON and the struct. The JSON key is "machine" but the
 * field is `machineId`; `machine()` is the accessor that wraps it as an id. The read fails without
 * its three required members, so a result carries a real online value, not the default.
 */
#include "TolvaneKit/models/machines/MachineHealth.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineHealth MachineHealth::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineHealth h;
    h.machineId = r.required<QString>(u"machine");
    h.label = r.required<QString>(u"label");
    h.online = r.required<bool>(u"online");
    h.ms = r.optional<qint64>(u"ms");
    h.error = r.optional<QString>(u"error");
    return h;
}

QJsonObject MachineHealth::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machineId);
    w.set(QStringLiteral("label"), label);
    w.set(QStringLiteral("online"), QJsonValue(online));
    w.setOptional(QStringLiteral("ms"), ms);
    w.setOptional(QStringLiteral("error"), error);
    return w.toObject();
}

} // namespace tolvane
