#pragma once
// The demo fleet's CLI updates, schedule and subscriptions:
//   GET  "/api/home/harnesses/latest"          newest versions (fixtures/cliupdates/latest.json:
//                                              two CLIs behind on the matrix, one "unknown");
//   POST "/api/home/update", GET "?id="        a fleet update: "{}" updates everything
//                                              ("running" for four reads, the Windows lab's codex
//                                              fails); {"machines","clis"} updates those CLIs
//                                              there ("running" for two reads, then "updated",
//                                              "missing" where not installed, the scripted
//                                              failure with its "detail" and the scripted
//                                              machine error). Updated cells show their new
//                                              version in the sign-in matrix.
//   GET  "/api/home/update/schedule"           the daily update (on/off and hour as saved in
//                                              "/api/cli-settings"), its next run and a last run
//                                              "3 updated, 2 failed" with its operation id;
//   POST "/api/home/update/schedule/run-now"   started, then "reused", then 409;
//   "/api/home/tolvane-subscriptions/status|login|login/<id>|cancel|logout"
//                                              the service's CLI signed in to "openai-codex":
//                                              a login waits two reads, then signs in (a
//                                              scripted machine's first login expires, its
//                                              next fails); another provider is refused
//                                              with an error envelope.

#include "homesim/demo/DraftsDemo.h"

#include <optional>

namespace tolvane::homesim {

void installCLIUpdatesDemo(HomeServer& server, const DemoSignedIn& signedIn);

namespace CLIUpdatesDemo {
/// The version a demo update installed on that machine, if any.
std::optional<QString> installedVersion(const HomeServer& server, const QString& machine, const QString& cli);
/// The saved automatic-update setting ({"enabled","hour"}), shared with the settings document.
void setAutoUpdate(HomeServer& server, const QJsonObject& setting);
} // namespace CLIUpdatesDemo

} // namespace tolvane::homesim
