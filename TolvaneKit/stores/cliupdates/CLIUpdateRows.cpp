/*
 * Joins the newest known CLI versions with the harness matrix to find outdated installs, and reads
 * the results of update operations into cell states. The functions keep no state, so each answer
 * depends only on its arguments and callbacks. updateRows groups outdated cells by CLI and orders
 * them as the matrix does; summaryLine counts those rows. cliResult and cellResult check failures
 * before successes and, when no result settles the matter, ask the operation as a whole.
 */
#include "TolvaneKit/stores/cliupdates/CLIUpdateRows.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/cli/CLIVersionCompare.h"

#include <QtCore/QSet>

#include <algorithm>
#include <limits>

namespace tolvane::CLIUpdateRows {

namespace {

// The largest possible rank puts keys missing from the order list after every listed one.
constexpr qsizetype kUpdateRowsUnranked = std::numeric_limits<qsizetype>::max();

qsizetype updateRowsRank(const QStringList& order, const QString& key)
{
    const qsizetype at = order.indexOf(key);
    return at < 0 ? kUpdateRowsUnranked : at;
}

/// Ordered by position in `order`, unlisted keys after, ties by key.
void updateRowsSort(QStringList& keys, const QStringList& order)
{
    // With order [b, a] and keys [d, a, c, b], the ranks are max, 1, max, 0, so the result is b,
    // a, c, d: the two unlisted keys tie on rank and fall back to key order.
    std::stable_sort(keys.begin(), keys.end(), [&order](const QString& a, const QString& b) {
        const qsizetype ra = updateRowsRank(order, a);
        const qsizetype rb = updateRowsRank(order, b);
        if (ra != rb) return ra < rb;
        return a < b;
    });
}

// Only a profile can hide a CLI, so a cell whose CLI has no profile stays visible.
QSet<QString> updateRowsHidden(const HarnessMatrix& matrix)
{
    QSet<QString> hidden;
    for (const HarnessProfile& profile : matrix.harnesses)
        if (profile.isHidden()) hidden.insert(profile.id);
    return hidden;
}

bool updateRowsIsCurrent(const QString& status)
{
    return status == QLatin1String("latest") || status == QLatin1String("current");
}

// The last resort of both result functions, for when no single result decides; the operation's own
// hasFailures() then picks between failed and updated.
CellUpdateState updateRowsByFailures(const CLIUpdateOperation& operation, const std::optional<QString>& detail,
                                     const std::optional<QString>& version)
{
    if (operation.hasFailures()) return CellUpdateState::failed(detail.value_or(QStringLiteral("Update failed")));
    return CellUpdateState::updated(version);
}

} // namespace

std::optional<QString> latestVersion(const Latest& latest, const QString& cli)
{
    const auto it = latest.constFind(cli);
    // A CLI without an entry and an entry without a usable version both come back as nullopt, so
    // callers have one case to test.
    if (it == latest.constEnd()) return std::nullopt;
    return it->usableLatest();
}

bool isBehind(const Latest& latest, const QString& cli, const std::optional<QString>& installed)
{
    return CLIVersionCompare::compare(installed, latestVersion(latest, cli)) == -1;
}

QList<CLIUpdateRow> updateRows(const Latest& latest, const std::optional<HarnessMatrix>& matrix, const MachineName& machineName,
                               const CLIName& cliName)
{
    if (!matrix) return {};
    const QSet<QString> hidden = updateRowsHidden(*matrix);
    QMap<QString, QStringList> behind; // CLI -> machine keys
    for (const HarnessMatrix::Cell& cell : matrix->cells) {
        // An absent installed flag counts as not installed.
        if (!cell.installed.value_or(false) || hidden.contains(cell.cli)) continue;
        // Tested before the map is touched, because operator[] below creates an entry; this way
        // each CLI in the map has at least one machine.
        if (CLIVersionCompare::compare(cell.version, latestVersion(latest, cell.cli)) != -1) continue;
        QStringList& machines = behind[cell.cli];
        // Two cells for the same CLI and machine list that machine once.
        if (!machines.contains(cell.machine)) machines.append(cell.machine);
    }
    QStringList cliOrder;
    for (const HarnessProfile& profile : matrix->harnesses) cliOrder.append(profile.id);
    QStringList machineOrder;
    for (const HarnessMachine& machine : matrix->machines) machineOrder.append(machine.key);
    QStringList clis = behind.keys();
    updateRowsSort(clis, cliOrder);

    QList<CLIUpdateRow> rows;
    for (const QString& cli : std::as_const(clis)) {
        const std::optional<QString> version = latestVersion(latest, cli);
        QStringList machines = behind.value(cli);
        if (!version || machines.isEmpty()) continue;
        // Sorted before the labels are built, since the labels are appended in this order.
        updateRowsSort(machines, machineOrder);
        CLIUpdateRow row;
        row.cli = cli;
        row.latestVersion = *version;
        row.machines = machines;
        // Each key appends exactly one label, from the matrix, else the callback, else the key
        // itself, which keeps machineLabels parallel to machines.
        for (const QString& key : std::as_const(machines)) {
            const auto found = std::find_if(matrix->machines.cbegin(), matrix->machines.cend(),
                                            [&key](const HarnessMachine& m) { return m.key == key; });
            if (found != matrix->machines.cend()) row.machineLabels.append(found->label);
            else row.machineLabels.append((machineName ? machineName(key) : std::nullopt).value_or(key));
        }
        const auto profile = std::find_if(matrix->harnesses.cbegin(), matrix->harnesses.cend(),
                                          [&cli](const HarnessProfile& p) { return p.id == cli; });
        if (profile != matrix->harnesses.cend()) row.label = profile->label;
        else row.label = cliName ? cliName(cli) : CLIKind(cli).displayName();
        rows.append(row);
    }
    return rows;
}

bool hasKnownLatestVersion(const Latest& latest, const std::optional<HarnessMatrix>& matrix)
{
    if (!matrix) return false;
    const QSet<QString> hidden = updateRowsHidden(*matrix);
    // Uses the same installed and visible filter as updateRows, so with zero rows summaryLine can
    // tell "up to date" from "not known".
    return std::any_of(matrix->cells.cbegin(), matrix->cells.cend(), [&](const HarnessMatrix::Cell& cell) {
        return cell.installed.value_or(false) && !hidden.contains(cell.cli) && latestVersion(latest, cell.cli).has_value();
    });
}

QString summaryLine(const Latest& latest, const std::optional<HarnessMatrix>& matrix, bool latestLoading,
                    const std::optional<QString>& latestError)
{
    // Loading is checked before the error, so a retry shows "Checking" rather than the previous
    // failure.
    if (!matrix || latestLoading) return QStringLiteral("Checking latest CLI versions\u2026");
    // The error shows only when there are no versions at all; with versions from an earlier load,
    // the count below is still given.
    if (latestError && latest.isEmpty()) return QStringLiteral("Could not check latest versions");
    // Counts CLIs, not machines: one CLI behind on three machines reads "1 update available". The
    // name callbacks are left out because only the size is used.
    const qsizetype count = updateRows(latest, matrix).size();
    if (count == 0)
        return hasKnownLatestVersion(latest, matrix) ? QStringLiteral("\u2713 All CLIs up to date") : QStringLiteral("Latest versions not known");
    return QString::number(count) + (count == 1 ? QStringLiteral(" update") : QStringLiteral(" updates")) + QStringLiteral(" available");
}

CellUpdateState cliResult(const CLIUpdateOperation& operation, const QString& cli, const std::optional<QString>& fallbackLatest)
{
    // A machine error fails the state even when this CLI's own results succeeded, because it is
    // tested before they are read.
    for (const CLIUpdateMachine& machine : operation.machines)
        if (machine.error && !machine.error->isEmpty()) return CellUpdateState::failed(*machine.error);
    QList<CLIUpdateResult> mine;
    for (const CLIUpdateResult& result : operation.results())
        if (result.cli == cli) mine.append(result);
    // Separate passes make the order of results irrelevant: "updated" followed by "failed" still
    // gives failed.
    for (const CLIUpdateResult& result : std::as_const(mine))
        if (result.status == QLatin1String("failed")) return CellUpdateState::failed(result.detail.value_or(QStringLiteral("Update failed")));
    for (const CLIUpdateResult& result : std::as_const(mine))
        if (result.status == QLatin1String("updated")) return CellUpdateState::updated(result.after ? result.after : fallbackLatest);
    // all_of is true for an empty list, so without the emptiness test a CLI with no results would
    // read as up to date.
    if (!mine.isEmpty() && std::all_of(mine.cbegin(), mine.cend(), [](const CLIUpdateResult& r) { return updateRowsIsCurrent(r.status); }))
        return CellUpdateState::upToDate();
    return updateRowsByFailures(operation, std::nullopt, fallbackLatest);
}

CellUpdateState cellResult(const CLIUpdateOperation& operation, const CLISignInTarget& target, const std::optional<QString>& fallbackLatest)
{
    // Points into the operation's own list, so it is valid only while the operation lives, which
    // covers this call.
    const CLIUpdateMachine* machine = nullptr;
    for (const CLIUpdateMachine& m : operation.machines)
        if (m.machine == target.machine || m.key == target.machine) {
            machine = &m;
            break;
        }
    if (!machine && !operation.machines.isEmpty()) machine = &operation.machines.first();
    if (machine && machine->error && !machine->error->isEmpty()) return CellUpdateState::failed(*machine->error);

    std::optional<CLIUpdateResult> result;
    if (machine)
        for (const CLIUpdateResult& r : machine->results)
            if (r.cli == target.cli) {
                result = r;
                break;
            }
    if (!result)
        for (const CLIUpdateResult& r : operation.results())
            if (r.cli == target.cli) {
                result = r;
                break;
            }
    if (!result) return updateRowsByFailures(operation, std::nullopt, fallbackLatest);

    const QString& status = result->status;
    if (status == QLatin1String("failed")) return CellUpdateState::failed(result->detail.value_or(QStringLiteral("Update failed")));
    if (status == QLatin1String("missing")) return CellUpdateState::failed(QStringLiteral("CLI is not installed on this machine"));
    if (updateRowsIsCurrent(status)) return CellUpdateState::upToDate();
    // The version reported by the run is preferred; the newest known one fills in when the result
    // has none.
    if (status == QLatin1String("updated")) return CellUpdateState::updated(result->after ? result->after : fallbackLatest);
    // Only statuses not recognised above get here. The choice is the same as in
    // updateRowsByFailures, but it uses this result's own detail and version.
    if (operation.hasFailures()) return CellUpdateState::failed(result->detail.value_or(QStringLiteral("Update failed")));
    return CellUpdateState::updated(result->after ? result->after : fallbackLatest);
}

} // namespace tolvane::CLIUpdateRows
