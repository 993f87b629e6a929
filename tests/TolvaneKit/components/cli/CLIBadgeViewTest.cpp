// The CLI brand badge: its light and dark colours, the service's own clear
// disc, "terminal" ignoring the art it is given, and hiding from screen readers.
#include "TolvaneKit/components/cli/CLIBadgeView.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QPainter>

#include <cmath>

using namespace tolvane;

namespace {

// Checks the light and dark palettes against the same brand colour, comparing RGB and alpha
// separately.
TEST(CLIBadgeLook, LightAndDarkValues)
{
    const QColor brand("#d97757");
    // A stored alpha can read back slightly off: 0.15 held in 8 bits is 38/255, or 0.149. Rounding
    // to two decimals restores 0.15, so the 0.005 tolerance does not have to absorb storage error.
    const auto alpha = [](const QColor& c) { return std::round(c.alphaF() * 100) / 100; };
    constexpr double e = 0.005;
    const CLIBadgeView::Look light = CLIBadgeView::look(CLIKind("claude"), brand, false);
    const CLIBadgeView::Look dark = CLIBadgeView::look(CLIKind("claude"), brand, true);
    // rgb() reports full opacity whatever the colour's alpha, so this line compares just the red,
    // green and blue channels.
    EXPECT_EQ(light.disc.rgb(), brand.rgb());
    EXPECT_NEAR(alpha(light.disc), 0.15, e);
    EXPECT_EQ(dark.disc.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(alpha(dark.disc), 0.92, e);
    EXPECT_NEAR(alpha(light.ring), 0.62, e);
    EXPECT_NEAR(alpha(dark.ring), 0.75, e);
    EXPECT_EQ(light.shadow.rgb(), brand.rgb());
    EXPECT_NEAR(alpha(light.shadow), 0.18, e);
    EXPECT_EQ(dark.shadow.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(alpha(dark.shadow), 0.35, e);
    for (bool d : {false, true}) {
        const CLIBadgeView::Look own = CLIBadgeView::look(CLIKind("tolvane"), brand, d);
        EXPECT_EQ(own.disc.alpha(), 0) << "the service's own mark fills a clear disc";
        EXPECT_EQ(own.ring, (d ? dark : light).ring);
    }
}

TEST(CLIBadgeLook, TerminalIgnoresTheArtAndTheBadgeStaysSquareAndSilent)
{
    int artCalls = 0;
    const CLIBadgeView::Art art = [&](QPainter& p, const QRectF& box) {
        ++artCalls;
        p.fillRect(box, Qt::red);
        return true;
    };
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Both calls pass the same art, which returns true when run. The false result for
        // "terminal" therefore cannot come from the art, and the single recorded call below
        // belongs to "claude".
        EXPECT_FALSE(CLIBadgeView::paint(painter, QRectF(0, 0, 40, 40), CLIKind("terminal"), QColor("#888888"), false, art));
        EXPECT_TRUE(CLIBadgeView::paint(painter, QRectF(0, 0, 40, 40), CLIKind("claude"), QColor("#888888"), false, art));
    }
    EXPECT_EQ(artCalls, 1);

    CLIBadgeView badge(CLIKind("codex"), 28, QColor("#10a37f"));
    EXPECT_EQ(badge.sizeHint(), QSize(28, 28));
    // The wider resize must not stretch the badge: 60 by 28 is asked for and 28 by 28 remains.
    badge.resize(60, 28);
    EXPECT_EQ(badge.size(), QSize(28, 28)) << "a square, whatever space is offered";
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&badge);
    // ASSERT rather than EXPECT, because the next two lines dereference the pointer.
    ASSERT_TRUE(accessible);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

} // namespace
