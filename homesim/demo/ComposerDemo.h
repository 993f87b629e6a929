#pragma once
// Demo route of the composer's slash command catalog:
//   GET "/api/home/commands?cli=&machine=[&id=]" answers the CLI's commands
//   ({"ok", "count", "cli", "machine", "origin", "scannedAt", "commands"}):
//   a scanned list of built-in, user, project and skill commands (some run
//   interactively in the terminal) for every CLI but "openrouter", whose list
//   is empty. A request without cli or machine is refused with 400.
// TOLVANE_HOMESIM_COMMANDS_STATUS (an HTTP status) makes every answer that
// status, and TOLVANE_HOMESIM_COMMANDS_DELAY_MS delays each answer, so the
// app's fallbacks can be seen in a demo run.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installComposerDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
