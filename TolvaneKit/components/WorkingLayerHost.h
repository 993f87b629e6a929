#pragma once
// Shows one working drawing (a `WorkingLayers` painter) in a widget that never
// takes clicks. The owner decides whether it may move (`active`: the gate,
// the tab and the surface together) and names what it draws besides size and
// motion (`identity`). A still drawing is painted once into a picture kept
// for its size, scale and identity, so repaints cost a copy until one of them
// changes; a moving one is painted at every frame of the shared
// `WorkingFrameTicker` while it is visible. Main thread.

#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class Clock;

class WorkingLayerHost : public QWidget {
    Q_OBJECT
public:
    /// Paints the drawing into a rectangle at a wall time (ms since 1970).
    using Painter = std::function<void(QPainter&, const QRectF&, qint64 wallMs, bool animated)>;

    /// `clock` null: the system clock; `gate` picks the shared ticker (may be null).
    WorkingLayerHost(Clock* clock, WorkingAnimationGate* gate, QWidget* parent = nullptr);

    /// A new drawing; the same identity and motion keep the picture already made.
    void setContent(const QString& identity, bool active, Painter make);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    const QString& identity() const { return m_identity; }
    /// Whether it takes frames from the ticker now.
    bool isTicking() const;
    /// How many still pictures were made (tests).
    int stillBuilds() const { return m_stillBuilds; }
    qint64 wallMs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void syncTicker();

    Clock* m_clock;
    QPointer<WorkingAnimationGate> m_gate;
    QString m_identity;
    bool m_active = false;
    Painter m_make;
    QPixmap m_still;
    QString m_stillKey;
    int m_stillBuilds = 0;
};

} // namespace tolvane
