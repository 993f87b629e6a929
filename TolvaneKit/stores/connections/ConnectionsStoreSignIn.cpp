// The connections store's Google sign-in: asking the server for a sign-in
// address, the sign-in window, and applying the result of the return link.
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/connections/GoogleConnectionRequests.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

namespace tolvane {

namespace {

/// The reason as the log line shows it: a plain code, else a placeholder,
/// so no other part of the return link reaches the log.
QString connectionsSignInLoggedReason(const std::optional<QString>& reason)
{
    if (!reason) return QStringLiteral("unknown");
    // A code such as "access_denied" passes. One with "&", "=" or a space, or longer than 64
    // characters, is logged as the placeholder.
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return code.match(*reason).hasMatch() ? *reason : QStringLiteral("unrecognised reason");
}

const QString& connectionsSignInCloudOffText()
{
    static const QString text = QStringLiteral("Turn on Google Cloud above before connecting Google Cloud.");
    return text;
}

} // namespace

// On success `connecting` is deliberately left on, because the sign-in goes on in the window;
// `applyCallbackResult` turns it off. Once it has been set, each failure here turns it off again
// while the store lives.
QCoro::Task<std::optional<QUrl>> ConnectionsStore::startNativeSignIn(std::optional<QStringList> services,
                                                                    CancellationToken token)
{
    if (!clientConfigured()) {
        // Uses the field setter, so a client that isn't set up yet is shown but not reported.
        setConnectErrorField(GoogleCallbackResult::plainMessage(QStringLiteral("google_client_missing"), std::nullopt));
        co_return std::nullopt;
    }
    QStringList names;
    // No list means the switches decide, while a given empty list stays empty and ends in the
    // error below. Names are lower-cased and unknown ones dropped: "Drive" and "photos" leave just
    // "drive".
    for (const QString& service : services.value_or(selectedServices())) {
        const QString name = service.toLower();
        if (name == QLatin1String("drive") || name == QLatin1String("cloud") || name == QLatin1String("gmail") ||
            name == QLatin1String("calendar"))
            names.append(name);
    }
    if (names.isEmpty()) {
        setConnectError(QStringLiteral("Select at least one Google service before connecting."));
        co_return std::nullopt;
    }
    // Set only after both checks, so a call turned away above leaves `connecting` and an earlier
    // notice alone.
    setConnecting(true);
    setConnectErrorField(std::nullopt);
    setConnectNotice(std::nullopt);

    QPointer<ConnectionsStore> self(this);
    const APIClient client = m_client;
    const QByteArray body = GoogleConnectStartRequest{names, QStringLiteral("native")}.toJsonBytes();
    std::optional<GoogleConnectStartResponse> answer;
    std::exception_ptr failure;
    try {
        auto start = client.post<GoogleConnectStartResponse>(Endpoint::googleConnectionStart(), body, token);
        answer = co_await std::move(start);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return std::nullopt;
    if (failure) {
        // Comes before the cancellation check, since a cancelled start must end the connecting
        // state too.
        setConnecting(false);
        const APIError error = APIError::from(failure);
        if (error.kind() == APIError::Case::cancelled) co_return std::nullopt;
        QString text;
        if (error.kind() == APIError::Case::httpStatus) {
            const QString detail = GoogleCallbackResult::extractErrorDetail(error.detail());
            // The extracted detail is preferred; when there is none, the whole server text goes
            // into the sentence.
            text = GoogleCallbackResult::plainMessage(detail.isEmpty() ? error.detail() : detail, error.status());
            Log::failure(QStringLiteral("google sign-in start HTTP %1: %2").arg(QString::number(error.status()), text));
        } else {
            text = GoogleCallbackResult::plainMessage(error.errorDescription(), std::nullopt);
            Log::failure(QStringLiteral("google sign-in start failed: ") + text);
        }
        setConnectError(text);
        co_return std::nullopt;
    }
    if (answer->ok) {
        if (const auto address = answer->resolvedAuthURL()) {
            // Strict parsing makes a malformed address invalid instead of letting Qt correct it
            // into another one.
            const QUrl url(*address, QUrl::StrictMode);
            // The sign-in page itself is https (plain http only on a loopback host).
            if (GoogleWebAuth::isAllowedSignInURL(url)) co_return url;
        }
    }
    // Reached by a refusal, and also by an `ok` answer whose address is absent or not allowed.
    setConnecting(false);
    setConnectError(GoogleCallbackResult::plainMessage(answer->error, std::nullopt));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QUrl>> ConnectionsStore::startCloudNativeSignIn(CancellationToken token)
{
    // With the switch off `cloudSignInServices` is empty, and `startNativeSignIn` would ask for
    // any service instead of naming this switch.
    if (!m_includeCloudInSignIn) {
        setConnectError(connectionsSignInCloudOffText());
        co_return std::nullopt;
    }
    auto start = startNativeSignIn(cloudSignInServices(), token);
    co_return co_await std::move(start);
}

QCoro::Task<bool> ConnectionsStore::connectWithWebAuthSession(std::optional<QStringList> services,
                                                            CancellationToken token)
{
    QPointer<ConnectionsStore> self(this);
    auto start = startNativeSignIn(std::move(services), token);
    const std::optional<QUrl> address = co_await std::move(start);
    // Without an address there is nothing to add: `startNativeSignIn` has already set the text, if
    // any, and the connecting state.
    if (!self || !address) co_return false;
    GoogleWebAuth* auth = m_webAuth ? m_webAuth : GoogleWebAuth::shared();
    // The result when no window can be had. It takes the same path as a real one, so
    // `applyCallbackResult` still ends the connecting state and shows a failure.
    GoogleCallbackResult result = GoogleWebAuth::unavailable();
    if (auth) {
        // The token isn't passed on: it covers the start request, not the open window.
        auto window = auth->authenticate(*address, QStringLiteral("tolvane"));
        result = co_await std::move(window);
    }
    if (!self) co_return false;
    auto apply = applyCallbackResult(result);
    co_await std::move(apply);
    // Reads only the local result, so it holds even if the store was destroyed during the reload.
    co_return result.ok;
}

QCoro::Task<bool> ConnectionsStore::connectCloudWithWebAuthSession(CancellationToken token)
{
    // Checked here as well, because this path goes straight to `connectWithWebAuthSession` and
    // never through `startCloudNativeSignIn`.
    if (!m_includeCloudInSignIn) {
        setConnectError(connectionsSignInCloudOffText());
        co_return false;
    }
    auto connect = connectWithWebAuthSession(cloudSignInServices(), token);
    co_return co_await std::move(connect);
}

QCoro::Task<void> ConnectionsStore::applyCallbackResult(GoogleCallbackResult result)
{
    setConnecting(false);
    if (result.ok) {
        setConnectErrorField(std::nullopt);
        setConnectNotice(result.email ? QStringLiteral("Connected ") + *result.email + QLatin1Char('.')
                                      : QStringLiteral("Google account connected."));
        // Loads without the caller's token, so cancelling the sign-in doesn't stop this reload.
        auto reload = refresh();
        co_await std::move(reload);
        co_return;
    }
    // A ready-made message wins; otherwise the reason is turned into a sentence.
    const QString text = result.message ? *result.message : GoogleCallbackResult::plainMessage(result.reason, std::nullopt);
    setConnectErrorField(text);
    Log::failure(QStringLiteral("google sign-in callback failed: ") + connectionsSignInLoggedReason(result.reason));
    report(text);
}

void ConnectionsStore::clearConnectMessages()
{
    setConnectErrorField(std::nullopt);
    setConnectNotice(std::nullopt);
}

void ConnectionsStore::setConnectError(std::optional<QString> text)
{
    // Clearing with no text reports nothing. Code that must show a text without a report calls
    // `setConnectErrorField` directly.
    setConnectErrorField(text);
    if (text) report(*text);
}

} // namespace tolvane
