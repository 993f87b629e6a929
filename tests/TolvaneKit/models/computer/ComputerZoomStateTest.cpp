// The stage's geometry: fitted and content sizes for wide, tall and empty
// viewports, zooming around an anchor and in quarter steps, the clamp,
// page points at the edges, keeping a point in view, and the relative
// pointer's acceleration and overshoot.
#include "TolvaneKit/models/computer/ComputerPointerState.h"
#include "TolvaneKit/models/computer/ComputerZoomState.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvane;

// Each row starts from a fresh state at scale 1, tries to push the offset past both ends, and then
// maps a view point to the page.
TEST(ComputerZoomState, ViewportTable)
{
    struct Case {
        QSizeF viewport;
        QSizeF fitted;
        QPointF maxOffset;  // at scale 1
        QPointF view;
        ComputerPagePoint page;
    };
    // The fitted height is the width times 800/1280, but not less than the viewport's height. A
    // width of 1600 gives 1000, leaving 200 to scroll; a width of 1000 would give 625 and is
    // raised to 800. Page points are shares of the fitted size: 500 of 1000 across is 640 of 1280.
    // An empty width gives page point 0, 0 instead of dividing by zero.
    const QList<Case> cases{
        {{1280, 800}, {1280, 800}, {0, 0}, {640, 400}, {640, 400}},
        {{1280, 800}, {1280, 800}, {0, 0}, {1279.6, 0}, {1280, 0}},
        {{1600, 800}, {1600, 1000}, {0, 200}, {800, 500}, {640, 400}},
        {{1000, 800}, {1000, 800}, {0, 0}, {500, 400}, {640, 400}},
        {{0, 800}, {0, 800}, {0, 0}, {10, 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.viewport.width()).arg(c.viewport.height()).toStdString());
        ComputerZoomState z;
        EXPECT_EQ(z.fitWidthSize(c.viewport), c.fitted);
        EXPECT_EQ(z.contentSize(c.viewport), c.fitted);
        z.setOffset({5000, 5000}, c.viewport);
        EXPECT_EQ(z.offset(), c.maxOffset);
        // Panning far back stops at zero, which also means the page point below is read with no
        // offset.
        z.pan({-9000, -9000}, c.viewport);
        EXPECT_EQ(z.offset(), QPointF(0, 0));
        EXPECT_EQ(z.pagePoint(c.view, c.viewport), c.page);
    }
    const ComputerZoomState z;
    EXPECT_EQ(z.remotePoint({10, 10}, {0, 800}), QPointF(0, 0));
    // Here the whole stage must fit at 1280 to 800. In 1600 by 800 the height decides, and 800
    // times 1.6 is 1280; in 1000 by 800 the width decides, and 1000 divided by 1.6 is 625. A
    // viewport with either side zero gives an empty stage.
    EXPECT_EQ(ComputerZoomState::aspectFitStage({1600, 800}), QSizeF(1280, 800));
    EXPECT_EQ(ComputerZoomState::aspectFitStage({1000, 800}), QSizeF(1000, 625));
    EXPECT_EQ(ComputerZoomState::aspectFitStage({1280, 800}), QSizeF(1280, 800));
    EXPECT_EQ(ComputerZoomState::aspectFitStage({0, 800}), QSizeF(0, 0));
    EXPECT_EQ(ComputerZoomState::aspectFitStage({900, 0}), QSizeF(0, 0));
}

TEST(ComputerZoomState, ClampAndSteps)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite go to 1, even positive infinity, which does not become the upper
    // limit of 4.
    EXPECT_EQ(ComputerZoomState::clamp(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(ComputerZoomState::clamp(inf), 1);
    EXPECT_EQ(ComputerZoomState::clamp(-inf), 1);
    EXPECT_EQ(ComputerZoomState::clamp(0.5), 1);
    EXPECT_EQ(ComputerZoomState::clamp(9), 4);
    EXPECT_EQ(ComputerZoomState::clamp(2.5), 2.5);

    const QSizeF v(1280, 800);
    struct Step {
        double from;
        bool in;
        double to;
    };
    // A step goes to the next quarter, not by a quarter: 1.1 goes in to 1.25. A scale within a
    // hair of a quarter counts as already on it, so 1.2499 goes in to 1.5 and 1.2501 goes out to
    // 1. Without that tolerance, a rounding error would make a step that nobody could see.
    const QList<Step> steps{{1, true, 1.25},   {1.1, true, 1.25}, {3.9, true, 4},  {4, true, 4},      {1.2499, true, 1.5},
                            {1.3, false, 1.25}, {1.25, false, 1},  {1, false, 1},   {4, false, 3.75},  {1.2501, false, 1},
                            {1.1, false, 1}};
    for (const Step& s : steps) {
        ComputerZoomState z;
        z.scale = s.from;
        s.in ? z.stepIn(v) : z.stepOut(v);
        EXPECT_DOUBLE_EQ(z.scale, s.to) << s.from << (s.in ? " in" : " out");
    }
    ComputerZoomState z;
    // The limits have a margin of about a thousandth: 1.001 still counts as fully out, and 3.999
    // below as fully in.
    z.scale = 1.001;
    EXPECT_FALSE(z.canZoomOut());
    z.scale = 1.002;
    EXPECT_TRUE(z.canZoomOut());
    EXPECT_TRUE(z.isZoomed());
    z.scale = 3.999;
    EXPECT_FALSE(z.canZoomIn());
    z.scale = 1.125;
    // 112.5 rounds up to 113.
    EXPECT_EQ(z.percentLabel(), "113%");
    z.scale = 1.0005;
    EXPECT_EQ(z.percentLabel(), "100%");
    z.scale = 4;
    EXPECT_EQ(z.percentLabel(), "400%");
}

TEST(ComputerZoomState, ZoomAroundAnAnchorAndBack)
{
    const QSizeF v(1280, 800);
    ComputerZoomState z;
    // The anchor's place in the content doubles while its place in the view stays: 640 times 2
    // less 640 is 640, and 400 times 2 less 400 is 400.
    z.zoomTo(2, QPointF(640, 400), v);
    EXPECT_EQ(z.scale, 2);
    EXPECT_EQ(z.offset(), QPointF(640, 400));
    // The page centre stays under the viewport centre.
    EXPECT_EQ(z.pagePoint({640, 400}, v), (ComputerPagePoint{640, 400}));
    // Anchored at the top-left corner, the corner stays put.
    ComputerZoomState corner;
    corner.zoomTo(3, QPointF(0, 0), v);
    EXPECT_EQ(corner.offset(), QPointF(0, 0));
    // A non-finite target is scale 1.
    corner.zoomTo(std::numeric_limits<double>::quiet_NaN(), QPointF(0, 0), v);
    EXPECT_EQ(corner.scale, 1);

    z.pan({300, 300}, v);
    EXPECT_EQ(z.offset(), QPointF(940, 700));
    // At scale 2 the content is 2560 by 1600, so the offset can reach 1280 by 800 and no further.
    z.pan({1000, 1000}, v);
    EXPECT_EQ(z.offset(), QPointF(1280, 800));
    // Zooming out to 1 re-limits the offset.
    z.zoomTo(1, QPointF(640, 400), v);
    EXPECT_EQ(z.offset(), QPointF(0, 0));

    // An unscaled picture point under an anchor.
    ComputerZoomState picture;
    // The picture point is given at scale 1. Doubled it is 800, 600, and taking off the anchor's
    // 100, 100 leaves the offset 700, 500. picturePoint() then goes the other way: 700 plus 100,
    // halved, is 400.
    picture.zoomTo(2, QPointF(400, 300), QPointF(100, 100), v);
    EXPECT_EQ(picture.offset(), QPointF(700, 500));
    EXPECT_EQ(picture.picturePoint({100, 100}), QPointF(400, 300));

    // Shrinking the viewport re-limits on revalidate.
    ComputerZoomState shrink;
    shrink.synchronize(2, QPointF(1280, 800), v);
    EXPECT_EQ(shrink.offset(), QPointF(1280, 800));
    // The new limits at scale 2 are 2000 by 1250, so the offset already lies within them and is
    // kept.
    shrink.revalidate(QSizeF(2000, 1250));
    EXPECT_EQ(shrink.offset(), QPointF(1280, 800));
    shrink.synchronize(1, QPointF(1280, 800), v);
    EXPECT_EQ(shrink.offset(), QPointF(0, 0));
}

TEST(ComputerZoomState, PagePointsRoundHalfUpAndStayOnThePage)
{
    const QSizeF v(1280, 800);
    ComputerZoomState z;
    struct Case {
        QPointF view;
        ComputerPagePoint page;
    };
    const QList<Case> cases{
        {{0.5, 0.4}, {1, 0}},     {{639.5, 399.5}, {640, 400}}, {{-3, -0.2}, {0, 0}},
        {{1400, 900}, {1280, 800}}, {{1279.4, 799.4}, {1279, 799}},
    };
    for (const Case& c : cases) EXPECT_EQ(z.pagePoint(c.view, v), c.page) << c.view.x() << "," << c.view.y();
    // Zoomed, the top-left of the viewport is the offset mapped to the page.
    z.synchronize(2, QPointF(320, 200), v);
    // 320 of 2560 across is an eighth, which is 160 of the page's 1280; remotePoint() below gives
    // that eighth itself.
    EXPECT_EQ(z.pagePoint({0, 0}, v), (ComputerPagePoint{160, 100}));
    EXPECT_EQ(z.remotePoint({0, 0}, v), QPointF(0.125, 0.125));
}

TEST(ComputerZoomState, KeepsAPagePointInView)
{
    const QSizeF v(1280, 800);
    ComputerZoomState z;
    z.synchronize(2, QPointF(100, 0), v);
    // The point lies at 768, 800 in the content. Across, it is already in view, so x stays 100.
    // Down, it sits right at the viewport's lower edge, so the offset moves to 464, which puts the
    // point 336 below the top.
    z.keepRemotePointVisible({0.3, 0.5}, v);
    EXPECT_EQ(z.offset(), QPointF(100, 464));
    // A share beyond the page cannot push the offset past its limit of 800. A NaN or an empty
    // viewport, below, leaves the offset alone.
    z.keepRemotePointVisible({0.3, 2}, v);
    EXPECT_EQ(z.offset(), QPointF(100, 800));
    z.keepRemotePointVisible({0.3, std::numeric_limits<double>::quiet_NaN()}, v);
    EXPECT_EQ(z.offset(), QPointF(100, 800));
    z.keepRemotePointVisible({0.3, 0.1}, QSizeF(1280, 0));
    EXPECT_EQ(z.offset(), QPointF(100, 800));
}

TEST(ComputerPointerState, AccelerationAndOvershoot)
{
    const QSizeF v(1280, 800);
    const ComputerZoomState z;
    struct Case {
        QPointF delta;
        double factor;
    };
    // The factor grows with the length of the move: 10, 60 and 200 here. From the centre even the
    // longest, 168 by 224 after its factor, stays on the page, so no overshoot is returned.
    for (const Case& c : QList<Case>{{{6, 8}, 1.0}, {{36, 48}, 1.3}, {{120, 160}, 1.4}}) {
        ComputerPointerState p(QPointF(0.5, 0.5));
        const QPointF before = p.visiblePoint(z, v);
        EXPECT_EQ(p.move(c.delta, z, v), QPointF(0, 0));
        const QPointF moved = p.visiblePoint(z, v) - before;
        EXPECT_NEAR(moved.x(), c.delta.x() * c.factor, 1e-9);
        EXPECT_NEAR(moved.y(), c.delta.y() * c.factor, 1e-9);
    }
    ComputerPointerState edge(QPointF(1, 0.5));
    // The pointer is already at the right edge, so the whole move comes back as overshoot and the
    // position stays.
    EXPECT_EQ(edge.move({10, 0}, z, v), QPointF(10, 0));
    EXPECT_EQ(edge.position, QPointF(1, 0.5));
    ComputerPointerState still(QPointF(0.2, 0.3));
    // With an empty viewport the move is ignored: there is no overshoot, and the position is kept.
    EXPECT_EQ(still.move({10, 0}, z, QSizeF(0, 800)), QPointF(0, 0));
    EXPECT_EQ(still.position, QPointF(0.2, 0.3));
    EXPECT_EQ(ComputerPointerState(QPointF(-1, 3)).position, QPointF(0, 1));
}
