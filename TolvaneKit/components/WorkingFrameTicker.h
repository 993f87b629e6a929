#pragma once
// The one wall-clock beat of the working animations that are painted frame by
// frame (the background pulse, the sweep line, the spinning ring): eight
// frames a second, the rail's beat, so everything that moves is repainted in
// one wake-up. A drawing says when it moves (`setMoving`); each frame repaints
// only the moving rectangles that are visible in an active window. The timer
// runs only while at least one of them is, and the animation gate is active:
// with nothing moving, the gate off, every mover hidden or its window
// inactive, nothing wakes up. One ticker per gate (`of`). Main thread.

#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

class QWidget;

namespace tolvane {

class WorkingAnimationGate;

class WorkingFrameTicker : public QObject {
    Q_OBJECT
public:
    /// Milliseconds between frames.
    static constexpr int frameMs = 125;

    /// The gate's ticker, made on first use and owned by the gate; a null gate
    /// has one ticker of its own for the process.
    static WorkingFrameTicker* of(WorkingAnimationGate* gate);

    explicit WorkingFrameTicker(WorkingAnimationGate* gate, QObject* parent = nullptr);

    /// `widget` moves (every frame repaints `rect` of it; empty: all of it) or rests.
    void setMoving(QWidget* widget, bool moving, const QRect& rect = QRect());
    bool isMoving(const QWidget* widget) const;
    int movingCount() const { return int(m_moving.size()); }
    /// Whether the frame timer runs now.
    bool isRunning() const { return m_timer.isActive(); }
    /// Looks again at the gate, visibility and active windows (also done on
    /// every application and focus change).
    void resync();
    /// One frame: repaints every moving rectangle on screen; answers how many.
    int tick();
    /// Frames run so far and rectangles repainted by them (benchmarks, tests).
    int frames() const { return m_frames; }
    qint64 repaints() const { return m_repaints; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool shown(const QWidget* widget) const;

    QPointer<WorkingAnimationGate> m_gate;
    QHash<QWidget*, QRect> m_moving;
    QBasicTimer m_timer;
    int m_frames = 0;
    qint64 m_repaints = 0;
};

} // namespace tolvane
