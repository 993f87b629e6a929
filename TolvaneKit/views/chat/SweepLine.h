#pragma once
// A 3-point line whose highlight sweeps back and forth (one round in 1.8 s,
// in phase with the wall clock) while it runs; at rest at the leading end.

#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace tolvane {

class SweepLine final : public QWidget {
    Q_OBJECT
public:
    explicit SweepLine(QWidget* parent = nullptr);
    void setRunning(bool running);
    bool running() const { return m_running; }
    QSize sizeHint() const override { return {120, 3}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
    bool m_running = false;
};

} // namespace tolvane
