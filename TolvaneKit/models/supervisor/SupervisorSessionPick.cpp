/*
 * Turns merged sessions into a searchable list grouped by machine. watchedIDs gives the set that
 * picks uses to mark each session; visible then filters through matches and sorts, and groups
 * splits that result by machine. Watches and sessions meet only through the text from identity, so
 * both sides must build it from the same three parts. Names are looked up in the directory and
 * catalogue at each call and not stored in a pick.
 */
#include "TolvaneKit/models/supervisor/SupervisorSessionPick.h"

#include <algorithm>

namespace tolvane {

QString SupervisorSessionPick::id() const
{
    return SupervisorSessionFilter::identity(machine.rawValue, session.cli.rawValue, session.sessionID);
}

QString SupervisorSessionPick::cliName(const HarnessCatalog& catalog) const
{
    return session.cli.displayName(catalog);
}

QString SupervisorSessionPick::title(const HarnessCatalog& catalog) const
{
    // A title that merely repeats the session id counts as unnamed.
    if (!session.title.isEmpty() && session.title != session.sessionID) return session.title;
    return QStringLiteral("Untitled ") + cliName(catalog) + QStringLiteral(" session");
}

QString SupervisorSessionPick::machineName(const MachineDirectory& machines) const
{
    const std::optional<MachineRow> row = machines.row(machine);
    // A machine the directory does not know is shown by its raw id instead of being left blank.
    return row ? row->name : machine.rawValue;
}

QString SupervisorSessionPick::statusName() const
{
    return session.local ? QStringLiteral("on screen") : QStringLiteral("live");
}

QString SupervisorSessionGroup::title(const MachineDirectory& machines) const
{
    const std::optional<MachineRow> row = machines.row(machine);
    return row ? row->name : machine.rawValue;
}

namespace SupervisorSessionFilter {

QString identity(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

QSet<QString> watchedIDs(const QList<SupervisorWatch>& watches)
{
    QSet<QString> ids;
    // Disabled watches give no mark, and repeated watches of one session collapse in the set.
    for (const SupervisorWatch& w : watches)
        if (w.enabled) ids.insert(identity(w.session.machine.rawValue, w.session.cli.rawValue, w.session.id));
    return ids;
}

QList<SupervisorSessionPick> picks(const QList<MergedSession>& sessions,
                                   const std::function<bool(const MergedSession&)>& isHelper,
                                   const QSet<QString>& watched)
{
    QList<SupervisorSessionPick> out;
    out.reserve(sessions.size());
    for (const MergedSession& s : sessions) {
        SupervisorSessionPick pick;
        pick.session = s;
        // A session without a machine belongs to the home server. This must come before the
        // watched lookup, which uses pick.machine: otherwise a watch on the server's session would
        // not match.
        pick.machine = s.machine.value_or(MachineID::server());
        // An empty function is allowed and marks no session as a helper; calling it would throw.
        pick.isHelper = isHelper ? isHelper(s) : false;
        pick.isWatched = watched.contains(identity(pick.machine.rawValue, s.cli.rawValue, s.sessionID));
        out.append(pick);
    }
    return out;
}

bool matches(const SupervisorSessionPick& pick, const QString& query, const MachineDirectory& machines,
             const HarnessCatalog& catalog)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    // The title tested is the displayed one, so "untitled" finds unnamed sessions. The session id
    // matches only from its start: "ab" finds "AB12" but not "12ab".
    return pick.title(catalog).toLower().contains(q) || pick.cliName(catalog).toLower().contains(q)
        || pick.session.cli.rawValue.toLower().contains(q) || pick.machineName(machines).toLower().contains(q)
        || pick.machine.rawValue.toLower().contains(q) || pick.session.sessionID.toLower().startsWith(q);
}

QList<SupervisorSessionPick> visible(const QList<SupervisorSessionPick>& all, const QString& query, bool showHelpers,
                                     const MachineDirectory& machines, const HarnessCatalog& catalog)
{
    QList<SupervisorSessionPick> kept;
    for (const SupervisorSessionPick& p : all)
        if ((showHelpers || !p.isHelper) && matches(p, query, machines, catalog)) kept.append(p);
    // True only for a watched pick against an unwatched one, so equals keep their input order: a,
    // B, c, D with B and D watched becomes B, D, a, c.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const SupervisorSessionPick& a, const SupervisorSessionPick& b) { return a.isWatched && !b.isWatched; });
    return kept;
}

QList<SupervisorSessionGroup> groups(const QList<SupervisorSessionPick>& all, const QString& query, bool showHelpers,
                                     const MachineDirectory& machines, const HarnessCatalog& catalog)
{
    const QList<SupervisorSessionPick> shown = visible(all, query, showHelpers, machines, catalog);
    QSet<MachineID> present;
    for (const SupervisorSessionPick& p : shown) present.insert(p.machine);
    QList<MachineID> order;
    QSet<MachineID> listed;
    // A machine repeated in the registry keeps its first place, so it cannot produce two groups.
    for (const MachineID& id : machines.order)
        if (!listed.contains(id)) {
            listed.insert(id);
            order.append(id);
        }
    QList<MachineID> unknown;
    for (const MachineID& id : present)
        if (!listed.contains(id)) unknown.append(id);
    // QSet iterates in no fixed order; without this sort the unknown machines could change places
    // between calls. With registry m2, m1 and picks also on z and a, the groups run m2, m1, a, z.
    std::sort(unknown.begin(), unknown.end(), [](const MachineID& a, const MachineID& b) { return a.rawValue < b.rawValue; });
    order.append(unknown);
    QList<SupervisorSessionGroup> out;
    for (const MachineID& id : order) {
        // Registry machines without a visible pick get no group.
        if (!present.contains(id)) continue;
        SupervisorSessionGroup group{id, {}};
        // Walking shown in order keeps the watched picks first inside each group.
        for (const SupervisorSessionPick& p : shown)
            if (p.machine == id) group.picks.append(p);
        out.append(group);
    }
    return out;
}

} // namespace SupervisorSessionFilter
} // namespace tolvane
