#pragma once
// Demo routes of the connectors and of the hosted MCP endpoint (state per
// server, seeded from fixtures/connectors/). Every route needs the sign-in.
//   GET    "/api/home/connections/tools"          the Google tool catalogue with one status per
//                                                 service (Drive: 3 tools, 5 status names; Gmail:
//                                                 3 tools; Calendar: "needs_access" with a reason)
//   GET    "/api/home/mcp/servers"                one enabled server with tools ("files"), one whose
//                                                 last test failed ("tracker"), one disabled ("rack");
//                                                 a later pane that lists MCP servers extends this route
//   GET    "/api/home/mcp/servers/<id>/tools"     "files": top-level "tools"; "tracker": nested
//                                                 "result.tools"; "rack": "ok": false with an error
//   GET    "/api/home/mcp/grants"                 {"ok", "grants", "endpoint"}
//   PUT    "/api/home/mcp/grants/control"         {"id", "enabled", "password"} -> {"ok", "grant", "message"};
//                                                 an empty password: 403
//   DELETE "/api/home/mcp/grants"                 {"id"} -> {"ok", "grant"}
//   GET    "/api/home/mcp/connections"            {"connections", "endpoint"} (apps, a duplicate, a CLI)
//   PUT    "/api/home/mcp/connections/scopes"     {"id", "scopes", "confirm": true} -> {"ok", "connection"}
//   DELETE "/api/home/mcp/connections"            {"id"} -> {"ok"}
// Scripted answers: POST "/api/homesim/connectors/script" {"route": "tools" | "servers" |
// "server-tools" | "grants" | "grant-control" | "grant-revoke" | "connections" | "scopes" |
// "connection-remove", "answer": "404" | "ok-false" (HTTP 200 with "ok": false; the grant and app
// changes are then not made) | "500" | "stall" (never answered) | "wrong-shape" (a JSON array),
// "times": n (default 1; -1: every call)}.

#include "homesim/demo/DraftsDemo.h"

#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

/// Returns the servers answer of "/api/home/mcp/servers" ({"ok", "servers"}),
/// which the settings demo edits when the owner adds, changes or removes one.
std::shared_ptr<QJsonObject> installConnectorsDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
