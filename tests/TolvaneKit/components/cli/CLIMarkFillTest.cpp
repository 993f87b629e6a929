/*
 * Pins down the shape, colours and edges of CLI marks, mostly at a nominal size of 20. A key first
 * resolves to an asset name, and that name then decides the box side, corner radius, circular clip
 * and edge; the plate case turns these into actual paths and measures them. The table-driven asset
 * case feeds in a local lookup, so it does not depend on global state. The last case goes through
 * TolvaneIconMap instead and changes its hosted provider, which it has to put back at the end.
 */
#include "tests/TolvaneKit/models/cli/CLITestSupport.h"

#include "TolvaneKit/components/cli/CLIMarkFill.h"
#include "TolvaneKit/components/cli/CLIMarkPlate.h"
#include "TolvaneKit/models/TolvaneIconMap.h"

#include <QtGui/QPainterPathStroker>

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

// Absorbs floating-point rounding in products such as the 15.6 box side, while still catching a
// real change in geometry.
constexpr double kEps = 1e-9;

// The icon map's CLI mark entries that these cases need: "CLI-" + key for the
// known keys, "FeatureBlankTerminal" for "terminal", and the hosted entry for
// "openrouter" (depends on the hosted provider).
std::optional<QString> iconMapMark(const QString& cli, const QString& hostedProvider = "nanogpt")
{
    // contains() is case-sensitive, so "Claude" misses this list and ends in the nullopt branch.
    static const QStringList known{"claude", "codex", "opencode", "antigravity", "cursor", "kimi", "qwen",
                                   "grok",   "gemini", "junie",   "dsh",         "jules",  "tolvane"};
    if (known.contains(cli)) return "CLI-" + cli;
    // This name differs from the "CLI-terminal" that the table expects, so the case shows that
    // fullBleedKey does not simply pass the map's entry through.
    if (cli == "terminal") return QString("FeatureBlankTerminal");
    if (cli == "openrouter") return hostedProvider == "nanogpt" ? QString("CLI-nanogpt") : QString("CLI-hosted");
    // No entry means fullBleedKey has to build the name from the key itself, as in "myagentcli"
    // giving "CLI-myagentcli".
    return std::nullopt;
}

// Compares RGB exactly and alpha loosely. Storing an alpha in 8 bits can shift it by up to half a
// step, 0.5/255 or about 0.00196, which just fits under 0.002; a whole step of 0.0039 does not.
bool sameColor(const QColor& a, const QColor& b)
{
    return a.rgb() == b.rgb() && std::abs(a.alphaF() - b.alphaF()) < 0.002;
}

// Takes the colour by value, so the caller's brand colour keeps its alpha.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(static_cast<float>(a));
    return c;
}

} // namespace

TEST(CLIMarkFill, AssetShapeAndEdgePerKindAndAppearance)
{
    // One row holds a key with a provider and what they must resolve to. The fields ending in 20
    // are the expected results for a nominal size of 20.
    struct Case {
        const char* cli;
        const char* hostedProvider;
        const char* asset;
        bool circular;
        bool fullBleed;
        double box20;
        double radius20;
        CLIMarkEdge dark;
        CLIMarkEdge light;
    };
    const CLIMarkEdge none{CLIMarkEdgeKind::none, 0};
    const CLIMarkEdge hairline{CLIMarkEdgeKind::lightHairline, 1.5};
    const CLIMarkEdge ring{CLIMarkEdgeKind::brandRing, 1.0};
    // An inset mark has a 15.6 box, 0.78 of 20, and a 3.432 radius, 0.22 of that box. The circular
    // mark fills the whole 20 and has a radius of half that. Being full-bleed and having an edge
    // are separate matters: "tolvane" is full-bleed yet has no edge. The two "openrouter" rows
    // differ just in provider and get different assets, and "Claude" keeps its capital because
    // keys are not case-folded.
    const Case cases[] = {
        {"claude", "nanogpt", "CLI-claude", false, false, 15.6, 3.432, none, none},
        {"codex", "nanogpt", "CLI-codex", false, false, 15.6, 3.432, none, none},
        {"cursor", "nanogpt", "CLI-cursor", false, true, 15.6, 3.432, hairline, ring},
        {"kimi", "nanogpt", "CLI-kimi", false, true, 15.6, 3.432, hairline, ring},
        {"opencode", "nanogpt", "CLI-opencode", false, true, 15.6, 3.432, hairline, ring},
        {"junie", "nanogpt", "CLI-junie", false, true, 15.6, 3.432, hairline, ring},
        {"jules", "nanogpt", "CLI-jules", false, true, 15.6, 3.432, hairline, ring},
        {"tolvane", "nanogpt", "CLI-tolvane", true, true, 20.0, 10.0, none, none},
        {"openrouter", "nanogpt", "CLI-nanogpt", false, false, 15.6, 3.432, none, none},
        {"openrouter", "openrouter", "CLI-hosted", false, true, 15.6, 3.432, hairline, ring},
        {"terminal", "nanogpt", "CLI-terminal", false, true, 15.6, 3.432, hairline, ring},
        {"myagentcli", "nanogpt", "CLI-myagentcli", false, false, 15.6, 3.432, none, none},
        {"Claude", "nanogpt", "CLI-Claude", false, false, 15.6, 3.432, none, none},
    };
    for (const Case& c : cases) {
        // Adds the key and provider to a failure message, since the rows share the same assertion
        // lines.
        SCOPED_TRACE(std::string(c.cli) + " / " + c.hostedProvider);
        const QString asset = CLIMarkFill::fullBleedKey(c.cli, iconMapMark(c.cli, c.hostedProvider));
        EXPECT_EQ(asset, c.asset);
        EXPECT_EQ(CLIMarkFill::isCircular(asset), c.circular);
        EXPECT_EQ(CLIMarkFill::clipsToCircle(asset), c.circular);
        EXPECT_EQ(CLIMarkFill::isFullBleed(asset), c.fullBleed);
        EXPECT_NEAR(CLIMarkFill::markBox(20, asset), c.box20, kEps);
        EXPECT_NEAR(CLIMarkFill::cornerRadius(20, asset), c.radius20, kEps);
        EXPECT_EQ(CLIMarkFill::edgeFor(asset, true), c.dark);
        EXPECT_EQ(CLIMarkFill::edgeFor(asset, false), c.light);
    }
    // Without an asset name the functions fall back to the inset, rounded-square geometry.
    EXPECT_NEAR(CLIMarkFill::markBox(20), 15.6, kEps);
    EXPECT_NEAR(CLIMarkFill::cornerRadius(20), 3.432, kEps);
    // The table above covers eight distinct full-bleed assets, so one member of the set is checked
    // by this count alone. Adding or removing a full-bleed mark means updating the number.
    EXPECT_EQ(CLIMarkFill::fullBleedMarks().size(), 9);
}

TEST(CLIMarkFill, ColoursBehindAndAroundTheMark)
{
    const QColor brand("#94a3b8");
    const QString cursor = "CLI-cursor";
    const QString tolvane = "CLI-tolvane";

    EXPECT_TRUE(sameColor(CLIMarkFill::backdrop(true, brand, cursor), alpha(Qt::white, 0.92)));
    EXPECT_TRUE(sameColor(CLIMarkFill::backdrop(false, brand, cursor), alpha(brand, 0.15)));
    // The circular mark gets a clear backdrop in both appearances, where the other mark gets white
    // or a brand tint.
    EXPECT_EQ(CLIMarkFill::backdrop(true, brand, tolvane).alpha(), 0);
    EXPECT_EQ(CLIMarkFill::backdrop(false, brand, tolvane).alpha(), 0);
    EXPECT_TRUE(sameColor(CLIMarkFill::circleFill(true, brand), alpha(Qt::white, 0.92)));
    EXPECT_TRUE(sameColor(CLIMarkFill::circleFill(false, brand), alpha(brand, 0.15)));
    EXPECT_TRUE(CLIMarkFill::usesLightDisc(true));
    EXPECT_FALSE(CLIMarkFill::usesLightDisc(false));
    EXPECT_DOUBLE_EQ(CLIMarkFill::ringOpacity(true), 0.75);
    EXPECT_DOUBLE_EQ(CLIMarkFill::ringOpacity(false), 0.62);

    const CLIMarkEdge dark = CLIMarkFill::edgeFor(cursor, true);
    const CLIMarkEdge light = CLIMarkFill::edgeFor(cursor, false);
    EXPECT_TRUE(sameColor(dark.color(brand), alpha(Qt::white, 0.5)));
    EXPECT_TRUE(sameColor(light.color(brand), alpha(brand, 0.45)));
    EXPECT_EQ(CLIMarkEdge{}.color(brand).alpha(), 0);
    EXPECT_TRUE(dark.hasEdge());
    // An edge needs both a kind other than none and a width above zero; this line and the next
    // each take away one of the two.
    EXPECT_FALSE((CLIMarkEdge{CLIMarkEdgeKind::brandRing, 0}).hasEdge());
    EXPECT_FALSE((CLIMarkEdge{CLIMarkEdgeKind::none, 2}).hasEdge());
    // A translucent brand colour keeps its own alpha under the tint.
    EXPECT_NEAR(CLIMarkFill::circleFill(false, alpha(brand, 0.5)).alphaF(), 0.075, 0.002);
}

TEST(CLIMarkPlate, BoxClipAndEdgeStayInsideTheShape)
{
    const QPointF center(10, 10);

    const CLIMarkPlate claude{20, "CLI-claude", CLIMarkFill::edgeFor("CLI-claude", true), QColor("#d97757")};
    EXPECT_NEAR(claude.boxSide(), 15.6, kEps);
    const QRectF box = claude.box(center);
    // The box is centred on the given point: 10 minus half of 15.6 is 2.2.
    EXPECT_NEAR(box.left(), 2.2, kEps);
    EXPECT_NEAR(box.width(), 15.6, kEps);
    EXPECT_FALSE(claude.clipsToCircle());
    EXPECT_FALSE(claude.drawsEdge());
    // A plate without an edge returns an empty path, so stroking it would draw nothing.
    EXPECT_TRUE(claude.edgeStrokePath(center).isEmpty());
    EXPECT_TRUE(claude.clipShape(center).contains(center));
    // Rounded corner: the box corner itself is outside the clip.
    EXPECT_FALSE(claude.clipShape(center).contains(box.topLeft() + QPointF(0.2, 0.2)));

    // The two appearances use different line widths, 1.5 for dark and 1.0 for light, so the inset
    // is tested with both.
    for (bool darkMode : {true, false}) {
        const CLIMarkPlate cursor{20, "CLI-cursor", CLIMarkFill::edgeFor("CLI-cursor", darkMode), QColor("#94a3b8")};
        ASSERT_TRUE(cursor.drawsEdge());
        // A stroke spreads half its width to each side of its path. To stay inside the box the
        // edge path must be inset by that half, 0.75 for the 1.5 line and 0.5 for the 1.0 line.
        // Building the real stroke outline measures the result instead of trusting the inset.
        QPainterPathStroker stroker;
        stroker.setWidth(cursor.edge.lineWidth);
        const QRectF stroked = stroker.createStroke(cursor.edgeStrokePath(center)).boundingRect();
        const QRectF outer = cursor.box(center);
        EXPECT_GE(stroked.left(), outer.left() - 1e-6);
        EXPECT_LE(stroked.right(), outer.right() + 1e-6);
        EXPECT_NEAR(stroked.left(), outer.left(), 0.01); // flush with the shape's border
    }

    const CLIMarkPlate tolvane{20, "CLI-tolvane", CLIMarkFill::edgeFor("CLI-tolvane", true), QColor("#FDC403")};
    EXPECT_NEAR(tolvane.boxSide(), 20, kEps);
    EXPECT_TRUE(tolvane.clipsToCircle());
    EXPECT_FALSE(tolvane.drawsEdge());
    // A circle: the box corner region is outside, the edge midpoints inside.
    const QPainterPath circle = tolvane.clipShape(center);
    // With centre (10, 10) and radius 10, the point (0.5, 0.5) lies about 13.4 away and is
    // outside, while (0.5, 10) lies 9.5 away and is inside.
    EXPECT_FALSE(circle.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(circle.contains(QPointF(0.5, 10)));
}

TEST(CLIMarkFill, KindsResolveThroughTheIconMap)
{
    struct Case {
        const char* cli;
        const char* asset;
        double box20;
        double radius20;
        CLIMarkEdge dark;
        CLIMarkEdge light;
    };
    const CLIMarkEdge none{CLIMarkEdgeKind::none, 0};
    const CLIMarkEdge hairline{CLIMarkEdgeKind::lightHairline, 1.5};
    const CLIMarkEdge ring{CLIMarkEdgeKind::brandRing, 1.0};
    // The hosted provider is shared state, so its value is saved here and restored on the last
    // line. The checks in between use EXPECT, which carries on after a failure; an ASSERT would
    // return early and leave the changed provider behind for later tests.
    const QString provider = TolvaneIconMap::hostedProvider();
    TolvaneIconMap::setHostedProvider("nanogpt");
    const Case cases[] = {
        {"claude", "CLI-claude", 15.6, 3.432, none, none},
        {"gemini", "CLI-gemini", 15.6, 3.432, none, none},
        {"cursor", "CLI-cursor", 15.6, 3.432, hairline, ring},
        {"kimi", "CLI-kimi", 15.6, 3.432, hairline, ring},
        {"tolvane", "CLI-tolvane", 20.0, 10.0, none, none},
        {"openrouter", "CLI-nanogpt", 15.6, 3.432, none, none},
        {"terminal", "CLI-terminal", 15.6, 3.432, hairline, ring},
        {"myagentcli", "CLI-myagentcli", 15.6, 3.432, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cli);
        const CLIKind kind{QString::fromUtf8(c.cli)};
        EXPECT_EQ(CLIMarkFill::fullBleedKey(kind), c.asset);
        EXPECT_NEAR(CLIMarkFill::markBox(20, kind), c.box20, kEps);
        EXPECT_NEAR(CLIMarkFill::cornerRadius(20, kind), c.radius20, kEps);
        EXPECT_EQ(CLIMarkFill::edgeFor(kind, true), c.dark);
        EXPECT_EQ(CLIMarkFill::edgeFor(kind, false), c.light);
        // The box reaches the full 20 for the circular mark alone in this table, so the box column
        // doubles as the expected circularity. The comparison is between literals and is exact.
        EXPECT_EQ(CLIMarkFill::isCircular(kind), c.box20 == 20.0);
        // make() has to resolve the kind to the same asset as fullBleedKey, and the plate has to
        // report an edge exactly when the edge passed in has one.
        const CLIMarkPlate plate = CLIMarkPlate::make(20, kind, CLIMarkFill::edgeFor(kind, true), QColor("#94a3b8"));
        EXPECT_EQ(plate.markAsset, c.asset);
        EXPECT_EQ(plate.drawsEdge(), c.dark.hasEdge());
    }
    EXPECT_EQ(CLIMarkFill::backdrop(true, QColor("#FDC403"), CLIKind::tolvane()).alpha(), 0);

    // Another hosted provider switches the hosted mark to the full-bleed one.
    TolvaneIconMap::setHostedProvider("openrouter");
    // The same kind now yields another asset, so the name must be looked up on each call and not
    // remembered from the "nanogpt" rows above.
    EXPECT_EQ(CLIMarkFill::fullBleedKey(CLIKind::openrouter()), "CLI-hosted");
    EXPECT_TRUE(CLIMarkFill::isFullBleed(CLIKind::openrouter()));
    EXPECT_EQ(CLIMarkFill::edgeFor(CLIKind::openrouter(), false), ring);
    TolvaneIconMap::setHostedProvider(provider);
}
