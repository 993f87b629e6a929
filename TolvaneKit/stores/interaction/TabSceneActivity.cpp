/*
 * Folds the scene's activity and the tab flag into one cached value, so activeChanged fires only
 * when the combined result flips, not on every change of an input.
 */
#include "TolvaneKit/stores/interaction/TabSceneActivity.h"

namespace tolvane {

TabSceneActivity::TabSceneActivity(SceneActivitySource* scene, QObject* parent)
    : SceneActivitySource(parent)
    , m_scene(scene)
{
    if (scene) connect(scene, &SceneActivitySource::activeChanged, this, [this] { reevaluate(); });
    // Set without a signal, since nothing can be connected yet.
    m_active = sceneActive() && m_tabActive;
}

void TabSceneActivity::setTabActive(bool active)
{
    if (active == m_tabActive) return;
    m_tabActive = active;
    reevaluate();
}

void TabSceneActivity::reevaluate()
{
    const bool active = sceneActive() && m_tabActive;
    if (active == m_active) return;
    m_active = active;
    Q_EMIT activeChanged(active);
}

} // namespace tolvane
