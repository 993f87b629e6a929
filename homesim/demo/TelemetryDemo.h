#pragma once
// Demo routes of interaction telemetry:
//   POST "/api/home/telemetry/events" {"events": [...]}  stores the batch and
//        answers {"accepted", "dropped"}: an event already received (same
//        device id and "seq", as when an answer was lost and the batch came
//        again) is dropped. A body without an "events" list is a 400.
//        Scripted answers, each for one POST in turn:
//          "422"        the batch is refused ({"error"} with 422);
//          "503"        the server is unavailable ({"error"} with 503);
//          "no-dropped" a receipt of the wrong shape, {"accepted"} only (the
//                       batch is still stored);
//          "slow"       the normal answer after 500 ms.
//   POST "/api/homesim/telemetry/script" {"answers": [...]}  queues those
//        answers (400 for an unknown one);
//   GET  "/api/homesim/telemetry/received"  {"posts": n, "events": [...]},
//        every event stored, oldest first (the newest 5,000).
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installTelemetryDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
