/*
 * Holds the Drive mark's corners on a 24 × 24 grid and maps them into a given rectangle, with one
 * scale for both axes so that the mark keeps its proportions.
 */
#include "TolvaneKit/models/composer/ComposerPlusIconMetrics.h"

#include <algorithm>

namespace tolvane::ComposerPlusIconMetrics {

QList<QList<QPointF>> driveBands()
{
    return {
        {QPointF(8.64, 2.58), QPointF(15.39, 2.54), QPointF(22.17, 14.41), QPointF(15.42, 14.45)},
        {QPointF(7.72, 4.09), QPointF(1.2, 15.48), QPointF(4.6, 21.42), QPointF(11.11, 10.02)},
        {QPointF(9.76, 15.48), QPointF(22.8, 15.48), QPointF(19.37, 21.46), QPointF(6.36, 21.43)},
    };
}

double driveScale(const QRectF& rect)
{
    // The divisor is the reference height in grid units: a 24 × 24 rectangle gives 24 × 0.78 /
    // 20.52, about 0.912.
    return std::min(rect.width(), rect.height()) * opticalHeightFraction / 20.52;
}

QList<QList<QPointF>> driveBandsIn(const QRectF& rect)
{
    const double scale = driveScale(rect);
    const QPointF mid = rect.center();
    QList<QList<QPointF>> placed;
    for (const QList<QPointF>& band : driveBands()) {
        QList<QPointF> points;
        // Offsets are taken from the grid centre (12, 12), which lands on the rectangle's centre.
        // With scale 0.912 and centre (12, 12), x 22.17 becomes about 21.28.
        for (const QPointF& p : band) points.append(QPointF(mid.x() + (p.x() - 12) * scale, mid.y() + (p.y() - 12) * scale));
        placed.append(points);
    }
    return placed;
}

} // namespace tolvane::ComposerPlusIconMetrics
