#pragma once
// Demo routes of the session rail's rows: the continuity status that gives
// demo rows their update-pending, queued, kept and reconnecting lines. The
// rows themselves (restarting, hand-off history, attached) join the session
// search through the session-actions demo's extra rows.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// `guard` wraps a handler so that it asks for a signed-in session.
void installRailRowsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
