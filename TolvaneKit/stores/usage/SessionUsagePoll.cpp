/*
 * Joins a `SessionUsageStore` to a `SceneKeyedPoll`: the constructor gives the poll one callback
 * that runs the store's watch for a target and one that clears the store, and start, stop and
 * target changes go straight to the poll. Both objects are created with this one as parent.
 */
#include "TolvaneKit/stores/usage/SessionUsagePoll.h"

#include "TolvaneKit/stores/header/SceneKeyedPoll.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {
/// The store's watch: a read at once, then 10 s after each read ends.
QCoro::Task<void> usagePollWatch(QPointer<SessionUsageStore> store, APIClient client, SessionConversationTarget target,
                                 CancellationToken token)
{
    // The arguments are held by value in the coroutine's frame, so they outlive the callback that
    // started the watch.
    if (!store) co_return;
    QCoro::Task<void> watch = store->run(client, target, token);
    co_await std::move(watch);
}
} // namespace

SessionUsagePoll::SessionUsagePoll(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                                   Clock* clock, QObject* parent)
    : QObject(parent)
    , m_store(new SessionUsageStore(clock, this))
{
    // A guarded pointer, so that a callback run after the store is deleted does nothing.
    QPointer<SessionUsageStore> store(m_store);
    m_poll = new SceneKeyedPoll(
        std::move(target), scene, QStringLiteral("session usage poll"),
        [store, client = std::move(client)](SessionConversationTarget polled, CancellationToken token) {
            // `client` is copied for each run, as the callback can be called again.
            return usagePollWatch(store, client, std::move(polled), std::move(token));
        },
        [store] {
            if (store) store->clear();
        },
        this);
}

QString SessionUsagePoll::taskKey(const SessionConversationTarget& target, bool active)
{
    return SceneKeyedPoll::taskKey(target, active);
}

const SessionConversationTarget& SessionUsagePoll::target() const { return m_poll->target(); }
const QString& SessionUsagePoll::key() const { return m_poll->key(); }
bool SessionUsagePoll::isRunning() const { return m_poll->isRunning(); }
void SessionUsagePoll::start() { m_poll->start(); }
void SessionUsagePoll::stop() { m_poll->stop(); }
void SessionUsagePoll::setTarget(SessionConversationTarget target) { m_poll->setTarget(std::move(target)); }

} // namespace tolvane
