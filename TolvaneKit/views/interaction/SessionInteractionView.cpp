/*
 * Builds the widget tree in the constructor and later shows, hides or fills its parts from what
 * the store reports. The poll loop and the button handlers call the store; its interactionChanged
 * signal leads to render(), which creates, updates or drops the card, and stateChanged leads to
 * renderState(), which only adjusts what is there. render() runs through renderState(), and that
 * runs through placeCard(), so the card is settled before visibility and margins, and the scroll
 * box height comes last. The button handlers start tasks that outlast the click, so they copy the
 * target, id and text and hold the store through a QPointer.
 */
#include "TolvaneKit/views/interaction/SessionInteractionView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/stores/header/SceneKeyedPoll.h"
#include "TolvaneKit/stores/interaction/SessionInteractionStore.h"
#include "TolvaneKit/stores/interaction/TabSceneActivity.h"
#include "TolvaneKit/views/askcards/AskCardStack.h"
#include "TolvaneKit/views/interaction/SessionInteractionCard.h"
#include "TolvaneKit/views/interaction/SessionSignInView.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tolvane {

namespace {

// Inner margin of the prompt column while the glass panel is drawn; without glass renderState()
// sets it to 0.
constexpr int kGlassPadding = 15;
// The shadow rings add their own growth to this radius, which keeps their corners concentric with
// the panel's.
constexpr qreal kGlassRadius = 22;
// The panel's shadow: black at 0.35, radius 15, 6 points up. The view keeps
// room for it above and below the panel.
constexpr double kGlassShadowOpacity = 0.35;
constexpr int kGlassShadowRadius = 15;
constexpr int kGlassShadowRise = 6;

// The text doubles as the accessible name; `name` is the object name only.
QPushButton* interactionViewButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFont(DesignFont::system(11));
    button->setFlat(true);
    return button;
}

} // namespace

// The order of construction matters: makeSignIn() reads m_activity and m_column, and the closing
// render() touches the row, block and action widgets, so all of these have to exist by then.
SessionInteractionView::SessionInteractionView(APIClient client, SessionConversationTarget target, bool statusEnabled,
                                               bool offersTerminal, bool docked, Services services, QWidget* parent)
    : QWidget(parent)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_statusEnabled(statusEnabled)
    , m_offersTerminal(offersTerminal)
    , m_docked(docked)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("session-interaction"));
    setAccessibleName(QStringLiteral("Session prompts"));
    // Replaced once here, so that the code below and the child views can use the clock without a
    // null test.
    if (!m_services.clock) m_services.clock = Clock::system();
    m_store = new SessionInteractionStore(m_services.clock, m_services.errors, this);
    m_activity = new TabSceneActivity(m_services.scene, this);

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(12, 0, 12, 0);
    m_outer->setSpacing(8);
    // The ask cards of the session go here, above the CLI prompt.
    m_askSlot = new QWidget(this);
    m_askSlot->setObjectName(QStringLiteral("ask-card-stack"));
    auto* askLayout = new QVBoxLayout(m_askSlot);
    askLayout->setContentsMargins(0, 0, 0, 0);
    m_outer->addWidget(m_askSlot);
    // Without records m_askCards stays null and the slot stays empty, which is why later uses test
    // the pointer.
    if (m_services.askRecords) {
        AskCardStack::Services asks;
        asks.clock = m_services.clock;
        asks.records = m_services.askRecords;
        asks.scene = m_services.scene;
        asks.clipboard = m_services.clipboard;
        m_askCards = new AskCardStack(m_client, m_target, asks, m_askSlot);
        askLayout->addWidget(m_askCards);
    }

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("session-interaction-prompt-column"));
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(6);
    m_outer->addWidget(m_column);
    // The stretch takes surplus height, so the column stays at the top at its own height instead
    // of being pulled apart.
    m_outer->addStretch(1);

    m_noticeSlot = new QWidget(m_column);
    m_noticeSlot->setObjectName(QStringLiteral("session-interaction-signed-out-slot"));
    auto* noticeLayout = new QVBoxLayout(m_noticeSlot);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->addWidget(m_noticeSlot);

    m_signIn = makeSignIn();
    m_columnLayout->addWidget(m_signIn);

    m_reconnecting = new QWidget(m_column);
    m_reconnecting->setObjectName(QStringLiteral("session-interaction-reconnecting"));
    m_reconnecting->setAccessibleName(kReconnecting);
    auto* reconnectRow = new QHBoxLayout(m_reconnecting);
    reconnectRow->setContentsMargins(0, 0, 0, 0);
    reconnectRow->setSpacing(8);
    auto* reconnectText = new QLabel(kReconnecting, m_reconnecting);
    reconnectText->setFont(DesignFont::system(11));
    reconnectRow->addWidget(reconnectText);
    m_retry = interactionViewButton(QStringLiteral("Retry"), QStringLiteral("session-interaction-retry"), m_reconnecting);
    reconnectRow->addWidget(m_retry);
    reconnectRow->addStretch(1);
    m_reconnecting->hide();
    m_columnLayout->addWidget(m_reconnecting);

    m_promptBlock = new QWidget(m_column);
    m_promptBlock->setObjectName(QStringLiteral("session-interaction-prompt"));
    auto* promptLayout = new QVBoxLayout(m_promptBlock);
    promptLayout->setContentsMargins(0, 0, 0, 0);
    promptLayout->setSpacing(4);
    // Only the docked form gets a scroll area. A null m_cardScroll is how render() and placeCard()
    // later recognise the undocked form, where the card sits directly in the prompt block.
    if (m_docked) {
        m_cardScroll = new QScrollArea(m_promptBlock);
        m_cardScroll->setObjectName(QStringLiteral("session-interaction-card-scroll"));
        m_cardScroll->setFrameShape(QFrame::NoFrame);
        // The card follows the viewport's width by itself, which leaves only the height for
        // placeCard() to manage.
        m_cardScroll->setWidgetResizable(true);
        m_cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A filled viewport would cover the panel that paintEvent() draws beneath it.
        m_cardScroll->viewport()->setAutoFillBackground(false);
        promptLayout->addWidget(m_cardScroll);
    }
    m_statusLine = new QLabel(m_promptBlock);
    m_statusLine->setObjectName(QStringLiteral("session-interaction-status-line"));
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->setWordWrap(true);
    m_statusLine->setFont(DesignFont::system(11));
    m_statusLine->hide();
    promptLayout->addWidget(m_statusLine);
    m_promptBlock->hide();
    m_columnLayout->addWidget(m_promptBlock);

    m_actions = new QWidget(m_column);
    m_actions->setObjectName(QStringLiteral("session-interaction-actions"));
    auto* actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(14);
    m_dismiss = interactionViewButton(QStringLiteral("Dismiss"), QStringLiteral("session-interaction-dismiss"), m_actions);
    actionRow->addWidget(m_dismiss);
    m_refresh = interactionViewButton(QStringLiteral("Refresh"), QStringLiteral("session-interaction-refresh"), m_actions);
    actionRow->addWidget(m_refresh);
    actionRow->addStretch(1);
    m_actions->hide();
    m_columnLayout->addWidget(m_actions);

    connect(m_retry, &QPushButton::clicked, this, &SessionInteractionView::refreshNow);
    connect(m_refresh, &QPushButton::clicked, this, &SessionInteractionView::refreshNow);
    connect(m_dismiss, &QPushButton::clicked, this, &SessionInteractionView::dismiss);
    connect(m_store, &SessionInteractionStore::interactionChanged, this, &SessionInteractionView::render);
    connect(m_store, &SessionInteractionStore::stateChanged, this, &SessionInteractionView::renderState);
    connect(m_activity, &SceneActivitySource::activeChanged, this, &SessionInteractionView::renderState);

    // The poll may run its closure when the view is already gone, so the closure holds a QPointer
    // and tests it before entering the member coroutine.
    QPointer<SessionInteractionView> self(this);
    m_poll = new SceneKeyedPoll(
        m_target, m_activity, QStringLiteral("session interaction poll"),
        [self](SessionConversationTarget polled, CancellationToken token) -> QCoro::Task<void> {
            if (!self) co_return;
            QCoro::Task<void> loop = self->pollLoop(std::move(polled), token);
            co_await std::move(loop);
        },
        // Leaving the active window keeps the prompt: the next run refreshes it.
        [] {}, this);
    m_poll->start();
    // Gives rows and margins their first state even if the store has nothing to report yet.
    render();
}

// Both repeating tasks work against this view, so they are told to stop before its members are
// destroyed.
SessionInteractionView::~SessionInteractionView()
{
    m_poll->stop();
    if (m_expiryTicker) m_expiryTicker->cancel();
}

// Estimates what is left for the details after a fixed 110 and 56 per option, but never below the
// floor. With maxHeight 400 and 3 options that is 400 - 110 - 168 = 122, used as it is without
// context and raised to 140 with it. An unknown height gives no cap, and fractions are cut off.
std::optional<int> SessionInteractionView::detailsMaxHeight(std::optional<double> maxHeight, qsizetype options,
                                                             bool hasContext)
{
    if (!maxHeight) return std::nullopt;
    const double floor = hasContext ? 140 : 72;
    return int(std::max(floor, *maxHeight - 110 - 56 * double(options)));
}

// dockHeight - shownHeight is what the dock needs besides the card. With 600 available, a dock of
// 300 and a card box of 200, the rest takes 100 and the cap is 600 - 100 - 8 = 492. If box and
// dock both grow by 50 the result is the same, so the cap does not chase its own effect. Heights
// of 0 or less count as not measured yet and give no cap.
std::optional<int> SessionInteractionView::cardCap(std::optional<double> availableHeight, double dockHeight,
                                                   double shownHeight)
{
    if (!availableHeight || *availableHeight <= 0 || dockHeight <= 0 || shownHeight <= 0) return std::nullopt;
    return int(std::max(80.0, *availableHeight + (shownHeight - dockHeight) - 8));
}

// Builds a card for the current m_target with no refresh key and no expected link; renderState()
// supplies both from the prompt. The tab state is copied in because a replacement may be made
// while the tab is inactive.
SessionSignInView* SessionInteractionView::makeSignIn()
{
    SessionSignInView::Services signIn;
    signIn.clock = m_services.clock;
    signIn.scene = m_services.scene;
    signIn.opener = m_services.opener;
    signIn.clipboard = m_services.clipboard;
    signIn.online = m_services.online;
    signIn.kindHosts = m_services.kindHosts;
    signIn.hosts = m_services.hosts;
    auto* view = new SessionSignInView(m_client, m_target, QString(), false, !m_statusEnabled, signIn, m_column);
    view->setTabActive(m_activity->tabActive());
    return view;
}

// The slot becomes the notice's parent and so deletes it along with the view. Null is ignored.
void SessionInteractionView::setSignedOutNotice(QWidget* notice)
{
    if (!notice) return;
    notice->setParent(m_noticeSlot);
    m_noticeSlot->layout()->addWidget(notice);
}

// m_target changes first because makeSignIn() reads it, and the store is cleared before the poll
// moves on, so the old session's prompt is not left standing under the new target. An equal target
// returns early; otherwise the sign-in card would be rebuilt and its check restarted for nothing.
void SessionInteractionView::setTarget(SessionConversationTarget target)
{
    if (target == m_target) return;
    m_target = std::move(target);
    resetFor(m_target);
    // The sign-in card belongs to one session: another session gets a new one.
    SessionSignInView* old = m_signIn;
    m_signIn = makeSignIn();
    // The layout hands back the old card's item, which is ours to delete.
    delete m_columnLayout->replaceWidget(old, m_signIn);
    m_signIn->show();
    old->hide();
    old->deleteLater();
    m_poll->setTarget(m_target);
    if (m_askCards) m_askCards->setTarget(m_target);
}

// The sign-in card keeps a tab state of its own, so the change has to be passed on to the children
// as well as to m_activity.
void SessionInteractionView::setTabActive(bool active)
{
    m_activity->setTabActive(active);
    m_signIn->setTabActive(active);
    if (m_askCards) m_askCards->setTabActive(active);
}

// Keeps two limits from one height: the whole of it for the card's scroll box and 0.4 of it for
// the card's details, so 800 gives 320. A height of 0 or less resets both, which lifts the caps.
// The details cap is applied before placeCard(), since it changes the natural height measured
// there.
void SessionInteractionView::setChatHeights(double availableHeight, double dockHeight)
{
    if (availableHeight > 0) {
        m_availableHeight = availableHeight;
        m_maxHeight = 0.4 * availableHeight;
    } else {
        m_availableHeight.reset();
        m_maxHeight.reset();
    }
    m_dockHeight = dockHeight;
    if (m_askCards) m_askCards->setMaxHeight(m_maxHeight);
    if (m_card) {
        const auto& prompt = m_card->prompt();
        m_card->setDetailsMaxHeight(detailsMaxHeight(m_maxHeight, prompt.options.size(), prompt.hasContext()));
    }
    placeCard();
}

QString SessionInteractionView::pollKey() const
{
    return m_poll->key();
}

// Glass needs something to frame: a prompt, or the reconnecting row. With the status disabled that
// row is hidden, so reconnecting alone must not bring up an empty panel. A notice or sign-in card
// alone does not bring it up either.
bool SessionInteractionView::isGlass() const
{
    return m_docked && (m_store->interaction() || (m_store->isReconnecting() && m_statusEnabled));
}

QRect SessionInteractionView::panelRect() const
{
    return m_column->geometry();
}

// The result depends on the time as well as on the store: a prompt can expire without any signal,
// so renderState() asks again on each expiry tick. While submittedID names this prompt the card
// stays disabled, which keeps the same prompt from being answered twice.
bool SessionInteractionView::cardEnabled() const
{
    const auto& prompt = m_store->interaction();
    if (!prompt) return false;
    return prompt->actionable && prompt->isCurrent(m_services.clock->now()) && !m_store->isSending() &&
           m_store->submittedID() != prompt->id && m_activity->sceneActive();
}

// Called from setTarget() and at the start of each poll run; whichever comes first for a key
// clears, and the other finds the key already stored. A poll that restarts for the same session
// therefore keeps the prompt and the typed text.
void SessionInteractionView::resetFor(const SessionConversationTarget& target)
{
    const QString key = target.workspaceKey();
    if (m_resetTracker.activeKey == key) return;
    m_resetTracker.activeKey = key;
    m_store->clear();
    m_text.clear();
    // Tested after clear(), because the store's change signal may already have made render() drop
    // the card.
    if (m_card) m_card->setText(QString());
}

// One run of the poll. Everything used after an await is copied into locals first, and the token
// is tested before the store is touched again, since a cancelled run may have outlived the view.
QCoro::Task<void> SessionInteractionView::pollLoop(SessionConversationTarget target, CancellationToken token)
{
    resetFor(target);
    // Comes after the reset, so switching to such a session still clears what the previous one
    // showed.
    if (target.cli == QLatin1String("openrouter")) co_return;
    SessionInteractionStore* store = m_store;
    Clock* clock = m_services.clock;
    const APIClient client = m_client;
    const std::function<bool()> online = m_services.online;
    while (!token.isCancelled()) {
        // Asked anew each round, so a change of network reaches the store before its next refresh.
        store->setOnline(online ? online() : NetworkPathMonitor::shared().isSatisfied());
        auto refreshing = store->refresh(client, target, token);
        co_await std::move(refreshing);
        if (token.isCancelled()) co_return;
        // The interval is read after the refresh, so the outcome of this round already decides how
        // long to wait.
        auto sleeping = clock->sleepFor(store->pollIntervalMs(), token);
        co_await std::move(sleeping);
    }
}

// Sends one answer. The id and the text are taken at the click, so a poll that swaps the prompt
// meanwhile cannot redirect the answer to another one. With "yes" typed, "submit" sends "yes" and
// any other action sends no text at all; "submit" with an empty field still sends an empty string,
// which differs from no text.
void SessionInteractionView::perform(const SessionInteractionAnswer& answer)
{
    const auto& prompt = m_store->interaction();
    if (!prompt) return;
    // The typed text goes only with "submit"; it leaves the field whatever the action.
    const QString typed = m_text;
    m_text.clear();
    if (m_card) m_card->setText(QString());
    const std::optional<QString> text =
        answer.action == QLatin1String("submit") ? std::optional<QString>(typed) : std::nullopt;
    QPointer<SessionInteractionStore> store(m_store);
    // The task is tied to the store and not to the card, because the card may be dropped while the
    // answer is still on its way.
    OwnedTask::start(m_store, QStringLiteral("session interaction answer"),
                     [store, client = m_client, target = m_target, id = prompt->id, answer,
                      text](CancellationToken token) -> QCoro::Task<void> {
                         if (!store) co_return;
                         auto submitting = store->submit(client, target, id, answer.action, answer.optionId,
                                                         answer.optionIds, text, token);
                         co_await std::move(submitting);
                     });
}

// Names the prompt by the id it had at the click. Unlike perform() it leaves the typed text alone.
void SessionInteractionView::dismiss()
{
    const auto& prompt = m_store->interaction();
    if (!prompt) return;
    QPointer<SessionInteractionStore> store(m_store);
    OwnedTask::start(m_store, QStringLiteral("session interaction dismiss"),
                     [store, client = m_client, target = m_target, id = prompt->id](CancellationToken token)
                         -> QCoro::Task<void> {
                         if (!store) co_return;
                         auto dismissing = store->dismiss(client, target, id, token);
                         co_await std::move(dismissing);
                     });
}

// An extra refresh beside the poll, used by both "Retry" and "Refresh". The loop's current sleep
// is not cut short, so its next round comes at its usual time.
void SessionInteractionView::refreshNow()
{
    QPointer<SessionInteractionStore> store(m_store);
    OwnedTask::start(m_store, QStringLiteral("session interaction refresh"),
                     [store, client = m_client, target = m_target](CancellationToken token) -> QCoro::Task<void> {
                         if (!store) co_return;
                         auto refreshing = store->refresh(client, target, token);
                         co_await std::move(refreshing);
                     });
}

// Brings the card in line with the store's prompt: none becomes a new card, an existing card is
// reused, and a vanished prompt retires it. Reuse matters because each poll may report the prompt
// again, and rebuilding would disturb someone typing.
void SessionInteractionView::render()
{
    const auto& prompt = m_store->interaction();
    if (prompt) {
        const std::optional<int> cap = detailsMaxHeight(m_maxHeight, prompt->options.size(), prompt->hasContext());
        if (!m_card) {
            // Made without a parent; setWidget() or insertWidget() below gives it one.
            m_card = new SessionInteractionCard(*prompt, cardEnabled(), m_store->isSending(), m_offersTerminal, cap);
            m_card->setText(m_text);
            connect(m_card, &SessionInteractionCard::answered, this, &SessionInteractionView::perform);
            // m_text mirrors the field, so perform() can read the typed text without asking the
            // card.
            connect(m_card, &SessionInteractionCard::textEdited, this, [this](const QString& text) { m_text = text; });
            connect(m_card, &SessionInteractionCard::openTerminalRequested, this,
                    &SessionInteractionView::openTerminalRequested);
            connect(m_card, &SessionInteractionCard::linkActivated, this, [this](const QUrl& url) {
                if (m_services.opener) m_services.opener->open(url);
            });
            // The card's own layout changes (a rebuild, an opened command) resize its scroll box.
            m_card->installEventFilter(this);
            if (m_cardScroll) {
                // setWidget() switches the card's background fill on, so it has to be switched off
                // after this call and not before.
                m_cardScroll->setWidget(m_card);
                // The glass panel shows through.
                m_card->setAutoFillBackground(false);
            }
            else static_cast<QVBoxLayout*>(m_promptBlock->layout())->insertWidget(0, m_card);
            // A widget added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            m_card->show();
        } else {
            // The same id means the same question, so the typed text stays. Another id clears it,
            // or text meant for one prompt could be submitted to the next.
            if (m_card->prompt().id != prompt->id) {
                m_text.clear();
                m_card->setText(QString());
            }
            m_card->setPrompt(*prompt);
            m_card->setDetailsMaxHeight(cap);
        }
        m_promptBlock->show();
    } else if (m_card) {
        m_text.clear();
        SessionInteractionCard* old = m_card;
        // Cleared before the old card is taken apart, so that placeCard(), cardEnabled() callers
        // and the event filter no longer act on it.
        m_card = nullptr;
        // Later: the card may be inside the click that removed its prompt.
        old->hide();
        // The card lives on until the event loop runs; without a name, a lookup by object name
        // does not find it.
        old->setObjectName(QString());
        // takeWidget() hands ownership back from the scroll area, so that deleteLater() alone
        // decides when the card dies.
        if (m_cardScroll) m_cardScroll->takeWidget();
        old->setParent(nullptr);
        old->deleteLater();
        m_promptBlock->hide();
    }
    renderState();
    followExpiry();
}

// Can run at any time and any number of times: it derives everything from the store, the clock and
// the activity. It runs after each render(), on store and activity changes and on each expiry
// tick.
void SessionInteractionView::renderState()
{
    const auto& prompt = m_store->interaction();
    const bool reconnecting = m_store->isReconnecting();
    m_reconnecting->setVisible(reconnecting && m_statusEnabled);
    // The store may already have a new state while render() has not yet made or removed the card;
    // the card and its line are touched only when both exist.
    if (m_card && prompt) {
        m_card->setState(cardEnabled(), m_store->isSending());
        QString line;
        // Expiry wins over an attempted action, and while the answer is still being sent there is
        // no line at all.
        if (!prompt->isCurrent(m_services.clock->now())) line = kExpired;
        else if (m_store->submittedID() == prompt->id && !m_store->isSending()) line = kAttempted;
        m_statusLine->setText(line);
        m_statusLine->setVisible(!line.isEmpty());
    }
    // With an error or while reconnecting the whole row goes, and "Retry" in the reconnecting row
    // does the same as "Refresh".
    const bool actions = prompt && !m_store->error() && !reconnecting;
    m_actions->setVisible(actions);
    m_dismiss->setVisible(prompt && prompt->kind == QLatin1String("notice"));
    m_dismiss->setEnabled(!m_store->isSending());
    m_refresh->setEnabled(!m_store->isSending());
    // The prompt's id serves as the refresh key: a new prompt restarts the sign-in check, while
    // repeated calls with the same id do nothing.
    m_signIn->setRefreshKey(prompt ? prompt->id : QString());
    // Recognised by the title's wording: a "text" prompt titled "Finish Sign-In" counts, since
    // case is ignored, but "Log in" does not.
    m_signIn->setExpectsLink(prompt && prompt->kind == QLatin1String("text") &&
                             prompt->title.contains(QLatin1String("sign-in"), Qt::CaseInsensitive));
    m_signIn->setSuppressUnavailableWarning(m_store->error().has_value() || !m_statusEnabled);
    const int margin = isGlass() ? kGlassPadding : 0;
    m_columnLayout->setContentsMargins(margin, margin, margin, margin);
    // The shadow falls upwards, so the room is uneven: 15 + 6 = 21 above the panel and 15 - 6 = 9
    // below.
    if (isGlass()) m_outer->setContentsMargins(12, kGlassShadowRadius + kGlassShadowRise, 12, kGlassShadowRadius - kGlassShadowRise);
    else m_outer->setContentsMargins(12, 0, 12, 0);
    placeCard();
    // Glass may have come or gone without any change of size, so a repaint is asked for
    // explicitly.
    update();
}

// Keeps one ticker exactly while there is a prompt. The comparison returns early when the two
// already agree, so repeated render() calls do not start a second one.
void SessionInteractionView::followExpiry()
{
    const bool shown = m_store->interaction().has_value();
    if (shown == m_expiryTicker.has_value()) return;
    if (!shown) {
        // Cancelled before the token is dropped, since afterwards nothing here could reach the
        // task.
        m_expiryTicker->cancel();
        m_expiryTicker.reset();
        return;
    }
    QPointer<SessionInteractionView> self(this);
    Clock* clock = m_services.clock;
    m_expiryTicker = OwnedTask::start(this, QStringLiteral("session interaction expiry tick"),
                                      [self, clock](CancellationToken token) -> QCoro::Task<void> {
                                          while (true) {
                                              // An expiry therefore shows up to about a second
                                              // late. The ticking goes on after it, until the
                                              // prompt itself goes.
                                              auto sleeping = clock->sleepFor(1000, token);
                                              co_await std::move(sleeping);
                                              // Leaves the endless loop by exception once
                                              // cancelled, before the view is looked at.
                                              token.throwIfCancelled();
                                              if (!self) co_return;
                                              self->renderState();
                                          }
                                      });
}

// Gives the scroll box the card's natural height, or the cap if that is smaller: with a cap of 492
// a card of 200 gets 200, and one of 700 gets 492 and scrolls. Undocked there is no box and the
// layout does the work.
void SessionInteractionView::placeCard()
{
    if (!m_cardScroll || !m_card) return;
    // Before the first layout the viewport may have no width; 1 keeps the height-for-width
    // question valid.
    const int width = std::max(1, m_cardScroll->viewport()->width());
    // Applies pending layout changes first, or the heights below could still be those of the
    // previous content.
    m_card->layout()->activate();
    // Wrapped text reports its height only for a given width, other content only through its
    // hints, so the largest of the three is taken.
    const int natural = std::max({m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : 0,
                                  m_card->sizeHint().height(), m_card->minimumSizeHint().height()});
    const std::optional<int> cap = cardCap(m_availableHeight, m_dockHeight, m_cardScroll->height());
    const int shown = cap ? std::min(natural, *cap) : natural;
    // Setting the height asks for another layout pass; skipping equal values keeps that from going
    // round in circles.
    if (m_cardScroll->height() != shown) m_cardScroll->setFixedHeight(shown);
}

// The filter sees the request before the card has handled it, so the placing is queued until
// afterwards. Several queued calls do no harm, because placeCard() leaves an unchanged height
// alone. The event is passed on in any case.
bool SessionInteractionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest) QMetaObject::invokeMethod(this, [this] { placeCard(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// The card is placed again even if only the width changed, because text then wraps differently.
// heightChanged goes out only for a new height; m_lastHeight starts at -1, so the first resize
// reports too.
void SessionInteractionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
    if (height() != m_lastHeight) {
        // Stored before the signal, so that a resize caused by a receiver is compared with the new
        // height.
        m_lastHeight = height();
        Q_EMIT heightChanged(height());
    }
}

// Draws only the panel behind the column; the child widgets paint themselves on top of it.
void SessionInteractionView::paintEvent(QPaintEvent*)
{
    if (!isGlass()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so that the 1 pixel edge line, centred on the path, falls on whole
    // pixels inside the column.
    const QRectF frame = QRectF(m_column->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The shadow first: rings growing over the radius, each faint, so that
    // together they fade out from the panel's edge; it falls upwards.
    p.setPen(Qt::NoPen);
    const QRectF shadow = frame.translated(0, -kGlassShadowRise);
    // One ring's alpha such that all of them together reach the opacity.
    const double ring = 1.0 - std::pow(1.0 - kGlassShadowOpacity, 1.0 / kGlassShadowRadius);
    p.setBrush(QColor::fromRgbF(0, 0, 0, float(ring)));
    // The farther out a point lies, the fewer rings cover it: 10 pixels from the shadow's edge
    // only rings 11 to 15 do, which gives 1 - 0.65^(5/15), about 0.13.
    for (int i = kGlassShadowRadius; i >= 1; --i) {
        const double grow = double(i);
        p.drawRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), kGlassRadius + grow, kGlassRadius + grow);
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, kGlassRadius, kGlassRadius);
    // Filled after the rings, because they also darken the area inside the panel.
    p.fillPath(shape, RedesignPalette::group.resolve(this));
    QColor edge = RedesignPalette::accent.resolve(this);
    edge.setAlphaF(0.38);
    p.strokePath(shape, QPen(edge, 1));
}

} // namespace tolvane
