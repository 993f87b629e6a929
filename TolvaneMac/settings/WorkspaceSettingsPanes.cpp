/*
 * Gives the window's pane registry one builder for each Workspace tab, keyed by its route.
 * Registering creates no widget: the tab, its API client and its buttons are made inside the
 * builder when it runs. The diagnostics, errors and pages tabs get an action that sets a sheet
 * flag on the window, and the fleet supervisor tab sets a flag on the window's `FleetOps` instead.
 * Recordings and shared links get no such action and work on a client of their own.
 */
#include "TolvaneMac/settings/WorkspaceSettingsPanes.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/views/errorinbox/ErrorInboxView.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceDiagnosticsTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceErrorsTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceFleetSupervisorTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspacePagesTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceRecordingsTab.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceSharedLinksTab.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowSheets.h"

#include <QtCore/QPointer>

namespace tolvane::WorkspaceSettingsPanes {

namespace {

// The returned action may be kept longer than the window: it holds a guarded pointer and does
// nothing once the window is gone.
std::function<void()> workspaceSheetOpener(SettingsWindow* window, SettingsSheet sheet)
{
    QPointer<SettingsWindow> owner(window);
    return [owner, sheet] {
        if (owner) owner->sheets().setShown(sheet, true);
    };
}

} // namespace

void install(SettingsWindow& window, TolvaneMacApp& app, std::function<QWidget*()> pagesList)
{
    SettingsPaneRegistry& panes = window.panes();
    // The builders keep these raw pointers after `install` returns, so the window and the app must
    // still exist whenever a builder runs.
    SettingsWindow* w = &window;
    TolvaneMacApp* a = &app;
    using Registry = SettingsPaneRegistry;

    panes.add(QStringLiteral("workspace/diagnostics"), [w, a](const SettingsPaneContext&) {
        // Made inside the builder because a widget has one parent: each built tab needs a button
        // of its own.
        QWidget* speed = Registry::flagButton(QStringLiteral("Connection speed…"), QStringLiteral("settings-connection-speed"), w,
                                              SettingsSheet::connectionSpeed);
        return Registry::marked(QStringLiteral("workspace.diagnostics"),
                                new WorkspaceDiagnosticsTab(&a->context().recorder(),
                                                            workspaceSheetOpener(w, SettingsSheet::remoteDiagnostics), {speed}));
    });
    // The desktop always passes the actions, so these show their Open buttons.
    panes.add(QStringLiteral("workspace/errors"), [w, a](const SettingsPaneContext&) {
        // Without its action the tab shows the inbox itself; the desktop always passes the action.
        std::function<QWidget*()> inbox = [a]() -> QWidget* { return new ErrorInboxView(a->context(), a->makeClient()); };
        return Registry::marked(QStringLiteral("workspace.errors"),
                                new WorkspaceErrorsTab(workspaceSheetOpener(w, SettingsSheet::errors), std::move(inbox)));
    });
    panes.add(QStringLiteral("workspace/fleet-supervisor"), [w](const SettingsPaneContext&) {
        // Looked up when the pane is built and then held unguarded by the action, so the
        // `FleetOps` must outlive the tab.
        FleetOps* ops = &w->ops();
        return Registry::marked(QStringLiteral("workspace.fleet-supervisor"),
                                new WorkspaceFleetSupervisorTab([ops] { ops->setShowSupervisor(true); }));
    });
    // `pagesList` is captured by value because the parameter ends with `install`. The builder
    // passes on a copy, so it can run again with the factory intact.
    panes.add(QStringLiteral("workspace/pages"), [w, pagesList](const SettingsPaneContext&) {
        return Registry::marked(QStringLiteral("workspace.pages"),
                                new WorkspacePagesTab(workspaceSheetOpener(w, SettingsSheet::pages), pagesList));
    });
    panes.add(QStringLiteral("workspace/recordings"), [a](const SettingsPaneContext&) {
        // Each build makes a new client, while the error outbox and the clock are the app's shared
        // ones and are lent by address.
        return Registry::marked(QStringLiteral("workspace.recordings"),
                                new WorkspaceRecordingsTab(a->makeClient(), &a->context().errors(), &a->context().clock()));
    });
    panes.add(QStringLiteral("workspace/shared-links"), [a](const SettingsPaneContext&) {
        return Registry::marked(QStringLiteral("workspace.shared-links"),
                                new WorkspaceSharedLinksTab(a->makeClient(), &a->context().errors(), EndpointContract::origins().newApp));
    });
}

} // namespace tolvane::WorkspaceSettingsPanes
