#include "TolvaneMac/settings/checks/ChecksCleanupPanes.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/settings/CheckAgentsWorkStore.h"
#include "TolvaneKit/views/settings/checks/CheckAgentsWorkSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"

namespace tolvane::ChecksCleanupPanes {

void addPanes(TolvaneMacApp& app, SettingsWindow& settings)
{
    TolvaneMacApp* a = &app;
    settings.panes().add(SettingsPaneRegistry::routeKey(QStringLiteral("models"), QStringLiteral("check-agents-work")),
                         [a](const SettingsPaneContext&) -> QWidget* {
                             auto* store = new CheckAgentsWorkStore(a->makeClient(), &a->context().errors());
                             return new CheckAgentsWorkSettingsView(store);
                         });
}

} // namespace tolvane::ChecksCleanupPanes
