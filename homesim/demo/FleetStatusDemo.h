#pragma once
// Demo route of the fleet status report that the status widgets read:
//   GET  "/api/home/dozozaziviz-status"  by the current mode:
//        "report"    the report of the fixture (three sessions need the owner);
//        "pending"   a report of an assistant that has not swept the fleet yet;
//        "404"       no such route on this server;
//        "401"       the sign-in is refused;
//        "500"       a server failure with a message;
//        "malformed" a report of the wrong shape ("counts" a text);
//   POST "/api/homesim/dozozaziviz-status/mode" {"mode": ...}  sets the mode (400 for
//        an unknown one); TOLVANE_HOMESIM_STATUS_MODE gives the first mode ("report"
//        when unset).
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installFleetStatusDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
