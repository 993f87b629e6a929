/*
 * Turns a model catalogue and the picker's inputs into the rows to draw. resolve comes first and
 * yields the filtered sections and the flat visibleModels list; highlightedID turns an index into
 * that list into an id; rows lays out the sections and marks that id. rows does not filter again,
 * so it needs the same catalogue and inputs that resolve had.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelPickerContent.h"

#include "TolvaneKit/models/ModelSearch.h"

#include <algorithm>
#include <vector>

namespace tolvane::SessionModelPickerContent {

const QString& recentKey()
{
    // Recent and the providers share `inputs.expanded`. The leading NUL keeps this key apart from
    // a provider that is itself called "recent".
    static const QString key = QString(QChar(u'\0')) + QStringLiteral("recent");
    return key;
}

bool searching(const QString& query)
{
    return !query.trimmed().isEmpty();
}

QList<SessionModelOption> filtered(const QList<SessionModelOption>& options, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return options;
    return ModelSearch::search(options, trimmed, [](const SessionModelOption& o) { return o.searchFields(); });
}

namespace {

QList<SessionModelOption> pickerListed(const QHash<QString, SessionModelOption>& lookup, const QStringList& ids,
                                       const QString& query)
{
    QList<SessionModelOption> out;
    // Walks the ids, not the hash, so the result keeps their order, repeats included. Ids the
    // catalogue does not hold are skipped.
    for (const QString& id : ids)
        if (const auto it = lookup.constFind(id); it != lookup.constEnd()) out.append(*it);
    return filtered(out, query);
}

} // namespace

Resolved resolve(const SessionModelCatalog& catalog, const Inputs& inputs)
{
    Resolved r;
    // The first option with an id wins, so a model in two groups resolves to the earlier one. The
    // map has to be full before the pickerListed calls, which look ids up in it.
    for (const SessionModelGroup& group : catalog.groups)
        for (const SessionModelOption& option : group.models)
            if (!r.lookupByID.contains(option.id)) r.lookupByID.insert(option.id, option);
    const bool isSearching = searching(inputs.query);
    r.favorites = pickerListed(r.lookupByID, inputs.favorites, inputs.query);
    // The embedded picker shows the current model in a "Selected" row of its own, so it is taken
    // out of the favourites here. It stays in the recent list and in its group.
    if (inputs.embedded && catalog.current) {
        const QString currentId = catalog.current->id;
        r.favorites.removeIf([&](const SessionModelOption& o) { return o.id == currentId; });
    }
    r.recent = pickerListed(r.lookupByID, catalog.recent, inputs.query);

    std::optional<ModelSearch::PreparedQuery> prepared;
    // Prepared once and reused for the options of all groups.
    if (isSearching) prepared.emplace(inputs.query.trimmed());
    for (const SessionModelGroup& group : catalog.groups) {
        GroupRows entry{group, {}};
        if (prepared) {
            // Pairs of score and position in the group. Lower scores come first, and the stable
            // sort keeps ties in catalogue order: scores 2, 0, 2 for options A, B, C give B, A, C.
            // Options without a score drop out.
            std::vector<std::pair<int, qsizetype>> scored;
            for (qsizetype i = 0; i < group.models.size(); ++i)
                if (const std::optional<int> s = prepared->score(group.models.at(i).searchFields())) scored.emplace_back(*s, i);
            std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            entry.models.reserve(qsizetype(scored.size()));
            for (const auto& s : scored) entry.models.append(group.models.at(s.second));
        } else {
            entry.models = group.models;
        }
        if (!entry.models.isEmpty()) r.groups.append(std::move(entry));
    }

    // The order favourites, recent, groups has to match the layout in rows, because activeIndex
    // counts through this list.
    r.visibleModels = r.favorites;
    // The recent and group sections stay filled in the result even when this returns early, so
    // rows has to test `switchable` again.
    if (inputs.embedded && !catalog.switchable) return r;
    // Recent folds only in the embedded picker, and a search opens it. While folded, its models
    // must not be reachable by index.
    if (!r.recent.isEmpty() && (!inputs.embedded || isSearching || inputs.expanded.contains(recentKey())))
        r.visibleModels.append(r.recent);
    for (const GroupRows& g : r.groups)
        if (isSearching || inputs.expanded.contains(g.group.provider)) r.visibleModels.append(g.models);
    return r;
}

std::optional<QString> highlightedID(const Resolved& resolved, qsizetype activeIndex, bool highlightActive,
                                     const QString& query)
{
    // A search turns the highlight on by itself, whatever highlightActive says.
    if (!highlightActive && !searching(query)) return std::nullopt;
    // A new query can shorten the list and leave an old index past its end; that gives no
    // highlight instead of an invalid access.
    if (activeIndex < 0 || activeIndex >= resolved.visibleModels.size()) return std::nullopt;
    return resolved.visibleModels.at(activeIndex).id;
}

std::optional<QString> currentProvider(const SessionModelCatalog& catalog)
{
    if (!catalog.current) return std::nullopt;
    // Takes the first group that holds the current id, in line with lookupByID; an id in no group
    // gives no value.
    for (const SessionModelGroup& group : catalog.groups)
        for (const SessionModelOption& option : group.models)
            if (option.id == catalog.current->id) return group.provider;
    return std::nullopt;
}

QList<Row> rows(const SessionModelCatalog& catalog, const Resolved& resolved, const Inputs& inputs,
                const std::optional<QString>& highlightedID)
{
    using Kind = Row::Kind;
    QList<Row> out;
    const bool isSearching = searching(inputs.query);
    const std::optional<QString> currentId = catalog.current ? std::optional<QString>(catalog.current->id) : std::nullopt;
    // Built from the inputs because the resolved favourites are filtered and may lack the current
    // model, which would lose its flag in other sections.
    const QSet<QString> favoriteSet(inputs.favorites.cbegin(), inputs.favorites.cend());
    const auto modelRow = [&](const SessionModelOption& option, bool selectable) {
        Row row;
        row.kind = Kind::model;
        row.option = option;
        row.current = currentId && *currentId == option.id;
        row.favorite = favoriteSet.contains(option.id);
        // Compared by id, so a highlighted model that is listed in two open sections is marked in
        // both.
        row.highlighted = selectable && highlightedID && *highlightedID == option.id;
        row.selectable = selectable;
        return row;
    };
    const auto header = [](Kind kind, const QString& title, qsizetype count, const QString& key, bool open) {
        Row row;
        row.kind = kind;
        row.title = title;
        row.count = count;
        row.key = key;
        row.open = open;
        return row;
    };
    const auto appendModels = [&](const QList<SessionModelOption>& options) {
        out.reserve(out.size() + options.size());
        for (const SessionModelOption& option : options) out.append(modelRow(option, true));
    };

    if (inputs.embedded && catalog.current) {
        out.append(header(Kind::sectionTitle, QStringLiteral("Selected"), 0, {}, true));
        // The current model may be in no group. A bare option is then made from its own id and
        // label, with tier and subscription unknown.
        const SessionModelOption option = resolved.lookupByID.value(
            catalog.current->id, SessionModelOption{catalog.current->id, catalog.current->label, std::nullopt, std::nullopt});
        out.append(modelRow(option, false));
    }
    if (!resolved.favorites.isEmpty()) {
        if (inputs.embedded) {
            // The count is taken after filtering: two hits among five favourites show 2. Plain
            // section titles pass 0.
            out.append(header(Kind::favoritesHeader, QStringLiteral("Favorites"), resolved.favorites.size(), {},
                              inputs.favoritesOpen));
            if (inputs.favoritesOpen) appendModels(resolved.favorites);
        } else {
            out.append(header(Kind::sectionTitle, QStringLiteral("Favorites"), 0, {}, true));
            appendModels(resolved.favorites);
        }
    }
    if (!resolved.recent.isEmpty()) {
        if (!inputs.embedded) {
            out.append(header(Kind::sectionTitle, QStringLiteral("Recent"), 0, {}, true));
            appendModels(resolved.recent);
        } else if (catalog.switchable) {
            // The same condition as in resolve; if the two differed, activeIndex would count
            // models that are not drawn.
            const bool open = isSearching || inputs.expanded.contains(recentKey());
            out.append(header(Kind::disclosure, QStringLiteral("Recent"), resolved.recent.size(), recentKey(), open));
            if (open) appendModels(resolved.recent);
        }
    }
    if (!inputs.embedded || catalog.switchable) {
        for (const GroupRows& g : resolved.groups) {
            const bool open = isSearching || inputs.expanded.contains(g.group.provider);
            out.append(header(Kind::disclosure, g.group.label, g.models.size(), g.group.provider, open));
            if (open) appendModels(g.models);
        }
    }
    // The "Selected" row counts as content, so an embedded picker with a current model shows no
    // such line even when a search finds nothing.
    if (resolved.favorites.isEmpty() && resolved.recent.isEmpty() && resolved.groups.isEmpty()
        && !(inputs.embedded && catalog.current))
        out.append(header(Kind::noMatches, QStringLiteral("No matches"), 0, {}, true));
    return out;
}

} // namespace tolvane::SessionModelPickerContent
