/*
 * Ties a store's polling loop to a scene-keyed task: the poll object decides when a loop starts or
 * the reading is paused, while the store does the reading and the remaining methods forward to the
 * poll.
 */
#include "TolvaneKit/stores/conversation/SessionChatActivityPoll.h"

#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"
#include "TolvaneKit/stores/header/SceneKeyedPoll.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {
/// The store's loop: a read at once, then 2 s after each answer.
QCoro::Task<void> chatActivityPollLoop(QPointer<SessionChatActivityStore> store, APIClient client,
                                       SessionConversationTarget target, CancellationToken token)
{
    // A store already gone ends the task before any request; once started, run() watches the
    // store's life through its own QPointer.
    if (!store) co_return;
    QCoro::Task<void> loop = store->run(client, target, token);
    co_await std::move(loop);
}
} // namespace

SessionChatActivityPoll::SessionChatActivityPoll(APIClient client, SessionConversationTarget target,
                                                 SceneActivitySource* scene, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_store(new SessionChatActivityStore(clock, this))
{
    // The store is the older child, so QObject teardown deletes it before the poll. Callbacks hold
    // a QPointer and see null then, not a dangling pointer.
    QPointer<SessionChatActivityStore> store(m_store);
    m_poll = new SceneKeyedPoll(
        std::move(target), scene, QStringLiteral("session activity poll"),
        [store, client = std::move(client)](SessionConversationTarget polled, CancellationToken token) {
            return chatActivityPollLoop(store, client, std::move(polled), std::move(token));
        },
        [store] {
            // Besides showing the paused reading, clear() replaces the generation, so a loop still
            // waiting for an answer drops it.
            if (store) store->clear();
        },
        this);
}

QString SessionChatActivityPoll::taskKey(const SessionConversationTarget& target, bool active)
{
    return SceneKeyedPoll::taskKey(target, active);
}

const SessionConversationTarget& SessionChatActivityPoll::target() const { return m_poll->target(); }
const QString& SessionChatActivityPoll::key() const { return m_poll->key(); }
bool SessionChatActivityPoll::isRunning() const { return m_poll->isRunning(); }
void SessionChatActivityPoll::start() { m_poll->start(); }
void SessionChatActivityPoll::stop() { m_poll->stop(); }

} // namespace tolvane
