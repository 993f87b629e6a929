// The CLI pictures: which resource a CLI uses, "terminal" never showing one,
// a CLI the mark map lacks falling back to the badge's own drawing, and the
// brand logo drawing the service's mark.
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"
#include "TolvaneMac/sidebar/CLIPaletteIcon.h"
#include "TolvaneMac/signin/RailBrandLogo.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdlib>
#include <functional>

using namespace tolvane;

namespace {

TEST(CLIPaletteIcon, ResourceNamesFollowTheMarkMap)
{
    const QHash<QString, QString> marks{{"claude", "CLI-claude"}, {"tolvane", "CLI-tolvane"}, {"plain", "plainmark"},
                                        {"twice", "CLI-CLI-x"}};
    EXPECT_EQ(CLIPaletteIcon::resourceName("claude", marks), std::optional<QString>("claude"));
    EXPECT_EQ(CLIPaletteIcon::resourceName("tolvane", marks), std::optional<QString>("tolvane-mark"));
    EXPECT_EQ(CLIPaletteIcon::resourceName("plain", marks), std::optional<QString>("plainmark"));
    EXPECT_EQ(CLIPaletteIcon::resourceName("twice", marks), std::optional<QString>("x"));
    EXPECT_EQ(CLIPaletteIcon::resourceName("missing", marks), std::nullopt);
    EXPECT_EQ(CLIPaletteIcon::resourceName("claude", {}), std::nullopt);
}

TEST(CLIPaletteIcon, EveryMappedCLIHasAPictureButTerminal)
{
    const QHash<QString, QString> marks = TolvaneIconMap::cliMarks();
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        if (it.key() == "terminal") continue;
        EXPECT_NE(CLIPaletteIcon::paletteIcon(CLIKind(it.key())), nullptr) << it.key().toStdString();
    }
    EXPECT_EQ(CLIPaletteIcon::path(CLIKind("tolvane")), std::optional<QString>(":/CLIIcons/tolvane-mark.svg"));
    EXPECT_EQ(CLIPaletteIcon::paletteIcon(CLIKind("no-such-cli")), nullptr);
}

bool drawsArt(const CLIKind& cli)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    return CLIBadgeView::paint(painter, QRectF(0, 0, 40, 40), cli, QColor("#d97757"), false, CLIIconBadge::artFor(cli));
}

TEST(CLIIconBadge, TerminalAndUnknownCLIsFallBackToTheBadgesOwnDrawing)
{
    EXPECT_TRUE(drawsArt(CLIKind("claude")));
    EXPECT_TRUE(drawsArt(CLIKind("tolvane")));
    EXPECT_FALSE(drawsArt(CLIKind("terminal")));
    EXPECT_FALSE(CLIIconBadge::artFor(CLIKind("terminal")));
    EXPECT_FALSE(drawsArt(CLIKind("no-such-cli")));
    CLIIconBadge badge(CLIKind("codex"), 24, QColor("#10a37f"));
    EXPECT_EQ(badge.sizeHint(), QSize(24, 24));
    badge.grab();
    EXPECT_TRUE(badge.drewArt());
}

QImage badgeImage(const std::function<bool(QPainter&)>& paint, bool* drew = nullptr)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const bool art = paint(painter);
    if (drew) *drew = art;
    return image;
}

/// Pixels whose channels differ by more than 8 between two images.
int badgeDifferentPixels(const QImage& a, const QImage& b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8
                || std::abs(qAlpha(p) - qAlpha(q)) > 8)
                ++different;
        }
    return different;
}

// Badges drawn again (an animation frame of a row beside them) parse and
// render nothing: a finished badge per mark, size and colours, and the
// picture rendered once per size; what they draw is the uncached badge.
TEST(CLIIconBadge, RepaintsDrawFromTheCacheKeyedByMarkSizeAndColour)
{
    struct Case {
        const char* cli;
        const char* brand;
        bool dark;
    };
    const Case cases[] = {{"claude", "#d97757", false}, {"codex", "#10a37f", true}, {"terminal", "#888888", false},
                          {"no-such-cli", "#3366ff", false}};
    for (const Case& c : cases) {
        const CLIKind cli{QString::fromLatin1(c.cli)};
        const QColor brand(QString::fromLatin1(c.brand));
        const QRectF rect(4, 4, 40, 40);
        bool directArt = false;
        const QImage direct = badgeImage(
            [&](QPainter& p) { return CLIBadgeView::paint(p, rect, cli, brand, c.dark, CLIIconBadge::artFor(cli)); }, &directArt);
        const CLIIconBadge::CacheCounts before = CLIIconBadge::cacheCounts();
        bool cachedArt = false;
        const QImage cached = badgeImage([&](QPainter& p) { return CLIIconBadge::paintCached(p, rect, cli, brand, c.dark); }, &cachedArt);
        EXPECT_EQ(cachedArt, directArt) << c.cli;
        EXPECT_LE(badgeDifferentPixels(direct, cached), 8) << c.cli << ": the cached badge looks like the badge";
        EXPECT_EQ(CLIIconBadge::cacheCounts().badgesRendered, before.badgesRendered + 1) << c.cli;

        // Ten more frames: nothing is parsed or rendered again.
        const CLIIconBadge::CacheCounts warm = CLIIconBadge::cacheCounts();
        for (int i = 0; i < 10; ++i) badgeImage([&](QPainter& p) { return CLIIconBadge::paintCached(p, rect, cli, brand, c.dark); });
        EXPECT_EQ(CLIIconBadge::cacheCounts().badgesRendered, warm.badgesRendered) << c.cli;
        EXPECT_EQ(CLIIconBadge::cacheCounts().picturesRendered, warm.picturesRendered) << c.cli;

        // Another colour or size is another badge.
        badgeImage([&](QPainter& p) { return CLIIconBadge::paintCached(p, rect, cli, brand.darker(), c.dark); });
        badgeImage([&](QPainter& p) { return CLIIconBadge::paintCached(p, QRectF(0, 0, 20, 20), cli, brand, c.dark); });
        EXPECT_EQ(CLIIconBadge::cacheCounts().badgesRendered, warm.badgesRendered + 2) << c.cli;
    }
    // The picture of a CLI is rendered once per pixel size, whichever badge shows it.
    const CLIIconBadge::CacheCounts before = CLIIconBadge::cacheCounts();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(drawsArt(CLIKind("claude")));
    EXPECT_EQ(CLIIconBadge::cacheCounts().picturesRendered, before.picturesRendered);
}

TEST(RailBrandLogo, DrawsTheServicesMarkStretchedToItsFrame)
{
    RailBrandLogo logo;
    logo.resize(56, 56);
    logo.setCornerRadius(14);
    const QImage image = logo.grab().toImage();
    EXPECT_TRUE(logo.drewMark());
    // The mark fills the frame: its centre is painted, its clipped corner is not.
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 4)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

} // namespace
