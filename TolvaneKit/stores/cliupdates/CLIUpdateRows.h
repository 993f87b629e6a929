#pragma once
// The pure readings behind the CLI updates card and pills: which installed,
// visible CLIs are older than their newest known version on which machines
// (one row per CLI), the one-line summary, and the outcome of a finished
// update run for one CLI or for one CLI on one machine.

#include "TolvaneKit/models/cli/CLILatestEntry.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/cli/CLIUpdateOperation.h"
#include "TolvaneKit/models/harness/HarnessMatrix.h"
#include "TolvaneKit/stores/cliupdates/CellUpdateState.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <functional>

namespace tolvane {

/// One CLI that is behind on at least one machine.
struct CLIUpdateRow {
    QString cli;
    QString label;
    /// Never empty.
    QString latestVersion;
    /// Machine keys where it is behind, in matrix order.
    QStringList machines;
    /// Their display labels, same order.
    QStringList machineLabels;
    QString id() const { return cli; }
    friend bool operator==(const CLIUpdateRow&, const CLIUpdateRow&) = default;
};

namespace CLIUpdateRows {

using Latest = QMap<QString, CLILatestEntry>;
/// A machine key's display name when the matrix has no label for it (none: the key).
using MachineName = std::function<std::optional<QString>(const QString& key)>;
/// A CLI key's display name when the matrix has no profile for it.
using CLIName = std::function<QString(const QString& key)>;

/// The entry's `latest` when its status is exactly "ok" and it is not empty.
std::optional<QString> latestVersion(const Latest& latest, const QString& cli);
/// Installed older than the known latest (compare gives exactly -1).
bool isBehind(const Latest& latest, const QString& cli, const std::optional<QString>& installed);
QList<CLIUpdateRow> updateRows(const Latest& latest, const std::optional<HarnessMatrix>& matrix,
                               const MachineName& machineName = {}, const CLIName& cliName = {});
/// An installed, visible cell whose CLI has a known latest version.
bool hasKnownLatestVersion(const Latest& latest, const std::optional<HarnessMatrix>& matrix);
QString summaryLine(const Latest& latest, const std::optional<HarnessMatrix>& matrix, bool latestLoading,
                    const std::optional<QString>& latestError);

/// The outcome of a finished run for one CLI (first rule wins: a machine
/// error, a failed result, an updated one, all current, else by failures).
CellUpdateState cliResult(const CLIUpdateOperation& operation, const QString& cli, const std::optional<QString>& fallbackLatest);
/// The outcome for one CLI on one machine.
CellUpdateState cellResult(const CLIUpdateOperation& operation, const CLISignInTarget& target,
                           const std::optional<QString>& fallbackLatest);

} // namespace CLIUpdateRows
} // namespace tolvane
