#pragma once
// The Settings window's errors sheet shows the error inbox over the
// configured server.

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace ErrorInboxSheet {

void install(SettingsWindow& window, TolvaneMacApp& app);

} // namespace ErrorInboxSheet
} // namespace tolvane
