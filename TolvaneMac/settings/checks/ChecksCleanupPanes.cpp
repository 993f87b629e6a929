/*
 * Adds two builders to the window's registry, each wrapping a newly made store in its settings
 * view. The app is read when a builder runs, not at registration.
 */
#include "TolvaneMac/settings/checks/ChecksCleanupPanes.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/settings/CheckAgentsWorkStore.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
#include "TolvaneKit/views/settings/checks/CheckAgentsWorkSettingsView.h"
#include "TolvaneKit/views/settings/cleanup/CleanupRetentionSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"

namespace tolvane::ChecksCleanupPanes {

// `router` is stored by value and handed on without being called here, so the link router need not
// exist yet. By default it is an empty function, which reaches the clean-up view as it is.
void addPanes(TolvaneMacApp& app, SettingsWindow& settings, std::function<TolvaneLinkRouter*()> router)
{
    // Kept by both builders, so the app must outlive the registry's entries.
    TolvaneMacApp* a = &app;
    settings.panes().add(SettingsPaneRegistry::routeKey(QStringLiteral("models"), QStringLiteral("check-agents-work")),
                         [a](const SettingsPaneContext&) -> QWidget* {
                             auto* store = new CheckAgentsWorkStore(a->makeClient(), &a->context().errors());
                             return new CheckAgentsWorkSettingsView(store);
                         });
    // The two parts form the key under which the pane is found, here "sessions/cleanup-retention";
    // changing either part moves the pane to another route.
    settings.panes().add(SettingsPaneRegistry::routeKey(QStringLiteral("sessions"), QStringLiteral("cleanup-retention")),
                         [a, router](const SettingsPaneContext&) -> QWidget* {
                             auto* store = new CleanupRetentionStore(a->makeClient(), &a->context().errors());
                             return new CleanupRetentionSettingsView(store, router);
                         });
}

} // namespace tolvane::ChecksCleanupPanes
