// One line fitted to a width: it shrinks (down to its minimum scale) before
// it is cut, for every width the minimum scale can reach, and is cut with an
// ellipsis only below that.
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/TextFit.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetricsF>

namespace tolvane {

TEST(TextFit, ShrinksBeforeItCutsAtEveryReachableWidth)
{
    const QFont font = DesignFont::system(24, QFont::Bold);
    for (const QString& text : {QStringLiteral("Waking up"), QStringLiteral("All clear"), QStringLiteral("12 waiting")}) {
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        // Every width from the natural one down to just over 0.65 of it.
        for (qreal width = natural; width > natural * 0.65; width -= 1.0) {
            const TextFit::Line line = TextFit::fitLine(text, font, width, 0.6);
            EXPECT_EQ(line.text, text) << text.toStdString() << " at " << width << " of " << natural;
            EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), width) << text.toStdString() << " at " << width;
            EXPECT_GE(line.font.pointSizeF(), font.pointSizeF() * 0.6 - 0.01);
        }
        const TextFit::Line cut = TextFit::fitLine(text, font, natural * 0.3, 0.6);
        EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
        EXPECT_NEAR(cut.font.pointSizeF(), font.pointSizeF() * 0.6, 0.01);
    }
}

} // namespace tolvane
