/*
 * Reads and changes a session's RUDEZ link over one shared request path. The public methods start
 * rudezRead or rudezApply, which build the route and hand it to rudezCall; that coroutine
 * authorises, sends and decodes. Failures then surface in order: no answer, a status outside 2xx,
 * a body that does not decode, and last an answer whose `ok` is false. The coroutines take the
 * client by value, so a running call does not refer back to the SessionRudezAPI object, but the
 * URLSession stays a bare pointer.
 */
#include "TolvaneKit/networking/rudez/SessionRudezAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"

namespace tolvane {

namespace {

QByteArray rudezOriginOf(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty()) return {};
    QByteArray origin = url.scheme().toUtf8() + "://" + url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() >= 0) origin += ':' + QByteArray::number(url.port());
    return origin;
}

// The body alone decides the verb: with one the call is a PUT, without one a GET.
QCoro::Task<SessionRudezState> rudezCall(APIClient client, URLSession* session, Endpoint endpoint,
                                         std::optional<QByteArray> body, CancellationToken token)
{
    // This await stays outside the try below, so that a failure to authorise keeps its own type
    // instead of turning into "not answering".
    QCoro::Task<URLRequest> authorized = client.authorizedRequest(endpoint, QStringLiteral("GET"));
    URLRequest request = co_await std::move(authorized);
    request.method = body ? QByteArray("PUT") : QByteArray("GET");
    if (body) {
        if (const QByteArray origin = rudezOriginOf(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(*body);
    }

    std::optional<URLSessionResponse> response;
    try {
        QCoro::Task<URLSessionResponse> performed = client.data(std::move(request), session, token);
        response = co_await std::move(performed);
    } catch (...) {
    }
    // Any failure to get an answer, a cancellation included, reads as "not answering".
    if (!response) throw SessionTagError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode(), 0);

    const int status = response->head.statusCode;
    if (status < 200 || status > 299) throw SessionTagError::from(status, response->data);
    std::optional<SessionRudezState> state;
    try {
        state = SessionRudezState::fromJson(json::parse(response->data), QString());
    } catch (const JsonError&) {
    }
    // Still empty when the body was not JSON or had the wrong shape; the real 2xx status goes into
    // the error.
    if (!state)
        throw SessionTagError(QStringLiteral("Unexpected answer from ") + endpoint.path() + QLatin1Char('.'),
                              std::nullopt, status);
    co_return std::move(*state);
}

QCoro::Task<SessionRudezState> rudezRead(APIClient client, URLSession* session, SessionTagIdentity main,
                                         CancellationToken token)
{
    QCoro::Task<SessionRudezState> call =
        rudezCall(client, session, Endpoint::sessionRudezState(main.machine, main.cli, main.id), std::nullopt, token);
    SessionRudezState state = co_await std::move(call);
    // A 2xx answer can still be a refusal, so `ok` is checked after decoding; the error then
    // carries status 0, not the HTTP status.
    if (state.ok == false)
        throw SessionTagError(state.error.value_or(QStringLiteral("The RUDEZ link could not be loaded.")),
                              std::nullopt, 0);
    co_return state;
}

QCoro::Task<SessionRudezState> rudezApply(APIClient client, URLSession* session, SessionRudezRequest request,
                                          CancellationToken token)
{
    QCoro::Task<SessionRudezState> call =
        rudezCall(client, session, Endpoint::sessionRudez(), request.toJsonBytes(), token);
    SessionRudezState state = co_await std::move(call);
    if (state.ok == false)
        throw SessionTagError(state.error.value_or(QStringLiteral("The RUDEZ link could not be saved.")),
                              std::nullopt, 0);
    co_return state;
}

} // namespace

SessionRudezAPI::SessionRudezAPI(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
{
}

QCoro::Task<SessionRudezState> SessionRudezAPI::state(SessionTagIdentity session, CancellationToken token) const
{
    return rudezRead(m_client, m_session, std::move(session), std::move(token));
}

QCoro::Task<SessionRudezState> SessionRudezAPI::apply(SessionRudezChange change, SessionTagIdentity session,
                                                      CancellationToken token) const
{
    SessionRudezRequest request(std::move(session), change);
    return rudezApply(m_client, m_session, std::move(request), std::move(token));
}

} // namespace tolvane
