#pragma once
// The panes of the Settings window's tabs that the desktop has today, each
// added to the window's pane registry under its route key:
//   "general/account-devices"  the account box and "Check for Updates…"
//   "general/chat"             "When the AI is working, Send:" and the helper messages choice
//   "general/notifications"    "Show new-session notices on this Mac" and "Notifications…"
//   "models/providers"         the subscriptions card and the OpenCode provider
//   "clis/machines"            "Keep Computer 1 running"
//   "clis/cli-list"            "CLIs…" (the shared sheet of the CLIs)
//   "sessions/after-restart"   the restart settings, the resume list, "Restore history"
// and what SettingsSheetPanes (the window's other sheets and their buttons), WorkspaceSettingsPanes
// (the six Workspace tabs) and AccountProfilePanes ("general/profile" and two Connections panes) add.
// Other features add their own keys the same way (`SettingsWindow::panes()`).

#include <functional>

class QWidget;

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace SettingsWindowPanes {

/// `pagesList` makes the pages list shown in the "Pages" sheet.
void addBuiltIn(SettingsWindow& window, TolvaneMacApp& app, std::function<QWidget*()> pagesList);

/// "general/notifications"'s switch: "Show new-session notices on this Mac",
/// kept under "notifySessionStartsElsewhere" (default on).
QWidget* makeDeviceArrivalsRow();

} // namespace SettingsWindowPanes
} // namespace tolvane
