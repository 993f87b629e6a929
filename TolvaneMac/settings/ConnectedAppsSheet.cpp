#include "TolvaneMac/settings/ConnectedAppsSheet.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/views/connections/ConnectionsSettingsView.h"
#include "TolvaneKit/views/connections/GoogleSignIn.h"
#include "TolvaneMac/app/TolvaneMacApp.h"

namespace tolvane::ConnectedAppsSheet {

QWidget* page(TolvaneMacApp& app, QWidget* footer)
{
    AppContext& context = app.context();
    ConnectionsSettingsView::Services services;
    services.errors = &context.errors();
    services.webAuth = GoogleSignIn::lazyWindow();
    services.clipboard = context.platform().clipboard.get();
    services.opener = context.platform().urlOpener.get();
    // The Google Cloud status is stamped on the system clock, as the connections
    // store stamps its own readings: the newer of the two must be found on one clock.
    services.clock = nullptr;
    services.notifications = &context.notifications();
    return new ConnectionsSettingsView(app.makeClient(), services, footer);
}

} // namespace tolvane::ConnectedAppsSheet
