#pragma once
// Whether a session row's title can be changed and whether the session can be
// deleted, with the sentence that says why not. Deleting needs a backup-first
// delete adapter for the CLI on that kind of machine: the harness catalogue's
// "delete" entry when it has one, else a built-in table. Safe from any thread
// (the catalogue and the machine registry are read under their locks).

#include "TolvaneKit/models/HarnessCatalog.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/models/sessions/MergedSession.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace tolvane::SessionRowCapabilities {

/// CLI key -> the machine names of its catalogue "delete" entry, or none.
using CatalogDeleteLookup = std::function<std::optional<QStringList>(const QString& cliKey)>;

/// "server", "mac" and "windows".
const QSet<QString>& allMachineNames();
/// The machine names of the CLI's "delete" entry in `catalog`, or none.
std::optional<QStringList> catalogueDeleteMachines(const HarnessCatalog& catalog, const QString& cliKey);
/// The same in the current harness catalogue (defined with the catalogue
/// store, so this model depends on no store).
std::optional<QStringList> currentCatalogueDeleteMachines(const QString& cliKey);
/// The lookup in force: the current harness catalogue unless replaced.
CatalogDeleteLookup catalogDeleteMachines();
/// Replaces the lookup (for instance to run the rules without a catalogue);
/// an empty function restores the catalogue.
void setCatalogDeleteMachines(CatalogDeleteLookup lookup);

/// The machine names (ids or OS aliases) where the CLI's sessions can be
/// deleted, or none.
std::optional<QSet<QString>> deleteMachines(const QString& cliKey);
/// None when the row can be deleted, else the reason; machine names and
/// systems from `machines`.
std::optional<QString> deleteReason(const MergedSession& row, const MachineDirectory& machines);
/// The same with the current machine list (defined with the registry
/// snapshot, so this model depends on no store).
std::optional<QString> deleteReason(const MergedSession& row);
inline bool canDelete(const MergedSession& row) { return !deleteReason(row); }
/// None when renaming is not objected to, else the reason.
std::optional<QString> renameReason(const MergedSession& row, const MachineDirectory& machines);
/// The same with the current machine list.
std::optional<QString> renameReason(const MergedSession& row);
inline bool canRename(const MergedSession& row) { return !renameReason(row); }

} // namespace tolvane::SessionRowCapabilities
