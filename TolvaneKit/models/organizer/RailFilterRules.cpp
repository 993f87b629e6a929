/*
 * Decides what the filter tiles offer and what picking one does, using only its arguments and one
 * constant set of types. sections narrows the options to a query, navItems flattens them into id
 * and action pairs, and apply writes a picked action into the filter or the worker-and-automation
 * flag. That flag travels beside the filter as a separate argument, and effectiveFilter merges the
 * two before sessionCount tests any row. The active count and the selected look of type tiles both
 * depend on hasAllTypes, which treats the full set of types as no filter.
 */
#include "TolvaneKit/models/organizer/RailFilterRules.h"

#include "TolvaneKit/models/ModelSearch.h"

#include <QtCore/QSet>

namespace tolvane::RailFilterRules {

namespace {

// The cut to 8 characters comes before capitalising, so a raw value of 10 characters loses its
// last two.
QString railFilterRulesFirstCapitalised(const QString& raw) { return capitalizedWords(raw.left(8)); }

template <class T, class Fields> QList<T> railFilterRulesMatch(const QList<T>& items, const QString& trimmed, Fields fields)
{
    // An empty query skips the search, which keeps the items in their given order instead of a
    // ranked one. The caller must have trimmed the text, or a lone space would be searched for.
    if (trimmed.isEmpty()) return items;
    return ModelSearch::search(items, trimmed, fields);
}

const QSet<SessionType>& railFilterRulesAllTypes()
{
    // Built on the first call and then shared, so handing out a reference is valid for the life of
    // the program.
    static const QSet<SessionType> all{SessionType::main, SessionType::worker, SessionType::automation};
    return all;
}

} // namespace

QList<SessionOrganizerStatus> statusTiles()
{
    return {SessionOrganizerStatus::all, SessionOrganizerStatus::live, SessionOrganizerStatus::working,
            SessionOrganizerStatus::idle, SessionOrganizerStatus::notLive};
}

QString visibilitySearchText() { return QStringLiteral("Show workers & automation Visibility Agents"); }

QString cliName(const CLIKind& kind, const HarnessCatalog& catalog)
{
    const QString& raw = kind.rawValue;
    // These fixed names are tested before the catalogue, so a profile for the same raw value
    // cannot rename the tile.
    if (raw == QLatin1String("terminal")) return QStringLiteral("Blank Terminal");
    if (raw == QLatin1String("tolvane") || raw == QLatin1String("tolvane-cli")) return QStringLiteral("Tolvane CLI");
    if (raw == QLatin1String("junie")) return QStringLiteral("Junie");
    if (raw == QLatin1String("jules")) return QStringLiteral("Jules");
    if (raw == QLatin1String("openrouter")) return QStringLiteral("Direct chat (retired)");
    if (const auto profile = catalog.profile(raw)) {
        // A short label that is present but empty falls through to the full label, so it does not
        // blank the tile.
        if (profile->shortLabel && !profile->shortLabel->isEmpty()) return *profile->shortLabel;
        return profile->label;
    }
    return railFilterRulesFirstCapitalised(raw);
}

QStringList cliSearchTexts(const CLIKind& kind, const HarnessCatalog& catalog)
{
    QString label;
    // The catalogue is asked first here, the reverse of cliName. A profile for "terminal"
    // therefore adds its own label to the search texts beside "Blank Terminal", and either finds
    // the tile.
    if (const auto profile = catalog.profile(kind.rawValue)) label = profile->label;
    else if (kind.rawValue == QLatin1String("tolvane")) label = QStringLiteral("Tolvane CLI");
    else label = capitalizedWords(kind.rawValue);
    return {cliName(kind, catalog), label, kind.rawValue};
}

Sections sections(const QString& query, const Inputs& inputs)
{
    const QString trimmed = query.trimmed();
    Sections out;

    const auto machineName = [&](const MachineID& id) {
        // Calling an empty std::function throws, so without a name callback the raw id serves as
        // the name.
        return inputs.machineName ? inputs.machineName(id) : id.rawValue;
    };
    if (trimmed.isEmpty()) {
        out.machines = inputs.machines;
    } else {
        const QList<MachineID> matches = railFilterRulesMatch(inputs.machines, trimmed, [&](const MachineID& id) {
            return QStringList{machineName(id), id.rawValue};
        });
        // The search returns its matches by rank, so they serve just as a set here and the
        // registry list is walked again to restore its order. With machines a, b, c and matches c,
        // a the result is a, c.
        QSet<QString> matched;
        for (const MachineID& id : matches) matched.insert(id.rawValue);
        for (const MachineID& id : inputs.machines)
            if (matched.contains(id.rawValue)) out.machines.append(id);
    }
    out.clis = railFilterRulesMatch(inputs.clis, trimmed,
                                    [&](const CLIKind& kind) { return cliSearchTexts(kind, inputs.catalog); });
    out.statuses = railFilterRulesMatch(statusTiles(), trimmed, [](SessionOrganizerStatus status) {
        return QStringList{SessionOrganizerStatuses::title(status), SessionOrganizerStatuses::toString(status)};
    });
    out.types = railFilterRulesMatch(SessionTypes::allCases(), trimmed,
                                     [](SessionType type) { return QStringList{SessionTypes::toString(type)}; });
    // The switch is a single tile, so it is scored as a list of one text and shown when there is a
    // score at all.
    out.visibility = trimmed.isEmpty() || ModelSearch::score(QStringList{visibilitySearchText()}, trimmed).has_value();
    return out;
}

QList<NavItem> navItems(const Sections& s)
{
    QList<NavItem> items;
    // The prefix keeps ids apart across sections: a machine and a CLI that both have the raw value
    // "x" become "m-x" and "c-x".
    for (const MachineID& id : s.machines) items.append({QStringLiteral("m-") + id.rawValue, MachinePick{id}});
    for (const CLIKind& kind : s.clis) items.append({QStringLiteral("c-") + kind.rawValue, CLIPick{kind}});
    for (SessionOrganizerStatus status : s.statuses)
        items.append({QStringLiteral("s-") + SessionOrganizerStatuses::toString(status), StatusPick{status}});
    for (SessionType type : s.types) items.append({QStringLiteral("t-") + SessionTypes::toString(type), TypePick{type}});
    if (s.visibility) items.append({QStringLiteral("v"), VisibilityPick{}});
    return items;
}

void apply(const Action& action, SessionOrganizerFilter& filter, bool& includeWorkersAndAutomation)
{
    if (const auto* m = std::get_if<MachinePick>(&action)) {
        // Picking the machine already set clears it; picking another replaces it in one step.
        if (filter.machine == m->machine) filter.machine.reset();
        else filter.machine = m->machine;
    } else if (const auto* c = std::get_if<CLIPick>(&action)) {
        if (filter.cli == c->cli) filter.cli.reset();
        else filter.cli = c->cli;
    } else if (const auto* s = std::get_if<StatusPick>(&action)) {
        // Status has no second-pick clearing: picking the same tile again changes nothing, and the
        // way back is the tile for all.
        filter.status = s->status;
    } else if (const auto* t = std::get_if<TypePick>(&action)) {
        // From all three types, picking worker leaves {worker}; picking main then gives {worker,
        // main}; picking worker again leaves {main}; picking main once more empties the set, which
        // the last step refills with all three. Adding the third type by hand also reaches the
        // full set, so the next pick narrows again.
        if (hasAllTypes(filter)) {
            filter.types = QSet<SessionType>{t->type};
        } else if (filter.types.contains(t->type)) {
            filter.types.remove(t->type);
        } else {
            filter.types.insert(t->type);
        }
        if (filter.types.isEmpty()) filter.types = railFilterRulesAllTypes();
    } else {
        // Reached for VisibilityPick, the one alternative not tested above. A new alternative in
        // Action would land here too unless it gets its own branch.
        includeWorkersAndAutomation = !includeWorkersAndAutomation;
    }
}

bool hasAllTypes(const SessionOrganizerFilter& filter) { return filter.types == railFilterRulesAllTypes(); }

bool typeSelected(const SessionOrganizerFilter& filter, SessionType type)
{
    // With the full set no tile is lit, though the set contains each type, because the full set
    // means no type filter.
    return !hasAllTypes(filter) && filter.types.contains(type);
}

int activeCount(const SessionOrganizerFilter& filter, bool includeWorkersAndAutomation)
{
    // A filter with a machine and status live, all three types and the flag off counts 2.
    int count = 0;
    if (filter.machine) ++count;
    if (filter.cli) ++count;
    if (filter.status != SessionOrganizerStatus::all) ++count;
    if (!hasAllTypes(filter)) ++count;
    if (includeWorkersAndAutomation) ++count;
    return count;
}

QString filtersToggleName(int count)
{
    if (count == 0) return QStringLiteral("Filters");
    return QStringLiteral("Filters, %1 active").arg(count);
}

QString activeNote(int count) { return QStringLiteral("%1 active").arg(count); }

QString showSessionsTitle(int sessionCount)
{
    // The first arg call fills %1 and the second fills %2; a count of 0 takes the plural.
    return QStringLiteral("Show %1 %2").arg(sessionCount).arg(sessionCount == 1 ? QStringLiteral("session")
                                                                                 : QStringLiteral("sessions"));
}

SessionOrganizerFilter effectiveFilter(SessionOrganizerFilter filter, bool includeWorkersAndAutomation)
{
    // The filter came in by value, so the caller's own field keeps its value.
    filter.includeWorkersAndAutomation = includeWorkersAndAutomation;
    return filter;
}

int sessionCount(const QList<OrganizedSession>& organised, const SessionOrganizerFilter& filter,
                 bool includeWorkersAndAutomation)
{
    const SessionOrganizerFilter effective = effectiveFilter(filter, includeWorkersAndAutomation);
    // Trimmed once ahead of the loop, since keeps takes the trimmed text for every row.
    const QString trimmed = effective.query.trimmed();
    int count = 0;
    for (const OrganizedSession& row : organised)
        if (effective.keeps(row, trimmed)) ++count;
    return count;
}

} // namespace tolvane::RailFilterRules
