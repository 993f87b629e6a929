#pragma once
// Demo routes of the terminals: a session's full terminal text and the
// recorded terminal sessions.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// The file name of the demo recording.
inline constexpr const char* kDemoRecordingFile = "codex-w-2291-20261217-083015.cast";

/// `guard` wraps a handler so that it asks for a signed-in session.
void installTerminalDemo(HomeServer& server,
                         const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
