#pragma once
// The kit's small client of the home server's session calls: start, resume
// or adopt a session, run one prompt on a CLI without a session, and the
// hand-off request and its status reads. A plain value over one APIClient;
// one attempt per call, nothing kept between calls.

#include "TolvaneKit/models/cli/AgentRunRequest.h"
#include "TolvaneKit/models/cli/AgentRunResult.h"
#include "TolvaneKit/models/sessionactions/TriggerResponse.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class LaunchService {
public:
    explicit LaunchService(APIClient client) : m_client(std::move(client)) {}

    const APIClient& client() const { return m_client; }

    /// POST "/api/home/trigger" for `machine`. A refusal (`ok` not true, or a
    /// resume with an id that the answer does not confirm as a fresh live
    /// runtime of exactly that session) throws `APIError::transport`.
    QCoro::Task<TriggerResponse> trigger(MachineID machine, TriggerRequest::Action action, CLIKind cli,
                                         std::optional<QString> id, std::optional<QString> dir,
                                         std::optional<TriggerRequest::Surface> surface,
                                         CancellationToken token = CancellationToken::none()) const;
    /// The same, the machine named as the location the server acts on.
    QCoro::Task<TriggerResponse> triggerAt(MachineID location, TriggerRequest::Action action, CLIKind cli,
                                           std::optional<QString> id, std::optional<QString> dir,
                                           std::optional<TriggerRequest::Surface> surface,
                                           CancellationToken token = CancellationToken::none()) const;

    /// POST "/api/agent/run"; an answer with `ok` false is returned, not thrown.
    QCoro::Task<AgentRunResult> runAgent(AgentRunRequest request,
                                         CancellationToken token = CancellationToken::none()) const;

    /// POST "/api/home/handoff" (always "async": true); the validated answer.
    QCoro::Task<SessionHandoffResponse> handoff(MachineID machine, CLIKind sourceCLI, QString sourceID,
                                                CLIKind targetCLI, std::optional<QString> requestID,
                                                CancellationToken token = CancellationToken::none()) const;
    /// GET "/api/home/handoff/status?requestId="; an answer naming another
    /// request is refused.
    QCoro::Task<SessionHandoffResponse> handoffStatus(QString requestID,
                                                      CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
};

} // namespace tolvane
