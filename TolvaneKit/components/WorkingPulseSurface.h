#pragma once
// An opaque window-background fill that carries the working-pulse tint, cut to
// a rounded rectangle when given a corner radius. What lies over the base,
// the first that applies:
// 1. the phase given to the surface;
// 2. the phase an enclosing view publishes, when its opacity is above 0;
// 3. under Reduce Motion (said by the coordinator), a still amber tint while
//    the agent works, crossing over in 0.7 s when that changes;
// 4. the animated pulse of the coordinator an enclosing view publishes
//    (`setEnvironmentCoordinator`): the surface registers with it, turns each
//    state it pushes into its tint through a `BackgroundPulseController`, and
//    takes frames from the shared `WorkingFrameTicker` only while the tint
//    moves and the surface is visible. Every surface reads the cycle from the
//    wall clock, so all surfaces of the application show the same colour.
// A fade to clear is dropped 0.75 s after it began (on the coordinator's clock).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/animation/BackgroundPulseController.h"
#include "TolvaneKit/models/animation/WorkingPulsePhase.h"
#include "TolvaneKit/stores/animation/WorkingPulseCoordinator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class WorkingPulseSurface : public QWidget, public WorkingPulseHostSink {
    Q_OBJECT
public:
    explicit WorkingPulseSurface(std::optional<WorkingPulsePhase> phase = std::nullopt, QWidget* parent = nullptr);
    ~WorkingPulseSurface() override;

    std::optional<WorkingPulsePhase> phase() const { return m_phase; }
    void setPhase(std::optional<WorkingPulsePhase> phase);
    /// Clips the surface to a rounded rectangle of this radius (0: the whole rectangle).
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }
    /// Leaves `inset` points free at the left and right of the shape.
    void setHorizontalInset(qreal inset);

    /// The tint drawn over the base now: the own phase, else the published
    /// one with opacity above 0, else the still Reduce Motion tint or the
    /// pulse at the coordinator's present time.
    std::optional<WorkingPulsePhase> effectivePhase() const;
    /// The same at a wall time (seconds since 2001).
    std::optional<WorkingPulsePhase> effectivePhaseAt(double now) const;

    /// Publishes `phase` to every surface inside `root` (the default has all four values 0).
    static void setEnvironmentPhase(QWidget* root, const WorkingPulsePhase& phase);
    /// The phase published on `widget` or its nearest ancestor; all 0 when none is.
    static WorkingPulsePhase environmentPhase(const QWidget* widget);
    /// Publishes a pulse coordinator to every surface inside `root` (null: none).
    static void setEnvironmentCoordinator(QWidget* root, WorkingPulseCoordinator* coordinator);
    static WorkingPulseCoordinator* environmentCoordinator(const QWidget* widget);

    WorkingPulseCoordinator* coordinator() const { return m_coordinator; }
    const WorkingPulseState& pulseState() const { return m_state; }
    const WorkingLayers::PulseTint& tint() const { return m_tint; }
    /// Whether the surface takes frames from the ticker now.
    bool isTicking() const;
    /// Paint events so far (tests, benchmarks).
    int paintCount() const { return m_paints; }

    void applyCoordinatorState(const WorkingPulseState& state) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void attach(WorkingPulseCoordinator* coordinator);
    void syncLayer();
    void syncTicker(double now);
    bool dark() const;
    /// The share of the still Reduce Motion tint shown at `now` (0 to 1).
    double stillStrengthAt(double now) const;

    std::optional<WorkingPulsePhase> m_phase;
    qreal m_cornerRadius = 0;
    qreal m_inset = 0;
    QPointer<WorkingPulseCoordinator> m_coordinator;
    WorkingLayers::BackgroundPulseController m_controller;
    WorkingLayers::PulseTint m_tint;
    WorkingPulseState m_state;
    std::optional<CancellationToken> m_fadeClear;
    std::optional<double> m_stillChangeAt;
    double m_stillFrom = 0;
    int m_paints = 0;
};

} // namespace tolvane
