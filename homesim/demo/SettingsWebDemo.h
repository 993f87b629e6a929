#pragma once
// The web app's settings pages the desktop shows in its web-backed settings
// sheets, as plain pages (served on both listeners; the desktop loads them
// only over TLS):
//   GET "/settings/connections/tolvane-mcp", "/settings/clis/cli-list",
//       "/settings/connections/password-manager", "/settings/clis/instructions":
//       signed in, a page whose "settings-v2-root" turns "ready" shortly after
//       it loads (with "embedded=1" the web app's chrome is left for the
//       preload to hide); signed out, a redirect to "/login?next=<path>".
//   GET "/login": the sign-in form; it posts to "/api/auth/login" and then
//       goes to "/settings", the web app's own page after a sign-in.
//   GET "/settings": that page.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

struct SimRequest;

/// The four page paths.
inline constexpr const char* kSettingsWebPaths[] = {"/settings/connections/tolvane-mcp", "/settings/clis/cli-list",
                                                    "/settings/connections/password-manager", "/settings/clis/instructions"};

void installSettingsWebDemo(HomeServer& server, std::function<bool(const SimRequest&)> signedIn);

} // namespace tolvane::homesim
