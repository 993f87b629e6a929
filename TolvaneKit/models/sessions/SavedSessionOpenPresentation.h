#pragma once
// How the one way of opening a saved session is offered: launched on the
// server (an OpenCode session of the home server) or viewed here.

#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QString>

namespace tolvane {

struct SavedSessionOpenPresentation {
    QString title;
    QString detail;
    QString section;
    /// Name of the symbol image shown with the choice.
    QString symbol;

    /// Reads the machine's name at the moment it is made; keeps nothing of
    /// the registry afterwards.
    static SavedSessionOpenPresentation make(const MachineID& machine, const CLIKind& cli);

    bool operator==(const SavedSessionOpenPresentation&) const = default;
};

} // namespace tolvane
