#pragma once
// The demo fleet's session actions: sessions in every activity state with
// restart and resume-on-restart records, and the routes that start, resume
// and adopt sessions, report restart support and progress, keep the
// resume-on-restart marks and start live tasks. Every route can be scripted
// over with HomeServer::script.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// Installs the routes on `server`; `signedIn` wraps a handler so that it
/// answers only a signed-in request. Call after the base fleet routes: the
/// session search is served again with the demo rows appended.
void installSessionActionsDemo(HomeServer& server,
                               const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

} // namespace tolvane::homesim
