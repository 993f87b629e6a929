#pragma once
// The memo between the rail list and the organizer: it joins rows and entries
// only when they changed, and filters, sorts and groups only when the join,
// the filter, the pinned order, the manual flag, the registry's machine order
// or the day changed. One cache per list view; main thread only.
//
// A reload that changes a few sessions in place (same keys in the same
// places, the same entries; a new title, say) is patched into the join
// instead of joining again; when those sessions keep their place in the
// projection (the filter's verdict, the sort's facts and the day are the
// same), the projection is patched too instead of being built again. Either
// way the answer is the one a whole build gives.

#include "TolvaneKit/models/organizer/SessionOrganizer.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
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

/// The same content without a copy of every visible row: the pinned rows and
/// the groups as rows, the other visible rows as positions in the join. What
/// a list that draws only the first rows of the sessions block needs.
struct SessionOrganizerPlacement {
    QList<OrganizedSession> all;
    std::shared_ptr<const SessionOrganizerLookup> lookup = SessionOrganizerLookup::empty();
    /// Rows the filter keeps, pinned included.
    qsizetype visibleCount = 0;
    /// Visible pinned rows (empty for the agents collection).
    QList<OrganizedSession> pinned;
    /// Positions in `all` of the visible other rows, in order (empty for the agents collection).
    std::vector<qsizetype> recentAt;
    QList<SessionOrganizer::DateGroup> pinnedDateGroups;
    QList<SessionOrganizer::DateGroup> recentDateGroups;
    /// The agents collection: its visible rows and their groups.
    QList<OrganizedSession> visibleAgents;
    QList<SessionOrganizer::AgentGroup> agentGroups;

    qsizetype recentCount() const { return qsizetype(recentAt.size()); }
    /// The first `count` visible other rows.
    QList<OrganizedSession> recentRows(qsizetype count) const;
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

    /// The placement for these inputs (the same join and memo rules; the
    /// projection's rows, with the other visible rows as positions).
    SessionOrganizerPlacement resolvePlacement(const QList<FleetSearchSession>& rows,
                                               const QList<SessionOrganizationEntry>& entries,
                                               const SessionOrganizerFilter& filter, const QStringList& pinnedOrder,
                                               bool pinnedManual, const QDateTime& now, const QTimeZone& zone,
                                               const QLocale& locale = QLocale());

    /// Sessions that differ from the last joined ones are patched in, up to this many.
    static constexpr qsizetype patchLimit = 8;

    /// Joins made, whole or patched (wrapping).
    quint64 snapshotGeneration() const { return m_snapshotGeneration; }
    /// The last join's patch: it replaced the sessions of `keys` in the join
    /// of `fromGeneration` and changed nothing else.
    struct RowPatch {
        quint64 fromGeneration = 0;
        QSet<QString> keys;
    };
    /// The last join's patch; none when it was a whole join.
    const std::optional<RowPatch>& lastPatch() const { return m_lastPatch; }
    /// Whole joins made (patches not counted).
    int joinCount() const { return m_joinCount; }
    /// Projections and placements built.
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
    void joinIfChanged(const QList<FleetSearchSession>& rows, const QList<SessionOrganizationEntry>& entries);
    ProjectionCacheInputs inputsFor(const SessionOrganizerFilter& filter, const QStringList& pinnedOrder,
                                    bool pinnedManual, const QDateTime& now, const QTimeZone& zone) const;
    SessionOrganizerPlacement place(const ProjectionCacheInputs& inputs, const QDateTime& now, const QTimeZone& zone,
                                    const QLocale& locale);
    /// Whether the patched rows keep their places under `filter`.
    bool keepPlaces(const SessionOrganizerFilter& filter, const QList<qsizetype>& changed,
                    const QList<OrganizedSession>& before) const;
    /// Patches `rows` into the join when they differ from the last rows only
    /// in a few sessions kept in place; false (nothing changed) otherwise.
    bool patchJoin(const QList<FleetSearchSession>& rows);
    /// Replaces the patched rows in the cached projection and placement when
    /// they keep their places; otherwise the next one is built whole.
    void patchProjection(const QList<qsizetype>& changed, const QList<OrganizedSession>& before, quint64 fromGeneration);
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
    // Handed out as const; changed in place only while the cache alone holds it.
    std::shared_ptr<SessionOrganizerLookup> m_cachedLookup = std::make_shared<SessionOrganizerLookup>();
    // One per row of m_cachedAll: what every sort reads, and (once searched)
    // the folded search text.
    std::vector<RailSortModes::RowFacts> m_rowFacts;
    std::vector<SessionSearchText> m_searchTexts;
    std::optional<ProjectionCacheInputs> m_lastProjectionInputs;
    std::optional<SessionOrganizerProjection> m_cachedProjection;
    std::optional<ProjectionCacheInputs> m_lastPlacementInputs;
    std::optional<SessionOrganizerPlacement> m_cachedPlacement;
    int m_projectionComputeCount = 0;
    std::optional<RowPatch> m_lastPatch;
    int m_joinCount = 0;
};

} // namespace tolvane
