#pragma once
// Where the machine views join the desktop: the Fleet menu's "Machine icons &
// names…" sheet (the page over the application's machine registry, with a
// names-and-icons store of its own), and the Settings window's "Computers"
// list ("Add a computer") at the top of "CLIs › Machines". Main thread.

class QWidget;

namespace tolvane {

class MachineDisplayStore;
class SettingsWindow;
class TolvaneMacApp;

namespace MachineViewsEntry {

/// The frame of the "Machine icons & names" sheet ("machine-display-sheet",
/// with "Done"); a new, parentless widget.
QWidget* machineDisplaySheet(TolvaneMacApp& app);
/// The page alone, scrolling, over `store` (the Settings window keeps one
/// store for its sheet, so what it loaded stays between openings).
QWidget* machineDisplayPage(TolvaneMacApp& app, MachineDisplayStore* store);
/// Adds the "Computers" heading and `ComputersListView` to the "clis/machines"
/// pane of `settings` (before the panes added after it).
void addComputersEntry(SettingsWindow& settings, TolvaneMacApp& app);

} // namespace MachineViewsEntry
} // namespace tolvane
