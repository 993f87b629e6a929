/*
 * Tracks whether a widget's window is active in an active application and signals only real
 * changes. Application signals and filtered events all lead to reevaluate(), which compares the
 * fresh state with the stored one. watchWindow() looks up the holding window again when the widget
 * is shown or gets a new parent.
 */
#include "TolvaneKit/views/header/WindowSceneActivity.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tolvane {

WindowSceneActivity::WindowSceneActivity(QWidget* widget, QObject* parent)
    : SceneActivitySource(parent ? parent : widget)
    , m_widget(widget)
{
    if (widget) widget->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { reevaluate(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { reevaluate(); });
    watchWindow();
    // Set without a signal, as nothing can be connected during construction. A null widget gives
    // false.
    m_active = m_widget && m_widget->isActiveWindow() &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void WindowSceneActivity::watchWindow()
{
    QWidget* window = m_widget ? m_widget->window() : nullptr;
    if (window == m_window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != m_widget) m_window->installEventFilter(this);
}

bool WindowSceneActivity::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        // Moving an ancestor sends ParentChange to that ancestor alone, so the widget's own Show
        // is the other cue to look up its window.
        if (watched == m_widget) watchWindow();
        reevaluate();
        break;
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: reevaluate(); break;
    default: break;
    }
    return SceneActivitySource::eventFilter(watched, event);
}

void WindowSceneActivity::reevaluate()
{
    const bool active = m_widget && m_widget->isActiveWindow() &&
                        QGuiApplication::applicationState() == Qt::ApplicationActive;
    // One switch of windows can arrive through several events and signals; the repeats end here.
    if (active == m_active) return;
    m_active = active;
    Q_EMIT activeChanged(active);
}

} // namespace tolvane
