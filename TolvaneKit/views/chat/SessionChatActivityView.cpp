/*
 * Shows a chat's activity by pushing readings into one indicator, taken either from a poll the
 * view owns or from a conversation store it shares. Both constructors settle the target, build the
 * indicator, connect to their source and then call `follow`, which hands over the current reading
 * as a whole. Later changes of the source come back through `follow` in the same way. Showing and
 * hiding the view starts and stops the poll; the conversation form has none, so those events
 * change nothing there.
 */
#include "TolvaneKit/views/chat/SessionChatActivityView.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityPoll.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionChatActivityView::SessionChatActivityView(APIClient client, SessionConversationTarget target,
                                                 SceneActivitySource* scene, Clock* clock, WorkingAnimationGate* gate,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
{
    // Takes `m_target` because `target` was already moved from in the initialiser list.
    m_poll = new SessionChatActivityPoll(std::move(client), m_target, scene, clock, this);
    build(clock, gate);
    SessionChatActivityStore* store = &m_poll->store();
    connect(store, &SessionChatActivityStore::activityChanged, this, &SessionChatActivityView::follow);
    connect(store, &SessionChatActivityStore::receivedAtChanged, this, &SessionChatActivityView::follow);
    connect(store, &SessionChatActivityStore::workingSinceChanged, this, &SessionChatActivityView::follow);
    // Draws the state the store holds now, since the connections report later changes alone.
    // `build` must have made the indicator by this point.
    follow();
}

SessionChatActivityView::SessionChatActivityView(std::shared_ptr<SessionConversationStore> conversation, Clock* clock,
                                                 WorkingAnimationGate* gate, QWidget* parent)
    : QWidget(parent)
    , m_conversation(std::move(conversation))
{
    if (m_conversation) m_target = m_conversation->target();
    build(clock, gate);
    if (m_conversation) {
        connect(m_conversation.get(), &SessionConversationStore::changed, this,
                [this](SessionConversationStore::Field field) {
                    using F = SessionConversationStore::Field;
                    // The signal names the field that changed; these three are the ones `follow`
                    // reads from the conversation.
                    if (field == F::activity || field == F::activityReceivedAt || field == F::workingSince) follow();
                });
    }
    follow();
}

SessionChatActivityView::~SessionChatActivityView()
{
    // The poll's loop ends (and clears its store) after this view is gone:
    // nothing of it may reach the view any more.
    if (m_poll) {
        disconnect(&m_poll->store(), nullptr, this, nullptr);
        m_poll->stop();
    }
}

void SessionChatActivityView::build(Clock* clock, WorkingAnimationGate* gate)
{
    setObjectName(QStringLiteral("session-chat-activity"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_indicator = new ChatActivityIndicator(clock, gate, this);
    layout->addWidget(m_indicator);
}

QString SessionChatActivityView::provider() const
{
    return CLIKind(m_target.cli).displayName();
}

void SessionChatActivityView::follow()
{
    if (m_poll) {
        const SessionChatActivityStore& store = m_poll->store();
        m_indicator->setReading(store.activity(), store.receivedAt(), provider(), store.workingSince());
        return;
    }
    // Without a conversation the indicator still gets a complete reading: checking, no time of
    // receipt and no start of work.
    if (!m_conversation) {
        m_indicator->setReading(SessionChatActivity::checking(), QDateTime(), provider(), std::nullopt);
        return;
    }
    const std::optional<SessionChatActivity>& activity = m_conversation->activity();
    m_indicator->setReading(activity.value_or(SessionChatActivity::checking()), m_conversation->activityReceivedAt(),
                            provider(), m_conversation->workingSince());
}

void SessionChatActivityView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_poll) m_poll->start();
}

void SessionChatActivityView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window also sends a hide event, but the widget still counts as visible then,
    // so the poll is not stopped. The show event on restoring therefore calls `start` on a poll
    // that was already started.
    if (m_poll && !isVisible()) m_poll->stop();
}

} // namespace tolvane
