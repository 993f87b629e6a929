#pragma once
// The error-report outbox's delivery through an API client: one POST of the
// report's JSON to "/api/app-log".

#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"

namespace tolvane {

class APIClient;

NativeErrorOutbox::Post makeErrorReportPost(const APIClient& client);

} // namespace tolvane
