#pragma once
// Demo routes of the desktop's own calls:
//   GET  "/api/cli-settings?platform=mac"  the fleet's CLI settings document (in memory);
//   PUT  "/api/cli-settings"               a flat save (named members, every other text
//                                          member a CLI's arguments) or, with "platform",
//                                          that platform's override ("platformSettings"
//                                          null removes it; {"cliAutoUpdate"} alone saves
//                                          that member); a save answers the document;
//   GET, POST "/api/home/opencode/sessions" the OpenCode conversations (in memory);
//   GET  "/api/home/harnesses/catalog?include=hidden"  the demo catalogue, with its
//                                          revision as ETag and 304 for a matching
//                                          If-None-Match;
//   GET  "/api/home/hosted-provider"       {"provider": "nanogpt"}.
// With them the CLI updates demo (homesim/demo/CLIUpdatesDemo.h): latest versions, fleet update runs,
// the update schedule and the subscription sign-in. The trigger, agent-run, live-task and app-log routes live in the session-actions,
// launch-lifecycle and drafts demos.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installDesktopServicesDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
