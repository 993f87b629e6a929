#pragma once
// The demo server's CLI rescan: starting a fleet update makes the server read
// every machine's installed CLIs again, so the next CLI list of each machine
// answers "pending" once. Kept on the server object, so each server has its own.

#include "homesim/HomeServer.h"

namespace tolvane::homesim::CLIRescan {

/// Every machine's next CLI list read is pending.
void markAll(HomeServer& server);
/// Whether this read of `machine`'s list is the pending one (at most once per mark).
bool takePending(HomeServer& server, const QString& machine);

} // namespace tolvane::homesim::CLIRescan
