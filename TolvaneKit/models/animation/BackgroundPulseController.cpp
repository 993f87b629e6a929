/*
 * Computes a background tint that moves through four shades in step with the clock, and switches
 * it between idle, working and typing. The cycle's colour depends only on the time and the
 * appearance, so it can be joined at any moment. apply() compares the new state with what it
 * remembered from the last call, then sets the tint's resting colour and its fade, intro or cycle;
 * colorAt() later evaluates those. A controller therefore has to stay with one tint, or be reset
 * between them.
 */
#include "TolvaneKit/models/animation/BackgroundPulseController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolvane {

// Entry 0 is fully transparent and serves as the idle colour. Other code picks shades by index, so
// the order matters.
std::array<WorkingPulsePhase, 4> WorkingPulseShades::phases(bool dark)
{
    const double amber = dark ? 0.14 : 0.10;
    const double other = dark ? 0.14 : 0.08;
    return {WorkingPulsePhase{0, 0, 0, 0}, WorkingPulsePhase{253 / 255.0, 196 / 255.0, 3 / 255.0, amber},
            WorkingPulsePhase{31 / 255.0, 182 / 255.0, 200 / 255.0, other},
            WorkingPulsePhase{181 / 255.0, 108 / 255.0, 255 / 255.0, other}};
}

namespace WorkingLayers {

namespace {
constexpr double kPhase = WorkingPulseShades::phaseSeconds;

double pulseSmoothstep(double u)
{
    // The clamp lets callers pass times past either end; 0.25 gives 0.15625.
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

WorkingPulsePhase pulseMix(const WorkingPulsePhase& a, const WorkingPulsePhase& b, double s)
{
    return {a.red + (b.red - a.red) * s, a.green + (b.green - a.green) * s, a.blue + (b.blue - a.blue) * s,
            a.opacity + (b.opacity - a.opacity) * s};
}

int pulsePhaseIndex(double t)
{
    if (!std::isfinite(t)) return 0;
    // The two lowest bits of the whole number: 0 to 3 for negative times too.
    return int(static_cast<std::int64_t>(std::floor(t / kPhase)) & 3);
}
} // namespace

// The second fmod brings negative times into range: for a period of 12, -1 gives 11.
double wallOffset(double t, double period)
{
    if (!std::isfinite(t) || period <= 0) return 0;
    return std::fmod(std::fmod(t, period) + period, period);
}

// A time exactly on a boundary is returned as it is, not moved to the next one.
double nextBoundary(double t) { return std::ceil(t / kPhase) * kPhase; }

WorkingPulsePhase backgroundPulsePhase(double t, bool dark)
{
    const auto p = WorkingPulseShades::phases(dark);
    // Slot k runs from the shade before k to shade k, so shade 3 stands at both ends to close the
    // loop. Each shade is reached at the end of its slot.
    const std::array<WorkingPulsePhase, 5> sequence{p[3], p[0], p[1], p[2], p[3]};
    const double f = wallOffset(t, WorkingPulseShades::cycleSeconds);
    // Keeps k + 1 inside the five entries if rounding puts f at the very end.
    const int k = std::clamp(int(std::floor(f / kPhase)), 0, 3);
    const double u = std::clamp((f - k * kPhase) / kPhase, 0.0, 1.0);
    return pulseMix(sequence[size_t(k)], sequence[size_t(k + 1)], pulseSmoothstep(u));
}

int backgroundPulseTargetPhaseIndex(double t) { return pulsePhaseIndex(t); }

WorkingPulsePhase backgroundPulseTargetPhase(double t, bool dark)
{
    return WorkingPulseShades::phases(dark)[size_t(pulsePhaseIndex(t))];
}

WorkingPulsePhase PulseTint::colorAt(double t) const
{
    // A fade outranks intro and cycle, and ends on `model`.
    if (fade) {
        const double u = (t - fade->start) / WorkingPulseShades::crossfadeSeconds;
        if (u < 1) return pulseMix(fade->from, model, pulseSmoothstep(u));
        return model;
    }
    // The intro holds its first colour until riseStart, then rises for one phase; after that the
    // cycle takes over.
    if (intro && t < intro->riseStart + kPhase) {
        if (t < intro->riseStart) return intro->from;
        return pulseMix(intro->from, intro->to, pulseSmoothstep((t - intro->riseStart) / kPhase));
    }
    // The small tolerance keeps rounding at the hand-over from showing `model` for an instant.
    if (cycleFrom && t >= *cycleFrom - 1e-6) return backgroundPulsePhase(t, cycleDark);
    return model;
}

bool PulseTint::movesAfter(double t) const
{
    // A cycle has no end, so with one set the answer is true for any t.
    if (cycleFrom) return true;
    if (intro && t < intro->riseStart + kPhase) return true;
    return fade && t < fade->start + WorkingPulseShades::crossfadeSeconds;
}

void BackgroundPulseController::remember(bool working, bool typing, bool gate, bool dark)
{
    m_wasWorking = working;
    m_wasTyping = typing;
    m_wasGateActive = gate;
    m_lastDark = dark;
}

void BackgroundPulseController::clearHold()
{
    m_holdUntil.reset();
    m_holdFrom.reset();
}

// The remembered gate and appearance are left alone: with m_wasWorking and m_wasTyping false, the
// next apply() does not act on them.
void BackgroundPulseController::reset(PulseTint& tint)
{
    m_wasWorking = false;
    m_wasTyping = false;
    m_heldColor.reset();
    clearHold();
    tint.removeAllAnimations();
    tint.model = {};
}

void BackgroundPulseController::apply(PulseTint& tint, const WorkingPulseState& state, bool dark, double now)
{
    const auto phases = WorkingPulseShades::phases(dark);
    const WorkingPulsePhase base = phases[0];

    // Shows a fixed colour with no motion: the cycle's colour at `now` while working, otherwise
    // transparent. Typing is remembered as false even if it is going on.
    const auto still = [&] {
        m_heldColor.reset();
        clearHold();
        remember(state.isWorking, false, state.gateActive, dark);
        tint.removeAllAnimations();
        tint.model = state.isWorking ? backgroundPulsePhase(now, dark) : base;
    };

    if (!state.surfaceActive) return still();

    if (!state.isWorking) {
        if (!m_wasWorking && tint.model.opacity <= 0.001 && !tint.hasAnimations()) {
            remember(false, false, state.gateActive, dark);
            return;
        }
        // Fade from what is on screen now (an intro's held colour included).
        const WorkingPulsePhase current = tint.colorAt(now);
        // Worked out before remember() and removeAllAnimations() below, which overwrite what it
        // depends on.
        const bool animated = m_wasWorking && current.opacity > 0.001;
        m_heldColor.reset();
        clearHold();
        remember(false, false, state.gateActive, dark);
        tint.removeAllAnimations();
        tint.model = base;
        if (animated) tint.fade = PulseTint::Fade{current, now};
        return;
    }

    if (!state.gateActive) return still();

    const double typingStart = state.typingStartedAt.value_or(now);
    bool typingAfterAnchor = false;
    // True when the first phase boundary after the work began came before the typing, so the pulse
    // had already started to rise.
    if (state.workStartedAt) typingAfterAnchor = nextBoundary(*state.workStartedAt) < typingStart;

    if (state.isTyping) {
        const bool appearanceChanged = m_lastDark && *m_lastDark != dark;
        // The colour is already held, so repeated calls while typing leave the tint untouched.
        if (m_wasWorking && m_wasTyping && !appearanceChanged && m_heldColor && !tint.hasAnimations()) {
            m_wasGateActive = state.gateActive;
            return;
        }
        // Picks the colour to freeze: the one already held, then the index given by the state,
        // then one worked out from when typing began. If that was still within an intro's hold,
        // the hold's colour is kept. After an appearance change the old held colour is skipped, as
        // it belongs to the other palette.
        WorkingPulsePhase held;
        if (m_wasTyping && m_heldColor && !appearanceChanged) held = *m_heldColor;
        else if (state.typingPhaseIndex) held = phases[size_t(*state.typingPhaseIndex & 3)];
        else if (!m_wasWorking) held = typingAfterAnchor ? backgroundPulseTargetPhase(typingStart, dark) : base;
        else if (!m_holdUntil || *m_holdUntil <= typingStart) held = backgroundPulseTargetPhase(typingStart, dark);
        else held = m_holdFrom.value_or(base);
        // Must follow the choice above, which reads m_holdFrom.
        clearHold();
        remember(true, true, state.gateActive, dark);
        m_heldColor = held;
        tint.removeAllAnimations();
        tint.model = held;
        return;
    }

    std::optional<WorkingPulsePhase> resumeColor;
    if (state.resumeHoldUntil && state.resumeFromPhaseIndex && now < *state.resumeHoldUntil + kPhase)
        resumeColor = phases[size_t(*state.resumeFromPhaseIndex & 3)];

    bool resuming = false;
    std::optional<WorkingPulsePhase> from;
    double anchor = 0;
    if (!m_wasWorking) {
        if (!resumeColor) {
            const double a = state.workStartedAt ? nextBoundary(*state.workStartedAt) : nextBoundary(now);
            // The intro is used only while its rise is unfinished. In phases, work begun at 2.3
            // has its boundary at 3: at 3.5 the intro runs, at 4.2 `from` stays empty and the
            // cycle is joined directly.
            if (now < a + kPhase) {
                from = base;
                anchor = a;
            }
        }
    } else {
        resuming = m_wasTyping || !m_wasGateActive;
    }

    // Leaves a running cycle alone. cycleFrom is set during the intro too, so repeated calls do
    // not restart that either.
    if (m_wasWorking && !resuming && (!m_lastDark || *m_lastDark == dark) && tint.cycleFrom) {
        remember(true, false, state.gateActive, dark);
        return;
    }

    if ((!m_wasWorking || resuming) && resumeColor) {
        from = resumeColor;
        anchor = *state.resumeHoldUntil;
    } else if (resuming) {
        // colorAt() has to be read before the animations are removed below, or the jump would
        // show.
        from = m_heldColor ? *m_heldColor : tint.colorAt(now);
        anchor = nextBoundary(now);
    }

    m_heldColor.reset();
    remember(true, false, state.gateActive, dark);
    tint.removeAllAnimations();
    // With no colour to rise from, the cycle starts at once; it follows the clock, so an
    // appearance change keeps its place.
    if (!from) {
        clearHold();
        tint.model = backgroundPulsePhase(now, dark);
        tint.cycleFrom = now;
        tint.cycleDark = dark;
        return;
    }
    // Rounds because the division may land just under a whole number, where floor would pick the
    // shade before. An anchor at phase 6 gives index 2.
    const int k = int(static_cast<std::int64_t>(std::llround(anchor / kPhase)) & 3);
    const WorkingPulsePhase target = phases[size_t(k)];
    tint.model = target;
    tint.intro = PulseTint::Intro{*from, target, anchor};
    // Records the waiting colour so that typing begun before the anchor can freeze it.
    if (now < anchor - 0.000001) {
        m_holdUntil = anchor;
        m_holdFrom = *from;
    } else {
        clearHold();
    }
    // The cycle begins the moment the intro has reached its target.
    tint.cycleFrom = anchor + kPhase;
    tint.cycleDark = dark;
}

} // namespace WorkingLayers
} // namespace tolvane
