/*
 * Joins a tab's body to a RailHost and hands back the widget to show in its place. windowServices
 * gathers what the window offers, place copies it into the host's session and configures the host,
 * and storeOf later finds the panel's store from the body alone. The helper and warm-up callbacks
 * hold the tab state and the link router through QPointer, so they do nothing once these are gone.
 */
#include "TolvaneMac/sidepanel/MacSidePanel.h"

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/PagesWebViews.h"
#include "TolvaneKit/views/rail/RailHost.h"
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"
#include "TolvaneMac/transcript/SessionFileQuickPreview.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

QWidget* MacSidePanel::place(QWidget* body, const SessionAccessTarget& target, Services services)
{
    RailHost* host = RailHost::find(body);
    if (!host) host = RailHost::wrap(body);
    const SessionConversationTarget conversation{target.machine.rawValue, target.cli.rawValue, target.sessionID};
    RailHostSession session{services.client, RailSessionRef{target.machine.rawValue, target.cli.rawValue, target.sessionID, target.title}};
    session.clock = services.clock;
    session.breadcrumbs = services.breadcrumbs;
    session.urlOpener = services.urlOpener;
    session.onOpenHelper = services.openHelper;
    session.pagesWarmup = services.pagesWarmup;
    // The path callback keeps its own copy of the client, because it runs after services has gone
    // out of scope.
    const APIClient client = services.client;
    // The quick preview over the tab; closing it forgets the path, so the
    // same file opens again.
    URLOpener* opener = services.urlOpener;
    session.onOpenPath = [client, conversation, opener](const QString& path, QWidget* over) {
        auto* preview = new SessionFileQuickPreview(path, conversation, client, over, opener);
        preview->setObjectName(QStringLiteral("rail-file-preview"));
        // Closing a widget only hides it by default; without this attribute each closed preview
        // would stay in memory.
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->open();
    };
    // Has to come before the store and the placement are read; storeOf likewise treats an
    // unconfigured host as having no store.
    host->configure(std::move(session));
    RailStore* store = host->store();
    QWidget* placed = host->placement(body);
    // The tab then still shows its plain body, without a panel.
    if (!placed || !store) return body;
    // The search runs once, so an indicator added to the body later is not connected here. The
    // store is the connection's context object, so the connection ends with it and the lambda
    // cannot run on a deleted store.
    for (ChatActivityIndicator* indicator : body->findChildren<ChatActivityIndicator*>())
        QObject::connect(indicator, &ChatActivityIndicator::helpersRequested, store, [store] {
            store->openSessionSection(RailSessionSection::helpers);
            store->setOpen(true, QStringLiteral("helpers"));
        });
    return placed;
}

MacSidePanel::Services MacSidePanel::windowServices(TolvaneMacApp& app, MainWindowTabState* tabs, TolvaneLinkRouter* router)
{
    Services services{app.makeClient()};
    services.clock = &app.context().clock();
    services.breadcrumbs = MacCrashReporter::applicationLaunchContext();
    services.urlOpener = app.context().platform().urlOpener.get();
    QPointer<MainWindowTabState> state(tabs);
    services.openHelper = [state](const RailHelper& helper) {
        if (!state) return;
        // A helper without a title is named by its id; otherwise the bold marks are removed, so
        // "**Fix tests**" becomes "Fix tests".
        state->setSelected(SelectedTerminal::conversation(
            SessionAccessTarget{MachineID(helper.machine), CLIKind(helper.cli), helper.id,
                                helper.title.isEmpty() ? helper.id : QString(helper.title).remove(QStringLiteral("**"))}));
    };
    // The warm page comes from the web module, loaded here only when the
    // Pages tab shows pages (never at the desktop's start).
    QPointer<TolvaneLinkRouter> links(router);
    if (router)
        services.pagesWarmup = [links] {
            const PagesEnvironment* pages = links ? links->pages() : nullptr;
            if (!pages) return;
            if (PagesWebViews* views = PagesWebViews::get()) views->prepareWarmup(*pages);
        };
    return services;
}

RailStore* MacSidePanel::storeOf(const QWidget* body)
{
    RailHost* host = RailHost::find(body);
    return host && host->isConfigured() ? host->store() : nullptr;
}

} // namespace tolvane
