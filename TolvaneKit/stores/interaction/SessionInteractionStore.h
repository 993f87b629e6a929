#pragma once
// The CLI prompt one session is waiting on, and everything the owner can do
// with it: poll it, answer it once, dismiss a notice.
//
// A snapshot is accepted only for this session (`ok`, same machine, CLI and
// id), with an `observedAt` less than 60 s from now; an expired prompt reads
// as none. A poll failure (also a refused or malformed snapshot) is quiet:
// counted and logged, never clearing what is shown; from 3 failures polls
// slow to 5 s, and while online with more than 8 s since the last accepted
// snapshot the store is reconnecting. An answer goes out once per prompt with
// a fresh upper-case request id and counts only when the receipt echoes the
// session, the prompt, the request and "submitted"; anything else (a
// malformed receipt too) leaves the card locked with one sentence in
// `error`, which is reported once per distinct text through the error
// outbox. Late answers are dropped by generation tokens: `clear()` makes
// every call in flight stale; a new poll, and a submit or dismiss that sends,
// make older polls stale. No typed text reaches a log line or report.
// Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/interaction/SessionInteraction.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class APIClient;
class Clock;
class ErrorOutbox;

class SessionInteractionStore : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<SessionInteractionSnapshot>(SessionConversationTarget target)>;
    using Send = std::function<QCoro::Task<SessionInteractionReceipt>(SessionInteractionRequest request)>;
    using DismissSend =
        std::function<QCoro::Task<SessionInteractionDismissReceipt>(SessionInteractionDismissRequest request)>;

    static constexpr double kStaleSeconds = 60.0;
    static constexpr double kReconnectSeconds = 8.0;
    static constexpr qint64 kBackoffFailures = 3;

    static inline const QString kChangedError =
        QStringLiteral("This prompt changed or was already submitted. Refresh before continuing.");
    static inline const QString kActionError = QStringLiteral("That action is not available for this prompt.");
    static inline const QString kUnconfirmedError =
        QStringLiteral("Could not confirm the action. Check this session before trying again.");
    static inline const QString kDismissError = QStringLiteral("Could not dismiss this notice. Try again.");
    static inline const QString kReportKind = QStringLiteral("session_interaction_error");

    /// `clock` (null: the system clock) tells the time; `errors` (null: no
    /// reports) takes the failure reports.
    explicit SessionInteractionStore(Clock* clock = nullptr, ErrorOutbox* errors = nullptr, QObject* parent = nullptr);

    const std::optional<SessionInteraction>& interaction() const { return m_interaction; }
    const std::optional<QString>& error() const { return m_error; }
    bool isSending() const { return m_isSending; }
    const std::optional<QString>& submittedID() const { return m_submittedID; }
    qint64 pollFailureCount() const { return m_pollFailureCount; }
    const std::optional<QDateTime>& lastSuccessAt() const { return m_lastSuccessAt; }
    bool isOnline() const { return m_isOnline; }
    void setOnline(bool online);
    /// Online, 3 or more failures, and no success yet or more than 8 s since it.
    bool isReconnecting() const;
    /// 2 s, or 5 s from 3 failures.
    double pollIntervalSeconds() const { return m_pollFailureCount >= kBackoffFailures ? 5.0 : 2.0; }
    qint64 pollIntervalMs() const { return m_pollFailureCount >= kBackoffFailures ? 5000 : 2000; }
    /// The error texts sent as reports so far (in order).
    const QStringList& reportedErrors() const { return m_reported; }

    /// Drops the prompt, the error, the session key, the failure count and
    /// the last success, and makes every call in flight stale.
    void clear();

    QCoro::Task<void> refresh(SessionConversationTarget target, Fetch fetch, CancellationToken token = {});
    /// GET "/api/home/chat/interaction?…", then the failure report.
    QCoro::Task<void> refresh(APIClient client, SessionConversationTarget target, CancellationToken token = {});

    QCoro::Task<void> submit(SessionConversationTarget target, QString interactionID, QString action,
                             std::optional<QString> optionID, std::optional<QStringList> optionIDs,
                             std::optional<QString> text, Send send, CancellationToken token = {});
    /// POST of the answer to the same route, then the failure report.
    QCoro::Task<void> submit(APIClient client, SessionConversationTarget target, QString interactionID, QString action,
                             std::optional<QString> optionID, std::optional<QStringList> optionIDs,
                             std::optional<QString> text, CancellationToken token = {});

    QCoro::Task<void> dismiss(SessionConversationTarget target, QString interactionID, DismissSend send,
                              CancellationToken token = {});
    /// POST "/api/home/chat/interaction/dismiss"; no report follows.
    QCoro::Task<void> dismiss(APIClient client, SessionConversationTarget target, QString interactionID,
                              CancellationToken token = {});

    /// Whether `action` (with its ids and text) is allowed on `prompt`.
    static bool allows(const SessionInteraction& prompt, const QString& action, const std::optional<QString>& optionID,
                       const std::optional<QStringList>& optionIDs, const std::optional<QString>& text);

Q_SIGNALS:
    /// The prompt shown changed (a field-wise different value).
    void interactionChanged();
    /// `error`, `isSending`, `submittedID`, `pollFailureCount` or `isOnline` changed.
    void stateChanged();

private:
    QDateTime now() const;
    void setInteraction(std::optional<SessionInteraction> value);
    void setError(std::optional<QString> value);
    void setSending(bool value);
    void setSubmittedID(std::optional<QString> value);
    void setFailureCount(qint64 value);
    void countFailure();
    void reportFailure();

    Clock* m_clock;
    ErrorOutbox* m_errors;
    std::optional<SessionInteraction> m_interaction;
    std::optional<QString> m_error;
    bool m_isSending = false;
    std::optional<QString> m_submittedID;
    qint64 m_pollFailureCount = 0;
    std::optional<QDateTime> m_lastSuccessAt;
    bool m_isOnline = true;
    std::optional<QString> m_targetKey;
    quint64 m_generation = 1;
    quint64 m_readGeneration = 1;
    quint64 m_nextToken = 2;
    QSet<QString> m_attempted;
    std::optional<QString> m_reportedError;
    QStringList m_reported;
};

} // namespace tolvane
