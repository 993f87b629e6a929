#pragma once
// Demo routes of the kit's fleet store:
//   GET  "/api/home/session-catalog?machine=<id>" one machine's catalog: the
//        live rows of the demo search list on that machine (every row for
//        "server" with its conversations), no saved history;
//   POST "/api/homesim/fleet-store/script" {"catalog": "normal" |
//        "identity-mismatch", "slowMs": n}: from then on every catalog answer
//        names another machine than the one asked ("identity-mismatch"), and
//        every catalog answer waits n ms ("slowMs", 0 for none).
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installFleetStoreDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
