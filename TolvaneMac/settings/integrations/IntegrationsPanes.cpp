/*
 * Adds three builders to the window's registry, and each run of one creates a store and the view
 * that shows it. The builders share no store, so the panes have in common only what the app
 * context lends them: the error outbox and, for helper models, the recorder and the clock.
 */
#include "TolvaneMac/settings/integrations/IntegrationsPanes.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/settings/ExternalMCPStore.h"
#include "TolvaneKit/stores/settings/HelperModelsStore.h"
#include "TolvaneKit/stores/settings/HomeInternetStore.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelsSettingsView.h"
#include "TolvaneKit/views/settings/integrations/ExternalMCPSettingsView.h"
#include "TolvaneKit/views/settings/integrations/HomeInternetSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"

namespace tolvane::IntegrationsPanes {

void addPanes(TolvaneMacApp& app, SettingsWindow& settings)
{
    // The builders run after this function has returned and reach the app through this pointer, so
    // the app must outlive them.
    TolvaneMacApp* a = &app;
    settings.panes().add(SettingsPaneRegistry::routeKey(QStringLiteral("models"), QStringLiteral("helper-models")),
                         [a](const SettingsPaneContext&) -> QWidget* {
                             AppContext& context = a->context();
                             // The store and the view receive the same recorder, so what either
                             // records ends up in one place.
                             auto* store = new HelperModelsStore(a->makeClient(), &context.errors(), &context.recorder());
                             return new HelperModelsSettingsView(store, &context.clock(), &context.recorder(), std::nullopt);
                         });
    settings.panes().add(SettingsPaneRegistry::routeKey(QStringLiteral("connections"), QStringLiteral("external-mcps")),
                         [a](const SettingsPaneContext&) -> QWidget* {
                             // The store is made in the same expression as the view and goes only
                             // to it; a second build of the pane shares no state with the first.
                             return new ExternalMCPSettingsView(new ExternalMCPStore(a->makeClient(), &a->context().errors()));
                         });
    settings.panes().add(SettingsPaneRegistry::routeKey(QStringLiteral("connections"), QStringLiteral("home-internet")),
                         [a](const SettingsPaneContext&) -> QWidget* {
                             return new HomeInternetSettingsView(new HomeInternetStore(a->makeClient(), &a->context().errors()));
                         });
}

} // namespace tolvane::IntegrationsPanes
