#pragma once
// The demo fleet's CLI sign-in: the machines x CLIs matrix
// ("/api/home/harnesses?progress=1[&refresh=1]"; a refresh stays running for
// a few reads, its cells "checking") and the sign-in routes
// ("/api/home/cli-sign-in/status|start|submit|cancel|forget-long-lived"),
// scripted per CLI and machine from fixtures/cli-sign-in/fleet.json: a
// device-code flow finishes by itself after two status reads, a link wait
// after two, a pasted code, final address or API key on submit. Submitting
// "wrong" is refused without "startAgain", "expired" with it; a target may
// answer its start with a page that is not JSON or with 503. A finished
// sign-in shows as signed in in the matrix. State is kept per server in
// memory; every route can be scripted over with HomeServer::script.

#include "homesim/HomeServer.h"

#include <QtCore/QJsonObject>

#include <functional>

namespace tolvane::homesim {

/// `decorateMatrix`, when given, adds to every matrix answer (the CLI
/// management demo's CLIs and installable cells).
void installCLISignInDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn,
                          std::function<void(QJsonObject&)> decorateMatrix = {});

inline constexpr const char* kCLISignInMatrixPath = "/api/home/harnesses";
inline constexpr const char* kCLISignInStatusPath = "/api/home/cli-sign-in/status";
inline constexpr const char* kCLISignInStartPath = "/api/home/cli-sign-in/start";
inline constexpr const char* kCLISignInSubmitPath = "/api/home/cli-sign-in/submit";
inline constexpr const char* kCLISignInCancelPath = "/api/home/cli-sign-in/cancel";
inline constexpr const char* kCLISignInForgetPath = "/api/home/cli-sign-in/forget-long-lived";

} // namespace tolvane::homesim
