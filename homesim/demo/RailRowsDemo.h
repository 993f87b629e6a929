#pragma once
// Demo routes of the session rail's rows and of session continuity: the
// continuity status (the rows' update-pending, queued, kept and reconnecting
// lines, and a scripted restore of one machine that walks its sessions from
// reconnecting to restored or failed), the continuity actions (dismiss,
// retry, restart now, cancel a queued restart, automatic updates) and the
// restore history. The rows themselves join the session search through the
// session-actions demo's extra rows.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// `guard` wraps a handler so that it asks for a signed-in session.
void installRailRowsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
