/*
 * Renders each symbol of the machine icon catalogue, plus three named here, and inspects the
 * pixels for presence and colour. A symbol without a drawing has to give an empty path and a null
 * pixmap.
 */
#include "TolvaneKit/components/machines/MachineSymbolImage.h"
#include "TolvaneKit/models/machines/MachineIconCatalog.h"

#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

using namespace tolvane;

TEST(MachineSymbolImage, EverySymbolOfTheCatalogueIsDrawnInTheColourAskedFor)
{
    const auto& choices = MachineIconCatalog::choices();
    // Every symbol the catalogue and the machine pictures name is drawn, and
    // a drawing renders in the colour asked for.
    QStringList needed{"server.rack", "desktopcomputer", "laptopcomputer"};
    for (const auto& c : choices) needed.append(c.symbol);
    for (const QString& symbol : needed) {
        ASSERT_FALSE(MachineSymbolImage::resourcePath(symbol).isEmpty()) << symbol.toStdString();
        const QImage image = MachineSymbolImage::pixmap(symbol, QSize(24, 24), QColor(Qt::red)).toImage();
        ASSERT_FALSE(image.isNull()) << symbol.toStdString();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor px = image.pixelColor(x, y);
                // Skips the soft edges, where low alpha makes the stored colour inexact. rgb()
                // leaves the alpha out, so a pixel at alpha 210 still compares equal to pure red.
                if (px.alpha() > 200) {
                    ++inked;
                    EXPECT_EQ(px.rgb(), QColor(Qt::red).rgb());
                }
            }
        // A blank image would pass the colour check without comparing anything; this catches it.
        EXPECT_GT(inked, 20) << symbol.toStdString();
    }
    EXPECT_TRUE(MachineSymbolImage::resourcePath("applelogo").isEmpty());
    EXPECT_TRUE(MachineSymbolImage::pixmap("applelogo", QSize(24, 24), Qt::black).isNull());
}
