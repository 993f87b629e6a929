#pragma once
// Registers the server-backed settings panes of agent checks and helper
// clean-up on their tabs ("models/check-agents-work",
// "sessions/cleanup-retention"): each pane gets its own store, made with a
// fresh API client and the app's error outbox, and loads when shown. The
// clean-up pane's Open parent asks `router` for the window's link router.

#include <functional>

namespace tolvane {

class SettingsWindow;
class TolvaneLinkRouter;
class TolvaneMacApp;

namespace ChecksCleanupPanes {

void addPanes(TolvaneMacApp& app, SettingsWindow& settings, std::function<TolvaneLinkRouter*()> router = {});

} // namespace ChecksCleanupPanes
} // namespace tolvane
