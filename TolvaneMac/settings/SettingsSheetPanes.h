#pragma once
// What the Settings window's sheets show and the tab buttons that open them:
//   "clis/machines"               "Machine icons & names…"  machine names (one store per window)
//   "clis/instructions"           "Instructions"            the shared sheet "Instructions"
//   "connections/tolvane-mcp"     "Tolvane MCP"             the shared sheet "Tolvane MCP"
//   "connections/google"          "Google connections"      "Connected apps"
//   "connections/password-manager" "Password manager"       the shared sheet "Password Manager"
// (The Workspace tabs that open the errors, diagnostics and connection
// speed sheets are WorkspaceSettingsPanes'.)
// The add-CLI sheet's "Open CLI Connections on the web" takes the owner to
// the "CLIs" sheet (the native CLIs page, whose "Add or manage CLIs" opens
// the add-CLI sheet again). The connected-apps sheet ends with the link
// "External MCP servers (web)" to the web app's root with "openSettings=mcps".
// Pages that have not landed show one line naming them. Main thread.

#include <QtCore/QUrl>

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace SettingsSheetPanes {

/// The web app's page behind "External MCP servers (web)" for the server at `base`.
QUrl externalMCPsPage(const QUrl& base);
/// Fills `window`'s sheet contents and adds the buttons' panes.
void install(SettingsWindow& window, TolvaneMacApp& app);

} // namespace SettingsSheetPanes
} // namespace tolvane
