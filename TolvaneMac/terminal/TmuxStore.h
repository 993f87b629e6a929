#pragma once
// This computer's tmux sessions as the desktop shows them, kept fresh by a
// 5-second poll on the injected clock while the owner is signed in, plus the
// server's OpenCode conversations (listed through a strategy the application
// installs). The poll is the store's "timer": `start` replaces any running
// one, refreshes now and then every 5 s; `stop` ends it and empties the lists.
//
// A refresh asks the session listener of this computer for its titled list
// first ("/live") and lists tmux itself only when that fails; the listener's
// failure then shows as `degraded`. Only the newest refresh publishes.
// Starting and resuming go through the listener's "/trigger" and are
// confirmed by polling tmux (20 checks, 250 ms apart, on the clock). The
// store also keeps which sessions arrived on their own (`appeared`) and which
// are about to end because the owner killed them. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/sessions/OpenCodeSession.h"
#include "TolvaneMac/terminal/TmuxCommands.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class URLSession;

class TmuxStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 5000;
    static constexpr qint64 listenerTimeoutMs = 6000;
    static constexpr int startChecks = 20;
    static constexpr qint64 startCheckIntervalMs = 250;
    static constexpr qint64 expectedExitWindowMs = 10'000;
    static constexpr qint64 expectedExitKeepMs = 60'000;

    /// Reads the local session list (default: `TmuxCommands::fetchSessions`
    /// over the catalogued CLI keys).
    using ListSessions = std::function<QCoro::Task<TmuxListResult>()>;
    /// Reads the server's OpenCode conversations; throws on failure. None
    /// installed: the list stays as it is.
    using ListOpenCodeSessions = std::function<QCoro::Task<QList<OpenCodeSession>>()>;

    /// The listener's titled list, or its failure text.
    struct LiveResult {
        std::optional<QList<LocalSession>> sessions;
        QString failure;
    };

    /// What the store asks of the world; each one left empty takes the default.
    struct Strategies {
        std::function<bool()> signedIn;                            ///< FleetAPI::isSignedIn
        std::function<QCoro::Task<LiveResult>()> listenerLive;      ///< TmuxStore::listenerLive
        std::function<QCoro::Task<TailscaleStatus>()> tailscale;    ///< TmuxCommands::checkTailscale
        std::function<QCoro::Task<bool>(QString name)> hasSession;  ///< TmuxCommands::hasSession
        /// LocalSessionLaunchClient::launch without a model; throws on failure.
        std::function<QCoro::Task<void>(QString action, QString cli, QString id)> launch;
    };

    /// An empty store with no timer. `clock` drives the poll, the start
    /// checks and the expected exits (the system clock when none).
    explicit TmuxStore(Clock* clock = nullptr, ListSessions list = {}, QObject* parent = nullptr);
    ~TmuxStore() override;

    void setStrategies(Strategies strategies);

    const QList<LocalSession>& sessions() const { return m_sessions; }
    const QList<OpenCodeSession>& openCodeSessions() const { return m_openCodeSessions; }
    const std::optional<QString>& openCodeError() const { return m_openCodeError; }
    /// The failure of the last tmux listing, start or resume.
    const std::optional<QString>& lastError() const { return m_lastError; }
    /// The listener's failure + " Showing tmux names instead." while tmux names are shown.
    const std::optional<QString>& degraded() const { return m_degraded; }
    const std::optional<QString>& attachError() const { return m_attachError; }
    const std::optional<QString>& attachErrorSessionName() const { return m_attachErrorSessionName; }
    void setAttachError(std::optional<QString> error, std::optional<QString> sessionName);
    const std::optional<TailscaleStatus>& tailscale() const { return m_tailscale; }
    /// The oldest session that appeared without being started here.
    const std::optional<LocalSession>& appeared() const { return m_appeared; }

    void setSessions(QList<LocalSession> sessions);
    void setOpenCodeSessions(QList<OpenCodeSession> sessions);
    void setOpenCodeLister(ListOpenCodeSessions lister) { m_listOpenCode = std::move(lister); }

    /// Whether the poll timer exists.
    bool hasTimer() const { return m_timer.has_value(); }
    /// Stops the poll timer and forgets it (nothing when there is none).
    void invalidateTimer();
    /// Invalidates any old timer, refreshes now and every 5 s from then on.
    void start();
    /// Stops the poll and empties `sessions` and `openCodeSessions`.
    void stop();
    /// Starts a reload of the local lists; returns at once.
    void refresh();

    /// How many refreshes were started.
    int refreshCount() const { return m_refreshCount; }

    // ---- Starting, resuming, typing --------------------------------------------
    /// The name of the new session once tmux has it; none (with `lastError`) after a failure.
    QCoro::Task<std::optional<QString>> newSession(QString cli);
    QCoro::Task<std::optional<QString>> resume(QString cli, QString id);
    /// Types `text` into the session: one literal send, then "Enter" when the
    /// text ended with a carriage return. None when every command succeeded,
    /// else the first failure's text.
    static QCoro::Task<std::optional<QString>> sendKeys(QString text, QString sessionName);
    /// "^[A-Za-z0-9._-]{1,80}$".
    static bool isResumableID(const QString& id);

    // ---- The listener's list ----------------------------------------------------
    /// GET "/live" on the listener. Never throws; a 401 forgets the token memo.
    static QCoro::Task<LiveResult> listenerLive(URLSession* session = nullptr);
    /// Reads a "/live" answer (strictly: any wrong key fails it all), keeps the
    /// catalogued CLIs, newest first. Throws on a malformed answer.
    static QList<LocalSession> parseLive(const QByteArray& body, const QSet<QString>& allowedCLIs);

    // ---- Arrivals and expected exits --------------------------------------------
    void consumeArrival(const LocalSession& session);
    std::optional<LocalSession> justStarted(const QString& name);
    void expectExitAfterFleetKill(const QString& name);
    void cancelExpectedExitAfterFleetKill(const QString& name);
    bool wasExpectedExit(const QString& name);

Q_SIGNALS:
    void sessionsChanged();
    void openCodeSessionsChanged();
    void timerChanged(bool running);
    void lastErrorChanged();
    void degradedChanged();
    void attachErrorChanged();
    void tailscaleChanged();
    void appearedChanged();
    void openCodeErrorChanged();
    /// A refresh cycle published its results (the newest one, after its last await).
    void refreshPublished();

private:
    QCoro::Task<void> reload(quint64 generation, CancellationToken token);
    QCoro::Task<std::optional<QString>> waitForSession(QString name, QString failure, CancellationToken token);
    /// Asks the listener to start `kind` ("new" or "resume") and waits for
    /// "<cli>-<id>" to appear; failures set `lastError`.
    QCoro::Task<std::optional<QString>> launchAndWait(QString kind, QString cli, QString id, QString failurePrefix,
                                                      QString notStarted);
    void noteAppearances(const QList<LocalSession>& list, bool ok);
    void setLastError(std::optional<QString> error);
    void setDegraded(std::optional<QString> degraded);
    void setOpenCodeError(std::optional<QString> error);
    void publishAppeared();
    bool signedIn() const;

    Clock* m_clock;
    ListSessions m_list;
    ListOpenCodeSessions m_listOpenCode;
    Strategies m_strategies;
    QList<LocalSession> m_sessions;
    QList<OpenCodeSession> m_openCodeSessions;
    std::optional<QString> m_openCodeError;
    std::optional<QString> m_lastError;
    std::optional<QString> m_degraded;
    std::optional<QString> m_attachError;
    std::optional<QString> m_attachErrorSessionName;
    std::optional<TailscaleStatus> m_tailscale;
    std::optional<LocalSession> m_appeared;
    QList<LocalSession> m_arrivalQueue;
    QSet<QString> m_createdOnThisDevice;
    QSet<QString> m_knownNames;
    bool m_hasLoadedOnce = false;
    QHash<QString, QDateTime> m_expectedExits;
    std::optional<CancellationToken> m_timer;
    quint64 m_generation = 0;
    int m_refreshCount = 0;
};

} // namespace tolvane
