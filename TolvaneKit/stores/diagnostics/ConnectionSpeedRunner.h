#pragma once
// The store behind the connection speed screen: the sessions that can be the
// test's target and the traces' receiver, both choices kept across launches
// ("connectionSpeed.targetID", "connectionSpeed.sendToID", the session's
// "machine|cli|id"), a speed test against the target, the summary of the
// trace ring, and the upload of the ring's traces into the chosen session.
//
// - `loadSessions`: the fleet-wide session search, in the server's order; an
//   empty choice becomes the first session. Failure: "Could not load
//   sessions: <reason>", the earlier list and choices kept.
// - `runTest`: nothing without a target session; clears the error and the
//   note, runs a new `ConnectionSpeedTestRunner`, then rebuilds the summary
//   from the whole ring. A run never sets `error`.
// - `send`: nothing without a receiving session; posts the ring's traces
//   with that session as "deliverTo": "Sent <stored or 0> traces to <title>."
//   or "Send failed: <reason>".
// Each action ignores a second call while it runs. `changed` fires on every
// real change. Main thread; the actions' tokens end them (a cancelled test
// closes its terminal within one poll).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/diagnostics/ConnectionTraceSummary.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/diagnostics/ConnectionSpeedTestRunner.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class ConnectionTraceRing;
class InteractionRecorder;
class Preferences;

class ConnectionSpeedRunner : public QObject {
    Q_OBJECT
public:
    static constexpr const char* targetKey = "connectionSpeed.targetID";
    static constexpr const char* sendToKey = "connectionSpeed.sendToID";

    struct Services {
        /// A client of the configured server, made for each action.
        std::function<APIClient()> makeClient;
        std::shared_ptr<ConnectionTraceRing> ring;
        std::function<ConnectionTrace::Network()> network;
        Clock* clock = nullptr;
        QString appVersion = QStringLiteral("? (?)");
        InteractionRecorder* telemetry = nullptr;
        /// Where the two choices are kept; null: the application's preferences.
        Preferences* preferences = nullptr;
    };

    explicit ConnectionSpeedRunner(Services services, QObject* parent = nullptr);
    ~ConnectionSpeedRunner() override;

    const QList<FleetSearchSession>& sessions() const { return m_sessions; }
    bool isLoadingSessions() const { return m_isLoadingSessions; }
    bool isRunning() const { return m_isRunning; }
    bool isSending() const { return m_isSending; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& sendNote() const { return m_sendNote; }
    const std::optional<ConnectionTraceSummary>& summary() const { return m_summary; }
    const std::optional<ConnectionSpeedTestRunner::RunResult>& lastRun() const { return m_lastRun; }
    const std::optional<QString>& targetID() const { return m_targetID; }
    const std::optional<QString>& sendToID() const { return m_sendToID; }
    std::optional<FleetSearchSession> targetSession() const { return sessionWith(m_targetID); }
    std::optional<FleetSearchSession> sendToSession() const { return sessionWith(m_sendToID); }

    /// Each choice is written at once; none removes its key.
    void setTargetID(std::optional<QString> id);
    void setSendToID(std::optional<QString> id);

    QCoro::Task<void> loadSessions(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> runTest(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> send(CancellationToken token = CancellationToken::none());
    void refreshSummary();

Q_SIGNALS:
    void changed();

private:
    std::optional<FleetSearchSession> sessionWith(const std::optional<QString>& id) const;
    void persist(const char* key, const std::optional<QString>& value);
    void setError(std::optional<QString> error);
    void setSendNote(std::optional<QString> note);

    Services m_services;
    std::unique_ptr<Preferences> m_ownPreferences;
    Preferences* m_preferences;
    QList<FleetSearchSession> m_sessions;
    bool m_isLoadingSessions = false;
    bool m_isRunning = false;
    bool m_isSending = false;
    std::optional<QString> m_error;
    std::optional<QString> m_sendNote;
    std::optional<ConnectionTraceSummary> m_summary;
    std::optional<ConnectionSpeedTestRunner::RunResult> m_lastRun;
    std::optional<QString> m_targetID;
    std::optional<QString> m_sendToID;
};

} // namespace tolvane
