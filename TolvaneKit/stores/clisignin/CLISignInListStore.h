#pragma once
// The sign-in state of every agent CLI on every machine of the fleet that can
// run sessions, behind the "CLIs" page. It paints at once from the saved
// settings status copy, then reads fresh answers (CLISignInAnswers: requests,
// decoding and the outcome run off the main thread), applies a run's outcome
// only while it is the newest, remembers since when each row has been
// checking, records the answers back to the settings status cache (fenced by
// the cache's generation), reports problems through the throttled error
// outbox, follows a refresh the server is still running (every 3 s, at most
// 40 silent loads), and hands out one flow store per CLI target, never
// removed.
//
// Single flight: a load joins the run in flight unless it refuses that run's
// number; a run cancelled by the caller that started it makes its joiners
// start or join a newer one. Every signal fires only on a real change.
// Main thread.

#include "TolvaneKit/stores/clisignin/CLISignInAnswers.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <memory>

namespace tolvane {

class Clock;
class CLISignInStore;
class ErrorOutbox;
class SettingsStatusPrefetch;

/// One load run of the list store (internal; joiners wait for `finished`).
class CLISignInListRun : public QObject {
    Q_OBJECT
public:
    explicit CLISignInListRun(int number) : number(number) {}
    const int number;
    bool done = false;
    bool cancelled = false;

Q_SIGNALS:
    void finished();
};

class CLISignInListStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 followIntervalMs = 3000;
    static constexpr int followLimit = 40;

    struct Services {
        APIClient client;
        SettingsStatusPrefetch* prefetch = nullptr;
        ErrorOutbox* errors = nullptr;
        Clock* clock = nullptr;
        /// The machine registry state read by each run (default: the
        /// process-wide snapshot).
        std::function<std::shared_ptr<const MachineDirectory>()> machines;
        /// Whether the registry has been filled from the server (default: the snapshot's flag).
        std::function<bool()> registryLoaded;
    };

    /// Seeds the state from the prefetch's saved copy, when there is one.
    CLISignInListStore(Services services, std::optional<CLISignInTarget> open = std::nullopt, QObject* parent = nullptr);
    ~CLISignInListStore() override;

    const QList<CLISignInMachine>& machines() const { return m_machines; }
    const std::optional<HarnessMatrix>& matrix() const { return m_matrix; }
    bool loading() const { return m_loading; }
    const QStringList& errors() const { return m_errors; }
    const std::optional<QDateTime>& checkedAt() const { return m_checkedAt; }
    bool refreshing() const { return m_refreshing; }
    const std::optional<CLISignInTarget>& open() const { return m_open; }
    /// Opens that target's card (none closes it).
    void setOpen(std::optional<CLISignInTarget> open);
    int runsDone() const { return m_runsDone; }
    int runsStarted() const { return m_runsStarted; }
    bool hasRunInFlight() const { return m_inFlight != nullptr; }
    int inFlightNumber() const { return m_inFlightNumber; }

    /// A plain load: joins a running one or starts one without refresh.
    QCoro::Task<void> load(CancellationToken token = CancellationToken::none());
    /// One load (see the header comment); `silent` leaves `loading` alone.
    QCoro::Task<void> load(std::optional<int> refusingJoining, bool refresh, bool silent,
                           CancellationToken token = CancellationToken::none());
    /// Waits for the run in flight, then a refreshing load that never joins it.
    QCoro::Task<void> checkAgain(CancellationToken token = CancellationToken::none());
    /// The same as `checkAgain`, after CLIs were added, removed or updated.
    QCoro::Task<void> reloadAfterChange(CancellationToken token = CancellationToken::none());
    /// Silent reloads 3 s apart while `refreshing`, at most 40.
    QCoro::Task<void> followRefresh(CancellationToken token);

    /// The flow store of a target, made on first use and kept.
    CLISignInStore* card(const CLISignInTarget& target);

Q_SIGNALS:
    void machinesChanged();
    void matrixChanged();
    void loadingChanged();
    void errorsChanged();
    void checkedAtChanged();
    void refreshingChanged();
    void openChanged();
    void runsDoneChanged();

private:
    void apply(const CLISignInOutcome& outcome, int generation);
    QList<CLISignInMachine> stampChecking(QList<CLISignInMachine> machines, const QDateTime& now);
    void setLoading(bool loading);
    void reportProblems(const QStringList& problems);

    Services m_services;
    QList<CLISignInMachine> m_machines;
    std::optional<HarnessMatrix> m_matrix;
    bool m_loading = false;
    QStringList m_errors;
    std::optional<QDateTime> m_checkedAt;
    bool m_refreshing = false;
    std::optional<CLISignInTarget> m_open;
    int m_runsDone = 0;
    int m_runsStarted = 0;
    std::shared_ptr<CLISignInListRun> m_inFlight;
    int m_inFlightNumber = 0;
    QHash<CLISignInTarget, CLISignInStore*> m_cards;
    QHash<CLISignInTarget, QDateTime> m_checkingSince;
};

} // namespace tolvane
