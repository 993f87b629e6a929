/*
 * Checks where a popup goes beside its anchor. The first test gives the placement rule plain
 * rectangles, so it needs no window and its numbers hold on any machine. The second test shows a
 * real popup on the primary screen and resizes it, to see that the rule is applied again without a
 * new call. In both, the result has to lie inside the usable area of the screen.
 */
#include "TolvaneKit/components/PopupPlacement.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>

using namespace tolvane;
using Side = PopupPlacement::Side;

namespace {

// One placement: the anchor and the wanted size go in with the preferred side, and the expected
// rectangle comes out. Its size differs from the wanted one when the popup had to be cut.
struct PlacementCase {
    const char* name;
    QRect anchor;
    QSize size;
    Side side;
    QRect expected;
};

// A 1,280 × 1,000 screen whose usable area starts under a 30 px panel, and a
// second screen to its right.
const QRect kArea(0, 30, 1280, 970);
// This area starts at x = 1280 and ends at 2304. A 300 wide popup at x = 2200 is therefore moved
// left to 2004. Below its anchor it would end at 934, past 768, so it flips above to 700 - 4 - 200
// = 496.
const QRect kRightScreen(1280, 0, 1024, 768);

} // namespace

// The gap to the anchor is 4. Below an anchor at y = 100 with height 20, the popup starts at 124.
// With the anchor at 900 it would pass the foot at 1000, so it goes above, to 900 - 4 - 300 = 596.
// If neither side fits, the roomier one is taken and the popup is shifted: 476 rows below against
// 466 above, so 700 rows end at the foot and start at 300.
TEST(PopupPlacement, PlacesAtScreenEdgesAsMenusDo)
{
    // Side::over centres the popup on the anchor without a gap: x = 100 + (1150 - 460) / 2 = 445
    // and y = 100 + (760 - 300) / 2 = 330. If that passes the foot, it is shifted up like the
    // others.
    const PlacementCase cases[] = {
        {"below fits", QRect(100, 100, 40, 20), QSize(200, 300), Side::below, QRect(100, 124, 200, 300)},
        {"below runs off the foot: flips above", QRect(100, 900, 40, 20), QSize(200, 300), Side::below,
         QRect(100, 596, 200, 300)},
        {"fits on neither side: the roomier one, shifted up", QRect(100, 500, 40, 20), QSize(200, 700), Side::below,
         QRect(100, 300, 200, 700)},
        {"taller than the screen: cut to it", QRect(100, 500, 40, 20), QSize(200, 1400), Side::below,
         QRect(100, 30, 200, 970)},
        {"a button at the right edge: shifted left, still under it", QRect(1240, 40, 32, 28), QSize(300, 400),
         Side::below, QRect(980, 72, 300, 400)},
        {"above fits", QRect(100, 600, 40, 20), QSize(200, 300), Side::above, QRect(100, 296, 200, 300)},
        {"above runs off the top: flips below", QRect(100, 60, 40, 20), QSize(200, 300), Side::above,
         QRect(100, 84, 200, 300)},
        {"right of a rail row", QRect(0, 200, 260, 40), QSize(320, 400), Side::right, QRect(264, 200, 320, 400)},
        {"a card that grew its kill confirmation near the foot: shifted up", QRect(0, 900, 260, 40), QSize(320, 460),
         Side::right, QRect(264, 540, 320, 460)},
        {"right runs off the edge: flips left", QRect(1000, 200, 260, 40), QSize(320, 400), Side::right,
         QRect(676, 200, 320, 400)},
        {"left fits", QRect(700, 200, 260, 40), QSize(320, 400), Side::left, QRect(376, 200, 320, 400)},
        {"left runs off the edge: flips right", QRect(100, 200, 260, 40), QSize(320, 400), Side::left,
         QRect(364, 200, 320, 400)},
        {"anchor partly above the usable area: pushed under the panel", QRect(100, 0, 260, 40), QSize(320, 400),
         Side::right, QRect(364, 30, 320, 400)},
        {"wider than the screen: cut and put at its left edge", QRect(600, 100, 40, 20), QSize(2000, 200),
         Side::below, QRect(0, 124, 1280, 200)},
        {"a sheet over its window", QRect(100, 100, 1150, 760), QSize(460, 300), Side::over, QRect(445, 330, 460, 300)},
        {"a sheet over a window hanging off the foot: shifted up", QRect(100, 600, 1150, 760), QSize(460, 700),
         Side::over, QRect(445, 300, 460, 700)},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = PopupPlacement::place(c.anchor, c.size, kArea, c.side);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(kArea.contains(placed));
    }

    // On a second screen the rule uses that screen's area.
    EXPECT_EQ(PopupPlacement::place(QRect(2200, 700, 80, 30), QSize(300, 200), kRightScreen, Side::below),
              QRect(2004, 496, 300, 200));
}

// A shown popup that grows (a card adding a confirmation) is placed again,
// so its foot never leaves the screen.
TEST(PopupPlacement, KeepsAGrowingPopupOnItsScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The usable area differs between machines, so the positions below are worked out from it.
    const QRect area = screen->availableGeometry();
    QFrame popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup.resize(200, 120);
    // There are 201 rows from the anchor's top to the foot: enough for the first height of 120,
    // too few for 260.
    const QRect anchor(area.left() + 10, area.bottom() - 200, 180, 30);
    PopupPlacement::keepBeside(&popup, anchor, Side::right);
    popup.show();
    // Where the window (with any frame) is: what must stay on the screen.
    const auto placed = [&popup] { return QRect(popup.pos(), popup.frameSize()); };
    // QRect::right() is the last column inside the anchor, so 1 gives its outer edge and 4 is the
    // gap.
    EXPECT_EQ(placed(), QRect(QPoint(anchor.right() + 1 + 4, anchor.top()), popup.frameSize()));
    EXPECT_EQ(popup.size(), QSize(200, 120));

    // A resize alone must move the popup. The foot stays on the screen's last row and the top goes
    // up.
    popup.resize(200, 260);
    EXPECT_TRUE(area.contains(placed())) << placed().y() << " " << area.bottom();
    EXPECT_EQ(placed().bottom(), area.bottom());

    // Taller than the usable area, the popup is cut to the area's height, since no shift could
    // make it fit.
    popup.resize(200, area.height() + 300);
    EXPECT_EQ(placed().height(), area.height());
    EXPECT_TRUE(area.contains(placed()));
}
