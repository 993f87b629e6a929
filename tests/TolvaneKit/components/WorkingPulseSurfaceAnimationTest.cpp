// The animated background pulse on a manual clock: surfaces under one
// coordinator show one colour at one moment (also one that joins late),
// typing holds the colour, Reduce Motion holds a still amber, and the shared
// frame beat runs only while something visible moves in an active window with
// the gate on. Also the working painters' geometry and the layer host's
// still picture.
#include "TolvaneKit/components/WorkingFrameTicker.h"
#include "TolvaneKit/components/WorkingLayerHost.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/components/WorkingPulseSurface.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/animation/WorkingHue.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/animation/WorkingPulseCoordinator.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace {

// Puts one surface in a shown, active window with a hand-moved clock. The gate asks the probe
// about visible, the coordinator works from gate and clock, and the surface finds the coordinator
// through the root widget. Members are destroyed in reverse order, so root and its surfaces go
// while the coordinator, gate and clock still exist; keep that declaration order.
class PulseSurfaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The gate reads visible through this probe. Changing the flag does not tell the gate
        // anything, so a test must follow it with a notice.
        gate.setActiveProbe([this] { return visible; });
        at(1000.0);
        root.resize(300, 200);
        auto* column = new QVBoxLayout(&root);
        first = new WorkingPulseSurface(std::nullopt, &root);
        column->addWidget(first);
        // The coordinator is set after the surface was made, so the surface has to pick it up from
        // its parent later and not only in its constructor.
        WorkingPulseSurface::setEnvironmentCoordinator(&root, &coordinator);
        root.show();
        QApplication::setActiveWindow(&root);
        (void)QTest::qWaitForWindowActive(&root);
    }
    void at(double t)
    {
        // Test times are seconds since the reference date used by WorkingHue, converted here to
        // milliseconds since the Unix epoch.
        clock.setNow(QDateTime::fromMSecsSinceEpoch(WorkingHue::referenceDateEpochSeconds * 1000 + qint64(t * 1000), Qt::UTC));
    }
    // Moves forward by the difference to the coordinator's present time. The cast drops fractions
    // of a millisecond, so the clock can stop just short of t; expected colours are therefore
    // computed from coordinator.now().
    void advanceTo(double t) { clock.advance(qint64((t - coordinator.now()) * 1000)); }
    WorkingFrameTicker* ticker() { return WorkingFrameTicker::of(&gate); }

    ManualClock clock;
    bool visible = true;
    WorkingAnimationGate gate{&clock};
    WorkingPulseCoordinator coordinator{&gate, &clock};
    QWidget root;
    WorkingPulseSurface* first = nullptr;
};

TEST_F(PulseSurfaceFixture, SurfacesShowOneColourAtOneMomentAndALateOneJoinsTheCycle)
{
    coordinator.setMounted(true, true, true, false);
    EXPECT_EQ(coordinator.sinkCount(), 1);
    EXPECT_TRUE(first->isTicking()) << "an intro and a cycle move";
    advanceTo(1010.0);

    // A second surface made later under the same view.
    auto* second = new WorkingPulseSurface(std::nullopt, &root);
    root.layout()->addWidget(second);
    second->show();
    EXPECT_EQ(second->coordinator(), &coordinator);
    EXPECT_EQ(coordinator.sinkCount(), 2);
    // With phases of 2.25 s these moments fall in phases 0, 1 and 3 of the four, so agreement is
    // checked in different parts of the cycle.
    for (double t : {1010.0, 1012.4, 1016.9}) {
        advanceTo(t);
        SCOPED_TRACE(t);
        const auto a = first->effectivePhase();
        const auto b = second->effectivePhase();
        ASSERT_TRUE(a && b);
        EXPECT_NEAR(a->opacity, b->opacity, 1e-9);
        EXPECT_NEAR(a->red, b->red, 1e-9);
        const auto wall = WorkingLayers::backgroundPulsePhase(coordinator.now(), false);
        EXPECT_NEAR(a->opacity, wall.opacity, 1e-9) << "the wall clock's colour";
    }
}

TEST_F(PulseSurfaceFixture, TypingHoldsTheColourAndTheFrames)
{
    coordinator.setMounted(true, true, true, false);
    // Typing at 1012 latches phase floor(1012 / 2.25) mod 4 = 1 (amber).
    advanceTo(1012.0);
    gate.noteKeystroke();
    const auto held = first->effectivePhase();
    ASSERT_TRUE(held);
    EXPECT_FALSE(first->isTicking()) << "a held colour needs no frames";
    // Five steps of 300 ms take the wall clock from 1012 to 1013.5. That passes 1012.5, where
    // floor(t / 2.25) mod 4 becomes 2, so a colour that still followed the clock would differ from
    // the held one.
    for (int i = 0; i < 5; ++i) {
        clock.advanceWallOnly(300);
        gate.noteKeystroke();
        ASSERT_TRUE(first->effectivePhase());
        EXPECT_EQ(*first->effectivePhase(), *held);
    }
    gate.endTyping();
    EXPECT_TRUE(first->isTicking()) << "the pulse resumes";
}

TEST_F(PulseSurfaceFixture, ReduceMotionHoldsAStillAmberAndStopsWorkFades)
{
    coordinator.setMounted(true, true, true, true);
    const WorkingPulsePhase amber = WorkingPulseShades::phases(false)[1];
    EXPECT_TRUE(first->isTicking()) << "the still tint crosses in over 0.7 s";
    // Halfway through the 0.7 s the opacity must lie strictly between nothing and full amber. The
    // further 400 ms bring the total to 750, past the end, where the colour must match exactly.
    clock.advance(350);
    ASSERT_TRUE(first->effectivePhase());
    EXPECT_GT(first->effectivePhase()->opacity, 0);
    EXPECT_LT(first->effectivePhase()->opacity, amber.opacity);
    clock.advance(400);
    ASSERT_TRUE(first->effectivePhase());
    EXPECT_EQ(*first->effectivePhase(), amber);
    // repaint() paints at once, so the surface has drawn its final state before its need for
    // frames is checked.
    root.repaint();
    EXPECT_FALSE(first->isTicking()) << "then nothing moves";
    clock.advance(5000);
    EXPECT_EQ(*first->effectivePhase(), amber) << "the colour holds";
    // The arguments are work, active and Reduce Motion. Once work has stopped and the tint has
    // gone, there is no phase at all, not one with zero opacity.
    coordinator.configure(false, true, true);
    clock.advance(750);
    EXPECT_FALSE(first->effectivePhase());

    // Without Reduce Motion, stopped work fades out and the fade is dropped 0.75 s later.
    coordinator.configure(true, true, false);
    // Ten seconds of running put the pulse well into its cycle before work stops, so there is a
    // colour to fade from.
    advanceTo(coordinator.now() + 10);
    coordinator.configure(false, true, false);
    EXPECT_TRUE(first->tint().fade);
    EXPECT_TRUE(first->isTicking());
    clock.advance(760);
    EXPECT_FALSE(first->tint().fade);
    EXPECT_FALSE(first->effectivePhase());
    root.repaint();
    EXPECT_FALSE(first->isTicking());
}

TEST_F(PulseSurfaceFixture, TheBeatRunsOnlyWhileSomethingVisibleMoves)
{
    WorkingFrameTicker* beat = ticker();
    EXPECT_FALSE(beat->isRunning()) << "nothing moves";
    coordinator.setMounted(true, true, true, false);
    EXPECT_TRUE(beat->isRunning());
    // tick() returns how many surfaces it repainted, which makes the count a direct check of who
    // takes part in a frame.
    EXPECT_EQ(beat->tick(), 1) << "one frame repaints the one moving surface";

    visible = false;
    // The notice makes the gate consult the probe again. With the gate off, even a tick called by
    // hand repaints nothing.
    gate.notice(WorkingAnimationGate::Notice::resignedActive);
    EXPECT_FALSE(beat->isRunning()) << "the gate is off";
    EXPECT_EQ(beat->tick(), 0);
    visible = true;
    gate.notice(WorkingAnimationGate::Notice::becameActive);
    EXPECT_TRUE(beat->isRunning());

    first->hide();
    EXPECT_FALSE(beat->isRunning()) << "the surface is hidden";
    first->show();
    EXPECT_TRUE(beat->isRunning());

    coordinator.configure(true, false, false);
    EXPECT_FALSE(beat->isRunning()) << "the surface is not active";
    coordinator.configure(false, true, false);
    // 800 ms outlasts the 0.75 s after which a fade is dropped, so no leftover fade can keep the
    // beat alive.
    clock.advance(800);
    EXPECT_FALSE(beat->isRunning()) << "work has stopped and the fade is over";

    // A window that is not active takes no frames.
    coordinator.configure(true, true, false);
    // The beat must be running here, or finding it stopped after the window change would prove
    // nothing.
    ASSERT_TRUE(beat->isRunning());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    (void)QTest::qWaitForWindowActive(&other);
    // Asks the beat to look at its surfaces again now that another window is active, so the check
    // does not rely on when it would notice by itself.
    beat->resync();
    EXPECT_FALSE(beat->isRunning());
    EXPECT_EQ(beat->tick(), 0);
}

TEST(WorkingLayersGeometry, SweepSpinAndTheLiveStatusLine)
{
    const QRectF track(0, 0, 100, 3);
    EXPECT_DOUBLE_EQ(WorkingLayers::sweepBarX(track, 0.35, 900, 0, false), 0);
    // The bar is 0.35 of 100 wide, which leaves 65 of travel. One leg lasts 900 ms, so the bar is
    // at 65 after 900 and back at 0 after 1800.
    EXPECT_NEAR(WorkingLayers::sweepBarX(track, 0.35, 900, 900, true), 65, 1e-9) << "the far end after one leg";
    EXPECT_NEAR(WorkingLayers::sweepBarX(track, 0.35, 900, 1800, true), 0, 1e-9) << "back after two";
    EXPECT_DOUBLE_EQ(WorkingLayers::sweepBarX(track, 1.2, 900, 450, true), 0) << "a full bar does not move";
    // 0.35 of 10 would be 3.5, but the bar is never narrower than the track's height, here 20. It
    // is then limited to the track's 10 and has no room to travel.
    EXPECT_DOUBLE_EQ(WorkingLayers::sweepBarX(QRectF(0, 0, 10, 20), 0.35, 900, 450, true), 0)
        << "a bar as wide as its height fills a short track";
    EXPECT_DOUBLE_EQ(WorkingLayers::spinDegrees(900, 450, true), 180);
    EXPECT_DOUBLE_EQ(WorkingLayers::spinDegrees(900, 450, false), 0);
    // In C++ the remainder of a negative number is negative, so the time has to be brought into
    // the period first: -450 becomes 450 of 900, half a turn.
    EXPECT_DOUBLE_EQ(WorkingLayers::spinDegrees(900, -450, true), 180) << "negative times wrap";

    // "Live" 20 points, "·" 4, two gaps of 8.
    const struct {
        double width;
        double statusWidth;
        double gap;
        bool dot;
        bool status;
    } lines[] = {
        {200, 30, 8, true, true},
        {43, 6, 6.5, true, true}, // 3 points too many: both gaps narrow to fit
        {60, 30, 8, true, true},  // 10 too many: gaps of 8, the status truncates
        {10, 30, 8, false, false}, // narrower than "Live": only "Live"
    };
    // At 43 the parts need 20 + 8 + 4 + 8 + 6 = 46, so each gap gives up 1.5 and becomes 6.5. At
    // 60 they need 70; the gaps stay at 8 and the status gets 60 - 40 = 20 instead of its 30. At
    // 200 it gets 160, more than its text needs.
    for (const auto& c : lines) {
        SCOPED_TRACE(c.width);
        const auto layout = WorkingLayers::liveStatusLayout(20, 4, c.statusWidth, QRectF(0, 0, c.width, 16));
        EXPECT_DOUBLE_EQ(layout.gap, c.gap);
        EXPECT_EQ(!layout.dot.isEmpty(), c.dot);
        EXPECT_EQ(!layout.status.isEmpty(), c.status);
        EXPECT_DOUBLE_EQ(layout.live.width(), std::min(20.0, c.width));
        if (c.status) {
            EXPECT_DOUBLE_EQ(layout.status.right(), c.width) << "the status takes the rest";
        }
    }
}

TEST(WorkingLayerHostPictures, AStillDrawingIsMadeOncePerKeyAndAMovingOneTicks)
{
    ManualClock clock;
    WorkingAnimationGate gate(&clock);
    QWidget window;
    window.resize(60, 20);
    // The window owns the host and is declared after the clock and gate, so the host is destroyed
    // before the objects it points to.
    auto* host = new WorkingLayerHost(&clock, &gate, &window);
    host->setGeometry(0, 0, 40, 10);
    int paints = 0;
    const auto draw = [&paints](QPainter& painter, const QRectF& rect, qint64, bool) {
        ++paints;
        painter.fillRect(rect, Qt::red);
    };
    host->setContent(QStringLiteral("a"), false, draw);
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
    // Two paints with unchanged content must share one picture, so the build count stays at 1.
    host->repaint();
    host->repaint();
    EXPECT_EQ(host->stillBuilds(), 1);
    EXPECT_FALSE(host->isTicking());
    host->setContent(QStringLiteral("a"), false, draw);
    host->repaint();
    EXPECT_EQ(host->stillBuilds(), 1) << "the same identity keeps the picture";
    // The drawing function is the same as before and only the key differs, so the key alone
    // decides that a new picture is made. A caller whose drawing changes must therefore change the
    // key too.
    host->setContent(QStringLiteral("b"), false, draw);
    host->repaint();
    EXPECT_EQ(host->stillBuilds(), 2);
    host->setGeometry(0, 0, 50, 10);
    host->repaint();
    EXPECT_EQ(host->stillBuilds(), 3) << "a new size makes a new picture";
    host->setActive(true);
    EXPECT_TRUE(host->isTicking());
    EXPECT_TRUE(WorkingFrameTicker::of(&gate)->isRunning());
    host->hide();
    EXPECT_FALSE(WorkingFrameTicker::of(&gate)->isRunning()) << "a hidden host takes no frames";
    EXPECT_TRUE(host->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks pass through";
}

} // namespace
} // namespace tolvane
