#pragma once
// The continuity store that talks to the home server: the continuity status
// (read at the poll's pace, with a failure gate and a start-time rule so an
// older read never replaces a newer one), the owner's actions on one row
// (dismiss, retry, start fresh, restart now, cancel a queued restart,
// automatic updates), restart availability (cached 30 s, one check per
// machine and CLI, two checks at once), the restart of one session with its
// step progress, the short-lived tap answers and the restore history.
//
// Main thread only. It runs no timer of its own: the rail section polls it.
// Rows are found through a hash index by row key, rebuilt only when a new
// status differs from the last. It is the only writer of the application's
// `RestartProgressCenter`. Posts go out on the store's own URL session; a
// post that cannot be sent reads as the server restarting, and no answer
// signs the owner out.

#include "TolvaneKit/models/continuity/ContinuityHistory.h"
#include "TolvaneKit/models/continuity/ContinuityStatus.h"
#include "TolvaneKit/models/continuity/ContinuityTapAnswer.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <functional>
#include <memory>

namespace tolvane {

class Clock;
class Endpoint;
class Waker;

/// Counts failed status reads in a row; an error shows from the second.
struct ContinuityFailureGate {
    int threshold = 2;
    int count = 0;
    /// One more failure; true once the count reaches the threshold.
    bool fail() { return ++count >= threshold; }
    void ok() { count = 0; }
};

class LiveContinuityStore final : public ContinuityStore {
    Q_OBJECT
public:
    struct Parts {
        /// A client for the configured server, asked before every request.
        std::function<APIClient()> makeClient;
        /// The session posts go out on; none: the client's.
        URLSession* postSession = nullptr;
        Clock* clock = nullptr;
        /// Mirrors the restart in flight and the last bad ending; may be none.
        RestartProgressCenter* center = nullptr;
    };

    static constexpr int maxConcurrentRestartChecks = 2;
    static constexpr qint64 availabilityFreshMs = 30'000;
    static constexpr qint64 restartPollMs = 2'000;
    static constexpr qint64 restartDeadlineSeconds = 300;

    explicit LiveContinuityStore(Parts parts, QObject* parent = nullptr);
    ~LiveContinuityStore() override;

    // ---- Status ---------------------------------------------------------------
    /// The status held now (null before the first); a newer one replaces it whole.
    const ContinuityStatus* status() const { return m_status.get(); }
    /// The text of the second and later failed reads in a row.
    const std::optional<QString>& error() const { return m_error; }
    /// The last failure of an owner's action (or a restart's final text).
    const std::optional<QString>& notice() const { return m_notice; }
    /// Views clear the notice with a click.
    void setNotice(std::optional<QString> notice);
    /// The start time of the read whose answer was applied last.
    const std::optional<QDateTime>& statusReadAt() const { return m_statusReadAt; }
    const ContinuityFailureGate& failureGate() const { return m_gate; }
    /// The delay before the next status read (20 s before the first status).
    double pollDelay() const { return m_status ? m_status->pollDelay() : 20.0; }

    /// Reads the status; never fails to its caller.
    QCoro::Task<void> refresh();

    // ---- Row actions (each ends with one refresh) -------------------------------
    QCoro::Task<void> dismiss(ContinuitySessionState row);
    QCoro::Task<void> retry(ContinuitySessionState row);
    QCoro::Task<void> startFresh(ContinuitySessionState row);
    QCoro::Task<void> cancelQueuedRestart(ContinuitySessionState row) override;
    QCoro::Task<void> setAuto(ContinuitySessionState row, bool on) override;
    QCoro::Task<void> restartNow(ContinuitySessionState row) override;

    // ---- Tap answers ------------------------------------------------------------
    /// Stores or (with none) removes the row's tap answer; always announces.
    void queueTap(const QString& key, std::optional<ContinuityTapAnswer> answer);
    /// The row's tap answer text while it holds; a stale answer is dropped.
    std::optional<QString> tapAnswer(const QString& machine, const QString& cli, const QString& id);
    const QHash<QString, ContinuityTapAnswer>& tapAnswers() const { return m_tapAnswers; }
    std::optional<QString> rowFeedback(const QString& machine, const QString& cli, const QString& id) const override;

    // ---- Lookups ------------------------------------------------------------------
    ContinuityRow state(const QString& machine, const QString& cli, const QString& id) const override;
    /// The row itself through the index; null when absent. Valid only until
    /// the next status is applied: hold a `state` instead.
    const ContinuitySessionState* find(const QString& machine, const QString& cli, const QString& id) const;
    std::optional<QString> restartingKey() const override { return m_restartingKey; }
    std::optional<QString> restartProgress() const override { return m_restartProgress; }
    std::optional<int> restartPercent() const override { return m_restartPercent; }
    std::optional<SessionRestartBusy> busyRestart(const QString& machine, const QString& cli,
                                                  const QString& id) const override;
    void cancelBusyRestart() override;

    // ---- Availability -------------------------------------------------------------
    QCoro::Task<std::optional<SessionRestartAvailability>> restartAvailability(QString machine, QString cli) override;
    QCoro::Task<void> prefetchRestartAvailability(QList<Pair> pairs) override;
    std::optional<SessionRestartAvailability> cachedRestartAvailability(const QString& machine,
                                                                        const QString& cli) const override;
    /// Checks whose request is out now (tests and the benchmark read it).
    int activeRestartChecks() const { return m_activeChecks; }

    // ---- Restart ------------------------------------------------------------------
    QCoro::Task<SessionRestartOutcome> restartSession(QString machine, QString cli, QString id, bool update,
                                                      bool force) override;

    // ---- History ------------------------------------------------------------------
    /// The server's last `limit` events in its order; throws the client's APIError.
    QCoro::Task<QList<ContinuityHistoryEvent>> history(qint64 limit);

    /// Applies a decoded status as a read started at `startedAt` would
    /// (the start-time rule; announces only a different status).
    void applyStatus(ContinuityStatus status, const QDateTime& startedAt);

private:
    struct Availability {
        qint64 atMs = 0;
        SessionRestartAvailability value;
    };
    struct InFlight;

    APIClient client() const { return m_parts.makeClient(); }
    URLSession* postSession(const APIClient& client) const;
    QDateTime now() const;
    qint64 uptimeMs() const;

    /// Posts `body` to `route` and judges the answer; throws an APIError.
    QCoro::Task<void> post(Endpoint route, QByteArray body);
    /// The restart-now post: the decoded answer with `ok` true and a state.
    QCoro::Task<ContinuityRestartAnswer> postAnswer(Endpoint route, QByteArray body);
    /// The row-action frame: requests, notice, log line, then one refresh.
    QCoro::Task<void> runAction(QString label, std::function<QCoro::Task<void>()> requests);
    QCoro::Task<void> runTap(QString label, Endpoint route, QByteArray body, QString tapKey,
                             std::optional<QString> title);

    QCoro::Task<void> acquireRestartCheckSlot();
    void releaseRestartCheckSlot();
    QCoro::Task<void> runAvailabilityCheck(QString machine, QString cli, std::shared_ptr<InFlight> flight);

    void setRestartProgress(std::optional<QString> label);
    void setRestartPercent(std::optional<int> percent);
    void setRestartingKey(std::optional<QString> key);
    void setBusy(std::optional<SessionRestartBusy> busy);
    void setCenterResult(std::optional<QString> key, std::optional<SessionRestartStatus> result);
    /// Applies one progress answer (step label and percent, or the stage label).
    void applyProgress(const SessionRestartAvailability& answer);
    QCoro::Task<void> followProgress(QString machine, QString cli, QString id, CancellationToken token);

    Parts m_parts;
    /// Shared with the rows handed out by `state`, never changed in place.
    std::shared_ptr<const ContinuityStatus> m_status;
    ContinuityRowIndex m_index;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    std::optional<QString> m_restartProgress;
    std::optional<int> m_restartPercent;
    std::optional<QString> m_restartingKey;
    std::optional<SessionRestartBusy> m_busy;
    ContinuityFailureGate m_gate;
    std::optional<QDateTime> m_statusReadAt;
    QHash<QString, Availability> m_availability;
    QHash<QString, std::shared_ptr<InFlight>> m_inFlight;
    int m_activeChecks = 0;
    QList<std::shared_ptr<Waker>> m_checkWaiters;
    /// Set as the store goes: waiting checks end as cancelled.
    bool m_closing = false;
    mutable QHash<QString, ContinuityTapAnswer> m_tapAnswers;
};

} // namespace tolvane
