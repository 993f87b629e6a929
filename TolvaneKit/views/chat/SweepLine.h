#pragma once
// A 3-point line whose highlight sweeps back and forth (0.9 s each way, in
// phase with the wall clock) while it runs and the animation gate is active;
// at rest at the leading end. Drawn by `WorkingLayers::sweepTrack` on the
// shared frame beat.

#include "TolvaneKit/components/WorkingLayerHost.h"

#include <QtCore/QPointer>

namespace tolvane {

class SweepLine final : public WorkingLayerHost {
    Q_OBJECT
public:
    static constexpr qint64 legMs = 900;
    static constexpr double barFraction = 0.35;

    /// `clock` null: the system clock; `gate` (may be null) holds the sweep still while inactive.
    explicit SweepLine(QWidget* parent = nullptr, Clock* clock = nullptr, WorkingAnimationGate* gate = nullptr);
    void setRunning(bool running);
    bool running() const { return m_running; }
    QSize sizeHint() const override { return {120, 3}; }

private:
    void sync();

    QPointer<WorkingAnimationGate> m_gateWatch;
    bool m_running = false;
};

} // namespace tolvane
