/*
 * Posts one trigger request and hands the decoded reply to TriggerAcceptance::accept, which also
 * needs the request, so the request is not moved away when it is sent.
 */
#include "TolvaneKit/networking/sessionactions/TriggerCall.h"

#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane::TriggerCall {

QCoro::Task<TriggerResponse> send(APIClient client, TriggerRequest request, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeTrigger();
    QCoro::Task<TriggerResponse> post = client.post<TriggerResponse>(endpoint, request.toJsonBytes(), token);
    TriggerResponse reply = co_await std::move(post);
    co_return TriggerAcceptance::accept(request, std::move(reply));
}

} // namespace tolvane::TriggerCall
