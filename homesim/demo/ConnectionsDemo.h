#pragma once
// Demo routes of the owner's Google connection (state per server, seeded
// from fixtures/connections/google.json). Every home route needs the sign-in.
//   GET    "/api/connections/google"            the connection: client, accounts, cloud, rows
//   GET    "/api/home/connections"              the older shape: {"google", "connections"} only
//   PUT    "/api/connections/google/client"     {"clientId", "clientSecret"} (both non-empty, else
//   PUT    "/api/home/connections/clients/google"  400 with an empty body) -> {"ok", "google"}
//   POST   "/api/connections/google/start"      {"services", "returnTo"} -> {"ok", "authUrl"}: the demo
//                                               sign-in page on this server
//   POST   "/api/connections/google/disconnect" {"email"} -> {"ok"}
//   POST   "/api/connections/google/repair-cloud"  {} -> {"ok", "repaired"} (or "alreadySignedIn")
//   POST   "/api/home/connections/<id>/enabled" {"enabled"} -> {"ok", "connection"}
//   POST   "/api/home/connections/<id>/test"    {} -> {"ok", "checks"}
//   DELETE "/api/home/connections/<id>"         -> {"ok"}
// for the ids "conn-owner", "conn-studio" and "conn-demo" (the account the demo sign-in adds).
// Public: "/demo/google/sign-in?state=…" (a page with Continue and Cancel);
// Continue connects demo@example.com and redirects to
// "tolvane://connections/google/done?ok=1&email=demo@example.com", Cancel to
// "tolvane://connections/google/done?ok=0&reason=access_denied".
// Scripted answers: POST "/api/homesim/connections/script" {"route": "status" |
// "legacy-status" | "client" | "legacy-client" | "start" | "disconnect" |
// "repair" | "enabled" | "test" | "remove", "answer": "404" | "400-empty" |
// "500" | "500-echo" (a 500 whose text repeats the posted client secret) |
// "timeout" (a 504 naming a time-out) | "stall" (no answer) | "vault_locked" |
// "refused" | "refused-bare" | "wrong-type" | "http-auth" (a start address on
// plain http to a non-loopback host), "times": n (default 1; -1: every call)}.
// POST "/api/homesim/connections/fresh" forgets the client, the accounts and the rows.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installConnectionsDemo(HomeServer& server, const DemoSignedIn& signedIn);

/// Servers installed after this start as "/api/homesim/connections/fresh"
/// leaves them (`tolvane-homesim --connections fresh`), or seeded (the default).
void setConnectionsDemoStartsFresh(bool fresh);

/// Servers installed after this start with Google Cloud signed in for the
/// connected account and on the CLI, with a project
/// (fixtures/connections/cloud-signed-in.json; `tolvane-homesim --connections
/// connected`). Off by default: the seed's Cloud then needs a repair.
void setConnectionsDemoCloudSignedIn(bool signedIn);
bool connectionsDemoCloudSignedIn();

} // namespace tolvane::homesim
