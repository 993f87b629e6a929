/*
 * Each request method hands copies of its client and arguments to a free coroutine, which sends
 * one request through call and decodes the 2xx body that comes back. call authorises, sends, then
 * sorts failures in a fixed order: cancelled, no answer, login or HTML page, refused status. An
 * index body is first read straight from its bytes, and through the value form only when that read
 * gives up; the other two results go through the value form at once. The byte readers nest as
 * index, entry, tag.
 */
#include "TolvaneKit/networking/tags/SessionTagsAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"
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
    // port() is -1 when the URL names none, so ":8443" is added only when the URL spells it out.
    if (url.port() >= 0) origin += ':' + QByteArray::number(url.port());
    return origin;
}

// The byte road of the index. Members it does not know are read through and
// dropped (the reader would pass over them unchecked); the rare nested parts
// (parent, workers, limits) go through their value forms, so their rules stay
// in one place. Any fault throws and the caller reads the bytes again through
// the value form. Bytes that are not JSON fail the whole read wherever they
// are, even inside a part that is read tolerantly (BytesSyntaxError).
void tagsReadThrough(json::BytesNode& node)
{
    (void)node.value();
}

SessionTag tagsReadTag(json::BytesNode& node)
{
    SessionTag tag;
    bool named = false;
    // Members may come in any order, and a repeated one overwrites the earlier value. Null counts
    // as absent for system and color, which then take their defaults, false and "slate".
    node.members([&](const json::Key& key, json::BytesNode& v) {
        if (key == QLatin1StringView("name")) {
            tag.name = v.text();
            named = true;
        } else if (key == QLatin1StringView("system")) {
            tag.system = v.isAbsentOrNull() ? false : v.boolean();
        } else if (key == QLatin1StringView("color")) {
            tag.color = v.isAbsentOrNull() ? QStringLiteral("slate") : v.text();
        } else {
            tagsReadThrough(v);
        }
    });
    // This can only be judged once all members are read. It asks whether name was there, not
    // whether it holds any text.
    if (!named) json::fail(node.path().toString(), QStringLiteral("missing name"));
    return tag;
}

SessionTagEntry tagsReadEntry(json::BytesNode& node)
{
    SessionTagEntry entry;
    // One bit per member, not a count, so a repeated member cannot stand in for a missing one:
    // machine, cli and id without tags give 1 + 2 + 4 = 7, not 15, and the entry is refused.
    int required = 0; // machine, cli, id, tags
    node.members([&](const json::Key& key, json::BytesNode& v) {
        if (key == QLatin1StringView("machine")) {
            entry.machine = v.text();
            required |= 1;
        } else if (key == QLatin1StringView("cli")) {
            entry.cli = v.text();
            required |= 2;
        } else if (key == QLatin1StringView("id")) {
            entry.id = v.text();
            required |= 4;
        } else if (key == QLatin1StringView("tags")) {
            // Cleared first so that a repeated member replaces the earlier list instead of adding
            // to it. An empty array still sets the bit, so an entry without tags must say so with
            // [].
            entry.tags.clear();
            v.elements([&](json::BytesNode& t) { entry.tags.append(tagsReadTag(t)); });
            required |= 8;
        } else if (key == QLatin1StringView("parent")) {
            // Reset first so that a later null also undoes an earlier value. A JsonError from the
            // parent is not caught here and ends the read of the entry, unlike one from the
            // workers below.
            entry.parent.reset();
            if (!v.isAbsentOrNull()) entry.parent = SessionTagIdentity::fromJson(v.value(), v.path().toString());
        } else if (key == QLatin1StringView("workers")) {
            entry.workers.reset();
            if (!v.isAbsentOrNull()) {
                // Reading the bytes throws BytesSyntaxError past this point: only
                // a well-formed part of the wrong shape is dropped.
                const QJsonValue workers = v.value();
                try {
                    entry.workers = SessionTagWorkers::fromJson(workers, v.path().toString());
                } catch (const JsonError&) {
                    entry.workers.reset(); // dropped, never read as zeros
                }
            }
        } else if (key == QLatin1StringView("status")) {
            entry.status.reset();
            if (!v.isAbsentOrNull()) entry.status = v.text();
        } else {
            tagsReadThrough(v);
        }
    });
    // machine and cli must also pass as key parts; id only has to be present.
    if (required != 15 || !SessionKeys::isUsableKeyPart(entry.machine) || !SessionKeys::isUsableKeyPart(entry.cli))
        json::fail(node.path().toString(), QStringLiteral("not a tag entry"));
    return entry;
}

SessionTagIndex tagsReadIndex(json::BytesNode& root)
{
    SessionTagIndex index;
    // The same bit scheme as in an entry: ok gives 1 and tags gives 2, so both together make the 3
    // tested below.
    int required = 0; // ok, tags
    root.members([&](const json::Key& key, json::BytesNode& v) {
        if (key == QLatin1StringView("ok")) {
            index.ok = v.boolean();
            required |= 1;
        } else if (key == QLatin1StringView("tags")) {
            index.tags.clear();
            v.elements([&](json::BytesNode& e) { index.tags.append(tagsReadEntry(e)); });
            required |= 2;
        } else if (key == QLatin1StringView("limits")) {
            // A JsonError from the limits is not caught here: it ends the byte read of the whole
            // index, not just of this part.
            index.limits.reset();
            if (!v.isAbsentOrNull()) index.limits = SessionTagLimits::fromJson(v.value(), v.path().toString());
        } else {
            tagsReadThrough(v);
        }
    });
    if (required != 3) json::fail(QString(), QStringLiteral("not a tag index"));
    return index;
}

// Turns a 2xx body into its result. A body that does not fit becomes a SessionTagError without a
// code but with the real status, so callers of the API see no JsonError from here.
template <class T> T tagsDecoded(const QByteArray& bytes, int status)
{
    try {
        if constexpr (std::is_same_v<T, SessionTagIndex>) return SessionTagsAPI::decodeIndex(bytes);
        else return json::decode<T>(json::parse(bytes), QString());
    } catch (const JsonError&) {
        throw SessionTagError(SessionTagsAPI::unexpectedAnswerMessage(), std::nullopt, status);
    }
}

// A free function with parameters by value, so the coroutine frame holds its own client and token
// and the task does not refer to the SessionTagsAPI that started it. Only the session pointer is
// shared.
QCoro::Task<SessionTagIndex> tagsIndex(APIClient client, URLSession* session, CancellationToken token)
{
    QCoro::Task<SessionTagsAPI::Answer> call = SessionTagsAPI::call(client, session, QStringLiteral("GET"), std::nullopt, token);
    const SessionTagsAPI::Answer answer = co_await std::move(call);
    co_return tagsDecoded<SessionTagIndex>(answer.data, answer.status);
}

QCoro::Task<SessionTagUpdate> tagsChange(APIClient client, URLSession* session, SessionTagChangeRequest request,
                                         CancellationToken token)
{
    // The body is built before the request starts, and call sends exactly these bytes; the action
    // inside them is what tells an add from a remove.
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

SessionTagIndex SessionTagsAPI::decodeIndex(const QByteArray& bytes)
{
    // Filled only after tagsReadIndex has returned, so a read that fails halfway leaves nothing
    // behind. The value form then starts again from the same bytes and either gives an index or
    // throws the error that names the fault.
    std::optional<SessionTagIndex> out;
    if (json::bytes::readDocument(bytes, [&](json::BytesNode& root) { out.emplace(tagsReadIndex(root)); }))
        return std::move(*out);
    return json::decode<SessionTagIndex>(json::parse(bytes), QString());
}

QString SessionTagsAPI::unexpectedAnswerMessage()
{
    return QStringLiteral("Unexpected answer from /api/home/session-tags.");
}

SessionTagCleanupRequest SessionTagsAPI::cleanupBody(const SessionTagCleanupTarget& target, bool dryRun)
{
    return SessionTagCleanupRequest{target, dryRun};
}

// Not a coroutine itself: it copies the members into tagsIndex before returning, so this object
// may go away while the task is pending. The other request methods work the same way.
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
    // Awaited outside the try block below, so a failure to authorise reaches the caller as it is
    // and is not turned into "unavailable".
    URLRequest request = co_await std::move(authorized);
    // The request was built as a GET, so the real method has to be set before sending.
    request.method = method.toUtf8();
    // Methods other than GET also carry an Origin, taken from the URL of the authorised request
    // itself so that the two agree.
    if (method != QLatin1String("GET")) {
        if (const QByteArray origin = tagsOriginOf(request.url); !origin.isEmpty()) request.setHeader("Origin", origin);
    }
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(*body);
    }

    // Exactly one of these two is set after the try block. The exception is kept and sorted
    // afterwards, outside the handler.
    std::optional<URLSessionResponse> response;
    std::exception_ptr failure;
    try {
        QCoro::Task<URLSessionResponse> performed = client.data(std::move(request), session, token);
        response = co_await std::move(performed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!response) {
        // The token is asked first, so a connection error that arrives after a cancel still counts
        // as cancelled. An answer that did arrive is used even if the token has been cancelled
        // meanwhile.
        if (token.isCancelled() || APIError::from(failure).kind() == APIError::Case::cancelled)
            throw APIError::cancelled();
        // Status 0 tells that no answer came at all.
        throw SessionTagError(ServerFailure::unavailableMessage(), ServerFailure::unavailableCode(), 0);
    }

    const int status = response->head.statusCode;
    const bool isHTTP = status != 0;
    const QString finalPath = response->head.url.path();
    const bool onLogin = isHTTP && finalPath == QLatin1String("/login");
    const bool isHTML = isHTTP && response->head.value("Content-Type").contains("text/html");
    // Must come before the status check: a login page reached through a redirect can end with 200
    // and would otherwise be passed on as an answer and fail only as JSON.
    if (onLogin || isHTML) {
        const ServerFailure failed = ServerFailure::classify(
            status, response->data, response->head.url.isEmpty() ? std::nullopt : std::optional<QString>(finalPath));
        throw SessionTagError(failed.message(), failed.code(), status);
    }
    // Status 0, an answer that was not HTTP, also lands here because it is below 200.
    if (status < 200 || status > 299) throw SessionTagError::from(status, response->data);
    co_return Answer{status, std::move(response->data)};
}

} // namespace tolvane
