#pragma once
// Whether the window that hosts a view is the active one (its scene phase),
// and when that changes. The interface layer answers it for a real window
// (`WindowSceneActivity`); tests use `ManualSceneActivity`. Main thread only.

#include <QtCore/QObject>

namespace tolvane {

class SceneActivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void activeChanged(bool active);
};

/// Active only when told so.
class ManualSceneActivity final : public SceneActivitySource {
    Q_OBJECT
public:
    explicit ManualSceneActivity(bool active = true, QObject* parent = nullptr)
        : SceneActivitySource(parent)
        , m_active(active)
    {
    }
    bool isActive() const override { return m_active; }
    void setActive(bool active)
    {
        if (active == m_active) return;
        m_active = active;
        Q_EMIT activeChanged(active);
    }

private:
    bool m_active;
};

} // namespace tolvane
