#pragma once
// Demo routes of the alert checks (state per server, built from
// fixtures/alert-checks/alerts.json): 120 checked alerts, newest first, of
// every grade, pending, failed and skipped, one with a cut conversation, and
// one malformed element (no "id") on the first page.
//   GET  "/api/home/notify/audit?limit=&cursor=&verdict="  a page of `limit`
//        (1 to 200) alerts after the cursor ("o/<offset>"), only those graded
//        `verdict` when one is given; counts over every alert;
//   GET  "/api/home/notify/audit/<id>"   {"ok", "item"};
//   POST ".../<id>/recheck"  {} only: the check goes back to "pending" and is
//        graded again on the second read of the alert after it;
//   POST ".../<id>/feedback" {"verdict", "note"?}: becomes the owner's answer.
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installAlertChecksDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
