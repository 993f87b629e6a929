#pragma once
// The engine of the background pulse: the still colour and target phase of a
// wall-clock moment, and the state machine that turns each published pulse
// state into what one tint shows. The tint is a `PulseTint` value: a model
// colour plus at most an intro (hold, then a 2.25 s rise), the endless
// 9-second cycle and a 0.7 s fade to clear, all read at a wall time with
// `colorAt`. The cycle is the wall clock's own colour, so every tint that
// cycles shows the same colour at the same moment. Pure: times are wall
// seconds since 1 January 2001 UTC, given by the caller.

#include "TolvaneKit/models/animation/WorkingPulsePhase.h"
#include "TolvaneKit/models/animation/WorkingPulseState.h"

#include <optional>

namespace tolvane::WorkingLayers {

/// The colour the cycle prescribes at `t` (smoothstep between the phases of
/// violet, clear, amber, teal, violet at cycle offsets 0, 2.25, 4.5, 6.75, 9).
WorkingPulsePhase backgroundPulsePhase(double t, bool dark);
/// The phase (0 to 3) the cycle moves towards at `t`.
int backgroundPulseTargetPhaseIndex(double t);
WorkingPulsePhase backgroundPulseTargetPhase(double t, bool dark);
/// ((t mod P) + P) mod P.
double wallOffset(double t, double period);
/// The first phase boundary at or after `t`.
double nextBoundary(double t);

/// What one tint layer shows: its model colour and its running animations.
struct PulseTint {
    struct Intro {
        WorkingPulsePhase from;
        WorkingPulsePhase to;
        /// The rise runs from `riseStart` for 2.25 s; before it, `from` holds.
        double riseStart = 0;
        bool operator==(const Intro&) const = default;
    };
    struct Fade {
        WorkingPulsePhase from;
        double start = 0;
        bool operator==(const Fade&) const = default;
    };

    WorkingPulsePhase model;
    std::optional<Intro> intro;
    /// The endless cycle, running from `cycleFrom` in the palette `cycleDark`.
    std::optional<double> cycleFrom;
    bool cycleDark = false;
    std::optional<Fade> fade;

    /// The colour on screen at `t`.
    WorkingPulsePhase colorAt(double t) const;
    bool hasAnimations() const { return intro || cycleFrom || fade; }
    /// Whether the colour still changes after `t` (a tint that does not
    /// needs no frames).
    bool movesAfter(double t) const;
    void removeAllAnimations()
    {
        intro.reset();
        cycleFrom.reset();
        fade.reset();
    }
    bool operator==(const PulseTint&) const = default;
};

class BackgroundPulseController {
public:
    /// Forgets work and clears the tint (gate and appearance memory kept).
    void reset(PulseTint& tint);
    /// Brings the tint in line with `state` at wall time `now`.
    void apply(PulseTint& tint, const WorkingPulseState& state, bool dark, double now);

    bool wasWorking() const { return m_wasWorking; }
    bool wasTyping() const { return m_wasTyping; }
    std::optional<double> holdUntil() const { return m_holdUntil; }
    std::optional<WorkingPulsePhase> heldColor() const { return m_heldColor; }

private:
    void remember(bool working, bool typing, bool gate, bool dark);
    void clearHold();

    bool m_wasWorking = false;
    bool m_wasTyping = false;
    bool m_wasGateActive = true;
    std::optional<bool> m_lastDark;
    std::optional<double> m_holdUntil;
    std::optional<WorkingPulsePhase> m_holdFrom;
    std::optional<WorkingPulsePhase> m_heldColor;
};

} // namespace tolvane::WorkingLayers
