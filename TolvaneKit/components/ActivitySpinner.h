#pragma once
// A small indeterminate circular progress indicator: twelve spokes whose
// brightness turns round. It animates only while it is visible in the active
// window (an idle app in the background wakes for nothing), and painting
// reuses geometry computed when its size changes.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QLineF>
#include <QtGui/QPen>
#include <QtWidgets/QWidget>

#include <array>

namespace tolvane {

class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    /// `stepMs` is the time between spoke steps (83: one turn a second).
    explicit ActivitySpinner(QWidget* parent = nullptr, int diameter = 16, int stepMs = 83);

    bool isAnimating() const { return m_timer.isActive(); }
    int step() const { return m_step; }

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kSpokes = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateTimer();
    void applyAppearance();
    void preparePens();

    int m_diameter;
    int m_stepMs;
    int m_step = 0;
    QBasicTimer m_timer;
    std::array<QLineF, kSpokes> m_spokes;
    std::array<QPen, kSpokes> m_pens; // by distance behind the current step
    qreal m_lineWidth = 1.5;
};

} // namespace tolvane
