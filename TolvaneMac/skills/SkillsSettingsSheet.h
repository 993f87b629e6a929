#pragma once
// The Skills page as the desktop presents it from Settings: the kit's pane
// over the application's client, settings status cache, error outbox, clock
// and CLI colours, in a 760 x 640 sheet frame "skills-settings-sheet" with
// "Done". `addButton` puts "Skills" ("settings-skills") into a settings
// window, after "CLIs…" when it has one. Main thread.

class QPushButton;
class QWidget;

namespace tolvane {

class TolvaneMacApp;

namespace SkillsSettingsSheet {

inline constexpr int width = 760;
inline constexpr int height = 640;

/// The pane in its sheet frame; the frame's "sheet-done" closes the sheet.
QWidget* makeFrame(TolvaneMacApp& app);
/// Adds the "Skills" button to `settings`, which opens the sheet over it.
QPushButton* addButton(TolvaneMacApp& app, QWidget& settings);

} // namespace SkillsSettingsSheet
} // namespace tolvane
