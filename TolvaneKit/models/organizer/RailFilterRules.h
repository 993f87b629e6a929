#pragma once
// The rules of the rail's filter controls, apart from any widget: which tiles
// the Filters dialog offers for a query, in which order the keyboard walks
// them, what a tap writes into the rail filter, how many filters are active,
// the tile names of CLIs and the texts of the filter toggle and the dialog.
// Pure functions; the catalogue and the machine names are handed in.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/HarnessCatalog.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/organizer/SessionOrganizerFilter.h"
#include "TolvaneKit/models/organizer/SessionType.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <variant>

namespace tolvane::RailFilterRules {

/// One keyboard item of the filter tiles. Ids: "m-<machine>", "c-<cli>",
/// "s-<status id>", "t-<type raw>", "v".
struct MachinePick {
    MachineID machine;
    bool operator==(const MachinePick&) const = default;
};
struct CLIPick {
    CLIKind cli;
    bool operator==(const CLIPick&) const = default;
};
struct StatusPick {
    SessionOrganizerStatus status;
    bool operator==(const StatusPick&) const = default;
};
struct TypePick {
    SessionType type;
    bool operator==(const TypePick&) const = default;
};
struct VisibilityPick {
    bool operator==(const VisibilityPick&) const = default;
};
using Action = std::variant<MachinePick, CLIPick, StatusPick, TypePick, VisibilityPick>;

struct NavItem {
    QString id;
    Action action;
    bool operator==(const NavItem&) const = default;
};

/// What the sections are built from.
struct Inputs {
    /// The registry's machine ids in registry order.
    QList<MachineID> machines;
    /// The machine's display name.
    std::function<QString(const MachineID&)> machineName;
    /// The CLIs the CLI section offers (`FilterCLIList::clis`), in order.
    QList<CLIKind> clis;
    HarnessCatalog catalog;
};

/// The options of every section that match one query.
struct Sections {
    QList<MachineID> machines;
    QList<CLIKind> clis;
    QList<SessionOrganizerStatus> statuses;
    QList<SessionType> types;
    bool visibility = false;

    bool isEmpty() const
    {
        return machines.isEmpty() && clis.isEmpty() && statuses.isEmpty() && types.isEmpty() && !visibility;
    }
    bool operator==(const Sections&) const = default;
};

/// The five status tiles: All, Live, Working, Idle, Saved.
QList<SessionOrganizerStatus> statusTiles();
/// "Show workers & automation Visibility Agents".
QString visibilitySearchText();

/// The tile name of a CLI: "Blank Terminal", "Tolvane CLI", "Junie",
/// "Jules", "Direct chat (retired)", the catalogue's short label, its label,
/// else the first 8 characters of the raw value, capitalised.
QString cliName(const CLIKind& kind, const HarnessCatalog& catalog);
/// The texts a CLI tile is searched by: its tile name, its label (or
/// "Tolvane CLI", or the capitalised raw value), its raw value.
QStringList cliSearchTexts(const CLIKind& kind, const HarnessCatalog& catalog);

/// The sections for a query (trimmed here). A blank query keeps everything in
/// its order; otherwise matches only: machines in registry order, the others
/// best match first.
Sections sections(const QString& query, const Inputs& inputs);
/// The keyboard items of the sections, in drawing order.
QList<NavItem> navItems(const Sections& sections);

/// Writes one pick into the filter or the host's worker-and-automation flag.
/// Machine and CLI clear on a second pick; a type pick from all three keeps
/// that type alone, an emptied set returns to all three.
void apply(const Action& action, SessionOrganizerFilter& filter, bool& includeWorkersAndAutomation);

/// Whether the filter's types are exactly main, worker and automation.
bool hasAllTypes(const SessionOrganizerFilter& filter);
/// A type tile shows as selected: not all three types, and this one among them.
bool typeSelected(const SessionOrganizerFilter& filter, SessionType type);

/// One each for a machine, a CLI, a status other than all, types other than
/// all three, and the host's worker-and-automation flag (0 to 5). The
/// filter's own flag, query and sort never count.
int activeCount(const SessionOrganizerFilter& filter, bool includeWorkersAndAutomation);
/// "Filters" for 0, else "Filters, N active".
QString filtersToggleName(int activeCount);
/// "N active".
QString activeNote(int activeCount);
/// "Show N session" for 1, "Show N sessions" otherwise.
QString showSessionsTitle(int sessionCount);

/// The filter the rail applies: the host's worker-and-automation flag in
/// place of the filter's own field.
SessionOrganizerFilter effectiveFilter(SessionOrganizerFilter filter, bool includeWorkersAndAutomation);
/// How many organised rows the effective filter keeps (its own query,
/// trimmed). The order of the rail does not change the count, so nothing is
/// sorted.
int sessionCount(const QList<OrganizedSession>& organised, const SessionOrganizerFilter& filter,
                 bool includeWorkersAndAutomation);

} // namespace tolvane::RailFilterRules
