#pragma once
// The kit's own observable store of the owner's whole session list, for kit
// clients other than the desktop rail: the server's own catalog, every
// machine's CLI list and catalog, the fleet-wide search, machine health and
// OpenCode sessions, with the state a list's chrome shows (refresh activity,
// the rail progress, the last error). One refresh pass runs at a time; it
// starts every request family at once and merges the answers one by one in a
// fixed order. Requests during a pass fold into at most one follow-up pass.
// Main thread; it includes no widget.

#include "TolvaneKit/models/RequestProgress.h"
#include "TolvaneKit/models/continuity/ContinuitySessionState.h"
#include "TolvaneKit/models/cli/CLIInfo.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/models/rail/RailErrorPolicy.h"
#include "TolvaneKit/models/machines/MachineHealth.h"
#include "TolvaneKit/models/machines/MachineReachLine.h"
#include "TolvaneKit/models/sessions/HomeSession.h"
#include "TolvaneKit/models/sessions/LiveHomeSession.h"
#include "TolvaneKit/models/sessions/OpenCodeSession.h"
#include "TolvaneKit/models/sessions/FleetCatalogNotice.h"
#include "TolvaneKit/models/sessions/FleetStatusNotice.h"
#include "TolvaneKit/models/sessions/ServerCatalogConversation.h"
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/organizer/SessionTags.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/fleet/FleetConnectionGate.h"
#include "TolvaneKit/stores/fleet/FleetSessionSource.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class SessionTouchService;

class Clock;
class ContinuityStore;
class InstantLoadStore;
class MachineRegistryStore;
class RailConnectionErrorReporter;
class SessionTagsStore;
class SessionTitleBook;

class FleetStore : public QObject, public FleetSessionSource {
    Q_OBJECT
public:
    static constexpr double foregroundRefreshInterval = 10.0;
    static constexpr double emptyListBudgetSeconds = 30.0;
    static constexpr double machineBudgetSeconds = 30.0;
    static constexpr qint64 slowMarkerMs = 1'000;
    static constexpr qint64 glowMs = 2'000;
    static constexpr qint64 listSaveSpacingMs = 30'000;

    /// One machine's catalog state.
    struct MachineFleet {
        QList<CLIInfo> clis;
        /// CLI key to its resumable saved sessions.
        QMap<QString, QList<HomeSession>> resumable;
        QList<LiveHomeSession> live;
        /// The text of the last failed load of this machine.
        std::optional<QString> error;
        bool operator==(const MachineFleet&) const = default;
    };

    struct Parts {
        APIClient client;
        Clock* clock = nullptr;
        /// The machine rows; without one no machine is loaded.
        MachineRegistryStore* registry = nullptr;
        /// Reloads every pass awaits after the health merge, in this order
        /// (continuity, tags, machine display); their outcomes are not read.
        QList<std::function<QCoro::Task<void>()>> companionReloads;
        /// Sends the saved list's entity tag with the search.
        bool conditionalSearch = false;
        /// The throttled outbox for shown connection failures; none sends nothing.
        RailConnectionErrorReporter* reporter = nullptr;
        /// The owner's name of a machine; without one the raw key.
        std::function<QString(const MachineID&)> displayName;
        /// The saved list ("session-list.all"): painted at construction,
        /// written after passes, and its entity tag sent with the search.
        /// None paints and saves nothing.
        std::shared_ptr<InstantLoadStore> instantLoad;
        /// Learns the titles of fresh search rows; none skips that.
        SessionTitleBook* titleBook = nullptr;
        /// Row tags and continuity state; none answers no tags / no state.
        SessionTagsStore* tags = nullptr;
        ContinuityStore* continuity = nullptr;
    };

    explicit FleetStore(Parts parts, QObject* parent = nullptr);
    ~FleetStore() override;

    // ---- FleetSessionSource ---------------------------------------------------
    QList<FleetSearchSession> searchSessions() const override { return m_searchSessions; }
    /// The live sessions of the server and of every machine, newest first
    /// (a stable sort: equal creation times keep their order).
    QList<MergedSession> allSessions() const override;
    bool isRefreshing() const override { return m_isRefreshing; }
    /// One pass; false when it was folded into the running one.
    QCoro::Task<bool> refresh(bool silent) override;
    QCoro::Task<bool> refreshOnForeground(QDateTime now) override;

    // ---- State ----------------------------------------------------------------
    const QList<MachineHealth>& health() const { return m_health; }
    const QList<LiveHomeSession>& serverLive() const { return m_serverLive; }
    const QList<ServerCatalogConversation>& serverConversations() const { return m_serverConversations; }
    const QList<OpenCodeSession>& openCodeSessions() const { return m_openCodeSessions; }
    const QMap<QString, MachineFleet>& machines() const { return m_machines; }
    const QMap<QString, QString>& searchErrors() const { return m_searchErrors; }
    bool isSilentRefresh() const { return m_isSilentRefresh; }
    bool showsRefreshActivity() const { return m_showsRefreshActivity; }
    bool isQuietRefreshing() const { return m_isQuietRefreshing; }
    bool hasSucceededRefresh() const { return m_hasSucceededRefresh; }
    bool hasCompletedFirstRefresh() const { return m_hasCompletedFirstRefresh; }
    const std::optional<QDateTime>& lastRefresh() const { return m_lastRefresh; }
    const std::optional<QDateTime>& lastSuccessfulRefresh() const { return m_lastSuccessfulRefresh; }
    /// The last pass's error lines joined with " · "; absent when there were none.
    const std::optional<QString>& lastError() const { return m_lastError; }
    const RequestProgress& railProgress() const { return m_railProgress; }
    bool refreshPending() const { return m_refreshPending; }
    bool refreshPendingSilent() const { return m_refreshPendingSilent; }
    const std::optional<QString>& listETag() const { return m_listETag; }
    /// Load progress of one machine's visible fetches (idle when none ran).
    RequestProgress machineProgress(const QString& machine) const { return m_machineProgress.value(machine); }
    /// The machine's visible fetch has been running for a second or more.
    bool isMachineSlow(const QString& machine) const { return m_slowMachines.contains(machine); }
    /// Organisation entries by session key ("machine|cli|id").
    const QMap<QString, SessionOrganizationEntry>& organizationEntries() const { return m_organizationEntries; }
    /// Keys of the pinned entries, in the server's order.
    const QStringList& pinnedSessionOrder() const { return m_pinnedSessionOrder; }
    const std::optional<SessionOrganizationPolicy>& organizationPolicy() const { return m_organizationPolicy; }
    /// "Couldn't load your session groups." once the organisation failure is shown.
    const std::optional<QString>& organizationError() const { return m_organizationError; }
    bool organizationLoadErrorVisible() const { return m_organizationLoadErrorVisible; }
    const FleetConnectionGate& connectionGate() const { return m_gate; }
    /// The shown fleet-wide connection failures (health, server catalog, search).
    std::optional<QString> railConnectionNotice() const { return m_gate.railNotice(); }
    /// The next search asks the server to rebuild its list.
    void forceNextSearchRefresh() { m_forceSearchRefresh = true; }
    /// Forces the server to rebuild its list and runs a visible pass.
    QCoro::Task<void> retryMachines();

    // ---- Notices for views --------------------------------------------------
    /// The shown failure of one machine's loads.
    std::optional<QString> machineConnectionNotice(const MachineID& machine) const
    {
        return m_gate.machineNotice(machine);
    }
    /// The per-machine search errors and catalog notices, one per machine key.
    QList<FleetStatusNotice> searchStatusNotices() const;
    /// Everything wrong with the list, in this order: the last pass's error
    /// line, each connected polled machine's own load failure, the search
    /// notices that are errors, the organisation failure; joined with " · ".
    std::optional<QString> refreshSummaryError() const;
    const std::optional<QMap<QString, FleetCatalogNotice>>& searchNotices() const { return m_searchNotices; }
    /// The offline and slow machines of the last search answer (machines the
    /// owner disconnected give none).
    const QList<MachineReachLine>& machineReachLines() const { return m_machineReachLines; }
    /// Touches sessions through this store's client, for the store's clients;
    /// the store's own operations do not use it.
    SessionTouchService& sessionTouch() const { return *m_sessionTouch; }
    /// The warning of the last runtime start.
    const std::optional<QString>& lastLaunchWarning() const { return m_lastLaunchWarning; }

    // ---- The saved list and changed rows ------------------------------------
    /// Keys of the rows marked as changed, for 2 s after a change.
    const QSet<QString>& recentlyChangedRows() const { return m_recentlyChangedRows; }
    /// When the saved list was painted at construction.
    const std::optional<QDateTime>& savedListPaintedAt() const { return m_savedListPaintedAt; }
    const std::optional<QDateTime>& listSavedAt() const { return m_listSavedAt; }
    int pinnedOrderRevision() const { return m_pinnedOrderRevision; }

    // ---- Row answers ----------------------------------------------------------
    /// The server's own live sessions, in order (title, else the id).
    QList<MergedSession> mergedSessions() const;
    /// A live row's title: its own, else the saved session's label of the
    /// same CLI on that machine, else its id.
    QString titleForLive(const LiveHomeSession& live, const MachineID& machine) const;
    /// The machine's startable CLIs, in its order.
    QList<CLIInfo> availableCLIs(const MachineID& machine) const;
    static SessionTagIdentity tagIdentity(const MergedSession& session);
    QList<SessionTag> sessionTags(const MergedSession& session) const;
    std::optional<ContinuitySessionState> continuityState(const MergedSession& session) const;
    /// Whether a row is a worker or automation session hidden from the list.
    bool hidesWorkerOrAutomation(const QString& machine, const QString& cli, const QString& id,
                                 bool showWorkers) const;

Q_SIGNALS:
    /// Any of the session lists changed (search rows, live rows, catalogs).
    void sessionsChanged();
    /// The pass state, progress or error line changed.
    void refreshStateChanged();
    /// A machine's progress or slow marker changed.
    void machineProgressChanged();
    /// A pass ended (after its last state change).
    void refreshFinished();
    /// The organisation entries, the pinned order or the organisation error changed.
    void organizationChanged();
    /// The set of rows marked as changed was replaced.
    void recentlyChangedRowsChanged();
    void launchWarningChanged();
    void machineReachLinesChanged();

private:
    friend class FleetOrganizationActions;
    friend class FleetSessionOperations;
    friend class FleetRuntimeStarts;

    template <class T> struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    struct SearchAnswer;
    struct CatalogAnswer;

    QCoro::Task<Outcome<QList<MachineHealth>>> fetchHealth();
    QCoro::Task<Outcome<CatalogAnswer>> fetchServerCatalog();
    QCoro::Task<Outcome<QList<OpenCodeSession>>> fetchOpenCode();
    QCoro::Task<Outcome<SearchAnswer>> fetchSessionSearch(QList<FleetSearchSession> shown);
    QCoro::Task<Outcome<SessionOrganizationResponse>> fetchOrganization();
    void mergeOrganization(Outcome<SessionOrganizationResponse> outcome);
    QCoro::Task<void> fetchMachine(MachineID machine, bool silent);
    void observeMachineConnectionChanges();
    QCoro::Task<void> awaitAll(QList<std::function<QCoro::Task<void>()>> reloads);
    QList<QString> polledMachineIDs() const;
    void setMachine(const QString& id, MachineFleet fleet);
    void noteState();
    void paintSavedList();
    void saveList(bool etagChanged);
    void glow(QSet<QString> keys);
    void setOrganizationEntries(const QList<SessionOrganizationEntry>& entries);

    Parts m_parts;
    SessionTouchService* m_sessionTouch = nullptr;
    FleetConnectionGate m_gate;
    QList<MachineHealth> m_health;
    QList<LiveHomeSession> m_serverLive;
    QList<ServerCatalogConversation> m_serverConversations;
    QList<OpenCodeSession> m_openCodeSessions;
    QMap<QString, MachineFleet> m_machines;
    QList<FleetSearchSession> m_searchSessions;
    QMap<QString, QString> m_searchErrors;
    std::optional<QMap<QString, FleetCatalogNotice>> m_searchNotices;
    QList<MachineReachLine> m_machineReachLines;
    int m_pinnedOrderRevision = 0;
    std::optional<QString> m_lastLaunchWarning;
    std::optional<QDateTime> m_listSavedAt;
    std::optional<QDateTime> m_savedListPaintedAt;
    QSet<QString> m_recentlyChangedRows;
    qint64 m_createdUptimeMs = 0;
    QMap<QString, SessionOrganizationEntry> m_organizationEntries;
    QStringList m_pinnedSessionOrder;
    std::optional<SessionOrganizationPolicy> m_organizationPolicy;
    std::optional<QString> m_organizationError;
    bool m_organizationLoadErrorVisible = false;
    RailErrorPolicy m_organizationLoadErrorPolicy;
    bool m_isRefreshing = false;
    bool m_isSilentRefresh = false;
    bool m_showsRefreshActivity = false;
    bool m_isQuietRefreshing = false;
    bool m_hasSucceededRefresh = false;
    bool m_hasCompletedFirstRefresh = false;
    std::optional<QDateTime> m_lastRefresh;
    std::optional<QDateTime> m_lastSuccessfulRefresh;
    std::optional<QString> m_lastError;
    RequestProgress m_railProgress;
    bool m_refreshPending = false;
    bool m_refreshPendingSilent = false;
    bool m_forceSearchRefresh = false;
    std::optional<QString> m_listETag;
    QMap<QString, RequestProgress> m_machineProgress;
    QSet<QString> m_slowMachines;
    /// Per location, the number of runtime starts admitted.
    QMap<QString, quint64> m_runtimeAdmissionGeneration;
    // Passes are numbered; a search answer older than the newest applied one is dropped.
    quint64 m_passGeneration = 0;
    quint64 m_appliedSearchGeneration = 0;
    // Live-row writes are numbered, so a catalog answer that was asked for
    // before a local change does not take that change back.
    quint64 m_serverLiveGeneration = 0;
};

} // namespace tolvane
