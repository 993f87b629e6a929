/*
 * Sends the ask-card requests and turns each outcome into cards or an exception. A public call
 * builds an endpoint and, for a POST, a body; the shared call() authorises and sends it, and
 * failureOf() judges status and body before the bytes are parsed. The POST calls go through
 * post(), which reads the card from the answer. Cancellation leaves as APIError, and a failure to
 * authorise keeps its own type, so callers have more than AskCardError to catch.
 */
#include "TolvaneKit/networking/askcards/AskCardClient.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

// Each field is optional so that a missing key stays apart from a false or empty one; failureOf()
// relies on this for "ok".
struct AskEnvelope {
    std::optional<bool> ok;
    std::optional<QString> code;
    std::optional<QString> error;
};

/// The envelope, or none when the body is not an object or a key has another type.
std::optional<AskEnvelope> askEnvelopeOf(const QByteArray& body)
{
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    AskEnvelope envelope;
    const QJsonValue ok = o.value(QStringLiteral("ok"));
    const QJsonValue code = o.value(QStringLiteral("code"));
    const QJsonValue error = o.value(QStringLiteral("error"));
    // A JSON null counts as a missing key: {"ok": null} leaves ok unset and is no failure by
    // itself.
    const auto absent = [](const QJsonValue& v) { return v.isUndefined() || v.isNull(); };
    if (!absent(ok)) {
        // A wrong type voids the whole envelope, not just this key: with {"ok": 0, "error": "x"}
        // the text "x" is dropped as well.
        if (!ok.isBool()) return std::nullopt;
        envelope.ok = ok.toBool();
    }
    if (!absent(code)) {
        if (!code.isString()) return std::nullopt;
        envelope.code = code.toString();
    }
    if (!absent(error)) {
        if (!error.isString()) return std::nullopt;
        envelope.error = error.toString();
    }
    return envelope;
}

QByteArray askBodyOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// The base copies the message before it is moved into m_message, because bases are initialised
// ahead of members.
AskCardError::AskCardError(QString code, QString message)
    : std::runtime_error(message.toStdString())
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

AskCardClient::AskCardClient(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
{
}

AskCardClient AskCardClient::live(const APIClient& client)
{
    return AskCardClient(client, client.session());
}

std::optional<AskCardError> AskCardClient::failureOf(int status, const QByteArray& body)
{
    const std::optional<AskEnvelope> envelope = askEnvelopeOf(body);
    const bool failedStatus = status < 200 || status > 299;
    // An unset ok does not equal false, so a 2xx answer with no envelope, or one without "ok",
    // passes here; a body of the wrong shape is left to the parsing in cards() and post().
    if (!failedStatus && !(envelope && envelope->ok == false)) return std::nullopt;
    const QString number = QString::number(status);
    // Code and message fall back separately: a 503 with an HTML body gives "http_503" and "The
    // request failed (HTTP 503).", while a 410 with only {"code": "gone"} keeps its code and gets
    // the sentence with 410.
    const QString code = envelope && envelope->code ? *envelope->code : QStringLiteral("http_") + number;
    const QString message = envelope && envelope->error
                                ? *envelope->error
                                : QStringLiteral("The request failed (HTTP ") + number + QStringLiteral(").");
    return AskCardError(code, GraphemeText::prefix(message, AskCardError::messageLimit));
}

QCoro::Task<QByteArray> AskCardClient::call(APIClient client, URLSession* session, Endpoint endpoint, QString method,
                                            std::optional<QByteArray> body, CancellationToken token)
{
    QCoro::Task<URLRequest> authorized = client.authorizedRequest(endpoint, method);
    URLRequest request = co_await std::move(authorized);
    request.method = method.toUtf8();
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
        // Judged before the network error, so a request dropped by its own caller is not reported
        // as a question that failed to arrive. When response is empty, failure is set, since the
        // await either fills the one or throws into the other.
        if (token.isCancelled() || APIError::from(failure).kind() == APIError::Case::cancelled)
            throw APIError::cancelled();
        throw AskCardError(QStringLiteral("network"), AskCardError::networkMessage);
    }
    if (std::optional<AskCardError> failed = failureOf(response->head.statusCode, response->data)) throw *failed;
    co_return std::move(response->data);
}

QCoro::Task<QList<AskCard>> AskCardClient::cards(SessionConversationTarget target, CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::askCards(MachineID(target.machine), CLIKind(target.cli), target.id);
    QCoro::Task<QByteArray> calling = call(m_client, m_session, endpoint, QStringLiteral("GET"), std::nullopt, token);
    const QByteArray body = co_await std::move(calling);
    // Only the parsing is inside the try: an AskCardError from call() is a std::exception as well
    // and would be turned into "bad_answer" here.
    try {
        co_return AskCardList::fromJson(json::parse(body)).cards;
    } catch (const std::exception&) {
        throw AskCardError(QStringLiteral("bad_answer"), AskCardError::badAnswerMessage);
    }
}

QCoro::Task<std::optional<AskCard>> AskCardClient::post(APIClient client, URLSession* session, Endpoint endpoint,
                                                        QByteArray body, CancellationToken token)
{
    QCoro::Task<QByteArray> calling = call(std::move(client), session, std::move(endpoint), QStringLiteral("POST"),
                                           std::move(body), token);
    const QByteArray answer = co_await std::move(calling);
    try {
        co_return AskCardAnswer::fromJson(json::parse(answer)).card;
    } catch (const std::exception&) {
        throw AskCardError(QStringLiteral("bad_answer"), AskCardError::badAnswerMessage);
    }
}

QCoro::Task<std::optional<AskCard>> AskCardClient::answer(QString cardId, AskAnswers answers, CancellationToken token) const
{
    QJsonObject map;
    // The answers go one level down: an entry with key "q1" is sent as {"answers": {"q1": value}}.
    for (auto it = answers.begin(); it != answers.end(); ++it) map.insert(it.key(), it.value().toJsonValue());
    // The task is returned, not awaited: post() takes its arguments by value, so this client may
    // go away while the task runs, but the session behind the pointer may not.
    return post(m_client, m_session, Endpoint::askCardAnswer(cardId), askBodyOf(QJsonObject{{QStringLiteral("answers"), map}}),
                std::move(token));
}

QCoro::Task<std::optional<AskCard>> AskCardClient::answerOwn(QString cardId, QString ownAnswer, CancellationToken token) const
{
    // Uses the same endpoint as answer(); the key in the body tells the two apart.
    return post(m_client, m_session, Endpoint::askCardAnswer(cardId),
                askBodyOf(QJsonObject{{QStringLiteral("ownAnswer"), ownAnswer}}), std::move(token));
}

QCoro::Task<std::optional<AskCard>> AskCardClient::decline(QString cardId, CancellationToken token) const
{
    return post(m_client, m_session, Endpoint::askCardDecline(cardId), QByteArrayLiteral("{}"), std::move(token));
}

QCoro::Task<std::optional<AskCard>> AskCardClient::dismiss(QString cardId, CancellationToken token) const
{
    return post(m_client, m_session, Endpoint::askCardDismiss(cardId), QByteArrayLiteral("{}"), std::move(token));
}

} // namespace tolvane
