#pragma once
// The demo fleet's machine views (state per server): the machine list (the
// fleet's machines plus fixtures/machines/extra-machines.json: an offline
// Linux machine, a Windows one whose helper needs an update and the Windows
// lab the launch demo serves), adding a computer and removing,
// disconnecting, reconnecting and repairing machines.
//   GET    "/api/home/machines", "/api/home/health"    the lists as they stand
//   POST   "/api/home/machines/setup-ticket" {"name"}  {"ok","ticket","shortCode","addUrl"}
//   POST   "/api/home/machines/setup-ticket-qr" {"ticket","kind","name"}  an SVG document
//   POST   "/api/home/machines/setup-ticket-status" {"shortCode"}  "waiting", "provisioning",
//          then "done" from the third read; a computer named "Expired…" answers "expired"
//   GET    "/api/home/machines/<key>/sessions"          {"ok","sessions"} (the search's rows of it)
//   DELETE "/api/home/machines/<key>"                   {"ok","pcCleaned","tailscaleFollowUp"?}
//   POST   "/api/home/machines/<key>/connection" {"connected"}  {"ok","machine"}
//   POST   "/api/home/machines/<key>/reconnect" {"check"?}  "restarting" for the fixture's
//          count of checks, then "online"
//   POST   "/api/home/machines/repair-helper?machine=<key>"  {"ok","health":{"ok"}}
//   POST   "/api/home/machines/rescan-clis" {"machine"}  {"ok","found"}
//   GET/PUT "/api/home/machine-display"                 {"ok","machines":{key:{"name","icon"}}}
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::homesim {

void installMachineViewsDemo(HomeServer& server, const DemoSignedIn& signedIn);

/// The helper problem the server reports for a machine ("listener_update_needed"), if any.
std::optional<QString> machineViewsHelperReason(const HomeServer& server, const QString& machine);

} // namespace tolvane::homesim
