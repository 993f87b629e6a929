#pragma once
// The demo fleet's session lifecycle: the one-shot agent run (slow, refused
// or timed out when its prompt says "slow", "fail" or "timeout"), touches,
// hand-off jobs that stay pending for a few status reads through both of
// their stages, the CLI lists of every machine (a connected Windows machine
// among them, with a CLI that cannot be launched yet; after a fleet update
// each machine's next list is still pending), tails, kills,
// deletions after a backup and resumes on another machine. Every route can be
// scripted over with HomeServer::script.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// Installs the routes on `server`; `signedIn` wraps a handler so that it
/// answers only a signed-in request. Call after the base fleet routes: the
/// machine list is served again with the demo Windows machine appended.
void installLaunchLifecycleDemo(HomeServer& server,
                                const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

} // namespace tolvane::homesim
