/*
 * Pins the colour tables to values written out by hand, so an accidental change to a palette fails
 * here. A role is resolved for light, dark and unknown, and its channels and opacity are compared
 * with the expected row. The status mapping is compared by address, since two roles may share one
 * value. The last test leaves colours and checks a permission that widgets inherit from the
 * widgets above them.
 */
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TerminalANSIPalette.h"
#include "TolvaneKit/components/TerminalOverlayPermission.h"
#include "TolvaneKit/design/Appearance.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

using namespace tolvane;

namespace {

// One role with its expected colours. The opacities default to 1, so the translucent bubble rows
// are the ones that spell them out.
struct DesignRow {
    const char* name;
    // A pointer and not a copy: the table can then be built before the palette's own objects are
    // initialised, and the colour is read when a test runs.
    const DynamicColor* color;
    quint32 light;
    quint32 dark;
    double lightOpacity = 1;
    double darkOpacity = 1;
};

// The design's table, written out independently of the palette source.
const DesignRow kDesignRows[] = {
    {"background", &RedesignPalette::background, 0xF7F6F2, 0x0A0A0A},
    {"sheet", &RedesignPalette::sheet, 0xF4F3EF, 0x151515},
    {"surface", &RedesignPalette::surface, 0xFFFFFF, 0x1C1C1C},
    {"group", &RedesignPalette::group, 0xFFFFFF, 0x1D1D1D},
    {"surface2", &RedesignPalette::surface2, 0xEDECE7, 0x222120},
    {"surface3", &RedesignPalette::surface3, 0xE4E3DD, 0x2C2C2C},
    {"floating", &RedesignPalette::floating, 0xFFFFFF, 0x242424},
    {"popover", &RedesignPalette::popover, 0xFFFFFF, 0x1E1E1E},
    {"card", &RedesignPalette::card, 0xFFFFFF, 0x151515},
    {"cardCurrent", &RedesignPalette::cardCurrent, 0xEFEEE9, 0x1F1F1F},
    {"cardLine", &RedesignPalette::cardLine, 0xE4E3DD, 0x232323},
    {"cardLineCurrent", &RedesignPalette::cardLineCurrent, 0xCFCEC7, 0x3A3A3A},
    {"line", &RedesignPalette::line, 0xE2E1DB, 0x2A2A2A},
    {"line2", &RedesignPalette::line2, 0xD4D3CC, 0x333333},
    {"text", &RedesignPalette::text, 0x1A1A18, 0xF2F1EC},
    {"text2", &RedesignPalette::text2, 0x2E2D2A, 0xD9D8D2},
    {"muted", &RedesignPalette::muted, 0x6B6A64, 0x9B9A94},
    {"dim", &RedesignPalette::dim, 0x94938C, 0x6E6D68},
    {"accent", &RedesignPalette::accent, 0xF5C542, 0xF5C542},
    {"accentInk", &RedesignPalette::accentInk, 0x1A1606, 0x1A1606},
    {"ownerBubbleFill", &RedesignPalette::ownerBubbleFill, 0xF5C542, 0xF5C542, 0.20, 0.14},
    {"ownerBubbleStroke", &RedesignPalette::ownerBubbleStroke, 0xF5C542, 0xF5C542, 0.45, 0.35},
    {"ownerBubbleMuted", &RedesignPalette::ownerBubbleMuted, 0x5C5B55, 0xB4B3AD},
    {"danger", &RedesignPalette::danger, 0xD93A2B, 0xFF6A5C},
    {"statusWorking", &RedesignPalette::statusWorking, 0x1F6FE0, 0x4DA3FF},
    {"statusLive", &RedesignPalette::statusLive, 0x1F9D4A, 0x46D26F},
    {"statusNeedsYou", &RedesignPalette::statusNeedsYou, 0x8A5A00, 0xE0A43A},
    {"statusSaved", &RedesignPalette::statusSaved, 0x8A8A8E, 0x8E8E93},
    {"statusIdle", &RedesignPalette::statusIdle, 0xA87D00, 0xF2C94C},
    {"statusClosed", &RedesignPalette::statusClosed, 0xD93A2B, 0xFF6A5C},
};

// Compares colour and opacity apart, because rgb() drops the real alpha. The tolerance accepts
// 8-bit rounding but not the next step: 0.14 stored as 36/255 is 0.1412 and passes, while 35/255
// is 0.1373 and fails. The trace puts the name of the appearance into the failure message.
void expectColor(const QColor& actual, quint32 rgb, double opacity, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.rgb() & 0xFFFFFF, rgb);
    EXPECT_NEAR(actual.alphaF(), opacity, 1.0 / 512);
}

} // namespace

TEST(RedesignPalette, EveryRoleHasItsLightAndDarkValue)
{
    for (const DesignRow& row : kDesignRows) {
        SCOPED_TRACE(row.name);
        expectColor(row.color->resolve(ColorScheme::light), row.light, row.lightOpacity, "light");
        expectColor(row.color->resolve(ColorScheme::dark), row.dark, row.darkOpacity, "dark");
        // An appearance that is neither light nor dark draws the light value.
        expectColor(row.color->resolve(ColorScheme::unknown), row.light, row.lightOpacity, "neither");
        // Opacity counts as well as colour. ownerBubbleFill has the same hex in both schemes but
        // opacities of 0.20 and 0.14, so it is adaptive; accent is equal in both respects and is
        // not.
        const bool sameInBoth = row.light == row.dark && row.lightOpacity == row.darkOpacity;
        EXPECT_EQ(row.color->isAdaptive(), !sameInBoth);
    }
    // The count guards against a row being lost from the table. A new role needs its row above and
    // a higher number here.
    EXPECT_EQ(std::size(kDesignRows), 30u);
}

TEST(RedesignPalette, ChannelsAreWholeEightBitValuesOverTwoFiftyFive)
{
    // The hex bytes become fractions of 255: F5 C5 42 is 245, 197 and 66. The components are
    // compared here before any conversion to QColor.
    EXPECT_EQ(RedesignPalette::accent.light(), (ColorComponents{245 / 255.0, 197 / 255.0, 66 / 255.0, 1}));
    EXPECT_EQ(RedesignPalette::accentInk.dark(), (ColorComponents{26 / 255.0, 22 / 255.0, 6 / 255.0, 1}));
    // Bits 24-31 of a hex value are ignored.
    EXPECT_EQ(RedesignPalette::adaptive(0xFF123456, 0x7F000000), RedesignPalette::adaptive(0x123456, 0x000000));
}

TEST(RedesignPalette, StatusOfEachActivityTint)
{
    using Tint = SessionActivity::Tint;
    // Comparing addresses proves which role is returned. Values would not be enough, because
    // statusClosed and danger are separate objects with equal colours, as the last line of this
    // test shows.
    EXPECT_EQ(&RedesignPalette::status(Tint::blue), &RedesignPalette::statusWorking);
    EXPECT_EQ(&RedesignPalette::status(Tint::green), &RedesignPalette::statusLive);
    EXPECT_EQ(&RedesignPalette::status(Tint::amber), &RedesignPalette::statusNeedsYou);
    EXPECT_EQ(&RedesignPalette::status(Tint::yellow), &RedesignPalette::statusIdle);
    EXPECT_EQ(&RedesignPalette::status(Tint::red), &RedesignPalette::statusClosed);
    EXPECT_EQ(&RedesignPalette::status(Tint::grey), &RedesignPalette::statusSaved);
    EXPECT_EQ(RedesignPalette::status(Tint::red), RedesignPalette::danger);
}

// The flag is true for dark. The colour is a resolved value for one appearance, so it has to match
// what muted gives for that same scheme.
TEST(RedesignPalette, MutedLayerColourMatchesMutedInThatAppearance)
{
    EXPECT_EQ(RedesignPalette::mutedCGColor(true), RedesignPalette::muted.resolve(ColorScheme::dark));
    EXPECT_EQ(RedesignPalette::mutedCGColor(false), RedesignPalette::muted.resolve(ColorScheme::light));
    EXPECT_EQ(RedesignPalette::pulseLowOpacity, 0.35);
    EXPECT_EQ(RedesignPalette::pulseDuration, 1.4);
}

TEST(ConsolePalette, NineColoursExactlyAsWritten)
{
    // Dark comes before light here, the reverse of DesignRow; swapping them in a new row would
    // compare the wrong scheme. The three-value initialisers leave the opacity at its default of
    // 1, which the alpha check below relies on.
    struct Row {
        const char* name;
        const DynamicColor* color;
        ColorComponents dark;
        ColorComponents light;
    };
    const Row rows[] = {
        {"background", &ConsolePalette::background, {0.055, 0.055, 0.071}, {0.97, 0.97, 0.98}},
        {"panel", &ConsolePalette::panel, {0.09, 0.09, 0.122}, {1.0, 1.0, 1.0}},
        {"panelRaised", &ConsolePalette::panelRaised, {0.118, 0.118, 0.161}, {0.94, 0.94, 0.96}},
        {"line", &ConsolePalette::line, {0.165, 0.165, 0.22}, {0.83, 0.84, 0.88}},
        {"text", &ConsolePalette::text, {0.906, 0.906, 0.933}, {0.12, 0.13, 0.16}},
        {"muted", &ConsolePalette::muted, {0.541, 0.541, 0.604}, {0.37, 0.38, 0.44}},
        {"danger", &ConsolePalette::danger, {0.898, 0.282, 0.302}, {0.898, 0.282, 0.302}},
        {"accent", &ConsolePalette::accent, {253 / 255.0, 196 / 255.0, 3 / 255.0}, {253 / 255.0, 196 / 255.0, 3 / 255.0}},
        {"live", &ConsolePalette::live, {54 / 255.0, 211 / 255.0, 153 / 255.0}, {54 / 255.0, 211 / 255.0, 153 / 255.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stored components are compared exactly. The unknown scheme must again give the light
        // value, as in the redesign palette.
        EXPECT_EQ(row.color->components(ColorScheme::dark), row.dark);
        EXPECT_EQ(row.color->components(ColorScheme::light), row.light);
        EXPECT_EQ(row.color->components(ColorScheme::unknown), row.light);
        const QColor drawn = row.color->resolve(ColorScheme::dark);
        // QColor keeps 16 bits per channel, so the error stays far below 1e-4. Going through 8
        // bits would fail: a blue of 0.071 would turn into 18/255, about 0.0706.
        EXPECT_NEAR(drawn.redF(), row.dark.red, 1e-4);
        EXPECT_NEAR(drawn.blueF(), row.dark.blue, 1e-4);
        EXPECT_EQ(drawn.alphaF(), 1.0);
    }
}

// The index is the ANSI colour number: 0 to 7 are the normal colours and 8 to 15 the bright ones.
// A change of order would recolour terminal output even if the set of colours stayed the same.
TEST(TerminalANSIPalette, SixteenColoursInAnsiOrder)
{
    const quint32 expected[16] = {0x1E1E29, 0xE5484D, 0x36D399, 0xFDC403, 0x4285F4, 0xB69CFF, 0x10A37F, 0xD7D7E0,
        0x888895, 0xFF7A7A, 0x5EE0A8, 0xFFB87A, 0x7AA9FF, 0xCBB6FF, 0x4FD9BB, 0xFFFFFF};
    // ASSERT stops the test on a wrong size, before the loop could index past the end.
    ASSERT_EQ(TerminalANSIPalette::dark.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TerminalANSIPalette::dark[size_t(i)].toQColor().rgb() & 0xFFFFFF, expected[i]);
    }
}

// The nearest setting wins, starting with the widget itself and going up through its parents; with
// none found the answer is true. Blocking the child therefore reaches the grandchild but not the
// root, and the grandchild's own setting then overrides the block.
TEST(TerminalOverlayPermission, TrueUnlessAViewAboveSetsIt)
{
    QWidget root;
    auto* child = new QWidget(&root);
    auto* grandChild = new QWidget(child);
    EXPECT_TRUE(TerminalOverlayPermission::allowed(grandChild));
    TerminalOverlayPermission::setAllowed(child, false);
    EXPECT_FALSE(TerminalOverlayPermission::allowed(grandChild));
    EXPECT_TRUE(TerminalOverlayPermission::allowed(&root));
    TerminalOverlayPermission::setAllowed(grandChild, true);
    EXPECT_TRUE(TerminalOverlayPermission::allowed(grandChild));
}
