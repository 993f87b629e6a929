#pragma once
// The searchable session list of a supervisor panel, as pure logic: one pick
// per session (with helper and watched marks), the picks of one machine, and
// `SupervisorSessionFilter`, which builds, matches, orders (watched first)
// and groups them by machine in the registry's order. Reads only the machine
// directory and the harness catalogue it is handed.

#include "TolvaneKit/models/HarnessCatalog.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/models/supervisor/SupervisorWatch.h"

#include <QtCore/QSet>

#include <functional>

namespace tolvane {

struct SupervisorSessionPick {
    MergedSession session;
    bool isHelper = false;
    bool isWatched = false;
    /// The session's machine; "server" for a session of the home server.
    MachineID machine;

    /// machine + "|" + cli + "|" + session id.
    QString id() const;
    /// The session's title when named, else "Untitled " + CLI name + " session".
    QString title(const HarnessCatalog& catalog) const;
    QString cliName(const HarnessCatalog& catalog) const;
    /// The registry's name of the machine, else its raw id.
    QString machineName(const MachineDirectory& machines) const;
    const QString& sessionID() const { return session.sessionID; }
    /// "on screen" for a session shown on this computer, else "live".
    QString statusName() const;

    friend bool operator==(const SupervisorSessionPick&, const SupervisorSessionPick&) = default;
};

struct SupervisorSessionGroup {
    MachineID machine;
    QList<SupervisorSessionPick> picks;

    const QString& id() const { return machine.rawValue; }
    QString title(const MachineDirectory& machines) const;

    friend bool operator==(const SupervisorSessionGroup&, const SupervisorSessionGroup&) = default;
};

namespace SupervisorSessionFilter {

/// machine + "|" + cli + "|" + id.
QString identity(const QString& machine, const QString& cli, const QString& id);
/// The identities of the enabled watches.
QSet<QString> watchedIDs(const QList<SupervisorWatch>& watches);
QList<SupervisorSessionPick> picks(const QList<MergedSession>& sessions,
                                   const std::function<bool(const MergedSession&)>& isHelper,
                                   const QSet<QString>& watchedIDs);
/// Trimmed, lower-cased query against title, CLI name, CLI key, machine
/// name, machine id (contained) or session id (prefix); blank matches all.
bool matches(const SupervisorSessionPick& pick, const QString& query, const MachineDirectory& machines,
             const HarnessCatalog& catalog);
/// Helpers only when shown, matching the query, watched first (stable).
QList<SupervisorSessionPick> visible(const QList<SupervisorSessionPick>& picks, const QString& query, bool showHelpers,
                                     const MachineDirectory& machines, const HarnessCatalog& catalog);
/// The visible picks by machine: registry order, then unknown machines by raw id.
QList<SupervisorSessionGroup> groups(const QList<SupervisorSessionPick>& picks, const QString& query, bool showHelpers,
                                     const MachineDirectory& machines, const HarnessCatalog& catalog);

} // namespace SupervisorSessionFilter
} // namespace tolvane
