/*
 * Sends the subscription requests and turns their answers into values or `SubscriptionsError`.
 * Every operation passes through `subscriptionsCall`, which authorises and sends the request and
 * judges the answer in a fixed order: no answer, sign-in page, HTML page, then envelope and
 * status. Only a body that passes goes on to be decoded as a type or, for cancel and logout,
 * merely checked as JSON. The public methods copy the client into file-local coroutines but hand
 * over the session as a raw pointer, so the session must live until the task has ended.
 */
#include "TolvaneKit/networking/cli/TolvaneSubscriptionsClient.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cli/SubscriptionsError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

// Every key is optional, so a missing "ok" can be told from an explicit false; only the latter
// marks a failure.
struct SubscriptionsEnvelope {
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<QString> code;
};

/// The failure envelope {ok, error, code}; none when the body is not such an object.
std::optional<SubscriptionsEnvelope> subscriptionsEnvelope(const QByteArray& body)
{
    try {
        const json::ObjectReader r(json::parse(body), QString());
        // A key of another type throws as well and drops the whole envelope; the HTTP status then
        // decides alone.
        return SubscriptionsEnvelope{r.optional<bool>(u"ok"), r.optional<QString>(u"error"), r.optional<QString>(u"code")};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// Classification supplies a default code and message first, and the envelope then replaces what it
// carries. A 500 classed as a server failure gives "http_500"; with an envelope whose only key is
// code "busy", the code becomes "busy" and the classified message stays.
SubscriptionsError subscriptionsFailure(int status, const QByteArray& body, const std::optional<QString>& finalPath,
                                        const std::optional<SubscriptionsEnvelope>& envelope)
{
    const ServerFailure failure = ServerFailure::classify(status, body, finalPath);
    QString code;
    QString message;
    switch (failure.kind()) {
    case ServerFailure::Case::unavailable:
        code = QStringLiteral("server_unavailable");
        message = ServerFailure::unavailableMessage();
        break;
    case ServerFailure::Case::signedOut:
        code = QStringLiteral("not_authenticated");
        message = ServerFailure::signedOutMessage();
        break;
    case ServerFailure::Case::server:
        code = QStringLiteral("http_") + QString::number(status);
        message = failure.message();
        break;
    }
    // The two keys override separately, so an envelope may replace just one of them. This has to
    // follow the switch, which would otherwise overwrite the server's own words.
    if (envelope && envelope->code) code = *envelope->code;
    if (envelope && envelope->error) message = *envelope->error;
    return SubscriptionsError(code, message);
}

// Returns the raw body of a successful answer and leaves decoding to the caller. The endpoint is
// taken by value, so callers keep theirs for the error text of a failed decode.
QCoro::Task<QByteArray> subscriptionsCall(APIClient client, URLSession* session, Endpoint endpoint, QString method,
                                          std::optional<QMap<QString, QString>> body, CancellationToken token)
{
    auto building = client.authorizedRequest(endpoint, method);
    URLRequest request = co_await std::move(building);
    request.method = method.toLatin1();
    if (method != QLatin1String("GET")) {
        const QUrl& url = request.url;
        // Without both scheme and host no origin can be formed, and the header is left out.
        if (!url.scheme().isEmpty() && !url.host().isEmpty()) {
            QString origin = url.scheme() + QStringLiteral("://") + url.host();
            // `port()` is -1 when the URL names no port, and then nothing is appended; an explicit
            // 8443 adds ":8443".
            if (url.port() >= 0) origin += QLatin1Char(':') + QString::number(url.port());
            request.setHeader("Origin", origin.toUtf8());
        }
    }
    // A call without a body, such as a status read, gets neither a content type nor an empty
    // object.
    if (body) {
        QJsonObject object;
        for (auto it = body->cbegin(); it != body->cend(); ++it) object.insert(it.key(), it.value());
        request.setHeader("Content-Type", "application/json");
        request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    // Stays empty when sending throws, whatever the exception. That emptiness is the only sign of
    // failure left after the handler, so a cancelled call ends with the same "server_unavailable"
    // as a lost connection.
    std::optional<URLSessionResponse> answer;
    try {
        auto sending = session->data(request, token);
        answer = co_await std::move(sending);
    } catch (...) {
        // Whatever went wrong on the way (network, time-out, cancellation).
    }
    if (!answer) throw SubscriptionsError(QStringLiteral("server_unavailable"), ServerFailure::unavailableMessage());

    // A status of 0 is treated as an answer without HTTP head data: path and content type are then
    // not consulted, and the range test below rejects it.
    const int status = answer->head.statusCode;
    const bool http = status != 0;
    const std::optional<QString> finalPath =
        http && answer->head.url.isValid() ? std::optional<QString>(answer->head.url.path()) : std::nullopt;
    // Tested before the status, because a redirect that was followed to the sign-in page can end
    // in a 200. No envelope is passed, so nothing in that page's body can replace the classified
    // code and message.
    if (http && finalPath == QStringLiteral("/login")) throw subscriptionsFailure(status, answer->data, finalPath, std::nullopt);
    const QByteArray contentType = http ? answer->head.value("Content-Type") : QByteArray();
    // An HTML page is never a valid answer here, even with a 2xx status, and it too is classified
    // without an envelope.
    if (contentType.contains("text/html")) throw subscriptionsFailure(status, answer->data, finalPath, std::nullopt);
    const std::optional<SubscriptionsEnvelope> envelope = subscriptionsEnvelope(answer->data);
    // An empty optional does not equal false, so a 200 with {} passes while a 200 with
    // {"ok":false} fails. A 404 fails even when its body says "ok" is true.
    if ((envelope && envelope->ok == false) || status < 200 || status > 299)
        throw subscriptionsFailure(status, answer->data, finalPath, envelope);
    co_return answer->data;
}

// `T` needs a static `fromJson` taking a value and a path. Malformed JSON and a wrong shape both
// end as "bad_response", with the route named in the message.
template <class T> T subscriptionsDecode(const QByteArray& bytes, const Endpoint& endpoint)
{
    try {
        return T::fromJson(json::parse(bytes), QString());
    } catch (const JsonError&) {
        throw SubscriptionsError(QStringLiteral("bad_response"), QStringLiteral("Unexpected answer from ") + endpoint.path() + QLatin1Char('.'));
    }
}

/// Any well-formed JSON answer.
void subscriptionsAck(const QByteArray& bytes, const Endpoint& endpoint)
{
    try {
        (void)json::parse(bytes);
    } catch (const JsonError&) {
        throw SubscriptionsError(QStringLiteral("bad_response"), QStringLiteral("Unexpected answer from ") + endpoint.path() + QLatin1Char('.'));
    }
}

QCoro::Task<SubscriptionStatus> subscriptionsStatus(APIClient client, URLSession* session, MachineID machine, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::subscriptionsStatus(machine);
    auto calling = subscriptionsCall(client, session, endpoint, QStringLiteral("GET"), std::nullopt, token);
    const QByteArray bytes = co_await std::move(calling);
    co_return subscriptionsDecode<SubscriptionStatus>(bytes, endpoint);
}

QCoro::Task<SubscriptionLoginStart> subscriptionsLogin(APIClient client, URLSession* session, MachineID machine, QString provider,
                                                       CancellationToken token)
{
    const Endpoint endpoint = Endpoint::subscriptionsLogin();
    QMap<QString, QString> body{{QStringLiteral("machine"), machine.rawValue}, {QStringLiteral("provider"), provider}};
    auto calling = subscriptionsCall(client, session, endpoint, QStringLiteral("POST"), body, token);
    const QByteArray bytes = co_await std::move(calling);
    co_return subscriptionsDecode<SubscriptionLoginStart>(bytes, endpoint);
}

QCoro::Task<SubscriptionLoginState> subscriptionsLoginState(APIClient client, URLSession* session, QString loginId, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::subscriptionsLoginState(loginId);
    auto calling = subscriptionsCall(client, session, endpoint, QStringLiteral("GET"), std::nullopt, token);
    const QByteArray bytes = co_await std::move(calling);
    co_return subscriptionsDecode<SubscriptionLoginState>(bytes, endpoint);
}

// Shared by cancel and logout, whose answers carry nothing the caller needs: the body must parse,
// but its content is dropped.
QCoro::Task<void> subscriptionsPostAck(APIClient client, URLSession* session, Endpoint endpoint, QMap<QString, QString> body,
                                       CancellationToken token)
{
    auto calling = subscriptionsCall(client, session, endpoint, QStringLiteral("POST"), body, token);
    const QByteArray bytes = co_await std::move(calling);
    subscriptionsAck(bytes, endpoint);
}

} // namespace

// `m_owned` stays null here, so the session's lifetime remains the caller's concern.
TolvaneSubscriptionsClient::TolvaneSubscriptionsClient(APIClient client, URLSession* session)
    : m_client(std::move(client)), m_session(session)
{
}

// Members are initialised in declaration order, and `m_owned` is declared before `m_session`.
// Swapping the declarations would call `get()` on a pointer that is not yet constructed.
TolvaneSubscriptionsClient::TolvaneSubscriptionsClient(APIClient client, std::shared_ptr<URLSession> session)
    : m_client(std::move(client)), m_owned(std::move(session)), m_session(m_owned.get())
{
}

QCoro::Task<SubscriptionStatus> TolvaneSubscriptionsClient::status(MachineID machine, CancellationToken token)
{
    return subscriptionsStatus(m_client, m_session, std::move(machine), std::move(token));
}

QCoro::Task<SubscriptionLoginStart> TolvaneSubscriptionsClient::login(MachineID machine, QString provider, CancellationToken token)
{
    return subscriptionsLogin(m_client, m_session, std::move(machine), std::move(provider), std::move(token));
}

QCoro::Task<SubscriptionLoginState> TolvaneSubscriptionsClient::loginState(QString loginId, CancellationToken token)
{
    return subscriptionsLoginState(m_client, m_session, std::move(loginId), std::move(token));
}

QCoro::Task<void> TolvaneSubscriptionsClient::cancel(QString loginId, CancellationToken token)
{
    return subscriptionsPostAck(m_client, m_session, Endpoint::subscriptionsCancel(), {{QStringLiteral("loginId"), loginId}}, std::move(token));
}

// Sends the same two keys as a login, but to the logout route and with only an acknowledgement
// expected.
QCoro::Task<void> TolvaneSubscriptionsClient::logout(MachineID machine, QString provider, CancellationToken token)
{
    return subscriptionsPostAck(m_client, m_session, Endpoint::subscriptionsLogout(),
                                {{QStringLiteral("machine"), machine.rawValue}, {QStringLiteral("provider"), provider}}, std::move(token));
}

} // namespace tolvane
