#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"

namespace tolvane {

SessionOrganizerProjection SessionOrganizerSnapshotCache::resolveProjection(
    const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries,
    const SessionOrganizerFilter& filter, const QStringList& pinnedOrder, bool pinnedManual, const QDateTime& now,
    const QTimeZone& zone, const QLocale& locale)
{
    const bool reuse = m_hasValue && !m_lastEntriesMap && m_lastEntriesArray && m_lastRows == rows
                       && *m_lastEntriesArray == entries;
    if (!reuse) {
        join(rows, entries);
        m_lastEntriesArray = entries;
        m_lastEntriesMap.reset();
    }
    return project(filter, pinnedOrder, pinnedManual, now, zone, locale);
}

SessionOrganizerProjection SessionOrganizerSnapshotCache::resolveProjection(
    const QList<FleetSearchSession>& rows, const QHash<QString, SessionOrganizationEntry>& entriesByKey,
    const SessionOrganizerFilter& filter, const QStringList& pinnedOrder, bool pinnedManual, const QDateTime& now,
    const QTimeZone& zone, const QLocale& locale)
{
    const bool reuse = m_hasValue && !m_lastEntriesArray && m_lastEntriesMap && m_lastRows == rows
                       && *m_lastEntriesMap == entriesByKey;
    if (!reuse) {
        join(rows, entriesByKey.values());
        m_lastEntriesMap = entriesByKey;
        m_lastEntriesArray.reset();
    }
    return project(filter, pinnedOrder, pinnedManual, now, zone, locale);
}

void SessionOrganizerSnapshotCache::join(const QList<FleetSearchSession>& rows,
                                         const QList<SessionOrganizationEntry>& entries)
{
    m_cachedAll = SessionOrganizer::organize(rows, entries);
    m_cachedLookup = std::make_shared<const SessionOrganizerLookup>(m_cachedAll);
    m_lastRows = rows;
    m_hasValue = true;
    ++m_snapshotGeneration; // unsigned: wraps
}

SessionOrganizerProjection SessionOrganizerSnapshotCache::project(const SessionOrganizerFilter& filter,
                                                                  const QStringList& pinnedOrder, bool pinnedManual,
                                                                  const QDateTime& now, const QTimeZone& zone,
                                                                  const QLocale& locale)
{
    ProjectionCacheInputs inputs;
    inputs.snapshotGeneration = m_snapshotGeneration;
    inputs.filter = filter;
    inputs.pinnedOrder = pinnedOrder;
    inputs.pinnedManual = pinnedManual;
    inputs.machineOrder = RailSortModes::machineOrder();
    inputs.dayStartSeconds = double(now.toTimeZone(zone).date().startOfDay(zone).toSecsSinceEpoch());
    if (m_cachedProjection && m_lastProjectionInputs == inputs) return *m_cachedProjection;

    SessionOrganizerProjection p;
    p.all = m_cachedAll;
    p.lookup = m_cachedLookup;
    // The order read above is the one this projection is filed under.
    const RailSortContext context(inputs.machineOrder, locale);
    p.visible = SessionOrganizer::filter(m_cachedAll, filter, pinnedOrder, pinnedManual, context);
    if (filter.collection == SessionCollection::agents) {
        p.agentGroups = SessionOrganizer::agentGroups(p.visible, *m_cachedLookup);
    } else {
        for (const OrganizedSession& row : std::as_const(p.visible)) (row.isPinned() ? p.pinned : p.recent).append(row);
        if (filter.sort == RailSortMode::date) {
            if (!pinnedManual) p.pinnedDateGroups = SessionOrganizer::dateGroups(p.pinned, now, zone, locale);
            p.recentDateGroups = SessionOrganizer::dateGroups(
                p.recent.size() > recentDateGroupLimit ? p.recent.first(recentDateGroupLimit) : p.recent, now, zone,
                locale);
        }
    }
    m_lastProjectionInputs = std::move(inputs);
    m_cachedProjection = p;
    ++m_projectionComputeCount;
    return p;
}

} // namespace tolvane
