#pragma once
// The handle on top of the composer card: a 36 × 5 capsule in a 22-point
// strip. Dragging it (3 points before a drag starts) reports the vertical
// translation (`dragged`, negative upwards); releasing it reports the
// translation and the release velocity (`released`, points per second).
// Up and Down keys step the size (`stepped`): up grows, down shrinks.

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QWidget>

namespace tolvane {

class ComposerGrabHandle : public QWidget {
    Q_OBJECT
public:
    explicit ComposerGrabHandle(QWidget* parent = nullptr);

    /// "Collapsed", "Fit" or "Expanded" (the accessible value).
    void setStateName(const QString& name);
    QSize sizeHint() const override { return {120, 22}; }

Q_SIGNALS:
    void dragged(double offset);
    void released(double offset, double velocity);
    void stepped(bool grow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_pressed = false;
    bool m_dragging = false;
    double m_startY = 0;
    double m_lastOffset = 0;
    double m_velocity = 0;
    qint64 m_lastMs = 0;
    QElapsedTimer m_timer;
};

} // namespace tolvane
