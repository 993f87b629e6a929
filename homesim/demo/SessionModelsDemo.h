#pragma once
// The demo fleet's model catalogues: the model catalogue of every demo session
// (built from its CLI's template in fixtures/session-models/catalogs.json,
// with per-session changes), switch jobs that the status route moves one step
// per read (queued -> switching -> confirmed; some models fail, wait in the
// CLI's own prompt, or never settle), effort changes, favourites per CLI,
// effort levels per CLI and model, the hosted model catalogues of the
// new-session chooser ("/api/home/harnesses/<source>-models") and the Junie
// model list. One session refuses switches as "session_working", one cannot
// switch at all. State lives in memory for the life of the server.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// Installs the routes on `server`; `signedIn` wraps a handler so that it
/// answers only a signed-in request (tests may pass the identity).
void installSessionModelsDemo(HomeServer& server,
                              const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

/// A generated hosted catalogue of `count` models (the benchmark's and the
/// tests' large list), as the catalogue route answers it.
QJsonObject demoHostedCatalog(int count);

} // namespace tolvane::homesim
