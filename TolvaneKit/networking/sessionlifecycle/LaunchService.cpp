#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"

#include "TolvaneKit/networking/sessionactions/TriggerCall.h"

namespace tolvane {

QCoro::Task<TriggerResponse> LaunchService::trigger(MachineID machine, TriggerRequest::Action action, CLIKind cli,
                                                    std::optional<QString> id, std::optional<QString> dir,
                                                    std::optional<TriggerRequest::Surface> surface,
                                                    CancellationToken token) const
{
    TriggerRequest request{std::move(machine), action, std::move(cli), std::move(id), std::move(dir), surface};
    return TriggerCall::send(m_client, std::move(request), std::move(token));
}

QCoro::Task<TriggerResponse> LaunchService::triggerAt(MachineID location, TriggerRequest::Action action, CLIKind cli,
                                                      std::optional<QString> id, std::optional<QString> dir,
                                                      std::optional<TriggerRequest::Surface> surface,
                                                      CancellationToken token) const
{
    // The location goes out under "machine"; the body is the same as above.
    return trigger(std::move(location), action, std::move(cli), std::move(id), std::move(dir), surface,
                   std::move(token));
}

namespace {

// The client's verbs read their route after the request: each route is kept
// in the calling frame.
QCoro::Task<AgentRunResult> postAgentRun(APIClient client, AgentRunRequest request, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::agentRun();
    QCoro::Task<AgentRunResult> post = client.post<AgentRunResult>(endpoint, request.toJsonBytes(), token);
    co_return co_await std::move(post);
}

QCoro::Task<SessionHandoffResponse> postHandoff(APIClient client, SessionHandoffRequest request,
                                                CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeHandoff();
    QCoro::Task<PreservedResponse<SessionHandoffResponse>> post =
        client.postPreservingResponse<SessionHandoffResponse>(endpoint, request.toJsonBytes(), token);
    PreservedResponse<SessionHandoffResponse> answer = co_await std::move(post);
    co_return SessionHandoffValidation::validated(answer.status, std::move(answer.value), std::nullopt);
}

QCoro::Task<SessionHandoffResponse> readStatus(APIClient client, QString requestID, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeHandoffStatus(requestID);
    QCoro::Task<PreservedResponse<SessionHandoffResponse>> read =
        client.getPreservingResponse<SessionHandoffResponse>(endpoint, token);
    PreservedResponse<SessionHandoffResponse> answer = co_await std::move(read);
    co_return SessionHandoffValidation::validated(answer.status, std::move(answer.value), requestID);
}

} // namespace

QCoro::Task<AgentRunResult> LaunchService::runAgent(AgentRunRequest request, CancellationToken token) const
{
    return postAgentRun(m_client, std::move(request), std::move(token));
}

QCoro::Task<SessionHandoffResponse> LaunchService::handoff(MachineID machine, CLIKind sourceCLI, QString sourceID,
                                                           CLIKind targetCLI, std::optional<QString> requestID,
                                                           CancellationToken token) const
{
    SessionHandoffRequest request(std::move(machine), std::move(sourceCLI), std::move(sourceID), std::move(targetCLI),
                                  std::move(requestID));
    return postHandoff(m_client, std::move(request), std::move(token));
}

QCoro::Task<SessionHandoffResponse> LaunchService::handoffStatus(QString requestID, CancellationToken token) const
{
    return readStatus(m_client, std::move(requestID), std::move(token));
}

} // namespace tolvane
