// The pulse coordinator on a manual clock and a real gate: the phase a typing
// pause freezes on, the resume hold and its clear, an inactive surface, Reduce
// Motion, what is published (and what is not), mounting and the gate's
// subscription.
#include "TolvaneKit/stores/animation/WorkingPulseCoordinator.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/animation/WorkingHue.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

namespace tolvane {
namespace {

// Checks how the coordinator turns work, typing, visibility and Reduce Motion into one pulse
// state. Tests feed it through two paths: configure() with explicit times, and the real gate,
// whose typing and activity changes it hears while subscribed. Both paths use the same manual
// clock. Results are read from currentState(), or from the states a recording sink collected when
// the question is what was published. Times are seconds from the reference date, with phase
// boundaries every 2.25 s, such as 103.5, 105.75 and 108.
class RecordingPulseSink : public WorkingPulseHostSink {
public:
    void applyCoordinatorState(const WorkingPulseState& state) override { states.append(state); }
    QList<WorkingPulseState> states;
};

class WorkingPulseCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The gate asks this probe whether anything is visible, so a test flips the flag and then
        // sends a notice.
        gate.setActiveProbe([this] { return visible; });
        at(0);
        coordinator.registerSink(&sink);
    }
    /// Puts the clock at `t` seconds after the reference date.
    void at(double t)
    {
        clock.setNow(QDateTime::fromMSecsSinceEpoch(WorkingHue::referenceDateEpochSeconds * 1000 + qint64(t * 1000),
                                                    Qt::UTC));
    }
    // The clock is set first because the coordinator takes the start of typing from it when the
    // gate reports the key.
    void typeAt(double t)
    {
        at(t);
        gate.noteKeystroke();
    }
    void stopTypingAt(double t)
    {
        at(t);
        gate.endTyping();
    }

    // The gate takes a pointer to the clock, and the coordinator takes pointers to both, so this
    // order builds each before its user and destroys it after.
    ManualClock clock;
    bool visible = true;
    WorkingAnimationGate gate{&clock};
    WorkingPulseCoordinator coordinator{&gate, &clock};
    RecordingPulseSink sink;
};

TEST_F(WorkingPulseCoordinatorTest, TypingFreezesOnTheLatchedPhase)
{
    const struct {
        double typingAt;
        // Boundaries count from the reference date, not from the start of work at 100. 101.25 is
        // exactly 45 × 2.25 and still gives the earlier phase 0; 104.0 lies between 103.5 and
        // 105.75 and gives 2; 106.0 is in the next phase and gives 3.
        int phase;
    } cases[] = {{100.5, 0}, {101.25, 0}, {104.0, 2}, {106.0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typingAt);
        // Stopping work clears the timing of the case before, so the next call starts work at
        // 100.0 again.
        coordinator.configure(false, true, false, 0);
        coordinator.configure(true, true, false, 100.0);
        ASSERT_EQ(coordinator.currentState().workStartedAt, 100.0);
        typeAt(c.typingAt);
        EXPECT_TRUE(coordinator.currentState().isTyping);
        EXPECT_EQ(coordinator.currentState().typingPhaseIndex, c.phase);
        EXPECT_EQ(coordinator.currentState().typingStartedAt, c.typingAt);
        EXPECT_FALSE(coordinator.currentState().animated());
        stopTypingAt(c.typingAt + 0.1);
    }
}

TEST_F(WorkingPulseCoordinatorTest, TheResumeHoldAndItsClear)
{
    coordinator.configure(true, true, false, 100.0);
    typeAt(104.0);
    stopTypingAt(104.5);
    EXPECT_EQ(coordinator.currentState().resumeFromPhaseIndex, 2);
    // Typing ended at 104.5, so phase 2 is held up to the next boundary, 47 × 2.25 = 105.75.
    EXPECT_EQ(coordinator.currentState().resumeHoldUntil, 105.75);
    EXPECT_TRUE(coordinator.currentState().animated());

    // Typing again before the boundary freezes on the same phase.
    typeAt(105.0);
    EXPECT_EQ(coordinator.currentState().typingPhaseIndex, 2);
    EXPECT_FALSE(coordinator.currentState().resumeHoldUntil) << "typing clears the resume fields";
    stopTypingAt(105.2);
    // ...and after it, on the phase of the moment.
    typeAt(106.0);
    EXPECT_EQ(coordinator.currentState().typingPhaseIndex, 3);
    stopTypingAt(106.5);
    // From 106.5 the next boundary is 48 × 2.25 = 108.
    ASSERT_EQ(coordinator.currentState().resumeHoldUntil, 108.0);

    // The clear runs one phase after the hold boundary: 108 + 2.25 − 106.5 = 3.75 s.
    const qsizetype published = sink.states.size();
    // 3.7 s is just short of the 3.75 s, and another 0.1 s passes it.
    clock.advance(3700);
    EXPECT_TRUE(coordinator.currentState().resumeHoldUntil);
    clock.advance(100);
    EXPECT_FALSE(coordinator.currentState().resumeHoldUntil);
    EXPECT_FALSE(coordinator.currentState().resumeFromPhaseIndex);
    EXPECT_EQ(sink.states.size(), published) << "the clear publishes nothing";
    EXPECT_TRUE(sink.states.last().resumeHoldUntil) << "sinks keep the state they had";
}

TEST_F(WorkingPulseCoordinatorTest, TypingThatEndsOnABoundaryHoldsAFullPhase)
{
    coordinator.configure(true, true, false, 100.0);
    typeAt(104.0);
    stopTypingAt(105.75);
    // The boundary is the very moment typing ended, so the hold time is already reached. The
    // fields still last one more phase of 2.25 s: present after 2.24 s, gone after 2.26 s.
    EXPECT_EQ(coordinator.currentState().resumeHoldUntil, 105.75);
    clock.advance(2240);
    EXPECT_TRUE(coordinator.currentState().resumeHoldUntil);
    clock.advance(20);
    EXPECT_FALSE(coordinator.currentState().resumeHoldUntil);
}

TEST_F(WorkingPulseCoordinatorTest, AnInactiveSurfaceHidesTheTimingButKeepsIt)
{
    coordinator.configure(true, true, false, 100.0);
    typeAt(104.0);
    coordinator.configure(true, false, false, 104.2);
    // The state is masked when it is read: typing and work look off, while rawIsWorking and
    // workStartedAt still show the real values.
    const WorkingPulseState hidden = coordinator.currentState();
    EXPECT_FALSE(hidden.isWorking);
    EXPECT_FALSE(hidden.gateActive);
    EXPECT_FALSE(hidden.isTyping);
    EXPECT_FALSE(hidden.typingPhaseIndex);
    EXPECT_FALSE(hidden.typingStartedAt);
    EXPECT_TRUE(hidden.rawIsWorking);
    EXPECT_EQ(hidden.workStartedAt, 100.0);

    coordinator.configure(true, true, false, 104.3);
    EXPECT_EQ(coordinator.currentState().typingPhaseIndex, 2) << "the coordinator's own fields come back unchanged";
    EXPECT_EQ(coordinator.currentState().typingStartedAt, 104.0);
}

TEST_F(WorkingPulseCoordinatorTest, ReduceMotionDropsTheGateAndTheTiming)
{
    coordinator.configure(true, true, false, 100.0);
    EXPECT_TRUE(coordinator.isSubscribedToGate());
    typeAt(104.0);
    coordinator.configure(true, true, true, 104.1);
    EXPECT_FALSE(coordinator.isSubscribedToGate());
    EXPECT_FALSE(coordinator.currentState().gateActive);
    EXPECT_FALSE(coordinator.currentState().isTyping);
    EXPECT_FALSE(coordinator.currentState().typingPhaseIndex);
    // The observer is removed from the gate itself, so keys typed from now on do not reach the
    // coordinator.
    EXPECT_EQ(gate.stateObserverCount(), 0);

    // Turned off while the owner still types: a pause starts then.
    at(104.2);
    gate.noteKeystroke();
    coordinator.configure(true, true, false, 104.3);
    EXPECT_TRUE(coordinator.currentState().isTyping);
    // The start is the time passed to configure(), not the key at 104.2, which the coordinator did
    // not hear.
    EXPECT_EQ(coordinator.currentState().typingStartedAt, 104.3);
}

TEST_F(WorkingPulseCoordinatorTest, WhatIsPublishedAndWhatIsNot)
{
    coordinator.configure(true, true, false, 100.0);
    qsizetype n = sink.states.size();
    coordinator.configure(true, true, false, 101.0);
    EXPECT_EQ(sink.states.size(), n) << "the same inputs publish nothing";

    coordinator.configure(true, false, false, 102.0);
    EXPECT_EQ(sink.states.size(), n + 1) << "the surface flag alone publishes";
    EXPECT_EQ(coordinator.currentState().workStartedAt, 100.0) << "without touching the timing";
    // Makes the surface active again, so that the next change seen by the sink comes from the gate
    // alone.
    coordinator.configure(true, true, false, 102.5);

    // The gate's activity alone reaches the sinks.
    n = sink.states.size();
    visible = false;
    // Changing the flag tells nobody; the notice makes the gate ask its probe again.
    gate.notice(WorkingAnimationGate::Notice::windowOcclusionChanged);
    ASSERT_EQ(sink.states.size(), n + 1);
    EXPECT_FALSE(sink.states.last().gateActive);
    visible = true;
    gate.notice(WorkingAnimationGate::Notice::windowOcclusionChanged);

    // Unmounting publishes nothing, drops the gate and keeps the state; mounting publishes.
    n = sink.states.size();
    const WorkingPulseState kept = coordinator.currentState();
    coordinator.setMounted(false, true, true, false, 103.0);
    EXPECT_EQ(sink.states.size(), n);
    EXPECT_FALSE(coordinator.isSubscribedToGate());
    EXPECT_EQ(coordinator.currentState(), kept);
    coordinator.setMounted(true, true, true, false, 104.0);
    // Checks for more than before rather than an exact number, so mounting may publish more than
    // once.
    EXPECT_GT(sink.states.size(), n);
    EXPECT_TRUE(coordinator.isSubscribedToGate());

    // Work stops: the subscription goes and every timing field is cleared.
    coordinator.configure(false, true, false, 105.0);
    EXPECT_FALSE(coordinator.isSubscribedToGate());
    EXPECT_FALSE(coordinator.currentState().workStartedAt);
    EXPECT_FALSE(coordinator.currentState().rawIsWorking);

    coordinator.unregisterSink(&sink);
    n = sink.states.size();
    coordinator.configure(true, true, false, 106.0);
    EXPECT_EQ(sink.states.size(), n) << "an unregistered sink hears nothing";
}

} // namespace
} // namespace tolvane
