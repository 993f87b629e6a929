#pragma once
// One immutable state of the owner's machine list, as the registry store
// publishes it: what names, short names and pictures of machines are read
// from. Pure value; the store keeps the current one (MachineRegistrySnapshot)
// and models are handed the state they read.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/machines/MachineRow.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <limits>
#include <optional>

namespace tolvane {

struct MachineDirectory {
    /// Each row under its id; of two rows with one id the first wins.
    QHash<MachineID, MachineRow> rows;
    /// Ids of the published rows that are ready (`MachineRow::isReady`), in
    /// list order; an id listed twice occurs twice.
    QList<MachineID> order;
    /// The published list exactly as given.
    QList<MachineRow> published;
    /// Whether a list from the home server has been published.
    bool fetched = false;

    static constexpr qsizetype notRanked = std::numeric_limits<qsizetype>::max();

    std::optional<MachineRow> row(const MachineID& id) const;
    std::optional<MachineID> firstID(MachineOS os) const;
    QList<MachineID> activeOrderedIDs() const;
    /// Position of the first equal id in `order`; `notRanked` when absent.
    qsizetype rank(const MachineID& id) const;
    QHash<QString, QString> shortNames() const;
    /// The machine taken to be this computer: the first ready id other than
    /// "server" whose row runs the host's own OS (`HostOS::current()`).
    std::optional<MachineID> thisMachineID() const;

    // A machine's names and picture; without a row, the raw key.
    QString displayName(const MachineID& id) const;
    QString shortName(const MachineID& id) const;
    /// The row's picture; without a row "server.rack" for "server", else
    /// "desktopcomputer".
    QString symbolName(const MachineID& id) const;
    /// "This Mac" for `thisMachineID()`, otherwise the machine's name.
    QString nameOnThisMac(const MachineID& id) const;
    /// The row's OS when it has a known one; else linux for "server", else unknown.
    MachineOS os(const MachineID& id) const;
};

} // namespace tolvane
