/*
 * Draws a row's glow in up to two passes, a translucent fill and then a border, over the box that
 * glowRect() derives from the row. Both passes use the accent of the light scheme, whatever the
 * current appearance.
 */
#include "TolvaneKit/components/rail/SessionRowGlowPainter.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/rail/SessionRowGlow.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

QRectF SessionRowGlowPainter::glowRect(const QRectF& row, double h)
{
    return row.adjusted(-h, -SessionRowGlowMetrics::verticalOverflow, h, SessionRowGlowMetrics::verticalOverflow);
}

void SessionRowGlowPainter::paint(QPainter& painter, const QRectF& row, double h, double opacity, bool reduceMotion)
{
    if (opacity <= 0) return;
    const QRectF box = glowRect(row, h);
    const QColor accent = RedesignPalette::accent.resolve(ColorScheme::light);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplying keeps an opacity the caller already set: 0.5 on the painter and a glow at 0.4
    // draw at 0.2.
    painter.setOpacity(painter.opacity() * opacity);
    if (!reduceMotion) {
        QColor fill = accent;
        fill.setAlphaF(float(SessionRowGlowMetrics::fillOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, SessionRowGlowMetrics::radius, SessionRowGlowMetrics::radius);
    }
    QColor stroke = accent;
    stroke.setAlphaF(float(SessionRowGlowMetrics::strokeOpacity));
    // A pen straddles its path, so the path moves in by half the stroke to keep the outer edge on
    // the box; the radius shrinks equally to keep the corners concentric.
    const double inset = SessionRowGlowMetrics::strokeWidth / 2;
    painter.setPen(QPen(stroke, SessionRowGlowMetrics::strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), SessionRowGlowMetrics::radius - inset,
                            SessionRowGlowMetrics::radius - inset);
    painter.restore();
}

} // namespace tolvane
