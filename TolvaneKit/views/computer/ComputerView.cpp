/*
 * Puts the Computer screen together and keeps it in step with its view model. buildChrome() makes
 * the lasting widgets once and sends their signals to the model; the model's changed signal comes
 * back to refresh(), which works out the display again from the model's current state and ends in
 * layoutContent(). followViewers() adds a picture host for each opened slot, and refresh() shows
 * only that of the active one. Showing and hiding the view start and stop the model and inform the
 * deep link store.
 */
#include "TolvaneKit/views/computer/ComputerView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/computer/ComputerLabels.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/views/computer/ComputerControlPill.h"
#include "TolvaneKit/views/computer/ComputerKeyboardBar.h"
#include "TolvaneKit/views/computer/ComputerLoginCard.h"
#include "TolvaneKit/views/computer/ComputerNeedsYouBanner.h"
#include "TolvaneKit/views/computer/ComputerOffCard.h"
#include "TolvaneKit/views/computer/ComputerSwitcher.h"
#include "TolvaneKit/views/computer/ComputerTopBar.h"
#include "TolvaneKit/views/computer/ComputerStreamReconnectCard.h"
#include "TolvaneKit/views/computer/ComputerTapRing.h"
#include "TolvaneKit/views/computer/ComputerViewModel.h"
#include "TolvaneKit/views/computer/ComputerZoomControl.h"
#include "TolvaneKit/views/computer/ComputerZoomHost.h"
#include "TolvaneKit/views/computer/ComputerZoomMacView.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace tolvane {

namespace {

/// Covers the stage while an agent drives: takes every click, hands the wheel to the picture.
class ComputerStageShield : public QWidget {
public:
    // The wheel callback may be empty; wheel events are then accepted without effect.
    ComputerStageShield(std::function<void(QWheelEvent*)> wheel, QWidget* parent)
        : QWidget(parent)
        , m_wheel(std::move(wheel))
    {
        setObjectName(QStringLiteral("computer-agent-shield"));
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Counts presses only. A double click arrives as press, release, double click, release and so
    // adds 1.
    int swallowed = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++swallowed;
        // Accepting keeps the event from going on to the stage, the shield's parent. The pictures
        // are siblings below the shield and do not get it either.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override
    {
        if (m_wheel) m_wheel(event);
        event->accept();
    }

private:
    std::function<void(QWheelEvent*)> m_wheel;
};

// Without autoFillBackground a plain child widget would not paint the palette's window colour.
void computerViewFill(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
}

} // namespace

ComputerView::ComputerView(ComputerClient client, std::optional<int> openSlot, Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    // Must come first: the model, the login card, the tap ring and takeLinkedSlot() are all given
    // this clock or read it.
    if (!m_services.clock) m_services.clock = Clock::system();
    m_model = new ComputerViewModel(std::move(client), openSlot, m_services.clock, this);
    setObjectName(QStringLiteral("computer-view"));
    setWindowTitle(QStringLiteral("Computer"));
    setAccessibleName(QStringLiteral("Computer"));
    setMinimumSize(minimumWidth, minimumHeight);
    computerViewFill(this, Qt::black);
    // The model has to exist by now, because later calls from these widgets go straight to it. The
    // signals are connected after this, so refresh() cannot run before its widgets are made.
    buildChrome();
    connect(m_model, &ComputerViewModel::changed, this, &ComputerView::refresh);
    connect(&m_model->viewers(), &ComputerSlotViewers::viewersChanged, this, &ComputerView::followViewers);
    if (m_services.deepLink)
        connect(m_services.deepLink, &ComputerDeepLink::pendingSlotChanged, this, [this] {
            // A link that arrives while the view is hidden is left in the store; showEvent() picks
            // it up.
            if (m_shown) takeLinkedSlot();
        });
    // Gives the widgets their first state, since no change signal has arrived yet.
    refresh();
}

ComputerView::~ComputerView()
{
    // Balances the viewOpened() of showEvent() when the view is destroyed while shown, as
    // hideEvent() of this class no longer runs by then. After a normal hide m_shown is false, so
    // the store is not told twice.
    if (m_shown && m_services.deepLink) m_services.deepLink->viewClosed();
}

void ComputerView::buildChrome()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new ComputerTopBar(this);
    column->addWidget(m_topBar);
    connect(m_topBar, &ComputerTopBar::backPressed, this, [this] {
        Q_EMIT closeRequested();
        // Closes the surrounding window when the view is embedded in one. A view that is itself
        // the window only emits closeRequested() and leaves closing to the receiver.
        if (QWidget* w = window(); w && w != this) w->close();
    });
    // The active slot is read at the moment of the press, so the three actions follow a switch of
    // slot without being connected again.
    connect(m_topBar, &ComputerTopBar::startPressed, this, [this] { m_model->turnOn(m_model->activeSlot()); });
    connect(m_topBar, &ComputerTopBar::restartPressed, this, [this] { m_model->restart(m_model->activeSlot()); });
    connect(m_topBar, &ComputerTopBar::stopPressed, this, [this] { m_model->turnOff(m_model->activeSlot()); });

    m_switcher = new ComputerSwitcher(this);
    column->addWidget(m_switcher);
    connect(m_switcher, &ComputerSwitcher::selected, this, [this](int slot) { m_model->select(slot); });

    m_messageBar = new QWidget(this);
    m_messageBar->setObjectName(QStringLiteral("computer-message"));
    computerViewFill(m_messageBar, RedesignPalette::surface2.resolve(this));
    auto* message = new QHBoxLayout(m_messageBar);
    message->setContentsMargins(16, 8, 16, 8);
    message->setSpacing(8);
    m_messageText = new QLabel(m_messageBar);
    m_messageText->setObjectName(QStringLiteral("computer-message-text"));
    m_messageText->setTextFormat(Qt::PlainText);
    m_messageText->setFont(DesignFont::system(14));
    m_messageText->setWordWrap(true);
    message->addWidget(m_messageText, 1);
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), m_messageBar);
    dismiss->setObjectName(QStringLiteral("computer-message-dismiss"));
    dismiss->setFlat(true);
    dismiss->setAutoDefault(false);
    dismiss->setFont(DesignFont::system(13, QFont::Medium));
    dismiss->setCursor(Qt::PointingHandCursor);
    message->addWidget(dismiss);
    // Clears the text but passes the error flag back unchanged.
    connect(dismiss, &QPushButton::clicked, this, [this] { m_model->setMessage(std::nullopt, m_model->messageIsError()); });
    m_messageBar->hide();
    column->addWidget(m_messageBar);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("computer-content"));
    // The stage and the dock are not in a layout, so eventFilter() watches for resizes here and
    // places them by hand.
    m_content->installEventFilter(this);
    column->addWidget(m_content, 1);

    m_stage = new QWidget(m_content);
    m_stage->setObjectName(QStringLiteral("computer-stage"));
    m_stage->setAccessibleName(QStringLiteral("Computer screen"));
    computerViewFill(m_stage, Qt::black);

    // The event's own position is relative to the shield, so the global position is mapped into
    // the picture's viewport. Without a host for the active slot the wheel does nothing. The
    // shield is the first child made on the stage, so the chip and cards made after it lie above
    // it and can still be used while it is up.
    m_shield = new ComputerStageShield([this](QWheelEvent* event) {
        ComputerZoomMacView* view = activeStage();
        if (!view) return;
        const QPointF at = view->viewport()->mapFromGlobal(event->globalPosition());
        view->wheel(at, event->pixelDelta(), event->angleDelta(), event->modifiers());
    }, m_stage);

    m_watching = new QWidget(m_stage);
    m_watching->setObjectName(QStringLiteral("computer-watching-chip"));
    // The chip is only a label; clicks on it fall through to what lies below.
    m_watching->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_watching->setStyleSheet(QStringLiteral("#computer-watching-chip { background: rgba(0,0,0,140); border-radius: 15px; }"
                                             " QLabel { color: white; background: transparent; }"));
    m_watching->setFixedHeight(30);
    auto* chip = new QHBoxLayout(m_watching);
    chip->setContentsMargins(12, 0, 12, 0);
    chip->setSpacing(6);
    auto* eye = new QLabel(m_watching);
    eye->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(QStringLiteral("eye"), 14, Qt::white)));
    chip->addWidget(eye);
    m_watchingText = new QLabel(m_watching);
    m_watchingText->setObjectName(QStringLiteral("computer-watching-text"));
    m_watchingText->setTextFormat(Qt::PlainText);
    m_watchingText->setFont(DesignFont::system(13, QFont::Medium));
    chip->addWidget(m_watchingText);

    // The card over the picture while the state is read, the computer is off or starting.
    m_offCard = new ComputerOffCard(m_stage);
    m_offCard->hide();
    connect(m_offCard, &ComputerOffCard::turnOnPressed, this, [this] { m_model->turnOn(m_model->activeSlot()); });
    m_loginCard = new ComputerLoginCard(m_services.clock, m_services.clipboard, m_services.opener, m_stage);
    m_loginCard->hide();
    connect(m_loginCard, &ComputerLoginCard::errorRaised, this, [this](const QString& text) { m_model->setMessage(text, true); });

    m_banner = new ComputerNeedsYouBanner(m_services.clipboard, m_stage);
    connect(m_banner, &ComputerNeedsYouBanner::recheckPressed, this, [this] { m_model->recheckInternet(m_model->activeSlot()); });
    connect(m_banner, &ComputerNeedsYouBanner::acted, this,
            [this](const QString& mode, const std::optional<ComputerAgent>& agent) { m_model->act(mode, agent); });

    m_reconnect = new ComputerStreamReconnectCard(m_services.reduceMotion, m_stage);
    m_reconnect->hide();
    m_tapRing = new ComputerTapRing(m_services.clock, m_stage);

    m_dock = new QWidget(m_content);
    m_dock->setObjectName(QStringLiteral("computer-dock"));
    // Catches the dock's layout requests, which come when its contents change size, such as when
    // the keyboard bar appears.
    m_dock->installEventFilter(this);
    auto* dock = new QVBoxLayout(m_dock);
    dock->setContentsMargins(16, 0, 16, 16);
    dock->setSpacing(8);
    // A lasting place above the zoom row for the keyboard bar, which refresh() creates and
    // removes. It is hidden while empty so that it takes no height or spacing.
    m_keyboardPlace = new QWidget(m_dock);
    auto* keyboard = new QHBoxLayout(m_keyboardPlace);
    keyboard->setContentsMargins(0, 0, 0, 0);
    m_keyboardPlace->hide();
    dock->addWidget(m_keyboardPlace);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(8);
    m_zoom = new ComputerZoomControl(true, m_dock);
    m_zoom->installShortcuts(this);
    zoomRow->addWidget(m_zoom);
    zoomRow->addStretch(1);
    m_pill = new ComputerControlPill(m_dock);
    zoomRow->addWidget(m_pill);
    dock->addLayout(zoomRow);
    const auto stepZoom = [this](void (ComputerZoomState::*step)(const QSizeF&)) {
        ComputerSlotViewer* viewer = m_model->viewers().existing(m_model->activeSlot());
        ComputerZoomMacView* view = activeStage();
        if (!viewer || !view) return;
        // The step is made on a copy and handed back through setZoom(), so the viewer can announce
        // it with zoomChanged, which followViewers() connects to the zoom control. The step needs
        // the size of the visible viewport, so nothing happens until the slot has both a viewer
        // and a host.
        ComputerZoomState next = viewer->zoom();
        (next.*step)(view->viewportSize());
        viewer->setZoom(next);
    };
    connect(m_zoom, &ComputerZoomControl::zoomOutPressed, this, [stepZoom] { stepZoom(&ComputerZoomState::stepOut); });
    connect(m_zoom, &ComputerZoomControl::zoomInPressed, this, [stepZoom] { stepZoom(&ComputerZoomState::stepIn); });
    connect(m_zoom, &ComputerZoomControl::fitPressed, this, [this] {
        if (ComputerSlotViewer* viewer = m_model->viewers().existing(m_model->activeSlot())) viewer->setZoom(ComputerZoomState{});
    });
    connect(m_pill, &ComputerControlPill::acted, this,
            [this](const QString& mode, const std::optional<ComputerAgent>& agent) { m_model->act(mode, agent); });
}

// Null unless the active computer is ready and a person controls it; refresh() makes and drops the
// bar.
ComputerKeyboardBar* ComputerView::keyboardBar() const { return m_keyboard.data(); }

ComputerZoomHost* ComputerView::activeScreen() const
{
    // Null until followViewers() has made a host for the active slot, so callers have to check.
    return m_screens.value(m_model->activeSlot(), nullptr);
}

ComputerZoomMacView* ComputerView::activeStage() const
{
    ComputerZoomHost* host = activeScreen();
    return host ? host->stage() : nullptr;
}

// The zoom as read out by accessibility tools; a slot without a viewer reads as "100%".
QString ComputerView::stageValue() const
{
    ComputerSlotViewer* viewer = m_model->viewers().existing(m_model->activeSlot());
    return viewer ? viewer->zoom().percentLabel() : QStringLiteral("100%");
}

void ComputerView::showDirectClick(const QPointF& point)
{
    m_tapRing->start(point);
}

void ComputerView::followViewers()
{
    for (int slot : m_model->viewers().openedSlots()) {
        // Hosts stay in m_screens once made, so this also keeps a second call from connecting the
        // same viewer's signals again.
        if (m_screens.contains(slot)) continue;
        ComputerSlotViewer* viewer = m_model->viewers().existing(slot);
        auto* host = new ComputerZoomHost(viewer, m_stage);
        host->hide();
        // Under the shield, the chips and the cards (stacked once, so a refresh repaints nothing).
        host->lower();
        m_screens.insert(slot, host);
        connect(&viewer->stream(), &ComputerStreamModel::changed, this, &ComputerView::refresh);
        connect(&viewer->stream(), &ComputerStreamModel::imageChanged, this, [this, slot] {
            // The card's first-frame wording; nothing else follows a frame.
            if (slot == m_model->activeSlot() && m_reconnect->isVisible()) refresh();
        });
        connect(viewer, &ComputerSlotViewer::zoomChanged, this, [this, slot] {
            // A hidden slot may change its zoom too, but the control and the description belong to
            // the active one. refresh() reads the zoom again after a switch.
            if (slot != m_model->activeSlot()) return;
            m_zoom->setZoom(m_model->viewers().existing(slot)->zoom());
            m_stage->setAccessibleDescription(stageValue());
        });
    }
    refresh();
}

// Works out the display from the model alone and keeps no record of what changed, so it can be
// called after any change. current is the status of the active slot, absent until one is known;
// full is the whole answer, from which each slot's own status is taken.
void ComputerView::refresh()
{
    const std::optional<ComputerStatus> current = m_model->current();
    const std::optional<ComputerStatus>& full = m_model->status();
    const bool ready = current && current->stateWord() == QLatin1String("ready");
    const bool human = current && current->controllerWord() == QLatin1String("human");
    const int active = m_model->activeSlot();
    ComputerSlotViewer* viewer = m_model->viewers().existing(active);

    for (auto it = m_screens.constBegin(); it != m_screens.constEnd(); ++it) {
        const std::optional<ComputerStatus> own = full ? full->status(it.key()) : std::nullopt;
        // Hidden hosts are updated too, each from its own slot's controller and not the active
        // one's. A slot without a status counts as not controlled by a person.
        it.value()->setHumanInControl(own && own->controllerWord() == QLatin1String("human"));
        it.value()->setVisible(it.key() == active);
    }
    const bool pool = full && full->isPool();
    // The name and the client are passed only for a pool; otherwise the menu uses its general
    // titles and leaves out the keep-warm setting.
    m_topBar->setInputs(current, pool ? std::optional<QString>(m_model->name(active)) : std::nullopt,
                        pool ? std::optional<ComputerClient>(m_model->client()) : std::nullopt);
    m_switcher->setCells(ComputerSwitcherCell::cells(full, m_model->pending(), *MachineRegistrySnapshot::current()), active);
    const std::optional<QString> pendingOp = m_model->pendingOp(active);
    const bool signIn = ComputerLabels::needsTailscaleSignIn(current);
    m_loginCard->setVisible(signIn);
    // current is dereferenced here, so signIn may be true only when a status exists.
    if (signIn) m_loginCard->setLoginUrl(current->exitNode ? current->exitNode->loginUrl : std::nullopt);
    if (!current) {
        m_offCard->setMode(ComputerOffCard::Mode::checking);
    } else if (!ready) {
        // A pending start or restart counts as starting before the status says so: state "off"
        // with "start" pending shows the starting card, while "off" with any other pending action
        // shows the off card.
        const bool starting = current->stateWord() == QLatin1String("starting")
                              || (pendingOp && (*pendingOp == QLatin1String("start") || *pendingOp == QLatin1String("restart")));
        m_offCard->setMode(starting ? ComputerOffCard::Mode::starting : ComputerOffCard::Mode::off);
    }
    // The login card takes the place of this one, as both are centred on the stage. When the
    // computer is ready the card is hidden and keeps its last mode.
    m_offCard->setVisible(!signIn && !ready);

    const bool watched = ComputerLabels::watchedByAgent(current);
    // The shield follows the agent alone, while the "Watching" chip also needs a ready computer.
    m_shield->setVisible(watched);
    m_watching->setVisible(ready && watched);
    if (watched) m_watchingText->setText(QStringLiteral("Watching ") + ComputerLabels::agentName(current ? current->agent : std::nullopt,
                                                                                                 *MachineRegistrySnapshot::current()));
    const bool connecting = ready && viewer && viewer->stream().isConnecting();
    // Cleared when the active slot has no viewer, so the card does not go on following the slot
    // shown before.
    m_reconnect->setStream(viewer ? &viewer->stream() : nullptr);
    m_reconnect->setVisible(connecting);

    m_dock->setVisible(ready);
    // An existing bar is kept through later refreshes, so it is made once for each stretch of
    // human control and not at every status change.
    if (ready && human && !m_keyboard) {
        m_keyboard = new ComputerKeyboardBar(*m_model, m_services.clipboard, true, m_keyboardPlace);
        m_keyboardPlace->layout()->addWidget(m_keyboard);
    } else if (!(ready && human) && m_keyboard) {
        // The next bar starts afresh.
        m_keyboard->hide();
        // Deletion waits for the event loop, so a call still running in the bar can finish. The
        // pointer is cleared at once, which lets the next refresh make a new bar.
        m_keyboard->deleteLater();
        m_keyboard = nullptr;
    }
    m_keyboardPlace->setVisible(m_keyboard != nullptr);
    m_zoom->setVisible(viewer && !ComputerLabels::needsTailscaleSignIn(current));
    if (viewer) m_zoom->setZoom(viewer->zoom());
    // value() would return a default agent for an unknown slot; the contains() test turns that
    // case into no agent.
    const std::optional<ComputerAgent> remembered =
        m_model->rememberedAgents().contains(active) ? std::optional<ComputerAgent>(m_model->rememberedAgents().value(active)) : std::nullopt;
    m_pill->setInputs({current, remembered, std::nullopt, {}, false});
    // The last argument tells the banner whether an action is pending for this slot.
    m_banner->setInputs(current, remembered, pendingOp.has_value());

    const std::optional<QString>& message = m_model->message();
    m_messageBar->setVisible(message.has_value());
    if (message) {
        m_messageText->setText(*message);
        const QColor ink = (m_model->messageIsError() ? RedesignPalette::danger : RedesignPalette::text).resolve(this);
        m_messageText->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    }
    m_stage->setAccessibleDescription(stageValue());
    // Comes last because the texts and visibilities set above decide the sizes it measures.
    layoutContent();
}

// The dock takes the bottom of the content area and the stage gets the rest. In an area 600 high,
// a dock that asks for 70 starts at y = 530 and the stage is 530 high. A dock taller than the area
// is cut to it, which leaves the stage a height of 0.
void ComputerView::layoutContent()
{
    const QRect area = m_content->rect();
    int dockHeight = 0;
    // isVisibleTo() also holds before the window is on screen, when isVisible() would be false and
    // the dock would get no room.
    if (m_dock->isVisibleTo(this)) {
        dockHeight = std::min(m_dock->sizeHint().height(), area.height());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1.
        m_dock->setGeometry(area.left(), area.bottom() + 1 - dockHeight, area.width(), dockHeight);
    }
    m_stage->setGeometry(area.left(), area.top(), area.width(), std::max(0, area.height() - dockHeight));
    const QSizeF fitted = ComputerZoomState::aspectFitStage(QSizeF(m_stage->size()));
    // Centres the fitted picture: on a stage 530 high, a fitted height of 500 gives y = 15. Hidden
    // hosts get the same rectangle, so a switch of slot needs no new placing.
    const QRect screen(int((m_stage->width() - fitted.width()) / 2), int((m_stage->height() - fitted.height()) / 2),
                       int(fitted.width()), int(fitted.height()));
    for (ComputerZoomHost* host : m_screens) host->setGeometry(screen);
    m_shield->setGeometry(m_stage->rect());
    // The cards take their preferred size first, since centring uses their width and height.
    m_offCard->adjustSize();
    m_loginCard->adjustSize();
    m_loginCard->move((m_stage->width() - m_loginCard->width()) / 2, (m_stage->height() - m_loginCard->height()) / 2);
    m_offCard->move((m_stage->width() - m_offCard->width()) / 2, (m_stage->height() - m_offCard->height()) / 2);
    m_banner->move(0, 0);
    // Has to come before the chip is placed, because the chip's position uses the banner's height:
    // under a banner 60 high it starts at y = 68, without one at 14.
    m_banner->fitWidth(m_stage->width());
    m_watching->adjustSize();
    // Under the banner when it shows.
    m_watching->move((m_stage->width() - m_watching->width()) / 2,
                     m_banner->isVisibleTo(m_stage) ? m_banner->height() + 8 : 14);
    m_reconnect->adjustSize();
    m_reconnect->move((m_stage->width() - m_reconnect->width()) / 2, (m_stage->height() - m_reconnect->height()) / 2);
}

bool ComputerView::eventFilter(QObject* watched, QEvent* event)
{
    // Both cases only trigger the placing. The event is not consumed, so the watched widget still
    // handles it.
    if ((watched == m_content && event->type() == QEvent::Resize) || (watched == m_dock && event->type() == QEvent::LayoutRequest))
        layoutContent();
    return QWidget::eventFilter(watched, event);
}

void ComputerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring a minimised window sends another show event while m_shown is still true, and the
    // model must not be started again for it.
    if (m_shown) return;
    m_shown = true;
    if (m_services.deepLink) {
        m_services.deepLink->viewOpened();
        // Before start(), so the model starts with the linked slot already opened.
        takeLinkedSlot();
    }
    m_model->start();
}

void ComputerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised.
    // It leaves m_shown set and the model running; only a hide by the program stops it.
    if (!m_shown || event->spontaneous()) return;
    m_shown = false;
    m_model->stop();
    if (m_services.deepLink) m_services.deepLink->viewClosed();
}

void ComputerView::takeLinkedSlot()
{
    if (!m_services.deepLink) return;
    // take() may return nothing, and the active slot then stays as it is. The time comes from the
    // injected clock, so a test can control it.
    if (const std::optional<int> slot = m_services.deepLink->take(m_services.clock->now())) m_model->open(*slot);
}

} // namespace tolvane
