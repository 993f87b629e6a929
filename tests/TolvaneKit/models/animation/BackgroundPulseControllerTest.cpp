// The background pulse's colour table, its still colour and target phase at a
// wall time, and the controller that turns published pulse states into what
// one tint shows: intros on and off a phase boundary, late surfaces, typing,
// the gate, the appearance and the fade when work stops.
#include "TolvaneKit/models/animation/BackgroundPulseController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

using namespace WorkingLayers;

// Compares channel by channel with a small tolerance, for colours that come out of the eased
// wall-clock arithmetic. Where a colour should be taken unchanged from the table, the tests
// compare with EXPECT_EQ instead.
void expectPhaseNear(const WorkingPulsePhase& a, const WorkingPulsePhase& b, const char* what)
{
    EXPECT_NEAR(a.red, b.red, 1e-6) << what;
    EXPECT_NEAR(a.green, b.green, 1e-6) << what;
    EXPECT_NEAR(a.blue, b.blue, 1e-6) << what;
    EXPECT_NEAR(a.opacity, b.opacity, 1e-6) << what;
}

// Both work flags are set together and the other fields keep their defaults, so a test changes
// just the field it is about. Passing no start time leaves the intro to the resume fields.
WorkingPulseState workingState(std::optional<double> startedAt)
{
    WorkingPulseState s;
    s.isWorking = true;
    s.rawIsWorking = true;
    s.workStartedAt = startedAt;
    return s;
}

TEST(BackgroundPulseShades, ThePhaseTableAndItsOpacities)
{
    const auto light = WorkingPulseShades::phases(false);
    const auto dark = WorkingPulseShades::phases(true);
    EXPECT_EQ(light[0], (WorkingPulsePhase{0, 0, 0, 0}));
    EXPECT_NEAR(light[1].red, 253 / 255.0, 1e-12);
    EXPECT_NEAR(light[3].blue, 1.0, 1e-12);
    const double lightOpacities[4] = {0, 0.10, 0.08, 0.08};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(light[size_t(i)].opacity, lightOpacities[i]) << i;
        // The dark table gives its three coloured phases one opacity, while the light table sets
        // it per phase. Phase 0 is clear in both.
        EXPECT_DOUBLE_EQ(dark[size_t(i)].opacity, i == 0 ? 0 : 0.14) << i;
        EXPECT_DOUBLE_EQ(light[size_t(i)].green, dark[size_t(i)].green) << "colours are the same in both appearances";
    }
}

TEST(BackgroundPulseShades, TargetPhasesAndStillColoursFollowTheWallClock)
{
    // The index is the 2.25 s slot number, floored and wrapped to 0..3. 8.99 / 2.25 = 3.99 gives
    // 3, and 9 gives 4, which wraps to 0. Negative times floor downwards too: -2.25 is slot -1, so
    // 3, while -2.26 falls in slot -2, so 2.
    const struct {
        double t;
        int index;
    } targets[] = {{0, 0}, {2.2, 0}, {2.25, 1}, {4.4, 1}, {4.5, 2}, {6.75, 3}, {8.99, 3}, {9, 0}, {-1, 3}, {-2.25, 3}, {-2.26, 2}};
    for (const auto& c : targets) EXPECT_EQ(backgroundPulseTargetPhaseIndex(c.t), c.index) << c.t;

    const auto p = WorkingPulseShades::phases(false);
    // At a boundary the colour is still the previous slot's target, so each index here is one
    // behind the target index: at 2.25 the cycle shows phase 0 and sets off towards 1.
    const struct {
        double offset;
        int phase;
    } stills[] = {{0, 3}, {2.25, 0}, {4.5, 1}, {6.75, 2}};
    for (const auto& c : stills) {
        // Adding whole 9 s cycles (four slots of 2.25 s) must not change the colour, before time
        // zero as well.
        for (double cycle : {0.0, 9.0, 900.0, -9.0}) {
            SCOPED_TRACE(c.offset + cycle);
            expectPhaseNear(backgroundPulsePhase(c.offset + cycle, false), p[size_t(c.phase)], "on a boundary");
        }
    }
    // Half-way from clear to amber: the smoothstep's middle.
    const WorkingPulsePhase half = backgroundPulsePhase(2.25 + 1.125, false);
    // 3.375 lies midway through slot 1, which runs from opacity 0 to 0.10. Smoothstep of 0.5 is
    // 0.5, hence 0.05.
    EXPECT_NEAR(half.opacity, 0.05, 1e-9);
    EXPECT_DOUBLE_EQ(wallOffset(-1, 9), 8);
    // 100 / 2.25 = 44.4, so the next boundary is 45 × 2.25 = 101.25. A time already on a boundary
    // returns itself, which is why work that begins there needs no hold.
    EXPECT_DOUBLE_EQ(nextBoundary(100), 101.25);
    EXPECT_DOUBLE_EQ(nextBoundary(101.25), 101.25);
}

TEST(BackgroundPulseControllerIntro, StartsOnTheBoundaryAfterTheWorkBegins)
{
    const auto p = WorkingPulseShades::phases(false);
    // The boundary is 101.25 in the first two cases. In the third, work begins at 100, so its rise
    // would have run from 101.25 to 103.5. A first sync at 110 is past that, and no intro is due.
    const struct {
        const char* name;
        double startedAt;
        double syncedAt;
        bool holds;
        bool intro;
    } cases[] = {
        // A = 101.25 × ... chosen so A / 2.25 is a whole number.
        {"on a boundary, synced then: a rise and no hold", 45 * 2.25, 45 * 2.25, false, true},
        {"1 s before the boundary: held clear until it", 45 * 2.25 - 1, 45 * 2.25 - 1, true, true},
        {"shown 10 s after work began: the cycle at once", 100, 110, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundPulseController controller;
        PulseTint tint;
        controller.apply(tint, workingState(c.startedAt), false, c.syncedAt);
        EXPECT_TRUE(controller.wasWorking());
        EXPECT_EQ(controller.holdUntil().has_value(), c.holds);
        EXPECT_EQ(tint.intro.has_value(), c.intro);
        ASSERT_TRUE(tint.cycleFrom);
        if (!c.intro) {
            // A late surface joins at its own sync time, but its colour comes from the wall clock,
            // so it matches surfaces that were already cycling.
            EXPECT_DOUBLE_EQ(*tint.cycleFrom, c.syncedAt);
            expectPhaseNear(tint.colorAt(c.syncedAt), backgroundPulsePhase(c.syncedAt, false), "the wall clock's colour");
            continue;
        }
        const double a = nextBoundary(c.startedAt);
        // The rise is anchored to the boundary after the work began, and lasts one slot: 101.25 to
        // 103.5.
        EXPECT_DOUBLE_EQ(tint.intro->riseStart, a);
        EXPECT_DOUBLE_EQ(*tint.cycleFrom, a + 2.25) << "the cycle takes over when the rise ends";
        // A = 45 × 2.25 rises towards phase 45 mod 4 = 1 (amber), from clear.
        EXPECT_EQ(tint.intro->to, p[1]);
        // Clear in both intro cases: the first is synced at the very start of the rise, the second
        // a second before it.
        EXPECT_EQ(tint.colorAt(c.syncedAt), p[0]);
        // 103.5 is 4.5 s into its 9 s cycle, where the wall clock shows phase 1. The rise has to
        // end on that same colour, or the tint would jump when the cycle takes over.
        expectPhaseNear(tint.colorAt(a + 2.25), backgroundPulsePhase(a + 2.25, false), "a seamless hand-over");
        expectPhaseNear(tint.colorAt(a + 2.25), p[1], "the rise ends on its target");
    }
}

TEST(BackgroundPulseControllerIntro, AnAnchorAHairBelowAWholeNumberRoundsToIt)
{
    const auto p = WorkingPulseShades::phases(true);
    BackgroundPulseController controller;
    PulseTint tint;
    WorkingPulseState s = workingState(std::nullopt);
    // Divided by 2.25 this is a hair under 46. Flooring it would give slot 45 and the wrong
    // target, phase 1. Rounding gives 46, so phase 2.
    s.resumeHoldUntil = 46 * 2.25 - 1e-9;
    s.resumeFromPhaseIndex = 3;
    controller.apply(tint, s, true, 100);
    ASSERT_TRUE(tint.intro);
    EXPECT_EQ(tint.intro->from, p[3]) << "a resume colour from the coordinator";
    EXPECT_EQ(tint.intro->to, p[2]) << "46 mod 4, not 45 mod 4";
}

TEST(BackgroundPulseController, TwoTintsWhoseWorkBeganApartShowOneColourOnceBothCycle)
{
    BackgroundPulseController first, second;
    PulseTint a, b;
    first.apply(a, workingState(100), false, 100);
    second.apply(b, workingState(103.7), false, 103.7);
    // The first tint rises from 101.25 to 103.5, the second from 105.75 to 108. Samples start at
    // 110, when both are past their intros and the start times no longer matter.
    for (double t : {110.0, 111.3, 115.9, 200.0}) {
        SCOPED_TRACE(t);
        expectPhaseNear(a.colorAt(t), b.colorAt(t), "one colour at one moment");
    }
    // A sync while the cycle runs keeps it.
    const PulseTint before = a;
    // The whole tint is compared, so a repeated sync may not even move cycleFrom to the new time.
    first.apply(a, workingState(100), false, 120);
    EXPECT_EQ(a, before);
}

TEST(BackgroundPulseController, TypingHoldsOneColourAndResumesFromIt)
{
    const auto p = WorkingPulseShades::phases(false);
    // 110 is 2 s into its cycle, so the phase it heads to is 0. The latched phase 2 differs from
    // that, which shows that the latch wins when it is present.
    const struct {
        const char* name;
        std::optional<int> latched;
        double typingAt;
        WorkingPulsePhase held;
    } cases[] = {
        {"the coordinator's latched phase", 2, 110, p[2]},
        {"else the phase the cycle heads to", std::nullopt, 110, p[size_t(backgroundPulseTargetPhaseIndex(110))]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundPulseController controller;
        PulseTint tint;
        // By 108 the first rise is over, so typing interrupts a running cycle and not an intro.
        controller.apply(tint, workingState(100), false, 108);
        WorkingPulseState typing = workingState(100);
        typing.isTyping = true;
        typing.typingStartedAt = c.typingAt;
        typing.typingPhaseIndex = c.latched;
        controller.apply(tint, typing, false, c.typingAt);
        EXPECT_FALSE(tint.hasAnimations());
        EXPECT_FALSE(tint.movesAfter(c.typingAt));
        EXPECT_EQ(tint.colorAt(c.typingAt + 5), c.held) << "the colour holds while the owner types";
        // Typing ends: hold that colour until the next boundary, then rise.
        controller.apply(tint, workingState(100), false, 111);
        ASSERT_TRUE(tint.intro);
        EXPECT_EQ(tint.intro->from, c.held);
        // 111 / 2.25 = 49.3, so the rise waits for 50 × 2.25 = 112.5. That is why the held colour
        // still shows at 111.2.
        EXPECT_DOUBLE_EQ(tint.intro->riseStart, nextBoundary(111));
        EXPECT_EQ(tint.colorAt(111.2), c.held);
    }

    // Typing before the first rise holds clear.
    BackgroundPulseController early;
    PulseTint tint;
    WorkingPulseState typing = workingState(100);
    typing.isTyping = true;
    typing.typingStartedAt = 100.5;
    // The first rise would start at 101.25, so at 100.5 no colour has been shown that typing could
    // hold.
    early.apply(tint, typing, false, 100.5);
    EXPECT_EQ(tint.model, p[0]);
}

TEST(BackgroundPulseController, TheGateAndTheSurfaceHoldTheColourOfTheMoment)
{
    BackgroundPulseController controller;
    PulseTint tint;
    controller.apply(tint, workingState(100), false, 110);
    WorkingPulseState off = workingState(100);
    off.gateActive = false;
    // Work goes on while the gate is shut, so the tint freezes and does not fade. Unlike typing,
    // which holds a table colour, this keeps the blend reached at 112.3, part-way between two
    // phases.
    controller.apply(tint, off, false, 112.3);
    EXPECT_FALSE(tint.hasAnimations());
    expectPhaseNear(tint.colorAt(130), backgroundPulsePhase(112.3, false), "still at the colour of that moment");

    // The gate comes back: resume from the colour on screen at the next boundary.
    controller.apply(tint, workingState(100), false, 114);
    ASSERT_TRUE(tint.intro);
    expectPhaseNear(tint.intro->from, backgroundPulsePhase(112.3, false), "from the still colour");

    // The surface goes inactive (its state shows no work): clear, no motion.
    WorkingPulseState hidden = workingState(100);
    hidden.isWorking = false;
    hidden.surfaceActive = false;
    hidden.gateActive = false;
    // The cycle was running again by 120, yet hiding the surface drops the colour at once, without
    // the fade that follows work stopping.
    controller.apply(tint, hidden, false, 120);
    EXPECT_FALSE(tint.hasAnimations());
    EXPECT_EQ(tint.colorAt(121).opacity, 0);
}

TEST(BackgroundPulseController, AnAppearanceChangeRestartsTheCycleWithoutAnIntro)
{
    BackgroundPulseController controller;
    PulseTint tint;
    controller.apply(tint, workingState(100), false, 110);
    // Only the dark flag differs from the sync before. The work was already showing, so the
    // palette is swapped in place and no new rise from clear begins.
    controller.apply(tint, workingState(100), true, 111);
    EXPECT_FALSE(tint.intro);
    ASSERT_TRUE(tint.cycleFrom);
    EXPECT_TRUE(tint.cycleDark);
    expectPhaseNear(tint.colorAt(112), backgroundPulsePhase(112, true), "the dark palette at the same offset");
}

TEST(BackgroundPulseController, WorkThatStopsFadesOnlyWhatWasShown)
{
    WorkingPulseState stopped;
    stopped.isWorking = false;

    // Never pulsed and clear: no fade.
    BackgroundPulseController idle;
    PulseTint clear;
    idle.apply(clear, stopped, false, 50);
    EXPECT_FALSE(clear.hasAnimations());

    // Cycling: the colour on screen fades to clear in 0.7 s.
    BackgroundPulseController controller;
    PulseTint tint;
    controller.apply(tint, workingState(100), false, 110);
    // Read before the next apply, which replaces the cycle that this colour comes from.
    const WorkingPulsePhase shown = tint.colorAt(113);
    controller.apply(tint, stopped, false, 113);
    ASSERT_TRUE(tint.fade);
    EXPECT_EQ(tint.fade->from, shown);
    // The model is what remains once the fade is over, so it has to be clear from the start or the
    // colour would return at the end.
    EXPECT_EQ(tint.model.opacity, 0) << "the model colour is clear at once";
    // The fade runs from 113 to 113.7: still moving at 113.5, fainter at its middle, 113.35, and
    // at rest from 113.7 on.
    EXPECT_TRUE(tint.movesAfter(113.5));
    EXPECT_LT(tint.colorAt(113.35).opacity, shown.opacity);
    EXPECT_FALSE(tint.movesAfter(113.7));
    EXPECT_EQ(tint.colorAt(113.8).opacity, 0);

    // Stopping during an intro's clear hold: nothing was shown, nothing fades.
    BackgroundPulseController holding;
    PulseTint held;
    holding.apply(held, workingState(45 * 2.25 - 1), false, 45 * 2.25 - 1);
    // The stop comes at 100.75, inside the hold that lasts until 101.25.
    holding.apply(held, stopped, false, 45 * 2.25 - 0.5);
    EXPECT_FALSE(held.fade);

    // reset clears everything but the gate and appearance memory.
    controller.reset(tint);
    EXPECT_FALSE(tint.hasAnimations());
    EXPECT_FALSE(controller.wasWorking());
}

} // namespace
} // namespace tolvane
