/*
 * Supplies colours and fonts as fresh values built from the application's current palette and
 * font. Colours the palette has no role for come as fixed dark and light pairs, and isDark chooses
 * between them at each call. A widget that stores a returned value has to ask again after the
 * appearance changes.
 */
#include "TolvaneKit/components/filterable/FilterableLook.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace tolvane::FilterableLook {

namespace {
QPalette palette() { return QGuiApplication::palette(); }

bool isDark()
{
    // Dark means that the window background is darker than its text; equal lightness counts as
    // light.
    const QPalette p = palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

QFont systemFont(qreal points)
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(points);
    return f;
}
} // namespace

QColor primary() { return palette().color(QPalette::Text); }

QColor secondary()
{
    QColor c = palette().color(QPalette::Text);
    c.setAlphaF(0.62f);
    return c;
}

QColor accent() { return palette().color(QPalette::Highlight); }

QColor danger() { return isDark() ? QColor(0xff, 0x6b, 0x6b) : QColor(0xd3, 0x2f, 0x2f); }

QColor driveMuted() { return isDark() ? QColor(0x9a, 0xa3, 0xb2) : QColor(0x6b, 0x72, 0x80); }

QColor driveText() { return primary(); }

QColor driveSurface() { return isDark() ? QColor(0x26, 0x29, 0x30) : QColor(0xf3, 0xf4, 0xf6); }

QColor driveLine() { return isDark() ? QColor(0x3a, 0x3f, 0x4a) : QColor(0xd9, 0xdc, 0xe1); }

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the alpha the colour already has: 0.62 with a factor of 0.5 becomes 0.31.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QFont body() { return systemFont(13); }
QFont callout() { return systemFont(12); }
QFont subheadline() { return systemFont(11); }
QFont caption() { return systemFont(10); }
QFont caption2() { return systemFont(10); }
QFont rowField() { return systemFont(15); }

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace tolvane::FilterableLook
