#pragma once
// Demo routes of the application shell: the signed-in owner's account profile.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

/// The account of the demo owner's profile.
inline constexpr const char* kDemoAccount = "owner";

/// `guard` wraps a handler so that it asks for a signed-in session.
void installAppShellDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
