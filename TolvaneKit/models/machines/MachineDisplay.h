#pragma once
// The owner's own name and icon for one machine (stored by the home server
// under "/api/home/machine-display"). Read strictly.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct MachineDisplay {
    QString name;
    /// An icon id of `MachineIconCatalog`.
    QString icon;

    /// "name" and "icon" both required text.
    static MachineDisplay fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    friend bool operator==(const MachineDisplay&, const MachineDisplay&) = default;
};

} // namespace tolvane
