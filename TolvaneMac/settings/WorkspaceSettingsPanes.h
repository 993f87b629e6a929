#pragma once
// The six tabs of the Workspace section:
//   "workspace/diagnostics"     "Open Diagnostics" (the remote diagnostics sheet),
//                               "Connection speed…" and the live activity list
//   "workspace/errors"          "Open Errors" (the errors sheet)
//   "workspace/fleet-supervisor" "Open Fleet Supervisor" (the window's supervisor flag)
//   "workspace/pages"           "Open Pages" (the pages sheet)
//   "workspace/recordings"      the recordings pane
//   "workspace/shared-links"    the account's shared links pane

#include <functional>

class QWidget;

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace WorkspaceSettingsPanes {

/// `pagesList` makes the pages list a tab without an action would embed.
void install(SettingsWindow& window, TolvaneMacApp& app, std::function<QWidget*()> pagesList);

} // namespace WorkspaceSettingsPanes
} // namespace tolvane
