#pragma once
// The Settings window's account panes:
//   "general/profile"          "Profile & avatar" (with "Sign out") above the appearance switch
//   "connections/xcode-cloud"  the Xcode Cloud catalogue, its setup steps and the workflow fill
//   "connections/other-apps"   the apps connected to the hosted MCP endpoint and their permissions

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace AccountProfilePanes {

void install(SettingsWindow& window, TolvaneMacApp& app);

} // namespace AccountProfilePanes
} // namespace tolvane
