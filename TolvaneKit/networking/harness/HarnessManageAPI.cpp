/*
 * Carries out the CLI management operations over one path. A public method picks the endpoint,
 * method and body and passes them to callAs; that awaits call for the transfer and the status
 * check, then decodes the bytes into the type asked for. Both helpers are static and take the API
 * object by value, so a running request works on its own copy. The session in that copy is a plain
 * pointer and has to outlive the request.
 */
#include "TolvaneKit/networking/harness/HarnessManageAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonDecoderHook.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/networking/ServerOrigin.h"

#include <QtCore/QJsonDocument>

namespace tolvane {

namespace {

/// Any well-formed JSON value is a success of save, hide and remove.
struct HarnessIgnoredAnswer {
    static HarnessIgnoredAnswer fromJson(const QJsonValue&, const QString&) { return {}; }
};

// Names the route and keeps the status, but not the body that could not be read.
HarnessManageError harnessUnexpected(const Endpoint& endpoint, int status)
{
    return HarnessManageError(QStringLiteral("Unexpected answer from ") + endpoint.path() + QLatin1Char('.'), {}, status,
                              std::nullopt);
}

} // namespace

// The fallback session is settled here once, so call passes m_session on without a choice of its
// own.
HarnessManageAPI::HarnessManageAPI(APIClient client, URLSession* session)
    : m_client(std::move(client))
    , m_session(session ? session : APIClient::defaultMutationSession())
{
}

QCoro::Task<HarnessManageAPI::Answer> HarnessManageAPI::call(HarnessManageAPI api, Endpoint endpoint, QString method,
                                               std::optional<QByteArray> body, CancellationToken token)
{
    // The route's GET time-out applies to every method.
    auto building = api.m_client.authorizedRequest(endpoint, QStringLiteral("GET"));
    // Stands outside the try below, which is why a failure to build the request keeps its own type
    // instead of becoming "unavailable".
    URLRequest request = co_await std::move(building);
    // The request was built as a GET for its time-out, so the real method has to be written over
    // it afterwards.
    request.method = method.toUtf8();
    // The origin is taken from the request's own URL, so one without scheme or host gets no such
    // header.
    if (method != QLatin1String("GET") && !request.url.scheme().isEmpty() && !request.url.host().isEmpty())
        request.setHeader("Origin", ServerOrigin::originText(request.url).toUtf8());
    // Operations that pass no body, the GETs and the DELETE, go out without a Content-Type.
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = *body;
    }
    URLSessionResponse response;
    try {
        auto sending = api.m_client.data(std::move(request), api.m_session, token);
        response = co_await std::move(sending);
    } catch (...) {
        // Whatever was thrown is first brought to an APIError so that a cancel can be told from a
        // failure. If the token is cancelled, a dropped connection counts as a cancel as well; the
        // rest becomes "unavailable" without a status.
        const APIError mapped = APIError::from(std::current_exception());
        if (mapped.kind() == APIError::Case::cancelled || token.isCancelled()) throw APIError::cancelled();
        throw HarnessManageError::unavailable();
    }
    const int status = response.head.statusCode;
    const QString finalPath = response.head.url.path();
    const QByteArray contentType = response.head.value("Content-Type");
    // Has to come before the status check: a sign-in page reached by a redirect can arrive with
    // status 200 and would pass as a success. The type is searched, not compared, so "text/html;
    // charset=utf-8" matches too.
    if (finalPath == QLatin1String("/login") || contentType.contains("text/html")) {
        const ServerFailure failure = ServerFailure::classify(status, response.data, finalPath);
        switch (failure.kind()) {
        case ServerFailure::Case::signedOut: throw HarnessManageError::signedOut(status);
        case ServerFailure::Case::unavailable: throw HarnessManageError::unavailable(status);
        // As in the two cases above, this throws, so a page classified here does not go on to the
        // status check.
        case ServerFailure::Case::server: throw HarnessManageError(failure.message(), {}, status, std::nullopt);
        }
    }
    // Redirect statuses are failures here as well: 204 passes, 304 throws.
    if (status < 200 || status > 299) throw HarnessManageError::from(status, response.data);
    co_return Answer{status, response.data};
}

template <class T>
QCoro::Task<T> HarnessManageAPI::callAs(HarnessManageAPI api, Endpoint endpoint, QString method,
                                        std::optional<QByteArray> body, CancellationToken token)
{
    auto calling = call(api, endpoint, method, std::move(body), token);
    const Answer answer = co_await std::move(calling);
    const QByteArray& bytes = answer.body;
    // An empty body is no JSON value; anything that parses goes to the decoder.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    QJsonValue value;
    if (parseError.error == QJsonParseError::NoError) {
        value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    } else {
        // A bare scalar ("true", "3", "null", a text) is a JSON value too.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &parseError);
        // Wrapping in brackets lets the document parser read a scalar: "true" becomes "[true]" and
        // yields its one element. The size test refuses what turns valid only through the
        // brackets: "1,2" becomes "[1,2]", two elements, and is rejected.
        if (bytes.trimmed().isEmpty() || parseError.error != QJsonParseError::NoError || wrapped.array().size() != 1)
            throw harnessUnexpected(endpoint, answer.status);
        value = wrapped.array().first();
    }
    try {
        // JSON of the wrong shape for T ends in the same error as a body that is no JSON at all.
        co_return json::decode<T>(value, QString());
    } catch (const JsonError&) {
        throw harnessUnexpected(endpoint, answer.status);
    }
}

QCoro::Task<HarnessMatrix> HarnessManageAPI::matrix(bool refresh, CancellationToken token) const
{
    auto calling = callAs<HarnessMatrix>(*this, Endpoint::harnessMatrixCached(refresh), QStringLiteral("GET"), std::nullopt, token);
    co_return co_await std::move(calling);
}

QCoro::Task<HarnessInstallResult> HarnessManageAPI::install(QString machine, QString cli, CancellationToken token) const
{
    auto calling = callAs<HarnessInstallResult>(*this, Endpoint::harnessInstall(), QStringLiteral("POST"),
                                                installBody(machine, cli), token);
    co_return co_await std::move(calling);
}

QCoro::Task<void> HarnessManageAPI::save(CustomHarnessForm form, CancellationToken token) const
{
    // The content of the answer is ignored, yet it still has to be JSON: a 204 with an empty body
    // makes callAs throw. The same holds for remove and setHidden.
    auto calling = callAs<HarnessIgnoredAnswer>(*this, Endpoint::harnessCustom(), QStringLiteral("POST"), saveBody(form), token);
    co_await std::move(calling);
}

QCoro::Task<void> HarnessManageAPI::remove(QString id, CancellationToken token) const
{
    // The id travels in the endpoint, so there is no body to send.
    auto calling = callAs<HarnessIgnoredAnswer>(*this, Endpoint::harnessCustomRemove(id), QStringLiteral("DELETE"), std::nullopt, token);
    co_await std::move(calling);
}

QCoro::Task<void> HarnessManageAPI::setHidden(QString id, bool hidden, CancellationToken token) const
{
    auto calling = callAs<HarnessIgnoredAnswer>(*this, Endpoint::harnessHidden(), QStringLiteral("POST"), hiddenBody(id, hidden), token);
    co_await std::move(calling);
}

QCoro::Task<std::optional<HarnessTestReport>> HarnessManageAPI::startTest(QString id, QString machine, CancellationToken token) const
{
    auto calling = callAs<HarnessTestEnvelope>(*this, Endpoint::harnessTestStart(), QStringLiteral("POST"), testBody(id, machine), token);
    const HarnessTestEnvelope envelope = co_await std::move(calling);
    // An answer without a report is passed on as an empty optional, not as an error; testReport
    // does the same.
    co_return envelope.report;
}

QCoro::Task<std::optional<HarnessTestReport>> HarnessManageAPI::testReport(QString id, QString machine, CancellationToken token) const
{
    // Only reads: id and machine go into the endpoint, and no test is started as startTest does by
    // its POST.
    auto calling = callAs<HarnessTestEnvelope>(*this, Endpoint::harnessTest(id, machine), QStringLiteral("GET"), std::nullopt, token);
    const HarnessTestEnvelope envelope = co_await std::move(calling);
    co_return envelope.report;
}

QCoro::Task<SkillsStatusResponse> HarnessManageAPI::skillsStatus(CancellationToken token) const
{
    auto calling = callAs<SkillsStatusResponse>(*this, Endpoint::skillsStatus(), QStringLiteral("GET"), std::nullopt, token);
    co_return co_await std::move(calling);
}

QCoro::Task<SkillsFixResult> HarnessManageAPI::fixSkills(QString machine, std::optional<QString> cli, CancellationToken token) const
{
    auto calling = callAs<SkillsFixResult>(*this, Endpoint::skillsFix(), QStringLiteral("POST"), fixBody(machine, cli), token);
    co_return co_await std::move(calling);
}

QByteArray HarnessManageAPI::installBody(const QString& machine, const QString& cli)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine).set(QStringLiteral("cli"), cli);
    return w.toOrderedBytes();
}

QByteArray HarnessManageAPI::saveBody(const CustomHarnessForm& form)
{
    json::ObjectWriter w;
    // The whole form is nested under one key, not spread over the top level.
    w.set(QStringLiteral("form"), QJsonValue(form.toJson()));
    return w.toOrderedBytes();
}

QByteArray HarnessManageAPI::hiddenBody(const QString& id, bool hidden)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id).set(QStringLiteral("hidden"), hidden);
    return w.toOrderedBytes();
}

QByteArray HarnessManageAPI::testBody(const QString& id, const QString& machine)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id).set(QStringLiteral("machine"), machine);
    return w.toOrderedBytes();
}

QByteArray HarnessManageAPI::fixBody(const QString& machine, const std::optional<QString>& cli)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    // Written out even though it is false, so the request states the mode itself.
    w.set(QStringLiteral("dryRun"), false);
    return w.toOrderedBytes();
}

} // namespace tolvane

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::HarnessIgnoredAnswer, harnessManageIgnoredAnswer)
