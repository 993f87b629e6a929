/*
 * Connects the settings window to the pages its sheets show and to the buttons that open them.
 * install runs once per window and registers two kinds of closures: content makers on the sheets
 * object, and pane factories on the registry under their route keys. A click on a pane's button
 * sets a flag or a destination on the sheets object, and the matching content maker supplies the
 * page. The closures keep raw pointers to the application and the window, so both must outlive
 * them, while the sheets object is held through a QPointer where a page calls back into it.
 */
#include "TolvaneMac/settings/SettingsSheetPanes.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/settings/SharedSettingsDestination.h"
#include "TolvaneKit/networking/DeviceIdentity.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/views/harness/AddHarnessView.h"
#include "TolvaneKit/views/settings/SettingsWebViews.h"
#include "TolvaneMac/errorinbox/ErrorInboxSheet.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/machines/MachineViewsEntry.h"
#include "TolvaneMac/settings/AddHarnessSheet.h"
#include "TolvaneMac/settings/CLISettingsPage.h"
#include "TolvaneMac/settings/ConnectedAppsSheet.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::SettingsSheetPanes {

namespace {

/// The connected-apps page with its footer link.
QWidget* connectedAppsContent(TolvaneMacApp& app)
{
    // Made without a parent; it is handed to the page below, which places it as its footer.
    auto* footer = new QPushButton(QStringLiteral("External MCP servers (web)"));
    footer->setObjectName(QStringLiteral("connected-apps-external-mcps"));
    footer->setAccessibleName(footer->text());
    footer->setFlat(true);
    footer->setCursor(Qt::PointingHandCursor);
    URLOpener* opener = app.context().platform().urlOpener.get();
    // The address is worked out when the page is built, so a later change of server shows only
    // after the page is built again.
    const QUrl page = externalMCPsPage(app.makeClient().baseURL());
    QObject::connect(footer, &QPushButton::clicked, footer, [opener, page] {
        // Does nothing when the platform has no opener or the configured server gives no valid
        // address.
        if (opener && page.isValid()) opener->open(page);
    });
    return ConnectedAppsSheet::page(app, footer);
}

} // namespace

// Builds the web page's address from the server's origin alone, dropping any path or query of the
// base. The result is the origin followed by /?openSettings=mcps.
QUrl externalMCPsPage(const QUrl& base)
{
    QUrl page(ServerOrigin::originText(base) + QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("openSettings"), QStringLiteral("mcps"));
    page.setQuery(query);
    return page;
}

// The order matters little among the registrations, since each one only stores a closure, but the
// window's sheets and panes must already exist. Calling it twice on one window would append every
// pane factory again and show each button twice.
void install(SettingsWindow& window, TolvaneMacApp& app)
{
    SettingsWindowSheets& sheets = window.sheets();
    SettingsWindow* w = &window;
    TolvaneMacApp* a = &app;
    // Guards the callbacks given to pages, which may fire after the sheets object is gone.
    QPointer<SettingsWindowSheets> s(&sheets);

    // The machine names store lives as long as the window: what it loaded stays between openings.
    auto* session = new URLSession({}, &window);
    // Created here rather than in the closure below, so that each opening gets a new page over the
    // same store. The window is the parent of both the session and the store and deletes them.
    auto* machineDisplay = new MachineDisplayStore(app.makeClient(), session, app.context().errors(), &window);
    sheets.setContent(SettingsSheet::machineDisplays, [a, machineDisplay] {
        QWidget* page = MachineViewsEntry::machineDisplayPage(*a, machineDisplay);
        // Clears the page's own minimum size, so that the sheet can decide how small it gets.
        page->setMinimumSize(0, 0);
        return page;
    });
    sheets.setContent(SettingsSheet::connectedApps, [a] { return connectedAppsContent(*a); });
    ErrorInboxSheet::install(window, app);
    sheets.setContent(SettingsSheet::addHarness, [a, s]() -> QWidget* {
        // The view reports back through this callback, and the sheets object then decides where to
        // go next; the view needs no knowledge of the settings window.
        return AddHarnessSheet::makeView(*a, [s] {
            if (s) s->routeAddHarnessToConnections();
        });
    });
    // The web-backed pages (Instructions, Tolvane MCP, Password manager): the
    // web module's pane over the configured server; without a display or the
    // module the sheet keeps its one line.
    sheets.setWebContent([a](const SharedSettingsDestination& destination) -> QWidget* {
        SettingsWebViews* views = SettingsWebViews::get();
        if (!views) return nullptr;
        // A fresh client for each pane, so the pane uses the server configured at the time it is
        // opened.
        APIClient client = a->makeClient();
        SettingsWebViews::Services services;
        services.opener = a->context().platform().urlOpener.get();
        services.clock = &a->context().clock();
        // Passed as a function, so the device id is read from the keychain only when the pane asks
        // for it.
        services.deviceId = [] { return DeviceIdentity::id(KeychainStore::application()); };
        // A destination that has no address for this server becomes an empty QUrl, and the pane is
        // still made with it. This line must stay before the client is moved away below.
        const QUrl target = destination.url(client.baseURL()).value_or(QUrl());
        return views->makePane(std::move(client), target, destination.title(), services, nullptr);
    });
    // The command-line tools page opens the add sheet by setting the same kind of flag that
    // flagButton sets, so both routes go through the sheets object.
    sheets.setCLIsContent([a, s] {
        return CLISettingsPage::makeScrollingView(*a, [s] {
            if (s) s->setShown(SettingsSheet::addHarness, true);
        });
    });

    SettingsPaneRegistry& panes = window.panes();
    using Registry = SettingsPaneRegistry;
    // The key must equal SettingsPaneRegistry::routeKey for its tab: section "clis" and tab
    // "machines" give "clis/machines". With a misspelt key the tab would show the fallback text.
    panes.add(QStringLiteral("clis/machines"), [w](const SettingsPaneContext&) {
        // Two identifiers with separate uses: the first marks the setting for highlighting and
        // scrolling, the other is the button's object name.
        return Registry::marked(QStringLiteral("machines.display"),
                                Registry::flagButton(QStringLiteral("Machine icons & names…"), QStringLiteral("settings-machine-displays"), w,
                                                     SettingsSheet::machineDisplays));
    });
    // This pane uses sharedButton because its page is web-backed: the click stores a destination,
    // and the web content maker above turns it into a pane. The machines pane sets a SettingsSheet
    // flag instead.
    panes.add(QStringLiteral("clis/instructions"), [w](const SettingsPaneContext&) {
        return Registry::marked(QStringLiteral("instructions.master-rules"),
                                Registry::sharedButton(QStringLiteral("Instructions"), QStringLiteral("settings-instructions"), w,
                                                       SharedSettingsDestination::instructions()));
    });
    panes.add(QStringLiteral("connections/tolvane-mcp"), [w](const SettingsPaneContext&) {
        return Registry::marked(QStringLiteral("connections.mcp"),
                                Registry::sharedButton(QStringLiteral("Tolvane MCP"), QStringLiteral("settings-tolvane-mcp"), w,
                                                       SharedSettingsDestination::tolvaneMCP()));
    });
    // The button is labelled for Google, but it opens the general connected-apps sheet, whose
    // content is registered above.
    panes.add(QStringLiteral("connections/google"), [w](const SettingsPaneContext&) {
        return Registry::marked(QStringLiteral("connections.google"),
                                Registry::flagButton(QStringLiteral("Google connections"), QStringLiteral("settings-google-connections"), w,
                                                     SettingsSheet::connectedApps));
    });
    panes.add(QStringLiteral("connections/password-manager"), [w](const SettingsPaneContext&) {
        return Registry::marked(QStringLiteral("connections.vault"),
                                Registry::sharedButton(QStringLiteral("Password manager"), QStringLiteral("settings-password-manager"), w,
                                                       SharedSettingsDestination::passwordManager()));
    });
}

} // namespace tolvane::SettingsSheetPanes
