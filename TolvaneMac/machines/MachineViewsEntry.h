#pragma once
// Where the machine views join the desktop: the Fleet menu's "Machine icons &
// names…" sheet (the page over the application's machine registry, with a
// names-and-icons store of its own), and the Settings window's "Computers"
// entry ("Add a computer"), placed first. Main thread.

class QWidget;

namespace tolvane {

class TolvaneMacApp;

namespace MachineViewsEntry {

/// The frame of the "Machine icons & names" sheet ("machine-display-sheet",
/// with "Done"); a new, parentless widget.
QWidget* machineDisplaySheet(TolvaneMacApp& app);
/// Puts the "Computers" heading and `ComputersListView` first in `settings`
/// (a window whose layout is a column); once.
void addComputersEntry(QWidget& settings, TolvaneMacApp& app);

} // namespace MachineViewsEntry
} // namespace tolvane
