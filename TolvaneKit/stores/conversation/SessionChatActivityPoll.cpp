#include "TolvaneKit/stores/conversation/SessionChatActivityPoll.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"

namespace tolvane {

SessionChatActivityPoll::SessionChatActivityPoll(APIClient client, SessionConversationTarget target,
                                                 SceneActivitySource* scene, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_scene(scene)
    , m_store(new SessionChatActivityStore(clock, this))
{
    if (scene) {
        connect(scene, &SceneActivitySource::activeChanged, this, [this](bool active) {
            if (!m_running) return;
            if (!active) m_store->clear();
            restart();
        });
    }
}

QString SessionChatActivityPoll::taskKey(const SessionConversationTarget& target, bool active)
{
    return target.machine + QLatin1Char('|') + target.cli + QLatin1Char('|') + target.id + QLatin1Char(':') +
           (active ? QStringLiteral("true") : QStringLiteral("false"));
}

bool SessionChatActivityPoll::sceneActive() const { return !m_scene || m_scene->isActive(); }

void SessionChatActivityPoll::start()
{
    if (m_running) return;
    m_running = true;
    restart();
}

void SessionChatActivityPoll::stop()
{
    m_running = false;
    m_key.clear();
    m_token.cancel();
    m_store->clear();
}

void SessionChatActivityPoll::restart()
{
    if (!m_running) return;
    const bool active = sceneActive();
    const QString key = taskKey(m_target, active);
    if (key == m_key) return;
    m_key = key;
    m_token.cancel();
    m_token = CancellationToken();
    if (!active) {
        m_store->clear();
        return;
    }
    QPointer<SessionChatActivityStore> store(m_store);
    const APIClient client = m_client;
    const SessionConversationTarget target = m_target;
    OwnedTask::start(
        this, QStringLiteral("session activity poll"),
        [store, client, target](CancellationToken token) -> QCoro::Task<void> {
            if (!store) co_return;
            QCoro::Task<void> loop = store->run(client, target, token);
            co_await std::move(loop);
        },
        m_token);
}

} // namespace tolvane
