/*
 * Joins one session's live state to the header shell and its title sheet, and carries presses back
 * out. The constructor finds the conversation store, builds the model store, the sheet and the
 * shell, then subscribes to the app's title, rail, restart and animation sources, whose signals
 * make it recompute the parts that depend on them. `status` decides what activity is shown, and
 * the shell, the sheet and the menu all draw on it. Menu choices return through `run`, which
 * handles some itself and then signals the chosen id to the outside.
 */
#include "TolvaneMac/header/SessionHeaderBar.h"

#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneKit/models/chat/SessionChatAbortRequest.h"
#include "TolvaneKit/models/chat/SessionChatStopWindow.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/components/PopupPlacement.h"
#include "TolvaneKit/models/header/SessionActionsRequest.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/stores/header/SessionRailToggleSlot.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/views/computer/ComputerView.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"
#include "TolvaneKit/views/header/SessionTitleSheet.h"
#include "TolvaneKit/views/header/WindowSceneActivity.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtCore/QPointer>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>
#include <QtGui/QShowEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tolvane {

namespace {

// Reads a start time given either as seconds since 1970 or as ISO date text. For example
// "1700000000.5" becomes 1700000000500 ms in UTC. Missing, empty or unreadable text gives no date,
// so the sheet gets none rather than a wrong one.
std::optional<QDateTime> headerBarCreated(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    bool number = false;
    const double seconds = text->toDouble(&number);
    if (number) {
        if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e11) return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), QTimeZone::utc());
    }
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

// The segment describes where a press leads, not what is on screen: the terminal gets the "chat"
// segment. Its id comes back in `modePressed`, so the ids here and the comparison there must stay
// the same.
SessionPillSegment headerBarMode(SessionWorkspaceSurface surface)
{
    if (surface == SessionWorkspaceSurface::terminal)
        return {QStringLiteral("chat"), QStringLiteral("bubble.left"), QStringLiteral("Switch to Chat")};
    return {QStringLiteral("terminal"), QStringLiteral("apple.terminal"), QStringLiteral("Switch to Terminal")};
}

} // namespace

SessionHeaderBar::SessionHeaderBar(AppContext& context, Session session, SceneActivitySource* scene, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_session(std::move(session))
    , m_scene(scene ? scene : new WindowSceneActivity(this, this))
{
    setObjectName(QStringLiteral("session-header-bar"));
    {
        const SessionAccessTarget& t = m_session.target;
        SessionConversationWorkspaceRegistry* registry =
            m_session.registry ? m_session.registry : &SessionConversationWorkspaceRegistry::shared();
        // The cast gives null when the registry returns a store of another type, so later uses of
        // `m_store` test it first.
        m_store = std::dynamic_pointer_cast<SessionConversationStore>(
            registry->store(m_context.api(), SessionConversationTarget{t.machine.rawValue, t.cli.rawValue, t.sessionID}));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const CLIKind cli = m_session.target.cli;
    const QColor brand = m_context.brandColor(cli);
    const SessionAccessTarget target = m_session.target;
    // One model store per header: its label is published, the sheet's picker drives it.
    m_models = new SessionModelStore(SessionModelStore::Loaders::live(m_context.api()), &m_context.clock(),
                                     SessionModelStore::defaultPollIntervalMs, SessionModelStore::defaultPollAttempts, this);
    connect(m_models, &SessionModelStore::labelChanged, this, [this] {
        const QString label = m_models->currentLabel().value_or(QString());
        // A missing label counts as an empty one, and listeners hear only of a label that differs
        // from the last one published.
        if (label == m_modelLabel) return;
        m_modelLabel = label;
        Q_EMIT modelLabelChanged(label);
    });
    SessionTitleSheet::Services services{m_context.api(), m_scene, &m_context.clock(),
                                         m_context.platform().clipboard.get(), m_models, {}};
    // The sheet keeps this callback, so it holds a guarded pointer and does nothing once the
    // header is gone.
    QPointer<SessionHeaderBar> self(this);
    services.openComputer = [self] {
        if (self) self->openComputer();
    };
    // `titleInfo` asks `status`, which reads `m_store`, so the store lookup has to come before
    // this. The sheet in turn has to exist before the shell, whose content takes it.
    m_sheet = new SessionTitleSheet(
        titleInfo(), SessionConversationTarget{target.machine.rawValue, target.cli.rawValue, target.sessionID},
        services, [cli, brand](double side) -> QWidget* { return new CLIIconBadge(cli, side, brand); });

    SessionHeaderShell::Content content;
    content.title = m_session.target.title;
    content.subtitle = subtitle();
    content.status = status();
    content.leftLabel = QStringLiteral("Hide sessions");
    if (m_session.canSwitchSurface) content.mode = headerBarMode(m_session.surface);
    content.hasMoreAction = true;
    content.logo = new CLIIconBadge(cli, SessionHeaderTitleButton::logoSide, brand);
    content.titleSheet = m_sheet;
    content.clock = &m_context.clock();
    m_shell = new SessionHeaderShell(std::move(content), this);
    layout->addWidget(m_shell);

    connect(m_shell, &SessionHeaderShell::leftPressed, this, &SessionHeaderBar::pressRail);
    connect(m_shell, &SessionHeaderShell::modePressed, this, [this](const QString& id) {
        Q_EMIT surfaceSwitchRequested(id == QLatin1String("chat") ? SessionWorkspaceSurface::conversation
                                                                  : SessionWorkspaceSurface::terminal);
    });
    connect(m_shell, &SessionHeaderShell::moreRequested, this, &SessionHeaderBar::requestActions);
    connect(m_shell, &SessionHeaderShell::titleSheetDismissed, this, [this] {
        // The flag tells a dismissal made by `openComputer` from an ordinary one. The zero timer
        // lets the dismissal finish before the next sheet opens.
        if (!m_pendingComputer) return;
        m_pendingComputer = false;
        QTimer::singleShot(0, this, &SessionHeaderBar::showComputer);
    });
    connect(&m_context.railToggle(), &SessionRailToggleSlot::changed, this, [this] { refreshLeft(); });
    connect(&m_context.sessionTitles(), &SessionTitleBook::restartingIDsChanged, this,
            [this] { refreshRestarting(); });
    connect(&m_context.restartProgress(), &RestartProgressCenter::changed, this, [this] { refreshRestarting(); });
    // A title row feeds the sheet's details, the status and the restart dimming, so a change of
    // rows refreshes them all.
    connect(&m_context.sessionTitles(), &SessionTitleBook::rowsChanged, this, [this] {
        refreshTitle();
        refreshStatus();
        refreshRestarting();
    });
    if (m_store)
        connect(m_store.get(), &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            // The other fields do not show in the bar. The menu reads the events and the working
            // flag afresh when it is requested.
            if (field == SessionConversationStore::Field::activityStatus) refreshStatus();
        });
    WorkingAnimationGate* gate = &m_context.animationGate();
    ReduceMotionSetting* reduce = m_context.platform().reduceMotion.get();
    // Animation needs an active gate and reduced motion turned off; a platform without that
    // setting counts as off. Both signals run the same check, since either side can change alone.
    const auto applyMotion = [this, gate, reduce] {
        m_shell->setAnimating(gate->isActive() && !(reduce && reduce->enabled()));
    };
    connect(gate, &WorkingAnimationGate::activeChanged, this, applyMotion);
    if (reduce) connect(reduce, &ReduceMotionSetting::changed, this, applyMotion);
    applyMotion();
    refreshLeft();
    refreshRestarting();
}

void SessionHeaderBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window
    // returns. Only a show made by the app asks for the models.
    if (event->spontaneous()) return;
    const SessionAccessTarget& t = m_session.target;
    m_models->startLoadIfNeeded(SessionConversationTarget{t.machine.rawValue, t.cli.rawValue, t.sessionID});
}

std::optional<MachineRow> SessionHeaderBar::machineRow() const
{
    const MachineID& machine = m_session.target.machine;
    if (std::optional<MachineRow> row = m_context.machines().row(machine)) return row;
    // A local tab names this computer "mac": the rail shows its registry row.
    if (machine.rawValue == MachineID::mac().rawValue)
        if (const std::optional<MachineID> here = MachineRegistrySnapshot::thisMachineID())
            return MachineRegistrySnapshot::row(*here);
    return std::nullopt;
}

// The machine's raw key stands in when there is no row or its name is empty. A row named "Studio"
// gives "Studio", the middle dot and the CLI's display name.
QString SessionHeaderBar::subtitle() const
{
    QString machineName = m_session.target.machine.rawValue;
    if (const auto row = machineRow(); row && !row->name.isEmpty()) machineName = row->name;
    return machineName + QStringLiteral(" \u00B7 ") + m_session.target.cli.displayName(m_context.catalog().catalog());
}

SessionTitleInfo SessionHeaderBar::titleInfo() const
{
    const SessionAccessTarget& target = m_session.target;
    SessionTitleInfo info;
    info.title = target.title;
    info.cliName = target.cli.displayName(m_context.catalog().catalog());
    info.machineName = target.machine.rawValue;
    info.machineSymbol = target.machine.symbolName();
    if (const auto row = machineRow()) {
        if (!row->name.isEmpty()) info.machineName = row->name;
        // The symbol comes from the row's own id, because for a local "mac" tab the row may carry
        // this computer's registry id instead.
        info.machineSymbol = row->id.symbolName();
    }
    info.activity = status();
    info.sessionID = target.sessionID;
    // Without a title row the type, start time, live flag and folder keep the defaults of
    // `SessionTitleInfo`. The title is taken from the target, not from the row.
    if (const auto row = m_context.sessionTitles().row(target.id())) {
        info.type = row->type;
        info.started = headerBarCreated(row->created());
        info.live = row->live;
        if (!row->cwd.isEmpty()) info.workingFolder = row->cwd;
    }
    return info;
}

void SessionHeaderBar::setActivity(const std::optional<SessionActivity>& activity)
{
    m_session.activity = activity;
    refreshStatus();
}

// Picks the activity by rank: none for a saved session, then the conversation store's, then the
// row's, then the one handed in, and last an explicit unknown state. An empty result therefore
// means "saved", not "not known yet".
std::optional<SessionActivity> SessionHeaderBar::status() const
{
    const std::optional<FleetSearchSession> row = m_context.sessionTitles().row(m_session.target.id());
    // A saved session shows no status.
    if (row && !row->live) return std::nullopt;
    if (m_store && m_store->activityStatus()) return m_store->activityStatus();
    if (row && row->activity) return row->activity;
    // The activity given through `setActivity` counts only while the session has no row. A live
    // row without an activity leads to unknown, even if the stored one says working.
    if (!row && m_session.activity) return m_session.activity;
    SessionActivity unknown;
    unknown.state = SessionActivity::State::unknown;
    return unknown;
}

bool SessionHeaderBar::isRestarting() const
{
    const SessionAccessTarget& t = m_session.target;
    // The restart this app runs for the session, or the state its row reports.
    if (m_context.restartProgress().key() == RestartProgressCenter::key(t.machine.rawValue, t.cli.rawValue, t.sessionID))
        return true;
    const std::optional<FleetSearchSession> row = m_context.sessionTitles().row(t.id());
    return row && row->restart && row->restart->state == QLatin1String("restarting");
}

void SessionHeaderBar::refreshStatus()
{
    m_shell->setStatus(status());
    m_sheet->setInfo(titleInfo());
}

void SessionHeaderBar::setHelperTraffic(std::optional<bool> shown)
{
    // Kept for the next menu; an already posted one keeps its context. No value means that the
    // menu offers neither this flag nor the tool steps one.
    m_menuContext.showHelperTraffic = shown;
}

void SessionHeaderBar::pressRail()
{
    const auto& toggle = m_context.railToggle().toggle();
    // Worked out before the toggle runs, because it describes what the press is about to do. A
    // drawer, a hidden rail or a missing toggle is recorded as "show_mac".
    const bool hiding = toggle && !toggle->isDrawer && toggle->railShowing;
    if (m_session.breadcrumbs)
        m_session.breadcrumbs->record(QStringLiteral("rail"), hiding ? QStringLiteral("hide_mac") : QStringLiteral("show_mac"),
                                      m_context.clock().now());
    if (toggle && toggle->toggle) toggle->toggle();
}

void SessionHeaderBar::openComputer()
{
    // Set before the sheet is told to close, since the dismissal handler looks at it and would
    // otherwise take this for an ordinary close.
    m_pendingComputer = true;
    if (m_shell->isTitleSheetShown()) {
        m_shell->setTitleSheetShown(false);
    } else {
        // No sheet to wait for.
        m_pendingComputer = false;
        QTimer::singleShot(0, this, &SessionHeaderBar::showComputer);
    }
}

SheetWindow* SessionHeaderBar::computerSheet() const { return m_computerSheet.data(); }

void SessionHeaderBar::showComputer()
{
    // A request while a computer sheet is still held does not open a second one.
    if (m_computerSheet) return;
    ComputerView::Services services;
    services.deepLink = &m_context.computerLink();
    services.clock = &m_context.clock();
    services.clipboard = m_context.platform().clipboard.get();
    services.reduceMotion = m_context.platform().reduceMotion.get();
    services.opener = m_context.platform().urlOpener.get();
    auto* view = new ComputerView(ComputerClient::live(m_context.api()), std::nullopt, services);
    // The parent is the whole window, not this narrow bar.
    auto* sheet = new SheetWindow(view, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->resize(ComputerView::idealWidth, ComputerView::idealHeight);
    m_computerSheet = sheet;
    sheet->present();
}

void SessionHeaderBar::setTitle(const QString& title)
{
    if (title == m_session.target.title) return;
    // Stored before the sheet is updated, because `titleInfo` takes the title from the target.
    m_session.target.title = title;
    m_shell->setTitle(title);
    m_sheet->setInfo(titleInfo());
}

void SessionHeaderBar::setSurface(SessionWorkspaceSurface surface, bool canSwitch)
{
    // The stored surface also steers `menuContext`, so it is kept even when switching is not
    // allowed and the mode segment is removed.
    m_session.surface = surface;
    m_session.canSwitchSurface = canSwitch;
    m_shell->setMode(canSwitch ? std::optional<SessionPillSegment>(headerBarMode(surface)) : std::nullopt);
}

void SessionHeaderBar::refreshLeft()
{
    const auto& toggle = m_context.railToggle().toggle();
    // The fallback is the same text the constructor gives the shell, so the label does not change
    // until a toggle is registered.
    m_shell->setLeftLabel(toggle ? toggle->label() : QStringLiteral("Hide sessions"));
}

void SessionHeaderBar::refreshRestarting()
{
    const bool restarting = isRestarting();
    // The presence of a graphics effect is itself the record of being dimmed, so repeated signals
    // change nothing. Any other effect set on this widget would be mistaken for it.
    if (restarting == (graphicsEffect() != nullptr)) return;
    if (!restarting) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.6);
    setGraphicsEffect(effect);
}

void SessionHeaderBar::refreshTitle() { m_sheet->setInfo(titleInfo()); }

// Starts from the stored context and fills in what depends on the moment, so the result is a
// snapshot for one menu.
SessionHeaderMenuContext SessionHeaderBar::menuContext() const
{
    const bool isChat = m_session.surface == SessionWorkspaceSurface::conversation;
    SessionHeaderMenuContext context = m_menuContext;
    context.inTerminal = !isChat;
    const std::optional<SessionActivity> shown = status();
    // With a store its own working flag decides, even if the shown status says otherwise; the
    // status is asked only when there is no store.
    const bool working = m_store ? m_store->activityIsWorking()
                                 : shown && shown->state == SessionActivity::State::working;
    context.isWorking = working;
    context.canStop = false;
    if (SessionChatAbortRequest::supports(m_session.target.cli.rawValue)) {
        const SessionAccessTarget& t = m_session.target;
        // Events are passed only for the chat surface. In the terminal the stop window is judged
        // from the working flag, the target and the time, with an empty list.
        const QList<SessionConversationEvent> events =
            isChat && m_store ? m_store->events() : QList<SessionConversationEvent>{};
        context.canStop = SessionChatStopWindow::shouldShow(
            working, events, SessionConversationTarget{t.machine.rawValue, t.cli.rawValue, t.sessionID},
            m_context.clock().now());
    }
    // Tests whether the flag has a value, not whether it is on: a flag that is present but false
    // still offers both entries. In the terminal both are cleared.
    if (isChat && m_menuContext.showHelperTraffic) {
        context.showToolSteps = Preferences().boolean(showToolStepsKey, false);
    } else {
        context.showHelperTraffic.reset();
        context.showToolSteps.reset();
    }
    return context;
}

void SessionHeaderBar::run(const SessionActionID& id)
{
    switch (id.kind()) {
    case SessionActionID::Case::stopTurn:
        // The task is started on the store, not on the header, so the stop is not tied to the life
        // of this bar.
        if (std::shared_ptr<SessionConversationStore> store = m_store)
            OwnedTask::start(store.get(), QStringLiteral("stop turn"), [store](CancellationToken) -> QCoro::Task<void> {
                // The store reports the outcome itself.
                co_await store->stopTurn();
            });
        break;
    case SessionActionID::Case::showHelperTraffic:
        if (m_menuContext.showHelperTraffic) {
            m_menuContext.showHelperTraffic = !*m_menuContext.showHelperTraffic;
            Q_EMIT helperTrafficChanged(*m_menuContext.showHelperTraffic);
        }
        break;
    case SessionActionID::Case::showToolSteps: {
        Preferences preferences;
        // The value lives in the preferences and `menuContext` reads it back with the same
        // default, so the first choice turns it from false to true.
        preferences.setValue(showToolStepsKey, !preferences.boolean(showToolStepsKey, false));
        break;
    }
    default: break;
    }
    // Sent for handled and unhandled ids alike, after the local work, so a listener already finds
    // the new state.
    Q_EMIT headerActionChosen(id);
}

void SessionHeaderBar::requestActions()
{
    const SessionHeaderMenuContext context = menuContext();
    QPointer<SessionHeaderBar> self(this);
    // The binding reads and writes the header's current flag, not the snapshot in the context. A
    // write of the value it already has is dropped, so `helperTrafficChanged` reports real changes
    // only. The box is shared and may outlast this call, hence the guarded pointer in its
    // callbacks.
    std::optional<SessionHeaderMenuBox::FlagBinding> helper;
    if (context.showHelperTraffic)
        helper = SessionHeaderMenuBox::FlagBinding{
            [self] { return self && self->m_menuContext.showHelperTraffic.value_or(false); },
            [self](bool shown) {
                if (!self || !self->m_menuContext.showHelperTraffic || *self->m_menuContext.showHelperTraffic == shown) return;
                self->m_menuContext.showHelperTraffic = shown;
                Q_EMIT self->helperTrafficChanged(shown);
            }};
    auto box = std::make_shared<SessionHeaderMenuBox>(context, std::move(helper), [self](const SessionActionID& id) {
        if (self) self->run(id);
    });
    // The sheet opens under the more button.
    SessionActionsRequest::post(m_context.notifications(), m_session.target, std::move(box),
                                PopupPlacement::globalRect(m_shell->moreButton()));
}

} // namespace tolvane
