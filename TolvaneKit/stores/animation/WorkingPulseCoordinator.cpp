/*
 * Turns the working, surface and Reduce Motion inputs and the gate's typing flag into one pulse
 * state for the sinks. `configure` handles input changes and `handleGateTransition` handles typing
 * edges; both update the shared work-start, typing-pause and resume-hold fields, then
 * `publishState` rebuilds the state and pushes it. A typing pause latches a phase index, and its
 * end turns that index into a hold up to the next phase boundary, which a delayed task later
 * clears. `setMounted` and the inputs decide whether the gate subscription exists.
 */
#include "TolvaneKit/stores/animation/WorkingPulseCoordinator.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/animation/WorkingPulsePhase.h"
#include "TolvaneKit/models/animation/WorkingSchedule.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolvane {

namespace {
constexpr double kCoordinatorPhase = WorkingPulseShades::phaseSeconds;

int coordinatorPhaseIndex(double t)
{
    if (!std::isfinite(t)) return 0;
    // Phases repeat in a cycle of four. At 5.5 phase lengths the floor is 5 and 5 & 3 gives 1; at
    // -0.5 the floor is -1, which the mask maps to 3, so times before the reference still give an
    // index from 0 to 3.
    return int(static_cast<std::int64_t>(std::floor(t / kCoordinatorPhase)) & 3);
}
} // namespace

WorkingPulseCoordinator::WorkingPulseCoordinator(WorkingAnimationGate* gate, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_gate(gate)
    , m_clock(clock ? clock : Clock::system())
{
}

WorkingPulseCoordinator::~WorkingPulseCoordinator()
{
    cancelResumeClear();
    if (m_gate && !m_gateObserver.isNull()) m_gate->removeStateObserver(m_gateObserver);
}

WorkingAnimationGate* WorkingPulseCoordinator::gate() const { return m_gate.data(); }

double WorkingPulseCoordinator::now() const { return WorkingClock::referenceSeconds(m_clock->now()); }

bool WorkingPulseCoordinator::typingInput() const
{
    // Typing counts only for a working surface with motion allowed; with no gate, or one already
    // destroyed, the answer is false.
    return m_isWorking && !m_reduceMotion && m_gate && m_gate->untrackedIsTyping();
}

int WorkingPulseCoordinator::latchedPhaseIndexForTypingStart(double t) const
{
    // Up to and including the first phase boundary at or after the work start, the index is 0.
    // Work begun at 2.3 phase lengths latches 0 until 3.0; at 3.2 the wall clock gives 3.
    if (!m_workStartedAt || t <= std::ceil(*m_workStartedAt / kCoordinatorPhase) * kCoordinatorPhase) return 0;
    // Typing came back before the pulse resumed: freeze on the same phase again.
    if (m_resumeHoldUntil && m_resumeFromPhaseIndex && t < *m_resumeHoldUntil) return *m_resumeFromPhaseIndex;
    return coordinatorPhaseIndex(t);
}

void WorkingPulseCoordinator::startTypingPause(double t)
{
    m_typingPhaseIndex = latchedPhaseIndexForTypingStart(t);
    m_typingStartedAt = t;
}

void WorkingPulseCoordinator::cancelResumeClear()
{
    if (m_resumeClear) m_resumeClear->cancel();
    m_resumeClear.reset();
}

void WorkingPulseCoordinator::configure(bool isWorking, bool surfaceActive, bool reduceMotion, std::optional<double> now)
{
    const double t = now.value_or(this->now());
    if (m_configured && isWorking == m_isWorking && surfaceActive == m_surfaceActive && reduceMotion == m_reduceMotion) {
        // The mounted flag is not among the compared inputs, so a remount with unchanged inputs
        // still has to restore its subscription here.
        syncGateSubscription();
        return;
    }
    const bool wasWorking = m_configured && m_isWorking;
    const bool wasReduced = m_configured && m_reduceMotion;
    m_configured = true;
    m_isWorking = isWorking;
    m_surfaceActive = surfaceActive;
    m_reduceMotion = reduceMotion;
    // Read after the fields are stored, because `typingInput` depends on the new working and
    // Reduce Motion values.
    const bool typing = typingInput();

    if (isWorking == wasWorking) {
        if (!reduceMotion && wasReduced && typing) startTypingPause(t);
        // Reduce Motion drops both the pause and the hold, so turning it off later cannot resume
        // from an old phase.
        if (reduceMotion && !wasReduced) {
            cancelResumeClear();
            m_typingStartedAt.reset();
            m_typingPhaseIndex.reset();
            m_resumeHoldUntil.reset();
            m_resumeFromPhaseIndex.reset();
        }
    } else {
        cancelResumeClear();
        m_resumeHoldUntil.reset();
        m_resumeFromPhaseIndex.reset();
        if (isWorking) {
            // Set before the typing check: the latch compares against this start, so work that
            // begins during typing freezes on phase 0.
            m_workStartedAt = t;
            if (typing) startTypingPause(t);
        } else {
            m_workStartedAt.reset();
            m_typingStartedAt.reset();
            m_typingPhaseIndex.reset();
        }
    }
    // Remembering the value here keeps the `handleGateTransition` that follows a mount from
    // treating the same typing as a new edge.
    m_lastObservedTyping = typing;
    syncGateSubscription();
    publishState();
}

void WorkingPulseCoordinator::handleGateTransition(std::optional<double> now)
{
    const double t = now.value_or(this->now());
    const bool typing = typingInput();
    // The gate also calls for activity changes. Those skip the phase bookkeeping and only reach
    // the publish at the end.
    if (typing != m_lastObservedTyping) {
        m_lastObservedTyping = typing;
        cancelResumeClear();
        if (m_isWorking && !m_reduceMotion) {
            if (typing) {
                // Must precede the two resets below, since the latch reads the running hold to
                // freeze on the same phase again.
                startTypingPause(t);
                m_resumeHoldUntil.reset();
                m_resumeFromPhaseIndex.reset();
            } else {
                const int phase =
                    m_typingPhaseIndex ? *m_typingPhaseIndex : coordinatorPhaseIndex(m_typingStartedAt.value_or(t));
                // If typing ends at 7.4 phase lengths, the hold lasts until 8 and the clear is due
                // at 9, a delay of 1.6 phase lengths. The milliseconds are rounded up so that the
                // requested sleep is not shorter than the delay.
                const double hold = std::ceil(t / kCoordinatorPhase) * kCoordinatorPhase;
                m_resumeFromPhaseIndex = phase;
                m_resumeHoldUntil = hold;
                m_typingStartedAt.reset();
                m_typingPhaseIndex.reset();
                const double delay = std::max(hold + kCoordinatorPhase - t, 0.01);
                Clock* clock = m_clock;
                const qint64 ms = qint64(std::ceil(delay * 1000));
                m_resumeClear = OwnedTask::start(
                    this, QStringLiteral("pulse resume clear"),
                    [this, clock, ms, hold](CancellationToken token) -> QCoro::Task<void> {
                        co_await clock->sleepFor(ms, token);
                        // The task holds a plain `this`, and the destructor cancels its token, so
                        // this check has to come before any member is read.
                        token.throwIfCancelled();
                        // A different hold belongs to a later pause and must not be cleared by
                        // this task.
                        if (m_resumeHoldUntil != hold) co_return;
                        m_resumeHoldUntil.reset();
                        m_resumeFromPhaseIndex.reset();
                        // The sinks keep the state they last had until the next publication.
                        refreshCurrentStateOnly();
                    });
            }
        }
    }
    publishState();
}

void WorkingPulseCoordinator::setMounted(bool mounted, bool isWorking, bool surfaceActive, bool reduceMotion,
                                         std::optional<double> now)
{
    // Fixed once so that both calls below work with the same instant.
    const double t = now.value_or(this->now());
    m_mounted = mounted;
    if (mounted) {
        configure(isWorking, surfaceActive, reduceMotion, t);
        // Needed even when `configure` returned early: it picks up typing that changed while
        // unsubscribed and publishes the state.
        handleGateTransition(t);
        return;
    }
    cancelResumeClear();
    if (m_gate && !m_gateObserver.isNull()) m_gate->removeStateObserver(m_gateObserver);
    m_gateObserver = QUuid();
}

void WorkingPulseCoordinator::syncGateSubscription()
{
    const bool wanted = m_mounted && m_isWorking && !m_reduceMotion;
    if (!wanted) {
        if (m_gate && !m_gateObserver.isNull()) m_gate->removeStateObserver(m_gateObserver);
        m_gateObserver = QUuid();
        return;
    }
    if (!m_gateObserver.isNull() || !m_gate) return;
    QPointer<WorkingPulseCoordinator> self(this);
    m_gateObserver = m_gate->addStateObserver([self] {
        if (self) self->handleGateTransition();
    });
}

void WorkingPulseCoordinator::refreshCurrentStateOnly()
{
    const bool shown = m_isWorking && m_surfaceActive;
    const bool typing = typingInput();
    // Built from defaults each time, so typing and resume fields never appear together and both
    // stay empty while the surface is not shown. The work start is kept even then.
    WorkingPulseState s;
    s.isWorking = shown;
    s.rawIsWorking = m_isWorking;
    s.surfaceActive = m_surfaceActive;
    s.gateActive = shown && !m_reduceMotion && (!m_gate || m_gate->untrackedIsActive());
    s.isTyping = shown && typing;
    if (m_isWorking) s.workStartedAt = m_workStartedAt;
    if (shown && typing) {
        s.typingStartedAt = m_typingStartedAt;
        s.typingPhaseIndex = m_typingPhaseIndex;
    } else if (shown) {
        s.resumeHoldUntil = m_resumeHoldUntil;
        s.resumeFromPhaseIndex = m_resumeFromPhaseIndex;
    }
    m_current = s;
}

void WorkingPulseCoordinator::publishState()
{
    refreshCurrentStateOnly();
    ++m_publishes;
    const QList<WorkingPulseHostSink*> sinks = m_sinks;
    for (WorkingPulseHostSink* sink : sinks)
        if (m_sinks.contains(sink)) sink->applyCoordinatorState(m_current);
}

void WorkingPulseCoordinator::registerSink(WorkingPulseHostSink* sink)
{
    // A new sink receives nothing until the next publication. The list does not own its sinks, so
    // each must unregister before it is destroyed.
    if (sink && !m_sinks.contains(sink)) m_sinks.append(sink);
}

void WorkingPulseCoordinator::unregisterSink(WorkingPulseHostSink* sink) { m_sinks.removeAll(sink); }

} // namespace tolvane
