/*
 * Lists, previews, installs, updates, switches and removes skills on the server, one request per
 * operation. Each public method picks an endpoint, builds a small body where needed and awaits the
 * shared call coroutine, then decodes the returned JSON into the shape that route answers with.
 * The shared call settles the error cases in a fixed order: no answer, sign-in page, refusal in
 * the body, bad status, unreadable body. After authorisation, the failures raised here are
 * SkillsAPIError.
 */
#include "TolvaneKit/networking/skills/SkillsAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonDecoderHook.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace tolvane {

namespace {

/// The error form of any answer; every member optional, a member of the
/// wrong type makes the envelope unreadable.
struct SkillsErrorEnvelope {
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<QString> code;
};

// None for a blank body and for one that does not parse, so the caller has a single test for "no
// JSON". QJsonDocument holds an object or an array at the top, hence the two-way choice at the
// end.
std::optional<QJsonValue> skillsParsed(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty()) return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) return std::nullopt;
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// An array or no JSON at all has no envelope. One member of the wrong type discards all three, so
// a readable "code" beside a numeric "error" is lost too.
std::optional<SkillsErrorEnvelope> skillsEnvelope(const std::optional<QJsonValue>& value)
{
    if (!value || !value->isObject()) return std::nullopt;
    try {
        const json::ObjectReader r(*value);
        return SkillsErrorEnvelope{r.optional<bool>(u"ok"), r.optional<QString>(u"error"), r.optional<QString>(u"code")};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// Turns the shared failure classification into this client's error. Signed-out and unavailable
// have fixed texts and codes; a server failure keeps its own message and gets no code, which call
// may add from the envelope.
SkillsAPIError skillsClassified(int status, const QByteArray& body, const std::optional<QString>& finalPath)
{
    const ServerFailure failure = ServerFailure::classify(status, body, finalPath);
    switch (failure.kind()) {
    case ServerFailure::Case::signedOut: return SkillsAPIError(ServerFailure::signedOutMessage(), QStringLiteral("not_authenticated"));
    case ServerFailure::Case::unavailable: return SkillsAPIError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode());
    case ServerFailure::Case::server: break;
    }
    return SkillsAPIError(failure.message());
}

SkillsAPIError skillsUnexpected(const Endpoint& endpoint)
{
    return SkillsAPIError(QStringLiteral("Unexpected answer from ") + endpoint.path() + QLatin1Char('.'));
}

// Reports a shape mismatch as the endpoint's unexpected-answer error, so the JSON layer's own
// details do not reach the caller.
template <class T> T skillsDecode(const QJsonValue& value, const Endpoint& endpoint)
{
    try {
        return json::decode<T>(value, QString());
    } catch (const JsonError&) {
        throw skillsUnexpected(endpoint);
    }
}

/// The answer of install, update, enable and remove.
struct SkillMutationResponse {
    std::optional<Skill> skill;
    std::optional<QString> name;
    std::optional<bool> enabled;

    // One shape serves several routes, so no member is required: install and update read the
    // skill, setEnabled reads the flag, and remove uses none of them. A member that is present
    // must still have the right type.
    static SkillMutationResponse fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return {r.optional<Skill>(u"skill"), r.optional<QString>(u"name"), r.optional<bool>(u"enabled")};
    }
};

/// The answer of the list route: "skills" required, every element a skill.
struct SkillsListResponse {
    QList<Skill> skills;

    static SkillsListResponse fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return {r.required<QList<Skill>>(u"skills")};
    }
};

/// The answer of the preview route.
struct SkillPreviewEnvelope {
    // May stand beside the skill instead of inside it; preview then copies it over the skill's own
    // id.
    std::optional<QString> previewId;
    std::optional<SkillPreview> skill;

    static SkillPreviewEnvelope fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return {r.optional<QString>(u"previewId"), r.optional<SkillPreview>(u"skill")};
    }
};

QByteArray skillsOneMember(const QString& key, const QString& value)
{
    json::ObjectWriter w;
    w.set(key, value);
    return w.toOrderedBytes();
}

} // namespace

// The base class is initialised before the members, so what() gets its copy of the text before the
// message is moved away.
SkillsAPIError::SkillsAPIError(QString message, std::optional<QString> code)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_code(std::move(code))
{
}

SkillsAPI::SkillsAPI(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session)
{
}

QByteArray SkillsAPI::enableBody(const QString& name, bool enabled)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("name"), name).set(QStringLiteral("enabled"), enabled);
    return w.toOrderedBytes();
}

// Static and given the API by value, so its coroutine owns a copy of the client across every
// suspension. The public methods likewise use `this` only before their await and work on locals
// and parameters afterwards.
QCoro::Task<QJsonValue> SkillsAPI::call(SkillsAPI api, Endpoint endpoint, QString method, std::optional<QByteArray> body,
                                        CancellationToken token)
{
    // The route's GET time-out applies whatever the method.
    auto building = api.m_client.authorizedRequest(endpoint, QStringLiteral("GET"));
    // Outside the try below, so an authorisation failure passes on as it is and is not reported as
    // an unavailable server.
    URLRequest request = co_await std::move(building);
    request.method = method.toUtf8();
    // Sent on everything but GET, and only when the URL has both scheme and host, since an origin
    // cannot be formed without them.
    if (method != QLatin1String("GET") && !request.url.scheme().isEmpty() && !request.url.host().isEmpty())
        request.setHeader("Origin", ServerOrigin::originText(request.url).toUtf8());
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = *body;
    }
    URLSessionResponse response;
    bool sent = false;
    try {
        auto sending = api.m_session->data(std::move(request), token);
        response = co_await std::move(sending);
        // Reached only when the await returned. A default response could otherwise not be told
        // from a real one after the catch.
        sent = true;
    } catch (...) {
    }
    // No connection, a time-out, a cancellation: the sending's own error is dropped.
    if (!sent) throw SkillsAPIError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode());

    const int status = response.head.statusCode;
    // No URL in the answer gives none instead of an empty path, so the classification can tell
    // "unknown" from a real path.
    const std::optional<QString> finalPath =
        response.head.url.isEmpty() ? std::nullopt : std::optional<QString>(response.head.url.path());
    // Tested before status and JSON, because a sign-in page can arrive with status 200 and would
    // otherwise end as an unexpected answer. The type is searched, not compared, so "text/html;
    // charset=utf-8" matches too.
    if (finalPath == QStringLiteral("/login") || response.head.value("Content-Type").contains("text/html"))
        throw skillsClassified(status, response.data, finalPath);
    const std::optional<QJsonValue> value = skillsParsed(response.data);
    const std::optional<SkillsErrorEnvelope> envelope = skillsEnvelope(value);
    // An explicit false wins over the status: 200 with {"ok": false} throws, and a 404 with it
    // shows the server's text instead of the classified one. A missing flag does not count as
    // false and goes on to the status check.
    if (envelope && envelope->ok == false)
        throw SkillsAPIError(envelope->error.value_or(QStringLiteral("The Skills request failed.")), envelope->code);
    if (status < 200 || status > 299) {
        SkillsAPIError classified = skillsClassified(status, response.data, finalPath);
        // The message comes from the classification, but the server's code is the more exact one
        // and replaces it: a 409 with {"code": "x"} keeps the classified text and carries "x".
        if (envelope && envelope->code) throw SkillsAPIError(classified.message(), envelope->code);
        throw classified;
    }
    // Left until after the status check, so an empty 500 is classified by its status and only an
    // empty or unreadable 2xx is called unexpected.
    if (!value) throw skillsUnexpected(endpoint);
    co_return *value;
}

QCoro::Task<QList<Skill>> SkillsAPI::list(CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::skillsList();
    auto calling = call(*this, endpoint, QStringLiteral("GET"), std::nullopt, token);
    const QJsonValue value = co_await std::move(calling);
    co_return skillsDecode<SkillsListResponse>(value, endpoint).skills;
}

// An answer that decodes but has no "skill" gets its own message, distinct from a wrong shape. The
// id next to the skill takes precedence, and that id is what install expects.
QCoro::Task<SkillPreview> SkillsAPI::preview(QString url, CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::skillsPreview();
    auto calling = call(*this, endpoint, QStringLiteral("POST"), skillsOneMember(QStringLiteral("url"), url), token);
    const QJsonValue value = co_await std::move(calling);
    const SkillPreviewEnvelope envelope = skillsDecode<SkillPreviewEnvelope>(value, endpoint);
    if (!envelope.skill) throw SkillsAPIError(QStringLiteral("The server did not return a skill preview."));
    SkillPreview out = *envelope.skill;
    if (envelope.previewId) out.previewId = *envelope.previewId;
    co_return out;
}

// None is a success whose answer left the skill out, not a failure; failures throw.
QCoro::Task<std::optional<Skill>> SkillsAPI::install(QString previewId, CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::skillsInstall();
    auto calling = call(*this, endpoint, QStringLiteral("POST"), skillsOneMember(QStringLiteral("previewId"), previewId), token);
    const QJsonValue value = co_await std::move(calling);
    co_return skillsDecode<SkillMutationResponse>(value, endpoint).skill;
}

QCoro::Task<SkillUpdateCheck> SkillsAPI::checkUpdate(QString name, CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::skillsCheckUpdate();
    auto calling = call(*this, endpoint, QStringLiteral("POST"), skillsOneMember(QStringLiteral("name"), name), token);
    const QJsonValue value = co_await std::move(calling);
    co_return skillsDecode<SkillUpdateCheck>(value, endpoint);
}

QCoro::Task<std::optional<Skill>> SkillsAPI::update(QString name, CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::skillsUpdate();
    auto calling = call(*this, endpoint, QStringLiteral("POST"), skillsOneMember(QStringLiteral("name"), name), token);
    const QJsonValue value = co_await std::move(calling);
    co_return skillsDecode<SkillMutationResponse>(value, endpoint).skill;
}

// Returns the state the server reports, which may differ from the one asked for. When the answer
// has no "enabled", the request is taken as fulfilled and the asked value is returned.
QCoro::Task<bool> SkillsAPI::setEnabled(QString name, bool enabled, CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::skillsEnable();
    auto calling = call(*this, endpoint, QStringLiteral("POST"), enableBody(name, enabled), token);
    const QJsonValue value = co_await std::move(calling);
    co_return skillsDecode<SkillMutationResponse>(value, endpoint).enabled.value_or(enabled);
}

// The decoded answer is dropped, yet the decoding matters: a 2xx answer with, say, a text under
// "enabled" still throws the unexpected-answer error.
QCoro::Task<void> SkillsAPI::remove(QString name, CancellationToken token) const
{
    const Endpoint endpoint = Endpoint::skillsRemove();
    auto calling = call(*this, endpoint, QStringLiteral("POST"), skillsOneMember(QStringLiteral("name"), name), token);
    const QJsonValue value = co_await std::move(calling);
    (void)skillsDecode<SkillMutationResponse>(value, endpoint);
}

} // namespace tolvane

// The fuzz driver feeds these decoders too.
TOLVANE_JSON_DECODER_HOOK(tolvane::SkillMutationResponse, skillsMutationResponse)
TOLVANE_JSON_DECODER_HOOK(tolvane::SkillsListResponse, skillsListResponse)
TOLVANE_JSON_DECODER_HOOK(tolvane::SkillPreviewEnvelope, skillsPreviewEnvelope)
