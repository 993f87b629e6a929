#pragma once
// The organised session list of the rail: a controller over the sidebar's
// rows, organisation entries, filter, pinned order and selection that asks
// its snapshot cache for the projection and turns it into display items in
// its model (header "CONVERSATIONS · N", error lines, the empty line, then
// agent groups, or a pinned block and a sessions block, each flat or in
// collapsible day or machine groups; at most 150 rows of the sessions block,
// then "Search or filter to narrow N sessions.").
//
// It keeps only view state: the collapsed group ids (keyed by group id alone,
// so a day collapsed in one block is collapsed in the other; not kept across
// launches), the pinned rows of the latest evaluation (what moves read), the
// status line of each row (per session key) and the restart-availability
// prefetch key. A move yields the new order of the shown pinned rows through
// `pinnedOrderChanged`; saving it is the sidebar's work.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneMac/sidebar/MacSessionOrganizerModel.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvane {

struct SessionListSnapshot;

class MacSessionOrganizer : public QObject {
    Q_OBJECT
public:
    /// Rows of the sessions block drawn.
    static constexpr qsizetype recentLimit = 150;

    struct Parts {
        QPointer<ContinuityStore> continuity;
        /// The restart a row shows when the server reports none for it.
        QPointer<RestartProgressCenter> restartCenter;
        /// The current time (the day groups follow it).
        std::function<QDateTime()> now;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit MacSessionOrganizer(Parts parts, QObject* parent = nullptr);

    MacSessionOrganizerModel& model() { return m_model; }
    const MacSessionOrganizerModel& model() const { return m_model; }

    // ---- Inputs ------------------------------------------------------------
    /// Rows and entries as loaded; the pinned order as row keys (none: the entries').
    void setRows(QList<FleetSearchSession> rows, QList<SessionOrganizationEntry> entries,
                 std::optional<QStringList> pinnedOrder = std::nullopt);
    /// The filter with collection, query, scope and the workers flag in place; the sort comes from `setSortMode`.
    void setFilter(const SessionOrganizerFilter& filter);
    void setSortMode(RailSortMode mode);
    void setPinnedManual(bool manual);
    void setSearchErrors(QMap<QString, QString> errors);
    void setOrganizationError(std::optional<QString> error);
    void setSelectedIdentity(std::optional<QString> key);
    /// Continuity states the rows paint when the store knows none.
    void setPaintedContinuity(QHash<QString, ContinuitySessionState> states);

    const QList<FleetSearchSession>& rows() const { return m_rows; }
    const QList<SessionOrganizationEntry>& entries() const { return m_entries; }
    const SessionOrganizerFilter& filter() const { return m_filter; }
    const std::optional<QString>& selectedIdentity() const { return m_selected; }
    bool pinnedManual() const { return m_pinnedManual; }

    /// The filter handed to the projection (the stored sort in place).
    SessionOrganizerFilter effectiveFilter() const;
    /// The rows of the latest evaluation (the other visible rows as positions).
    const SessionOrganizerPlacement& projection() const { return m_projection; }
    const SessionOrganizerSnapshotCache& cache() const { return m_cache; }
    /// The organised row of a key among all rows, if any.
    const OrganizedSession* organized(const QString& key) const;
    /// The pinned rows of the latest evaluation.
    const QList<OrganizedSession>& livePinned() const { return m_livePinned; }

    // ---- View state --------------------------------------------------------
    bool isCollapsed(const QString& groupID) const { return m_collapsed.contains(groupID); }
    void setCollapsed(const QString& groupID, bool collapsed);
    void toggleGroup(const QString& groupID) { setCollapsed(groupID, !isCollapsed(groupID)); }
    /// The row's status line (none clears it).
    void setRowStatus(const QString& key, std::optional<QString> text);
    std::optional<QString> rowStatus(const QString& key) const;

    // ---- Moves -------------------------------------------------------------
    /// Moves a shown pinned row by `step`; reports and answers the new order, none when nothing moves.
    std::optional<QList<SessionTagIdentity>> movePinned(const QString& key, int step);
    /// Moves the pinned rows at positions `from` before position `to` (as a drop does).
    std::optional<QList<SessionTagIdentity>> dropPinned(const QSet<qsizetype>& from, qsizetype to);

    // ---- Prefetch ----------------------------------------------------------
    /// (machine, CLI) of the live rows the blocks hold, each pair once, in order.
    static QList<ContinuityStore::Pair> uniqueLivePairs(const QList<OrganizedSession>& rows);
    /// The pairs' texts joined by ","; empty without live rows.
    const QString& prefetchKey() const { return m_prefetchKey; }
    QList<ContinuityStore::Pair> prefetchPairs() const { return m_prefetchPairs; }

    /// Organises a saved copy away from the main thread: the function runs on
    /// the worker that decoded the copy and joins and places its rows and
    /// entries (with their pinned order) under the filter, sort and pinned
    /// rule of now, into a memo of its own. The first `setRows` takes that
    /// memo when nothing was organised before it, so the copy's install finds
    /// its join and placement made (a memo that does not fit the rows given
    /// is simply joined again). Main thread; the function is safe to run on
    /// any one thread.
    std::function<void(const SessionListSnapshot&)> savedListPreparation();

    /// Rebuilds the projection and the items now.
    void refresh();
    /// The number of rebuilds of the item list (tests, benchmarks).
    int evaluations() const { return m_evaluations; }
    /// Row labels kept after a prune (two screens of the sessions block).
    static constexpr qsizetype labelKeep = 2 * recentLimit;
    /// The number of row labels held now (tests, benchmarks).
    qsizetype labelCount() const { return m_labels.size(); }

Q_SIGNALS:
    /// The complete new order of the shown pinned rows after a move.
    void pinnedOrderChanged(const QList<tolvane::SessionTagIdentity>& order);
    /// The live pairs on screen changed: the host prefetches their restart availability.
    void prefetchRequested(const QList<tolvane::ContinuityStore::Pair>& pairs);

private:
    struct Group {
        QString id;
        QString title;
        QList<OrganizedSession> rows;
    };
    QList<Group> groupsFor(const QList<OrganizedSession>& rows, const QList<SessionOrganizer::DateGroup>& dateGroups) const;
    void appendRow(QList<MacSessionOrganizerItem>& items, const OrganizedSession& row, bool movable, int position,
                   int count) const;
    void appendGrouped(QList<MacSessionOrganizerItem>& items, const QString& block, const QList<OrganizedSession>& rows,
                       const QList<SessionOrganizer::DateGroup>& dateGroups) const;

    /// A row's label, kept while its row, painted state, join and store stay
    /// the same, for the rows shown lately (see `pruneLabels`).
    struct CachedLabel {
        OrganizedSession row;
        std::optional<ContinuitySessionState> painted;
        quint64 generation = 0;
        quint64 storeRevision = 0;
        /// The evaluation that last drew it.
        int lastUsed = 0;
        CompactSessionRailRow label;
    };
    const CompactSessionRailRow& labelFor(const OrganizedSession& row) const;
    /// Lets go of the labels of rows not drawn lately once there are more
    /// than twice `labelKeep` (or twice the rows just drawn, when more),
    /// keeping that many drawn last: searching through 5,000 rows leaves
    /// labels of a few screens, not of every row.
    void pruneLabels();

    /// A memo made on a saved copy's worker, until the first `setRows`.
    struct PreparedMemo {
        std::mutex lock;
        std::optional<SessionOrganizerSnapshotCache> cache;
    };

    Parts m_parts;
    std::shared_ptr<PreparedMemo> m_prepared;
    MacSessionOrganizerModel m_model;
    mutable QHash<QString, CachedLabel> m_labels;
    mutable QHash<QString, std::pair<std::optional<QString>, std::optional<QString>>> m_machineLooks;
    quint64 m_storeRevision = 0;
    SessionOrganizerSnapshotCache m_cache;
    SessionOrganizerPlacement m_projection;
    QList<FleetSearchSession> m_rows;
    QList<SessionOrganizationEntry> m_entries;
    std::optional<QStringList> m_pinnedOrder;
    SessionOrganizerFilter m_filter;
    RailSortMode m_sort = RailSortMode::date;
    bool m_pinnedManual = false;
    QMap<QString, QString> m_searchErrors;
    std::optional<QString> m_organizationError;
    std::optional<QString> m_selected;
    QHash<QString, ContinuitySessionState> m_painted;
    QSet<QString> m_collapsed;
    QList<OrganizedSession> m_livePinned;
    QHash<QString, QString> m_status;
    QString m_prefetchKey;
    QList<ContinuityStore::Pair> m_prefetchPairs;
    int m_evaluations = 0;
};

} // namespace tolvane
