/*
 * Converts the map from machine keys to names and icons from and to JSON, leaving each entry to
 * MachineDisplay.
 */
#include "TolvaneKit/models/machines/MachineDisplayIndex.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

MachineDisplayIndex MachineDisplayIndex::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineDisplayIndex index;
    index.ok = r.optional<bool>(u"ok");
    const QJsonObject machines = r.required<QJsonObject>(u"machines");
    // Each entry is read under a path made of this one and its own key, so a failure can point to
    // the machine concerned.
    const QString machinesPath = r.pathOf(u"machines");
    for (auto it = machines.begin(); it != machines.end(); ++it)
        index.machines.insert(it.key(), MachineDisplay::fromJson(it.value(), json::keyPath(machinesPath, it.key())));
    return index;
}

QJsonObject MachineDisplayIndex::toJson() const
{
    QJsonObject machinesObject;
    for (auto it = machines.begin(); it != machines.end(); ++it) machinesObject.insert(it.key(), it.value().toJson());
    json::ObjectWriter w;
    // An absent flag is left out rather than written as false.
    if (ok) w.set(QStringLiteral("ok"), QJsonValue(*ok));
    w.set(QStringLiteral("machines"), machinesObject);
    return w.toObject();
}

} // namespace tolvane
