#pragma once
// The owner's machine names and icons: the answer of GET
// "/api/home/machine-display" and the body of the PUT that saves them.
// Keyed by raw machine key. Read strictly: a missing "machines" or one
// incomplete entry fails the whole index.

#include "TolvaneKit/models/machines/MachineDisplay.h"

#include <QtCore/QMap>

#include <optional>

namespace tolvane {

struct MachineDisplayIndex {
    std::optional<bool> ok;
    QMap<QString, MachineDisplay> machines;

    static MachineDisplayIndex fromJson(const QJsonValue& value, const QString& path);
    /// "ok" only when present, "machines" always.
    QJsonObject toJson() const;

    friend bool operator==(const MachineDisplayIndex&, const MachineDisplayIndex&) = default;
};

} // namespace tolvane
