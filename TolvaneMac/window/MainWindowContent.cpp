#include "TolvaneMac/window/MainWindowContent.h"

#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/machines/MachineOS.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/models/sessions/SessionKillFailure.h"
#include "TolvaneMac/sessionactions/MacSessionAccessErrorText.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionAccessService.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/header/SessionRailToggleSlot.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/terminal/LocalTerminalView.h"
#include "TolvaneMac/terminal/LocalTerminalWorkspace.h"
#include "TolvaneMac/terminal/RecordingPlayer.h"
#include "TolvaneMac/terminal/RecordingPlayerView.h"
#include "TolvaneMac/terminal/RemoteTerminalView.h"
#include "TolvaneMac/terminal/TerminalErrorText.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/ArrivalBanner.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresentation.h"
#include "TolvaneMac/sessionactions/MacSessionHandoffPresenter.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/window/MacSessionTailView.h"
#include "TolvaneMac/window/SessionHistoryReader.h"
#include "TolvaneMac/window/MacSidebarMinWidth.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/PushCenter.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "TolvaneMac/window/TabSurfaceContext.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QString errorText(const std::exception_ptr& failure)
{
    return MacSessionAccessErrorText::kill(failure);
}

SelectedTabKind tabKind(const std::optional<SelectedTerminal>& tab)
{
    if (!tab) return SelectedTabKind::none;
    switch (tab->payload().index()) {
    case 0: return SelectedTabKind::local;
    case 1: return SelectedTabKind::remote;
    case 2: return SelectedTabKind::viewOnly;
    case 3: return SelectedTabKind::conversation;
    default: return SelectedTabKind::recording;
    }
}

QString machineLabel(const MachineID& machine)
{
    if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(machine)) return row->name;
    return machine.rawValue;
}

/// A sheet frame: a title, a body and a Done button that closes the sheet.
QWidget* sheetFrame(const QString& objectName, const QString& title, QWidget* body)
{
    auto* frame = new QWidget();
    frame->setObjectName(objectName);
    frame->setMinimumSize(460, 220);
    auto* layout = new QVBoxLayout(frame);
    auto* heading = new QLabel(title, frame);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    layout->addWidget(heading);
    if (body) {
        body->setParent(frame);
        layout->addWidget(body, 1);
    }
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    layout->addWidget(done, 0, Qt::AlignRight);
    return frame;
}

SheetWindow* presentSheet(QWidget* frame, QWidget* parent)
{
    auto* sheet = new SheetWindow(frame, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* done = frame->findChild<QPushButton*>(QStringLiteral("sheet-done")))
        QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    sheet->present();
    return sheet;
}

QMessageBox* makeBox(QWidget* parent, const QString& objectName, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(title);
    box->setInformativeText(message);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    return box;
}

QPushButton* addButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role, const QString& objectName)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(objectName);
    return button;
}

} // namespace

MainWindowContent::MainWindowContent(TolvaneMacApp& app, MainWindowTabState& tabs, QWidget* sidebar, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_state(&tabs)
    , m_presenter(new MacSessionHandoffPresenter(this))
    , m_client(app.makeClient())
{
    setObjectName(QStringLiteral("main-window-content"));
    m_railToggleSlot = &app.context().railToggle();
    m_coordinator = FleetAPI::makeHandoffCoordinator(app.makeClient(), &app.context().clock());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("signed-in-content"));
    m_splitter->setChildrenCollapsible(true);
    layout->addWidget(m_splitter);
    m_sidebar = sidebar ? sidebar : new QWidget();
    m_splitter->addWidget(m_sidebar);
    m_detail = new SessionDetailArea([this](const SelectedTerminal& tab, TabSurfaceContext* context) -> QWidget* {
        QWidget* body = buildSurface(tab, context);
        // Terminals get their header in their own builders; a conversation
        // gets it here, over whatever surface shows it.
        if (const auto* conversation = std::get_if<ConversationTab>(&tab.payload()))
            return headerOver(conversation->target, body, SessionWorkspaceSurface::conversation);
        return body;
    });
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(1, false);
    m_minWidth = new MacSidebarMinWidth(m_splitter, MainWindowTabs::minimumSidebarWidth);

    // Overlays: the hand-off presentation's progress strip at the bottom, the
    // arrival banner and the attach-ended notice in the bottom trailing corner.
    MacSessionHandoffPresentation::Parts handoff;
    handoff.presenter = m_presenter;
    handoff.coordinator = m_coordinator.get();
    QPointer<MainWindowContent> self(this);
    handoff.open = [self](const SessionHandoffTarget& target, const MachineID& machine) {
        if (self) self->openHandoffTarget(target, machine);
    };
    handoff.clipboard = app.context().platform().clipboard.get();
    handoff.afterHandoff = [self] {
        if (self) self->m_app.store().refresh();
    };
    m_presentation = new MacSessionHandoffPresentation(std::move(handoff), this);

    m_corner = new QWidget(this);
    m_corner->setObjectName(QStringLiteral("window-corner"));
    auto* cornerLayout = new QVBoxLayout(m_corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    cornerLayout->setSpacing(8);
    m_banner = new ArrivalBanner(m_corner);
    cornerLayout->addWidget(m_banner, 0, Qt::AlignRight);
    m_attachNotice = new QLabel(m_corner);
    m_attachNotice->setObjectName(QStringLiteral("attach-ended-notice"));
    m_attachNotice->setTextFormat(Qt::PlainText);
    m_attachNotice->setStyleSheet(QStringLiteral("QLabel#attach-ended-notice { background: palette(window);"
                                                 " border: 1px solid palette(mid); border-radius: 15px; padding: 8px 14px; }"));
    cornerLayout->addWidget(m_attachNotice, 0, Qt::AlignRight);
    m_banner->hide();
    m_attachNotice->hide();
    m_corner->hide();
    TmuxStore* store = &app.store();
    connect(m_banner, &ArrivalBanner::openRequested, this, [this, store] {
        if (!store->appeared()) return;
        const LocalSession session = *store->appeared();
        m_state->setSelected(SelectedTerminal::local(session));
        store->consumeArrival(session);
    });
    connect(m_banner, &ArrivalBanner::dismissRequested, this, [store] {
        if (store->appeared()) store->consumeArrival(*store->appeared());
    });

    connect(m_state, &MainWindowTabState::selectedChanged, this, &MainWindowContent::onSelectionChanged);
    connect(m_state, &MainWindowTabState::openTabsChanged, this, &MainWindowContent::refreshDetail);
    connect(m_state, &MainWindowTabState::pendingKillChanged, this, &MainWindowContent::showKillDialog);
    connect(m_state, &MainWindowTabState::sessionNoticeChanged, this, &MainWindowContent::showNoticeBox);
    connect(m_state, &MainWindowTabState::historyTargetChanged, this, &MainWindowContent::showHistorySheet);
    connect(m_state, &MainWindowTabState::signInTargetChanged, this, &MainWindowContent::showSignInSheet);
    connect(store, &TmuxStore::appearedChanged, this, &MainWindowContent::onAppearedChanged);
    connect(store, &TmuxStore::attachErrorChanged, this, &MainWindowContent::onAttachErrorChanged);
    connect(store, &TmuxStore::sessionsChanged, this, &MainWindowContent::updateCorner);
    connect(&app.ops(), &FleetOps::changed, this, &MainWindowContent::onFleetFlag);
    PushCenter* push = &PushCenter::shared();
    connect(push, &PushCenter::pendingOpenChanged, this, &MainWindowContent::handlePendingOpen);
    connect(push, &PushCenter::pendingSignInChanged, this, &MainWindowContent::handlePendingSignIn);

    // The sidebar as it was left; the ideal width once the window is measured.
    if (Preferences().value(railHiddenKey, false).toBool()) m_sidebar->hide();
    publishRailToggle();
    for (int i = 0; i < FleetOps::flagCount; ++i)
        if (app.ops().flag(FleetOps::Flag(i))) onFleetFlag(FleetOps::Flag(i), true);
    handlePendingOpen();
    handlePendingSignIn();
    if (store->appeared()) resolveArrivalType(*store->appeared());
}

MainWindowContent::~MainWindowContent()
{
    // The toggle calls back into this window: no header may run it any more.
    if (m_railToggleSlot) m_railToggleSlot->setToggle(std::nullopt);
}

void MainWindowContent::publishRailToggle()
{
    QPointer<MainWindowContent> self(this);
    m_app.context().railToggle().setToggle(SessionRailToggle{[self] {
                                                                 if (self) self->toggleRail();
                                                             },
                                                             railShowing(), false});
}

QWidget* MainWindowContent::progressPill() const
{
    return m_presentation->strip();
}

QMessageBox* MainWindowContent::handoffDialog() const
{
    return m_presentation->confirmation();
}

QMessageBox* MainWindowContent::handoffNoticeBox() const
{
    return m_presentation->noticeBox();
}

std::optional<MachineID> MainWindowContent::thisComputer() const
{
    return MachineRegistrySnapshot::thisMachineID();
}

// ---- Layout ------------------------------------------------------------------------------

double MainWindowContent::idealSidebarWidth() const
{
    return MainWindowTabs::idealSidebarWidth(m_windowWidth);
}

void MainWindowContent::applyIdealWidth()
{
    const double ideal = idealSidebarWidth();
    if (ideal == m_appliedIdeal || !m_sidebar->isVisibleTo(this)) return;
    QList<int> sizes = m_splitter->sizes();
    // A width the owner dragged to stays; one the window chose follows the window.
    if (m_appliedIdeal >= 0 && sizes.value(0) != int(m_appliedIdeal)) return;
    m_appliedIdeal = ideal;
    const int total = std::max(m_splitter->width(), sizes.value(0) + sizes.value(1));
    m_splitter->setSizes({int(ideal), std::max(1, total - int(ideal))});
}

void MainWindowContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_windowWidth = event->size().width();
    applyIdealWidth();
    placeOverlays();
}

void MainWindowContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* top = window()) {
        MacMainWindowMarker::mark(top);
        top->removeEventFilter(this);
        top->installEventFilter(this);
    }
    m_detail->setSurfaceVisible(true);
    placeOverlays();
}

bool MainWindowContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide || event->type() == QEvent::Show) {
            const QWidget* top = window();
            m_detail->setSurfaceVisible(top->isVisible() && !top->isMinimized());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindowContent::toggleRail()
{
    const bool hide = railShowing();
    Preferences().setValue(railHiddenKey, hide);
    const int from = m_sidebar->isVisible() ? m_splitter->sizes().value(0) : 0;
    const int to = hide ? 0 : std::max(m_restoreWidth, int(idealSidebarWidth()));
    if (hide) {
        m_restoreWidth = from;
    } else {
        m_sidebar->show();
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(railToggleMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    const int total = m_splitter->width();
    connect(animation, &QVariantAnimation::valueChanged, this, [this, total](const QVariant& value) {
        const int width = value.toInt();
        m_splitter->setSizes({width, std::max(1, total - width)});
    });
    connect(animation, &QVariantAnimation::finished, this, [this, hide] {
        if (hide) m_sidebar->hide();
    });
    if (hide) m_sidebar->setProperty("railHidden", true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    if (!isVisible()) animation->setCurrentTime(railToggleMs);
    publishRailToggle();
}

bool MainWindowContent::railShowing() const
{
    return !Preferences().value(railHiddenKey, false).toBool() && !m_sidebar->isHidden();
}

// ---- Selection ---------------------------------------------------------------------------

void MainWindowContent::onSelectionChanged()
{
    const std::optional<SelectedTerminal>& selected = m_state->selected();
    PushCenter::shared().setOpenSession(MainWindowTabs::openSession(selected));
    if (MacCrashReporter::applicationLaunchContext())
        MacCrashReporter::applicationLaunchContext()->recordMacSelection(tabKind(selected), m_app.context().clock().now());
    TmuxStore& store = m_app.store();
    if (selected && store.appeared())
        if (const auto* local = std::get_if<LocalSession>(&selected->payload()); local && local->name == store.appeared()->name)
            store.consumeArrival(*store.appeared());
    refreshDetail();
    updateCorner();
}

void MainWindowContent::refreshDetail()
{
    m_detail->show(m_state->openTabs(), m_state->selected());
}

// ---- Surfaces ----------------------------------------------------------------------------

QString MainWindowContent::headerTitle(const SessionAccessTarget& target) const
{
    if (const std::optional<QString> title = m_app.context().sessionTitles().title(target.id())) return *title;
    return target.title;
}

QWidget* MainWindowContent::headerOver(const SessionAccessTarget& target, QWidget* body, SessionWorkspaceSurface surface)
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
        canSwitch = SelectedTerminal::terminalDestination(target, match, thisComputer(), m_app.context().clock().now())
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
    // What this window performs for the header's menu: the history reader,
    // offered on terminals (the conversation shows the history itself).
    SessionHeaderMenuContext menu;
    menu.hasHistory = surface == SessionWorkspaceSurface::terminal;
    header->setMenuContext(menu);
    const auto readHistory = [this, target] {
        m_state->setHistoryTarget(SessionConversationTarget{target.machine.rawValue, target.cli.rawValue, target.sessionID});
    };
    connect(header, &SessionHeaderBar::surfaceSwitchRequested, this,
            [this, target](SessionWorkspaceSurface chosen) { selectSurface(chosen, target); });
    connect(header, &SessionHeaderBar::headerActionChosen, this, [this, target, readHistory](const SessionActionID& id) {
        switch (id.kind()) {
        case SessionActionID::Case::readHistory: readHistory(); break;
        case SessionActionID::Case::chat: selectSurface(SessionWorkspaceSurface::conversation, target); break;
        default: break;
        }
    });
    layout->addWidget(row);
    body->setParent(host);
    layout->addWidget(body, 1);
    return host;
}

QWidget* MainWindowContent::localSurface(const LocalSession& tabSession)
{
    TmuxStore* store = &m_app.store();
    LocalSession session = tabSession;
    for (const LocalSession& listed : store->sessions())
        if (listed.name == tabSession.name) {
            session = listed;
            break;
        }
    const auto targetOf = [](const LocalSession& s) {
        return SessionAccessTarget{MachineID::mac(), CLIKind(s.cli), s.id, s.title.value_or(s.name)};
    };
    AppContext& context = m_app.context();
    LocalTerminalWorkspace::Services services;
    services.client = &*m_client;
    services.clock = &context.clock();
    services.errors = &context.errors();
    services.picker = context.platform().filePicker.get();
    auto* workspace = new LocalTerminalWorkspace(session, services);
    const QString name = session.name;
    QPointer<MainWindowContent> self(this);
    workspace->onUnexpectedExit = [self, name](std::optional<int> code) {
        if (self) self->handleUnexpectedExit(name, code);
    };
    if (LocalTerminalView* view = workspace->terminalView())
        view->terminal()->onClipboardError = [self](const QString& message) {
            if (self) self->showClipboardError(message);
        };
    QWidget* surface = headerOver(targetOf(session), workspace, SessionWorkspaceSurface::terminal);
    surface->setObjectName(QStringLiteral("local-surface"));
    // A new title of the session in the tmux list reaches the header without
    // a new terminal.
    auto* header = surface->findChild<SessionHeaderBar*>();
    connect(store, &TmuxStore::sessionsChanged, header, [this, store, header, name, targetOf] {
        for (const LocalSession& listed : store->sessions())
            if (listed.name == name) {
                header->setTitle(headerTitle(targetOf(listed)));
                return;
            }
    });
    return surface;
}

QWidget* MainWindowContent::remoteSurface(const RemoteTarget& target)
{
    AppContext& context = m_app.context();
    RemoteTerminalView::Services services;
    services.client = &*m_client;
    services.clock = &context.clock();
    services.recorder = &context.recorder();
    services.errors = &context.errors();
    services.picker = context.platform().filePicker.get();
    std::optional<QString> initialInput;
    if (const auto& pending = m_state->pendingTerminalInput(); pending && pending->destinationID == target.id())
        initialInput = pending->text;
    auto* view = new RemoteTerminalView(target, services, initialInput);
    connect(view, &RemoteTerminalView::initialInputSent, this, [this] { m_state->setPendingTerminalInput(std::nullopt); });
    connect(view, &RemoteTerminalView::clipboardError, this, &MainWindowContent::showClipboardError);
    QWidget* surface = headerOver(SessionAccessTarget{target.machine, target.cli, target.sessionID, target.title}, view,
                                  SessionWorkspaceSurface::terminal);
    surface->setObjectName(QStringLiteral("remote-surface"));
    return surface;
}

QWidget* MainWindowContent::buildSurface(const SelectedTerminal& tab, TabSurfaceContext* context)
{
    if (const auto* local = std::get_if<LocalSession>(&tab.payload())) return localSurface(*local);
    if (const auto* remote = std::get_if<RemoteTarget>(&tab.payload())) return remoteSurface(*remote);
    if (const auto* viewOnly = std::get_if<ViewOnlyTab>(&tab.payload())) {
        AppContext& app = m_app.context();
        MacSessionTailView::Services tail;
        tail.clock = &app.clock();
        tail.clipboard = app.platform().clipboard.get();
        tail.machineName = viewOnly->target.machine.rawValue;
        if (const auto row = app.machines().row(viewOnly->target.machine); row && !row->name.isEmpty())
            tail.machineName = row->name;
        tail.cliName = viewOnly->target.cli.displayName(app.catalog().catalog());
        return new MacSessionTailView(viewOnly->target, SessionAccessService(m_app.makeClient()),
                                      [this] { m_state->setSelected(std::nullopt); }, std::move(tail));
    }
    if (const auto* conversation = std::get_if<ConversationTab>(&tab.payload())) {
        const SessionAccessTarget target = conversation->target;
        SessionConversationSurface::Services services;
        services.clock = &m_app.context().clock();
        services.urlOpener = m_app.context().platform().urlOpener.get();
        services.gate = &m_app.context().animationGate();
        services.clipboard = m_app.context().platform().clipboard.get();
        services.profile = &m_app.accountProfile();
        services.reports = &m_app.context().errors();
        MacSessionConversationComposerDock::Services dock;
        dock.clock = &m_app.context().clock();
        dock.gate = &m_app.context().animationGate();
        dock.errors = &m_app.context().errors();
        dock.picker = m_app.context().platform().filePicker.get();
        dock.reduceMotion = m_app.context().platform().reduceMotion.get();
        MacComposerServices composer;
        composer.clock = &m_app.context().clock();
        composer.gate = &m_app.context().animationGate();
        composer.profile = &m_app.accountProfile();
        composer.recorder = &m_app.context().recorder();
        auto* view = new MacSessionConversationView(target, m_app.makeClient(), context, services, dock, composer);
        // Queued: opening the terminal may replace this very tab, and its
        // surface must not be deleted under the key press or click that asked.
        connect(view, &MacSessionConversationView::terminalInput, this,
                [this, target](const QString& text) { openConversationTerminal(target, text); }, Qt::QueuedConnection);
        connect(view, &MacSessionConversationView::openTerminalRequested, this,
                [this, target] { openConversationTerminal(target, std::nullopt); }, Qt::QueuedConnection);
        return view;
    }
    const Recording recording = std::get<Recording>(tab.payload());
    auto* surface = new QWidget();
    surface->setObjectName(QStringLiteral("recording-surface"));
    auto* player = new RecordingPlayer(recording, &m_app.context().clock(), {}, surface);
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RecordingPlayerView(player, &m_app.context().clock(), surface));
    return surface;
}

void MainWindowContent::selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target)
{
    m_surfaceBySession.insert(target.id(), surface);
    if (surface == SessionWorkspaceSurface::terminal) {
        openConversationTerminal(target, std::nullopt);
        return;
    }
    m_state->setSelected(SelectedTerminal::conversation(target));
}

void MainWindowContent::openConversationTerminal(const SessionAccessTarget& target, std::optional<QString> input)
{
    std::optional<LocalSession> match;
    for (const LocalSession& session : m_app.store().sessions())
        if (session.id == target.sessionID && session.cli == target.cli.rawValue) {
            match = session;
            break;
        }
    const std::optional<SelectedTerminal> destination =
        SelectedTerminal::terminalDestination(target, match, thisComputer(), m_app.context().clock().now());
    if (!destination) {
        m_state->showNotice(QStringLiteral("Terminal unavailable"), QStringLiteral("This session has no terminal surface to open."));
        return;
    }
    if (input && destination->isLocal()) {
        const QString name = std::get<LocalSession>(destination->payload()).name;
        const SelectedTerminal tab = *destination;
        QPointer<MainWindowContent> self(this);
        // Not tied to the tab: the keys are delivered even when the owner moves on.
        OwnedTask::start(qApp, QStringLiteral("slash command delivery"),
                         [self, name, tab, text = *input](CancellationToken) -> QCoro::Task<void> {
                             auto sending = TmuxStore::sendKeys(text, name);
                             const std::optional<QString> failure = co_await std::move(sending);
                             if (!self) co_return;
                             if (failure) {
                                 Log::failure(QStringLiteral("slash command not delivered to ") + name + QStringLiteral(": ") + *failure);
                                 self->m_state->showNotice(QStringLiteral("Command not delivered"), *failure);
                                 co_return;
                             }
                             self->m_state->setSelected(tab);
                         });
        return;
    }
    if (input) m_state->setPendingTerminalInput(MacPendingTerminalInput{destination->id(), *input});
    m_state->setSelected(*destination);
}

void MainWindowContent::openHandoffTarget(const SessionHandoffTarget& target, const MachineID& machine)
{
    if (MainWindowTabs::isThisComputer(machine, thisComputer())) {
        std::optional<LocalSession> session = m_app.store().justStarted(target.name);
        if (!session) {
            LocalSession made;
            made.name = target.name;
            made.cli = target.cli.rawValue;
            made.id = target.id;
            made.created = m_app.context().clock().now();
            session = made;
        }
        m_state->setSelected(SelectedTerminal::local(*session));
        return;
    }
    m_state->setSelected(SelectedTerminal::remote(RemoteTarget{machine, target.cli, target.id, target.name}));
}

void MainWindowContent::showClipboardError(const QString& message)
{
    Log::failure(QStringLiteral("terminal clipboard failed: ") + message);
    m_state->showNotice(QStringLiteral("Clipboard"), message);
}

void MainWindowContent::handleUnexpectedExit(const QString& name, std::optional<int> exitCode)
{
    TmuxStore& store = m_app.store();
    if (store.wasExpectedExit(name)) return;
    QString display = name;
    for (const LocalSession& listed : store.sessions())
        if (listed.name == name) {
            if (listed.title && !listed.title->isEmpty()) display = *listed.title;
            break;
        }
    store.setAttachError(MainWindowTabs::attachEndedText(exitCode, display), name);
}

void MainWindowContent::onAttachErrorChanged()
{
    if (m_attachTimeout) m_attachTimeout->cancel();
    m_attachTimeout.reset();
    TmuxStore* store = &m_app.store();
    if (store->attachError()) {
        Clock* clock = &m_app.context().clock();
        CancellationToken token;
        m_attachTimeout = token;
        OwnedTask::start(
            this, QStringLiteral("attach notice timeout"),
            [store, clock](CancellationToken token) -> QCoro::Task<void> {
                try {
                    auto sleeping = clock->sleepFor(attachNoticeMs, token);
                    co_await std::move(sleeping);
                } catch (const CancelledError&) {
                    throw;
                } catch (const std::exception&) {
                }
                token.throwIfCancelled();
                store->setAttachError(std::nullopt, std::nullopt);
            },
            token);
    }
    updateCorner();
}

// ---- Kill --------------------------------------------------------------------------------

void MainWindowContent::requestKill(const SessionAccessTarget& target)
{
    m_state->setPendingKill(target);
}

void MainWindowContent::killConfirmed(const SessionAccessTarget& target)
{
    QPointer<MainWindowContent> self(this);
    OwnedTask::start(this, QStringLiteral("session kill"), [self, target](CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        auto killing = self->kill(target);
        co_await std::move(killing);
    });
}

QCoro::Task<void> MainWindowContent::kill(SessionAccessTarget target)
{
    if (m_state->isKilling()) co_return;
    m_state->setKilling(true);
    QPointer<MainWindowContent> self(this);
    TmuxStore* store = &m_app.store();
    const std::optional<MachineID> here = thisComputer();
    std::optional<QString> expected;
    if (MainWindowTabs::isThisComputer(target.machine, here)) {
        expected = MainWindowTabs::localSessionName(target);
        store->expectExitAfterFleetKill(*expected);
    }
    SessionAccessService service(m_app.makeClient());
    NotificationHub* hub = &m_app.context().notifications();
    std::exception_ptr failure;
    try {
        auto killing = service.kill(target);
        co_await std::move(killing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!failure) {
        m_state->closeTabs(MainWindowTabs::killedTargetIDs(target, here));
        store->refresh();
        hub->post(QStringLiteral("TolvaneSessionEnded"), QVariant::fromValue(target));
        m_state->showNotice(QStringLiteral("Session ended"),
                            QStringLiteral("The running process ended. Resumable history and titles were preserved."));
    } else {
        if (expected) store->cancelExpectedExitAfterFleetKill(*expected);
        const QString text = errorText(failure);
        Log::failure(QStringLiteral("kill session failed: ") + text);
        m_state->showNotice(QStringLiteral("Kill session failed"), text);
    }
    m_state->setKilling(false);
}

void MainWindowContent::showKillDialog()
{
    const std::optional<SessionAccessTarget> target = m_state->pendingKill();
    if (!target) {
        if (m_killDialog && m_killDialog->isVisible()) m_killDialog->close();
        return;
    }
    if (m_killDialog) {
        m_killDialog->disconnect(this);
        m_killDialog->close();
    }
    std::optional<QString> machine;
    if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(target->machine)) machine = row->name;
    QMessageBox* box = makeBox(this, QStringLiteral("kill-confirmation"), MainWindowTabs::killTitle(target, machine),
                               QStringLiteral("This ends only the running process. Resumable history and titles are preserved."));
    box->setIcon(QMessageBox::Warning);
    QPushButton* confirm = addButton(box, QStringLiteral("Kill session"), QMessageBox::DestructiveRole, QStringLiteral("kill-confirm"));
    QPushButton* cancel = addButton(box, QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("kill-cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    const SessionAccessTarget pending = *target;
    connect(confirm, &QPushButton::clicked, this, [this, pending] {
        m_state->setPendingKill(std::nullopt);
        killConfirmed(pending);
    });
    connect(box, &QDialog::finished, this, [this] {
        if (m_state->pendingKill()) m_state->setPendingKill(std::nullopt);
    });
    m_killDialog = box;
    box->open();
}

void MainWindowContent::showNoticeBox()
{
    if (m_noticeBox) {
        m_noticeBox->disconnect(this);
        m_noticeBox->close();
    }
    const std::optional<MacSessionNotice> notice = m_state->sessionNotice();
    if (!notice) return;
    QMessageBox* box = makeBox(this, QStringLiteral("session-notice"), notice->title, notice->message);
    addButton(box, QStringLiteral("OK"), QMessageBox::RejectRole, QStringLiteral("notice-ok"));
    const QUuid id = notice->id;
    connect(box, &QDialog::finished, this, [this, id] {
        if (m_state->sessionNotice() && m_state->sessionNotice()->id == id) m_state->clearNotice();
    });
    m_noticeBox = box;
    box->open();
}

// ---- Hand-off ----------------------------------------------------------------------------

void MainWindowContent::requestHandoff(const SessionHandoffSource& source, const CLIKind& target)
{
    m_presenter->setPending(MacPendingSessionHandoff{source, target});
}

void MainWindowContent::confirmHandoff()
{
    if (!m_presenter->pending()) return;
    m_presentation->confirm(*m_presenter->pending());
}

// ---- Arrivals ----------------------------------------------------------------------------

bool MainWindowContent::notifySessionStartsElsewhere() const
{
    return Preferences().value(notifyElsewhereKey, true).toBool();
}

void MainWindowContent::setNotifySessionStartsElsewhere(bool on)
{
    Preferences().setValue(notifyElsewhereKey, on);
    if (on) return;
    TmuxStore& store = m_app.store();
    if (store.appeared()) store.consumeArrival(*store.appeared());
    m_arrivalType.reset();
    updateCorner();
}

void MainWindowContent::onAppearedChanged()
{
    m_arrivalType.reset();
    if (m_arrivalTimeout) m_arrivalTimeout->cancel();
    m_arrivalTimeout.reset();
    if (const std::optional<LocalSession>& appeared = m_app.store().appeared()) resolveArrivalType(*appeared);
    updateCorner();
}

void MainWindowContent::resolveArrivalType(const LocalSession& session)
{
    m_arrivalType.reset();
    TmuxStore* store = &m_app.store();
    if (!notifySessionStartsElsewhere()) {
        store->consumeArrival(session);
        return;
    }
    QPointer<MainWindowContent> self(this);
    const APIClient client = m_app.makeClient();
    Clock* clock = &m_app.context().clock();
    OwnedTask::start(this, QStringLiteral("session arrival lookup"),
                     [self, store, client, clock, session](CancellationToken) -> QCoro::Task<void> {
                         std::optional<FleetSessionSearchResponse> answer;
                         QString failure;
                         try {
                             auto reading = client.get<FleetSessionSearchResponse>(Endpoint::homeSessionSearch());
                             answer = co_await std::move(reading);
                         } catch (...) {
                             failure = TerminalErrorText::of(std::current_exception());
                         }
                         if (!self) co_return;
                         if (!answer) {
                             Log::failure(QStringLiteral("session arrival type lookup failed: ") + failure);
                             store->consumeArrival(session);
                             co_return;
                         }
                         if (!store->appeared() || store->appeared()->name != session.name) co_return;
                         std::optional<SessionType> type;
                         bool matched = false;
                         for (const FleetSearchSession& row : answer->sessions)
                             if (row.machine.rawValue == MachineID::mac().rawValue && row.cli.rawValue == session.cli &&
                                 row.sessionID == session.id) {
                                 type = row.type;
                                 matched = true;
                                 break;
                             }
                         self->m_arrivalType = type;
                         if (matched && type == SessionType::main && self->notifySessionStartsElsewhere()) {
                             if (self->m_arrivalTimeout) self->m_arrivalTimeout->cancel();
                             CancellationToken timeout;
                             self->m_arrivalTimeout = timeout;
                             OwnedTask::start(
                                 self, QStringLiteral("arrival banner timeout"),
                                 [self, store, clock, session](CancellationToken token) -> QCoro::Task<void> {
                                     try {
                                         auto sleeping = clock->sleepFor(arrivalBannerMs, token);
                                         co_await std::move(sleeping);
                                     } catch (const CancelledError&) {
                                         throw;
                                     } catch (const std::exception&) {
                                     }
                                     token.throwIfCancelled();
                                     if (!self || !store->appeared() || store->appeared()->name != session.name) co_return;
                                     store->consumeArrival(session);
                                     self->m_arrivalType.reset();
                                     self->updateCorner();
                                 },
                                 timeout);
                         } else {
                             store->consumeArrival(session);
                         }
                         self->updateCorner();
                     });
}

void MainWindowContent::updateCorner()
{
    TmuxStore& store = m_app.store();
    bool bannerShown = false;
    if (const std::optional<LocalSession>& appeared = store.appeared();
        appeared && m_arrivalType == SessionType::main && notifySessionStartsElsewhere()) {
        for (const LocalSession& listed : store.sessions())
            if (listed.name == appeared->name) {
                bannerShown = true;
                break;
            }
        if (bannerShown) m_banner->setSession(*appeared, CLIKind(appeared->cli).shortLabel());
    }
    m_banner->setVisible(bannerShown);

    bool noticeShown = false;
    if (store.attachError() && m_state->selected())
        if (const auto* local = std::get_if<LocalSession>(&m_state->selected()->payload()))
            noticeShown = store.attachErrorSessionName() == local->name;
    if (noticeShown) m_attachNotice->setText(QStringLiteral("\u26A1 ") + *store.attachError());
    m_attachNotice->setVisible(noticeShown);
    m_corner->setVisible(bannerShown || noticeShown);
    placeOverlays();
}

void MainWindowContent::placeOverlays()
{
    if (m_corner->isVisibleTo(this)) {
        m_corner->adjustSize();
        const QSize size = m_corner->sizeHint();
        m_corner->setGeometry(width() - size.width() - 24, height() - size.height() - 88, size.width(), size.height());
        m_corner->raise();
    }
}

// ---- Sheets and notification requests ---------------------------------------------------

void MainWindowContent::onFleetFlag(FleetOps::Flag flag, bool value)
{
    SheetWindow* shown = m_fleetSheets.value(int(flag));
    if (!value) {
        if (shown) shown->reject();
        return;
    }
    if (shown) return;
    static const QHash<int, QPair<QString, QString>> sheets{
        {int(FleetOps::Flag::machineDisplay), {QStringLiteral("machine-display-sheet"), QStringLiteral("Machine icons & names")}},
        {int(FleetOps::Flag::update), {QStringLiteral("update-all-sheet"), QStringLiteral("Update CLIs")}},
        {int(FleetOps::Flag::assign), {QStringLiteral("assign-task-sheet"), QStringLiteral("Assign a task")}},
        {int(FleetOps::Flag::supervisor), {QStringLiteral("fleet-supervisor-sheet"), QStringLiteral("Fleet Supervisor")}},
        {int(FleetOps::Flag::newSession), {QStringLiteral("new-session-sheet"), QStringLiteral("New session")}},
    };
    const auto [name, title] = sheets.value(int(flag));
    QString detail;
    if (flag == FleetOps::Flag::supervisor) {
        const std::optional<SessionAccessTarget> target =
            MainWindowTabs::activeAccessTarget(m_state->selected(), m_app.store().sessions());
        detail = target ? QStringLiteral("Starts on ") + target->title : QStringLiteral("No session selected");
    }
    auto* body = new QLabel(detail);
    body->setObjectName(QStringLiteral("sheet-detail"));
    body->setTextFormat(Qt::PlainText);
    SheetWindow* sheet = presentSheet(sheetFrame(name, title, body), window());
    FleetOps* ops = &m_app.ops();
    connect(sheet, &QDialog::finished, ops, [ops, flag] { ops->set(flag, false); });
    m_fleetSheets.insert(int(flag), sheet);
}

void MainWindowContent::showHistorySheet()
{
    const std::optional<SessionConversationTarget> target = m_state->historyTarget();
    if (!target) {
        if (m_historySheet) m_historySheet->reject();
        return;
    }
    if (m_historySheet) {
        m_historySheet->disconnect(this);
        m_historySheet->reject();
    }
    auto* reader = new SessionHistoryReader(m_app.makeClient(), *target, m_app.context().platform().clipboard.get());
    SheetWindow* sheet = presentSheet(reader, window());
    connect(sheet, &QDialog::finished, this, [this] {
        if (m_state->historyTarget()) m_state->setHistoryTarget(std::nullopt);
    });
    m_historySheet = sheet;
}

void MainWindowContent::showSignInSheet()
{
    const std::optional<CLISignInTarget> target = m_state->signInTarget();
    if (!target) {
        if (m_signInSheet) m_signInSheet->reject();
        return;
    }
    if (m_signInSheet) {
        m_signInSheet->disconnect(this);
        m_signInSheet->reject();
    }
    auto* body = new QLabel(QStringLiteral("Sign in to ") + CLIKind(target->cli).displayName() + QStringLiteral(" on ") +
                            machineLabel(MachineID(target->machine)) + QStringLiteral(" from its terminal."));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    SheetWindow* sheet = presentSheet(sheetFrame(QStringLiteral("cli-sign-in-sheet"), QStringLiteral("CLI sign-in"), body), window());
    connect(sheet, &QDialog::finished, this, [this] {
        if (m_state->signInTarget()) m_state->setSignInTarget(std::nullopt);
    });
    m_signInSheet = sheet;
}

void MainWindowContent::handlePendingOpen()
{
    PushCenter& push = PushCenter::shared();
    if (!push.pendingOpen()) return;
    const PushSessionRef ref = *push.pendingOpen();
    const QString title = push.pendingOpenTitle().value_or(
        MainWindowTabs::notificationTitle(CLIKind(ref.cli).displayName(), machineLabel(MachineID(ref.machine))));
    push.setPendingOpen(std::nullopt);
    if (QWidget* main = MacMainWindowMarker::main()) {
        for (SheetWindow* sheet : main->findChildren<SheetWindow*>())
            if (sheet->isVisible()) sheet->reject();
        main->showNormal();
        main->raise();
        main->activateWindow();
    }
    m_state->setSelected(SelectedTerminal::conversation(SessionAccessTarget{MachineID(ref.machine), CLIKind(ref.cli), ref.id, title}));
}

void MainWindowContent::handlePendingSignIn()
{
    PushCenter& push = PushCenter::shared();
    if (!push.pendingSignIn()) return;
    const CLISignInTarget target = *push.pendingSignIn();
    push.setPendingSignIn(std::nullopt);
    if (QWidget* main = MacMainWindowMarker::main()) main->activateWindow();
    m_state->setSignInTarget(target);
}

void MainWindowContent::viewOnly(const SessionAccessTarget& target)
{
    m_state->setSelected(SelectedTerminal::viewOnly(target));
}

} // namespace tolvane
