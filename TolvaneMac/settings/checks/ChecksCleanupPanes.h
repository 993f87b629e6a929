#pragma once
// Registers the server-backed settings panes of agent checks on their tab
// ("models/check-agents-work"): each pane gets its own store, made with a
// fresh API client and the app's error outbox, and loads when shown.

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace ChecksCleanupPanes {

void addPanes(TolvaneMacApp& app, SettingsWindow& settings);

} // namespace ChecksCleanupPanes
} // namespace tolvane
