#pragma once
// The demo fleet's session extras: RUDEZ links with their choices (read and
// change), usage figures per demo session, the OpenCode controls of the demo
// OpenCode conversations (title, commands, settings), the server's saved
// sessions per CLI, the recordings list, a folder's git state, the CLI
// settings document, the supervisor's sitrep, fleet CLI update runs (running
// for two status reads, then complete) and two read-only chat transcripts.
// State lives in memory for the life of the server; every route can be
// scripted over with HomeServer::script. The tag and organisation routes
// are the organizer demo's.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// Installs the routes on `server`; `signedIn` wraps a handler so that it
/// answers only a signed-in request.
void installTagsUsageDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

/// The demo OpenCode conversations whose controls are served.
inline constexpr const char* kDemoOpenCodeSessions[] = {"oc-118", "oc-204", "3f6d2c1b-8e4a-4b7d-9c2e-1a5b7d9e0f24",
                                                           "ses_plugin_registry"};
/// The chat-view sessions with a transcript.
inline constexpr const char* kDemoChatSessions[] = {"5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11", "s-api-rate"};

} // namespace tolvane::homesim
