#pragma once
// An opaque window-background fill that carries the working-pulse tint, cut to
// a rounded rectangle when given a corner radius. The tint is the phase given
// to the surface, else the phase an enclosing view publishes when its opacity is
// above 0. (The animated shared pulse is added by the activity animations.)

#include "TolvaneKit/components/WorkingPulsePhase.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class WorkingPulseSurface : public QWidget {
    Q_OBJECT
public:
    explicit WorkingPulseSurface(std::optional<WorkingPulsePhase> phase = std::nullopt, QWidget* parent = nullptr);

    std::optional<WorkingPulsePhase> phase() const { return m_phase; }
    void setPhase(std::optional<WorkingPulsePhase> phase);
    /// Clips the surface to a rounded rectangle of this radius (0: the whole rectangle).
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }

    /// The tint drawn over the base now: the own phase, else the published one with opacity above 0.
    std::optional<WorkingPulsePhase> effectivePhase() const;

    /// Publishes `phase` to every surface inside `root` (the default has all four values 0).
    static void setEnvironmentPhase(QWidget* root, const WorkingPulsePhase& phase);
    /// The phase published on `widget` or its nearest ancestor; all 0 when none is.
    static WorkingPulsePhase environmentPhase(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<WorkingPulsePhase> m_phase;
    qreal m_cornerRadius = 0;
};

} // namespace tolvane
