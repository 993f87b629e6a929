/*
 * Follows an icon key to the picture on screen. The map turns the key into a symbol or asset name,
 * FeatureIcon chooses which kind of picture to use, and SymbolIcon draws symbols in a given
 * colour. Unknown keys end in the question mark at more than one of these steps, so the tests also
 * confirm that the names in the map have a real picture. The hosted provider is shared state,
 * which its test puts back at the end.
 */
#include "Snapshot.h"

#include "TolvaneKit/components/DesignQtPalette.h"

#include "TolvaneKit/components/FeatureIcon.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/TolvaneIconMap.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>

using namespace tolvane;

// Lookup is case sensitive: "send" has a symbol, while "Send" falls back to the question mark like
// an empty or unknown key. The fixed count makes adding or removing a key a deliberate change here
// too.
TEST(TolvaneIconMap, SymbolsAndFallback)
{
    EXPECT_EQ(TolvaneIconMap::symbols().size(), 48);
    EXPECT_EQ(TolvaneIconMap::symbol(QStringLiteral("send")), QStringLiteral("arrow.up.circle.fill"));
    EXPECT_EQ(TolvaneIconMap::symbol(QStringLiteral("update-all")), QStringLiteral("arrow.triangle.2.circlepath"));
    for (const char* unknown : {"Send", "", "no-such-icon"})
        EXPECT_EQ(TolvaneIconMap::symbol(QString::fromLatin1(unknown)), QStringLiteral("questionmark.circle"));
}

TEST(TolvaneIconMap, HostedProviderChoosesTheOpenRouterMark)
{
    // The provider is kept for the whole process, so it is saved here and restored on the last
    // line. The checks between are EXPECT and not ASSERT, since a failed ASSERT would return
    // before the restore.
    const QString before = TolvaneIconMap::hostedProvider();
    EXPECT_EQ(TolvaneIconMap::cliMarks().value(QStringLiteral("terminal")), QStringLiteral("FeatureBlankTerminal"));
    TolvaneIconMap::setHostedProvider(QStringLiteral("nanogpt"));
    EXPECT_EQ(TolvaneIconMap::cliMarks().value(QStringLiteral("openrouter")), QStringLiteral("CLI-nanogpt"));
    TolvaneIconMap::setHostedProvider(QStringLiteral("openrouter"));
    // The provider's own name does not go into the mark here: "openrouter" gives CLI-hosted, while
    // "nanogpt" gives CLI-nanogpt.
    EXPECT_EQ(TolvaneIconMap::cliMarks().value(QStringLiteral("openrouter")), QStringLiteral("CLI-hosted"));
    EXPECT_FALSE(TolvaneIconMap::cliMarks().contains(QStringLiteral("unknown-cli")));
    TolvaneIconMap::setHostedProvider(before);
}

// The blank terminal has a kind of its own because it is painted by code. Other keys give a
// template asset or a symbol, and an empty key gives the fallback symbol.
TEST(FeatureIcon, ChoosesMarkAssetsThenSymbols)
{
    using Kind = FeatureIcon::Kind;
    EXPECT_EQ(FeatureIcon::choose(QStringLiteral("blank-terminal")),
        (FeatureIcon::Picture{Kind::blankTerminalMark, QStringLiteral("FeatureBlankTerminal")}));
    EXPECT_EQ(FeatureIcon::choose(QStringLiteral("agents-ai")),
        (FeatureIcon::Picture{Kind::templateAsset, QStringLiteral("FeatureAgentBot")}));
    EXPECT_EQ(FeatureIcon::choose(QStringLiteral("machine-windows")),
        (FeatureIcon::Picture{Kind::templateAsset, QStringLiteral("FeatureWindowsLogo")}));
    EXPECT_EQ(FeatureIcon::choose(QStringLiteral("handoff")),
        (FeatureIcon::Picture{Kind::symbol, QStringLiteral("arrow.left.arrow.right")}));
    EXPECT_EQ(FeatureIcon::choose(QString()), (FeatureIcon::Picture{Kind::symbol, QStringLiteral("questionmark.circle")}));
}

// A misspelt name in the map would show up as a question mark and not as an error, because
// resolving an unknown symbol quietly returns the fallback. This test catches it by asking for
// each name directly.
TEST(FeatureIcon, EveryPictureTheMapNamesExists)
{
    for (const QString& symbol : TolvaneIconMap::symbols()) EXPECT_TRUE(SymbolIcon::hasSymbol(symbol)) << symbol.toStdString();
    for (const QString& asset : TolvaneIconMap::templateAssets()) EXPECT_TRUE(SymbolIcon::hasAsset(asset)) << asset.toStdString();
    EXPECT_TRUE(SymbolIcon::hasSymbol(QString::fromLatin1(SymbolIcon::kFallbackSymbol)));
    EXPECT_EQ(SymbolIcon::resolvedSymbol(QStringLiteral("not.a.symbol")), QStringLiteral("questionmark.circle"));
}

TEST(FeatureIcon, BlankTerminalMarkMetrics)
{
    // The line is 0.075 of the size but at least 1: size 10 would give 0.75 and is raised to 1,
    // 40/3 is where the two meet, and 40 gives 3. The corner radius is 0.18 of the size, so 50
    // gives 9.
    EXPECT_EQ(FeatureIcon::blankTerminalLineWidth(10), 1.0);
    EXPECT_EQ(FeatureIcon::blankTerminalLineWidth(40.0 / 3.0), 1.0);
    EXPECT_DOUBLE_EQ(FeatureIcon::blankTerminalLineWidth(40), 3.0);
    EXPECT_DOUBLE_EQ(FeatureIcon::blankTerminalCornerRadius(50), 9.0);

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    FeatureIcon::paintBlankTerminalMark(painter, QRectF(0, 0, 40, 40));
    painter.end();
    EXPECT_EQ(image.pixelColor(20, 5).rgb(), QColor::fromRgbF(0.09f, 0.09f, 0.10f).rgb()); // background
    // At size 40 the radius is 7.2, and this pixel's centre is about 9.5 from the arc's centre, so
    // nothing is painted there.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);                                         // rounded corner
    EXPECT_EQ(image.pixelColor(25, 25).rgb() & 0xFFFFFF, 0xFFFFFFu);                       // the underscore
}

TEST(FeatureIcon, SymbolsTakeTheForegroundAndCutOutWhiteParts)
{
    const QColor ink(200, 40, 40);
    const QImage send = SymbolIcon::symbolImage(QStringLiteral("arrow.up.circle.fill"), 48, ink);
    EXPECT_EQ(send.pixelColor(1, 24).alpha(), 0);             // outside the circle
    EXPECT_EQ(send.pixelColor(12, 24).rgb(), ink.rgb());       // filled circle
    // The arrow must be a hole and not white paint, so that whatever lies behind the icon shows
    // through.
    EXPECT_EQ(send.pixelColor(24, 24).alpha(), 0);            // the arrow is cut out
}

// The icon is decoration: assistive technology should find it marked invisible and without a name,
// so it is not read out beside its label.
TEST(FeatureIcon, HiddenFromAccessibility)
{
    FeatureIcon icon(QStringLiteral("handoff"), 20);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&icon);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->state().invisible);
    EXPECT_TRUE(element->text(QAccessible::Name).isEmpty());
}

TEST(FeatureIcon, GalleryOfEveryIconInLightAndDark)
{
    QWidget gallery;
    auto* grid = new QGridLayout(&gallery);
    QStringList keys = TolvaneIconMap::symbols().keys();
    // These two keys add the painted terminal mark and the fallback picture. With the 48 symbols
    // that makes 50 icons, or five rows of ten.
    keys << QStringLiteral("blank-terminal") << QStringLiteral("unknown");
    // Sorting after the two additions gives each key a fixed cell, so snapshots can be compared
    // between runs.
    keys.sort();
    int i = 0;
    for (const QString& key : keys) {
        auto* icon = new FeatureIcon(key, 28);
        grid->addWidget(icon, i / 10, i % 10);
        ++i;
    }
    gallery.setAutoFillBackground(true);
    DesignQtPalette::follow(&gallery);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = test::snapshot(&gallery, QStringLiteral("feature-icons"), scheme, QSize(420, 230));
        EXPECT_EQ(image.size(), QSize(420, 230) * image.devicePixelRatio());
    }
}
