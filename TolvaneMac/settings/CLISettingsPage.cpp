/*
 * Assembles the CLI sign-in page from the application's services and joins the updates parts and
 * the add button to it. The page can stand alone, sit in a scroll area, or sit in a frame with a
 * "Done" button; both wrappers call the same builder. A separate function makes the subscriptions
 * card, which shares no widgets with the page. The services hold plain pointers into the
 * application's context, so the context must outlive what is built here.
 */
#include "TolvaneMac/settings/CLISettingsPage.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneKit/views/cliupdates/CLIUpdatesPageParts.h"
#include "TolvaneKit/views/cliupdates/SubscriptionsCard.h"
#include "TolvaneKit/views/settings/MacCliAutoUpdateSection.h"
#include "TolvaneKit/networking/cli/TolvaneSubscriptionsClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/settings/AddHarnessSheet.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace CLISettingsPage {

CLISignInSettingsView* makeView(TolvaneMacApp& app, QWidget* parent, std::function<void()> openAddHarness)
{
    AppContext& context = app.context();
    CLISignInSettingsView::Services services{{app.makeClient()}};
    services.list.prefetch = &context.settingsStatus();
    services.list.errors = &context.errors();
    services.list.clock = &context.clock();
    services.opener = context.platform().urlOpener.get();
    services.clipboard = context.platform().clipboard.get();
    // The brand function outlives this call, so it captures a pointer to the context. The updates
    // parts get a copy of the same function, taken before the services are moved into the page.
    AppContext* ctx = &context;
    services.brand = [ctx](const CLIKind& kind) { return ctx->brandColor(kind); };
    // The CLI updates card, the update pills and "Settings for all CLIs".
    CLIUpdatesPageParts::Services parts{app.makeClient(), &context.clock(), &context.errors(), services.brand, std::nullopt, {}};
    // "Automatic updates" with the server's schedule and "Run now".
    const APIClient scheduleClient = app.makeClient();
    ErrorOutbox* errors = &context.errors();
    // The section is built only when the updates parts call this with their store, so the client
    // is captured by value and the error outbox by pointer.
    parts.autoUpdateContent = [scheduleClient, errors](CLIUpdatesStore* store) -> QWidget* {
        return new MacCliAutoUpdateSection(store, {scheduleClient, errors, true, std::nullopt, std::nullopt});
    };
    // The steps from here have a fixed order. The updates parts come first because their pill goes
    // into the services, the services are then moved into the page, and the parts can attach only
    // once the page exists.
    auto* updates = new CLIUpdatesPageParts(std::move(parts));
    services.updatePill = updates->updatePill();
    auto* page = new CLISignInSettingsView(std::move(services), std::nullopt, parent);
    // An empty handler is passed on as it is, and the button then presents a sheet of its own.
    page->setSlotContent(CLISignInSettingsView::Slot::addManage, AddHarnessSheet::makeButton(app, page, std::move(openAddHarness)));
    updates->attach(page);
    return page;
}

QWidget* makeScrollingView(TolvaneMacApp& app, std::function<void()> openAddHarness)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cli-settings-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(makeView(app, scroll, std::move(openAddHarness)));
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea turns background filling on for the widget it is given, so this must come after
    // setWidget or it would be undone.
    scroll->widget()->setAutoFillBackground(false);
    return scroll;
}

QWidget* makeFrame(TolvaneMacApp& app)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("cli-settings-sheet"));
    frame->setAccessibleName(QStringLiteral("CLIs"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 8, 8, 12);
    // The page scrolls as a whole (the updates card, the machines' rows, the
    // settings for all CLIs): a sheet is at most two thirds of the screen high.
    auto* scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("cli-settings-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No handler is passed, so in this frame "Add or manage CLIs" opens its own sheet over the
    // current one.
    scroll->setWidget(makeView(app, scroll));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    // The button is not connected here. Whoever presents the frame finds it by the name
    // "sheet-done" and closes the sheet on its click.
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(done, 0, Qt::AlignRight);
    frame->setMinimumSize(720, 560);
    return frame;
}

QWidget* makeSubscriptionsCard(TolvaneMacApp& app)
{
    AppContext& context = app.context();
    SubscriptionsCard::Services services;
    // The client and its URL session are made anew for each card, so two cards share neither.
    services.service = std::make_shared<TolvaneSubscriptionsClient>(app.makeClient(), std::make_shared<URLSession>());
    services.pollIntervalMs = SubscriptionsCardModel::defaultPollIntervalMs;
    services.clock = &context.clock();
    services.opener = context.platform().urlOpener.get();
    services.clipboard = context.platform().clipboard.get();
    return new SubscriptionsCard(std::move(services));
}

} // namespace CLISettingsPage
} // namespace tolvane
