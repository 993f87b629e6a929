#include "TolvaneKit/components/DPadPlacement.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

DPadPlacement::DPadPlacement(QSizeF bounds, QSizeF padSize, double inset, double bottomInset, double bottomObstruction)
    : bounds(bounds)
    , padSize(padSize)
    , inset(inset)
    , bottomInset(bottomInset)
    , bottomObstruction(bottomObstruction)
{
}

double DPadPlacement::usableHeight() const
{
    const double h = bounds.height();
    return std::max(h - bottomObstruction, std::min(padSize.height() + 2 * inset, h));
}

double DPadPlacement::clampX(double x) const
{
    const double minX = padSize.width() / 2 + inset;
    const double maxX = bounds.width() - padSize.width() / 2 - inset;
    if (maxX < minX) return bounds.width() / 2;
    return std::min(std::max(x, minX), maxX);
}

double DPadPlacement::clampY(double y) const
{
    const double usable = usableHeight();
    const double minY = padSize.height() / 2 + inset;
    const double maxY = usable - padSize.height() / 2 - inset;
    if (maxY < minY) return usable / 2;
    return std::min(std::max(y, minY), maxY);
}

QPointF DPadPlacement::restCenter() const
{
    return {bounds.width() - padSize.width() / 2 - inset, usableHeight() - padSize.height() / 2 - bottomInset};
}

QPointF DPadPlacement::clamp(QPointF point) const
{
    if (bounds.width() == 0 && bounds.height() == 0) return point;
    return {clampX(point.x()), clampY(point.y())};
}

QPointF DPadPlacement::center(std::optional<QPointF> fraction) const
{
    const double w = bounds.width();
    const double h = bounds.height();
    // A negative or not-a-number component fails the test (NaN compares false).
    if (fraction && fraction->x() >= 0 && fraction->y() >= 0 && w > 0 && h > 0)
        return {clampX(w * fraction->x()), clampY(h * fraction->y())};
    return clamp(restCenter());
}

std::optional<QPointF> DPadPlacement::fraction(QPointF point) const
{
    const double w = bounds.width();
    const double h = bounds.height();
    if (!(w > 0 && h > 0)) return std::nullopt;
    return QPointF(clampX(point.x()) / w, clampY(point.y()) / h);
}

bool DPadPlacement::operator==(const DPadPlacement& other) const
{
    return bounds.width() == other.bounds.width() && bounds.height() == other.bounds.height()
        && padSize.width() == other.padSize.width() && padSize.height() == other.padSize.height()
        && inset == other.inset && bottomInset == other.bottomInset && bottomObstruction == other.bottomObstruction;
}

} // namespace tolvane
