#pragma once
// The demo fleet's supervisor: the tool list with approval cards (a message,
// an end-session request, an already approved hand-off and one finished
// card), the fleet inspection (one machine fails), a session's latest
// activity, the preflight, approval requests that add a card, approve, run,
// deny, clear finished cards, and the persistent watches (a fresh one, a
// stale one with an error, one turned off) that can be turned on, off or
// removed. Fixtures in fixtures/supervisor/. State lives in memory.
//   GET  "/api/home/supervisor/tools"
//   POST "/api/home/supervisor/{inspect,tail,preflight,approval,approve,execute,deny,clear-finished}"
//   GET, POST "/api/home/supervisor/watches"

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

void installSupervisorDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

} // namespace tolvane::homesim
