#pragma once
// One machine of GET "/api/home/health": whether the home server reached it
// just now, how long that took and what went wrong. Read strictly.

#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct MachineHealth {
    /// "machine": the machine's raw key.
    QString machineId;
    QString label;
    bool online = false;
    std::optional<qint64> ms;
    std::optional<QString> error;

    const QString& id() const { return machineId; }
    /// `machineId` as a machine id (always present).
    std::optional<MachineID> machine() const { return MachineID(machineId); }

    /// "machine", "label", "online" required; "ms" and "error" may be missing
    /// or null; any member of another JSON type fails.
    static MachineHealth fromJson(const QJsonValue& value, const QString& path);
    /// "machine", "label", "online" always; "ms" and "error" when present.
    QJsonObject toJson() const;

    friend bool operator==(const MachineHealth&, const MachineHealth&) = default;
};

} // namespace tolvane
