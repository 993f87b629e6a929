/*
 * Paints a capsule from back to front: a stack of faint black shapes as the shadow, the fill, then
 * the border line. The painter's state is saved and restored around it, so callers keep their own
 * pen and brush.
 */
#include "TolvaneKit/components/rail/FloatingControlSurface.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane::FloatingControlSurface {

QColor fill(ColorScheme scheme) { return RedesignPalette::floating.opacity(fillOpacity).resolve(scheme); }

QColor border(ColorScheme scheme) { return RedesignPalette::line2.resolve(scheme); }

// The downward offset moves room from the top to the bottom: blur 10 and offset 4 give 10 left, 6
// top, 10 right and 14 bottom.
QMarginsF shadowMargins() { return {shadowBlur, shadowBlur - shadowOffsetY, shadowBlur, shadowBlur + shadowOffsetY}; }

void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(rect.width(), rect.height()) / 2;
    // The shadow: stacked capsules growing over the blur radius, each faint,
    // so the sum fades out from the edge.
    const QRectF shadow = rect.translated(0, shadowOffsetY);
    const int steps = 10;
    painter.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        // The first shape grows by 10 * 0.6 = 6 on each side, the last by 0.6.
        const double grow = shadowBlur * double(i) / steps * 0.6;
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(shadowOpacity / steps * 0.9)));
        painter.drawRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    painter.setBrush(fill(scheme));
    painter.drawRoundedRect(rect, radius, radius);
    painter.setPen(QPen(border(scheme), borderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so half its width inwards keeps the stroke within `rect`.
    const double inset = borderWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.restore();
}

} // namespace tolvane::FloatingControlSurface
