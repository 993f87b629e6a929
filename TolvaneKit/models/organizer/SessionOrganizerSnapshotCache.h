#pragma once
// The memo between the rail list and the organizer: it joins rows and entries
// only when they changed, and filters, sorts and groups only when the join,
// the filter, the pinned order, the manual flag, the registry's machine order
// or the day changed. One cache per list view; main thread only.

#include "TolvaneKit/models/organizer/SessionOrganizer.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <memory>
#include <optional>
#include <vector>

namespace tolvane {

/// The finished content of the rail list.
struct SessionOrganizerProjection {
    QList<OrganizedSession> all;
    std::shared_ptr<const SessionOrganizerLookup> lookup = SessionOrganizerLookup::empty();
    /// Rows the filter keeps, pinned first.
    QList<OrganizedSession> visible;
    /// Visible pinned rows (empty for the agents collection).
    QList<OrganizedSession> pinned;
    /// Visible other rows (empty for the agents collection).
    QList<OrganizedSession> recent;
    /// Day groups of `pinned` under the date sort without manual pins.
    QList<SessionOrganizer::DateGroup> pinnedDateGroups;
    /// Day groups of the first 150 rows of `recent` under the date sort.
    QList<SessionOrganizer::DateGroup> recentDateGroups;
    /// Parent and mission groups of the agents collection.
    QList<SessionOrganizer::AgentGroup> agentGroups;
};

class SessionOrganizerSnapshotCache {
public:
    /// Rows of `recent` that get day groups.
    static constexpr qsizetype recentDateGroupLimit = 150;

    SessionOrganizerSnapshotCache() = default;

    /// The projection for these inputs; `zone` fixes the day (its start of
    /// day is part of the memo key), `locale` formats dated headings.
    SessionOrganizerProjection resolveProjection(const QList<FleetSearchSession>& rows,
                                                 const QList<SessionOrganizationEntry>& entries,
                                                 const SessionOrganizerFilter& filter, const QStringList& pinnedOrder,
                                                 bool pinnedManual, const QDateTime& now, const QTimeZone& zone,
                                                 const QLocale& locale = QLocale());
    /// The same with the entries keyed by session key. A call in one form
    /// after a join in the other always joins again.
    SessionOrganizerProjection resolveProjection(const QList<FleetSearchSession>& rows,
                                                 const QHash<QString, SessionOrganizationEntry>& entriesByKey,
                                                 const SessionOrganizerFilter& filter, const QStringList& pinnedOrder,
                                                 bool pinnedManual, const QDateTime& now, const QTimeZone& zone,
                                                 const QLocale& locale = QLocale());

    /// Joins made (wrapping).
    quint64 snapshotGeneration() const { return m_snapshotGeneration; }
    /// Projections built.
    int projectionComputeCount() const { return m_projectionComputeCount; }

private:
    struct ProjectionCacheInputs {
        quint64 snapshotGeneration = 0;
        SessionOrganizerFilter filter;
        QStringList pinnedOrder;
        bool pinnedManual = false;
        QList<MachineID> machineOrder;
        double dayStartSeconds = 0;
        bool operator==(const ProjectionCacheInputs&) const = default;
    };

    void join(const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries);
    SessionOrganizerProjection project(const SessionOrganizerFilter& filter, const QStringList& pinnedOrder,
                                       bool pinnedManual, const QDateTime& now, const QTimeZone& zone,
                                       const QLocale& locale);
    /// The search texts of the joined rows, folded on first use.
    const std::vector<SessionSearchText>& searchTexts();

    bool m_hasValue = false;
    quint64 m_snapshotGeneration = 0;
    QList<FleetSearchSession> m_lastRows;
    std::optional<QList<SessionOrganizationEntry>> m_lastEntriesArray;
    std::optional<QHash<QString, SessionOrganizationEntry>> m_lastEntriesMap;
    QList<OrganizedSession> m_cachedAll;
    std::shared_ptr<const SessionOrganizerLookup> m_cachedLookup = SessionOrganizerLookup::empty();
    // One per row of m_cachedAll: what every sort reads, and (once searched)
    // the folded search text.
    std::vector<RailSortModes::RowFacts> m_rowFacts;
    std::vector<SessionSearchText> m_searchTexts;
    std::optional<ProjectionCacheInputs> m_lastProjectionInputs;
    std::optional<SessionOrganizerProjection> m_cachedProjection;
    int m_projectionComputeCount = 0;
};

} // namespace tolvane
