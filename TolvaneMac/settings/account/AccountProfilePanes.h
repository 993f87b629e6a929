#pragma once
// The Settings window's account panes:
//   "general/profile"  "Profile & avatar" (with "Sign out") above the appearance switch

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace AccountProfilePanes {

void install(SettingsWindow& window, TolvaneMacApp& app);

} // namespace AccountProfilePanes
} // namespace tolvane
