#pragma once
// Demo routes of public share links ("/api/home/sessions/share"): a
// session's links (GET with machine, cli and id), the account's links (GET
// with all=1), create (POST {machine, cli, id, title, expires}), revoke
// (POST {"action": "revoke", "token"}) and revoke all (POST
// {"action": "revokeAll"}). Three demo links exist at start (one active,
// one revoked, one expired). Scripted answers for tests: a session whose id
// is kShareDemoEmptyAnswerID is answered with an empty 200; a revoke of
// kShareDemoFailingToken fails with a 500.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

inline constexpr const char* kShareDemoEmptyAnswerID = "share-empty-answer";
inline constexpr const char* kShareDemoFailingToken = "share-fails-to-revoke";

void installShareLinksDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
