#include "TolvaneKit/stores/usage/SessionUsagePoll.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"

namespace tolvane {

SessionUsagePoll::SessionUsagePoll(APIClient client, SessionConversationTarget target, SceneActivitySource* scene,
                                   Clock* clock, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_scene(scene)
    , m_store(new SessionUsageStore(clock, this))
{
    if (scene) {
        connect(scene, &SceneActivitySource::activeChanged, this, [this](bool active) {
            if (!m_running) return;
            // Leaving the active window drops the figures at once.
            if (!active) m_store->clear();
            restart();
        });
    }
}

QString SessionUsagePoll::taskKey(const SessionConversationTarget& target, bool active)
{
    return target.machine + QLatin1Char('|') + target.cli + QLatin1Char('|') + target.id + QLatin1Char(':') +
           (active ? QStringLiteral("true") : QStringLiteral("false"));
}

bool SessionUsagePoll::sceneActive() const { return !m_scene || m_scene->isActive(); }

void SessionUsagePoll::start()
{
    if (m_running) return;
    m_running = true;
    restart();
}

void SessionUsagePoll::stop()
{
    m_running = false;
    m_key.clear();
    m_token.cancel();
    m_store->clear();
}

void SessionUsagePoll::setTarget(SessionConversationTarget target)
{
    if (target == m_target) return;
    m_target = std::move(target);
    restart();
}

void SessionUsagePoll::restart()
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
    QPointer<SessionUsageStore> store(m_store);
    const APIClient client = m_client;
    const SessionConversationTarget target = m_target;
    OwnedTask::start(
        this, QStringLiteral("session usage poll"),
        [store, client, target](CancellationToken token) -> QCoro::Task<void> {
            if (!store) co_return;
            QCoro::Task<void> watch = store->run(client, target, token);
            co_await std::move(watch);
        },
        m_token);
}

} // namespace tolvane
