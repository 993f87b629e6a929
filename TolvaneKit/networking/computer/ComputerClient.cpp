/*
 * Drives the Computer routes of the server: status, start and stop, control, settings, the
 * internet check and human input. Every request goes through `call`, which authorises it, sends it
 * and turns a missing or failed answer into a `ComputerError`. A successful body then goes to
 * `computerAnswer`, which reads the wanted keys and reports anything unreadable as "bad_answer".
 * Where the server leaves out the resulting state, controller or list, the method returns a
 * fallback drawn from the request. The input shortcuts from `sendText` to `scroll` only fill a
 * `ComputerHumanInput` and pass it to `humanInput`.
 */
#include "TolvaneKit/networking/computer/ComputerClient.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace tolvane {

namespace {

// All keys are optional: an absent "ok" is no failure, and an absent "code" or "error" makes
// `call` use its own wording.
struct ComputerEnvelope {
    std::optional<bool> ok;
    std::optional<QString> code;
    std::optional<QString> error;
};

// An empty body, broken JSON and a top-level array such as [1] all give no value, so callers have
// one case to handle.
std::optional<QJsonObject> computerBodyObject(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// A body that is no object, or has a key of another type, counts as having no envelope. That is
// not an error at this point, since `call` can still judge the answer by its status.
std::optional<ComputerEnvelope> computerEnvelope(const QByteArray& body)
{
    const std::optional<QJsonObject> object = computerBodyObject(body);
    if (!object) return std::nullopt;
    try {
        const json::ObjectReader r(*object);
        return ComputerEnvelope{r.optional<bool>(u"ok"), r.optional<QString>(u"code"), r.optional<QString>(u"error")};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

/// The answer read by `read` from a successful body; "bad_answer" when it
/// is no JSON object or a key has another type.
template <class F> auto computerAnswer(const QByteArray& body, F read) -> decltype(read(json::ObjectReader(QJsonObject())))
{
    // `call` lets a 2xx answer through even when its body is no JSON object, so that is tested
    // here.
    const std::optional<QJsonObject> object = computerBodyObject(body);
    if (!object) throw ComputerError(QStringLiteral("bad_answer"), ComputerError::badAnswerMessage());
    try {
        return read(json::ObjectReader(*object));
    } catch (const JsonError&) {
        throw ComputerError(QStringLiteral("bad_answer"), ComputerError::badAnswerMessage());
    }
}

QByteArray computerBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject computerSlotBody(qint64 slot)
{
    return QJsonObject{{QStringLiteral("slot"), slot}};
}

// Order and duplicates are kept, and an empty list becomes [].
QJsonArray computerSlotArray(const QList<qint64>& slotList)
{
    QJsonArray a;
    for (qint64 s : slotList) a.append(s);
    return a;
}

// Common to start and stop, which differ in route and in the state assumed when the server names
// none.
QCoro::Task<QString> computerStateCall(APIClient client, URLSession* session, Endpoint route, qint64 slot,
                                       QString fallback, CancellationToken token)
{
    QCoro::Task<QByteArray> sent = ComputerClient::call(client, session, route, "POST", computerBody(computerSlotBody(slot)), token);
    const QByteArray body = co_await std::move(sent);
    const std::optional<QString> state = computerAnswer(body, [](const json::ObjectReader& r) {
        // The value is dropped because `call` has already thrown on false; reading it still
        // rejects an "ok" that is not a boolean. The other readers below do the same.
        r.optional<bool>(u"ok");
        return r.optional<QString>(u"state");
    });
    // A start answered with {"ok":true} therefore yields "starting".
    co_return state.value_or(fallback);
}

// Reads the settings when `sentList` is absent and saves them when it is present, since both use
// one route and one answer format.
QCoro::Task<QList<qint64>> computerSettingsCall(APIClient client, URLSession* session, std::optional<QList<qint64>> sentList,
                                                CancellationToken token)
{
    std::optional<QByteArray> body;
    // The test is for presence, not for content: saving an empty list still posts {"keepWarm":[]},
    // which differs from a read.
    if (sentList) body = computerBody(QJsonObject{{QStringLiteral("keepWarm"), computerSlotArray(*sentList)}});
    QCoro::Task<QByteArray> sent = ComputerClient::call(client, session, Endpoint::computerSettings(),
                                                        sentList ? "POST" : "GET", std::move(body), token);
    const QByteArray answer = co_await std::move(sent);
    const std::optional<QList<qint64>> keepWarm = computerAnswer(answer, [](const json::ObjectReader& r) {
        r.optional<bool>(u"ok");
        return r.optional<QList<qint64>>(u"keepWarm");
    });
    // The server's list wins, then the list just sent, then an empty one. A save of [2] answered
    // without "keepWarm" returns [2].
    co_return keepWarm.value_or(sentList.value_or(QList<qint64>()));
}

} // namespace

// Slot and action are written every time, the rest only when set. A coordinate of 0 counts as set
// and is sent.
QJsonObject ComputerHumanInput::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("slot"), slot);
    w.set(QStringLiteral("action"), action);
    w.setOptional(QStringLiteral("text"), text);
    w.setOptional(QStringLiteral("submit"), submit);
    w.setOptional(QStringLiteral("key"), key);
    w.setOptional(QStringLiteral("url"), url);
    w.setOptional(QStringLiteral("x"), x);
    w.setOptional(QStringLiteral("y"), y);
    w.setOptional(QStringLiteral("deltaX"), deltaX);
    w.setOptional(QStringLiteral("deltaY"), deltaY);
    return w.toObject();
}

// The session is the one given, else the client's own, else the shared default for mutations. The
// initialiser reads `m_client` because the parameter has already been moved from, so `m_client`
// must be declared before `m_session`.
ComputerClient::ComputerClient(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session ? session : (m_client.session() ? m_client.session() : APIClient::defaultMutationSession()))
{
}

ComputerClient ComputerClient::live(APIClient client)
{
    return ComputerClient(std::move(client), nullptr);
}

// Takes its values as copies and touches no member, which lets the free helpers above use it and
// keeps a running call independent of the `ComputerClient` object. The session is still a raw
// pointer and must outlive the task.
QCoro::Task<QByteArray> ComputerClient::call(APIClient client, URLSession* session, Endpoint route, QByteArray method,
                                             std::optional<QByteArray> body, CancellationToken token)
{
    // Built as a GET (the route's time-out, 60 s for every Computer route),
    // then given its real method; errors of the API client pass unchanged.
    QCoro::Task<URLRequest> made = client.authorizedRequest(route, QStringLiteral("GET"));
    URLRequest request = co_await std::move(made);
    request.method = method;
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(body);
    }
    // Taken now because the request is moved into the session below, and the failure log needs the
    // path afterwards.
    const QString path = request.url.path();

    // Left empty by a `URLError` and then reported as "network"; exceptions of other types leave
    // the function as they are.
    std::optional<URLSessionResponse> response;
    try {
        QCoro::Task<URLSessionResponse> performed = session->data(std::move(request), token);
        response = co_await std::move(performed);
    } catch (const URLError&) {
        // No answer: offline, timed out or cancelled. The reason is dropped.
    }
    if (!response) throw ComputerError(QStringLiteral("network"), ComputerError::networkMessage());

    const int status = response->head.statusCode;
    const std::optional<ComputerEnvelope> envelope = computerEnvelope(response->data);
    // Either sign is enough: a 200 with {"ok":false} fails, and so does a 500 without a readable
    // envelope.
    const bool failed = status < 200 || status > 299 || (envelope && envelope->ok == false);
    if (failed) {
        // Code and message are chosen independently. A 404 without an envelope gives
        // "request_failed" and "The Computer request failed (HTTP 404)."
        const QString code = envelope && envelope->code ? *envelope->code : QStringLiteral("request_failed");
        QString message;
        if (envelope && envelope->error) message = *envelope->error;
        else if (status != 0) message = QStringLiteral("The Computer request failed (HTTP %1).").arg(status);
        else message = QStringLiteral("The Computer request failed.");
        // Only the status and the path are logged; `path()` leaves out the query, and neither the
        // body nor the server's message is written.
        Log::failure(QStringLiteral("computer request failed: %1 %2").arg(status).arg(path));
        throw ComputerError(code, message);
    }
    // The data is a member of a local object, not a local itself, so without the explicit move it
    // would be copied.
    co_return std::move(response->data);
}

QCoro::Task<ComputerStatus> ComputerClient::status(CancellationToken token) const
{
    QCoro::Task<QByteArray> sent = call(m_client, m_session, Endpoint::computerStatus(), "GET", std::nullopt, token);
    const QByteArray body = co_await std::move(sent);
    // `ComputerStatus` is decoded inside the callback so that its `JsonError` also becomes
    // "bad_answer".
    co_return computerAnswer(body, [](const json::ObjectReader& r) { return ComputerStatus::fromJson(r.object(), QString()); });
}

QCoro::Task<QString> ComputerClient::start(qint64 slot, CancellationToken token) const
{
    return computerStateCall(m_client, m_session, Endpoint::computerStart(), slot, QStringLiteral("starting"), token);
}

QCoro::Task<QString> ComputerClient::stop(qint64 slot, CancellationToken token) const
{
    return computerStateCall(m_client, m_session, Endpoint::computerStop(), slot, QStringLiteral("off"), token);
}

QCoro::Task<QString> ComputerClient::control(QString mode, std::optional<ComputerAgent> agent, qint64 slot,
                                             CancellationToken token) const
{
    QJsonObject body{{QStringLiteral("mode"), mode}, {QStringLiteral("slot"), slot}};
    // The agent is sent only in mode "agent"; in another mode a supplied agent is ignored, and
    // mode "agent" without one sends no such key.
    if (mode == QLatin1String("agent") && agent) body.insert(QStringLiteral("agent"), agent->toJsonWithoutTitle());
    QCoro::Task<QByteArray> sent = call(m_client, m_session, Endpoint::computerControl(), "POST", computerBody(body), token);
    const QByteArray answer = co_await std::move(sent);
    const std::optional<QString> controller = computerAnswer(answer, [](const json::ObjectReader& r) {
        r.optional<bool>(u"ok");
        return r.optional<QString>(u"controller");
    });
    // When the answer names no controller, the requested mode is taken as the outcome.
    co_return controller.value_or(mode);
}

QCoro::Task<QList<qint64>> ComputerClient::settings(CancellationToken token) const
{
    return computerSettingsCall(m_client, m_session, std::nullopt, token);
}

QCoro::Task<QList<qint64>> ComputerClient::saveSettings(QList<qint64> keepWarm, CancellationToken token) const
{
    return computerSettingsCall(m_client, m_session, std::move(keepWarm), token);
}

QCoro::Task<void> ComputerClient::recheckInternet(qint64 slot, CancellationToken token) const
{
    QCoro::Task<QByteArray> sent = call(m_client, m_session, Endpoint::computerRecheckInternet(),
                                        "POST", computerBody(computerSlotBody(slot)), token);
    const QByteArray answer = co_await std::move(sent);
    // The keys are read just to check their types: a wrong one throws "bad_answer", while the
    // values go nowhere.
    computerAnswer(answer, [](const json::ObjectReader& r) {
        r.optional<bool>(u"ok");
        r.optional<QString>(u"route");
        r.optional<bool>(u"homeHealthy");
        return 0;
    });
}

QCoro::Task<void> ComputerClient::humanInput(ComputerHumanInput input, CancellationToken token) const
{
    QCoro::Task<QByteArray> sent = call(m_client, m_session, Endpoint::computerHumanInput(),
                                        "POST", computerBody(input.toJson()), token);
    const QByteArray answer = co_await std::move(sent);
    computerAnswer(answer, [](const json::ObjectReader& r) {
        r.optional<bool>(u"ok");
        r.optional<QString>(u"code");
        r.optional<QString>(u"error");
        return 0;
    });
}

// This and the following shortcuts take no token, so they run with the default one of
// `humanInput`. A caller that wants to cancel has to call `humanInput` itself.
QCoro::Task<void> ComputerClient::sendText(QString text, bool submit, qint64 slot) const
{
    ComputerHumanInput input{slot, QStringLiteral("text")};
    input.text = std::move(text);
    // Assigned even when false, so a text input states "submit" explicitly instead of omitting it.
    input.submit = submit;
    return humanInput(std::move(input));
}

QCoro::Task<void> ComputerClient::sendKey(QString key, qint64 slot) const
{
    ComputerHumanInput input{slot, QStringLiteral("key")};
    input.key = std::move(key);
    return humanInput(std::move(input));
}

QCoro::Task<void> ComputerClient::navigate(QString url, qint64 slot) const
{
    ComputerHumanInput input{slot, QStringLiteral("navigate")};
    input.url = std::move(url);
    return humanInput(std::move(input));
}

QCoro::Task<void> ComputerClient::click(qint64 x, qint64 y, qint64 slot) const
{
    ComputerHumanInput input{slot, QStringLiteral("click")};
    input.x = x;
    input.y = y;
    return humanInput(std::move(input));
}

// Both deltas are sent even when 0, but a position only where given: deltas 0 and 120 without a
// position give "deltaX":0 and "deltaY":120 and neither "x" nor "y".
QCoro::Task<void> ComputerClient::scroll(qint64 deltaX, qint64 deltaY, std::optional<qint64> x, std::optional<qint64> y,
                                         qint64 slot) const
{
    ComputerHumanInput input{slot, QStringLiteral("scroll")};
    input.x = x;
    input.y = y;
    input.deltaX = deltaX;
    input.deltaY = deltaY;
    return humanInput(std::move(input));
}

} // namespace tolvane
