// The connections store's OAuth client save, account disconnect and Google
// Cloud repair.
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/connections/ConnectionErrorText.h"
#include "TolvaneKit/models/connections/GoogleConnectionRequests.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/connections/GoogleCloudStore.h"

#include <QtCore/QPointer>

namespace tolvane {

// Saves in two tries: the newer route first, then, on a 404 alone, the same body to the older
// route. The two tries end in one `answer` or one `failure`, and what follows turns a failure, or
// an answer with `ok` false, into the single owner sentence. On success the facts are reloaded
// before the result is announced.
QCoro::Task<bool> ConnectionsStore::saveGoogleClient(QString id, QString secret, CancellationToken token)
{
    // A second call during a save returns false before it touches a field, so it can neither clear
    // the running save's outcome nor send a second request.
    if (m_clientSaving) co_return false;
    setClientSaving(true);
    setClientError(std::nullopt);
    setClientSaved(false);

    // The store may be destroyed during an await, and `self` turns null then. The client is copied
    // into the coroutine because the second try below runs before `self` is checked and so must
    // not read a member.
    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    const QByteArray body = GoogleClientBody{id.trimmed(), secret}.toJsonBytes();
    std::optional<GoogleClientReply> answer;
    std::exception_ptr failure;
    try {
        auto put = client.put<GoogleClientReply>(Endpoint::googleConnectionClient(), body, token);
        answer = co_await std::move(put);
    } catch (...) {
        // C++ allows no `co_await` inside a catch handler, so the exception is kept here and the
        // older route is tried after the handler has ended.
        failure = std::current_exception();
    }
    if (failure) {
        const APIError first = APIError::from(failure);
        if (first.kind() == APIError::Case::httpStatus && first.status() == 404) {
            // The first 404 is forgotten, so a second try that works counts as a success and one
            // that fails leaves only its own failure. A 400 or 500 from the newer route never gets
            // here and is shown as it is.
            failure = nullptr;
            try {
                auto put = client.put<GoogleClientReply>(Endpoint::connectionsGoogleClient(), body, token);
                answer = co_await std::move(put);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // From here on members are used, so a destroyed store has to leave first.
    if (!self) co_return false;

    // Whatever the server echoes, the secret never reaches a text, a log line or a
    // report: it is taken out of every server text before the sentence is made.
    // The detail is taken out and cleaned too, so an escaped form in a JSON body is caught as well.
    const auto clean = [&secret](const QString& text) {
        const QString raw = ConnectionErrorText::redacted(text, secret);
        const QString detail = ConnectionErrorText::redacted(GoogleCallbackResult::extractErrorDetail(raw), secret);
        // A text without a recognisable detail is used whole, already redacted.
        return detail.isEmpty() ? raw : detail;
    };
    std::optional<QString> text;
    if (failure) {
        const APIError error = APIError::from(failure);
        // The earlier error and the saved mark were cleared at the start and stay cleared after a
        // cancellation; only the saving flag has to be put back.
        if (error.kind() == APIError::Case::cancelled) {
            setClientSaving(false);
            co_return false;
        }
        if (error.kind() == APIError::Case::httpStatus) {
            text = plainClientSaveErrorMessage(clean(error.detail()), error.status());
            Log::failure(QStringLiteral("google client save HTTP %1: %2").arg(QString::number(error.status()), *text));
        } else {
            text = plainClientSaveErrorMessage(clean(error.errorDescription()), std::nullopt);
            Log::failure(QStringLiteral("google client save failed: ") + *text);
        }
    } else if (!answer->ok) {
        // A request that succeeded over HTTP can still carry a refusal in its body. There is no
        // failing status to pass on, so the sentence rests on the server's error text, or on
        // nothing when it sent none.
        text = plainClientSaveErrorMessage(answer->error ? std::optional<QString>(clean(*answer->error)) : std::nullopt,
                                           std::nullopt);
        Log::failure(QStringLiteral("google client save failed: ") + *text);
    }
    // The failed request and the refused answer meet here. The saving flag drops last, so whoever
    // reacts to it already finds the error text in place.
    if (text) {
        setClientError(text);
        report(*text);
        setClientSaving(false);
        co_return false;
    }

    // A reply without a usable client leaves the known one in place; the reload below may still
    // bring a newer one.
    if (const auto resolved = answer->resolvedClient()) setGoogle(resolved);
    // An earlier sign-in failure, such as the one for a missing client, was about the client that
    // has just been replaced.
    setConnectErrorField(std::nullopt);
    auto reload = refresh(token);
    // `refresh` doesn't throw, so a failed reload can't turn a completed save into a failure. The
    // saving flag stays up meanwhile, which keeps further saves out until the reload has ended.
    co_await std::move(reload);
    // True even though the store is gone: the server did accept the client.
    if (!self) co_return true;
    // Set before the saving flag drops, so an observer of the end of saving can tell success from
    // failure.
    setClientSaved(true);
    setClientSaving(false);
    co_return true;
}

QCoro::Task<void> ConnectionsStore::disconnect(QString email, std::optional<QString> connectionID, CancellationToken token)
{
    const QString rowKey = connectionID ? *connectionID : email;
    // The lambda is no coroutine itself; it only returns the task of `disconnectWork`. That method
    // takes its arguments by value, so its coroutine holds its own copies and doesn't depend on
    // the lambda's captures after the call.
    auto running = run(rowKey, [this, email, connectionID, rowKey, token] {
        return disconnectWork(email, connectionID, rowKey, token);
    });
    co_await std::move(running);
}

// Sends the disconnect by e-mail and, when that route answers 404, deletes the connection row
// instead. Failures leave as exceptions through the action given to `run`, and the lists are
// touched only after the server has agreed.
QCoro::Task<void> ConnectionsStore::disconnectWork(QString email, std::optional<QString> connectionID, QString rowKey,
                                                   CancellationToken token)
{
    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    std::optional<GoogleDisconnectResponse> answer;
    std::exception_ptr failure;
    try {
        auto post = client.post<GoogleDisconnectResponse>(Endpoint::googleConnectionDisconnect(),
                                                          GoogleDisconnectRequest{email}.toJsonBytes(), token);
        answer = co_await std::move(post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const APIError error = APIError::from(failure);
        // Anything but a 404 goes on unchanged, a cancellation included, so its kind can still be
        // told apart further up.
        if (error.kind() != APIError::Case::httpStatus || error.status() != 404) std::rethrow_exception(failure);
        // The older route addresses a row by id; with only an e-mail there is nothing to delete.
        if (!connectionID) throw APIError::transport(QStringLiteral("The server does not support disconnecting by email yet."));
        // An older server: remove the legacy connection row instead.
        auto removal = client.del<Ack>(Endpoint::connection(*connectionID), std::nullopt, token);
        const Ack ack = co_await std::move(removal);
        if (!self) co_return;
        if (!ack.ok)
            throw APIError::transport(ack.error.value_or(QStringLiteral("The server refused to disconnect ") + email +
                                                         QLatin1Char('.')));
    } else {
        if (!self) co_return;
        if (!answer->ok)
            throw APIError::transport(answer->error.value_or(QStringLiteral("The server refused to disconnect ") + email +
                                                             QLatin1Char('.')));
    }
    // The account disappears from the lists before the reload. As a failed load keeps what was
    // known, it also stays away when that reload fails.
    cleanAfterDisconnect(email, rowKey);
    auto reload = refresh(token);
    co_await std::move(reload);
}

void ConnectionsStore::cleanAfterDisconnect(const QString& email, const QString& rowKey)
{
    // E-mails are compared without regard to case, ids exactly. All three new values are built
    // before the first setter, because a setter emits at once and connected code may run between
    // two of them.
    QList<GoogleConnectedAccount> accounts;
    for (const GoogleConnectedAccount& account : m_accounts)
        if (account.email.compare(email, Qt::CaseInsensitive) != 0 && account.id != rowKey) accounts.append(account);
    QList<ConnectedApp> connections;
    for (const ConnectedApp& row : m_connections)
        if (row.account.compare(email, Qt::CaseInsensitive) != 0 && row.id != rowKey) connections.append(row);
    QMap<QString, QList<ConnectionCheck>> checks = m_checks;
    checks.remove(rowKey);
    setAccounts(std::move(accounts));
    setConnections(std::move(connections));
    setChecks(std::move(checks));
}

// Returns true both for a repair and for a server that was already signed in. The repairing flag
// covers the request and both reloads, so a second call is turned away until all of that is over.
QCoro::Task<bool> ConnectionsStore::repairCloud(GoogleCloudStore* gcloud, CancellationToken token)
{
    if (m_repairing) co_return false;
    setRepairing(true);
    assign(m_repairMessage, std::optional<QString>(), &ConnectionsStore::repairMessageChanged);

    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    std::optional<GoogleCloudRepairResponse> answer;
    std::exception_ptr failure;
    try {
        auto post = client.post<GoogleCloudRepairResponse>(Endpoint::googleCloudRepair(), QByteArray("{}"), token);
        answer = co_await std::move(post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return false;
    if (failure) {
        const APIError error = APIError::from(failure);
        // A cancelled repair was abandoned by its caller: nothing to show or report.
        if (error.kind() == APIError::Case::cancelled) {
            setRepairing(false);
            co_return false;
        }
        const QString text = GoogleCallbackResult::plainMessage(error.errorDescription(), std::nullopt);
        Log::failure(QStringLiteral("google cloud repair failed: ") + text);
        // The outcome is set before the repairing flag drops, so an observer of the flag never
        // sees the end of a repair without its message.
        setRepairOutcome(text, true);
        report(text);
        setRepairing(false);
        co_return false;
    }
    if (!answer->ok) {
        const QString text = GoogleCallbackResult::plainMessage(answer->error, std::nullopt);
        setRepairOutcome(text, true);
        report(text);
        setRepairing(false);
        co_return false;
    }
    // Both texts are successes: `repaired` true gives the first, `repaired` false with `ok` true
    // the second, neither marked as an error.
    setRepairOutcome(answer->repaired ? QStringLiteral("Repaired. Google Cloud is ready.")
                                      : QStringLiteral("Google Cloud was already signed in on the server."),
                     false);
    auto reload = refresh(token);
    co_await std::move(reload);
    if (!self) co_return true;
    // `gcloud` is first used after an await, so the caller has to keep it alive until this task
    // has finished.
    if (gcloud) {
        auto cloudReload = gcloud->refresh(false);
        co_await std::move(cloudReload);
    }
    if (!self) co_return true;
    setRepairing(false);
    co_return true;
}

} // namespace tolvane
