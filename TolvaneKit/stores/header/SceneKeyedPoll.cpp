/*
 * Runs one loop for the current target and window state, and replaces it when either changes.
 * `start`, `setTarget` and the scene's signal all lead to `restart`, which leaves the task alone
 * if the new key equals `m_key`. `stop` empties the key, so a later `start` is not taken for a
 * repeat.
 */
#include "TolvaneKit/stores/header/SceneKeyedPoll.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"

namespace tolvane {

SceneKeyedPoll::SceneKeyedPoll(SessionConversationTarget target, SceneActivitySource* scene, QString taskName,
                               Loop loop, std::function<void()> clear, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_scene(scene)
    , m_taskName(std::move(taskName))
    , m_loop(std::move(loop))
    , m_clear(std::move(clear))
{
    if (scene) {
        connect(scene, &SceneActivitySource::activeChanged, this, [this](bool active) {
            if (!m_running) return;
            // Leaving the active window drops the reading at once.
            if (!active) m_clear();
            restart();
        });
    }
}

QString SceneKeyedPoll::taskKey(const SessionConversationTarget& target, bool active)
{
    return target.machine + QLatin1Char('|') + target.cli + QLatin1Char('|') + target.id + QLatin1Char(':') +
           (active ? QStringLiteral("true") : QStringLiteral("false"));
}

bool SceneKeyedPoll::sceneActive() const
{
    // A scene destroyed since construction counts as active, like one that was null from the
    // start.
    return !m_scene || m_scene->isActive();
}

void SceneKeyedPoll::start()
{
    if (m_running) return;
    m_running = true;
    restart();
}

void SceneKeyedPoll::stop()
{
    m_running = false;
    m_key.clear();
    m_token.cancel();
    m_clear();
}

void SceneKeyedPoll::setTarget(SessionConversationTarget target)
{
    if (target == m_target) return;
    m_target = std::move(target);
    // While stopped this has no effect beyond the stored target, which the next `start` picks up.
    restart();
}

void SceneKeyedPoll::restart()
{
    if (!m_running) return;
    const bool active = sceneActive();
    const QString key = taskKey(m_target, active);
    if (key == m_key) return;
    m_key = key;
    m_token.cancel();
    // The new loop needs a fresh token, as the cancelled one would end it at once.
    m_token = CancellationToken();
    if (!active) {
        m_clear();
        return;
    }
    OwnedTask::start(
        this, m_taskName,
        [loop = m_loop, target = m_target](CancellationToken token) -> QCoro::Task<void> {
            QCoro::Task<void> running = loop(target, token);
            co_await std::move(running);
        },
        m_token);
}

} // namespace tolvane
