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
