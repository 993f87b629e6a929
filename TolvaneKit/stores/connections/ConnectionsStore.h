#pragma once
// The owner's Google connection on the home server: the OAuth client, the
// connected Google accounts and their services, Google Cloud's state and the
// connected-app rows; and the work on them: loading (with the older route
// when the newer one answers 404), the Google sign-in through the sign-in
// window, saving the OAuth client, disconnecting an account, repairing
// Google Cloud and the per-row switch, test and removal.
//
// Main thread only; nothing is kept on disk. Every field has its own signal
// (and `changed`), emitted only on a real change. Of overlapping loads only
// the newest one's outcome is applied (a generation number); failures keep
// what was known. A failure becomes one owner sentence in a field, a log line
// and an error report ("connected_apps_error") through the application's
// error outbox; a cancelled request shows, logs and reports nothing. The
// OAuth client secret never reaches a log line, a report or a shown text.
// The store's operations are awaited by their callers; a store destroyed
// while one waits drops its outcome.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/connections/ConnectedApp.h"
#include "TolvaneKit/models/connections/GoogleCallbackResult.h"
#include "TolvaneKit/models/connections/GoogleConnections.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tolvane {

class ErrorOutbox;
class GoogleCloudStore;
class GoogleWebAuth;

class ConnectionsStore : public QObject {
    Q_OBJECT
public:
    /// Starts nothing. Reports go to `outbox` (which outlives the store;
    /// none: no reports). `webAuth` is the sign-in window (none: the one the
    /// process provides, `GoogleWebAuth::shared()`, at the time of a sign-in).
    ConnectionsStore(APIClient client, ErrorOutbox* outbox, GoogleWebAuth* webAuth = nullptr, QObject* parent = nullptr);
    ~ConnectionsStore() override;

    // ---- Observed state ----------------------------------------------------
    const QList<ConnectedApp>& connections() const { return m_connections; }
    const QList<GoogleConnectedAccount>& accounts() const { return m_accounts; }
    const std::optional<ConnectionsGoogleClient>& google() const { return m_google; }
    const QString& redirectUrl() const { return m_redirectUrl; }
    const std::optional<GoogleCloudAccountSummary>& cloud() const { return m_cloud; }
    bool loaded() const { return m_loaded; }
    const std::optional<QDateTime>& factsReadAt() const { return m_factsReadAt; }
    bool statusLoadFailed() const { return m_statusLoadFailed; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& connectError() const { return m_connectError; }
    const std::optional<QString>& connectNotice() const { return m_connectNotice; }
    bool connecting() const { return m_connecting; }
    const QSet<QString>& busy() const { return m_busy; }
    const QMap<QString, QList<ConnectionCheck>>& checks() const { return m_checks; }
    const QMap<QString, QString>& rowErrors() const { return m_rowErrors; }
    bool clientSaving() const { return m_clientSaving; }
    const std::optional<QString>& clientError() const { return m_clientError; }
    bool clientSaved() const { return m_clientSaved; }
    bool includeDriveInSignIn() const { return m_includeDriveInSignIn; }
    bool includeCloudInSignIn() const { return m_includeCloudInSignIn; }
    bool repairing() const { return m_repairing; }
    const std::optional<QString>& repairMessage() const { return m_repairMessage; }
    bool repairMessageIsError() const { return m_repairMessageIsError; }

    /// The owner's sign-in switches (the settings page).
    void setIncludeDriveInSignIn(bool include);
    void setIncludeCloudInSignIn(bool include);

    // ---- Derived readings ----------------------------------------------------
    bool clientConfigured() const;
    bool hasDriveConnection() const;
    /// The e-mail of the connected account that serves `service`.
    std::optional<QString> connectedEmail(const QString& service) const;
    /// "drive" and/or "cloud", as the switches say.
    QStringList selectedServices() const;
    /// `selectedServices` when the Cloud switch is on, else none.
    QStringList cloudSignInServices() const;
    bool connectionStateKnown() const;
    bool googleAccountConnected() const;
    bool googleCloudReady() const;
    std::optional<QString> cloudFailureReason() const;

    // ---- Loading -------------------------------------------------------------
    /// Loads the facts; never throws.
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());
    /// Applies an answer at once (a load still on its way is then dropped).
    void applyResponse(const GoogleConnectionsResponse& response, bool loaded);

    // ---- Google sign-in --------------------------------------------------------
    /// Asks the server for a sign-in address for `services` (none: the
    /// selected ones); none when it fails (the failure is in `connectError`).
    QCoro::Task<std::optional<QUrl>> startNativeSignIn(std::optional<QStringList> services,
                                                       CancellationToken token = CancellationToken::none());
    QCoro::Task<std::optional<QUrl>> startCloudNativeSignIn(CancellationToken token = CancellationToken::none());
    /// The whole sign-in: start, the sign-in window, its result; true on success.
    QCoro::Task<bool> connectWithWebAuthSession(std::optional<QStringList> services,
                                                CancellationToken token = CancellationToken::none());
    QCoro::Task<bool> connectCloudWithWebAuthSession(CancellationToken token = CancellationToken::none());
    /// Sets the notice or the failure text; a success reloads the facts.
    QCoro::Task<void> applyCallbackResult(GoogleCallbackResult result);
    void clearConnectMessages();
    /// A given text is also reported.
    void setConnectError(std::optional<QString> text);

    // ---- OAuth client, disconnect, repair ---------------------------------------
    /// Saves the client (the id trimmed, the secret as given); true when saved.
    QCoro::Task<bool> saveGoogleClient(QString id, QString secret, CancellationToken token = CancellationToken::none());
    /// Disconnects the account of `email` (the row key is `connectionID`, else the e-mail).
    QCoro::Task<void> disconnect(QString email, std::optional<QString> connectionID,
                                 CancellationToken token = CancellationToken::none());
    /// Asks the server to repair Google Cloud; reloads `gcloud` too when given.
    QCoro::Task<bool> repairCloud(GoogleCloudStore* gcloud, CancellationToken token = CancellationToken::none());

    // ---- Row actions ----------------------------------------------------------
    /// The id of the connected-app row behind `account`, if any.
    std::optional<QString> legacyConnectionID(const GoogleConnectedAccount& account) const;
    /// Switches a row on or off; `key` is a row id, a row's account, an
    /// account id or an account's e-mail.
    QCoro::Task<void> setEnabled(QString key, bool enabled, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> test(QString id, CancellationToken token = CancellationToken::none());
    /// Removes a connected app, or disconnects the Google account of that id or e-mail.
    QCoro::Task<void> remove(QString key, CancellationToken token = CancellationToken::none());

    // ---- Owner texts ------------------------------------------------------------
    static QString plainRefreshErrorMessage(const std::optional<QString>& raw, std::optional<int> status);
    static QString plainClientSaveErrorMessage(const std::optional<QString>& raw, std::optional<int> status);
    static QString plainActionErrorMessage(const std::optional<QString>& raw, std::optional<int> status);

    static constexpr const char* reportKind = "connected_apps_error";
    static constexpr const char* legacyRecordMessage =
        "Enabling or disabling requires a legacy connection record. Use Disconnect to remove this Google account.";

Q_SIGNALS:
    void connectionsChanged();
    void accountsChanged();
    void googleChanged();
    void redirectUrlChanged();
    void cloudChanged();
    void loadedChanged();
    void factsReadAtChanged();
    void statusLoadFailedChanged();
    void errorChanged();
    void connectErrorChanged();
    void connectNoticeChanged();
    void connectingChanged();
    void busyChanged();
    void checksChanged();
    void rowErrorsChanged();
    void clientSavingChanged();
    void clientErrorChanged();
    void clientSavedChanged();
    void includeDriveInSignInChanged();
    void includeCloudInSignInChanged();
    void repairingChanged();
    void repairMessageChanged();
    void repairMessageIsErrorChanged();
    /// After any of the above.
    void changed();

private:
    using Action = std::function<QCoro::Task<void>()>;

    template <class T> void assign(T& field, T value, void (ConnectionsStore::*signal)())
    {
        if (field == value) return;
        field = std::move(value);
        Q_EMIT(this->*signal)();
        Q_EMIT changed();
    }
    void setConnections(QList<ConnectedApp> value) { assign(m_connections, std::move(value), &ConnectionsStore::connectionsChanged); }
    void setAccounts(QList<GoogleConnectedAccount> value) { assign(m_accounts, std::move(value), &ConnectionsStore::accountsChanged); }
    void setChecks(QMap<QString, QList<ConnectionCheck>> value) { assign(m_checks, std::move(value), &ConnectionsStore::checksChanged); }
    void setRowErrors(QMap<QString, QString> value) { assign(m_rowErrors, std::move(value), &ConnectionsStore::rowErrorsChanged); }
    void setBusy(QSet<QString> value) { assign(m_busy, std::move(value), &ConnectionsStore::busyChanged); }
    void setError(std::optional<QString> value) { assign(m_error, std::move(value), &ConnectionsStore::errorChanged); }
    void setConnectErrorField(std::optional<QString> value) { assign(m_connectError, std::move(value), &ConnectionsStore::connectErrorChanged); }
    void setConnectNotice(std::optional<QString> value) { assign(m_connectNotice, std::move(value), &ConnectionsStore::connectNoticeChanged); }
    void setConnecting(bool value) { assign(m_connecting, value, &ConnectionsStore::connectingChanged); }
    void setLoaded(bool value) { assign(m_loaded, value, &ConnectionsStore::loadedChanged); }
    void setStatusLoadFailed(bool value) { assign(m_statusLoadFailed, value, &ConnectionsStore::statusLoadFailedChanged); }
    void setClientSaving(bool value) { assign(m_clientSaving, value, &ConnectionsStore::clientSavingChanged); }
    void setClientError(std::optional<QString> value) { assign(m_clientError, std::move(value), &ConnectionsStore::clientErrorChanged); }
    void setClientSaved(bool value) { assign(m_clientSaved, value, &ConnectionsStore::clientSavedChanged); }
    void setGoogle(std::optional<ConnectionsGoogleClient> value) { assign(m_google, std::move(value), &ConnectionsStore::googleChanged); }
    void setRepairing(bool value) { assign(m_repairing, value, &ConnectionsStore::repairingChanged); }
    void setRepairOutcome(std::optional<QString> message, bool isError);
    void setRowError(const QString& key, std::optional<QString> text);

    /// Sends {"kind", "build", "detail"} through the outbox; returns at once.
    void report(const QString& detail);
    /// Runs `action` under the row key unless the key is busy (see the .cpp).
    QCoro::Task<void> run(QString key, Action action);
    void refreshFailed(const QString& text);
    /// Removes the disconnected account and its rows and checks.
    void cleanAfterDisconnect(const QString& email, const QString& rowKey);

    QCoro::Task<void> disconnectWork(QString email, std::optional<QString> connectionID, QString rowKey,
                                     CancellationToken token);
    QCoro::Task<void> enableWork(QString id, QString key, bool wanted, CancellationToken token);
    QCoro::Task<void> testWork(QString id, CancellationToken token);
    QCoro::Task<void> removeWork(QString id, CancellationToken token);

    APIClient m_client;
    ErrorOutbox* m_outbox;
    GoogleWebAuth* m_webAuth;
    quint64 m_refreshGeneration = 0;

    QList<ConnectedApp> m_connections;
    QList<GoogleConnectedAccount> m_accounts;
    std::optional<ConnectionsGoogleClient> m_google;
    QString m_redirectUrl;
    std::optional<GoogleCloudAccountSummary> m_cloud;
    bool m_loaded = false;
    std::optional<QDateTime> m_factsReadAt;
    bool m_statusLoadFailed = false;
    std::optional<QString> m_error;
    std::optional<QString> m_connectError;
    std::optional<QString> m_connectNotice;
    bool m_connecting = false;
    QSet<QString> m_busy;
    QMap<QString, QList<ConnectionCheck>> m_checks;
    QMap<QString, QString> m_rowErrors;
    bool m_clientSaving = false;
    std::optional<QString> m_clientError;
    bool m_clientSaved = false;
    bool m_includeDriveInSignIn = true;
    bool m_includeCloudInSignIn = true;
    bool m_repairing = false;
    std::optional<QString> m_repairMessage;
    bool m_repairMessageIsError = false;
};

} // namespace tolvane
