#pragma once
// The demo fleet's CLI prompts and session sign-in states: a choice, a
// multi-choice with a command, a text, a sign-in text and a notice on five
// demo sessions, answered (POST "/api/home/chat/interaction") or dismissed
// (POST "/api/home/chat/interaction/dismiss") with an echoing receipt, after
// which the session shows its next prompt or none; one signed-out session on
// "/api/home/auth/status". Scripted sessions ("sim-…") answer a stale
// snapshot, another session's snapshot, an HTML 500 on the poll, a receipt
// with the wrong request id, status "queued", "ok": false or an HTML 500 on
// the answer. Prompts expire 15 minutes after they are first read.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

void installInteractionDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

} // namespace tolvane::homesim
