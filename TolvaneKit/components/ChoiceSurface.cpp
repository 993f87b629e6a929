/*
 * Draws the backing of one choice, with the selected flag picking both the fill and the stroke
 * colour. The struct holds no scheme, so each call resolves its colours anew.
 */
#include "TolvaneKit/components/ChoiceSurface.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

QColor ChoiceSurface::fillColor(ColorScheme scheme) const
{
    return selected ? ConsolePalette::accent.opacity(0.14).resolve(scheme)
                    : SystemColors::primary.opacity(0.04).resolve(scheme);
}

QColor ChoiceSurface::strokeColor(ColorScheme scheme) const
{
    return selected ? ConsolePalette::accent.resolve(scheme) : ConsolePalette::line.resolve(scheme);
}

void ChoiceSurface::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    // Both fills are translucent, so whatever was painted beneath shows through and affects the
    // final shade.
    painter.fillPath(shape, fillColor(scheme));
    // Half of the stroke falls outside the rectangle; a caller painting to a widget's very edge
    // loses that half to clipping.
    QPen pen(strokeColor(scheme), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace tolvane
