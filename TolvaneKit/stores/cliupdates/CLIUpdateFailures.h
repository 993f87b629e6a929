#pragma once
// The rows of the "Failed updates" sheet: for each machine of a fleet update
// operation, in order, its machine-level error ("All CLIs") and then each of
// its results whose status is exactly "failed".

#include "TolvaneKit/models/cli/CLIUpdateOperation.h"

#include <functional>

namespace tolvane {

struct CLIUpdateFailure {
    /// "<key>-error" or "<key>-<cli>".
    QString id;
    QString machine;
    QString cli;
    QString reason;
    friend bool operator==(const CLIUpdateFailure&, const CLIUpdateFailure&) = default;
};

namespace CLIUpdateFailures {

/// A machine key's display name when known (else the operation's machine
/// text, else the key).
using MachineName = std::function<std::optional<QString>(const QString& key)>;
/// A CLI key's display name.
using CLIName = std::function<QString(const QString& key)>;

QList<CLIUpdateFailure> rows(const CLIUpdateOperation& operation, const MachineName& machineName, const CLIName& cliName);
/// The registry's name of a machine key, if it has a row.
std::optional<QString> registryMachineName(const QString& key);

} // namespace CLIUpdateFailures
} // namespace tolvane
