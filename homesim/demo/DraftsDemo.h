#pragma once
// Demo routes of the composer's attachments and draft error reports:
//   POST "/api/home/chat/attachment?machine=&cli=&id=&name=&mime=&kind="
//        stores the raw body and answers {"ok", "attachment", "reference"};
//   POST "/api/app-log" takes an error report {"kind", "build", "detail"} and prints
//        one line of it ("app-log <kind> build=<build> <first detail line>");
//   POST "/api/homesim/drafts/attachment-script" {"failures": n, "status": s, "delayMs": ms}
//        makes the next n uploads answer status s (default 503) and every
//        upload wait delayMs before answering (a slow server).
// The environment variables TOLVANE_HOMESIM_ATTACHMENT_FAILURES and
// TOLVANE_HOMESIM_ATTACHMENT_DELAY_MS give the same settings at start.

#include "homesim/SimResponse.h"

#include <functional>

namespace tolvane::homesim {

class HomeServer;
struct SimRequest;

using DemoHandler = std::function<SimResponse(const SimRequest&)>;
/// Wraps a handler so it answers only signed-in requests.
using DemoSignedIn = std::function<DemoHandler(DemoHandler)>;

void installDraftsDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
