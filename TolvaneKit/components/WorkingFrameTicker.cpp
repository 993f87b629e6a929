/*
 * Keeps a table of moving widgets and asks for their repaints from one coarse timer. Changes to
 * the table, the gate, the application state or the focus window all end in `resync`, which alone
 * starts or stops the timer. A timer event runs `tick`, which only schedules updates; the widgets
 * draw later in their own paint events.
 */
#include "TolvaneKit/components/WorkingFrameTicker.h"

#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tolvane {

WorkingFrameTicker* WorkingFrameTicker::of(WorkingAnimationGate* gate)
{
    if (gate) {
        // The gate's own child list serves as the lookup, so the ticker must stay a direct child
        // of the gate.
        if (auto* ticker = gate->findChild<WorkingFrameTicker*>(QString(), Qt::FindDirectChildrenOnly)) return ticker;
        return new WorkingFrameTicker(gate, gate);
    }
    // The application owns this one; the guarded pointer turns null when it is deleted, and the
    // next call makes another.
    static QPointer<WorkingFrameTicker> lone;
    if (!lone) lone = new WorkingFrameTicker(nullptr, QCoreApplication::instance());
    return lone;
}

WorkingFrameTicker::WorkingFrameTicker(WorkingAnimationGate* gate, QObject* parent)
    : QObject(parent)
    , m_gate(gate)
{
    if (gate) connect(gate, &WorkingAnimationGate::activeChanged, this, &WorkingFrameTicker::resync);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &WorkingFrameTicker::resync);
        connect(app, &QGuiApplication::focusWindowChanged, this, &WorkingFrameTicker::resync);
    }
}

void WorkingFrameTicker::setMoving(QWidget* widget, bool moving, const QRect& rect)
{
    if (!widget) return;
    if (moving) {
        // Connected only on the first entry: a widget that is already moving just gets its new
        // rectangle, without a second connection.
        if (!m_moving.contains(widget))
            connect(widget, &QObject::destroyed, this, [this, widget] {
                // The entry must go before `resync`, which calls into the widgets still in the
                // table.
                m_moving.remove(widget);
                resync();
            });
        m_moving.insert(widget, rect);
    } else if (m_moving.remove(widget)) {
        disconnect(widget, &QObject::destroyed, this, nullptr);
    }
    resync();
}

bool WorkingFrameTicker::isMoving(const QWidget* widget) const { return m_moving.contains(const_cast<QWidget*>(widget)); }

bool WorkingFrameTicker::shown(const QWidget* widget) const
{
    if (!widget->isVisible()) return false;
    const QWidget* window = widget->window();
    return window && window->isActiveWindow();
}

void WorkingFrameTicker::resync()
{
    // A gate that has been destroyed reads as null here and counts as no gate, so it does not hold
    // the timer back.
    bool run = !m_gate || m_gate->isActive();
    if (run) {
        run = false;
        for (auto it = m_moving.cbegin(); it != m_moving.cend() && !run; ++it) run = shown(it.key());
    }
    if (run && !m_timer.isActive()) m_timer.start(frameMs, Qt::CoarseTimer, this);
    else if (!run && m_timer.isActive()) m_timer.stop();
}

int WorkingFrameTicker::tick()
{
    ++m_frames;
    int repainted = 0;
    if (m_gate && !m_gate->isActive()) return 0;
    // Copied: a repaint may end or start another motion.
    const auto moving = m_moving;
    for (auto it = moving.cbegin(); it != moving.cend(); ++it) {
        QWidget* widget = it.key();
        // The live table is asked first, because an entry of the copy may have been removed
        // meanwhile and its widget may be gone.
        if (!m_moving.contains(widget) || !shown(widget)) continue;
        if (it.value().isEmpty()) widget->update();
        else widget->update(it.value());
        ++repainted;
    }
    m_repaints += repainted;
    return repainted;
}

void WorkingFrameTicker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) return QObject::timerEvent(event);
    // A frame that repainted nothing is how a widget hidden without a call to `setMoving` gets the
    // timer stopped.
    if (tick() == 0) resync();
}

} // namespace tolvane
