#pragma once
// The application log route: POST "/api/app-log" takes one JSON report object
// and answers {"ok": true}; a body that is not a JSON object gets 400. The
// server's request log keeps every report for inspection.

#include "homesim/HomeServer.h"

namespace tolvane::homesim {

void installAppLogDemo(HomeServer& server);

} // namespace tolvane::homesim
