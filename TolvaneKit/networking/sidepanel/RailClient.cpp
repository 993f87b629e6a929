/*
 * Reads and changes the side panel data of one session over HTTP and turns each answer into typed
 * records or a displayable error. A public method copies the client into a free coroutine, which
 * builds the route and body and calls send; send runs the exchange, judges status and envelope,
 * and hands back the JSON for a decoder to read. Questions take the same exchange but have their
 * own path, judge and texts. The judging and decoding functions are static and take their input as
 * arguments, so they can run without a network.
 */
#include "TolvaneKit/networking/sidepanel/RailClient.h"

#include "TolvaneKit/networking/sidepanel/RailError.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrl>

namespace tolvane {

namespace {

const QString kRailUnreached = QStringLiteral("The rail request did not reach Tolvane.");
const QString kRailUnexpected = QStringLiteral("Unexpected answer from the rail service.");
const QString kQuestionsUnreached = QStringLiteral("The questions request did not reach Tolvane.");
const QString kQuestionsUnexpected = QStringLiteral("Unexpected answer from the questions service.");
constexpr qint64 kRailTimeoutMs = 60'000;

// Percent-encodes the UTF-8 form of the value, so "a b&c" becomes "a%20b%26c" and cannot open a
// new query parameter or path segment. The result is plain ASCII, which is why reading it as
// Latin-1 loses nothing.
QString railEscaped(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

/// The body as JSON; undefined when it is none.
QJsonValue railParsed(const QByteArray& bytes)
{
    try {
        return json::parse(bytes);
    } catch (const JsonError&) {
        // Undefined rather than Null, because judgeRail tests for undefined to tell a body that is
        // no JSON from one that is.
        return QJsonValue(QJsonValue::Undefined);
    }
}

/// The envelope of an answer: "ok" (a flag) and "error" (a text), both
/// optional. A body that is no object, or either key of another type, is no
/// envelope at all (both none).
struct RailEnvelope {
    // None is not the same as false: an absent flag leaves the verdict to the HTTP status.
    std::optional<bool> ok;
    std::optional<QString> error;
};

RailEnvelope railEnvelope(const QJsonValue& body)
{
    if (!body.isObject()) return {};
    const QJsonObject object = body.toObject();
    const QJsonValue ok = object.value(QStringLiteral("ok"));
    const QJsonValue error = object.value(QStringLiteral("error"));
    // A JSON null counts as an absent key, so {"ok": true, "error": null} is readable and gives ok
    // true with no error text.
    const bool okReadable = ok.isUndefined() || ok.isNull() || ok.isBool();
    const bool errorReadable = error.isUndefined() || error.isNull() || error.isString();
    if (!okReadable || !errorReadable) return {};
    RailEnvelope envelope;
    if (ok.isBool()) envelope.ok = ok.toBool();
    if (error.isString()) envelope.error = error.toString();
    return envelope;
}

// The raw outcome of one request, not yet judged: any status can stand here, and the body is
// undefined when it was no JSON. Judging is left to the caller because rail and questions answers
// follow different rules.
struct RailExchange {
    int status = 0;
    QJsonValue body;
};

/// Prepares, sends and receives one request; transport failures become
/// `unreached`, a cancellation stays APIError::cancelled.
QCoro::Task<RailExchange> railExchange(APIClient client, URLSession* session, QString path, QByteArray method,
                                       std::optional<QByteArray> body, QString unreached, CancellationToken token)
{
    // Awaited before the try, so a failure to authorise keeps its own error and is not reported as
    // an unreached server. Whether there is a body is read here, before the body is moved into the
    // request.
    QCoro::Task<URLRequest> prepared = client.authorizedPathRequest(path, kRailTimeoutMs, body.has_value());
    URLRequest request = co_await std::move(prepared);
    request.method = method;
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(*body);
    }
    std::optional<URLSessionResponse> response;
    try {
        QCoro::Task<URLSessionResponse> performed = client.data(std::move(request), session, token);
        response = co_await std::move(performed);
    } catch (...) {
        // Cancellation shows in two ways: the token may be set while the transport reports some
        // other error, or the error itself maps to cancelled. Both must be tested before the
        // general case, or a cancelled read would surface as a failure message.
        if (token.isCancelled() || APIError::from(std::current_exception()).kind() == APIError::Case::cancelled)
            throw APIError::cancelled();
        throw RailError(unreached);
    }
    // An answer that arrives after the token was cancelled is discarded, so the caller does not
    // act on a result it gave up.
    if (token.isCancelled()) throw APIError::cancelled();
    co_return RailExchange{response->head.statusCode, railParsed(response->data)};
}

// Decodes the whole value as T and replaces a JsonError with a RailError carrying the given text,
// so callers need not know the JSON layer's error type.
template <class T> T railDecodeOrThrow(const QJsonValue& value, const QString& unexpected)
{
    try {
        return json::decode<T>(value, QString());
    } catch (const JsonError&) {
        throw RailError(unexpected);
    }
}

/// A required list member of an answer object.
template <class T> QList<T> railListOf(const QJsonValue& value, QStringView key)
{
    try {
        // The reader is built inside the try as well, so a JsonError from a body of the wrong kind
        // and one from a missing or mistyped list end in the same message.
        const json::ObjectReader r(value);
        return r.required<QList<T>>(key);
    } catch (const JsonError&) {
        throw RailError(kRailUnexpected);
    }
}

template <class T> T railMemberOf(const QJsonValue& value, QStringView key)
{
    try {
        const json::ObjectReader r(value);
        return r.required<T>(key);
    } catch (const JsonError&) {
        throw RailError(kRailUnexpected);
    }
}

QCoro::Task<QJsonValue> railSend(RailClient self, QString route, QByteArray method, std::optional<QByteArray> body,
                                 CancellationToken token)
{
    QCoro::Task<RailExchange> exchange = railExchange(self.client(), self.session(), RailClient::basePath + QLatin1Char('/') + route,
                                                      std::move(method), std::move(body), kRailUnreached, token);
    const RailExchange answer = co_await std::move(exchange);
    co_return RailClient::judgeRail(answer.status, answer.body);
}

// Goes to the exchange directly instead of through send, since send would prepend the rail base
// path and apply the rail judge. The limit is joined with "&" because query() already opened the
// query string with "?".
QCoro::Task<QList<RailQuestion>> railQuestions(RailClient self, CancellationToken token)
{
    const QString path = RailClient::questionsPath + self.query() + QStringLiteral("&limit=50");
    QCoro::Task<RailExchange> exchange =
        railExchange(self.client(), self.session(), path, "GET", std::nullopt, kQuestionsUnreached, token);
    const RailExchange answer = co_await std::move(exchange);
    co_return RailClient::questionsFrom(answer.status, answer.body);
}

QCoro::Task<RailSummary> railSummary(RailClient self, CancellationToken token)
{
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("summary") + self.query(), "GET", std::nullopt, token);
    const QJsonValue body = co_await std::move(sent);
    co_return RailClient::summaryFrom(body);
}

QCoro::Task<RailClient::TodoLists> railTodoLists(RailClient self, CancellationToken token)
{
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("todos") + self.query(), "GET", std::nullopt, token);
    const QJsonValue body = co_await std::move(sent);
    co_return RailClient::todoListsFrom(body);
}

QCoro::Task<QList<RailTodo>> railTodosOnly(RailClient self, CancellationToken token)
{
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("todos") + self.query(), "GET", std::nullopt, token);
    const QJsonValue body = co_await std::move(sent);
    co_return railListOf<RailTodo>(body, u"todos");
}

QCoro::Task<QList<RailPage>> railPages(RailClient self, CancellationToken token)
{
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("pages") + self.query(), "GET", std::nullopt, token);
    const QJsonValue body = co_await std::move(sent);
    co_return RailClient::pagesFrom(body);
}

QCoro::Task<RailFiles> railFiles(RailClient self, CancellationToken token)
{
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("files") + self.query(), "GET", std::nullopt, token);
    const QJsonValue body = co_await std::move(sent);
    co_return RailClient::filesFrom(body);
}

QCoro::Task<QList<RailHelper>> railHelpers(RailClient self, CancellationToken token)
{
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("helpers") + self.query(), "GET", std::nullopt, token);
    const QJsonValue body = co_await std::move(sent);
    co_return RailClient::helpersFrom(body);
}

QCoro::Task<QList<RailTest>> railTests(RailClient self, CancellationToken token)
{
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("tests") + self.query(), "GET", std::nullopt, token);
    const QJsonValue body = co_await std::move(sent);
    co_return RailClient::testsFrom(body);
}

QCoro::Task<RailTodo> railAdd(RailClient self, QString text, CancellationToken token)
{
    json::ObjectWriter body;
    body.set(QStringLiteral("session"), QJsonValue(self.target().toJson()));
    body.set(QStringLiteral("text"), text);
    QCoro::Task<QJsonValue> sent = self.send(QStringLiteral("todos"), "POST", body.toOrderedBytes(), token);
    const QJsonValue answer = co_await std::move(sent);
    co_return railMemberOf<RailTodo>(answer, u"todo");
}

// The id is checked before anything is sent, and a refused one throws APIError, not RailError, so
// callers have to expect both types. With neither state nor text given, an empty object is still
// sent.
QCoro::Task<RailTodo> railUpdate(RailClient self, QString id, std::optional<RailTodoState> state,
                                 std::optional<QString> text, CancellationToken token)
{
    const std::optional<QString> route = RailClient::segmentPath(QStringLiteral("todos/"), id);
    if (!route) throw APIError::badURL(RailClient::basePath + QStringLiteral("/todos/") + id);
    json::ObjectWriter body;
    if (state) body.set(QStringLiteral("state"), RailTodoStates::rawValue(*state));
    if (text) body.set(QStringLiteral("text"), *text);
    QCoro::Task<QJsonValue> sent = self.send(*route, "PATCH", body.toOrderedBytes(), token);
    const QJsonValue answer = co_await std::move(sent);
    co_return railMemberOf<RailTodo>(answer, u"todo");
}

// Same id check and error as railUpdate, under "tests/". The result text is passed on as given,
// without a check against a list of values, and the record comes back under "test".
QCoro::Task<RailTest> railMark(RailClient self, QString id, QString result, std::optional<QString> note,
                               CancellationToken token)
{
    const std::optional<QString> route = RailClient::segmentPath(QStringLiteral("tests/"), id);
    if (!route) throw APIError::badURL(RailClient::basePath + QStringLiteral("/tests/") + id);
    json::ObjectWriter body;
    body.set(QStringLiteral("result"), result);
    if (note) body.set(QStringLiteral("note"), *note);
    QCoro::Task<QJsonValue> sent = self.send(*route, "POST", body.toOrderedBytes(), token);
    const QJsonValue answer = co_await std::move(sent);
    co_return railMemberOf<RailTest>(answer, u"test");
}

} // namespace

RailClient::RailClient(APIClient client, RailSessionRef target, URLSession* session)
    : m_client(std::move(client))
    , m_target(std::move(target))
    , m_session(session)
{
}

RailClient RailClient::live(APIClient client, RailSessionRef target)
{
    return RailClient(std::move(client), std::move(target), APIClient::defaultMutationSession());
}

// Starts with "?" and so goes straight behind a route that has no query yet. Machine "m 1", cli
// "c" and id "7" give "?machine=m%201&cli=c&id=7".
QString RailClient::query() const
{
    return QStringLiteral("?machine=") + railEscaped(m_target.machine) + QStringLiteral("&cli=")
           + railEscaped(m_target.cli) + QStringLiteral("&id=") + railEscaped(m_target.id);
}

// Success needs both a 2xx status and a flag that is not false. Status 200 with {"ok": false,
// "error": "x"} throws "x"; status 500 with {"ok": true} throws the text with HTTP 500; status 200
// without any "ok" returns the body.
QJsonValue RailClient::judgeRail(int status, const QJsonValue& body)
{
    const bool inRange = status >= 200 && status <= 299;
    const RailEnvelope envelope = railEnvelope(body);
    // Comparing an optional with false is true for none as well, so a missing flag passes. Testing
    // the flag for true instead would reject answers that leave it out.
    if (inRange && envelope.ok != false) {
        // Tested only on the success side. A failed status with a body that is no JSON has no
        // envelope and falls through to the HTTP text below.
        if (body.isUndefined()) throw RailError(kRailUnexpected);
        return body;
    }
    // Names the base path and not the full route, so session and record ids from the route stay
    // out of this line.
    Log::failure(QStringLiteral("rail request failed: %1 %2").arg(status).arg(basePath));
    if (envelope.error) throw RailError(*envelope.error);
    throw RailError(QStringLiteral("The rail request failed (HTTP %1).").arg(status));
}

QJsonValue RailClient::parsed(const QByteArray& bytes)
{
    return railParsed(bytes);
}

RailSummary RailClient::summaryFrom(const QJsonValue& body)
{
    return railDecodeOrThrow<RailSummary>(body, kRailUnexpected);
}

RailClient::TodoLists RailClient::todoListsFrom(const QJsonValue& body)
{
    TodoLists lists;
    try {
        const json::ObjectReader r(body);
        lists.todos = r.required<QList<RailTodo>>(u"todos");
        lists.older = r.optional<QList<RailTodo>>(u"older").value_or(QList<RailTodo>());
    } catch (const JsonError&) {
        throw RailError(kRailUnexpected);
    }
    return lists;
}

QList<RailPage> RailClient::pagesFrom(const QJsonValue& body) { return railListOf<RailPage>(body, u"pages"); }
// Files and the summary decode the body itself as the record, while pages, helpers and tests each
// read one named list member out of it.
RailFiles RailClient::filesFrom(const QJsonValue& body) { return railDecodeOrThrow<RailFiles>(body, kRailUnexpected); }
QList<RailHelper> RailClient::helpersFrom(const QJsonValue& body) { return railListOf<RailHelper>(body, u"helpers"); }
QList<RailTest> RailClient::testsFrom(const QJsonValue& body) { return railListOf<RailTest>(body, u"tests"); }

// Stricter than judgeRail on a 2xx status: there an unreadable envelope counts as no flag, here
// one mistyped member among the three makes the answer unexpected. On other statuses an unreadable
// body only means that the HTTP text is used.
QList<RailQuestion> RailClient::questionsFrom(int status, const QJsonValue& body)
{
    const bool inRange = status >= 200 && status <= 299;
    // The whole answer reads or nothing does ("ok" flag, "error" text, "questions" list).
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<QList<RailQuestion>> questions;
    bool decoded = false;
    try {
        const json::ObjectReader r(body);
        ok = r.optional<bool>(u"ok");
        error = r.optional<QString>(u"error");
        questions = r.optional<QList<RailQuestion>>(u"questions");
        // Set last, so a JsonError from any of the three reads leaves it false. The variables
        // above may already be partly filled by then, which is why the error text below is used
        // only together with this flag.
        decoded = true;
    } catch (const JsonError&) {
    }
    if (inRange && !decoded) throw RailError(kQuestionsUnexpected);
    if (inRange && ok != false) {
        // A missing list is an error and not an empty result; the server has to send "questions":
        // [] to say that there are none.
        if (!questions) throw RailError(kQuestionsUnexpected);
        return *questions;
    }
    if (decoded && error) throw RailError(*error);
    throw RailError(QStringLiteral("The questions request failed (HTTP %1).").arg(status));
}

std::optional<QString> RailClient::segmentPath(const QString& route, const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) return std::nullopt;
    return route + railEscaped(id);
}

// A plain function that copies *this into the coroutine, so the returned task can outlive this
// client value. The URL session behind it is still shared by pointer.
QCoro::Task<QJsonValue> RailClient::send(QString route, QByteArray method, std::optional<QByteArray> body,
                                         CancellationToken token) const
{
    return railSend(*this, std::move(route), std::move(method), std::move(body), std::move(token));
}

// This and the operations below follow the same pattern as send: copy the client, move the
// arguments, return the coroutine's task.
QCoro::Task<RailSummary> RailClient::summary(CancellationToken token) const { return railSummary(*this, std::move(token)); }
QCoro::Task<QList<RailTodo>> RailClient::todos(CancellationToken token) const { return railTodosOnly(*this, std::move(token)); }
QCoro::Task<RailClient::TodoLists> RailClient::todoLists(CancellationToken token) const
{
    return railTodoLists(*this, std::move(token));
}
QCoro::Task<QList<RailPage>> RailClient::pages(CancellationToken token) const { return railPages(*this, std::move(token)); }
QCoro::Task<RailFiles> RailClient::files(CancellationToken token) const { return railFiles(*this, std::move(token)); }
QCoro::Task<QList<RailHelper>> RailClient::helpers(CancellationToken token) const { return railHelpers(*this, std::move(token)); }
QCoro::Task<QList<RailTest>> RailClient::tests(CancellationToken token) const { return railTests(*this, std::move(token)); }
QCoro::Task<QList<RailQuestion>> RailClient::questions(CancellationToken token) const
{
    return railQuestions(*this, std::move(token));
}

QCoro::Task<RailTodo> RailClient::add(QString text, CancellationToken token) const
{
    return railAdd(*this, std::move(text), std::move(token));
}

// A refused id is thrown inside the coroutine, so it reaches the caller when the task is awaited
// and not from this call itself.
QCoro::Task<RailTodo> RailClient::update(QString id, std::optional<RailTodoState> state, std::optional<QString> text,
                                         CancellationToken token) const
{
    return railUpdate(*this, std::move(id), state, std::move(text), std::move(token));
}

QCoro::Task<RailTest> RailClient::markTest(QString id, QString result, std::optional<QString> note,
                                           CancellationToken token) const
{
    return railMark(*this, std::move(id), std::move(result), std::move(note), std::move(token));
}

} // namespace tolvane
