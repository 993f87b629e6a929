/*
 * Turns each conversation request into one call on the API client and hands back the decoded
 * answer. The two history reads build different endpoints but share one path, which checks that
 * the page is about the session asked for and renames a page that does not read. The activity
 * reading is validated against the same target, the stop's answer is judged by
 * `SessionChatAbortRequest`, and the send and held-message answers are returned together with
 * their HTTP status. Nothing is kept between calls: client, target, body and token travel by
 * value, so a caller's temporaries may go while a call is suspended.
 */
#include "TolvaneKit/networking/chat/SessionChatAPI.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/chat/SessionChatActivityResponse.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane::SessionChatAPI {

namespace {

// Runs inside the try block of `readPage`, whose handler therefore sees this error as well. Its
// text is not the request path, so it is rethrown there unchanged.
SessionConversationPage checked(SessionConversationPage page, const SessionConversationTarget& target)
{
    if (!page.belongsTo(target))
        throw APIError::decoding(QStringLiteral("session event identity"), QStringLiteral("server returned another session"));
    return page;
}

/// A history page that does not read names the history, not the route and
/// its query (those stay in the detail, for the log).
QCoro::Task<SessionConversationPage> readPage(APIClient client, Endpoint endpoint, SessionConversationTarget target,
                                              CancellationToken token)
{
    // Set only by the renaming branch of the handler. Success returns and every other error is
    // rethrown, so the last line never reads an empty value.
    std::optional<APIError> unreadable;
    try {
        auto read = client.get<SessionConversationPage>(endpoint, token);
        SessionConversationPage page = co_await std::move(read);
        co_return checked(std::move(page), target);
    } catch (const APIError& e) {
        // Only a decoding error that names the request path is renamed; transport and status
        // failures and the identity error keep their own words.
        if (e.kind() != APIError::Case::decoding || e.text() != endpoint.path()) throw;
        // A decoding error with text "P" and detail "D" becomes "conversation history" with detail
        // "P: D".
        unreadable = APIError::decoding(historyName(), e.text() + QStringLiteral(": ") + e.detail());
    }
    throw *unreadable;
}

} // namespace

QString historyName()
{
    return QStringLiteral("conversation history");
}

// An answer without "ok" fails to read, while a missing "error" or "code" just stays empty.
HeldActionReply HeldActionReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HeldActionReply reply;
    reply.ok = r.required<bool>(u"ok");
    reply.error = r.optional<QString>(u"error");
    reply.code = r.optional<QString>(u"code");
    return reply;
}

// With "ok" optional, an answer that lacks it still reads, and `stop` can report a refusal instead
// of a decoding failure.
StopReply StopReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    StopReply reply;
    reply.ok = r.optional<bool>(u"ok");
    reply.error = r.optional<QString>(u"error");
    reply.message = r.optional<QString>(u"message");
    reply.stopped = r.optional<bool>(u"stopped");
    return reply;
}

QCoro::Task<SessionConversationPage> events(APIClient client, SessionConversationTarget target,
                                            std::optional<QString> cursor, CancellationToken token)
{
    const Endpoint endpoint =
        Endpoint::sessionEvents(MachineID(target.machine), CLIKind(target.cli), target.id, cursor);
    // The target is moved only after the endpoint has been built from it; the other order would
    // build the route from an emptied target.
    auto read = readPage(std::move(client), endpoint, std::move(target), token);
    co_return co_await std::move(read);
}

QCoro::Task<SessionConversationPage> newestEvents(APIClient client, SessionConversationTarget target,
                                                  std::optional<QString> before, CancellationToken token)
{
    const Endpoint endpoint =
        Endpoint::sessionEventsNewest(MachineID(target.machine), CLIKind(target.cli), target.id, before);
    // As in `events`, the move of the target has to come after the endpoint.
    auto read = readPage(std::move(client), endpoint, std::move(target), token);
    co_return co_await std::move(read);
}

QCoro::Task<PreservedResponse<SessionConversationSendResponse>> send(APIClient client,
                                                                     SessionConversationSendRequest body,
                                                                     CancellationToken token)
{
    auto post = client.postPreservingResponse<SessionConversationSendResponse>(Endpoint::sessionEventSend(),
                                                                               body.toBytes(), token);
    co_return co_await std::move(post);
}

QCoro::Task<PreservedResponse<HeldActionReply>> heldAction(APIClient client, SessionHeldActionRequest body,
                                                           CancellationToken token)
{
    auto post = client.postPreservingResponse<HeldActionReply>(Endpoint::sessionHeldAction(), body.toBytes(), token);
    co_return co_await std::move(post);
}

QCoro::Task<SessionChatAbortRequest::Outcome> stop(APIClient client, SessionConversationTarget target,
                                                   CancellationToken token)
{
    auto post = client.post<StopReply>(Endpoint::sessionChatAbort(), SessionChatAbortRequest::make(target).toBytes(),
                                       token);
    const StopReply reply = co_await std::move(post);
    // The arguments are two optional flags, then two optional texts, in another order than the
    // fields of `StopReply`. A swapped pair would still compile.
    co_return SessionChatAbortRequest::evaluate(reply.ok, reply.stopped, reply.error, reply.message);
}

QCoro::Task<SessionChatActivity> activity(APIClient client, SessionConversationTarget target, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionChatActivity(MachineID(target.machine), CLIKind(target.cli), target.id);
    auto read = client.get<SessionChatActivityResponse>(endpoint, token);
    const SessionChatActivityResponse response = co_await std::move(read);
    co_return response.validated(target);
}

} // namespace tolvane::SessionChatAPI
