#include "TolvaneKit/models/sessions/SavedSessionOpenPresentation.h"

namespace tolvane {

SavedSessionOpenPresentation SavedSessionOpenPresentation::make(const MachineKey& machine, const CliKey& cli)
{
    if (machine == SessionKeys::serverMachine && cli == QLatin1String("opencode"))
        return {QStringLiteral("Launch on Server"), QStringLiteral("Runs on Server; opens here in Chat."),
                QStringLiteral("SERVER SESSION"), QStringLiteral("server.rack")};
    return {QStringLiteral("Open in this Tolvane"),
            QStringLiteral("View the saved conversation from ") + SessionKeys::machineDisplayName(machine) +
                QStringLiteral(" here."),
            QStringLiteral("OPEN HERE"), QStringLiteral("rectangle.on.rectangle")};
}

} // namespace tolvane
