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
// The clean-up of finished helpers over a demo registry
// (fixtures/checks-cleanup/cleanup-registry.json: eligible, kept, live,
// ambiguous and legacy helpers, three of them in the review queue):
//   GET/PUT "/api/home/cleanup-policy"   the policy; a save keeps automatic
//                                         clean-up off until a first clean-up
//                                         has been approved
//   POST "/api/home/agents/cleanup-preview" the registry with its digest
//   POST "/api/home/agents/keep"          pins a helper
//   POST "/api/home/delete-saved"         without "stopFirst": deletes one
//                                         helper's saved conversation and
//                                         answers its "backup" (refused for a
//                                         live helper or an unsupported CLI);
//                                         the rail's body goes on to the
//                                         lifecycle demo's handler
//   POST "/api/home/supervisor/orchestration-cleanup-apply" checks the digest
//                                         (409 when the registry changed),
//                                         deletes the chosen eligible helpers
//                                         and answers a receipt
// Failures of any route are scripted with HomeServer::script.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installChecksCleanupDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
