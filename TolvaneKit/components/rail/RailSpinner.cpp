/*
 * Draws a ring of twelve round-capped lines, the brightest chosen from the given time; nothing is
 * stored between calls, so a caller animates it by repainting with a later `wallMs`.
 */
#include "TolvaneKit/components/rail/RailSpinner.h"

#include <QtCore/QLineF>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

void RailSpinner::paint(QPainter& painter, const QRectF& rect, const QColor& color, qint64 wallMs)
{
    constexpr int spokes = 12;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const QPointF centre = rect.center();
    // 1000 / 12 is 83 in whole milliseconds, so a turn takes 996 ms.
    qint64 step = (wallMs / (1000 / spokes)) % spokes;
    if (step < 0) step += spokes;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < spokes; ++i) {
        const double angle = 2 * M_PI * i / spokes;
        QColor c = color;
        // At step 3, spoke 3 has age 0 and full alpha, spoke 2 has 0.9375 of it, and spoke 4, at
        // age 11, has 0.3125.
        const int age = int((step - i + spokes) % spokes);
        c.setAlphaF(float(c.alphaF() * (1.0 - 0.75 * age / double(spokes))));
        painter.setPen(QPen(c, std::max(1.0, radius * 0.22), Qt::SolidLine, Qt::RoundCap));
        const QPointF dir(std::sin(angle), -std::cos(angle));
        painter.drawLine(QLineF(centre + dir * radius * 0.45, centre + dir * radius * 0.95));
    }
    painter.restore();
}

} // namespace tolvane
