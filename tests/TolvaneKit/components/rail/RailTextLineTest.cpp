/*
 * Holds RailTextLine's drawing to the exact pixels of QPainter::drawText and checks that its store
 * of shaped lines stays bounded. A table of cases supplies font, flags, rect and text, and one
 * helper paints each case under identical settings, so two images can differ only through the
 * drawing call passed in. The store is reached through static calls and outlives a single test, so
 * the second test measures changes in its count rather than absolute values.
 */
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/rail/RailTextLine.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

using namespace tolvane;

namespace {

struct RailTextLineCase {
    const char* name;
    QFont font;
    int flags;
    QRectF rect;
    QString text;
    // What RailTextLine::keeps must answer for these flags and this text. A case with false must
    // still come out the same as the painter's drawing.
    bool kept;
};

/// One text on a fresh image, painted by `paint` with the row painter's settings.
template <class Paint> QImage railTextLineImage(const RailTextLineCase& c, Paint&& paint)
{
    QImage image(240, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(3.5, 2.25); // rows are drawn at fractional origins
    painter.setFont(c.font);
    painter.setPen(QColor(40, 120, 200));
    paint(painter, c);
    // Painting ends before the image is returned, so no active painter is attached to it when the
    // caller compares it.
    painter.end();
    return image;
}

// The kept cases vary alignment, clipping, fractional rects and glyphs on a single line. Each
// refused case brings in one thing that rules keeping out: word wrap, a tab, a trailing space or
// right-to-left text.
std::vector<RailTextLineCase> railTextLineCases()
{
    const int left = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const int centre = Qt::AlignCenter | Qt::TextSingleLine;
    const QFont caption = DesignFont::caption2();
    const QFont bold = DesignFont::system(11, QFont::DemiBold);
    return {
        {"time", caption, left, QRectF(10, 10, 80, 17), QStringLiteral("2 hr."), true},
        {"title clipped by a narrow rect", bold, left, QRectF(0, 4, 60.5, 18), QStringLiteral("Migrate the billing tables"), true},
        {"centred chip", DesignFont::system(9, QFont::Bold), centre, QRectF(20.25, 5, 70, 16), QStringLiteral("Worker"), true},
        {"right aligned", caption, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QRectF(0, 0, 200, 30),
         QStringLiteral("Claude Code · opus"), true},
        {"bottom aligned", caption, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, QRectF(5, 5, 150, 40),
         QStringLiteral("server"), true},
        {"a rect shorter than the line", bold, left, QRectF(4, 10, 150, 6), QStringLiteral("Sessions"), true},
        {"accents and symbols", caption, left, QRectF(2, 2, 220, 20), QStringLiteral("Café — résumé ✓ 日本"), true},
        {"wrapping goes to the painter", caption, Qt::AlignLeft | Qt::TextWordWrap, QRectF(0, 0, 60, 50),
         QStringLiteral("two words and more"), false},
        {"a tab goes to the painter", caption, left, QRectF(0, 0, 200, 20), QStringLiteral("a\tb"), false},
        {"a trailing space goes to the painter", caption, left, QRectF(0, 0, 200, 20), QStringLiteral("time "), false},
        {"right to left goes to the painter", caption, left, QRectF(0, 0, 200, 20), QStringLiteral("שלום"), false},
    };
}

TEST(RailTextLineTest, DrawsEveryCaseExactlyAsThePainterDoes)
{
    for (const RailTextLineCase& c : railTextLineCases()) {
        SCOPED_TRACE(c.name);
        // Checked on its own because matching pixels cannot tell a kept line from one handed to
        // the painter.
        EXPECT_EQ(RailTextLine::keeps(c.flags, c.text), c.kept);
        const QImage expected = railTextLineImage(c, [](QPainter& p, const RailTextLineCase& k) { p.drawText(k.rect, k.flags, k.text); });
        const auto kept = [](QPainter& p, const RailTextLineCase& k) { RailTextLine::draw(p, k.rect, k.flags, k.text); };
        // The first paint shapes the line, the second draws the kept one.
        EXPECT_EQ(railTextLineImage(c, kept), expected);
        EXPECT_EQ(railTextLineImage(c, kept), expected);
        // Something was drawn: an empty image would match an empty one.
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::transparent);
        EXPECT_NE(expected, blank) << "nothing drawn";
    }
}

TEST(RailTextLineTest, KeepsOneLinePerFontAndTextAndLetsGoPastItsLimit)
{
    const RailTextLineCase c{"repeat", DesignFont::caption2(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QRectF(0, 0, 100, 20), QStringLiteral("a text drawn on every row"), true};
    const auto kept = [](QPainter& p, const RailTextLineCase& k) { RailTextLine::draw(p, k.rect, k.flags, k.text); };
    railTextLineImage(c, kept);
    // Lines kept by earlier tests may be counted here, so the checks below are relative to this
    // value.
    const qsizetype once = RailTextLine::keptCount();
    railTextLineImage(c, kept);
    EXPECT_EQ(RailTextLine::keptCount(), once);
    RailTextLineCase other = c;
    other.font = DesignFont::system(11, QFont::DemiBold);
    railTextLineImage(other, kept);
    // The same text in another font is a separate entry. The exact step of one needs a store still
    // below its limit and a pair of font and text not drawn before.
    EXPECT_EQ(RailTextLine::keptCount(), once + 1);

    // The pixels are left unfilled because only the count is looked at.
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(c.font);
    // The bound is inclusive, so this draws keptLimit + 1 different texts. That is one more than
    // the store may hold, whatever was in it before, so it has to let some go.
    for (int i = 0; i <= RailTextLine::keptLimit; ++i)
        RailTextLine::draw(painter, c.rect, c.flags, QStringLiteral("title %1").arg(i));
    EXPECT_LE(RailTextLine::keptCount(), RailTextLine::keptLimit);
}

} // namespace
