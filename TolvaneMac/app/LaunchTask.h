#pragma once
// The work the application does when its window first shows and whenever the
// owner signs in or out. Every run cancels the one before. A run starts the
// crash and exit reporter and the icon-cache refresh; signed in, it starts the
// tmux poll and the local notifier, then (unless one of the four fixture
// flags is given) lets the server address settle, refreshes the harness
// catalogue and stays in the update loop: a check at once, then one every
// 21,600 s of wall time (a suspended machine's time counts). Signed out, it
// stops the poll, empties the tmux lists and stops the notifier.
//
// The services come in as hooks so the application wires the real ones and a
// test records them; a missing hook is skipped. Every client handed out is
// made by the client factory at the moment it is needed. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

class Clock;
class DesktopUpdateStore;
class TmuxStore;

class LaunchTask : public QObject {
    Q_OBJECT
public:
    using ClientFactory = std::function<APIClient()>;

    struct Hooks {
        /// Starts the crash and exit reporter; later calls only flush its queue.
        std::function<void(ClientFactory)> startReporter;
        /// The icon-cache refresh (`AppIconCacheRefresh::refreshIfNeeded`).
        std::function<void()> refreshIconCache;
        /// Notification reply categories, reply sender and local notifier.
        std::function<void(ClientFactory)> startNotifier;
        std::function<void()> stopNotifier;
        /// Lets a legacy default server address move to the current origin.
        std::function<QCoro::Task<void>()> resolveServerAfterReadiness;
        /// Refreshes the shared harness catalogue (failures logged by it).
        std::function<QCoro::Task<void>()> refreshCatalogue;
    };

    static constexpr qint64 updateIntervalMs = 21'600'000;
    /// The wall-time step of the update loop's wait.
    static constexpr qint64 updateWaitStepMs = 60'000;

    /// `signedIn` answers the signed-in state at the moment it is asked.
    LaunchTask(TmuxStore& store, DesktopUpdateStore& update, Clock& clock, ClientFactory client,
               std::function<bool()> signedIn, QStringList arguments, Hooks hooks, QObject* parent = nullptr);

    /// Cancels the running instance and starts a new one.
    void run();
    /// Cancels the running instance (the window's content went away).
    void cancel();
    /// Runs started so far.
    int runs() const { return m_runs; }
    /// Whether the running instance is in its update loop.
    bool inUpdateLoop() const { return m_inUpdateLoop; }

    /// "--settings-v2-fixture", "--profile-snapshot-fixture",
    /// "--session-header-fixture" or "--hosted-provider-fixture" is among
    /// `arguments` (exact match): no readiness check, catalogue refresh or
    /// update check.
    static bool skipsServerWork(const QStringList& arguments);

Q_SIGNALS:
    void updateLoopEntered();

private:
    QCoro::Task<void> body(CancellationToken token);
    QCoro::Task<void> updateLoop(CancellationToken token);

    TmuxStore& m_store;
    DesktopUpdateStore& m_update;
    Clock& m_clock;
    ClientFactory m_client;
    std::function<bool()> m_signedIn;
    QStringList m_arguments;
    Hooks m_hooks;
    CancellationToken m_running;
    int m_runs = 0;
    bool m_inUpdateLoop = false;
};

} // namespace tolvane
