/*
 * Picks the texts and symbol for opening a saved session from its machine and CLI kind.
 */
#include "TolvaneKit/models/sessions/SavedSessionOpenPresentation.h"

namespace tolvane {

SavedSessionOpenPresentation SavedSessionOpenPresentation::make(const MachineID& machine, const CLIKind& cli)
{
    // Both conditions must hold: OpenCode on another machine, or another CLI on the server, gets
    // the view-here wording below.
    if (machine.isServer() && cli == CLIKind::opencode())
        return {QStringLiteral("Launch on Server"), QStringLiteral("Runs on Server; opens here in Chat."),
                QStringLiteral("SERVER SESSION"), QStringLiteral("server.rack")};
    return {QStringLiteral("Open in this Tolvane"),
            QStringLiteral("View the saved conversation from ") + machine.displayName() +
                QStringLiteral(" here."),
            QStringLiteral("OPEN HERE"), QStringLiteral("rectangle.on.rectangle")};
}

} // namespace tolvane
