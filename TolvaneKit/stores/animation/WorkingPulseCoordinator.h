#pragma once
// The per-surface brain of the background pulse: it combines the surface's
// inputs (the agent works, the surface is on screen, Reduce Motion) with the
// animation gate (the application can be seen, the owner types) and the wall
// clock, and pushes one `WorkingPulseState` to the surfaces registered with
// it (`WorkingPulseHostSink`): whether to animate, when the work began, the
// phase to freeze on while the owner types, and from which phase and at which
// phase boundary the pulse resumes afterwards. Every coordinator measures
// phases on the same wall clock, so all pulsing surfaces stay in step.
//
// It subscribes to the gate only while mounted, working and not under Reduce
// Motion. The clear of a resume hold sleeps on the injected clock. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/animation/WorkingPulseState.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <optional>

namespace tolvane {

class Clock;
class WorkingAnimationGate;

/// What a surface that draws the pulse implements to hear its coordinator.
class WorkingPulseHostSink {
public:
    virtual ~WorkingPulseHostSink() = default;
    virtual void applyCoordinatorState(const WorkingPulseState& state) = 0;
};

class WorkingPulseCoordinator : public QObject {
    Q_OBJECT
public:
    /// `gate` may be null (always active, never typing); `clock` null: the system clock.
    explicit WorkingPulseCoordinator(WorkingAnimationGate* gate, Clock* clock = nullptr, QObject* parent = nullptr);
    ~WorkingPulseCoordinator() override;

    /// Feeds the three inputs (cheap and silent when nothing changed). `now`
    /// absent: the clock's wall time.
    void configure(bool isWorking, bool surfaceActive, bool reduceMotion, std::optional<double> now = std::nullopt);
    /// Mounted: configure, then look at the gate. Unmounted: drop the gate
    /// subscription and the resume clear; nothing is published.
    void setMounted(bool mounted, bool isWorking, bool surfaceActive, bool reduceMotion,
                    std::optional<double> now = std::nullopt);
    /// Reacts to the gate (its subscription calls this with `now` absent).
    void handleGateTransition(std::optional<double> now = std::nullopt);

    void registerSink(WorkingPulseHostSink* sink);
    void unregisterSink(WorkingPulseHostSink* sink);
    int sinkCount() const { return int(m_sinks.size()); }

    const WorkingPulseState& currentState() const { return m_current; }
    bool isMounted() const { return m_mounted; }
    bool reduceMotion() const { return m_reduceMotion; }
    bool isSubscribedToGate() const { return !m_gateObserver.isNull(); }
    /// The wall time now (seconds since 2001).
    double now() const;
    Clock* clock() const { return m_clock; }
    WorkingAnimationGate* gate() const;

    /// How many states were pushed to the sinks (tests, benchmarks).
    int publishCount() const { return m_publishes; }

private:
    bool typingInput() const;
    void startTypingPause(double t);
    int latchedPhaseIndexForTypingStart(double t) const;
    void cancelResumeClear();
    void syncGateSubscription();
    void refreshCurrentStateOnly();
    void publishState();

    QPointer<WorkingAnimationGate> m_gate;
    Clock* m_clock;
    WorkingPulseState m_current;
    bool m_configured = false;
    bool m_mounted = true;
    bool m_isWorking = false;
    bool m_surfaceActive = true;
    bool m_reduceMotion = false;
    bool m_lastObservedTyping = false;
    std::optional<double> m_workStartedAt;
    std::optional<double> m_typingStartedAt;
    std::optional<int> m_typingPhaseIndex;
    std::optional<double> m_resumeHoldUntil;
    std::optional<int> m_resumeFromPhaseIndex;
    std::optional<CancellationToken> m_resumeClear;
    QUuid m_gateObserver;
    QList<WorkingPulseHostSink*> m_sinks;
    int m_publishes = 0;
};

} // namespace tolvane
