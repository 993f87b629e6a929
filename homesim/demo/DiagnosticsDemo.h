#pragma once
// Demo routes of the connection diagnostics: the trace upload (stores and
// counts batches, queues delivery into a named session), the speed test's
// ping and payload, the server's remote connection evidence (GET reads it,
// POST tests again: one machine's listener unreachable, one catalog stale),
// and the terminals the speed test opens: a token per terminal path and the
// ttyd socket ("/t/ws" for the home server, "/t/home/<machine>/ws" for the
// others) that checks the token and answers with a canned first frame.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// The size of the demo terminal's first frame (the replay on attach).
inline constexpr qint64 kDemoTerminalFirstFrameBytes = 2048;

void installDiagnosticsDemo(HomeServer& server,
                            const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
