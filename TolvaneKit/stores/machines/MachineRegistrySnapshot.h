#pragma once
// The one process-wide copy of the owner's machine list, readable at once from
// any thread (views read names and pictures from it while they draw).
//
// The machine registry store is its only writer, on the main thread. Each
// publish builds a whole new immutable state and swaps it in under one lock,
// so a reader sees either the state before or the state after a publish,
// never a mix; a reader that needs several answers from one state takes
// `current()` once and asks it. The lock is held only for the pointer swap or
// copy. Before the first publish the snapshot knows the home server alone,
// named "Server". Nothing is stored on disk.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/models/machines/MachineRow.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <limits>
#include <memory>
#include <optional>

namespace tolvane::MachineRegistrySnapshot {

/// One published state (see models/machines/MachineDirectory.h). Immutable
/// once published.
using State = MachineDirectory;

/// The row the snapshot starts from, and that the registry store puts in
/// front of a list without a server row: "server", named "Server", icon
/// "server", linux, built-in and local.
MachineRow builtinServerRow();

/// Replaces the whole state with `rows` (neither sorted nor completed).
/// `fromServer` true marks the snapshot loaded for good. Main thread.
void publish(const QList<MachineRow>& rows, bool fromServer);

/// The current state as one consistent value.
std::shared_ptr<const State> current();

std::optional<MachineRow> row(const MachineID& id);
/// The row's OS when it has a known one; else linux for "server", else unknown.
MachineOS os(const QString& machine);
/// False for "server" (no lookup) and for ids without a row.
bool isDisconnected(const MachineID& id);
/// The first id of `orderedIDs()` whose row has exactly this OS.
std::optional<MachineID> firstID(MachineOS os);
QList<MachineID> orderedIDs();
/// `orderedIDs()` without disconnected machines ("server" and ids without a
/// row stay).
QList<MachineID> activeOrderedIDs();
QList<MachineRow> allRows();
/// Position of the first equal id in `orderedIDs()`; the largest integer when
/// it is not there.
qsizetype rank(const MachineID& id);
inline constexpr qsizetype notRanked = MachineDirectory::notRanked;
/// Raw key to short name, for every row.
QHash<QString, QString> shortNames();
bool loaded();
/// See `State::thisMachineID`.
std::optional<MachineID> thisMachineID();

} // namespace tolvane::MachineRegistrySnapshot
