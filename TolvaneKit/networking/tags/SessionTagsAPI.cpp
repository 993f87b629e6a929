#include "TolvaneKit/networking/tags/SessionTagsAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"

namespace tolvane {

namespace {

/// scheme "://" host, plus ":" port when the URL names one; empty without a
/// scheme or a host.
QByteArray tagsOriginOf(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return {};
    QByteArray origin = url.scheme().toUtf8() + "://" + url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() >= 0) origin += ':' + QByteArray::number(url.port());
    return origin;
}

template <class T> T tagsDecoded(const QByteArray& bytes, int status)
{
    try {
        return json::decode<T>(json::parse(bytes), QString());
    } catch (const JsonError&) {
        throw SessionTagError(SessionTagsAPI::unexpectedAnswerMessage(), std::nullopt, status);
    }
}

QCoro::Task<SessionTagIndex> tagsIndex(APIClient client, URLSession* session, CancellationToken token)
{
    QCoro::Task<SessionTagsAPI::Answer> call = SessionTagsAPI::call(client, session, QStringLiteral("GET"), std::nullopt, token);
    const SessionTagsAPI::Answer answer = co_await std::move(call);
    co_return tagsDecoded<SessionTagIndex>(answer.data, answer.status);
}

QCoro::Task<SessionTagUpdate> tagsChange(APIClient client, URLSession* session, SessionTagChangeRequest request,
                                         CancellationToken token)
{
    QCoro::Task<SessionTagsAPI::Answer> call =
        SessionTagsAPI::call(client, session, QStringLiteral("POST"), request.toBytes(), token);
    const SessionTagsAPI::Answer answer = co_await std::move(call);
    co_return tagsDecoded<SessionTagUpdate>(answer.data, answer.status);
}

QCoro::Task<SessionTagCleanupResult> tagsCleanup(APIClient client, URLSession* session,
                                                 SessionTagCleanupRequest request, CancellationToken token)
{
    QCoro::Task<SessionTagsAPI::Answer> call =
        SessionTagsAPI::call(client, session, QStringLiteral("POST"), request.toBytes(), token);
    const SessionTagsAPI::Answer answer = co_await std::move(call);
    co_return tagsDecoded<SessionTagCleanupResult>(answer.data, answer.status);
}

} // namespace

SessionTagsAPI::SessionTagsAPI(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
{
}

QString SessionTagsAPI::unexpectedAnswerMessage()
{
    return QStringLiteral("Unexpected answer from /api/home/session-tags.");
}

SessionTagCleanupRequest SessionTagsAPI::cleanupBody(const SessionTagCleanupTarget& target, bool dryRun)
{
    return SessionTagCleanupRequest{target, dryRun};
}

QCoro::Task<SessionTagIndex> SessionTagsAPI::index(CancellationToken token) const
{
    return tagsIndex(m_client, m_session, std::move(token));
}

QCoro::Task<SessionTagUpdate> SessionTagsAPI::add(QString tag, SessionTagIdentity session, CancellationToken token) const
{
    return tagsChange(m_client, m_session,
                      SessionTagChangeRequest{SessionTagChangeRequest::Action::add, std::move(session), std::move(tag)},
                      std::move(token));
}

QCoro::Task<SessionTagUpdate> SessionTagsAPI::remove(QString tag, SessionTagIdentity session,
                                                     CancellationToken token) const
{
    return tagsChange(
        m_client, m_session,
        SessionTagChangeRequest{SessionTagChangeRequest::Action::remove, std::move(session), std::move(tag)},
        std::move(token));
}

QCoro::Task<SessionTagCleanupResult> SessionTagsAPI::cleanup(SessionTagCleanupTarget target, bool dryRun,
                                                             CancellationToken token) const
{
    return tagsCleanup(m_client, m_session, cleanupBody(target, dryRun), std::move(token));
}

QCoro::Task<SessionTagsAPI::Answer> SessionTagsAPI::call(APIClient client, URLSession* session, QString method,
                                             std::optional<QByteArray> body, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionTags();
    // The GET time-out of the route serves every method (both are 60 s).
    QCoro::Task<URLRequest> authorized = client.authorizedRequest(endpoint, QStringLiteral("GET"));
    URLRequest request = co_await std::move(authorized);
    request.method = method.toUtf8();
    if (method != QLatin1String("GET")) {
        if (const QByteArray origin = tagsOriginOf(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
    }
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(*body);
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
        if (token.isCancelled() || APIError::from(failure).kind() == APIError::Case::cancelled)
            throw APIError::cancelled();
        throw SessionTagError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode(), 0);
    }

    const int status = response->head.statusCode;
    const bool isHTTP = status != 0;
    const QString finalPath = response->head.url.path();
    const bool onLogin = isHTTP && finalPath == QLatin1String("/login");
    const bool isHTML = isHTTP && response->head.value("Content-Type").contains("text/html");
    if (onLogin || isHTML) {
        const ServerFailure failed = ServerFailure::classify(
            status, response->data, response->head.url.isEmpty() ? std::nullopt : std::optional<QString>(finalPath));
        throw SessionTagError(failed.message(), failed.code(), status);
    }
    if (status < 200 || status > 299) throw SessionTagError::from(status, response->data);
    co_return Answer{status, std::move(response->data)};
}

} // namespace tolvane
