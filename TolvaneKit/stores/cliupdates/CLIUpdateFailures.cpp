/*
 * Flattens a fleet update operation into failure rows in one pass over its machines, and offers a
 * registry lookup whose signature fits the machine-name callback of that pass.
 */
#include "TolvaneKit/stores/cliupdates/CLIUpdateFailures.h"

#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

namespace tolvane::CLIUpdateFailures {

QList<CLIUpdateFailure> rows(const CLIUpdateOperation& operation, const MachineName& machineName, const CLIName& cliName)
{
    QList<CLIUpdateFailure> out;
    for (const CLIUpdateMachine& machine : operation.machines) {
        // An empty callback is tested first, because calling an empty std::function throws.
        const QString name = (machineName ? machineName(machine.key) : std::nullopt).value_or(machine.machine.isEmpty() ? machine.key : machine.machine);
        if (machine.error && !machine.error->isEmpty())
            out.append({machine.key + QStringLiteral("-error"), name, QStringLiteral("All CLIs"), *machine.error});
        // A machine-level error does not end the machine's turn, so one machine can give an
        // "-error" row and further rows for its failed results.
        for (const CLIUpdateResult& result : machine.results) {
            if (result.status != QLatin1String("failed")) continue;
            out.append({machine.key + QLatin1Char('-') + result.cli, name, cliName ? cliName(result.cli) : result.cli,
                        result.detail.value_or(QStringLiteral("Update failed"))});
        }
    }
    return out;
}

std::optional<QString> registryMachineName(const QString& key)
{
    const std::optional<MachineRow> row = MachineRegistrySnapshot::row(MachineID(key));
    // An empty registry name counts as no name, so rows() can fall back to the operation's own
    // text.
    if (row && !row->name.isEmpty()) return row->name;
    return std::nullopt;
}

} // namespace tolvane::CLIUpdateFailures
