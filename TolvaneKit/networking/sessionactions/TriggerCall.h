#pragma once
// The one way the kit sends a trigger request: POST "/api/home/trigger" and
// apply the acceptance rule to the reply.

#include "TolvaneKit/models/sessionactions/TriggerResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane::TriggerCall {

/// The accepted reply. A refusal throws `APIError::transport` with its text;
/// client errors (status, sign-out, a reply that does not decode) propagate
/// unchanged, and then no identity check runs.
QCoro::Task<TriggerResponse> send(APIClient client, TriggerRequest request,
                                  CancellationToken token = CancellationToken::none());

} // namespace tolvane::TriggerCall
