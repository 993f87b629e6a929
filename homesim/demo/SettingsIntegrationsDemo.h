#pragma once
// Demo routes of the helper model list, the external MCP servers' changes and
// the home internet keys (state per server, seeded from
// fixtures/settings-integrations/). Every route needs the sign-in.
//   GET  "/api/home/orchestration-models"   ranked and unranked flash rows, strong rows, three
//                                           hidden models (each reason), add choices by CLI
//   PUT  "/api/home/orchestration-models"   {"cli","id","enabled"} | {"action":"add",...} (409
//                                           {"error"} for a model already listed, 400 for an id
//                                           starting "bad") | {"action":"remove"} |
//                                           {"action":"reorder","order"} | {"lookupModel"} (of
//                                           "lookupChoices"; "" is the automatic best);
//                                           answers the whole new state
//   POST "/api/home/mcp/servers"            {"label","url","authType","header","secret","enabled"}
//                                           adds one (id from the label); "url" not https: 400
//   PUT  "/api/home/mcp/servers/<id>"       updates it; "secret" "" keeps the stored credential
//   DELETE "/api/home/mcp/servers/<id>"     removes it
//   POST "/api/home/mcp/servers/<id>/test"  {"ok", "test": {"toolCount"}} and a fresh "lastTest"
//   GET  "/api/home/tailscale/keys"         both statuses; "?check=1" adds the token's check
//   PUT  "/api/home/tailscale/keys"         {"authKey"?, "apiToken"?} -> {"ok", "authKey", "apiToken"};
//                                           a key "rejected…" is saved and fails its check
//   DELETE "/api/home/tailscale/keys/<authKey|apiToken>"  -> {"ok"} (no statuses: the app reloads)
//   GET  "/api/home/tailscale/keys/search?query=…"  items whose name contains the text
//   POST "/api/home/tailscale/keys/import"  {"itemName","authKeyField"?,"apiTokenField"?} -> state
// Stored credentials are never sent back: answers carry only their last four characters.

#include "homesim/demo/DraftsDemo.h"

#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

/// `mcpServers`: the connectors demo's servers answer, which the MCP writes
/// edit (a server without "label" gets its "name" as one).
void installSettingsIntegrationsDemo(HomeServer& server, const DemoSignedIn& signedIn, std::shared_ptr<QJsonObject> mcpServers);

} // namespace tolvane::homesim
