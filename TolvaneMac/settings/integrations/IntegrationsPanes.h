#pragma once
// Registers the server-backed panes of helper models and integrations on
// their tabs: "models/helper-models" (the ordered helper model list),
// "connections/external-mcps" (outside MCP servers) and
// "connections/home-internet" (the Tailscale keys). Each pane gets its own
// store, made with a fresh API client and the app's error outbox, and loads
// when shown.

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace IntegrationsPanes {

void addPanes(TolvaneMacApp& app, SettingsWindow& settings);

} // namespace IntegrationsPanes
} // namespace tolvane
