#pragma once
// What the Settings window's two bare diagnostics sheets show: the
// connection speed view over the application's trace ring, and the remote
// connection diagnostics view.

#include "TolvaneKit/stores/diagnostics/ConnectionSpeedRunner.h"

namespace tolvane {

class SettingsWindow;
class TolvaneMacApp;

namespace ConnectionDiagnosticsSheets {

/// The speed test's services from the application: its client, the trace
/// ring, the network path, the clock and the application's version.
ConnectionSpeedRunner::Services speedServices(TolvaneMacApp& app);

/// Gives both sheets their content.
void install(TolvaneMacApp& app, SettingsWindow& window);

} // namespace ConnectionDiagnosticsSheets

} // namespace tolvane
