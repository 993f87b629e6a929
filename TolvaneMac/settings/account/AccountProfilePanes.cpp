/*
 * Registers the builders of three account panes, which create their views and stores only when
 * run. The profile page stacks two views over the window's one profile store, so both work on the
 * same data. The other two panes each make a new store around a fresh client and take the
 * clipboard from the app's platform services.
 */
#include "TolvaneMac/settings/account/AccountProfilePanes.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/views/account/AppearanceSettingsView.h"
#include "TolvaneKit/views/account/ProfileSettingsView.h"
#include "TolvaneKit/stores/connectors/MCPAppConnectionsStore.h"
#include "TolvaneKit/stores/settings/XcodeCloudStore.h"
#include "TolvaneKit/views/settings/integrations/OtherAppsSettingsView.h"
#include "TolvaneKit/views/settings/integrations/XcodeCloudSettingsView.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane::AccountProfilePanes {

void install(SettingsWindow& window, TolvaneMacApp& app)
{
    // Captured by the builders in place of the parameters, so both objects must outlive the
    // registered panes.
    SettingsWindow* w = &window;
    TolvaneMacApp* a = &app;
    window.panes().add(QStringLiteral("general/profile"), [w, a](const SettingsPaneContext&) -> QWidget* {
        // The profile store can be missing. The check sits inside the builder, so a later build
        // tries again; until then the pane yields null rather than a page that would pass a null
        // store to its views.
        if (!w->profile()) return nullptr;
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("settings-profile-page"));
        page->setMaximumWidth(460);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(20);
        ProfileSettingsView::Options options;
        options.store = w->profile();
        // The clock and the file picker are borrowed from the app context. `get()` leaves the
        // picker with its owner, so the view must not outlast it.
        options.clock = &a->context().clock();
        options.filePicker = a->context().platform().filePicker.get();
        options.onSignOut = [] { FleetAPI::signOut(); };
        options.showsSignOut = true;
        column->addWidget(SettingsPaneRegistry::marked(QStringLiteral("profile.name"), new ProfileSettingsView(options)));
        column->addWidget(SettingsPaneRegistry::marked(QStringLiteral("appearance.theme"),
                                                       new AppearanceSettingsView(w->profile(), false)));
        return page;
    });
    window.panes().add(QStringLiteral("connections/xcode-cloud"), [a](const SettingsPaneContext&) -> QWidget* {
        AppContext& context = a->context();
        // Created on each build, so a rebuilt pane starts with a new store instead of the state of
        // the previous one.
        auto* store = new XcodeCloudStore(a->makeClient(), &context.errors(), &context.clock());
        return new XcodeCloudSettingsView(store, context.platform().clipboard.get());
    });
    window.panes().add(QStringLiteral("connections/other-apps"), [a](const SettingsPaneContext&) -> QWidget* {
        AppContext& context = a->context();
        return new OtherAppsSettingsView(new MCPAppConnectionsStore(a->makeClient(), &context.errors()),
                                         context.platform().clipboard.get());
    });
}

} // namespace tolvane::AccountProfilePanes
