/*
 * Turns session rows and organisation entries into the lists the rail shows, and redoes as little
 * as possible when inputs change. A call first brings the join up to date: it is kept when the
 * inputs are equal, patched in place when a few listed rows changed, and otherwise rebuilt. The
 * join, its lookup, the sort facts and the search texts run parallel by position and have to
 * change together. Each rebuild or patch raises a generation number that is part of the key of the
 * cached projection and the cached placement, so results of an older join are not returned.
 * `place` filters, sorts and groups row positions, and `project` expands its result into full row
 * lists.
 */
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"

#include <algorithm>

namespace tolvane {

namespace {

/// `a == b` for two lists of large records. Unshared copies of the rail's
/// lists are several megabytes, and comparing them waits on memory far more
/// than it computes: the records a few places ahead are fetched while the
/// current ones are compared.
template <class T> bool snapshotSameList(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size()) return false;
    // Implicitly shared copies of one list point at the same data, so they are equal without
    // reading a record.
    if (a.constData() == b.constData()) return true;
    constexpr qsizetype ahead = 3;
    constexpr size_t line = 64;
    const T* pa = a.constData();
    const T* pb = b.constData();
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The bound keeps the fetched addresses inside the arrays: with 10 records the last fetch
        // happens at i = 6, for record 9.
        if (i + ahead < n) {
            const char* na = reinterpret_cast<const char*>(pa + i + ahead);
            const char* nb = reinterpret_cast<const char*>(pb + i + ahead);
            // One fetch per 64 bytes covers the record: one of 200 bytes takes four, at offsets 0,
            // 64, 128 and 192.
            for (size_t offset = 0; offset < sizeof(T); offset += line) {
                __builtin_prefetch(na + offset);
                __builtin_prefetch(nb + offset);
            }
        }
        if (!(pa[i] == pb[i])) return false;
    }
    return true;
}

} // namespace

SessionOrganizerProjection SessionOrganizerSnapshotCache::resolveProjection(
    const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries,
    const SessionOrganizerFilter& filter, const QStringList& pinnedOrder, bool pinnedManual, const QDateTime& now,
    const QTimeZone& zone, const QLocale& locale)
{
    // The join has to be current before `project` runs, because its generation is part of the
    // cache key.
    joinIfChanged(rows, entries);
    return project(filter, pinnedOrder, pinnedManual, now, zone, locale);
}

void SessionOrganizerSnapshotCache::joinIfChanged(const QList<FleetSearchSession>& rows,
                                                  const QList<SessionOrganizationEntry>& entries)
{
    // Entries count as unchanged only if the last join came from a list too. A join from the hash
    // form clears `m_lastEntriesArray`, so switching between the two forms joins again.
    const bool sameEntries =
        m_hasValue && !m_lastEntriesMap && m_lastEntriesArray && snapshotSameList(*m_lastEntriesArray, entries);
    const bool reuse = sameEntries && snapshotSameList(m_lastRows, rows);
    // A patch is tried only with equal entries, since it replaces sessions and leaves the rest of
    // each joined row as it was. If it declines, nothing has been modified and the full join
    // follows.
    if (!reuse && !(sameEntries && patchJoin(rows))) {
        join(rows, entries);
        m_lastEntriesArray = entries;
        m_lastEntriesMap.reset();
    }
}

SessionOrganizerProjection SessionOrganizerSnapshotCache::resolveProjection(
    const QList<FleetSearchSession>& rows, const QHash<QString, SessionOrganizationEntry>& entriesByKey,
    const SessionOrganizerFilter& filter, const QStringList& pinnedOrder, bool pinnedManual, const QDateTime& now,
    const QTimeZone& zone, const QLocale& locale)
{
    // This form has no patch path: a single changed row joins everything again.
    const bool reuse = m_hasValue && !m_lastEntriesArray && m_lastEntriesMap && snapshotSameList(m_lastRows, rows)
                       && *m_lastEntriesMap == entriesByKey;
    if (!reuse) {
        // A hash has no defined order, so rows rebuilt from entries without a listed session come
        // in arbitrary order here.
        join(rows, entriesByKey.values());
        m_lastEntriesMap = entriesByKey;
        m_lastEntriesArray.reset();
    }
    return project(filter, pinnedOrder, pinnedManual, now, zone, locale);
}

void SessionOrganizerSnapshotCache::join(const QList<FleetSearchSession>& rows,
                                         const QList<SessionOrganizationEntry>& entries)
{
    // The old rows and their search texts are moved out first, so that they can be compared with
    // the new join by position below.
    const QList<OrganizedSession> previous = std::move(m_cachedAll);
    std::vector<SessionSearchText> previousTexts = std::move(m_searchTexts);
    m_searchTexts.clear();

    m_cachedAll = SessionOrganizer::organize(rows, entries);
    m_cachedLookup = std::make_shared<SessionOrganizerLookup>(m_cachedAll);
    m_rowFacts.clear();
    m_rowFacts.reserve(size_t(m_cachedAll.size()));
    for (const OrganizedSession& row : std::as_const(m_cachedAll)) m_rowFacts.push_back(RailSortModes::rowFacts(row));
    // Search texts are folded on the first search; once there are some, a
    // row whose searched texts did not change keeps its own.
    if (!previousTexts.empty()) {
        m_searchTexts.reserve(size_t(m_cachedAll.size()));
        for (qsizetype i = 0; i < m_cachedAll.size(); ++i) {
            const FleetSearchSession& session = m_cachedAll.at(i).session;
            // Rows are paired by position, not by key. After an insertion at the top the later
            // rows shift by one and are mostly folded again, which costs time but stays correct.
            if (i < previous.size() && size_t(i) < previousTexts.size()
                && SessionSearchText::sameSearchedTexts(previous.at(i).session, session))
                m_searchTexts.push_back(std::move(previousTexts[size_t(i)]));
            else
                m_searchTexts.push_back(SessionSearchText::of(session));
        }
    }
    m_lastRows = rows;
    m_hasValue = true;
    // The new generation makes both cached results stale, because their stored inputs still carry
    // the old number.
    ++m_snapshotGeneration; // unsigned: wraps
    ++m_joinCount;
    // A whole join cannot be described as a set of changed keys, so an earlier patch record must
    // not survive it.
    m_lastPatch.reset();
}

bool SessionOrganizerSnapshotCache::patchJoin(const QList<FleetSearchSession>& rows)
{
    // The join may be longer than `rows`, since rows rebuilt from archive snapshots follow the
    // listed ones. Fewer joined rows than listed ones would break the shared positions used below.
    if (!m_hasValue || rows.size() != m_lastRows.size() || m_cachedAll.size() < rows.size()) return false;
    // With a key listed twice the lookup keeps the first row: join whole.
    if (m_cachedLookup->size() != m_cachedAll.size()) return false;
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FleetSearchSession& was = m_lastRows.at(i);
        const FleetSearchSession& now = rows.at(i);
        if (was == now) continue;
        // All the reasons to decline are checked before the first write, so returning false leaves
        // the join intact.
        if (changed.size() == patchLimit) return false;
        // Session id, machine and CLI identify a row. If one changed, the entry joined to it and
        // its place in the lookup could be wrong.
        if (was.sessionID != now.sessionID || was.machine != now.machine || was.cli != now.cli) return false;
        changed.append(i);
    }
    // The cached projection lets go of the join and the lookup first: when
    // no one else holds them (the caller let go of its projection) they are
    // changed in place instead of copied whole.
    if (m_cachedProjection) {
        // Emptying these is harmless even if the projection is not patched later: its inputs keep
        // the old generation, so `project` computes a new one instead of returning it.
        m_cachedProjection->all = {};
        m_cachedProjection->lookup = SessionOrganizerLookup::empty();
    }
    if (m_cachedPlacement) {
        m_cachedPlacement->all = {};
        m_cachedPlacement->lookup = SessionOrganizerLookup::empty();
    }
    // The lookup shares the joined rows: let go of it so they change in place.
    // A patch keeps every key in its place, so the same index serves the patched rows.
    const QHash<QString, qsizetype> index = m_cachedLookup->index();
    m_cachedLookup.reset();
    // The joined rows start with the listed rows, in their order.
    QList<OrganizedSession> before;
    QSet<QString> keys;
    for (const qsizetype i : std::as_const(changed)) {
        OrganizedSession& row = m_cachedAll[i];
        // The old row is saved before it is overwritten; `before` runs parallel to `changed`, so
        // `before[k]` is the old state of row `changed[k]`.
        before.append(row);
        row.session = rows.at(i);
        m_rowFacts[size_t(i)] = RailSortModes::rowFacts(row);
        // Before the first search there are no texts, and the size check skips this step. A change
        // outside the searched fields keeps the folded text.
        if (size_t(i) < m_searchTexts.size()
            && !SessionSearchText::sameSearchedTexts(before.constLast().session, row.session))
            m_searchTexts[size_t(i)] = SessionSearchText::of(row.session);
        keys.insert(row.id());
    }
    // Built only after the last row is patched, so that the lookup sees the new sessions.
    m_cachedLookup = std::make_shared<SessionOrganizerLookup>(m_cachedAll, index);
    m_lastRows = rows;
    const quint64 from = m_snapshotGeneration;
    ++m_snapshotGeneration; // unsigned: wraps
    // Tells which keys changed since which generation: a patch from 7 to 8 stores 7 with the keys
    // of the changed rows.
    m_lastPatch = RowPatch{from, std::move(keys)};
    // Runs last because it reads the patched rows, facts, lookup and generation.
    patchProjection(changed, before, from);
    return true;
}

// Tells whether the changed rows would land in the same places under `filter`, so that cached
// lists need only new row copies. It runs after the join was patched: old rows come from `before`,
// new ones from `m_cachedAll`. A false answer only costs a new computation.
bool SessionOrganizerSnapshotCache::keepPlaces(const SessionOrganizerFilter& filter, const QList<qsizetype>& changed,
                                               const QList<OrganizedSession>& before) const
{
    // Agent groups are labelled from other rows: build them again.
    if (filter.collection == SessionCollection::agents) return false;
    const QString query = filter.query.trimmed();
    for (qsizetype k = 0; k < changed.size(); ++k) {
        const OrganizedSession& was = before.at(k);
        const OrganizedSession& now = m_cachedAll.at(changed.at(k));
        const FleetSearchSession& a = was.session;
        const FleetSearchSession& b = now.session;
        // What places a row: the filter's verdict, the sort's facts, its day
        // and its parent.
        if (filter.keeps(was, query) != filter.keeps(now, query)) return false;
        if (a.live != b.live || a.type != b.type || was.parent() != now.parent()) return false;
        // The old facts are computed again, since `m_rowFacts` already holds the new ones.
        if (RailSortModes::rowFacts(was).timestamp != m_rowFacts[size_t(changed.at(k))].timestamp) return false;
        const std::optional<double> dayA = a.cachedActivitySeconds();
        const std::optional<double> dayB = b.cachedActivitySeconds();
        // The activity times must be equal, not merely on the same day: a move from 10:00 to 10:05
        // gives up the cached places. Written as a negated equality, it also treats NaN as a
        // change.
        if (dayA.has_value() != dayB.has_value() || (dayA && !(*dayA == *dayB))) return false;
        // Titles decide places only in the name sort, so in other sorts a renamed session can
        // still be patched.
        if (filter.sort == RailSortMode::name && a.displayTitle() != b.displayTitle()) return false;
    }
    return true;
}

void SessionOrganizerSnapshotCache::patchProjection(const QList<qsizetype>& changed,
                                                    const QList<OrganizedSession>& before, quint64 fromGeneration)
{
    // The rows keep their places: each copy of a patched row is replaced.
    const auto patchList = [&](QList<OrganizedSession>& list) {
        const OrganizedSession* data = list.constData();
        for (qsizetype j = 0; j < list.size(); ++j) {
            const FleetSearchSession& s = data[j].session;
            for (qsizetype k = 0; k < changed.size(); ++k) {
                const FleetSearchSession& was = before.at(k).session;
                if (s.sessionID != was.sessionID || s.machine != was.machine || s.cli != was.cli) continue;
                // Writing through `list[j]` may detach a shared list and move its data, so the
                // pointer is read again. Lists without a changed row are never detached.
                list[j] = m_cachedAll.at(changed.at(k));
                data = list.constData();
                break;
            }
        }
    };
    // The projection must belong to the generation just before this patch; an older one would lack
    // earlier changes as well.
    if (m_cachedProjection && m_lastProjectionInputs && m_lastProjectionInputs->snapshotGeneration == fromGeneration
        && keepPlaces(m_lastProjectionInputs->filter, changed, before)) {
        SessionOrganizerProjection& p = *m_cachedProjection;
        p.all = m_cachedAll;
        p.lookup = m_cachedLookup;
        patchList(p.visible);
        patchList(p.pinned);
        patchList(p.recent);
        for (SessionOrganizer::DateGroup& group : p.pinnedDateGroups) patchList(group.rows);
        for (SessionOrganizer::DateGroup& group : p.recentDateGroups) patchList(group.rows);
        // Moving the stored generation forward lets the next `project` call with otherwise equal
        // inputs return the patched projection.
        m_lastProjectionInputs->snapshotGeneration = m_snapshotGeneration;
    }
    // A placement names the other rows by position in the join: only its
    // row copies need the new sessions.
    if (m_cachedPlacement && m_lastPlacementInputs && m_lastPlacementInputs->snapshotGeneration == fromGeneration
        && keepPlaces(m_lastPlacementInputs->filter, changed, before)) {
        SessionOrganizerPlacement& p = *m_cachedPlacement;
        p.all = m_cachedAll;
        p.lookup = m_cachedLookup;
        // `visibleAgents` needs no patch, since `keepPlaces` declines for the agents collection.
        patchList(p.pinned);
        for (SessionOrganizer::DateGroup& group : p.pinnedDateGroups) patchList(group.rows);
        for (SessionOrganizer::DateGroup& group : p.recentDateGroups) patchList(group.rows);
        m_lastPlacementInputs->snapshotGeneration = m_snapshotGeneration;
    }
}

const std::vector<SessionSearchText>& SessionOrganizerSnapshotCache::searchTexts()
{
    // A size mismatch means that no search has run on this join yet. Joins and patches keep
    // existing texts in step with the rows, so a matching size is enough.
    if (m_searchTexts.size() != size_t(m_cachedAll.size())) {
        m_searchTexts.clear();
        m_searchTexts.reserve(size_t(m_cachedAll.size()));
        for (const OrganizedSession& row : std::as_const(m_cachedAll))
            m_searchTexts.push_back(SessionSearchText::of(row.session));
    }
    return m_searchTexts;
}

SessionOrganizerSnapshotCache::ProjectionCacheInputs SessionOrganizerSnapshotCache::inputsFor(
    const SessionOrganizerFilter& filter, const QStringList& pinnedOrder, bool pinnedManual, const QDateTime& now,
    const QTimeZone& zone) const
{
    ProjectionCacheInputs inputs;
    inputs.snapshotGeneration = m_snapshotGeneration;
    inputs.filter = filter;
    inputs.pinnedOrder = pinnedOrder;
    inputs.pinnedManual = pinnedManual;
    // The machine order is part of the key, so a changed order leads to a new placement even if
    // the rows are the same.
    inputs.machineOrder = RailSortModes::machineOrder();
    // Only the start of the day goes into the key, not the time: calls at 09:00 and 17:00 share a
    // result, and the first call after midnight computes again because "Today" and "Yesterday"
    // have moved.
    inputs.dayStartSeconds = double(now.toTimeZone(zone).date().startOfDay(zone).toSecsSinceEpoch());
    return inputs;
}

SessionOrganizerPlacement SessionOrganizerSnapshotCache::place(const ProjectionCacheInputs& inputs, const QDateTime& now,
                                                               const QTimeZone& zone, const QLocale& locale)
{
    const SessionOrganizerFilter& filter = inputs.filter;
    SessionOrganizerPlacement p;
    p.all = m_cachedAll;
    p.lookup = m_cachedLookup;
    // The order read with the inputs is the one this placement is filed under.
    const RailSortContext context(inputs.machineOrder, locale);

    // The rows the filter keeps, as positions in the join, pinned apart.
    const QString query = filter.query.trimmed();
    // An empty query leaves the pointer null, so the texts are not folded until someone searches.
    const std::vector<SessionSearchText>* texts = query.isEmpty() ? nullptr : &searchTexts();
    const SessionSearchText::Query search(query);
    std::vector<qsizetype> pinnedAt;
    std::vector<qsizetype> restAt;
    restAt.reserve(size_t(m_cachedAll.size()));
    for (qsizetype i = 0; i < m_cachedAll.size(); ++i) {
        const OrganizedSession& row = m_cachedAll.at(i);
        // The field checks come first, so text is searched only in rows that could be shown.
        if (!filter.keepsApartFromQuery(row)) continue;
        if (texts && !search.matches(row.session, (*texts)[size_t(i)])) continue;
        (row.isPinned() ? pinnedAt : restAt).push_back(i);
    }
    const PinRank ranks = SessionOrganizer::pinRanks(inputs.pinnedOrder);
    RailSortModes::sortPositions(filter.sort, restAt, m_cachedAll, m_rowFacts, ranks, context);
    // Pinned rows in manual order skip this sort; they are ordered by their pin ranks below.
    if (!inputs.pinnedManual)
        RailSortModes::sortPositions(filter.sort, pinnedAt, m_cachedAll, m_rowFacts, ranks, context);

    QList<OrganizedSession> pinned;
    pinned.reserve(qsizetype(pinnedAt.size()));
    for (const qsizetype at : pinnedAt) pinned.append(m_cachedAll.at(at));
    if (inputs.pinnedManual) pinned = RailSortModes::pinnedManualOrder(std::move(pinned), ranks);
    // Counted here because both position lists are still complete; `restAt` is moved away later.
    p.visibleCount = qsizetype(pinnedAt.size() + restAt.size());

    if (filter.collection == SessionCollection::agents) {
        // Only the agents collection needs every visible row as a row.
        p.visibleAgents = std::move(pinned);
        p.visibleAgents.reserve(p.visibleCount);
        // Pinned rows are already in front, so the agent groups, which follow the first row of
        // each group, start with theirs.
        for (const qsizetype at : restAt) p.visibleAgents.append(m_cachedAll.at(at));
        p.agentGroups = SessionOrganizer::agentGroups(p.visibleAgents, *m_cachedLookup);
        return p;
    }
    p.pinned = std::move(pinned);
    p.recentAt = std::move(restAt);
    if (filter.sort == RailSortMode::date) {
        // Manually ordered pins get no day groups, because grouping by day would override the
        // chosen order.
        if (!inputs.pinnedManual) p.pinnedDateGroups = SessionOrganizer::dateGroups(p.pinned, now, zone, locale);
        // At most `recentDateGroupLimit` recent rows are grouped; the rest are still reachable
        // through `recentAt`.
        p.recentDateGroups = SessionOrganizer::dateGroups(p.recentRows(recentDateGroupLimit), now, zone, locale);
    }
    return p;
}

SessionOrganizerProjection SessionOrganizerSnapshotCache::project(const SessionOrganizerFilter& filter,
                                                                  const QStringList& pinnedOrder, bool pinnedManual,
                                                                  const QDateTime& now, const QTimeZone& zone,
                                                                  const QLocale& locale)
{
    ProjectionCacheInputs inputs = inputsFor(filter, pinnedOrder, pinnedManual, now, zone);
    // Equal inputs return the stored projection, whose lists are implicitly shared, so the copy is
    // cheap.
    if (m_cachedProjection && m_lastProjectionInputs == inputs) return *m_cachedProjection;

    SessionOrganizerPlacement placed = place(inputs, now, zone, locale);
    SessionOrganizerProjection p;
    p.all = placed.all;
    p.lookup = placed.lookup;
    if (filter.collection == SessionCollection::agents) {
        p.visible = std::move(placed.visibleAgents);
        p.agentGroups = std::move(placed.agentGroups);
    } else {
        p.recent = placed.recentRows(qsizetype(placed.recentAt.size()));
        p.visible.reserve(placed.visibleCount);
        // Pinned rows are appended to `visible` before they are moved into `p.pinned`; the other
        // way round they would be missing here.
        p.visible.append(placed.pinned);
        p.visible.append(p.recent);
        p.pinned = std::move(placed.pinned);
        p.pinnedDateGroups = std::move(placed.pinnedDateGroups);
        p.recentDateGroups = std::move(placed.recentDateGroups);
    }
    m_lastProjectionInputs = std::move(inputs);
    m_cachedProjection = p;
    // Counts computed results, not calls: a cache hit or a patch leaves it alone.
    // `resolvePlacement` raises the same counter.
    ++m_projectionComputeCount;
    return p;
}

SessionOrganizerPlacement SessionOrganizerSnapshotCache::resolvePlacement(
    const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries,
    const SessionOrganizerFilter& filter, const QStringList& pinnedOrder, bool pinnedManual, const QDateTime& now,
    const QTimeZone& zone, const QLocale& locale)
{
    joinIfChanged(rows, entries);
    ProjectionCacheInputs inputs = inputsFor(filter, pinnedOrder, pinnedManual, now, zone);
    // Placements have their own cache beside the projections, so using both forms in turn on one
    // join does not make them evict each other.
    if (m_cachedPlacement && m_lastPlacementInputs == inputs) return *m_cachedPlacement;
    SessionOrganizerPlacement p = place(inputs, now, zone, locale);
    m_lastPlacementInputs = std::move(inputs);
    m_cachedPlacement = p;
    ++m_projectionComputeCount;
    return p;
}

QList<OrganizedSession> SessionOrganizerPlacement::recentRows(qsizetype count) const
{
    // A larger count is cut to the rows there are: asking for 50 of 12 gives 12.
    const qsizetype n = std::min(count, recentCount());
    QList<OrganizedSession> out;
    out.reserve(n);
    // Positions are read against the placement's own `all`, so they stay valid for a caller that
    // holds this placement after the cache has joined again.
    for (qsizetype i = 0; i < n; ++i) out.append(all.at(recentAt[size_t(i)]));
    return out;
}

} // namespace tolvane
