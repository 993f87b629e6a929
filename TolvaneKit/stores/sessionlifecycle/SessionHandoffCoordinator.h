#pragma once
// Hands a live conversation from one CLI session to another CLI kind on the
// same machine and follows the hand-off to its end without ever posting it
// twice. Every hand-off carries a client-made request id that is kept on
// disk before the request is built and until the hand-off is known to be
// over; a later attempt for the same source reads the stored request's
// status instead of posting again. Pending hand-offs are read once a second
// (the injected clock, with the caller's token), at most 300 times per run.
// One per main window; main thread.

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffOperationStore.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

namespace tolvane {

class SessionHandoffCoordinatorError : public std::exception {
public:
    enum class Case { pendingTarget, paused, storage, alreadyInFlight };

    static SessionHandoffCoordinatorError pendingTarget(QString targetName);
    static SessionHandoffCoordinatorError paused(QString message);
    static SessionHandoffCoordinatorError storage(QString detail);
    static SessionHandoffCoordinatorError alreadyInFlight();

    Case kind() const { return m_case; }
    /// The target name, the paused message or the storage detail.
    const QString& payload() const { return m_payload; }
    /// The owner's text of the case.
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    SessionHandoffCoordinatorError(Case kind, QString payload);
    Case m_case;
    QString m_payload;
    std::string m_what;
};

class SessionHandoffCoordinator : public QObject {
    Q_OBJECT
public:
    struct Options {
        /// Null: the system clock.
        Clock* clock = nullptr;
        /// None: the default folder of the operation store.
        std::optional<QString> directory;
        qint64 waitMs = 1000;
        int pollLimit = 300;
    };

    explicit SessionHandoffCoordinator(APIClient client, QObject* parent = nullptr);
    SessionHandoffCoordinator(APIClient client, Options options, QObject* parent = nullptr);

    const QSet<QString>& inFlightSourceIDs() const { return m_inFlight; }
    const QHash<QString, QString>& stages() const { return m_stages; }
    const SessionHandoffOperationStore& operations() const { return m_operations; }

    bool isRunning(const SessionHandoffSource& source) const { return m_inFlight.contains(source.id()); }
    /// "Starting target…" while the recorded stage is "creating_target",
    /// otherwise "Asking source…".
    QString progressText(const SessionHandoffSource& source) const;

    /// Runs one hand-off to its end and returns the finished answer that
    /// matches the source and target. Throws SessionHandoffCoordinatorError,
    /// SessionHandoffFailure (passed on), or CancelledError when `token` was
    /// cancelled as the run began.
    QCoro::Task<SessionHandoffResponse> handoff(SessionHandoffSource source, CLIKind target,
                                                CancellationToken token = CancellationToken::none());

    /// Whether a finished answer names the requested machine, target CLI and
    /// (when it names one) source session; exact raw strings.
    static bool matches(const SessionHandoffResponse& answer, const SessionHandoffSource& source,
                        const CLIKind& target);

Q_SIGNALS:
    /// `inFlightSourceIDs` or `stages` changed.
    void changed();

private:
    struct Run;
    static QCoro::Task<SessionHandoffResponse> runHandoff(Run run);
    static QCoro::Task<SessionHandoffResponse> followHandoff(Run run, bool beganStored, QString requestID);
    void setStage(const QString& key, const QString& stage);
    void finish(const QString& key);

    LaunchService m_service;
    SessionHandoffOperationStore m_operations;
    Clock* m_clock;
    qint64 m_waitMs;
    int m_pollLimit;
    QSet<QString> m_inFlight;
    QHash<QString, QString> m_stages;
};

} // namespace tolvane
