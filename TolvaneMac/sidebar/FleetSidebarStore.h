#pragma once
// The session rail's state and the work that keeps it current: the fleet's
// session list and organisation entries read from the home server (a
// conditional search with the stored entity tag, the organisation read beside
// it), the saved list painted at launch, the rows that glow after a change,
// the on-disk snapshot, the 30-second reload loop, the pinned order saves,
// organisation actions and deleting a session. Main thread; the views read
// it and call it, it includes no widget.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/MachineReachLine.h"
#include "TolvaneKit/models/organizer/SessionOrganizationAction.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/organizer/SessionOrganizationKind.h"
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class InstantLoadStore;
class NotificationHub;
class SessionTitleBook;
struct SessionListSnapshot;

class FleetSidebarStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 refreshIntervalMs = 30'000;
    static constexpr qint64 glowMs = 2'000;
    static constexpr qint64 snapshotIntervalMs = 30'000;
    static inline const QString snapshotScope = QStringLiteral("all");

    struct Parts {
        /// Builds a fresh client for every call.
        std::function<APIClient()> makeClient;
        Clock* clock = nullptr;
        std::shared_ptr<InstantLoadStore> instantLoad;
        SessionTitleBook* titles = nullptr;
        NotificationHub* notifications = nullptr;
        /// Called (not awaited) when a load starts: the machine registry refresh.
        std::function<void()> onLoadStarted;
        /// Awaited at the end of every load: the session tags refresh.
        std::function<QCoro::Task<void>()> afterLoad;
        /// The answer's machine reach map (offline-hide bookkeeping).
        std::function<void(const std::optional<QMap<QString, FleetMachineReach>>&)> onMachinesAnswered;
        /// Machines the owner disconnected (no reach line for them).
        std::function<QSet<QString>()> disconnectedMachines;
    };

    explicit FleetSidebarStore(Parts parts, QObject* parent = nullptr);
    ~FleetSidebarStore() override;

    // ---- State ----------------------------------------------------------------
    const QList<FleetSearchSession>& searchRows() const { return m_searchRows; }
    const QList<SessionOrganizationEntry>& organizationEntries() const { return m_organizationEntries; }
    const QStringList& pinnedSessionOrder() const { return m_pinnedSessionOrder; }
    const std::optional<QString>& listETag() const { return m_listETag; }
    const std::optional<QDateTime>& listSavedAt() const { return m_listSavedAt; }
    const QSet<QString>& changedRows() const { return m_changedRows; }
    const QMap<QString, QString>& searchErrors() const { return m_searchErrors; }
    const QList<MachineReachLine>& machineReachLines() const { return m_machineReachLines; }
    const std::optional<QString>& organizationError() const { return m_organizationError; }
    /// Text of the last failed list load; cleared by the next good one.
    const std::optional<QString>& searchFailure() const { return m_searchFailure; }
    /// The error of the last failed list load (null after a good one).
    const std::exception_ptr& searchFailureError() const { return m_searchFailureError; }
    const std::optional<QString>& toast() const { return m_toast; }
    bool searchLoading() const { return m_loadsRunning > 0; }
    bool quietRefreshing() const { return m_quietLoadsRunning > 0; }
    qint64 pinnedOrderRevision() const { return m_pinnedOrderRevision; }
    const std::optional<FleetSearchSession>& pendingSearchDelete() const { return m_pendingSearchDelete; }

    void setToast(std::optional<QString> toast);

    // ---- Loading --------------------------------------------------------------
    /// Brings the list up to date (see the .cpp). Never throws except on
    /// cancellation through `token`.
    QCoro::Task<void> loadSearch(bool force, CancellationToken token = CancellationToken::none());
    /// Starts `loadSearch` tied to this store; nothing waits for it.
    void reload(bool force);
    /// Shows the saved list when no rows are shown yet.
    QCoro::Task<void> paintSavedList(CancellationToken token = CancellationToken::none());
    /// Work for the views that show the saved list, run on the worker that
    /// decodes it, before the rows are installed (the rail's list organises
    /// the copy there). `make` is called on the main thread as each read of
    /// the copy starts; what it gives runs on the worker.
    void setSavedListPreparation(std::function<std::function<void(const SessionListSnapshot&)>()> make);
    /// Starts reading (and preparing) the saved list on a worker now, so that
    /// the paint when the rail first shows finds it read: the read runs while
    /// the window is still being made. Nothing without a saved-copy store.
    void readSavedListAhead();
    /// Paints the saved list, loads, then reloads every 30 s on the clock
    /// until `stop`. A second `start` restarts the loop.
    void start();
    void stop();
    bool isRunning() const { return m_loop.has_value(); }

    // ---- Notices of other screens --------------------------------------------
    /// Marks the target's rows not live and reloads.
    void sessionEnded(const SessionAccessTarget& target);
    /// Drops the target's rows and reloads.
    void sessionDeleted(const SessionAccessTarget& target);

    // ---- Organising -----------------------------------------------------------
    /// Saves a new pinned order after a drag (see the .cpp).
    QCoro::Task<void> reorderPinned(QList<SessionTagIdentity> visibleOrder,
                                    CancellationToken token = CancellationToken::none());
    /// Pin, unpin, classify, archive, review-archive or restore one session.
    QCoro::Task<void> organize(FleetSearchSession row, SessionOrganizationAction action,
                               std::optional<SessionOrganizationKind> kind,
                               CancellationToken token = CancellationToken::none());
    /// Changes a session's type; rethrows failures to the caller.
    QCoro::Task<void> changeType(FleetSearchSession row, SessionType type,
                                 CancellationToken token = CancellationToken::none());

    // ---- Deleting -------------------------------------------------------------
    struct DeleteConfirmation {
        QString title;
        QString destructiveButton;
        QString cancelButton;
        QString message;
    };
    /// The texts of the confirmation for a row.
    static DeleteConfirmation deleteConfirmation(const FleetSearchSession& row);
    /// Opens the confirmation for a row (the row's delete action).
    void requestDelete(const FleetSearchSession& row);
    /// Cancel or any dismissal of the confirmation.
    void cancelDelete();
    /// The confirmation's destructive button: deletes the pending row.
    void confirmDelete();
    QCoro::Task<void> deleteSearchResult(FleetSearchSession row, CancellationToken token = CancellationToken::none());

    static QString userText(const std::exception_ptr& failure);

Q_SIGNALS:
    void searchRowsChanged();
    void organizationEntriesChanged();
    void pinnedSessionOrderChanged();
    /// The rows, entries or pinned order changed: once per settled change
    /// (a load's merge or the saved list's install changes up to all three
    /// and signals once, after their own signals), so a view organises once.
    void listChanged();
    void changedRowsChanged();
    void searchErrorsChanged();
    void machineReachLinesChanged();
    void organizationErrorChanged();
    void searchFailureChanged();
    void toastChanged();
    void loadingChanged();
    void pendingSearchDeleteChanged();
    /// The saved list was installed (rows, entries and pinned order set, the
    /// views told): rows and milliseconds.
    void savedListPainted(int rows, double milliseconds);
    /// A load finished (after its last state change).
    void loadFinished();

private:
    /// Holds `listChanged` back until the outermost batch ends.
    class ListBatch {
    public:
        explicit ListBatch(FleetSidebarStore& store);
        ~ListBatch();
        ListBatch(const ListBatch&) = delete;
        ListBatch& operator=(const ListBatch&) = delete;

    private:
        QPointer<FleetSidebarStore> m_store;
    };
    void noteListChanged();

    void setSearchRows(QList<FleetSearchSession> rows);
    void setOrganizationEntries(QList<SessionOrganizationEntry> entries);
    void setPinnedSessionOrder(QStringList order);
    void setOrganizationError(std::optional<QString> error);
    void setPendingSearchDelete(std::optional<FleetSearchSession> row);
    void saveSnapshotIfDue(bool tagChanged);
    void startGlow(QSet<QString> keys);

    Parts m_parts;
    std::function<std::function<void(const SessionListSnapshot&)>()> m_savedListPreparation;
    /// The saved list read ahead, until the first paint takes it.
    std::optional<QFuture<std::shared_ptr<std::optional<SessionListSnapshot>>>> m_savedListRead;
    int m_listBatches = 0;
    bool m_listDirty = false;
    QList<FleetSearchSession> m_searchRows;
    QList<SessionOrganizationEntry> m_organizationEntries;
    QStringList m_pinnedSessionOrder;
    std::optional<QString> m_listETag;
    std::optional<QDateTime> m_listSavedAt;
    std::optional<qint64> m_listSavedUptime;
    QSet<QString> m_changedRows;
    QMap<QString, QString> m_searchErrors;
    QList<MachineReachLine> m_machineReachLines;
    std::optional<QString> m_organizationError;
    std::optional<QString> m_searchFailure;
    std::exception_ptr m_searchFailureError;
    std::optional<QString> m_toast;
    std::optional<FleetSearchSession> m_pendingSearchDelete;
    int m_loadsRunning = 0;
    int m_quietLoadsRunning = 0;
    qint64 m_pinnedOrderRevision = 0;
    // Loads are numbered; an answer older than the newest applied one is dropped.
    quint64 m_loadGeneration = 0;
    quint64 m_appliedSearchGeneration = 0;
    quint64 m_appliedOrganizationGeneration = 0;
    // Each glow is numbered; only the load that set the newest one clears it.
    quint64 m_glowSerial = 0;
    std::optional<CancellationToken> m_loop;
};

} // namespace tolvane
