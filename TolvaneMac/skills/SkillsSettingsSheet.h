#pragma once
// The Skills page as the desktop presents it from Settings: the kit's pane
// over the application's client, settings status cache, error outbox, clock
// and CLI colours, in a 760 x 640 sheet frame "skills-settings-sheet" with
// "Done". `addPane` gives the Settings window's "CLIs › Skills" tab its
// "Skills" button ("settings-skills"), which opens the sheet. Main thread.

class QWidget;

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace SkillsSettingsSheet {

inline constexpr int width = 760;
inline constexpr int height = 640;

/// The pane alone (the Settings window's "Skills" sheet frames it).
QWidget* makeView(TolvaneMacApp& app);
/// The pane in its sheet frame; the frame's "sheet-done" closes the sheet.
QWidget* makeFrame(TolvaneMacApp& app);
/// Adds the "clis/skills" pane to `settings`: the button that opens its "Skills" sheet.
void addPane(TolvaneMacApp& app, SettingsWindow& settings);

} // namespace SkillsSettingsSheet
} // namespace tolvane
