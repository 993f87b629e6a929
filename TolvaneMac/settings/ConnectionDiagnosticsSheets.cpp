/*
 * Registers content makers for two sheets of the settings window. The speed view gets a bundle of
 * services drawn from the application, while the remote diagnostics view needs none.
 */
#include "TolvaneMac/settings/ConnectionDiagnosticsSheets.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/diagnostics/ConnectionNetworkMonitor.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/MacConnectionSpeedView.h"
#include "TolvaneMac/settings/MacRemoteConnectionDiagnosticsView.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"

namespace tolvane::ConnectionDiagnosticsSheets {

ConnectionSpeedRunner::Services speedServices(TolvaneMacApp& app)
{
    AppContext& context = app.context();
    TolvaneMacApp* a = &app;
    ConnectionNetworkMonitor* network = &context.connectionNetwork();
    ConnectionSpeedRunner::Services services;
    // The client and the network state are given as functions, so each call makes a new client and
    // reads the path as it is then. Both capture pointers, so the application must outlive the
    // services.
    services.makeClient = [a] { return a->makeClient(); };
    services.ring = context.traceRing();
    services.network = [network] { return network->snapshot(); };
    services.clock = &context.clock();
    services.appVersion = AppVersionIdentity::current().display();
    // The speed test's terminals are not the owner's: they record no interaction telemetry.
    services.telemetry = nullptr;
    return services;
}

void install(TolvaneMacApp& app, SettingsWindow& window)
{
    TolvaneMacApp* a = &app;
    // The services are gathered inside the maker, so each view it builds starts with its own set.
    window.sheets().setContent(SettingsSheet::connectionSpeed, [a]() -> QWidget* { return new MacConnectionSpeedView(speedServices(*a)); });
    window.sheets().setContent(SettingsSheet::remoteDiagnostics, []() -> QWidget* { return new MacRemoteConnectionDiagnosticsView(); });
}

} // namespace tolvane::ConnectionDiagnosticsSheets
