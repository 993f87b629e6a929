/*
 * Wires the fleet rail of the main window: it builds the widgets top to bottom, makes the session
 * store behind them and joins the two by signals. Rows travel from the store through showRows into
 * the list, which organises them; the filter settings travel through applyFilter into the list and
 * the restore section. Load starts and ends go to a gate whose notice is painted under the search
 * panel, and the tab selection decides the highlighted row and the jump-back chip. Showing the
 * rail starts the store, and hiding it from within the program stops it.
 */
#include "TolvaneMac/sidebar/FleetSidebar.h"

#include "TolvaneKit/stores/instantload/SessionListCache.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/machines/OfflineMachineHides.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/views/machines/MachineReachLines.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/models/header/SessionActionsRequest.h"
#include "TolvaneKit/components/ProgressNotice.h"
#include "TolvaneMac/connection/ServerConnectionLine.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/rail/QuietRefreshDot.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/continuity/ContinuityStatus.h"
#include "TolvaneKit/models/organizer/RailFilterRules.h"
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/sidebar/MacFilterCLIs.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneKit/stores/organizer/SessionJumpBackTracker.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/SessionDrawerHeader.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/rail/controls/RailSidebarControls.h"
#include "TolvaneMac/sidebar/ContinuityRailSection.h"
#include "TolvaneMac/sidebar/FleetSidebarActions.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarNotices.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffTargets.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/networking/continuity/ResumeOnRestartAPI.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneMac/sidebar/FleetSidebarSheets.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "TolvaneMac/sidebar/NewSessionSection.h"
#include "TolvaneMac/sidebar/MacSessionJumpBackChip.h"
#include "TolvaneMac/sidebar/MacSessionTouch.h"
#include "TolvaneMac/sidebar/RailLoadGate.h"
#include "TolvaneMac/update/DesktopUpdateBanner.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Wraps a widget in a box with symmetric margins. The layout reparents the inner widget to the
// box, so the box owns it from here on. The box's name is read from the inner one at this moment,
// so name the inner widget first: "rail-load-notice" gives "rail-load-notice-box".
QWidget* fleetSidebarPadded(QWidget* inner, int horizontal, int vertical, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(inner->objectName() + QStringLiteral("-box"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    layout->setSpacing(0);
    layout->addWidget(inner);
    return box;
}

/// The rail key of the selected tab's session: a local tab names this
/// computer's tmux ("mac"), whose rows the fleet lists under this computer's
/// registry id.
std::optional<QString> fleetSidebarSelectedKey(const std::optional<SelectedTerminal>& selected)
{
    const std::optional<SessionAccessTarget> target = selected ? selected->sessionTarget() : std::nullopt;
    if (!target) return std::nullopt;
    // The key must equal a row's id() exactly, since row() and the list look sessions up by it;
    // its parts are machine, CLI and session id joined by "|". While this computer has no registry
    // id, the target's own id is used instead.
    if (selected->isLocal()) {
        if (const std::optional<MachineID> here = MachineRegistrySnapshot::thisMachineID())
            return here->rawValue + QLatin1Char('|') + target->cli.rawValue + QLatin1Char('|') + target->sessionID;
    }
    return target->id();
}

} // namespace

// The order of construction matters. The store comes first because the actions, sheets, notices
// and top inset take its pointer; the top inset makes the controls whose footer is placed further
// down; and the list and restore section must exist before applyFilter runs. The lambdas hold
// plain pointers to the app, its context and the tabs, so those must outlive the sidebar.
FleetSidebar::FleetSidebar(TolvaneMacApp& app, MainWindowTabState& tabs, QWidget* parent)
    : QWidget(parent), m_app(app), m_tabs(tabs)
{
    setObjectName(QStringLiteral("fleet-sidebar"));
    AppContext& context = app.context();
    // Made before buildActions, which copies this pointer into the touch callback.
    m_touch = new MacSessionTouch([appPtr = &app] { return appPtr->makeClient(); }, &context.clock(), this);
    buildStore();
    buildActions();
    FleetSidebarSheets::Parts sheetParts;
    sheetParts.host = this;
    sheetParts.makeClient = [appPtr = &app] { return appPtr->makeClient(); };
    sheetParts.tmux = &app.store();
    sheetParts.store = m_store;
    MainWindowTabState* sheetTabs = &m_tabs;
    sheetParts.openTab = [sheetTabs](const SelectedTerminal& tab) { sheetTabs->direct().set(tab); };
    m_sheets = new FleetSidebarSheets(std::move(sheetParts), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The update banner: a ready, failing or restarting update, or the last check's result.
    auto* update = new DesktopUpdateBanner(app.desktopUpdate(), std::nullopt, this);
    // Besides returning the inset, this call creates the controls, the New session section and the
    // load notice, which the lines below use.
    layout->addWidget(buildTopInset(update));

    m_notices = new FleetSidebarNotices(app.store(), *m_store, this);
    layout->addWidget(m_notices);
    LiveContinuityStore::Parts continuityParts;
    continuityParts.makeClient = [appPtr = &app] { return appPtr->makeClient(); };
    continuityParts.clock = &context.clock();
    continuityParts.center = &context.restartProgress();
    m_live = new LiveContinuityStore(std::move(continuityParts), this);
    // Two pointers to one object: the list and the row actions take the general store type, while
    // the restore section and the status reading below need the live one.
    m_continuity = m_live;
    m_list = new FleetSidebarList(context, this, m_continuity, [appPtr = &app] { return appPtr->makeClient(); });
    // The stretch of 1 gives the list the spare height; the widgets around it get no stretch.
    layout->addWidget(m_list, 1);
    TelemetryTapTag::set(m_list, QStringLiteral("rail-session-row"), QStringLiteral("row"), QStringLiteral("Session row"));
    // Under the list: the machines that did not answer the last search.
    m_reachLines = new MachineReachLines(&context.clock(), [](const QString& machine) { return MachineDisplayStore::defaultName(machine); },
                                         nullptr, &context.animationGate(), this);
    layout->addWidget(m_reachLines);
    m_restore = new ContinuityRailSection(m_live, context.clock(), this);
    layout->addWidget(m_restore);
    // The rows' update marks and restart lines follow the store's status.
    connect(m_live, &ContinuityStore::changed, m_list, [list = m_list, live = m_live] {
        // Without a status the list gets an empty set, which clears marks left by an earlier one.
        list->setContinuity(live->status() ? live->status()->sessions : QList<ContinuitySessionState>());
    });
    m_emptySpace = new QPushButton(this);
    m_emptySpace->setObjectName(QStringLiteral("rail-empty-space"));
    m_emptySpace->setAccessibleName(QStringLiteral("Empty rail space"));
    m_emptySpace->setFlat(true);
    // No focus on click or Tab, so a click here collapses the fleet without taking the keyboard
    // from the field or session that has it.
    m_emptySpace->setFocusPolicy(Qt::NoFocus);
    m_emptySpace->setFixedHeight(emptySpaceHeight);
    m_emptySpace->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    NotificationHub* hub = &context.notifications();
    connect(m_emptySpace, &QPushButton::clicked, this,
            [hub] { RailFleetDisclosure::notifyCollapse(*hub, RailFleetDisclosure::CollapseTrigger::listBackgroundTapped); });
    layout->addWidget(m_emptySpace);
    TelemetryTapTag::set(m_emptySpace, QStringLiteral("rail-empty-space"), QStringLiteral("button"), QStringLiteral("Empty rail space"));
    layout->addWidget(m_controls->footer());
    connect(m_controls, &RailSidebarControls::settingsRequested, this, &FleetSidebar::settingsRequested);
    FleetSidebarList* rowsList = m_list;
    // The controls pull their rows from the list's projection, so they must be told with
    // rowsChanged after the list has taken new sessions; showRows keeps that order.
    m_controls->setRowsSource([rowsList] { return rowsList->organizer().projection().all; });
    connect(m_controls, &RailSidebarControls::signOutRequested, this, [] { FleetAPI::signOut(); });

    // Overlays: the jump-back chip over the list's foot, the quiet dot beside the brand line.
    m_jumpBack = new MacSessionJumpBackChip(this);
    // In no layout, so placeOverlays must give it a position. It stays hidden until updateJumpBack
    // finds an open session whose row is out of view.
    m_jumpBack->hide();
    // A click reads the selected tab again: no session target, nothing to scroll to.
    connect(m_jumpBack, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QString> key = fleetSidebarSelectedKey(m_tabs.selected())) m_list->scrollToKey(*key);
    });
    m_refreshDot = new QuietRefreshDot(context.clock(), context.platform().reduceMotion->enabled(), this);
    m_refreshDot->setObjectName(QStringLiteral("rail-refresh-dot"));
    connect(context.platform().reduceMotion.get(), &ReduceMotionSetting::changed, this, &FleetSidebar::updateRefreshDot);
    connect(&context.animationGate(), &WorkingAnimationGate::activeChanged, this, &FleetSidebar::updateRefreshDot);

    // The list follows the store, the filter and the window's selection.
    // Once per settled change of rows, entries and pinned order.
    connect(m_store, &FleetSidebarStore::listChanged, this, &FleetSidebar::showRows);
    // The saved copy is organised on the worker that reads it, so its install organises nothing.
    m_store->setSavedListPreparation([list = QPointer<FleetSidebarList>(m_list)] {
        // Set before the read below starts, so that the read finds the preparation in place. The
        // weak pointer covers a list that is already gone: the store then receives an empty
        // function.
        return list ? list->organizer().savedListPreparation() : std::function<void(const SessionListSnapshot&)>();
    });
    // Read while the rest of the window is made; the paint when the rail shows takes it.
    m_store->readSavedListAhead();
    connect(m_store, &FleetSidebarStore::changedRowsChanged, this, [this] { m_list->setChangedRows(m_store->changedRows()); });
    connect(m_store, &FleetSidebarStore::machineReachLinesChanged, this,
            [this] {
                // The lines may bring new buttons or drop old ones, so the Tab order is rebuilt
                // after they are set, not before.
                m_reachLines->setLines(m_store->machineReachLines());
                orderFocusChain(); // the lines' Retry buttons after the filters
            });
    connect(m_store, &FleetSidebarStore::loadingChanged, this, &FleetSidebar::updateGate);
    connect(m_store, &FleetSidebarStore::loadingChanged, this, &FleetSidebar::updateRefreshDot);
    connect(m_store, &FleetSidebarStore::pendingSearchDeleteChanged, this, &FleetSidebar::showDeleteConfirmation);
    connect(m_gate, &RailLoadGate::changed, this, [this] {
        // The failure shown is the gate's notice alone: a quiet success keeps
        // the last failure text in the progress value, which must not show
        // again once the server answers.
        RequestProgress shown = m_gate->progress();
        // Only the local copy is changed; the gate's own progress keeps its text.
        if (!m_gate->notice()) shown.failureMessage.reset();
        m_loadNotice->setNotice(shown, [this] {
            ProgressNotice::Options options;
            options.activeText = QStringLiteral("Refreshing sessions…");
            options.subject = MachineID::server().displayName();
            options.failure = m_gate->notice();
            options.showAfter = noticeDelaySeconds;
            options.showsSeconds = true;
            // A weak pointer, so a Retry click after the store has been destroyed does nothing.
            options.onRetry = [store = QPointer<FleetSidebarStore>(m_store)] {
                if (store) store->reload(false);
            };
            return options;
        }());
    });
    connect(m_reachLines, &MachineReachLines::retryRequested, m_store, [this] { m_store->reload(true); });

    RailFilterSettings* filter = &context.railFilter();
    // The owner's choice to show workers and automation outlives the run.
    filter->setIncludeWorkersAndAutomation(Preferences().boolean(showWorkersKey, false));
    connect(filter, &RailFilterSettings::includeWorkersAndAutomationChanged, this,
            [](bool include) { Preferences().setValue(showWorkersKey, include); });
    connect(filter, &RailFilterSettings::searchChanged, this, [this, hub] {
        // The filter is applied before the collapse is announced, so listeners to the announcement
        // find the list already filtered.
        applyFilter();
        RailFleetDisclosure::notifyCollapse(*hub, RailFleetDisclosure::CollapseTrigger::searchChanged);
    });
    connect(filter, &RailFilterSettings::filterChanged, this, [this, hub] {
        applyFilter();
        RailFleetDisclosure::notifyCollapse(*hub, RailFleetDisclosure::CollapseTrigger::filterChanged);
    });
    connect(filter, &RailFilterSettings::includeWorkersAndAutomationChanged, this, &FleetSidebar::applyFilter);
    applyFilter();

    connect(&m_tabs, &MainWindowTabState::selectedChanged, this, [this] {
        // The list must know the new key first: updateJumpBack asks it whether the selected row is
        // visible, and would otherwise judge the row of the previous tab.
        m_list->setSelectedKey(fleetSidebarSelectedKey(m_tabs.selected()));
        updateJumpBack();
    });
    connect(m_list, &FleetSidebarList::selectedRowVisibleChanged, this, &FleetSidebar::updateJumpBack);
    connect(m_list, &FleetSidebarList::rowOpened, this, [this](const QString& key) {
        // The key is looked up again in the store's current rows; if a reload has dropped the
        // session meanwhile, the click does nothing.
        if (const auto r = row(key)) organizerActions().open(*r);
    });
    FleetSidebarRowActions::Parts rowParts;
    rowParts.host = this;
    rowParts.list = m_list;
    rowParts.context = &context;
    rowParts.continuity = m_continuity;
    // The actions are fetched at the moment of use. Once the sidebar is gone the caller gets a
    // default set, so callbacks in it must be tested before they are called.
    rowParts.actions = [self = QPointer<FleetSidebar>(this)] { return self ? self->organizerActions() : MacOrganizerActions(); };
    rowParts.makeClient = [appPtr = &app] { return appPtr->makeClient(); };
    m_rowActions = new FleetSidebarRowActions(std::move(rowParts), this);
    connect(m_list, &FleetSidebarList::rowMenuRequested, this, [this](const QString& key) {
        RailFleetDisclosure::notifyCollapse(m_app.context().notifications(), RailFleetDisclosure::CollapseTrigger::actionMenuOpened);
        m_rowActions->showCard(key);
    });
    connect(m_list, &FleetSidebarList::rowContextMenuRequested, m_rowActions, &FleetSidebarRowActions::showContextMenu);
    connect(m_store, &FleetSidebarStore::searchErrorsChanged, this,
            [this] { m_list->organizer().setSearchErrors(m_store->searchErrors()); });
    connect(m_store, &FleetSidebarStore::organizationErrorChanged, this,
            [this] { m_list->organizer().setOrganizationError(m_store->organizationError()); });
    connect(&m_list->organizer(), &MacSessionOrganizer::prefetchRequested, this,
            [this](const QList<ContinuityStore::Pair>& pairs) {
                // The task outlasts this signal, so it takes its own copy of the pairs and a weak
                // pointer to the store, which it tests when it runs.
                QPointer<ContinuityStore> store = m_continuity;
                OwnedTask::start(this, QStringLiteral("restart availability prefetch"),
                                 [store, pairs](CancellationToken) -> QCoro::Task<void> {
                                     if (!store) co_return;
                                     auto prefetching = store->prefetchRestartAvailability(pairs);
                                     co_await std::move(prefetching);
                                 });
            });
    connect(m_list, &FleetSidebarList::pinnedOrderChanged, this, [this](const QList<SessionTagIdentity>& order) {
        // The manual order shows only with manual pinning on: a drag turns it on.
        m_app.context().railSort().setPinnedManual(true);
        // The task belongs to the store it calls, and it carries its own copy of the order because
        // the signal's reference ends with the emission.
        OwnedTask::start(m_store, QStringLiteral("pinned order save"),
                         [store = m_store, order](CancellationToken token) { return store->reorderPinned(order, token); });
    });
    // The access buttons of the machine sections' live rows: the sidebar's own
    // view-only and kill callbacks (the kill asks first).
    connect(m_list, &FleetSidebarList::accessViewOnlyRequested, this, [this](const SessionAccessTarget& target) {
        // The callback may be empty, and calling an empty std::function throws, hence the test
        // first.
        if (const MacOrganizerActions actions = organizerActions(); actions.viewOnly) actions.viewOnly(target);
    });
    connect(m_list, &FleetSidebarList::accessKillRequested, this, [this](const SessionAccessTarget& target) {
        if (const MacOrganizerActions actions = organizerActions(); actions.kill) actions.kill(target);
    });
    // A row's "Restart now" (offered only while the continuity store is live).
    connect(m_list, &FleetSidebarList::restartNowRequested, this, [this](const QString& key) {
        // The state is read at the click, not when the button was drawn: a row without a
        // continuity state, or a store that is no longer live, ends the request here. The task
        // then works on its own copy of the state, so a later status cannot change what it
        // restarts.
        const std::optional<ContinuitySessionState> state = m_list->continuityOf(key);
        if (!state || !m_continuity || !m_continuity->isLive()) return;
        QPointer<ContinuityStore> store = m_continuity;
        OwnedTask::start(this, QStringLiteral("rail restart now"),
                         [store, state = *state](CancellationToken) -> QCoro::Task<void> {
                             if (!store) co_return;
                             auto restarting = store->restartNow(state);
                             co_await std::move(restarting);
                         });
    });
    connect(m_list, &FleetSidebarList::resumeRequested, this, [this](const QString& key) {
        if (const auto r = row(key)) organizerActions().open(*r);
    });

    // Notices of other screens.
    // A session header's request: the target, and its menu in the user
    // information ("headerMenu"). A bare target (no user information) opens the
    // sheet all the same; anything else is not a request.
    hub->observe(SessionActionsRequest::notificationName(), this, [this](const QVariant& object, const QVariantMap& info) {
        std::optional<SessionActionsRequest> request = SessionActionsRequest::read(object, info);
        if (!request) return;
        // The target and box are moved out of the request, so it must not be read for them
        // afterwards.
        setActionTarget(std::move(request->target), std::move(request->box), request->anchor);
    });
}

FleetSidebar::~FleetSidebar()
{
    // deleteLater leaves the deletion to the event loop, so a sheet or box whose own handler is
    // still on the stack is not destroyed beneath it.
    if (m_sheet) m_sheet->deleteLater();
    if (m_deleteBox) m_deleteBox->deleteLater();
}

QMessageBox* FleetSidebar::deleteConfirmation() const
{
    return m_deleteBox;
}

SheetWindow* FleetSidebar::presentedSheet() const
{
    return m_sheet;
}

// Makes the store and the load gate that updateGate drives. The store reaches the rest of the
// program only through the callbacks given here. Clients come from a factory instead of one stored
// client, so each use asks the app for its current one.
void FleetSidebar::buildStore()
{
    AppContext& context = m_app.context();
    TolvaneMacApp* app = &m_app;
    MachineRegistryStore* machines = &context.machines();
    FleetSidebarStore::Parts parts;
    parts.makeClient = [app] { return app->makeClient(); };
    parts.clock = &context.clock();
    parts.instantLoad = context.instantLoad();
    parts.titles = &context.sessionTitles();
    parts.notifications = &context.notifications();
    // The machine list is refreshed alongside the session load, as a task of its own; nothing here
    // waits for it, so a slow registry does not hold up the rows through this callback.
    parts.onLoadStarted = [this, machines] {
        OwnedTask::start(this, QStringLiteral("machine list load"),
                         [machines](CancellationToken token) { return machines->refresh(token); });
    };
    // A machine that answered again is no longer hidden from the reach lines.
    parts.onMachinesAnswered = [](const std::optional<QMap<QString, FleetMachineReach>>& machines) {
        Preferences preferences;
        OfflineMachineHides::forgetAnswered(machines, preferences);
    };
    // Reads the registry snapshot on each call, so the store sees the present connections and not
    // those at construction. The set holds raw ids, the form in which machines are keyed in the
    // reach map above.
    parts.disconnectedMachines = [] {
        QSet<QString> out;
        for (const MachineRow& row : MachineRegistrySnapshot::allRows())
            if (MachineRegistrySnapshot::isDisconnected(row.id)) out.insert(row.id.rawValue);
        return out;
    };
    m_store = new FleetSidebarStore(std::move(parts), this);
    RailLoadGate::Options gate;
    gate.budget = searchBudgetSeconds;
    gate.endpoint = QStringLiteral("/api/home/session-search?showWorkersAndAutomation=1&all=1");
    gate.reporter = &context.railErrors();
    gate.makeClient = [app] { return app->makeClient(); };
    m_gate = new RailLoadGate(context.clock(), std::move(gate), this);
}

// Needs m_store and m_touch to be set, since both pointers are copied here. The tmux callbacks
// read the store live, so a resume error or a session that has just started is seen without
// rebuilding the actions.
void FleetSidebar::buildActions()
{
    TmuxStore* tmux = &m_app.store();
    MacSessionTouch* touch = m_touch;
    FleetSidebarActions::Parts parts;
    parts.store = m_store;
    parts.clock = &m_app.context().clock();
    parts.thisComputer = [] { return MachineRegistrySnapshot::thisMachineID(); };
    parts.touch = [touch](const SessionAccessTarget& target) { touch->touch(target); };
    MainWindowTabState* tabs = &m_tabs;
    parts.openExisting = [tabs](const SelectedTerminal& candidate) { return tabs->openExisting(candidate); };
    // Two ways to change the tab are handed over: the routed selection and the direct one. The
    // sheets' openTab and the mode switch use the direct one, so the two are not interchangeable.
    parts.selected = tabs->routed();
    parts.modeSelection = tabs->direct();
    parts.localSessions = [tmux] { return tmux->sessions(); };
    parts.resume = [tmux](QString cli, QString id) { return tmux->resume(std::move(cli), std::move(id)); };
    parts.justStarted = [tmux](const QString& name) { return tmux->justStarted(name); };
    parts.resumeError = [tmux] { return tmux->lastError(); };
    m_actions = new FleetSidebarActions(std::move(parts), this);
}

// Stacks the update banner, brand line, New session, search panel, load notice and connection
// line. It must run after buildStore, because the connection line takes a reference to the store.
QWidget* FleetSidebar::buildTopInset(QWidget* updateBanner)
{
    AppContext& context = m_app.context();
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("rail-top-inset"));
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(updateBanner);
    // Owned by the sidebar and not by the inset: its brand line and search panel go here, but its
    // footer goes to the foot of the rail.
    m_controls = new RailSidebarControls(context, &m_app.accountProfile(), this);
    m_controls->setObjectName(QStringLiteral("rail-sidebar-controls"));
    // The filter's installed CLIs: asked again whenever the ready machines change.
    TolvaneMacApp* app = &m_app;
    m_filterCLIs = new MacFilterCLIs(MacFilterCLIs::clientFetch([app] { return app->makeClient(); }), this);
    RailSidebarControls* controls = m_controls;
    MacFilterCLIs* filterCLIs = m_filterCLIs;
    connect(m_filterCLIs, &MacFilterCLIs::clisChanged, this, [controls, filterCLIs] { controls->setAvailableCLIs(filterCLIs->clis()); });
    MachineRegistryStore* registry = &context.machines();
    // The registry's changed signal also comes for changes that leave the ready machines alone, so
    // the ids are compared with those of the last request. The comparison includes order: [a, b]
    // after [a, b] asks nothing, while [b, a] or [a] asks again.
    const auto refreshFilterCLIs = [this, registry] {
        const QList<MachineRow> ready = registry->readyRows();
        QStringList ids;
        for (const MachineRow& row : ready) ids.append(row.id.rawValue);
        if (ids == m_filterMachineIDs) return;
        m_filterMachineIDs = ids;
        m_filterCLIs->refresh(ready);
    };
    connect(registry, &MachineRegistryStore::changed, this, refreshFilterCLIs);
    // The signal reports only later changes, so machines that are ready already are picked up by
    // this call. With none ready, the id list equals the empty initial one and no request is made.
    refreshFilterCLIs();
    layout->addWidget(m_controls->brand());
    m_newSession = new NewSessionSection(m_app.store(), m_app.ops(), top);
    layout->addWidget(fleetSidebarPadded(m_newSession, 10, 0, top));
    layout->addWidget(fleetSidebarPadded(m_controls->searchPanel(), 10, 0, top));
    m_loadNotice = new ProgressNotice(&context.clock(), top);
    m_loadNotice->setObjectName(QStringLiteral("rail-load-notice"));
    layout->addWidget(fleetSidebarPadded(m_loadNotice, 10, 2, top));
    layout->addWidget(new ServerConnectionLine(*m_store, context.clock(), top));
    return top;
}

// Takes the store's rows, entries and pinned order in one step, so the list never joins new rows
// with old entries. The controls and the chip come after it because both read what the list has
// just organised.
void FleetSidebar::showRows()
{
    // The list organises (a reload that changed a few sessions is patched
    // into what it holds); the filter counts read the list's own join.
    m_list->setSessions(m_store->searchRows(), m_store->organizationEntries(), m_store->pinnedSessionOrder());
    m_controls->rowsChanged();
    updateJumpBack();
}

// Builds the list's filter afresh from the settings, then passes the same settings to the restore
// section. Fields not set here come from the effective filter, so a choice kept only in the list
// would be lost unless it is copied over, as the sort is.
void FleetSidebar::applyFilter()
{
    const RailFilterSettings& settings = m_app.context().railFilter();
    SessionOrganizerFilter filter =
        RailFilterRules::effectiveFilter(settings.filter(), settings.includeWorkersAndAutomation());
    // The archived status selects a different collection; every other status stays within
    // conversations.
    filter.collection = filter.status == SessionOrganizerStatus::archived ? SessionCollection::archived
                                                                          : SessionCollection::conversations;
    filter.query = settings.search();
    filter.scope = FleetSearchScope::all;
    // The list's present sort is carried over, so typing in the search field or changing a filter
    // does not reset it.
    filter.sort = m_list->filter().sort;
    m_list->setFilter(filter);
    m_restore->setIncludeWorkersAndAutomation(settings.includeWorkersAndAutomation());
    // The inclusion is set first, so a section that becomes active already knows which sessions it
    // may show.
    m_restore->setActive(!searchActive());
}

// True as soon as one setting departs from the plain rail. It reads the stored filter, not the
// effective one that applyFilter derives, so the answer follows what the user chose.
bool FleetSidebar::searchActive() const
{
    const RailFilterSettings& settings = m_app.context().railFilter();
    const SessionOrganizerFilter& filter = settings.filter();
    // Spaces alone are no search: "  " trims to nothing and leaves the answer to the tests below.
    if (!settings.search().trimmed().isEmpty()) return true;
    if (filter.status != SessionOrganizerStatus::all) return true;
    if (filter.machine || filter.cli) return true;
    const QList<SessionType> all = SessionTypes::allCases();
    // Compared as sets, so order is irrelevant: with every type chosen this does not count as a
    // filter, while leaving out a single type does.
    if (filter.types != QSet<SessionType>(all.begin(), all.end())) return true;
    return settings.includeWorkersAndAutomation();
}

// Searches the store's rows one by one and returns a copy, which stays valid when a reload
// replaces them. None means that the key is not among the rows now.
std::optional<FleetSearchSession> FleetSidebar::row(const QString& key) const
{
    for (const FleetSearchSession& r : m_store->searchRows())
        if (r.id() == key) return r;
    return std::nullopt;
}

// None has two causes: the tab shows no session, or its session is not among the store's rows. The
// jump-back chip hides in both cases.
std::optional<FleetSearchSession> FleetSidebar::openSession() const
{
    const std::optional<QString> key = fleetSidebarSelectedKey(m_tabs.selected());
    return key ? row(*key) : std::nullopt;
}

// Turns the store's loading state into one begin and one matching end for the gate.
void FleetSidebar::updateGate()
{
    const bool loading = m_store->searchLoading();
    // Acts only on a change of state: a repeated signal with the same state would otherwise begin
    // a load twice or end one that never began.
    if (loading == m_gateLoading) return;
    m_gateLoading = loading;
    if (loading) {
        // Quiet when rows were already shown as the load began; the end is as quiet as its begin.
        m_gateQuiet = m_store->quietRefreshing();
        // The quiet flag is kept for the end of the load, when the store's own may have changed. A
        // first load without rows runs begin(false) and succeed(false); a reload over shown rows
        // runs begin(true) and succeed(true). A failure is passed on without the flag.
        m_gate->begin(m_gateQuiet);
    } else if (const std::exception_ptr& failure = m_store->searchFailureError()) {
        m_gate->fail(failure, MachineID::server().displayName());
    } else {
        m_gate->succeed(m_gateQuiet);
    }
}

// Run whenever the rows, the selection or the selected row's visibility change, and it reads all
// its inputs again each time.
void FleetSidebar::updateJumpBack()
{
    const std::optional<FleetSearchSession> open = openSession();
    const bool visible = m_list->isSelectedRowVisible();
    // The shared tracker is told even when no session is open, so it does not keep the visibility
    // of an earlier one.
    m_app.context().jumpBack().setOpenRowVisible(visible);
    if (open && !visible) {
        m_jumpBack->setSession(open->displayTitle(), open->cli, m_app.context().brandColor(open->cli));
        // Placed after the session is set, because the title changes the size hint, and before
        // showing, so the chip does not appear at its old place. Raising it keeps it above the
        // list, its sibling.
        placeOverlays();
        m_jumpBack->show();
        m_jumpBack->raise();
    } else {
        m_jumpBack->hide();
    }
}

// Positions the two overlays by hand from the current geometry of the list and the brand line, so
// it must run again whenever either moves or the chip's text changes.
void FleetSidebar::placeOverlays()
{
    const QRect list = m_list->geometry();
    // Leaves 24 px of the list's width free, so a long title cannot spill over the rail. For a
    // list 300 px wide at x 0 and a hint of 320 px, the width is 276 and the left edge 149 - 138 =
    // 11, as QRect puts the centre of 0 to 299 at 149.
    const int width = std::min(m_jumpBack->sizeHint().width(), list.width() - 24);
    m_jumpBack->setGeometry(list.center().x() - width / 2, list.bottom() - m_jumpBack->sizeHint().height() - 10, width,
                            m_jumpBack->sizeHint().height());
    const QWidget* brand = m_controls->brand();
    const int side = QuietRefreshDotLook::size;
    // The right edge is in the inset's coordinates, which match the sidebar's across because the
    // rail's layout has no margins; a side margin there would shift the dot. The height is mapped
    // to the sidebar, since the update banner can push the brand line down. With a right edge of
    // 299 and a dot of 8 px, x is 277.
    m_refreshDot->setGeometry(brand->geometry().right() - 14 - side, brand->mapTo(this, QPoint(0, 0)).y() + brand->height() / 2 - side / 2,
                              side, side);
    m_refreshDot->raise();
}

// Takes no arguments and reads every input again, so any signal that touches one of them can be
// connected to it directly.
void FleetSidebar::updateRefreshDot()
{
    AppContext& context = m_app.context();
    m_refreshDot->setReduceMotion(context.platform().reduceMotion->enabled());
    // The dot moves only while the rail is visible, which is why both showEvent and hideEvent end
    // with a call here.
    m_refreshDot->setAnimationActive(context.animationGate().isActive() && isVisible());
    m_refreshDot->setRefreshing(m_store->quietRefreshing());
}

// Gathers the whole chain before changing it: the walk below follows the same focus links that
// setTabOrder rewrites. It runs on each show and when the reach lines change, to take in widgets
// made since.
void FleetSidebar::orderFocusChain()
{
    // Tab walks the rail top to bottom: the brand line and New session, the
    // search field, sort, filters, the notices' buttons, the list, the
    // account footer. Whatever follows in the window's chain (the open
    // session) comes after the footer.
    QList<QWidget*> chain;
    // Tests the Tab bit alone, so widgets that take focus by click only, or not at all, are left
    // out.
    const auto takes = [](const QWidget* w) { return bool(w->focusPolicy() & Qt::TabFocus); };
    const auto take = [&chain, &takes](QWidget* section) {
        if (!section) return;
        // A widget is taken once, at its first place. That lets a caller name a few children first
        // and then pass their parent for the rest.
        if (takes(section) && !chain.contains(section)) chain.append(section);
        // The focus chain is a ring through the whole window, so the walk ends when it returns to
        // the section, and widgets outside the section are passed over.
        for (QWidget* w = section->nextInFocusChain(); w && w != section; w = w->nextInFocusChain())
            if (section->isAncestorOf(w) && takes(w) && !chain.contains(w)) chain.append(w);
    };
    // Found by name because the constructor keeps no pointer to the banner; if none is found, take
    // skips the null.
    take(findChild<QWidget*>(QStringLiteral("desktop-update-banner")));
    take(m_controls->brand());
    take(m_newSession);
    QWidget* panel = m_controls->searchPanel();
    // These go first to fix their order whatever order the panel created them in; taking the panel
    // afterwards adds what is left.
    for (const char* name : {"rail-search-field", "rail-sort-menu", "rail-filters-toggle"})
        take(panel->findChild<QWidget*>(QString::fromLatin1(name)));
    take(panel);
    take(m_loadNotice);
    take(m_notices);
    take(m_list);
    take(m_reachLines);
    take(m_jumpBack);
    take(m_restore);
    take(m_controls->footer());
    // Links neighbours: for A, B, C it sets A to B, then B to C. With fewer than two widgets the
    // loop does not run.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}

// The store may still be running here, since a minimised window does not stop it; the test keeps a
// return to the screen from starting it a second time.
void FleetSidebar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    orderFocusChain();
    // The paint of the saved list, the first load and the 30-second reloads
    // run while the rail is on screen.
    if (!m_store->isRunning()) m_store->start();
    placeOverlays();
    updateRefreshDot();
}

void FleetSidebar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and the
    // reloads go on through it. A hide made by the program stops the store until the next show.
    if (!event->spontaneous()) m_store->stop();
    updateRefreshDot();
}

// The chip and the dot are in no layout, so they would stay at their old places if they were not
// moved here.
void FleetSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

} // namespace tolvane
