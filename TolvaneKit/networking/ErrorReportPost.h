#pragma once
// The error-report outbox's delivery through an API client: one POST of the
// report's JSON to "/api/app-log".

#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"

#include <functional>

namespace tolvane {

class APIClient;

NativeErrorOutbox::Post makeErrorReportPost(const APIClient& client);
/// The same through a client made by `makeClient` for each report (the
/// server configured when it is sent).
NativeErrorOutbox::Post makeErrorReportPost(std::function<APIClient()> makeClient);

} // namespace tolvane
