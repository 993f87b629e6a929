#pragma once
// The agent-check settings of the demo fleet:
//   GET  "/api/verify/settings"  {"settings": {...}} (the stored settings)
//   PUT  "/api/verify/settings"  stores the body's known keys, answers as GET;
//                                 a body that is not an object is refused (400)
//   GET  "/api/verify/spend"     month-to-date judge and tonight's tuning spend
//   GET  "/api/verify/full-suite" last night's run: 120 passed, 3 failed, with
//                                 triage classes and two failing files
//   GET  "/api/verify/models?role=judge|reviewer|tuning&refresh=0|1" the role's
//                                 catalogue with its pinned ids; an unknown
//                                 role is refused (400)
// Failures of any route are scripted with HomeServer::script.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installChecksCleanupDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
