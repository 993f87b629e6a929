#pragma once
// The Settings window's "Connected apps" sheet: the kit's connected apps page
// over a client of the configured server, with the host's footer below it.

class QWidget;

namespace tolvane {

class TolvaneMacApp;

namespace ConnectedAppsSheet {

/// The page, its last element `footer`.
QWidget* page(TolvaneMacApp& app, QWidget* footer);

} // namespace ConnectedAppsSheet
} // namespace tolvane
