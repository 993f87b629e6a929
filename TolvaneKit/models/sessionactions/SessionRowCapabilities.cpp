/*
 * Decides whether a session row can be deleted or renamed and, if not, words the reason; none
 * means there is no objection. deleteMachines() goes through fixed exceptions, then a catalogue
 * lookup, then a built-in table, and the first that knows the CLI decides. deleteReason() compares
 * that set with the row's machine. The catalogue lookup can be replaced for the whole process and
 * is guarded by a mutex; the tables do not change once built.
 */
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"

#include <mutex>

namespace tolvane::SessionRowCapabilities {

namespace {

// `lock` guards `replaced`. While `replaced` is empty, currentCatalogueDeleteMachines is used.
struct Lookup {
    std::mutex lock;
    CatalogDeleteLookup replaced;
};

Lookup& lookup()
{
    static Lookup l;
    return l;
}

const QHash<QString, QSet<QString>>& builtinTable()
{
    static const QHash<QString, QSet<QString>> table = [] {
        QHash<QString, QSet<QString>> t;
        for (const char* key : {"claude", "codex", "opencode", "antigravity", "cursor", "kimi", "qwen", "grok",
                                "junie", "tolvane", "jules"})
            t.insert(QString::fromLatin1(key), allMachineNames());
        // The one entry without "windows"; the keys above get all three names.
        t.insert(QStringLiteral("dsh"), {QStringLiteral("server"), QStringLiteral("mac")});
        return t;
    }();
    return table;
}

std::optional<QString> osAlias(MachineOS os)
{
    switch (os) {
    case MachineOS::linux: return QStringLiteral("server");
    case MachineOS::macos: return QStringLiteral("mac");
    case MachineOS::windows: return QStringLiteral("windows");
    // With no alias, such a machine can match only by its own name.
    case MachineOS::unknown: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<QStringList> catalogueDeleteMachines(const HarnessCatalog& catalog, const QString& cliKey)
{
    const std::optional<HarnessProfile> profile = catalog.profile(cliKey);
    // None means the catalogue has no say and lets deleteMachines() go on to the built-in table.
    // An empty machine list is different: it is an answer, and allows no machine.
    if (!profile || !profile->deleteSupport) return std::nullopt;
    return profile->deleteSupport->machines;
}

const QSet<QString>& allMachineNames()
{
    static const QSet<QString> names = {QStringLiteral("server"), QStringLiteral("mac"), QStringLiteral("windows")};
    return names;
}

// Returns a copy made under the lock, and the caller runs it after the lock is released. A lookup
// may therefore call setCatalogDeleteMachines() without deadlocking.
CatalogDeleteLookup catalogDeleteMachines()
{
    {
        Lookup& l = lookup();
        std::lock_guard guard(l.lock);
        if (l.replaced) return l.replaced;
    }
    return currentCatalogueDeleteMachines;
}

void setCatalogDeleteMachines(CatalogDeleteLookup replacement)
{
    Lookup& l = lookup();
    std::lock_guard guard(l.lock);
    // Storing an empty lookup brings back the default one.
    l.replaced = std::move(replacement);
}

std::optional<QSet<QString>> deleteMachines(const QString& cliKey)
{
    // Tested first, so neither the catalogue nor the table can narrow these two.
    if (cliKey == QLatin1String("terminal") || cliKey == QLatin1String("openrouter")) return allMachineNames();
    if (const std::optional<QStringList> listed = catalogDeleteMachines()(cliKey))
        return QSet<QString>(listed->cbegin(), listed->cend());
    const auto& table = builtinTable();
    if (const auto it = table.constFind(cliKey); it != table.cend()) return *it;
    return std::nullopt;
}

std::optional<QString> deleteReason(const MergedSession& row, const MachineDirectory& machines)
{
    // A row without a machine is treated as being on the server.
    const MachineID machine = row.machine.value_or(MachineID::server());
    const std::optional<QString> alias = osAlias(machines.os(machine));
    if (const auto allowed = deleteMachines(row.cli.rawValue)) {
        if (allowed->contains(machine.rawValue)) return std::nullopt;
        // The sets hold general names, so a Mac with a name of its own matches through "mac". For
        // "dsh" that Mac is accepted, while a Windows machine gets the reason below.
        if (alias && allowed->contains(*alias)) return std::nullopt;
    }
    const QString machineText = row.machine ? machines.displayName(*row.machine) : QStringLiteral("Server");
    return QStringLiteral("No backup-first Delete adapter is available for ") + row.cli.displayName() +
           QStringLiteral(" on ") + machineText + QStringLiteral(". Session data will be kept.");
}

std::optional<QString> renameReason(const MergedSession& row, const MachineDirectory& machines)
{
    if (row.cli.rawValue == QLatin1String("opencode")) return std::nullopt;
    // A row without a machine is not refused, whatever its CLI.
    if (!row.machine) return std::nullopt;
    return QStringLiteral("Rename isn't available for ") + row.cli.displayName() + QStringLiteral(" on ") +
           machines.displayName(*row.machine) + QStringLiteral(" yet \u2014 the CLI keeps its own title.");
}

} // namespace tolvane::SessionRowCapabilities
