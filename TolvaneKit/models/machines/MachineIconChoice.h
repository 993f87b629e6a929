#pragma once
// One icon the owner can choose for a machine.

#include <QtCore/QString>

namespace tolvane {

struct MachineIconChoice {
    /// What `MachineDisplay::icon` stores.
    QString id;
    /// What the picker shows.
    QString label;
    /// The symbol image that draws it (`MachineSymbolImage`).
    QString symbol;

    friend bool operator==(const MachineIconChoice&, const MachineIconChoice&) = default;
};

} // namespace tolvane
