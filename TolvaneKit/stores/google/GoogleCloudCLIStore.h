#pragma once
// The Google Cloud command-line tool on the home server, for the page that
// shows it: its status (installed, signed in, account, project, a sign-in
// link that waits for its code), the one phase the card shows, its
// reconciliation with the connected Google account, and the actions: sign-in
// by link and pasted code, start again, project and sign-out, one at a time.
//
// Main thread only; nothing is kept. `changed` follows every real change.
// Every failure becomes the card's message, one "DROVANIX" log line and one
// "google_cloud_error" report through the error outbox; a cancelled request
// shows, logs and reports nothing. The pasted code travels only in its
// request body: it never reaches a log line, a report or a shown text (a
// server text that echoes it has it replaced by "[REDACTED]").

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/connections/GoogleConnections.h"
#include "TolvaneKit/models/google/GoogleCloudRecords.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/connections/GoogleCloudStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <functional>
#include <optional>
#include <variant>

namespace tolvane {

class Clock;
class ConnectionsStore;
class ErrorOutbox;

class GoogleCloudCLIStore : public QObject, public GoogleCloudStore {
    Q_OBJECT
public:
    struct Waiting {
        GoogleCloudPending pending;
        bool operator==(const Waiting&) const = default;
    };
    struct SignedIn {
        QString account;
        std::optional<QString> project;
        bool operator==(const SignedIn&) const = default;
    };
    enum class Simple { loading, unavailable, notInstalled, signedOut };
    using Phase = std::variant<Simple, Waiting, SignedIn>;

    /// Reports go to `errors` (null: only logged); `clock` gives the read times (null: the system clock).
    GoogleCloudCLIStore(APIClient client, ErrorOutbox* errors, Clock* clock = nullptr, QObject* parent = nullptr);

    static constexpr const char* reportKind = "google_cloud_error";

    const std::optional<GoogleCloudStatus>& status() const { return m_status; }
    const std::optional<QDateTime>& statusReadAt() const { return m_statusReadAt; }
    const std::optional<GoogleCloudPending>& pending() const { return m_pending; }
    const std::optional<QString>& unifiedCloudAccount() const { return m_unifiedCloudAccount; }
    bool unavailable() const { return m_unavailable; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    bool canStartAgain() const { return m_canStartAgain; }

    Phase phase() const;

    /// Reads the status; with `keepMessage` false the message goes first. Never throws.
    QCoro::Task<void> refresh(bool keepMessage) override;
    QCoro::Task<void> refresh(bool keepMessage, CancellationToken token);
    /// Reconciles the status with the connected account's cloud summary.
    void applyUnifiedCloud(const std::optional<GoogleCloudAccountSummary>& summary);
    std::optional<bool> effectiveSignedIn(const std::optional<QDateTime>& connectionsFactsReadAt,
                                          std::optional<bool> listSignedIn) const;
    static std::optional<bool> effectiveSignedInRule(std::optional<bool> statusSignedIn,
                                                     const std::optional<QDateTime>& statusReadAt,
                                                     std::optional<bool> listSignedIn,
                                                     const std::optional<QDateTime>& connectionsFactsReadAt);
    QString signedInSubtitle(const QString& account, const ConnectionsStore* connections) const;
    void say(const QString& text, bool error);

    // ---- Actions ------------------------------------------------------------------
    QCoro::Task<void> startSignIn(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> startAgain(CancellationToken token = CancellationToken::none());
    /// True when the server accepted the code.
    QCoro::Task<bool> finishSignIn(QString code, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> saveProject(QString project, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> signOut(CancellationToken token = CancellationToken::none());

    /// An error answer's body read as a refusal: it decodes, is not ok, and has an error or asks to start again.
    static std::optional<GoogleCloudReply> refusal(const QString& body);

Q_SIGNALS:
    void changed();

private:
    template <class T> void assign(T& field, T value)
    {
        if (field == value) return;
        field = std::move(value);
        Q_EMIT changed();
    }
    using Body = std::function<QCoro::Task<void>(APIClient, CancellationToken)>;
    /// One action at a time: clears the message, runs `body`, turns a failure into its text, reads the status again.
    QCoro::Task<void> act(QString prefix, Body body, CancellationToken token);
    QCoro::Task<void> startBody(APIClient client, CancellationToken token);
    void report(const QString& text);
    /// `text` with the pasted code (when one is being sent) replaced.
    QString redacted(QString text) const;

    APIClient m_client;
    ErrorOutbox* m_errors;
    Clock* m_clock;
    std::optional<GoogleCloudStatus> m_status;
    std::optional<QDateTime> m_statusReadAt;
    std::optional<GoogleCloudPending> m_pending;
    std::optional<QString> m_unifiedCloudAccount;
    bool m_unavailable = false;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_messageIsError = false;
    bool m_canStartAgain = false;
    /// The code of the sign-in being finished, for redaction only.
    QString m_secretInFlight;
};

} // namespace tolvane
