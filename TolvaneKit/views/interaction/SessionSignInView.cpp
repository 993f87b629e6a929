/*
 * Polls the sign-in status of one session and turns the answer into a card, a card with a retry
 * link, or a row saying that the link is unavailable. restart() clears outdated state and starts
 * the poll, whose runs enter check(); that stores status, error and failure count and calls
 * render(), which rebuilds widgets only where the result differs. A new refresh key or a retry
 * begins a new check, while the other display settings only draw again.
 */
#include "TolvaneKit/views/interaction/SessionSignInView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TNCard.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"
#include "TolvaneKit/stores/header/SceneKeyedPoll.h"
#include "TolvaneKit/stores/interaction/TabSceneActivity.h"
#include "TolvaneKit/views/signin/ProviderCallbackActions.h"
#include "TolvaneKit/views/signin/ProviderSignInActions.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The clock and host lookup get their defaults before the poll is built. restart() comes before
// the first render(), so drawing starts from cleared state.
SessionSignInView::SessionSignInView(APIClient client, SessionConversationTarget target, QString refreshKey,
                                     bool expectsLink, bool suppressUnavailableWarning, Services services,
                                     QWidget* parent)
    : QWidget(parent)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_refreshKey(std::move(refreshKey))
    , m_expectsLink(expectsLink)
    , m_suppress(suppressUnavailableWarning)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("session-sign-in"));
    setAccessibleName(QStringLiteral("Session sign-in"));
    if (!m_services.clock) m_services.clock = Clock::system();
    // render() calls this function without testing it, and calling an empty std::function throws.
    if (!m_services.kindHosts) m_services.kindHosts = [](const QString& cli) { return CLIKind(cli).oauthHosts(); };
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    m_activity = new TabSceneActivity(m_services.scene, this);
    QPointer<SessionSignInView> self(this);
    m_poll = new SceneKeyedPoll(
        m_target, m_activity, QStringLiteral("session sign-in check"),
        [self](SessionConversationTarget target, CancellationToken token) -> QCoro::Task<void> {
            if (!self) co_return;
            QCoro::Task<void> checking = self->check(std::move(target), token);
            co_await std::move(checking);
        },
        [self] {
            // Leaving the active window drops the card; an inactive tab keeps it.
            if (self && !self->m_activity->sceneActive()) {
                self->clearState();
                self->render();
            }
        },
        this);
    restart();
    render();
}

SessionSignInView::~SessionSignInView()
{
    m_poll->stop();
}

bool SessionSignInView::active() const
{
    return m_activity->isActive();
}

bool SessionSignInView::online() const
{
    return m_services.online ? m_services.online() : NetworkPathMonitor::shared().isSatisfied();
}

// Names the state that may be kept. Activity is left out on purpose: with workspace key W, refresh
// key p1 and one retry it is "W:p1:1" whether or not the tab is active, whereas checkKey() gives
// "W:true:p1:1" or "W:false:p1:1".
QString SessionSignInView::resetKey() const
{
    return m_target.workspaceKey() + QLatin1Char(':') + m_refreshKey + QLatin1Char(':') + QString::number(m_retry);
}

QString SessionSignInView::checkKey() const
{
    return m_target.workspaceKey() + QLatin1Char(':') + (active() ? QStringLiteral("true") : QStringLiteral("false")) +
           QLatin1Char(':') + m_refreshKey + QLatin1Char(':') + QString::number(m_retry);
}

// The owning view passes the key on at every state pass, even once a second while a prompt shows,
// so an equal key must not restart the check.
void SessionSignInView::setRefreshKey(const QString& key)
{
    if (key == m_refreshKey) return;
    m_refreshKey = key;
    restart();
}

// Affects only the unavailable row, so drawing again is enough and the running check goes on.
void SessionSignInView::setExpectsLink(bool expects)
{
    if (expects == m_expectsLink) return;
    m_expectsLink = expects;
    render();
}

void SessionSignInView::setSuppressUnavailableWarning(bool suppress)
{
    if (suppress == m_suppress) return;
    m_suppress = suppress;
    render();
}

void SessionSignInView::setTabActive(bool active)
{
    m_activity->setTabActive(active);
}

// The counter is part of resetKey(), so raising it makes restart() drop the old status and error.
// The card therefore goes at once and returns with the next answer that needs it.
void SessionSignInView::retry()
{
    ++m_retry;
    restart();
}

// Draws nothing itself; callers follow it with render().
void SessionSignInView::clearState()
{
    m_status.reset();
    m_error.reset();
    m_failures = 0;
}

// Does nothing for a key already seen, so a restart under the same key keeps the known status on
// screen.
void SessionSignInView::resetIfNeeded()
{
    const QString key = resetKey();
    if (m_resetTracker.activeKey == key) return;
    m_resetTracker.activeKey = key;
    clearState();
    render();
}

void SessionSignInView::restart()
{
    // A new key: the state of the old one goes first, then a new check.
    resetIfNeeded();
    // Stopped before the test below, so no earlier run goes on, and a following start() begins a
    // fresh one.
    m_poll->stop();
    if (m_target.cli == QLatin1String("openrouter")) return;
    m_poll->start();
}

// One run of the poll. It ends on cancellation or on an answer for another session; failed
// requests are counted and tried again after the usual interval.
QCoro::Task<void> SessionSignInView::check(SessionConversationTarget target, CancellationToken token)
{
    // `this` is touched only after the token says the view (and its poll) still stand.
    Clock* clock = m_services.clock;
    const APIClient client = m_client;
    while (true) {
        std::optional<SessionSignInStatus> answer;
        // The handler only notes the failure. Counting and drawing wait until the token has been
        // tested, because both touch the view.
        bool counted = false;
        try {
            auto get = client.get<SessionSignInStatus>(
                Endpoint::sessionAuthStatus(MachineID(target.machine), CLIKind(target.cli), target.id), token);
            answer = co_await std::move(get);
        } catch (...) {
            // The token comes first: once it is cancelled the view may be gone. A request that
            // reports itself as cancelled ends the run as well and is not counted as a failure.
            if (token.isCancelled()) co_return;
            if (APIError::from(std::current_exception()).kind() == APIError::Case::cancelled) co_return;
            counted = true;
        }
        if (token.isCancelled()) co_return;
        if (counted) {
            // Counts failures in a row, as a good answer sets it back to 0. The first two change
            // nothing on screen and the third sets the error. m_status is left alone, so a card
            // already shown survives the failures.
            ++m_failures;
            if (m_failures >= 3) m_error = kUnavailableError;
            Log::failure(QStringLiteral("exact-session sign-in status request failed"));
            render();
        } else if (answer->matches(target)) {
            if (m_status != answer) m_status = answer;
            m_error.reset();
            m_failures = 0;
            render();
        } else {
            // An answer about another session must not be shown here, so the status is dropped.
            // The run ends too, and it takes a new start of the poll to ask again.
            m_status.reset();
            m_error = kMismatchError;
            Log::failure(QStringLiteral("exact-session sign-in identity mismatch"));
            render();
            co_return;
        }
        auto sleeping = clock->sleepFor(kCheckIntervalMs, token);
        co_await std::move(sleeping);
        if (token.isCancelled()) co_return;
    }
}

// Picks the first that applies: a browser link accepted by the URL validator, a callback address,
// a callback prompt as text, and last the plain detail. The widget is returned without a parent;
// render() hands it to the card.
QWidget* SessionSignInView::buildActions(const SessionSignInStatus& status)
{
    const AuthHubOAuthURLValidator::Hosts& hosts =
        m_services.hosts ? *m_services.hosts : AuthHubOAuthURLValidator::builtInHosts();
    const std::optional<QString> candidate = status.recoveryURL(m_services.kindHosts, hosts);
    const AuthHubBrowserHandoff handoff =
        AuthHubOAuthURLValidator::handoff(candidate, m_target.cli, m_services.kindHosts(m_target.cli), hosts);
    if (handoff.isReady())
        return new ProviderSignInActions(handoff.url, m_target.cli, std::nullopt, m_services.opener, m_services.clipboard);
    // The callback address is only shown, copied or delivered to this session; never opened.
    if (const std::optional<QString> callback = status.callbackURL())
        return new ProviderCallbackActions(*callback, m_client, m_target, m_services.clipboard);
    if (status.callbackPrompt) {
        QString message = status.callbackPrompt->prompt;
        // The optional instruction goes on a line of its own below the prompt.
        if (status.callbackPrompt->instruction) message += QLatin1Char('\n') + *status.callbackPrompt->instruction;
        return ProviderCallbackActions::instruction(message, m_services.clipboard);
    }
    auto* detail = new QLabel(status.detail);
    detail->setObjectName(QStringLiteral("session-sign-in-detail"));
    // The text comes from the status answer, so it is shown literally, and any markup in it stays
    // visible as text.
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    detail->setFont(DesignFont::system(11));
    return detail;
}

// Takes a widget out of view at once but deletes it later. The names of the widget and its
// descendants are cleared, so a lookup by object name finds only the replacement. Null is
// accepted, so callers need no test.
void SessionSignInView::retire(QWidget* widget)
{
    if (!widget) return;
    widget->hide();
    widget->setObjectName(QString());
    for (QObject* child : widget->findChildren<QObject*>()) child->setObjectName(QString());
    widget->setParent(nullptr);
    widget->deleteLater();
}

// m_rendered remembers the status the current card was built from. As long as polls bring an equal
// status the card stays untouched; a different one, or none needing attention, retires it together
// with its retry link.
void SessionSignInView::render()
{
    const AuthHubOAuthURLValidator::Hosts& hosts =
        m_services.hosts ? *m_services.hosts : AuthHubOAuthURLValidator::builtInHosts();
    const bool attention = m_status && m_status->needsAttention(m_services.kindHosts, hosts);
    const bool showCard = attention;
    if (!showCard || m_rendered != m_status) {
        // Later: a retry button may be the one whose click got us here.
        retire(m_card);
        m_card = nullptr;
        m_actions = nullptr;
        retire(m_retryLink);
        m_retryLink = nullptr;
        m_rendered.reset();
    }
    if (showCard && !m_card) {
        m_actions = buildActions(*m_status);
        // Keeps a name the builder has already given, such as that of the detail label, and fills
        // in the general one otherwise.
        m_actions->setObjectName(m_actions->objectName().isEmpty() ? QStringLiteral("session-sign-in-actions")
                                                                   : m_actions->objectName());
        m_card = new TNCard(m_status->label, QStringLiteral("person.badge.key"), std::nullopt, TNCard::Tone::accent,
                            m_actions, this);
        m_card->setObjectName(QStringLiteral("session-sign-in-card"));
        m_card->setAccessibleName(m_status->label);
        m_card->setContentsMargins(12, 6, 12, 6);
        // Index 0 keeps the card above the retry link, which is appended at the end.
        m_column->insertWidget(0, m_card);
        m_card->show();
        // Without a recovery link the card offers nothing to open, so a fresh check is offered
        // beside it.
        if (!m_status->recoveryURL(m_services.kindHosts, hosts)) {
            m_retryLink = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Retry sign-in link"), this);
            m_retryLink->setObjectName(QStringLiteral("session-sign-in-retry-link"));
            m_retryLink->setAccessibleName(QStringLiteral("Retry sign-in link"));
            connect(m_retryLink, &QAbstractButton::clicked, this, &SessionSignInView::retry);
            m_column->addWidget(m_retryLink, 0, Qt::AlignLeft);
            m_retryLink->show();
        }
        m_rendered = m_status;
    }
    // Shown only if a link is expected, no card is up and three requests in a row have failed.
    // Being offline hides it, since then the network and not the link is the cause. This is judged
    // only when render() runs, so a change of network shows at the next pass.
    const bool unavailable =
        !showCard && m_error && m_expectsLink && !m_suppress && m_failures >= 3 && online();
    // Built once and left alone while the condition holds, so its retry button is not replaced by
    // each further failure.
    if (unavailable && !m_unavailable) {
        m_unavailable = new QWidget(this);
        m_unavailable->setObjectName(QStringLiteral("session-sign-in-unavailable"));
        auto* row = new QHBoxLayout(m_unavailable);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        auto* text = new QLabel(QStringLiteral("Sign-in link unavailable"), m_unavailable);
        text->setObjectName(QStringLiteral("session-sign-in-unavailable-text"));
        text->setFont(DesignFont::system(11));
        QPalette muted = text->palette();
        muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
        text->setPalette(muted);
        row->addWidget(text);
        m_unavailableRetry = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Retry"), m_unavailable);
        m_unavailableRetry->setObjectName(QStringLiteral("session-sign-in-retry"));
        m_unavailableRetry->setAccessibleName(QStringLiteral("Retry"));
        connect(m_unavailableRetry, &QAbstractButton::clicked, this, &SessionSignInView::retry);
        row->addWidget(m_unavailableRetry);
        row->addStretch(1);
        m_column->addWidget(m_unavailable);
        m_unavailable->show();
    } else if (!unavailable && m_unavailable) {
        retire(m_unavailable);
        m_unavailable = nullptr;
        m_unavailableRetry = nullptr;
    }
    // Sent after every pass, even if nothing changed, so receivers should cope with repeats.
    Q_EMIT contentChanged();
}

} // namespace tolvane
