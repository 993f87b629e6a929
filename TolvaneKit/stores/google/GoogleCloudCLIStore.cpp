/*
 * Tracks whether the Google Cloud CLI on the server is installed and signed in, and runs the
 * sign-in, project and sign-out requests. A refresh reads the server's status, and phase() reduces
 * that status, the pending link and the unavailable flag to one state for views. Signing in takes
 * two steps: startSignIn obtains a link and keeps it as pending, then finishSignIn sends the code
 * the owner pastes. The requests that change something go through act, which runs one at a time,
 * turns refusals and failures into a reported message, and then reads the status again. A
 * separately connected Google account can be compared with the CLI's account and fill in what the
 * status leaves out.
 */
#include "TolvaneKit/stores/google/GoogleCloudCLIStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

/// A refusal the server sent inside a successful answer.
struct CloudRefused {
    // Thrown by the action bodies and caught in act, where the text becomes the reported message
    // and the flag is copied to m_canStartAgain.
    QString text;
    bool startAgain = false;
};

QByteArray cloudBody(const char* key, const QString& value)
{
    // A null key gives an empty JSON object, for requests that carry no value; the value argument
    // is then ignored.
    json::ObjectWriter w;
    if (key) w.set(QString::fromLatin1(key), value);
    return w.toOrderedBytes();
}

bool cloudSameAccount(const QString& a, const QString& b)
{
    // Letter case is ignored, so an address written with other capitals is the same account.
    // Spaces are not trimmed here.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

GoogleCloudCLIStore::GoogleCloudCLIStore(APIClient client, ErrorOutbox* errors, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
    , m_clock(clock ? clock : Clock::system())
{
}

GoogleCloudCLIStore::Phase GoogleCloudCLIStore::phase() const
{
    // The order of these tests matters. The unavailable flag comes first because an older status
    // may still be held when it is set. Being signed in comes before the pending link, so a
    // leftover link does not bring back the waiting state.
    if (m_unavailable) return Simple::unavailable;
    // Also the answer after a failed first load, since a failure leaves the status absent.
    if (!m_status) return Simple::loading;
    if (!m_status->installed) return Simple::notInstalled;
    if (m_status->signedIn) return SignedIn{m_status->account.value_or(QStringLiteral("your Google account")), m_status->project};
    if (m_pending) return Waiting{*m_pending};
    return Simple::signedOut;
}

void GoogleCloudCLIStore::say(const QString& text, bool error)
{
    assign(m_message, std::optional<QString>(text));
    // The flag describes the current message; the places that clear the message leave the flag as
    // it is.
    assign(m_messageIsError, error);
}

QString GoogleCloudCLIStore::redacted(QString text) const
{
    // The check for an empty secret is needed because replacing an empty string would insert the
    // marker between all the characters of the text.
    if (!m_secretInFlight.isEmpty()) text.replace(m_secretInFlight, QStringLiteral("[REDACTED]"));
    return text;
}

void GoogleCloudCLIStore::report(const QString& raw)
{
    // Redacting comes first so that the log, the shown message and the outbox all receive the same
    // text without the sign-in code. This works only while m_secretInFlight is still set, which is
    // why finishSignIn clears it after act has returned.
    const QString text = redacted(raw);
    Log::failure(QStringLiteral("google cloud failed: ") + text);
    say(text, true);
    if (!m_errors) return;
    // The outbox keeps, throttles and posts the report; nothing waits for it.
    auto reporting = m_errors->report(QLatin1String(reportKind), AppLogBuild::current(), text);
    Q_UNUSED(reporting);
}

// ---- Status ------------------------------------------------------------------------------

QCoro::Task<void> GoogleCloudCLIStore::refresh(bool keepMessage)
{
    co_await refresh(keepMessage, CancellationToken::none());
}

QCoro::Task<void> GoogleCloudCLIStore::refresh(bool keepMessage, CancellationToken token)
{
    // act passes true here, so the message of a failed action survives the status read that
    // follows it.
    if (!keepMessage) assign(m_message, std::optional<QString>());
    QPointer<GoogleCloudCLIStore> self(this);
    // The request runs on a copy held by this coroutine, and self is tested before a member is
    // touched again, because the store can be destroyed during the wait.
    const APIClient client = m_client;
    std::optional<GoogleCloudStatus> status;
    std::optional<APIError> failure;
    try {
        status = co_await client.get<GoogleCloudStatus>(Endpoint::googleCloudStatus(), token);
    } catch (...) {
        failure = APIError::from(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        // A cancelled read changes nothing: the old status, its read time and the message stay.
        if (failure->kind() == APIError::Case::cancelled) co_return;
        // A 404 is taken to mean that the server does not offer this feature, so it sets the state
        // without reporting an error. A later successful read clears the flag again.
        if (failure->kind() == APIError::Case::httpStatus && failure->status() == 404) {
            assign(m_unavailable, true);
            co_return;
        }
        report(QStringLiteral("Could not load Google Cloud: ") + failure->errorDescription());
        co_return;
    }
    assign(m_status, status);
    assign(m_unavailable, false);
    // Moved by successful reads alone; effectiveSignedInRule compares it with the age of the
    // connections facts.
    assign(m_statusReadAt, std::optional<QDateTime>(m_clock->now()));
    // When the answer has no pending link and is not signed in either, the local link is kept, so
    // one just received by startBody is not lost to this read.
    if (status->pending) assign(m_pending, status->pending);
    else if (status->signedIn) assign(m_pending, std::optional<GoogleCloudPending>());
}

void GoogleCloudCLIStore::applyUnifiedCloud(const std::optional<GoogleCloudAccountSummary>& summary)
{
    std::optional<QString> account;
    // A blank account counts as none. The result is stored even before a status is known, and a
    // missing summary clears the earlier account.
    if (summary && summary->account && !summary->account->trimmed().isEmpty()) account = summary->account->trimmed();
    assign(m_unifiedCloudAccount, account);
    if (m_unavailable || !m_status || !summary || !account) return;
    if (!m_status->installed) {
        say(QStringLiteral("Google account ") + *account + QStringLiteral(" is connected, but Google Cloud CLI isn't installed on the server yet."), true);
        return;
    }
    if (!m_status->signedIn) {
        say(QStringLiteral("Google account ") + *account +
                QStringLiteral(" is connected, but Google Cloud CLI credentials are not active yet. Tap Connect Google again to "
                               "finish setting up Google Cloud."),
            true);
        return;
    }
    // A mismatch needs two names. If the signed-in CLI reports no account, the code goes on and
    // takes the connected one.
    if (m_status->account && !m_status->account->isEmpty() && !cloudSameAccount(*m_status->account, *account)) {
        say(QStringLiteral("Google Cloud CLI is signed in as ") + *m_status->account +
                QStringLiteral(", which does not match your connected Google account (") + *account +
                QStringLiteral("). Tap Connect Google again to switch Google Cloud to ") + *account + QLatin1Char('.'),
            true);
        return;
    }
    // Built afresh from the fields set below, so a pending link inside the old status is not
    // carried over. The CLI's own account and project win; the connected account's values fill in
    // only what is absent.
    GoogleCloudStatus adopted;
    adopted.installed = true;
    adopted.version = m_status->version;
    adopted.signedIn = true;
    adopted.account = m_status->account ? m_status->account : account;
    adopted.project = m_status->project ? m_status->project : summary->project;
    assign(m_status, std::optional<GoogleCloudStatus>(adopted));
    assign(m_pending, std::optional<GoogleCloudPending>());
}

std::optional<bool> GoogleCloudCLIStore::effectiveSignedInRule(std::optional<bool> statusSignedIn,
                                                               const std::optional<QDateTime>& statusReadAt,
                                                               std::optional<bool> listSignedIn,
                                                               const std::optional<QDateTime>& connectionsFactsReadAt)
{
    // The newer reading wins. With the status read at 10:00:00 and the connections facts at
    // 10:00:05, the list's answer is used, even if it is absent; at equal times the status is
    // used. Without any status read the list answers.
    if (statusReadAt && connectionsFactsReadAt && *connectionsFactsReadAt > *statusReadAt) return listSignedIn;
    if (!statusReadAt) return listSignedIn;
    return statusSignedIn;
}

std::optional<bool> GoogleCloudCLIStore::effectiveSignedIn(const std::optional<QDateTime>& connectionsFactsReadAt,
                                                           std::optional<bool> listSignedIn) const
{
    // No status gives an absent value, not false, so unknown stays distinct from signed out.
    const std::optional<bool> statusSignedIn = m_status ? std::optional<bool>(m_status->signedIn) : std::nullopt;
    return effectiveSignedInRule(statusSignedIn, m_statusReadAt, listSignedIn, connectionsFactsReadAt);
}

QString GoogleCloudCLIStore::signedInSubtitle(const QString& account, const ConnectionsStore* connections) const
{
    const QString cli = account.trimmed();
    std::optional<QString> connected;
    // Keeps the first candidate that is not blank and ignores later ones, so the order of the
    // calls below is the order of preference: the cloud summary, the account stored by
    // applyUnifiedCloud, then the account list.
    const auto take = [&](const std::optional<QString>& candidate) {
        if (!connected && candidate && !candidate->trimmed().isEmpty()) connected = candidate->trimmed();
    };
    if (connections && connections->cloud()) take(connections->cloud()->account);
    take(m_unifiedCloudAccount);
    if (!connected && connections) {
        for (const GoogleConnectedAccount& a : connections->accounts()) {
            if (!a.enabled || !a.services.cloud) continue;
            take(a.email); // a blank first entry ends the search
            break;
        }
    }
    const QString mismatch = QStringLiteral("Does not match your connected Google account (");
    if (connected) {
        if (!cli.isEmpty() && cloudSameAccount(cli, *connected)) return QStringLiteral("Shared with your connected Google account");
        return mismatch + *connected + QLatin1Char(')');
    }
    // Reached when no connected cloud account is known. The first enabled account, whatever its
    // services, is compared instead, and the accounts after it are not looked at.
    if (connections) {
        for (const GoogleConnectedAccount& a : connections->accounts()) {
            if (!a.enabled) continue;
            const QString email = a.email.trimmed();
            if (!email.isEmpty() && !cli.isEmpty() && !cloudSameAccount(email, cli)) return mismatch + email + QLatin1Char(')');
            break;
        }
    }
    return QStringLiteral("Signed in separately with Google Cloud CLI");
}

// ---- Actions ------------------------------------------------------------------------------

std::optional<GoogleCloudReply> GoogleCloudCLIStore::refusal(const QString& body)
{
    // Tries to read the body of a failed HTTP answer as a refusal. A body that does not parse,
    // says ok, or has neither an error text nor the start-again flag gives no value, and act then
    // falls back to its general failure text.
    try {
        const GoogleCloudReply reply = GoogleCloudReply::fromJson(json::parse(body.toUtf8()), QString());
        if (reply.ok || (!reply.error && !reply.startAgain)) return std::nullopt;
        return reply;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<void> GoogleCloudCLIStore::act(QString prefix, Body body, CancellationToken token)
{
    // A second action during a running one is dropped without a message.
    if (m_busy) co_return;
    assign(m_busy, true);
    assign(m_message, std::optional<QString>());
    QPointer<GoogleCloudCLIStore> self(this);
    std::optional<CloudRefused> refused;
    std::optional<APIError> failure;
    try {
        // The body is a parameter of this coroutine, so the captures of the lambda behind it live
        // as long as the wait. Awaiting a temporary lambda's coroutine after the lambda is gone
        // would leave those captures dangling.
        co_await body(m_client, token);
    } catch (const CloudRefused& r) {
        // The handlers just record what happened, because co_await is not allowed inside a catch
        // block and the work after them ends with an awaited refresh.
        refused = r;
    } catch (...) {
        failure = APIError::from(std::current_exception());
    }
    if (!self) co_return;
    // Cancelling frees the store for the next action but reports nothing and skips the status
    // read.
    if (failure && failure->kind() == APIError::Case::cancelled) {
        assign(m_busy, false);
        co_return;
    }
    if (refused) {
        assign(m_canStartAgain, refused->startAgain);
        report(refused->text);
    } else if (failure) {
        const std::optional<GoogleCloudReply> reply =
            failure->kind() == APIError::Case::httpStatus ? refusal(failure->detail()) : std::nullopt;
        if (reply) {
            assign(m_canStartAgain, reply->startAgain);
            // A refusal may carry the start-again flag without a text; with status 409 the message
            // is then "Google Cloud answered 409."
            report(reply->error ? *reply->error
                                : QStringLiteral("Google Cloud answered ") + QString::number(failure->status()) + QLatin1Char('.'));
        } else {
            report(prefix + QStringLiteral(": ") + failure->errorDescription());
        }
    }
    // Released before the read, so a new action can start while the status is still loading.
    assign(m_busy, false);
    co_await refresh(true, token);
}

QCoro::Task<void> GoogleCloudCLIStore::startBody(APIClient client, CancellationToken token)
{
    const QByteArray empty = cloudBody(nullptr, QString());
    const GoogleCloudReply reply = co_await client.post<GoogleCloudReply>(Endpoint::googleCloudLoginStart(), empty, token);
    // Both parts are required: an ok answer without a link gives the owner nothing to open and is
    // treated as a refusal.
    if (reply.ok && reply.url) {
        assign(m_pending, std::optional<GoogleCloudPending>(GoogleCloudPending{*reply.url, reply.promptKind, reply.expiresAt}));
        assign(m_canStartAgain, false);
        co_return;
    }
    throw CloudRefused{reply.error.value_or(QStringLiteral("The server did not return a Google link.")), reply.startAgain};
}

QCoro::Task<void> GoogleCloudCLIStore::startSignIn(CancellationToken token)
{
    QPointer<GoogleCloudCLIStore> self(this);
    const QString prefix = QString::fromLatin1("Could not start Google Cloud sign-in");
    Body body = [self](APIClient client, CancellationToken t) -> QCoro::Task<void> { co_await self->startBody(client, t); };
    co_await act(prefix, std::move(body), token);
}

QCoro::Task<void> GoogleCloudCLIStore::startAgain(CancellationToken token)
{
    // Also while another action runs.
    assign(m_canStartAgain, false);
    assign(m_message, std::optional<QString>());
    // Dropping the old link takes a signed-out CLI out of the waiting state before a new link has
    // arrived.
    assign(m_pending, std::optional<GoogleCloudPending>());
    co_await startSignIn(token);
}

QCoro::Task<bool> GoogleCloudCLIStore::finishSignIn(QString code, CancellationToken token)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        // Shown with say and not report, so an empty field is neither logged nor sent to the
        // outbox.
        say(QStringLiteral("Paste the code Google shows you."), true);
        co_return false;
    }
    // Tested here as well as in act, because otherwise a second call would overwrite, and
    // afterwards clear, the secret that the running action still needs for redaction.
    if (m_busy) co_return false;
    QPointer<GoogleCloudCLIStore> self(this);
    // act returns no result, so the body reports success through this shared flag. It stays false
    // after a refusal, a failure or a cancellation.
    auto accepted = std::make_shared<bool>(false);
    m_secretInFlight = trimmed;
    const QString prefix = QString::fromLatin1("Could not finish sign-in");
    Body body = [self, trimmed, accepted](APIClient client, CancellationToken t) -> QCoro::Task<void> {
                     const QByteArray body = cloudBody("code", trimmed);
                     const GoogleCloudReply reply = co_await client.post<GoogleCloudReply>(Endpoint::googleCloudLoginCode(), body, t);
                     if (!reply.ok) throw CloudRefused{reply.error.value_or(QStringLiteral("Google did not accept that code.")), reply.startAgain};
                     if (self) self->assign(self->m_pending, std::optional<GoogleCloudPending>());
                     *accepted = true;
                 };
    co_await act(prefix, std::move(body), token);
    if (self) self->m_secretInFlight.clear();
    // True means the server accepted the code; it says nothing about whether the status read
    // afterwards succeeded.
    co_return *accepted;
}

QCoro::Task<void> GoogleCloudCLIStore::saveProject(QString project, CancellationToken token)
{
    // Unlike a blank code, a blank project is not stopped here but sent.
    const QString trimmed = project.trimmed();
    const QString prefix = QString::fromLatin1("Could not save the project");
    Body body = [trimmed](APIClient client, CancellationToken t) -> QCoro::Task<void> {
                     const QByteArray body = cloudBody("project", trimmed);
                     const GoogleCloudReply reply = co_await client.post<GoogleCloudReply>(Endpoint::googleCloudProject(), body, t);
                     // Thrown as an APIError and not as CloudRefused, so act puts the prefix in
                     // front of the text and leaves m_canStartAgain alone.
                     if (!reply.ok) throw APIError::transport(reply.error.value_or(QStringLiteral("The server refused the project.")));
                 };
    co_await act(prefix, std::move(body), token);
}

QCoro::Task<void> GoogleCloudCLIStore::signOut(CancellationToken token)
{
    QPointer<GoogleCloudCLIStore> self(this);
    const QString prefix = QString::fromLatin1("Could not sign out");
    Body body = [self](APIClient client, CancellationToken t) -> QCoro::Task<void> {
                     const QByteArray body = cloudBody(nullptr, QString());
                     const GoogleCloudReply reply = co_await client.post<GoogleCloudReply>(Endpoint::googleCloudLogout(), body, t);
                     if (!reply.ok) throw APIError::transport(reply.error.value_or(QStringLiteral("The server refused to sign out.")));
                     if (!self) co_return;
                     // Only the link and the connected account are forgotten here. The signed-in
                     // status itself changes with the refresh that act runs next.
                     self->assign(self->m_pending, std::optional<GoogleCloudPending>());
                     self->assign(self->m_unifiedCloudAccount, std::optional<QString>());
                 };
    co_await act(prefix, std::move(body), token);
}

} // namespace tolvane
