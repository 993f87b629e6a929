// Source icons: a symbol and the drawn Drive mark share one box and centre.
#include "TolvaneKit/components/composer/ComposerPlusIconView.h"
#include "TolvaneKit/models/composer/ComposerPlusIconMetrics.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace tolvane {
namespace {

// Returns the smallest rectangle around pixels with an alpha above 40, which leaves out faint
// antialiased fringes. With no such pixel the rectangle stays null, so isValid() doubles as a test
// for ink.
QRect inkBounds(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40) r |= QRect(x, y, 1, 1);
    return r;
}

// Paints around the middle of a 60-pixel canvas, leaving room for ink that strays outside the
// icon's box to be seen.
QImage drawn(const ComposerPlusIcon& icon, double size)
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ComposerPlusIconView::paint(p, icon, size, QPointF(30, 30), Qt::black);
    return image;
}

TEST(ComposerPlusIconView, SymbolAndDriveMarkShareTheBoxAndItsCentre)
{
    ComposerPlusIconView symbol(ComposerPlusIcon::system("camera.fill"), 20);
    ComposerPlusIconView drive(ComposerPlusIcon::drive(), 20);
    // A size of 20 gives a 24-point box for symbol and mark alike, which keeps rows aligned.
    EXPECT_EQ(symbol.size(), QSize(24, 24));
    EXPECT_EQ(drive.size(), symbol.size());
    const QRect mark = inkBounds(drawn(ComposerPlusIcon::drive(), 20));
    const QRect glyph = inkBounds(drawn(ComposerPlusIcon::system("camera.fill"), 20));
    ASSERT_TRUE(mark.isValid() && glyph.isValid());
    EXPECT_NEAR(mark.center().x(), 30, 1.5);
    EXPECT_NEAR(glyph.center().x(), 30, 1.5);
    EXPECT_NEAR(mark.center().y(), glyph.center().y(), 2.5);
    // The mark's height is about 78 % of the 24-point box (plus the stroke).
    EXPECT_NEAR(mark.height(), 18.92 * 24 * 0.78 / 20.52 + 1.6, 2.0);
    // An unknown symbol leaves the box empty.
    EXPECT_FALSE(inkBounds(drawn(ComposerPlusIcon::system("no.such.symbol"), 20)).isValid());
}

TEST(ComposerPlusIcon, ConnectorsOfDriveShowTheMark)
{
    // The connector id "drive" overrides the symbol name passed with it. Another id, or none, uses
    // that symbol.
    EXPECT_EQ(ComposerPlusIcon::forConnector(QString("drive"), "externaldrive"), ComposerPlusIcon::drive());
    EXPECT_EQ(ComposerPlusIcon::forConnector(QString("gmail"), "envelope"), ComposerPlusIcon::system("envelope"));
    EXPECT_EQ(ComposerPlusIcon::forConnector(std::nullopt, "cable.connector"), ComposerPlusIcon::system("cable.connector"));
    EXPECT_NE(ComposerPlusIcon::system("a"), ComposerPlusIcon::system("b"));
}

} // namespace
} // namespace tolvane
