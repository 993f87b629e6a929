/*
 * Reads a session's output tail and kills its process, and returns an answer only after comparing
 * it with the session that was asked for. The public methods are plain functions that copy the
 * client into the coroutines `readTail` and `postKill`, so a started task does not depend on the
 * service object staying alive.
 */
#include "TolvaneKit/networking/sessionlifecycle/SessionAccessService.h"
#include "TolvaneKit/networking/Endpoint.h"

#include "TolvaneKit/models/sessions/SessionKillFailure.h"
#include "TolvaneKit/models/sessions/SessionKillRequest.h"

namespace tolvane {

namespace {

QCoro::Task<SessionTailResponse> readTail(APIClient client, SessionAccessTarget target, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeTail(target.machine, target.cli, target.sessionID);
    QCoro::Task<SessionTailResponse> read = client.get<SessionTailResponse>(endpoint, token);
    SessionTailResponse answer = co_await std::move(read);
    // Machine, CLI and id must all match, so output of another session is not shown under this
    // one.
    const bool same = answer.ok && answer.machine.rawValue == target.machine.rawValue &&
                      answer.cli.rawValue == target.cli.rawValue && answer.id == target.sessionID;
    if (!same)
        throw APIError::decoding(endpoint.path(),
                                 QStringLiteral("tail response identity did not match the requested session"));
    co_return answer;
}

QCoro::Task<SessionKillResponse> postKill(APIClient client, SessionAccessTarget target, CancellationToken token)
{
    // Kept for the whole call, because the same request that is sent is later checked against the
    // answer.
    const SessionKillRequest request = SessionKillRequest::fromTarget(target);
    const Endpoint endpoint = Endpoint::homeKill(); // read by the client after the request
    QCoro::Task<PreservedResponse<SessionKillResponse>> post =
        client.postPreservingResponse<SessionKillResponse>(endpoint, request.toBody(), token);
    PreservedResponse<SessionKillResponse> answer = co_await std::move(post);
    // The refusal test must precede the confirmation test: a refused kill would otherwise surface
    // as a decoding error about missing identity instead of as `SessionKillFailure`.
    SessionKillFailure::throwIfRefused(answer.status, answer.value);
    if (!answer.value.confirms(request))
        throw APIError::decoding(QStringLiteral("/api/home/kill"),
                                 QStringLiteral("kill success omitted identity or preservedHistory=true"));
    co_return std::move(answer.value);
}

} // namespace

QCoro::Task<SessionTailResponse> SessionAccessService::tail(SessionAccessTarget target, CancellationToken token) const
{
    return readTail(m_client, std::move(target), std::move(token));
}

QCoro::Task<SessionKillResponse> SessionAccessService::kill(SessionAccessTarget target, CancellationToken token) const
{
    return postKill(m_client, std::move(target), std::move(token));
}

} // namespace tolvane
