/*
 * Lists, creates and revokes share links, each as one HTTP request whose JSON answer is decoded
 * into a typed value. The public methods are plain functions that copy the client, the session
 * pointer and the arguments or finished body into a coroutine in the unnamed namespace. Those
 * coroutines go through one shared template, which authorises, sends, judges the status and
 * decodes, in that order; list and create then unwrap the member the caller wants. Create and
 * revoke use the same endpoint and method and differ in the body and the answer type.
 */
#include "TolvaneKit/networking/sharing/ShareLinkAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"

namespace tolvane {

namespace {

// Scheme, host and explicit port, without path or query. QUrl::port() is -1 when the URL names no
// port, so nothing is appended then, while 8443 appends ":8443". The host is taken fully encoded,
// which keeps the header ASCII for an international name. The result is empty when scheme or host
// is missing, and the caller then sets no header.
QByteArray shareLinkOriginOf(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return {};
    QByteArray origin = url.scheme().toUtf8() + "://" + url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() >= 0) origin += ':' + QByteArray::number(url.port());
    return origin;
}

/// One request of the share route; the answer read as T (see the header).
template <class T>
QCoro::Task<T> shareLinkCall(APIClient client, URLSession* session, Endpoint endpoint, std::optional<QByteArray> body,
                             CancellationToken token)
{
    // Awaited outside the try below, so an authorisation error keeps its own type instead of
    // turning into the unavailable error. GET is passed even for a POST; the real method is set
    // afterwards.
    QCoro::Task<URLRequest> authorized = client.authorizedRequest(endpoint, QStringLiteral("GET"));
    URLRequest request = co_await std::move(authorized);
    request.method = body ? QByteArray("POST") : QByteArray("GET");
    if (body) {
        if (const QByteArray origin = shareLinkOriginOf(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(*body);
    }

    // Stays empty when sending throws, whatever the reason; the check after the catch turns that
    // emptiness into the error with status 0.
    std::optional<URLSessionResponse> response;
    try {
        QCoro::Task<URLSessionResponse> performed = client.data(std::move(request), session, token);
        response = co_await std::move(performed);
    } catch (...) {
    }
    if (!response) throw SessionTagError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode(), 0);

    const int status = response->head.statusCode;
    if (status < 200 || status > 299) throw SessionTagError::from(status, response->data);
    std::optional<T> answer;
    // Only JsonError is swallowed here. The empty optional then leads to the error that carries
    // the real status, for example 200 with a body that is no JSON.
    try {
        answer = T::fromJson(json::parse(response->data), QString());
    } catch (const JsonError&) {
    }
    if (!answer)
        throw SessionTagError(QStringLiteral("Unexpected answer from ") + endpoint.path() + QLatin1Char('.'), std::nullopt,
                              status);
    co_return std::move(*answer);
}

QCoro::Task<QList<ShareLink>> shareLinkList(APIClient client, URLSession* session, SessionTagIdentity identity,
                                            CancellationToken token)
{
    auto call = shareLinkCall<ShareLinkList>(client, session,
                                             Endpoint::sessionShareList(identity.machine, identity.cli, identity.id),
                                             std::nullopt, token);
    ShareLinkList answer = co_await std::move(call);
    co_return std::move(answer.shares);
}

QCoro::Task<QString> shareLinkCreate(APIClient client, URLSession* session, QByteArray body, CancellationToken token)
{
    auto call = shareLinkCall<ShareLinkCreated>(client, session, Endpoint::sessionShare(), std::move(body), token);
    ShareLinkCreated answer = co_await std::move(call);
    co_return std::move(answer.url);
}

// The decoded answer is dropped, but decoding still runs, so a 2xx answer of the wrong shape makes
// the call fail.
QCoro::Task<void> shareLinkRevoke(APIClient client, URLSession* session, QByteArray body, CancellationToken token)
{
    auto call = shareLinkCall<ShareLinkRevoked>(client, session, Endpoint::sessionShare(), std::move(body), token);
    co_await std::move(call);
}

} // namespace

ShareLinkAPI::ShareLinkAPI(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
{
}

QByteArray ShareLinkAPI::createBody(const SessionTagIdentity& session, const QString& title, ShareLinkExpiry expires)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), session.machine);
    w.set(QStringLiteral("cli"), session.cli);
    w.set(QStringLiteral("id"), session.id);
    w.set(QStringLiteral("title"), title);
    w.set(QStringLiteral("expires"), ShareLinkExpiries::rawValue(expires));
    return w.toOrderedBytes();
}

QByteArray ShareLinkAPI::revokeBody(const QString& shareToken)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), QStringLiteral("revoke"));
    w.set(QStringLiteral("token"), shareToken);
    return w.toOrderedBytes();
}

// Not a coroutine itself: the members are copied into the coroutine's by-value parameters, so a
// pending task does not need this object, only the URL session.
QCoro::Task<QList<ShareLink>> ShareLinkAPI::list(SessionTagIdentity session, CancellationToken token) const
{
    return shareLinkList(m_client, m_session, std::move(session), std::move(token));
}

QCoro::Task<QString> ShareLinkAPI::create(SessionTagIdentity session, QString title, ShareLinkExpiry expires,
                                          CancellationToken token) const
{
    return shareLinkCreate(m_client, m_session, createBody(session, title, expires), std::move(token));
}

QCoro::Task<void> ShareLinkAPI::revoke(QString shareToken, CancellationToken token) const
{
    return shareLinkRevoke(m_client, m_session, revokeBody(shareToken), std::move(token));
}

} // namespace tolvane
