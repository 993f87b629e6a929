/*
 * Builds the widget that shows a tab, chosen by the type of the tab's payload, and wires it to the
 * app's services. Terminal and conversation bodies are wrapped by headerOver(), which adds the
 * header, the restart strip and whatever the window's slots contribute; view-only tabs and
 * recordings get no header. Requests to switch between conversation and terminal go through
 * selectSurface() and openConversationTerminal(), which change the selection in the tab state
 * instead of swapping widgets here. Text typed for a terminal travels with that request, either as
 * tmux keys or as pending input that remoteSurface() picks up.
 */
#include "TolvaneMac/window/TabSurfaces.h"

#include "TolvaneKit/views/continuity/RestartHeaderStrip.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionAccessService.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/chat/ChatActivityChipStates.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/terminal/AttachEndedNotice.h"
#include "TolvaneMac/terminal/LocalTerminalView.h"
#include "TolvaneMac/terminal/LocalTerminalWorkspace.h"
#include "TolvaneMac/terminal/RecordingPlayer.h"
#include "TolvaneMac/terminal/RecordingPlayerView.h"
#include "TolvaneMac/terminal/RemoteTerminalView.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MacSessionTailView.h"
#include "TolvaneMac/window/TabSurfaceContext.h"
#include "TolvaneMac/window/WindowHost.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// A terminal surface's checks run only while its tab is in front.
template <typename Terminal>
void terminalFollowsTab(Terminal* terminal, TabSurfaceContext* context)
{
    if (!context) return;
    // The signal reports just later changes, so the present value is applied by hand first. The
    // terminal is the receiver, which ends the connection when it is destroyed.
    terminal->setTabActive(context->conversationTabActive());
    QObject::connect(context, &TabSurfaceContext::changed, terminal,
                     [terminal, context] { terminal->setTabActive(context->conversationTabActive()); });
}

} // namespace

TabSurfaces::TabSurfaces(TolvaneMacApp& app, WindowHost& host, const WindowSlots& windowSlots, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_slots(windowSlots)
    , m_client(app.makeClient())
{
}

// Wraps just the conversation here. localSurface() and remoteSurface() have already called
// headerOver(), so wrapping their result again would show two headers.
QWidget* TabSurfaces::build(const SelectedTerminal& tab, TabSurfaceContext* context)
{
    QWidget* body = bodyOf(tab, context);
    // Terminals get their header in their own builders; a conversation gets
    // it here, over whatever surface shows it.
    if (const auto* conversation = std::get_if<ConversationTab>(&tab.payload()))
        return headerOver(tab, conversation->target, body, SessionWorkspaceSurface::conversation);
    return body;
}

// The title book wins over the title stored in the target, which may have been captured when the
// tab was opened.
QString TabSurfaces::headerTitle(const SessionAccessTarget& target) const
{
    if (const std::optional<QString> title = m_app.context().sessionTitles().title(target.id())) return *title;
    return target.title;
}

// Returns a new host widget with the header row on top, the restart strip under it and the body
// filling the rest. The caller's target is kept for the callbacks, while a copy with the current
// title is used for display.
QWidget* TabSurfaces::headerOver(const SelectedTerminal& tab, const SessionAccessTarget& target, QWidget* body,
                                 SessionWorkspaceSurface surface)
{
    auto* host = new QWidget();
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SessionAccessTarget shown = target;
    shown.title = headerTitle(target);
    // A terminal can always go back to its conversation; a conversation offers
    // the terminal when it has one to open.
    bool canSwitch = true;
    if (surface == SessionWorkspaceSurface::conversation) {
        std::optional<LocalSession> match;
        for (const LocalSession& session : m_app.store().sessions())
            if (session.id == target.sessionID && session.cli == target.cli.rawValue) match = session;
        // This is the same lookup that openConversationTerminal() makes, so the switch is offered
        // when a terminal could be opened. It is evaluated once, when the header is built; the
        // click looks again.
        canSwitch = SelectedTerminal::terminalDestination(target, match, MachineRegistrySnapshot::thisMachineID(),
                                                          m_app.context().clock().now())
                        .has_value();
    }
    auto* row = new QWidget(host);
    row->setObjectName(QStringLiteral("session-header-row"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    SessionHeaderBar::Session session{shown, std::nullopt, surface, canSwitch};
    session.breadcrumbs = MacCrashReporter::applicationLaunchContext();
    auto* header = new SessionHeaderBar(m_app.context(), std::move(session), nullptr, row);
    rowLayout->addWidget(header, 1);
    // The lambdas hold their own copy of the target, since they run long after the reference
    // passed to headerOver() may have ended.
    connect(header, &SessionHeaderBar::surfaceSwitchRequested, this,
            [this, target](SessionWorkspaceSurface chosen) { selectSurface(chosen, target); });
    connect(header, &SessionHeaderBar::headerActionChosen, this, [this, target](const SessionActionID& id) {
        if (id.kind() == SessionActionID::Case::chat) selectSurface(SessionWorkspaceSurface::conversation, target);
    });
    // The features' header items, then the menu offers they made.
    SessionHeaderMenuContext menu;
    // The place carries pointers to the local menu and to the row's layout. An item fills the menu
    // during its call, as the history item does with hasHistory, and must not keep the menu
    // pointer, which dangles once headerOver() returns.
    const SessionHeaderPlace place{shown, surface, header, rowLayout, &menu};
    for (const SessionHeaderItem& item : m_slots.headerItems) item(place);
    // This has to come before the side areas run: an area may return a wrapper around the body,
    // and the cast would then no longer find the conversation view.
    if (auto* view = qobject_cast<MacSessionConversationView*>(body)) joinConversationHeader(header, view, menu);
    // Handed over after the slot items and the conversation have made their entries; anything they
    // set later would not be in this menu.
    header->setMenuContext(menu);
    layout->addWidget(row);
    // The session's restart: its step and percent while it runs, how it ended badly after.
    auto* strip = new RestartHeaderStrip(m_app.context().restartProgress(), target.machine.rawValue, target.cli.rawValue,
                                         target.sessionID, shown.title, host);
    SessionTitleBook* titles = &m_app.context().sessionTitles();
    const QString rowID = target.id();
    // Looks the row up afresh on each change. A missing row, or a row without a restart, gives an
    // empty status, so an earlier one does not linger in the strip.
    const auto serverStatus = [strip, titles, rowID] {
        const std::optional<FleetSearchSession> latest = titles->row(rowID);
        strip->setServerStatus(latest ? latest->restart : std::nullopt);
    };
    connect(titles, &SessionTitleBook::rowsChanged, strip, serverStatus);
    // rowsChanged tells just of later changes, so the status already known is read once now.
    serverStatus();
    layout->addWidget(strip);
    const SessionBodyPlace bodyPlace{tab, shown, surface};
    // Each area receives what the one before returned, so two areas A and B give B(A(body)). An
    // area that adds nothing returns the body unchanged, and the last result is what goes into the
    // layout.
    for (const SessionSideArea& area : m_slots.sideAreas) body = area(bodyPlace, body);
    body->setParent(host);
    layout->addWidget(body, 1);
    return host;
}

// Connects header and conversation both ways: the surface's present helper traffic setting goes
// into the menu, and later choices in the header go back to the surface. The caller passes the
// menu on to the header afterwards, so the entries have to be made here.
void TabSurfaces::joinConversationHeader(SessionHeaderBar* header, MacSessionConversationView* view,
                                         SessionHeaderMenuContext& menu)
{
    SessionConversationSurface* surface = view->surface();
    view->dock()->followRestart(&m_app.context().restartProgress());
    menu.canSelectMessages = true;
    menu.showHelperTraffic = surface->showHelperTraffic();
    connect(header, &SessionHeaderBar::helperTrafficChanged, surface, &SessionConversationSurface::setShowHelperTraffic);
    connect(header, &SessionHeaderBar::headerActionChosen, surface, [surface](const SessionActionID& id) {
        switch (id.kind()) {
        case SessionActionID::Case::selectMessages: surface->setSelectionMode(true); break;
        // The header wrote "chat.showToolSteps": the chips follow now.
        case SessionActionID::Case::showToolSteps: surface->chipStates()->reloadSetting(); break;
        // Other actions have their own listeners on the same signal; chat, for one, is handled in
        // headerOver().
        default: break;
        }
    });
}

QWidget* TabSurfaces::localSurface(const SelectedTerminal& tab, const LocalSession& tabSession, TabSurfaceContext* tabContext)
{
    TmuxStore* store = &m_app.store();
    // The tab's copy may be older than the tmux list, so a listed session of the same name
    // replaces it. If the list has none, the terminal is built from the tab's copy.
    LocalSession session = tabSession;
    for (const LocalSession& listed : store->sessions())
        if (listed.name == tabSession.name) {
            session = listed;
            break;
        }
    // Captures nothing, so the title handler below can keep a copy of it. A session without a
    // title shows its tmux name instead.
    const auto targetOf = [](const LocalSession& s) {
        return SessionAccessTarget{MachineID::mac(), CLIKind(s.cli), s.id, s.title.value_or(s.name)};
    };
    AppContext& context = m_app.context();
    LocalTerminalWorkspace::Services services;
    // The terminal gets a pointer to the client owned by this object, not a client of its own;
    // remoteSurface() does the same.
    services.client = &m_client;
    services.clock = &context.clock();
    services.errors = &context.errors();
    services.picker = context.platform().filePicker.get();
    services.urlOpener = context.platform().urlOpener.get();
    services.clipboard = context.platform().clipboard.get();
    auto* workspace = new LocalTerminalWorkspace(session, services);
    terminalFollowsTab(workspace, tabContext);
    const QString name = session.name;
    // The two callbacks below are plain function members, not Qt connections, so nothing removes
    // them when this object is destroyed. The guarded pointer makes them do nothing from then on.
    QPointer<TabSurfaces> self(this);
    workspace->onUnexpectedExit = [self, store, name](std::optional<int> code) {
        if (self) AttachEndedNotice::record(*store, name, code);
    };
    // The workspace may have no terminal view, and then there is no clipboard callback to set.
    if (LocalTerminalView* view = workspace->terminalView())
        view->terminal()->onClipboardError = [self](const QString& message) {
            if (self) self->showClipboardError(message);
        };
    QWidget* surface = headerOver(tab, targetOf(session), workspace, SessionWorkspaceSurface::terminal);
    surface->setObjectName(QStringLiteral("local-surface"));
    // A new title of the session in the tmux list reaches the header without
    // a new terminal.
    auto* header = surface->findChild<SessionHeaderBar*>();
    // The session is found again by its name, and its title goes through headerTitle(), so the
    // title book keeps its priority on updates too. If the name has left the list, the header
    // keeps its last title.
    connect(store, &TmuxStore::sessionsChanged, header, [this, store, header, name, targetOf] {
        for (const LocalSession& listed : store->sessions())
            if (listed.name == name) {
                header->setTitle(headerTitle(targetOf(listed)));
                return;
            }
    });
    return surface;
}

QWidget* TabSurfaces::remoteSurface(const SelectedTerminal& tab, const RemoteTarget& target, TabSurfaceContext* tabContext)
{
    AppContext& context = m_app.context();
    RemoteTerminalView::Services services;
    services.client = &m_client;
    services.clock = &context.clock();
    services.recorder = &context.recorder();
    services.errors = &context.errors();
    services.picker = context.platform().filePicker.get();
    services.urlOpener = context.platform().urlOpener.get();
    services.clipboard = context.platform().clipboard.get();
    MainWindowTabState* tabs = &m_host.tabs();
    std::optional<QString> initialInput;
    // Input waiting for another terminal is left alone: just text whose destination is this
    // target's id is handed to the view.
    if (const auto& pending = tabs->pendingTerminalInput(); pending && pending->destinationID == target.id())
        initialInput = pending->text;
    auto* view = new RemoteTerminalView(target, services, initialInput);
    terminalFollowsTab(view, tabContext);
    // The pending input is cleared when the view reports it as sent, not when it is read. A view
    // that goes away before that leaves the text in the tab state for the next one.
    connect(view, &RemoteTerminalView::initialInputSent, this, [tabs] { tabs->setPendingTerminalInput(std::nullopt); });
    connect(view, &RemoteTerminalView::clipboardError, this, &TabSurfaces::showClipboardError);
    QWidget* surface = headerOver(tab, SessionAccessTarget{target.machine, target.cli, target.sessionID, target.title},
                                  view, SessionWorkspaceSurface::terminal);
    surface->setObjectName(QStringLiteral("remote-surface"));
    return surface;
}

// Fills three sets of services, for the conversation surface, its composer dock and the composer,
// largely with pointers to the same objects of the app. A service added to one set does not reach
// the others by itself.
QWidget* TabSurfaces::conversationSurface(const SessionAccessTarget& target, TabSurfaceContext* context)
{
    AppContext& app = m_app.context();
    SessionConversationSurface::Services services;
    services.clock = &app.clock();
    services.urlOpener = app.platform().urlOpener.get();
    services.linkRouter = m_host.linkRouter();
    services.gate = &app.animationGate();
    services.clipboard = app.platform().clipboard.get();
    services.profile = &m_app.accountProfile();
    services.reports = &app.errors();
    services.filePicker = app.platform().filePicker.get();
    services.askRecords = &app.askCardRecords();
    MacSessionConversationComposerDock::Services dock;
    dock.clock = &app.clock();
    dock.gate = &app.animationGate();
    dock.errors = &app.errors();
    dock.picker = app.platform().filePicker.get();
    dock.reduceMotion = app.platform().reduceMotion.get();
    const TolvaneMacApp* application = &m_app;
    // A function instead of a camera, so one is made when the dock calls it and not when the tab
    // is built.
    dock.camera = [application] { return application->makeCamera(); };
    dock.dictationWords = &app.dictationWords();
    dock.dictationDrivers = app.platform().dictationDrivers;
    dock.recorder = &app.recorder();
    dock.urlOpener = app.platform().urlOpener.get();
    dock.clipboard = app.platform().clipboard.get();
    dock.askRecords = &app.askCardRecords();
    dock.notifications = &app.notifications();
    MacComposerServices composer;
    composer.clock = &app.clock();
    composer.gate = &app.animationGate();
    composer.profile = &m_app.accountProfile();
    composer.recorder = &app.recorder();
    auto* view = new MacSessionConversationView(target, m_app.makeClient(), context, services, dock, composer);
    // Signing out closes the microphone of every chat.
    connect(&m_app, &TolvaneMacApp::signedOutChanged, view, [view](bool signedOut) {
        if (signedOut) view->stopDictation();
    });
    // Queued: opening the terminal may replace this very tab, and its
    // surface must not be deleted under the key press or click that asked.
    connect(view, &MacSessionConversationView::terminalInput, this,
            [this, target](const QString& text) { openConversationTerminal(target, text); }, Qt::QueuedConnection);
    connect(view, &MacSessionConversationView::openTerminalRequested, this,
            [this, target] { openConversationTerminal(target, std::nullopt); }, Qt::QueuedConnection);
    return view;
}

// Tries the payload types in turn. Each branch returns, so a new payload type needs its own branch
// above the recording code at the end.
QWidget* TabSurfaces::bodyOf(const SelectedTerminal& tab, TabSurfaceContext* context)
{
    if (const auto* local = std::get_if<LocalSession>(&tab.payload())) return localSurface(tab, *local, context);
    if (const auto* remote = std::get_if<RemoteTarget>(&tab.payload())) return remoteSurface(tab, *remote, context);
    if (const auto* conversation = std::get_if<ConversationTab>(&tab.payload()))
        return conversationSurface(conversation->target, context);
    if (const auto* viewOnly = std::get_if<ViewOnlyTab>(&tab.payload())) {
        AppContext& app = m_app.context();
        MacSessionTailView::Services tail;
        tail.clock = &app.clock();
        tail.clipboard = app.platform().clipboard.get();
        tail.machineName = viewOnly->target.machine.rawValue;
        // The machine's raw id, set above, stays as the name when the registry has no row for it
        // or the row's name is empty.
        if (const auto row = app.machines().row(viewOnly->target.machine); row && !row->name.isEmpty())
            tail.machineName = row->name;
        tail.cliName = viewOnly->target.cli.displayName(app.catalog().catalog());
        MainWindowTabState* tabs = &m_host.tabs();
        // The view closes itself through this callback, which clears the window's selection.
        return new MacSessionTailView(viewOnly->target, SessionAccessService(m_app.makeClient()),
                                      [tabs] { tabs->setSelected(std::nullopt); }, std::move(tail));
    }
    // Whatever is left is taken to be a recording; std::get throws std::bad_variant_access for
    // another type.
    const Recording recording = std::get<Recording>(tab.payload());
    auto* surface = new QWidget();
    surface->setObjectName(QStringLiteral("recording-surface"));
    // The surface is the player's parent, so the player is deleted along with the tab's widget.
    auto* player = new RecordingPlayer(recording, &m_app.context().clock(), {}, surface);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RecordingPlayerView(player, &m_app.context().clock(), surface));
    return surface;
}

// The two directions differ: a conversation can be selected straight from the target, while a
// terminal first has to be looked up and may not exist.
void TabSurfaces::selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target)
{
    if (surface == SessionWorkspaceSurface::terminal) {
        openConversationTerminal(target, std::nullopt);
        return;
    }
    m_host.tabs().setSelected(SelectedTerminal::conversation(target));
}

// Finds the terminal of a conversation and selects it, delivering the input on the way if there is
// any. With the input "/help", a local session gets it as tmux keys before its tab is selected,
// while another destination gets it as pending input under its id. Without input, the tab is just
// selected.
void TabSurfaces::openConversationTerminal(const SessionAccessTarget& target, std::optional<QString> input)
{
    std::optional<LocalSession> match;
    for (const LocalSession& session : m_app.store().sessions())
        if (session.id == target.sessionID && session.cli == target.cli.rawValue) {
            match = session;
            break;
        }
    MainWindowTabState* tabs = &m_host.tabs();
    const std::optional<SelectedTerminal> destination = SelectedTerminal::terminalDestination(
        target, match, MachineRegistrySnapshot::thisMachineID(), m_app.context().clock().now());
    if (!destination) {
        tabs->showNotice(QStringLiteral("Terminal unavailable"), QStringLiteral("This session has no terminal surface to open."));
        return;
    }
    if (input && destination->isLocal()) {
        const QString name = std::get<LocalSession>(destination->payload()).name;
        const SelectedTerminal tab = *destination;
        QPointer<TabSurfaces> self(this);
        // Not tied to the tab: the keys are delivered even when the owner moves on.
        OwnedTask::start(qApp, QStringLiteral("slash command delivery"),
                         [self, tabs, name, tab, text = *input](CancellationToken) -> QCoro::Task<void> {
                             auto sending = TmuxStore::sendKeys(text, name);
                             const std::optional<QString> failure = co_await std::move(sending);
                             // After the wait this object may be gone. The check comes before the
                             // first use of the tab state, so the keys are still delivered but
                             // nothing is shown or selected.
                             if (!self) co_return;
                             if (failure) {
                                 Log::failure(QStringLiteral("slash command not delivered to ") + name + QStringLiteral(": ") + *failure);
                                 tabs->showNotice(QStringLiteral("Command not delivered"), *failure);
                                 co_return;
                             }
                             // Reached just after a successful delivery. On a failure the notice
                             // appears over the present tab and the selection stays.
                             tabs->setSelected(tab);
                         });
        return;
    }
    // Has to be set before the selection changes: remoteSurface() reads the pending input while it
    // builds the view, and would miss text stored afterwards.
    if (input) tabs->setPendingTerminalInput(MacPendingTerminalInput{destination->id(), *input});
    tabs->setSelected(*destination);
}

// Shared by the local terminal's callback and the remote view's signal, so both kinds of terminal
// report a failure the same way, in the log and as a notice.
void TabSurfaces::showClipboardError(const QString& message)
{
    Log::failure(QStringLiteral("terminal clipboard failed: ") + message);
    m_host.tabs().showNotice(QStringLiteral("Clipboard"), message);
}

} // namespace tolvane
