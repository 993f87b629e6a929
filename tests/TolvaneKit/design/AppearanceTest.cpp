/*
 * Checks how the light or dark scheme is chosen from three sources and how a change reaches
 * widgets. The account's choice comes first, then the portal's, then the lightness of the palette,
 * with unknown meaning that a source has no say. Tests on a local object cover the choice and its
 * change signal, while the widget tests go through the shared instance, whose state outlives a
 * test. Overrides narrow a scheme to one widget and its children.
 */
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

using namespace tolvane;

TEST(Appearance, AccountThenPortalThenPalette)
{
    struct Case {
        ColorScheme account;
        ColorScheme portal;
        bool paletteDark;
        ColorScheme expected;
    };
    // The first four rows set the deciding source against the palette or the portal, so a wrong
    // order shows. In the second, a light account beats both a dark portal and a dark palette; in
    // the last two the palette decides alone.
    const Case cases[] = {
        {ColorScheme::dark, ColorScheme::light, false, ColorScheme::dark},
        {ColorScheme::light, ColorScheme::dark, true, ColorScheme::light},
        {ColorScheme::unknown, ColorScheme::dark, false, ColorScheme::dark},
        {ColorScheme::unknown, ColorScheme::light, true, ColorScheme::light},
        {ColorScheme::unknown, ColorScheme::unknown, true, ColorScheme::dark},
        {ColorScheme::unknown, ColorScheme::unknown, false, ColorScheme::light},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Appearance::resolve(c.account, c.portal, c.paletteDark), c.expected);
}

TEST(Appearance, PortalValuesAndPaletteLightness)
{
    EXPECT_EQ(Appearance::fromPortalValue(0), ColorScheme::unknown);
    EXPECT_EQ(Appearance::fromPortalValue(1), ColorScheme::dark);
    EXPECT_EQ(Appearance::fromPortalValue(2), ColorScheme::light);
    // A number outside the known ones reads as unknown, which lets the palette decide instead of
    // forcing a scheme.
    EXPECT_EQ(Appearance::fromPortalValue(7), ColorScheme::unknown);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    EXPECT_TRUE(Appearance::isDarkPalette(dark));
    EXPECT_FALSE(Appearance::isDarkPalette(light));
}

TEST(Appearance, SignalsOnlyRealChanges)
{
    Appearance appearance;
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&] { ++changes; });
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    appearance.setPaletteIsDark(true);
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(changes, 1);
    // The signal follows the resolved scheme, not the setter: the palette had already made it
    // dark, so a dark portal changes nothing and the count stays at 1.
    appearance.setPortalScheme(ColorScheme::dark); // still dark: no signal
    EXPECT_EQ(changes, 1);
    appearance.setAccountScheme(ColorScheme::light);
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    EXPECT_EQ(changes, 2);
    appearance.setAccountScheme(ColorScheme::unknown); // back to the portal's dark
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_EQ(changes, 3);
}

TEST(Appearance, OverrideHoldsASubtreeAndRepaintsFollowers)
{
    QWidget window;
    auto* inner = new QWidget(&window);
    // Has no parent, so the override on the window must not reach it; for the same reason it has
    // to be deleted by hand.
    auto* outside = new QWidget;
    int applied = 0;
    // Following runs the callback once straight away, so a view gets its first colours from the
    // same code that later repaints it. The counts below are therefore 1, then 2 and 3.
    Appearance::follow(inner, [&] { ++applied; });
    EXPECT_EQ(applied, 1);

    const ColorScheme global = Appearance::instance()->scheme();
    // Picks the opposite of the current scheme, so that the override is a real change whatever
    // state the shared instance is in.
    const ColorScheme other = global == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    Appearance::setSchemeOverride(&window, other);
    EXPECT_EQ(Appearance::of(inner), other);
    EXPECT_EQ(Appearance::of(outside), global);
    EXPECT_EQ(RedesignPalette::text.resolve(inner), RedesignPalette::text.resolve(other));
    EXPECT_EQ(applied, 2);

    // Setting unknown removes the override, and the subtree falls back to the global scheme with
    // one more callback.
    Appearance::setSchemeOverride(&window, ColorScheme::unknown);
    EXPECT_EQ(Appearance::of(inner), global);
    EXPECT_EQ(applied, 3);
    delete outside;
}

TEST(Appearance, AnAccountChangeRecoloursLiveViewsInPlace)
{
    Appearance* shared = Appearance::instance();
    const ColorScheme before = shared->accountScheme();
    DesignLabel label(QStringLiteral("Title"), QFont(), RedesignPalette::text);
    shared->setAccountScheme(ColorScheme::dark);
    // The palette is read with no event processing in between, so the label must be recoloured
    // before the setter returns.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), RedesignPalette::text.resolve(ColorScheme::dark));
    shared->setAccountScheme(ColorScheme::light);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), RedesignPalette::text.resolve(ColorScheme::light));
    // The instance is shared by the process, so the earlier account scheme is put back for the
    // tests that follow.
    shared->setAccountScheme(before);
}

TEST(Appearance, FollowsTheApplicationPalette)
{
    Appearance appearance;
    appearance.watchPlatform();
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(appearance.paletteIsDark());
    QGuiApplication::setPalette(original);
    // Compared with the computed value, since the platform's own palette may be light or dark.
    EXPECT_EQ(appearance.paletteIsDark(), Appearance::isDarkPalette(original));
}
