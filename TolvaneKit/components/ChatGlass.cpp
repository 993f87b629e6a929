/*
 * Supplies the colours of a glass surface and paints it in two passes that the caller runs
 * separately: the background before the content and the outline after it. Colours are resolved
 * from the scheme on each call, so a repaint is enough to follow a change of appearance.
 */
#include "TolvaneKit/components/ChatGlass.h"

#include "TolvaneKit/components/SystemColors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {
/// Where the platform offers no blurred backdrop, a translucent window-background fill.
constexpr double kMaterialOpacity = 0.72;
} // namespace

QColor ChatGlass::tint(ColorScheme scheme)
{
    QColor base = scheme == ColorScheme::dark ? QColor(Qt::black) : QColor(Qt::white);
    base.setAlphaF(0.45f);
    return base;
}

QColor ChatGlass::outline(ColorScheme scheme)
{
    return SystemColors::primary.opacity(scheme == ColorScheme::dark ? 0.12 : 0.08).resolve(scheme);
}

QColor ChatGlass::material(ColorScheme scheme)
{
    return SystemColors::windowBackground.opacity(kMaterialOpacity).resolve(scheme);
}

void ChatGlass::paintBackground(QPainter& painter, const QPainterPath& shape, ColorScheme scheme)
{
    // No render hint is set here, so smooth edges depend on the caller turning antialiasing on
    // first.
    painter.fillPath(shape, material(scheme));
    painter.fillPath(shape, tint(scheme));
}

void ChatGlass::paintOutline(QPainter& painter, const QPainterPath& shape, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so half its width falls outside the shape.
    painter.setPen(QPen(outline(scheme), 1));
    painter.drawPath(shape);
    painter.restore();
}

} // namespace tolvane
