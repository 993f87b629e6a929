#pragma once
// Demo routes of the account profile (AccountProfileDemo.h) and of provider
// sign-in callbacks: POST "/api/home/auth/callback" answers {"ok": true} for
// a body with the four texts "machine", "cli", "id" and "callbackUrl" and 400
// otherwise.

#include "homesim/HomeServer.h"
#include "homesim/demo/AccountProfileDemo.h"

#include <functional>
#include <memory>

namespace tolvane::homesim {

/// Installs the routes over a state that lives as long as the server.
std::shared_ptr<AccountProfileDemoState> installAttachPartsDemo(
    HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
