/*
 * Sends account profile reads and updates through one static coroutine, which authorises the
 * request, sends it, then turns the outcome into a decoded answer or an exception. Both public
 * calls only choose the method and the arguments; they hand over copies of the client and the
 * settings, so the running coroutine does not use this object. The session is passed as a bare
 * pointer and has to outlive the task.
 */
#include "TolvaneKit/networking/account/AccountProfileAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"

namespace tolvane {

namespace {

/// scheme "://" host, plus ":" port when the URL names one; empty without a
/// scheme or a host.
QByteArray profileOriginOf(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return {};
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded).toUtf8();
}

} // namespace

AccountProfileAPI::AccountProfileAPI(APIClient client, URLSession* session, qint64 timeoutMs)
    : m_client(std::move(client))
    , m_session(session ? session : APIClient::defaultMutationSession())
    , m_timeoutMs(timeoutMs)
{
}

const QString& AccountProfileAPI::notConfirmedMessage()
{
    static const QString text = QStringLiteral("Profile response was not confirmed.");
    return text;
}

QCoro::Task<AccountProfileResponse> AccountProfileAPI::index(std::optional<qint64> after,
                                                             std::optional<qint64> machinesAfter,
                                                             CancellationToken token) const
{
    return request(m_client, m_session, m_timeoutMs, QStringLiteral("GET"), after, machinesAfter, std::nullopt,
                   std::move(token));
}

QCoro::Task<AccountProfileResponse> AccountProfileAPI::update(AccountProfilePatch patch, CancellationToken token) const
{
    return request(m_client, m_session, m_timeoutMs, QStringLiteral("PUT"), std::nullopt, std::nullopt,
                   std::move(patch), std::move(token));
}

QCoro::Task<AccountProfileResponse> AccountProfileAPI::request(APIClient client, URLSession* session, qint64 timeoutMs,
                                                               QString method, std::optional<qint64> after,
                                                               std::optional<qint64> machinesAfter,
                                                               std::optional<AccountProfilePatch> patch,
                                                               CancellationToken token)
{
    // The route's GET request whatever the method: the URL, the trace
    // header and the cookie; the method and the time-out are set here.
    QCoro::Task<URLRequest> authorized =
        client.authorizedRequest(Endpoint::accountProfile(after, machinesAfter), QStringLiteral("GET"));
    // Awaited outside the try below; inside it, a failure to authorise would turn into the
    // not-answering error.
    URLRequest request = co_await std::move(authorized);
    request.method = method.toUtf8();
    request.timeoutMs = timeoutMs;
    // Only an update has a patch, so reads go out with no body and with neither header set here.
    if (patch) {
        request.setHeader("Content-Type", "application/json");
        if (const QByteArray origin = profileOriginOf(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
        request.body = patch->toJsonBytes();
    }

    std::optional<URLSessionResponse> response;
    std::exception_ptr failure;
    try {
        QCoro::Task<URLSessionResponse> performed = client.data(std::move(request), session, token);
        response = co_await std::move(performed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!response) {
        // The token is asked as well as the error, so a caller that cancelled gets the cancelled
        // error even when the exchange ended with some other failure.
        if (token.isCancelled() || APIError::from(failure).kind() == APIError::Case::cancelled) throw APIError::cancelled();
        // Status 0 marks that no HTTP answer came.
        throw SessionTagError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode(), 0);
    }

    const int status = response->head.statusCode;
    // Checked before decoding, so the body of a 404, say, goes to the error and is not read as a
    // profile.
    if (status < 200 || status > 299) throw SessionTagError::from(status, response->data);
    AccountProfileResponse answer = json::decode<AccountProfileResponse>(json::parse(response->data), QString());
    // A 200 with "ok" false decodes well, yet ends here and throws with status 200.
    if (!answer.ok) throw SessionTagError(notConfirmedMessage(), std::nullopt, status);
    co_return answer;
}

} // namespace tolvane
