#pragma once
// A view's activity for polling: active while its window is active (the
// given scene; none: always) and its tab is the one in front. Main thread.

#include "TolvaneKit/stores/header/SceneActivitySource.h"

#include <QtCore/QPointer>

namespace tolvane {

class TabSceneActivity final : public SceneActivitySource {
    Q_OBJECT
public:
    explicit TabSceneActivity(SceneActivitySource* scene, QObject* parent = nullptr);

    bool isActive() const override { return m_active; }
    bool sceneActive() const { return !m_scene || m_scene->isActive(); }
    bool tabActive() const { return m_tabActive; }
    void setTabActive(bool active);

private:
    void reevaluate();

    QPointer<SceneActivitySource> m_scene;
    bool m_tabActive = true;
    bool m_active = false;
};

} // namespace tolvane
