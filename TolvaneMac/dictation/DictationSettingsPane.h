#pragma once
// The dictation words pane on Settings › General › Chat.

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace DictationSettingsPane {
/// Registers the pane on the "general/chat" tab, marked "chat.dictation-words".
void addPane(TolvaneMacApp& app, SettingsWindow& settings);
} // namespace DictationSettingsPane

} // namespace tolvane
