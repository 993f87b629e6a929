#pragma once
// The scene phase of a real window: active while the window that holds
// `widget` is the application's active window and the application itself is
// active. Follows activation changes of that window (also after the widget
// moves to another window).

#include "TolvaneKit/stores/header/SceneActivitySource.h"

#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class WindowSceneActivity final : public SceneActivitySource {
    Q_OBJECT
public:
    explicit WindowSceneActivity(QWidget* widget, QObject* parent = nullptr);
    bool isActive() const override { return m_active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reevaluate();
    void watchWindow();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    bool m_active = false;
};

} // namespace tolvane
