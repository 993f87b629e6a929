/*
 * Checks the translucent chat surfaces from their colours up to finished pictures. Tint and
 * outline are read directly, row padding is measured after a manual layout pass, and the solid row
 * is sampled pixel by pixel. The pulse surface takes its colour from its own phase or from one
 * published on a widget above it. The last test draws a capsule, a glass row and a solid row
 * together in both schemes.
 */
#include "Snapshot.h"

#include "TolvaneKit/components/ChatGlass.h"
#include "TolvaneKit/components/ChatGlassFrame.h"
#include "TolvaneKit/components/ChatGlassRow.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/WorkingPulseSurface.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

TEST(ChatGlass, TintAndOutlineByScheme)
{
    // QColor::rgb() reports an opaque alpha byte whatever the real alpha is, so the mask leaves
    // red, green and blue, and alphaF() checks the opacity apart. The tolerance of 0.003 is wider
    // than the rounding error of an 8-bit alpha, at most 1/510 or about 0.002.
    EXPECT_EQ(ChatGlass::tint(ColorScheme::dark).rgb() & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(ChatGlass::tint(ColorScheme::light).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ChatGlass::tint(ColorScheme::unknown), ChatGlass::tint(ColorScheme::light));
    EXPECT_NEAR(ChatGlass::tint(ColorScheme::dark).alphaF(), 0.45, 0.003);
    EXPECT_NEAR(ChatGlass::outline(ColorScheme::dark).alphaF(), 0.12, 0.003);
    EXPECT_EQ(ChatGlass::outline(ColorScheme::dark).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NEAR(ChatGlass::outline(ColorScheme::light).alphaF(), 0.08, 0.003);
    EXPECT_EQ(ChatGlass::outline(ColorScheme::light).rgb() & 0xFFFFFF, 0x000000u);
}

TEST(ChatGlassRow, PaddingInsideAndOutsideTheGlass)
{
    auto* text = new QLabel(QStringLiteral("Working\u2026"));
    ChatGlassRow row(text, false);
    EXPECT_FALSE(row.isSolid());
    // The row is not shown, so its layouts are run by hand, outer first: the glass needs its own
    // size before it can place the text.
    row.resize(400, row.sizeHint().height());
    row.layout()->activate();
    row.glass()->layout()->activate();
    EXPECT_EQ(row.glass()->geometry().left(), 12);
    EXPECT_EQ(row.glass()->geometry().width(), 400 - 24);
    EXPECT_EQ(text->geometry().left(), 12);
    EXPECT_EQ(text->geometry().top(), 6);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1 when the space under
    // the text is measured.
    EXPECT_EQ(row.glass()->height() - text->geometry().bottom() - 1, 6);
}

TEST(ChatGlassRow, SolidSurfaceStaysInsideTheCorners)
{
    auto* text = new QLabel(QStringLiteral("Live"));
    std::unique_ptr<ChatGlassRow> row(ChatGlassRow::solidRow(text));
    ASSERT_TRUE(row->isSolid());
    EXPECT_EQ(row->surface()->cornerRadius(), 14);
    // Full opacity makes the drawn colour exactly 253, 196, 3. A translucent phase would mix with
    // the background and the comparison would fail.
    const WorkingPulsePhase amber{253 / 255.0, 196 / 255.0, 3 / 255.0, 1.0};
    row->surface()->setPhase(amber);
    const QImage image = test::snapshot(row.get(), QStringLiteral("chat-glass-row-solid"), ColorScheme::dark, QSize(300, 44));
    // Sample points are given in logical pixels and the image is in device pixels, so each
    // coordinate is multiplied by the ratio.
    const qreal ratio = image.devicePixelRatio();
    // Inside the glass: the opaque surface colour; at the very corner, outside the radius: not.
    const QColor inside = image.pixelColor(int(40 * ratio), int(40 * ratio));
    EXPECT_EQ(inside.rgb(), QColor(253, 196, 3).rgb());
    // The glass starts at x = 12 and has a radius of 14, so this point is in the cut-off corner.
    // The point at x = 40 is 28 in from the edge, past the curve.
    EXPECT_NE(image.pixelColor(int(12 * ratio), 0).rgb(), QColor(253, 196, 3).rgb());
}

// A phase set on the surface wins over the published one. The fourth value is the opacity, and 0
// there counts as no phase.
TEST(WorkingPulseSurface, OwnPhaseThenPublishedPhase)
{
    QWidget root;
    auto* surface = new WorkingPulseSurface(std::nullopt, &root);
    EXPECT_FALSE(surface->effectivePhase().has_value());
    WorkingPulseSurface::setEnvironmentPhase(&root, {0.1, 0.7, 0.8, 0});
    EXPECT_FALSE(surface->effectivePhase().has_value()); // opacity 0 publishes nothing
    WorkingPulseSurface::setEnvironmentPhase(&root, {0.1, 0.7, 0.8, 0.14});
    EXPECT_EQ(surface->effectivePhase(), (WorkingPulsePhase{0.1, 0.7, 0.8, 0.14}));
    surface->setPhase(WorkingPulsePhase{1, 0, 0, 0.5});
    EXPECT_EQ(surface->effectivePhase(), (WorkingPulsePhase{1, 0, 0, 0.5}));
}

TEST(ChatGlassSnapshots, CapsuleAndRowsInLightAndDark)
{
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    auto* capsule = new ChatGlassFrame(ChatGlassFrame::Shape::capsule);
    capsule->setContentMargins(14, 6, 14, 6);
    capsule->setContent(new QLabel(QStringLiteral("Claude is working\u2026")));
    // Left alignment keeps the capsule at its own width; without it the column would stretch it
    // like the rows below.
    column->addWidget(capsule, 0, Qt::AlignLeft);
    column->addWidget(new ChatGlassRow(new QLabel(QStringLiteral("A glass row")), false));
    column->addWidget(ChatGlassRow::solidRow(new QLabel(QStringLiteral("A solid row"))));
    panel.setAutoFillBackground(true);
    DesignQtPalette::follow(&panel);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = test::snapshot(&panel, QStringLiteral("chat-glass"), scheme, QSize(360, 160));
        EXPECT_EQ(image.size(), QSize(360, 160) * panel.devicePixelRatioF());
    }
}
